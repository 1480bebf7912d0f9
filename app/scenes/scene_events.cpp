#include "app/scenes/scene_events.h"

#include "app/scenes/menu_services.h"
#include "field/play/events/event_seam.h"
#include "field/play/game_field.h"

namespace {

vqSectionTexts* sectionTexts = nullptr;

} // namespace

void sceneSectionTextsSet(vqSectionTexts* texts) {
    sectionTexts = texts;
}

vqFieldEvents* sceneEvents() {
    return gameFieldEvents();
}

void sceneSetTalkOrigin(float x, float y) {
    menuPlaceTalk(x, y);
}

void sceneDrawEventWindows(vqDraw& context, const znRectF& view) {
    menuDrawEventWindows(context, view);
}

bool sceneRestartSection(const char* name, int32_t priority) {
    vqFieldEvents* events = sceneEvents();
    if (!events) return false;
    events->stopEvent();
    return events->startSection(name, priority, nullptr);
}

bool sceneUpdateEvents(vqInput& input, vqSysRequest& request, vqEventExit& exit) {
    vqFieldEvents* events = sceneEvents();
    if (!events || events->runnerState() == 0) return false;
    return events->update(input, request, exit);
}

int32_t sceneRunnerState() {
    vqFieldEvents* events = sceneEvents();
    return events ? events->runnerState() : 0;
}

vqSectionTexts* sceneSectionTexts() {
    return sectionTexts;
}
