#pragma once
// The game's one event reader and its talk window: made by game initialisation from section
// "script" over the draw context, with the services the game hands over, driving the script seam
// the game gives it (the field's), freed by the teardown. Scenes that show events draw a reader's
// windows; the debug display its icon row and skip state.

#include "engine/data/owned.h"
#include "engine/graphics/rect.h"

class vqDraw;
class vqEventReader;
class vqFont;
class vqPartsTalkWindow;
class vqScriptSeam;
class znCatalog;
struct vqEventServices;

// Null while no vqGameEventReader holds them.
extern vqEventReader* gEventReader;
extern vqPartsTalkWindow* gEventTalk;

// The owner's slots of the reader and its talk window, bound to the names the owner gives (the
// game's: the two above).
struct vqGameEventReader {
    vqGameEventReader(vqEventReader*& readerName, vqPartsTalkWindow*& talkName);
    ~vqGameEventReader();
    znOwned<vqEventReader> reader;
    znOwned<vqPartsTalkWindow> talk;
};

// Section "script", the script buffer and the talk window's parts made into `owner` with the
// services the game hands over (the reader's for good), attached to `seam`; false with the error
// recorded (nothing held).
bool createGameEventReader(vqGameEventReader& owner, znCatalog& catalog, vqDraw& context, bool quicktalk,
                           vqScriptSeam* seam, const vqEventServices& services);
void destroyGameEventReader(vqGameEventReader& owner);

// A reader's windows: its talk window while it shows it (talk flag 0x8), and with talk flag 0x2
// the number view of the first of its named integers, in its font0 and frames.
void drawEventWindows(const vqEventReader& reader, vqDraw& context, const znRectF& view);
// Debug: a reader's scripted buttons left, up, right, down, jump and shot as a row of icons
// (those held lit), and its skip state with its label in `font`.
void drawEventIcons(const vqEventReader& reader, float x, float y, vqDraw& context);
void drawSkipOverlay(const vqEventReader& reader, vqFont& font, float x, float y);
// Debug: a reader's section table and script buffer in `font`, two lines ending at `bottom`: the
// count now, the file that reached the most, that most and the capacity.
void drawScriptSectionOverlay(const vqEventReader& reader, vqFont& font, float x, float bottom);
