#pragma once
// The hook of the scenes into the event reader's section texts (app/scenes/scene_events.h),
// filled at start-up by the runner's owner; until then there are none. The talk window's place
// and the event windows go through the menus' services (menu_services.h).

class vqSectionTexts;

struct vqSceneEventHooks {
    // The first text lines of event sections ("rm-<room>" on the world map).
    vqSectionTexts* (*sectionTexts)() = nullptr;
};
extern vqSceneEventHooks gSceneEventHooks;
