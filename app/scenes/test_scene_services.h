#pragma once
// The scenes' record of a scene test, its interface part from the interface fixture: the screen
// metrics, both fonts and the frames. A test adds what its scenes reach besides.

#include "app/scenes/scene_services.h"
#include "ui/fixture/ui_fixture.h"

inline vqSceneServices sceneServicesOf(znUiFixture& ui) {
    vqSceneServices services;
    services.metrics = &ui.metrics;
    services.font0 = &ui.font0;
    services.font1 = &ui.font1;
    services.frames = &ui.frames;
    return services;
}
