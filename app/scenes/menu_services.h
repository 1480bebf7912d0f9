#pragma once
// What the menu scenes (key configuration, language, manual, system menu) reach beyond the
// interface, in one interface: the event runner, on which their sections run (the key
// configuration's "KeyCfg_*" and "PadCfg_*" of the resident file "fix"), the talk window's place
// and the drawing of the event windows, and the last-played time written before the system menu
// restarts or quits.
//
// The game's (vqGameMenuServices, made by the shell into the scenes' record) runs the sections on
// the field's event runner (the one room play uses, field/play/events/event_seam.h), places the
// reader's talk window and draws the game's event windows (game/script/game_script.h), and writes
// the last-played time. Tests put a recording double into their record, derived from the stand-in.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqBackImage;
class vqDraw;
class vqEventReader;
class vqFieldEvents;
class vqLastTime;
class vqSysRequest;
class znCatalog;
struct vqInput;
struct vqSceneServices;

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
    // vqLastTime::save of the game; false when it failed or there is none to save.
    virtual bool saveLastTime() = 0;
};
// Runs nothing: a start is logged ("evt: %s (%d) not run") and fails; the last time is not saved,
// and the save says so.
class vqMenuStandIn : public vqMenuServices {
public:
    bool startEvent(const char* name, int32_t priority) override;
    void stopEvent() override {}
    void updateEvents(vqInput&, vqSysRequest&) override {}
    void placeTalk(float, float) override {}
    void drawEventWindows(vqDraw&, const znRectF&) override {}
    bool saveLastTime() override { return false; }
};
// The game's: the field's event runner, the reader's talk window and the last-played time, each
// absent when null.
class vqGameMenuServices : public vqMenuServices {
public:
    vqGameMenuServices(vqFieldEvents* events, vqEventReader* reader, vqLastTime* lastTime)
        : events_(events), reader_(reader), lastTime_(lastTime) {}
    bool startEvent(const char* name, int32_t priority) override;
    void stopEvent() override;
    void updateEvents(vqInput& input, vqSysRequest& request) override;
    void placeTalk(float x, float y) override;
    void drawEventWindows(vqDraw& context, const znRectF& view) override;
    bool saveLastTime() override;

private:
    vqFieldEvents* events_;
    vqEventReader* reader_;
    vqLastTime* lastTime_;
};

// The record's menu services, or the stand-in when it holds none.
vqMenuServices& menuServicesOf(const vqSceneServices& services);

// The back image's picture into its area at the stretch, showing rectangle `index`; "flimg:%d"
// when the back image has no such rectangle.
bool menuLoadBackImage(vqBackImage* backImage, znCatalog& catalog, vqDraw& context, int32_t index,
                       float stretch);
// The back image over the whole view, unscrolled.
void menuDrawBackImage(const vqBackImage* backImage, vqDraw& context, const znRectF& view);
// The record's fader A off, fader B fading in.
void menuFadeIn(const vqSceneServices& services);
// The record's fader B is neither fading in nor missing.
bool menuFadedIn(const vqSceneServices& services);
