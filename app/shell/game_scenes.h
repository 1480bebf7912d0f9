#pragma once
// The services the game hands its scenes: the record every scene is made with and keeps
// (app/scenes/scene_services.h), the game's answers behind two of its entries (room play's exit
// requests and the menus' events), and what the scene manager steps and draws beside the scenes.
// Game initialisation fills them at step 36 from the services it owns and the start-up's, once the
// field and the scene manager are made; the restart hands the record the user flags it makes anew.

#include "app/scenes/field_requests.h"
#include "app/scenes/menu_services.h"
#include "app/scenes/scene_services.h"
#include "ui/scene/scene.h"

struct vqGameServices;

struct vqGameScenes {
    vqSceneServices services;
    vqGameFieldRequests requests{nullptr, nullptr};
    vqGameMenuServices menus{nullptr, nullptr, nullptr};
};

// The record and its two answers from `owner`, the start-up's screen metrics, region and profile
// folder, the field's runner, the world link, the debug switches, the lists' settings and the key
// latch; the requests reach the owner's scene manager.
void fillGameScenes(vqGameScenes& scenes, const vqGameServices& owner);
// The manager's from `owner` and the start-up's screen metrics.
vqSceneManagerServices gameSceneManagerServices(const vqGameServices& owner);
