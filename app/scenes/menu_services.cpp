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

bool fieldStart(const char* name, int32_t priority) {
    vqFieldEvents* events = gameFieldEvents();
    return events && events->startSection(name, priority, nullptr);
}

void fieldStop() {
    if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
}

void fieldUpdate(vqInput& input, vqSysRequest& request) {
    vqFieldEvents* events = gameFieldEvents();
    if (!events || events->runnerState() == 0) return;
    vqEventExit exit;
    events->update(input, request, exit);
}

void gamePlaceTalk(float x, float y) {
    if (!gEventReader) return;
    gEventReader->clearTalk();
    gEventReader->setTalkOrigin(x, y);
}

bool gameSaveLastTime() {
    return !gLastTime || gLastTime->save();
}

} // namespace

vqMenuServices menuServicesOfGame() {
    vqMenuServices services;
    services.startEvent = fieldStart;
    services.stopEvent = fieldStop;
    services.updateEvents = fieldUpdate;
    services.placeTalk = gamePlaceTalk;
    services.drawEventWindows = drawEventWindows;
    services.saveLastTime = gameSaveLastTime;
    return services;
}

vqMenuServices gMenuServices = menuServicesOfGame();

bool menuStartEvent(const char* name, int32_t priority) {
    if (gMenuServices.startEvent) return gMenuServices.startEvent(name, priority);
    logPrintf("evt: %s (%d) not run", name ? name : "", priority);
    return false;
}

void menuStopEvent() {
    if (gMenuServices.stopEvent) gMenuServices.stopEvent();
}

void menuUpdateEvents(vqInput& input, vqSysRequest& request) {
    if (gMenuServices.updateEvents) gMenuServices.updateEvents(input, request);
}

void menuPlaceTalk(float x, float y) {
    if (gMenuServices.placeTalk) gMenuServices.placeTalk(x, y);
}

void menuDrawEventWindows(vqDraw& context, const znRectF& view) {
    if (gMenuServices.drawEventWindows) gMenuServices.drawEventWindows(context, view);
}

bool menuSaveLastTime() {
    return !gMenuServices.saveLastTime || gMenuServices.saveLastTime();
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
