#include "ui/screen/ui_services.h"

#include "ui/screen/screen_metrics.h"

vqDraw* gDraw = nullptr;
vqFont* gFont0 = nullptr;
vqFont* gFont1 = nullptr;
vqFrames* gFrames = nullptr;
vqScreenLog* gScreenLog = nullptr;
vqPopMsg* gPopMsg = nullptr;
vqFadeImage* gFaderA = nullptr;
vqFadeImage* gFaderB = nullptr;
vqScreenFade* gScreenFade = nullptr;
vqSceneManager* gScenes = nullptr;
vqInput* gInput = nullptr;
vqAreaName* gAreaName = nullptr;
vqToolbar* gToolbar = nullptr;
vqListCursor* gListCursor = nullptr;
vqDebugFlags gDebugFlags;
vqListSettings gListSettings;

vqScreenMetrics* gScreenMetrics = nullptr;

namespace {

void silent(int32_t) {}
void nothing() {}
int32_t idle() {
    return 256;
}
void drawsNothing(vqDraw&) {}

} // namespace

vqUiHooks uiStandInHooks() {
    return {silent, nothing, nothing, idle, nothing, drawsNothing, drawsNothing};
}

vqUiHooks gUiHooks = uiStandInHooks();

void uiMarkSound(int32_t slot) {
    if (gUiHooks.markSound) gUiHooks.markSound(slot);
}
