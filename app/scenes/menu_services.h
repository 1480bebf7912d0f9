#pragma once
// What the menu scenes (key configuration, language, manual, system menu) reach beyond the
// interface, in one table: the event runner, on which their sections run (the key configuration's
// "KeyCfg_*" and "PadCfg_*" of the resident file "fix"), the talk window's place and the drawing
// of the event windows, and the last-played time written before the system menu restarts or quits.
//
// The game's table (menuServicesOfGame) runs the sections on the field's event runner (the one
// room play uses, field/play/events/event_seam.h), places and draws the game's talk window
// (game/script/game_script.h) and writes gLastTime.
// Tests put a recording table in.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqBackImage;
class vqDraw;
class vqSysRequest;
class znCatalog;
struct vqInput;

struct vqMenuServices {
    // A start by name at a priority, with no unit; false when refused.
    bool (*startEvent)(const char* name, int32_t priority) = nullptr;
    void (*stopEvent)() = nullptr;
    // One update of the running event; the menus carry out no exit request.
    void (*updateEvents)(vqInput& input, vqSysRequest& request) = nullptr;
    // The talk window's text origin, its text emptied.
    void (*placeTalk)(float x, float y) = nullptr;
    void (*drawEventWindows)(vqDraw& context, const znRectF& view) = nullptr;
    // vqLastTime::save of the game; true when there is none.
    bool (*saveLastTime)() = nullptr;
};
extern vqMenuServices gMenuServices;
vqMenuServices menuServicesOfGame();

// The entries of gMenuServices; a missing one does nothing (a start is then logged,
// "evt: %s (%d) not run", and fails).
bool menuStartEvent(const char* name, int32_t priority);
void menuStopEvent();
void menuUpdateEvents(vqInput& input, vqSysRequest& request);
void menuPlaceTalk(float x, float y);
void menuDrawEventWindows(vqDraw& context, const znRectF& view);
bool menuSaveLastTime();

// The back image's picture into its area at the stretch, showing rectangle `index`; "flimg:%d"
// when the back image has no such rectangle.
bool menuLoadBackImage(vqBackImage* backImage, znCatalog& catalog, vqDraw& context, int32_t index);
// The back image over the whole view, unscrolled.
void menuDrawBackImage(const vqBackImage* backImage, vqDraw& context, const znRectF& view);
// Fader A off, fader B fading in.
void menuFadeIn();
// Fader B is neither fading in nor missing.
bool menuFadedIn();
