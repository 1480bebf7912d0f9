/*
 * Lists the scene makers by scene index and binds each to the services record, giving the scene
 * manager makers that take just an index and a setup.
 */
#include "app/scenes/scene_table.h"

#include "app/scenes/debug_scenes.h"
#include "app/scenes/drama_scene.h"
#include "app/scenes/field_scene.h"
#include "app/scenes/menu_scenes.h"
#include "app/scenes/slot_scenes.h"
#include "app/scenes/title_scene.h"
#include "app/scenes/world_scene.h"
#include "ui/scene/scene.h"

// The position is the scene's index, so an entry moved here would build another scene: index 14
// must stay the save slots, for example.
const vqGameSceneMaker sceneMakers[sceneCount] = {
    makeTitleScene,          // 0
    makeDebugBgmScene,       // 1
    makeDebugFlagScene,      // 2
    makeDebugMenuScene,      // 3
    makeDebugParamScene,     // 4
    makeDebugIntegerScene,   // 5
    makeDramaScene,          // 6
    makeSlotOperationsScene, // 7
    makeFieldScene,          // 8
    makeWorldScene,          // 9
    makeKeyConfigScene,      // 10
    makeLanguageScene,       // 11
    makeManualScene,         // 12
    makeSystemMenuScene,     // 13
    makeSlotScene,           // 14
};

void bindSceneMakers(const vqGameSceneMaker (&makers)[sceneCount], const vqSceneServices& services,
                     vqSceneMaker (&bound)[sceneCount]) {
    for (int32_t i = 0; i < sceneCount; ++i) {
        // The maker is captured by value because this local ends with the loop step. The record is
        // captured by reference, so a service replaced in it later is seen by scenes made
        // afterwards.
        const vqGameSceneMaker maker = makers[i];
        // A null maker leaves a default vqSceneMaker in its place, so the indexes after it do not
        // shift.
        bound[i] = maker ? vqSceneMaker([maker, &services](int32_t index, const vqSceneSetup& setup) {
            return maker(index, setup, services);
        })
                         : vqSceneMaker();
    }
}
