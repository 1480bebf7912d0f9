#pragma once
// The concrete scenes by index, for the shell to hand to the scene manager's createScenes: the
// title (0, title_scene.h), the debug scenes (1 to 5, debug_scenes.h), the drama (6,
// drama_scene.h), the slot operations (7) and the save slots (14, slot_scenes.h), room play (8,
// field_scene.h), the world map (9, world_scene.h) and the menu scenes (10 to 13, menu_scenes.h).
// Each maker takes the scenes' record (scene_services.h) besides the manager's setup. The scene
// tests' stand-in scene is in test_placeholder_scene.h.

#include "app/scenes/scene_services.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "ui/scene/scene.h"

#include <new>
#include <utility>

// Builds the scene of one index over the record, or null with the error recorded.
using vqGameSceneMaker = vqScene* (*)(int32_t index, const vqSceneSetup& setup,
                                      const vqSceneServices& services);

extern const vqGameSceneMaker sceneMakers[sceneCount];

// The makers of the manager: each of `makers` with the record, which must outlive the scenes.
void bindSceneMakers(const vqGameSceneMaker (&makers)[sceneCount], const vqSceneServices& services,
                     vqSceneMaker (&bound)[sceneCount]);

// A scene named by sceneNameTable with the setup's pointers, made over the record with `args`;
// null with "** znMEM **".
template <typename Scene, typename... Args>
vqScene* makeNamedScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services,
                        Args&&... args) {
    auto* scene = new (std::nothrow) Scene(services, std::forward<Args>(args)...);
    if (!scene || !strDup(scene->name, sceneNameTable[index])) {
        delete scene;
        errorSet("** znMEM **");
        return nullptr;
    }
    scene->pointers = setup.pointers;
    return scene;
}
