/*
 * Gives the menu scenes their screen measures, their back image and their word menus. Where the
 * screen metrics or the frames are missing, it falls back to a default or leaves the part out.
 */
#include "app/scenes/scene_parts.h"

#include "engine/data/error.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/input/select_list.h"
#include "ui/screen/screen_metrics.h"

float sceneStretch(const vqSceneServices& services) {
    return services.stretch();
}

float sceneWidth(const vqSceneServices& services) {
    return services.metrics ? services.metrics->baseWidth : 320.0f;
}

bool loadSceneBackImage(znCatalog& catalog, vqDraw& context, vqBackImage* image, int32_t rect,
                        float stretch) {
    // With no image, selectBackRect records the error and returns false.
    if (!image) return selectBackRect(image, rect);
    // Area 0 is loaded as area 1. The load's own result is not returned: the answer tells whether
    // the rectangle exists.
    if (image->imageFile)
        context.loadToArea(catalog, image->area ? image->area : 1, image->imageFile, stretch);
    return selectBackRect(image, rect);
}

bool selectBackRect(vqBackImage* image, int32_t rect) {
    // Valid rectangles run from 0 to count - 1; on a refusal the current one stays.
    if (!image || rect < 0 || rect >= image->count) {
        errorSet("flimg:%d", rect);
        return false;
    }
    image->current = rect;
    return true;
}

bool makeWordMenu(const vqSceneServices& services, vqSelectList& list, int32_t alignment,
                  std::initializer_list<int32_t> words, int32_t marked) {
    // The list must be created before its words are set, since create gives it the number of
    // items.
    if (!list.create(services.font0, alignment, int32_t(words.size()), 1, nullptr)) return false;
    if (services.frames) list.frame = services.frames->frame(0);
    int32_t item = 0;
    for (const int32_t word : words) list.setItemWord(item++, word);
    if (marked >= 0) list.markItem(marked);
    return true;
}
