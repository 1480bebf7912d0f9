#pragma once
// What the title, slot and world scenes ask of the event runner: sections, the running state and
// one update go through the record's field event seam (field/play/events/event_seam.h); the talk
// window's place and the drawing of the event windows go through the record's menu services
// (menu_services.h). Without a runner nothing starts or runs.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqSysRequest;
class vqEventExit;
struct vqInput;
struct vqSceneServices;

void sceneSetTalkOrigin(const vqSceneServices& services, float x, float y);
void sceneDrawEventWindows(const vqSceneServices& services, vqDraw& context, const znRectF& view);
// The running event stopped and the section started; false when refused or without a runner.
bool sceneRestartSection(const vqSceneServices& services, const char* name, int32_t priority);
// One update of a running event (none: nothing); true with `exit` filled when it left a request.
bool sceneUpdateEvents(const vqSceneServices& services, vqInput& input, vqSysRequest& request,
                       vqEventExit& exit);
// 0 without a runner.
int32_t sceneRunnerState(const vqSceneServices& services);
