#include "app/scenes/drama_scene.h"

#include "app/scenes/scene_table.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/strings.h"
#include "field/play/events/drama_stage.h"
#include "field/play/events/event_seam.h"
#include "game/script/event_reader.h"

#include <new>

namespace {

// The runner's idle and term states: the event is over either way.
bool eventOver(int32_t state) {
    return state == eventIdle || state == eventTerminated;
}

} // namespace

bool vqScene_drama::enter(znCatalog& catalog, vqDraw&, vqSceneCaption& shownCaption) {
    catalog_ = &catalog;
    shownCaption.hide();
    if (vqDramaStage* stage = services.dramaStage) stage->reset();
    vqFieldEvents* e = services.events;
    if (!e || !e->switchFile("drama")) return false;
    const float s = services.stretch();
    e->setTalkOrigin(16 * s, 16 * s);
    e->stopEvent();
    // A section that does not start leaves the runner idle: the next update returns to the field.
    e->startSection(argName, 2, nullptr);
    return true;
}

bool vqScene_drama::update(vqInput& input, vqSysRequest& request) {
    vqFieldEvents* e = services.events;
    if (e && !eventOver(e->runnerState())) {
        vqEventExit exit;
        if (e->update(input, request, exit)) {
            // A drama event never asks to leave; the error shows, and the scene ends with the event.
            errorSet("drmaext");
            return true;
        }
        if (vqDramaStage* stage = services.dramaStage) stage->update(&input);
    }
    if (!e || eventOver(e->runnerState()))
        return manager && manager->selectNamed(sceneField, true, argName2, nullptr, 0);
    return true;
}

bool vqScene_drama::draw(vqDraw& context, const znRectF& view) {
    vqDramaStage* s = services.dramaStage;
    if (!s) return false;
    if (catalog_ && !s->loadPictures(*catalog_, context)) return false;
    s->draw(context, view);
    if (vqFieldEvents* e = services.events) e->drawWindows(context, view);
    return true;
}

vqScene* makeDramaScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeNamedScene<vqScene_drama>(index, setup, services);
}
