#pragma once
// What the menu scenes (key configuration, language, manual, system menu) reach beyond the
// interface, in one place: the game's event reader, on which their event sections run (the key
// configuration's "KeyCfg_*" and "PadCfg_*" of the resident file "fix"), the drawing of its event
// windows, and the last-played time written before the system menu restarts or quits.
//
// The shell fills the event entries once the game has its reader; until then no menu section
// runs (each start is logged, "evt: %s (%d) not run") and no event window is drawn. Tests put a
// reader of their own in, and a recording last-played step.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqBackImage;
class vqDraw;
class vqEventReader;
class vqSysRequest;
class znCatalog;
struct vqInput;

struct vqMenuServices {
    vqEventReader* events = nullptr;
    void (*drawEventWindows)(vqDraw& context, const znRectF& view) = nullptr;
    // vqLastTime::save of the game (game/state); true when there is none.
    bool (*saveLastTime)() = nullptr;
};
extern vqMenuServices gMenuServices;
// The game's: no reader yet, its last-played time.
vqMenuServices menuServicesOfGame();

// A start by name at a priority, with no unit; false when refused or when there is no reader.
bool menuStartEvent(const char* name, int32_t priority);
void menuStopEvent();
void menuUpdateEvents(const vqInput& input, vqSysRequest& request);
// The talk window's text at (x, y), emptied.
void menuPlaceTalk(float x, float y);
void menuDrawEventWindows(vqDraw& context, const znRectF& view);
bool menuSaveLastTime();

// The back image into its area at the stretch, showing rectangle `index`; "flimg:%d" when the
// back image has no such rectangle.
bool menuLoadBackImage(vqBackImage* backImage, znCatalog& catalog, vqDraw& context, int32_t index);
