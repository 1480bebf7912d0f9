/*
 * Answers questions about the record so that scenes need not test for a null service themselves.
 */
#include "app/scenes/scene_services.h"

#include "app/scenes/menu_services.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

float vqSceneServices::stretch() const {
    return metrics ? metrics->stretch : 1.0f;
}

float vqSceneServices::screenWidth() const {
    // The width is 0 without metrics, unlike sceneWidth, which then gives 320.
    return metrics ? metrics->baseWidth : 0;
}

float vqSceneServices::screenHeight() const {
    return metrics ? metrics->baseHeight : 0;
}

bool vqSceneServices::showInfo() const {
    return debugFlags && debugFlags->showInfo;
}

bool vqSceneServices::keyPressedNow(int32_t key) const {
    // Codes outside 0 to 255 count as not pressed, which keeps the read inside the latch's table.
    return keyPressed && key >= 0 && key < 256 && keyPressed[key] != 0;
}

vqMenuServices& vqGameScene::menus() const {
    return menuServicesOf(services);
}
