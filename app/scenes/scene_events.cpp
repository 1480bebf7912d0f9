/*
 * Forwards what the scenes ask about events along two routes: the talk window and the event
 * windows go to the menu services, while sections, updates and the state go to the record's event
 * runner. Without a runner, a start and an update answer false.
 */
#include "app/scenes/scene_events.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_services.h"
#include "field/play/events/event_seam.h"
#include "game/script/event_reader.h"

void sceneSetTalkOrigin(const vqSceneServices& services, float x, float y) {
    menuServicesOf(services).placeTalk(x, y);
}

void sceneDrawEventWindows(const vqSceneServices& services, vqDraw& context, const znRectF& view) {
    menuServicesOf(services).drawEventWindows(context, view);
}

bool sceneRestartSection(const vqSceneServices& services, const char* name, int32_t priority) {
    vqFieldEvents* events = services.events;
    if (!events) return false;
    // Stopping first keeps a running section of higher priority from refusing the new one.
    events->stopEvent();
    return events->startSection(name, priority, nullptr);
}

bool sceneUpdateEvents(const vqSceneServices& services, vqInput& input, vqSysRequest& request,
                       vqEventExit& exit) {
    vqFieldEvents* events = services.events;
    // On this path `exit` is left untouched, so callers read it after true alone.
    if (!events || events->runnerState() == eventIdle) return false;
    return events->update(input, request, exit);
}

int32_t sceneRunnerState(const vqSceneServices& services) {
    vqFieldEvents* events = services.events;
    return events ? events->runnerState() : 0;
}
