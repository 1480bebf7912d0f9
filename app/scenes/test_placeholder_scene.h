#pragma once
// A stand-in scene for the scene tests, at any index of the scene table: it loads the back image,
// fades in with a caption word and tiles the "normal" background, slowly scrolling.

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_services.h"
#include "app/scenes/scene_table.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/scene/scene.h"

#include <cstdint>

// The caption word a placeholder shows.
inline int32_t placeholderCaptionWord(int32_t index) {
    // title, system (the debug scenes), title, copy, start, map, key configuration, language,
    // manual, system, save
    static const int32_t words[sceneCount] = {7, 9, 9, 9, 9, 9, 7, 4, 2, 21, 8, 11, 10, 9, 3};
    return index >= 0 && index < sceneCount ? words[index] : 0;
}

class vqScene_placeholder : public vqGameScene {
public:
    vqScene_placeholder(const vqSceneServices& given, int32_t sceneIndex)
        : vqGameScene(given), index(sceneIndex) {}

    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& shownCaption) override {
        if (backImage && backImage->imageFile)
            context.loadToArea(catalog, 1, backImage->imageFile, services.stretch());
        menuFadeIn(services);
        shownCaption.setWord(placeholderCaptionWord(index));
        return true;
    }
    bool update(vqInput&, vqSysRequest&) override {
        scroll += 0.25f;
        return true;
    }
    bool draw(vqDraw& context, const znRectF& view) override {
        if (backImage) {
            backImage->current = 0; // "normal"
            backImage->draw(context, view, scroll, scroll / 2);
        }
        return true;
    }

    int32_t index;
    float scroll = 0;
};

// The placeholder of an index (its name from sceneNameTable), over the record.
inline vqScene* makePlaceholderScene(int32_t index, const vqSceneSetup& setup,
                                     const vqSceneServices& services) {
    if (index < 0 || index >= sceneCount) return nullptr;
    return makeNamedScene<vqScene_placeholder>(index, setup, services, index);
}
