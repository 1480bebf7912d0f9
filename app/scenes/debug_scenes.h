#pragma once
// The development scenes: the debug menu (scene 3) with the debug switches and the way into the
// others, the music player (1), the flag editor (2), the goods grid (4) and the integer editor
// (5). They are run with the pointer (the virtual pointer steers it in 2 to 5) and the game
// buttons; in the editors ok pressed while cancel is held goes back, in the menu to the field.
//
// Only a build with ZN_DEBUG_SCENES binds a key that opens the menu (F1 in room play); the scenes
// exist in every build.

#include "app/scenes/scene_services.h"
#include "engine/data/error.h"
#include "ui/input/button_panel.h"
#include "ui/input/num_pad.h"
#include "ui/scene/scene.h"

#include <cstdint>
#include <new>
#include <vector>

class vqBgm;
class vqDraw;
class vqFlags;
class vqSelectList;
class znFolder;

constexpr int32_t debugMenuItemCount = 20;

// The menu's buttons in base pixels, in their table order.
struct vqDebugMenuItem {
    float x, y;
    uint8_t kind;
    const char* label;
};
extern const vqDebugMenuItem debugMenuItems[debugMenuItemCount];

class vqScene_dMenu : public vqGameScene {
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

    explicit vqScene_dMenu(const vqSceneServices& services);
    // Name "dMenu"; the buttons at their places times the stretch.
    bool init(znPointerSet* pointerSet);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // Every named surface (1..19) of the draw context as "tex%02d-%s.png" in the profile folder's
    // group "tex" (none written without the folder); the counts of files written and failed.
    static void exportTextures(vqDraw& context, znFolder* profileFolder, int32_t& written,
                               int32_t& failed);

    vqPanelButton buttons[debugMenuItemCount];
    vqButtonPanel panel;
    vqDraw* drawContext = nullptr; // remembered at enter, for the export
};

// Scene 2: the user flags (value 0) or the game flags (value 1), a row each, toggled with stop +
// ok or through the number pad.
class vqScene_dFlag : public vqGameScene {
public:
    explicit vqScene_dFlag(const vqSceneServices& services);
    // Name "dFlags"; fails without frame 1, which the pad is drawn in.
    bool init(znPointerSet* pointerSet);
    bool onArguments() override;
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // Flag 1 is always on and flag 0 never.
    bool isOn(int32_t n) const;
    void toggleCurrent();
    // To `row`, wrapped into the set, kept visible; `showInPad` puts the number in the pad.
    void moveTo(int32_t row, bool showInPad);
    vqFlags* flags() const;

    bool gameSet = false;
    int32_t cursor = 0, top = 0, visibleRows = 1;
    vqNumPad pad;
};

// Scene 4: the equipment table as a grid of cells, a click checking or unchecking one; leaving
// puts the checked goods into the bag.
class vqScene_dParam : public vqGameScene {
public:
    static constexpr int32_t columns = 12;

    explicit vqScene_dParam(const vqSceneServices& services);
    bool init(znPointerSet* pointerSet);
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;
    bool leave() override;

    // The cell under a point; clicks beside the grid or above it change nothing.
    void toggleCellAt(float x, float y);
    void drawCells(vqDraw& context) const;

    vqPanelButton closeButton[1];
    vqButtonPanel panel;
    std::vector<uint8_t> checks; // one per goods id; empty until an enter made them
    const char* explanation = "";
};

// Scene 5: the named integers, a row each; a click on a row opens the pad on its value.
class vqScene_dInteger : public vqGameScene {
public:
    explicit vqScene_dInteger(const vqSceneServices& services);
    bool init(znPointerSet* pointerSet);
    bool onArguments() override;
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // A new click on a row's box selects its integer and opens the pad with its value.
    void pickAtClick();

    vqNumPad pad;
    vqPanelButton closeButton[1];
    vqButtonPanel panel;
    int32_t selected = 0;
    bool editorOpen = false;
};

// Scene 1: the music pieces of the catalog (or the music folder) in a list; deciding one loads
// and plays it through the requests of the record's music service.
class vqScene_dBGM : public vqGameScene {
public:
    static constexpr int32_t waitUpdates = 30;

    explicit vqScene_dBGM(const vqSceneServices& given) : vqGameScene(given) {}
    ~vqScene_dBGM() override { releaseList(); }
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;
    bool leave() override;

    vqSelectList* list = nullptr; // owned while entered
    int32_t itemCount = 0;        // pieces + the exit item
    int32_t phase = 0;            // 0 choosing, 1 waiting for the music service
    int32_t waitCounter = 0;
    int32_t playingRow = -1;
    znRectF viewRect;

private:
    void releaseList();
};

// A scene's name and its number pad on the record's frame 1 at (88, 4) x stretch; false without the
// frame.
bool initPadScene(vqGameScene& scene, const char* sceneName, vqNumPad& pad, znPointerSet* pointerSet);

// The surface names of the export, by number (null: none).
const char* debugSurfaceName(int32_t number);
// A back image of the scene manager by number; "flimg:%d" when it has too few.
bool selectBackImage(vqScene& scene, int32_t number);

// A debug scene made over the record and initialised (its init names it); null with the error
// recorded.
template <typename Scene>
vqScene* makeInitialisedScene(const vqSceneSetup& setup, const vqSceneServices& services) {
    auto* scene = new (std::nothrow) Scene(services);
    if (!scene) {
        errorSet("** znMEM **");
        return nullptr;
    }
    if (!scene->init(setup.pointers)) {
        delete scene;
        return nullptr;
    }
    return scene;
}

vqScene* makeDebugMenuScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeDebugBgmScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeDebugFlagScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeDebugParamScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
vqScene* makeDebugIntegerScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);

// Room play's key into the menu: F1 newly pressed in the record's key latch opens it (stack kept)
// in a build that binds it.
bool debugMenuKeyPressed(const vqSceneServices& services);
