#pragma once
// What the title, slot and world scenes ask of the event runner: sections, the running state and
// one update go through the field's event seam (field/play/events/event_seam.h, the game's through
// gameFieldEvents); the talk window's place and the drawing of the event windows go through the
// menus' services (menu_services.h), the section texts through the seam of scene_event_hooks.h.

#include "app/scenes/scene_event_hooks.h"
#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqFieldEvents;
class vqSysRequest;
class vqEventExit;
struct vqInput;

// The game's event seam, or none.
vqFieldEvents* sceneEvents();
void sceneSetTalkOrigin(float x, float y);
void sceneDrawEventWindows(vqDraw& context, const znRectF& view);
// The running event stopped and the section started; false when refused or without a runner.
bool sceneRestartSection(const char* name, int32_t priority);
// One update of a running event (none: nothing); true with `exit` filled when it left a request.
bool sceneUpdateEvents(vqInput& input, vqSysRequest& request, vqEventExit& exit);
// None until the shell registers them.
vqSectionTexts* sceneSectionTexts();
// 0 without a runner.
int32_t sceneRunnerState();
