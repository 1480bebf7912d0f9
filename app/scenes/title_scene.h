#pragma once
// Scene 0, "auto": the title menu after the boot events. Continue the current save slot, open
// the save slots, or leave (back to the stacked scene, or a restart of the game); the title's
// event section talks while it is shown, and a box previews the current slot's header.

#include "app/scenes/scene_services.h"
#include "game/state/slot_header.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"

#include <cstdint>

class vqScene_auto : public vqGameScene {
public:
    enum Item : int32_t { itemContinue = 0, itemSlots = 1, itemLeave = 2 };

    explicit vqScene_auto(const vqSceneServices& given) : vqGameScene(given) {}

    // The preview's box from section "slothead", the name and the menu.
    bool init(znCatalog& catalog);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    int32_t previewSlot = 0;
    vqSlotHeader preview;
    vqSelectList menu;
};

vqScene* makeTitleScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
