#pragma once
// Small pieces the menu scenes share: the screen's stretch and base width, and their back image.

#include "app/scenes/scene_services.h"
#include "engine/data/error.h"
#include "ui/scene/scene.h"

#include <cstdint>
#include <initializer_list>
#include <new>

class vqBackImage;
class vqDraw;
class vqSelectList;
class znCatalog;

// 1 and 320 without the screen metrics.
float sceneStretch(const vqSceneServices& services);
float sceneWidth(const vqSceneServices& services);
// The back image's picture loaded into its area at the stretch and rectangle `rect` selected;
// "flimg:%d" when the back image has no such rectangle (the picture is still loaded).
bool loadSceneBackImage(znCatalog& catalog, vqDraw& context, vqBackImage* image, int32_t rect, float stretch);
// A framed menu in the record's font0 of one column, without the list cursor: item i shows
// words[i]; the item `marked` (none when -1) is the one cancel chooses.
bool makeWordMenu(const vqSceneServices& services, vqSelectList& list, int32_t alignment,
                  std::initializer_list<int32_t> words, int32_t marked);
// Only the rectangle; "flimg:%d" when there is none.
bool selectBackRect(vqBackImage* image, int32_t rect);

// A scene maker's body: the scene made over the record for its own index only, given the pointer
// set, then `init` (false deletes it); "** znMEM **" when it cannot be made.
template <class Scene, class Init>
vqScene* makeSceneWith(int32_t index, int32_t own, const vqSceneSetup& setup, const vqSceneServices& services,
                       Init init) {
    auto* scene = new (std::nothrow) Scene(services);
    if (!scene) {
        errorSet("** znMEM **");
        return nullptr;
    }
    scene->pointers = setup.pointers;
    if (index != own || !init(*scene)) {
        delete scene;
        return nullptr;
    }
    return scene;
}
