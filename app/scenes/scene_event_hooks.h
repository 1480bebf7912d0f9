#pragma once
// The hooks of the menu scenes into the event runner (app/scenes/scene_events.h): the talk
// window's place, the drawing of the event windows and the section texts, filled at start-up by
// the runner's owner. Until then they do nothing.

class vqDraw;
class vqSectionTexts;

struct vqSceneEventHooks {
    void (*setTalkOrigin)(float x, float y) = nullptr;
    void (*drawWindows)(vqDraw& context) = nullptr;
    // The first text lines of event sections ("rm-<room>" on the world map).
    vqSectionTexts* (*sectionTexts)() = nullptr;
};
extern vqSceneEventHooks gSceneEventHooks;
