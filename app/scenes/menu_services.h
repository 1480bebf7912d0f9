#pragma once
// What the menu scenes (key configuration, language, manual, system menu) reach beyond the
// interface, in one interface: the event runner, on which their sections run (the key
// configuration's "KeyCfg_*" and "PadCfg_*" of the resident file "fix"), the talk window's place
// and the drawing of the event windows, and the last-played time written before the system menu
// restarts or quits.
//
// The game's (in force unless a test puts its own in) runs the sections on the field's event runner
// (the one room play uses, field/play/events/event_seam.h), places and draws the game's talk window
// (game/script/game_script.h) and writes gLastTime. Tests put a recording double in, derived from
// the stand-in.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqBackImage;
class vqDraw;
class vqSysRequest;
class znCatalog;
struct vqInput;

class vqMenuServices {
public:
    virtual ~vqMenuServices() = default;
    // A start by name at a priority, with no unit; false when refused.
    virtual bool startEvent(const char* name, int32_t priority) = 0;
    virtual void stopEvent() = 0;
    // One update of the running event; the menus carry out no exit request.
    virtual void updateEvents(vqInput& input, vqSysRequest& request) = 0;
    // The talk window's text origin, its text emptied.
    virtual void placeTalk(float x, float y) = 0;
    virtual void drawEventWindows(vqDraw& context, const znRectF& view) = 0;
    // vqLastTime::save of the game; true when there is none.
    virtual bool saveLastTime() = 0;
};
// Runs nothing: a start is logged ("evt: %s (%d) not run") and fails; the last time is not saved
// and that succeeds.
class vqMenuStandIn : public vqMenuServices {
public:
    bool startEvent(const char* name, int32_t priority) override;
    void stopEvent() override {}
    void updateEvents(vqInput&, vqSysRequest&) override {}
    void placeTalk(float, float) override {}
    void drawEventWindows(vqDraw&, const znRectF&) override {}
    bool saveLastTime() override { return true; }
};
// The services in force; menuServicesSet(nullptr) restores the game's.
vqMenuServices& menuServices();
void menuServicesSet(vqMenuServices* services);

// The entries of the services in force, for the menu scenes.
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
