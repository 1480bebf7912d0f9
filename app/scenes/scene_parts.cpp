#include "app/scenes/scene_parts.h"

#include "app/ui/back_image.h"
#include "app/ui/draw_context.h"
#include "app/ui/screen_metrics.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"

float sceneStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}

float sceneWidth() {
    return gScreenMetrics ? gScreenMetrics->baseWidth : 320.0f;
}

bool loadSceneBackImage(znCatalog& catalog, vqDraw& context, vqBackImage* image, int32_t rect) {
    if (!image) return selectBackRect(image, rect);
    if (image->imageFile)
        context.loadToArea(catalog, image->area ? image->area : 1, image->imageFile, sceneStretch());
    return selectBackRect(image, rect);
}

bool selectBackRect(vqBackImage* image, int32_t rect) {
    if (!image || rect < 0 || rect >= image->count) {
        errorSet("flimg:%d", rect);
        return false;
    }
    image->current = rect;
    return true;
}
