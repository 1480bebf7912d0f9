#include "app/scenes/menu_services.h"

#include "app/scenes/scene_services.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "field/play/events/event_seam.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/state/play_time.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"

bool vqMenuStandIn::startEvent(const char* name, int32_t priority) {
    logPrintf("evt: %s (%d) not run", name ? name : "", priority);
    return false;
}

bool vqGameMenuServices::startEvent(const char* name, int32_t priority) {
    return events_ && events_->startSection(name, priority, nullptr);
}

void vqGameMenuServices::stopEvent() {
    if (events_) events_->stopEvent();
}

void vqGameMenuServices::updateEvents(vqInput& input, vqSysRequest& request) {
    // An idle runner gets no update. The exit filled by the update is local and dropped here.
    if (!events_ || events_->runnerState() == eventIdle) return;
    vqEventExit exit;
    events_->update(input, request, exit);
}

void vqGameMenuServices::placeTalk(float x, float y) {
    if (!reader_) return;
    // The old text goes before the origin moves, so it does not show at the new place.
    reader_->clearTalk();
    reader_->setTalkOrigin(x, y);
}

void vqGameMenuServices::drawEventWindows(vqDraw& context, const znRectF& view) {
    if (events_) events_->drawWindows(context, view);
}

bool vqGameMenuServices::saveLastTime() {
    return lastTime_ && lastTime_->save();
}

vqMenuServices& menuServicesOf(const vqSceneServices& services) {
    // Holds nothing: one serves every record without menu services.
    static vqMenuStandIn standIn;
    return services.menus ? *services.menus : standIn;
}

bool menuLoadBackImage(vqBackImage* backImage, znCatalog& catalog, vqDraw& context, int32_t index,
                       float stretch) {
    if (!backImage) return false;
    // A back image without a picture file counts as loaded. A failed load does not stop the
    // rectangle from being chosen, but the result stays false.
    bool ok =
        !backImage->imageFile || context.loadToArea(catalog, backImage->area, backImage->imageFile, stretch);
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

void menuFadeIn(const vqSceneServices& services) {
    if (services.faderA) services.faderA->reset();
    if (services.faderB) services.faderB->fadeIn();
}

bool menuFadedIn(const vqSceneServices& services) {
    // A missing fader B counts as faded in, so a scene that waits for the fade goes on without it.
    return !services.faderB || services.faderB->state != vqFadeImage::fadingIn;
}
