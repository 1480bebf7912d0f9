#pragma once
// The development scenes: the debug menu (scene 3) with the debug switches and the way into the
// others, the music player (1), the flag editor (2), the goods grid (4) and the integer editor
// (5). They are run with the pointer (the virtual pointer steers it in 2 to 5) and the game
// buttons; in the editors ok pressed while cancel is held goes back, in the menu to the field.
//
// Only a build with ZN_DEBUG_SCENES binds a key that opens the menu (F1 in room play); the scenes
// exist in every build.

#include "app/scenes/core/scene.h"
#include "app/ui/button_panel.h"

#include <cstdint>

class vqDraw;

constexpr int32_t debugMenuItemCount = 20;

// The menu's buttons in base pixels, in their table order.
struct vqDebugMenuItem {
    float x, y;
    uint8_t kind;
    const char* label;
};
extern const vqDebugMenuItem debugMenuItems[debugMenuItemCount];

class vqScene_dMenu : public vqScene {
public:
    enum Item : int32_t {
        itemBgm = 0,
        itemInvulnerable = 1,
        itemFieldJump = 2,
        itemSceneSkip = 3,
        itemShowLogs = 5,
        itemShowInfo = 6,
        itemShowTouch = 7,
        itemParams = 9,
        itemUserFlags = 10,
        itemGameFlags = 11,
        itemSave = 12,
        itemGod = 14,
        itemStage = 15,
        itemBgmTest = 16,
        itemInteger = 17,
        itemExport = 18,
        itemClose = 19,
    };

    vqScene_dMenu();
    // Name "dMenu"; the buttons at their places times the stretch.
    bool init(znPointerSet* pointerSet);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // Every named surface (1..19) of the draw context as "tex%02d-%s.png" in the profile folder's
    // group "tex"; the counts of files written and failed.
    static void exportTextures(const vqDraw& context, int32_t& written, int32_t& failed);

    vqPanelButton buttons[debugMenuItemCount];
    vqButtonPanel panel;
    vqDraw* drawContext = nullptr; // remembered at enter, for the export
};

// The surface names of the export, by number (null: none).
const char* debugSurfaceName(int32_t number);
// A back image of the scene manager by number; "flimg:%d" when it has too few.
bool selectBackImage(vqScene& scene, int32_t number);

vqScene* makeDebugMenuScene(int32_t index, const vqSceneSetup& setup);

// Room play's key into the menu: F1 newly pressed opens it (stack kept) in a build that binds it.
bool debugMenuKeyPressed();
