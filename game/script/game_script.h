#pragma once
// The game's one event reader and its talk window: made by game initialisation from section
// "script" over the draw context, driving the script seam the game gives it (the field's), freed
// by the teardown. Scenes that show events draw its windows; the debug display its icon row and
// skip state.

#include "engine/graphics/rect.h"

class vqDraw;
class vqEventReader;
class vqPartsTalkWindow;
class vqScriptSeam;
class znCatalog;

// Null before createGameEventReader and after destroyGameEventReader.
extern vqEventReader* gEventReader;
extern vqPartsTalkWindow* gEventTalk;

// Section "script", the script buffer and the talk window's parts, attached to `seam` with the
// interface services of the game as they are now; false with the error recorded (nothing made).
bool createGameEventReader(znCatalog& catalog, vqDraw& context, bool quicktalk, vqScriptSeam* seam);
// The services made after the reader (screen log, pop-up, screen fade) reach it from here on.
void refreshGameEventServices();
void destroyGameEventReader();

// The talk window while the reader shows it (talk flag 0x8), and with talk flag 0x2 the number
// view of the first named integer.
void drawEventWindows(vqDraw& context, const znRectF& view);
// Debug: the scripted buttons left, up, right, down, jump and shot as a row of icons (those held
// lit), and the skip state with its label in font1.
void drawEventIcons(float x, float y, vqDraw& context);
void drawSkipOverlay(float x, float y);
// Debug: the section table and the script buffer in font1, two lines ending at `bottom`: the
// count now, the file that reached the most, that most and the capacity.
void drawScriptSectionOverlay(float x, float bottom);
