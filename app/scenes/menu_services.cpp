#include "app/scenes/menu_services.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "field/play/events/event_seam.h"
#include "field/play/game_field.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

namespace {

// The game's: the field's event runner with its talk window, and the last-played time.
class GameMenuServices : public vqMenuServices {
public:
    bool startEvent(const char* name, int32_t priority) override {
        vqFieldEvents* events = gameFieldEvents();
        return events && events->startSection(name, priority, nullptr);
    }
    void stopEvent() override {
        if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
    }
    void updateEvents(vqInput& input, vqSysRequest& request) override {
        vqFieldEvents* events = gameFieldEvents();
        if (!events || events->runnerState() == 0) return;
        vqEventExit exit;
        events->update(input, request, exit);
    }
    void placeTalk(float x, float y) override {
        if (!gEventReader) return;
        gEventReader->clearTalk();
        gEventReader->setTalkOrigin(x, y);
    }
    void drawEventWindows(vqDraw& context, const znRectF& view) override {
        if (vqFieldEvents* events = gameFieldEvents()) events->drawWindows(context, view);
    }
    bool saveLastTime() override { return !gLastTime || gLastTime->save(); }
};
GameMenuServices gameServices;
vqMenuServices* servicesInForce = &gameServices;

} // namespace

bool vqMenuStandIn::startEvent(const char* name, int32_t priority) {
    logPrintf("evt: %s (%d) not run", name ? name : "", priority);
    return false;
}

vqMenuServices& menuServices() {
    return *servicesInForce;
}

void menuServicesSet(vqMenuServices* services) {
    servicesInForce = services ? services : &gameServices;
}

bool menuStartEvent(const char* name, int32_t priority) {
    return servicesInForce->startEvent(name, priority);
}

void menuStopEvent() {
    servicesInForce->stopEvent();
}

void menuUpdateEvents(vqInput& input, vqSysRequest& request) {
    servicesInForce->updateEvents(input, request);
}

void menuPlaceTalk(float x, float y) {
    servicesInForce->placeTalk(x, y);
}

void menuDrawEventWindows(vqDraw& context, const znRectF& view) {
    servicesInForce->drawEventWindows(context, view);
}

bool menuSaveLastTime() {
    return servicesInForce->saveLastTime();
}

bool menuLoadBackImage(vqBackImage* backImage, znCatalog& catalog, vqDraw& context, int32_t index) {
    if (!backImage) return false;
    bool ok = !backImage->imageFile ||
              context.loadToArea(catalog, backImage->area, backImage->imageFile, metricsStretch());
    if (index < backImage->count) {
        backImage->current = index;
    } else {
        errorSet("flimg:%d", index);
        ok = false;
    }
    return ok;
}

void menuDrawBackImage(const vqBackImage* backImage, vqDraw& context, const znRectF& view) {
    if (backImage) backImage->draw(context, view, 0, 0);
}

void menuFadeIn() {
    if (gFaderA) gFaderA->reset();
    if (gFaderB) gFaderB->fadeIn();
}

bool menuFadedIn() {
    return !gFaderB || gFaderB->state != vqFadeImage::fadingIn;
}
