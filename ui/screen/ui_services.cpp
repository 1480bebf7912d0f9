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

vqUiStandInHooks standInHooks;
vqUiHooks* hooksInForce = &standInHooks;

} // namespace

vqUiHooks& uiHooks() {
    return *hooksInForce;
}

void uiHooksSet(vqUiHooks* hooks) {
    hooksInForce = hooks ? hooks : &standInHooks;
}

vqUiHooks& uiStandInHooks() {
    return standInHooks;
}

void uiMarkSound(int32_t slot) {
    hooksInForce->markSound(slot);
}
