// The debug menu over the interface fixture, run with scripted pointer presses: its buttons at
// their places times the stretch, the toggles taking the switches at enter and giving them back,
// the buttons into the other scenes and the field, and the texture export read back from the files
// it wrote.
#include "app/scenes/debug_scenes.h"

#include "app/scenes/scene_table.h"
#include "app/scenes/test_placeholder_scene.h"
#include "app/scenes/test_scene_services.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "engine/input/pointer_set.h"
#include "game/sound/bgm.h"
#include "game/sound/test_sound.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_log.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/input/select_list.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the debug menu, the flag, integer and goods editors and the music player without a main
// loop: a test places pointer presses, buttons or a list state, calls update itself and reads the
// outcome from the scene's fields, the game state or the manager. A scene switch shows as a
// pending entry in the manager, which the tests inspect. Services are filled before a scene is
// made, and the scene is entered before anything is pressed, because enter takes over the state
// that the buttons then change. Errors are compared by their recorded text, so the fixtures clear
// the record first.
std::string recordedText() {
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

class DebugMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        pointers.init(8);
        // 320 x 240 times the stretch of 2, so that pointer positions and the stretched button
        // positions share one scale.
        pointers.setArea(640, 480);
        profile.setBase("profile");
        services = sceneServicesOf(ui);
        services.debugFlags = &debug;
        services.profileFolder = &profile;
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        setup.pointers = &pointers;
        // The maker returns the base type; the tests need the menu's own type to reach its buttons
        // and panel. The cast is unchecked, so the index and the maker have to stay a matching
        // pair.
        scene.reset(static_cast<vqScene_dMenu*>(makeDebugMenuScene(sceneDebugMenu, setup, services)));
        ASSERT_NE(scene, nullptr) << errorRecorded();
        // Placeholders stand at the indexes the menu's buttons lead to, so a switch can be
        // observed without building the real scenes and the services they need.
        for (int32_t i : {sceneDebugBgm, sceneDebugFlags, sceneDebugParams, sceneDebugInteger, sceneField,
                          sceneWorld, sceneSlots})
            manager.scenes[i] = makePlaceholderScene(i, setup, services);
        manager.entry.index = sceneDebugMenu;
        manager.entry.scene = scene.get();
        scene->manager = &manager;
    }
    // The entry holds a plain pointer to a scene that the unique_ptr owns. Members are destroyed
    // in reverse order, the manager before the scene, so the entry is emptied while both still
    // exist.
    void TearDown() override { manager.entry = vqSceneEntry{}; }
    // A press and a release on a button, each followed by an update of the scene.
    void click(int32_t item) {
        // The position comes from the button itself, so a click follows the button when the layout
        // changes. The ASSERTs leave just this helper on failure; the calling test goes on with
        // its next line.
        const vqPanelButton& b = scene->buttons[item];
        pointers.add(b.x, b.y);
        ASSERT_TRUE(scene->update(input, request));
        pointers.removeNearest(b.x, b.y);
        ASSERT_TRUE(scene->update(input, request));
    }

    znUiFixture ui{{.stretch = 2}};
    znPointerSet pointers;
    znFolder profile;
    vqDebugFlags debug;
    vqSceneServices services;
    std::unique_ptr<vqScene_dMenu> scene;
    vqSceneManager manager;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
};

// A sample of the twenty buttons. The columns lie 56 apart (48, 104, 160, 216, 272), which is 28
// base pixels times 2, and the rows 22 apart from 32 on: item 7 is in column 1, row 5, at 48 + 56
// = 104 and 32 + 5 * 22 = 142.
TEST_F(DebugMenu, TwentyButtonsAtTheirPlacesTimesTheStretch) {
    EXPECT_STREQ(scene->name, "dMenu");
    const struct {
        int32_t item;
        float x, y;
        uint8_t kind;
        const char* label;
    } rows[] = {
        {0, 48, 32, panelToggle, "bgm"},        {4, 48, 208, panelPush, "-"},
        {7, 104, 142, panelToggle, "show tch"}, {12, 160, 164, panelPush, "save"},
        {14, 216, 54, panelToggle, "god"},      {18, 272, 76, panelPush, "export png"},
        {19, 272, 208, panelPush, "CLOSE"},
    };
    for (const auto& row : rows) {
        const vqPanelButton& b = scene->buttons[row.item];
        EXPECT_EQ(b.x, row.x) << row.item;
        EXPECT_EQ(b.y, row.y) << row.item;
        EXPECT_EQ(b.kind, row.kind) << row.item;
        EXPECT_STREQ(b.label, row.label);
        EXPECT_EQ(b.left + b.right, 40) << "20 x 20 base pixels, stretched";
    }
}

TEST_F(DebugMenu, TogglesTakeTheSwitchesAtEnterAndGiveThemBack) {
    // One switch that will be clicked off and one that will be left alone, both set before enter,
    // since enter copies the switches into the panel.
    debug.showInfo = true;
    debug.god = true;
    caption.shown = true;
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    EXPECT_FALSE(caption.shown);
    EXPECT_TRUE(scene->panel.isToggled(vqScene_dMenu::itemShowInfo));
    EXPECT_TRUE(scene->panel.isToggled(vqScene_dMenu::itemGod));
    EXPECT_FALSE(scene->panel.isToggled(vqScene_dMenu::itemShowLogs));
    EXPECT_EQ(scene->drawContext, &ui.draw);
    click(vqScene_dMenu::itemShowLogs);
    click(vqScene_dMenu::itemShowInfo);
    click(vqScene_dMenu::itemInvulnerable);
    // A click ends with the update that sees the release, and the switches are copied from the
    // panel in a later one. Without this extra update the last click could still be missing from
    // the switches.
    ASSERT_TRUE(scene->update(input, request)) << "the switches follow in an update without a release";
    EXPECT_TRUE(debug.showLogs);
    EXPECT_FALSE(debug.showInfo);
    EXPECT_TRUE(debug.invulnerable);
    // It was on at enter and was not clicked: copying the panel back must keep it, not just carry
    // over the items that changed.
    EXPECT_TRUE(debug.god);
    EXPECT_FALSE(debug.bgm);
    EXPECT_FALSE(manager.pending) << "toggles switch no scene";
}

TEST_F(DebugMenu, ButtonsIntoTheOtherScenesKeepTheStackAndCloseGoesToTheField) {
    const struct {
        // Both flag buttons lead to the same scene, and the value tells it which set to edit: 0
        // for the user flags, 1 for the game flags.
        int32_t item, scene, value;
    } rows[] = {
        {vqScene_dMenu::itemParams, sceneDebugParams, 0},
        {vqScene_dMenu::itemUserFlags, sceneDebugFlags, 0},
        {vqScene_dMenu::itemGameFlags, sceneDebugFlags, 1},
        {vqScene_dMenu::itemBgmTest, sceneDebugBgm, 0},
        {vqScene_dMenu::itemInteger, sceneDebugInteger, 0},
        {vqScene_dMenu::itemStage, sceneWorld, 0},
        {vqScene_dMenu::itemSave, sceneSlots, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        // The click of the previous round left the target scene in the entry and the menu on the
        // stack. Each round starts again from the menu with depth 0, so that a depth of 1
        // afterwards comes from this click alone.
        manager.entry = vqSceneEntry{};
        manager.entry.index = sceneDebugMenu;
        manager.entry.scene = scene.get();
        manager.depth = 0;
        manager.pending = false;
        ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
        click(row.item);
        EXPECT_TRUE(manager.pending);
        EXPECT_EQ(manager.entry.index, row.scene);
        EXPECT_EQ(manager.entry.value, row.value);
        EXPECT_FALSE(manager.clearStackPending);
        EXPECT_EQ(manager.depth, 1) << "the menu is kept to come back to";
    }
    // Two ways out of the menu with the same result: the CLOSE button, or ok pressed while cancel
    // is held. Unlike the buttons above, both ask for the stack to be cleared, so the field does
    // not come back to the menu.
    for (const bool byButtons : {false, true}) {
        manager.entry = vqSceneEntry{};
        manager.entry.index = sceneDebugMenu;
        manager.entry.scene = scene.get();
        manager.pending = false;
        ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
        if (byButtons) {
            input.held = buttonCancel;
            input.pressed = buttonOk;
            ASSERT_TRUE(scene->update(input, request));
            // Input is a fixture member that update reads each time, so the buttons are let go
            // here or they would count in later updates too.
            input = vqInput{};
        } else {
            click(vqScene_dMenu::itemClose);
        }
        EXPECT_EQ(manager.entry.index, sceneField) << byButtons;
        EXPECT_STREQ(manager.entry.name, "IN");
        EXPECT_TRUE(manager.clearStackPending);
    }
}

TEST_F(DebugMenu, ExportWritesEveryNamedSurfaceAsAPngThatReadsBackEqual) {
    // Neither count starts at a value the test expects, so a 0 in failed has to come from the
    // export itself.
    int32_t written = -1, failed = -1;
    vqScene_dMenu::exportTextures(ui.draw, &profile, written, failed);
    EXPECT_EQ(failed, 0);
    int32_t expected = 0;
    for (int32_t number = 1; number < 20; ++number) {
        const znSurface* surface = ui.draw.surfaces[number];
        const char* name = debugSurfaceName(number);
        char file[64];
        // Number 19, named Font1, gives "profile/tex/tex19-Font1.png". A number without a name
        // gives a path such as "profile/tex/tex01-.png", which is then expected not to exist.
        std::snprintf(file, sizeof file, "profile/tex/tex%02d-%s.png", number, name ? name : "");
        const std::string bytes = ui.host.readFile(file);
        // The same condition decides what the export may skip: without a name, a surface or its
        // pixels there must be no file, and the number does not count as written.
        if (!name || !surface || !surface->pixels) {
            EXPECT_TRUE(bytes.empty()) << file;
            continue;
        }
        ++expected;
        ASSERT_FALSE(bytes.empty()) << file;
        // The file's own RGBA bytes, as libpng reads them.
        png_image image{};
        // libpng's simplified reader wants a zeroed structure with the version set before the
        // first call. That call reads the header; the format set after it makes the second call
        // convert to RGBA, whatever the file stores.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << file;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << file;
        // The sizes have to be asserted before the memcmp, which reads width x height x 4 bytes
        // from the surface: a larger picture in the file would read past the end of the pixels.
        ASSERT_EQ(static_cast<int32_t>(image.width), surface->width) << file;
        ASSERT_EQ(static_cast<int32_t>(image.height), surface->height) << file;
        EXPECT_EQ(std::memcmp(back.data(), surface->pixels, back.size()), 0) << file;
    }
    EXPECT_EQ(written, expected);
    // Guards against a run that proves nothing: if the fixture loaded no surfaces, the loop would
    // skip all numbers and 0 written would equal 0 expected.
    EXPECT_GT(expected, 3);
    // Numbers 1, 12, 17 and 18 have no name.
    for (int32_t n : {1, 12, 17, 18}) EXPECT_EQ(debugSurfaceName(n), nullptr);
    EXPECT_STREQ(debugSurfaceName(19), "Font1");
}

TEST_F(DebugMenu, DrawShowsTheButtonsAndTheTextureMemory) {
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    // Drops whatever is queued so far, so the count of 20 belongs to this one draw.
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    EXPECT_EQ(ui.queueFromArea(32).size(), 20u) << "a cursor picture per button";
}

// The editors over the demo's user flags, integers and equipment, with scripted presses.
class DebugEditors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        pointers.init(8);
        // No stretch is asked for here, so the positions clicked below are in base pixels.
        pointers.setArea(320, 240);
        setup.catalog = &ui.catalog;
        setup.pointers = &pointers;
        // The user flags are loaded and the game flags are not: globalFlags is passed to the
        // services as an empty object, good for checking which set an editor picks.
        ASSERT_TRUE(userFlags.load(ui.catalog, "flgU", nullptr, &stateLog)) << recordedText();
        ASSERT_TRUE(integers.load(ui.catalog, gameStateScreen()));
        ASSERT_TRUE(equip.load(ui.catalog, "equip", gameStateScreen()));
        services = sceneServicesOf(ui);
        services.userFlags = &userFlags;
        services.globalFlags = &globalFlags;
        services.integers = &integers;
        services.equip = &equip;
        // The editors go back to the menu, so it is the one destination that needs a placeholder.
        manager.scenes[sceneDebugMenu] = makePlaceholderScene(sceneDebugMenu, setup, services);
        uiSounds.clear();
        // The lambda captures nothing and so cannot reach the fixture object; it writes to a
        // static vector instead. That vector outlives each test, which is why it is cleared just
        // before.
        hooks.onMarkSound = [](int32_t slot) { uiSounds.push_back(slot); };
        hooks.install();
    }
    void TearDown() override {
        manager.entry = vqSceneEntry{};
        hooks.remove();
    }
    // The scene entered from the menu (the menu stacked, so that going back pops it).
    template <typename Scene> Scene* open(int32_t index, vqGameSceneMaker maker, int32_t value = 0) {
        // Replaces the scene of an earlier call and frees it. The template type has to match what
        // the maker builds, since the cast at the end is unchecked. A null result means that
        // making, the arguments or enter failed, so callers assert on it before use.
        scene.reset(maker(index, setup, services));
        if (!scene) return nullptr;
        scene->manager = &manager;
        // The unique_ptr owns the scene, so the manager's table keeps no second pointer to it.
        manager.scenes[index] = nullptr;
        manager.entry = vqSceneEntry{};
        // The order matters: the menu is made the current entry and pushed first, and then the
        // entry is overwritten with the scene under test. Pushed later, the stack would hold the
        // editor itself and going back would not reach the menu.
        manager.entry.index = sceneDebugMenu;
        manager.entry.scene = manager.scenes[sceneDebugMenu];
        manager.depth = 0;
        manager.push(manager.entry);
        manager.entry.index = index;
        manager.entry.scene = scene.get();
        manager.pending = false;
        // The value has to be in place before onArguments and enter: the flag editor picks its set
        // and its caption by it, 0 giving caption 54 and 1 giving 55.
        if (!scene->setArguments(nullptr, nullptr, value) || !scene->onArguments()) return nullptr;
        if (!scene->enter(ui.catalog, ui.draw, caption)) return nullptr;
        return static_cast<Scene*>(scene.get());
    }
    void press(uint32_t held, uint32_t pressed) {
        // Held and pressed are separate on purpose: the editors react to a press only in
        // combination with a held button, such as stop with down or cancel with ok.
        input.held = held;
        input.pressed = pressed;
        ASSERT_TRUE(scene->update(input, request));
        input = vqInput{};
    }
    void clickAt(float x, float y) {
        pointers.add(x, y);
        ASSERT_TRUE(scene->update(input, request));
        pointers.removeNearest(x, y);
        ASSERT_TRUE(scene->update(input, request));
    }
    // Pending alone would be true for a switch to another scene as well, so the index is checked
    // too.
    bool wentBack() const { return manager.pending && manager.entry.index == sceneDebugMenu; }

    static inline std::vector<int32_t> uiSounds;
    znUiFixture ui;
    znUiHooksDouble hooks;
    znPointerSet pointers;
    vqSceneSetup setup;
    vqIntegers integers;
    vqFlags userFlags, globalFlags;
    vqGoodsList equip;
    vqRecordingStateLog stateLog;
    vqSceneServices services;
    std::unique_ptr<vqScene> scene;
    vqSceneManager manager;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
};

TEST_F(DebugEditors, TheFlagEditorWrapsItsCursorAndTogglesWithStopAndOk) {
    auto* flags = open<vqScene_dFlag>(sceneDebugFlags, makeDebugFlagScene);
    ASSERT_NE(flags, nullptr) << errorRecorded();
    EXPECT_STREQ(flags->name, "dFlags");
    EXPECT_EQ(caption.word, 54) << "the user flags' caption";
    // 212 / 8 is 26.5; the half row is dropped and 26 whole rows remain.
    EXPECT_EQ(flags->visibleRows, 26) << "(240 - 28) / 8";
    EXPECT_TRUE(flags->isOn(1)) << "flag 1 is always on";
    EXPECT_FALSE(flags->isOn(0));
    // Up from 0 wraps to the last flag, and the top row follows.
    press(buttonStop, buttonUp);
    EXPECT_EQ(flags->cursor, 127);
    // 102: rows 102 to 127 are the 26 visible ones, with the cursor on the last of them.
    EXPECT_EQ(flags->top, 127 + 1 - 26);
    EXPECT_EQ(flags->pad.value(), 127) << "a button move shows the number in the pad";
    press(buttonStop, buttonDown);
    EXPECT_EQ(flags->cursor, 0);
    EXPECT_EQ(flags->top, 0);
    press(buttonStop, buttonUp | buttonDown);
    EXPECT_EQ(flags->cursor, 1) << "down wins";
    press(buttonStop, buttonDown);
    // The cursor came to 2 by the press before; this one has no stop held and must leave it there.
    press(0, buttonDown);
    EXPECT_EQ(flags->cursor, 2) << "without stop the buttons move nothing";
    ASSERT_FALSE(userFlags.isSet(2));
    press(buttonStop, buttonOk);
    EXPECT_TRUE(userFlags.isSet(2));
    press(buttonStop, buttonOk);
    EXPECT_FALSE(userFlags.isSet(2));
    // The list also shows that the cursor moves above made no sound: setting the flag gave the
    // first entry, clearing it the second.
    EXPECT_EQ(uiSounds, (std::vector<int32_t>{seDlgPi0, seDlgPi1}));
    // A pad number beyond the last flag moves the cursor to 0.
    flags->moveTo(500, false);
    EXPECT_EQ(flags->cursor, 0);
    // Ok with cancel held goes back, with dlg_pi1.
    uiSounds.clear();
    // The same ok that toggles a flag with stop held leaves the scene with cancel held, so the
    // held button decides.
    press(buttonCancel, buttonOk);
    EXPECT_TRUE(wentBack());
    EXPECT_EQ(uiSounds, (std::vector<int32_t>{seDlgPi1}));
}

TEST_F(DebugEditors, TheFlagEditorDrawsARowPerVisibleFlag) {
    auto* flags = open<vqScene_dFlag>(sceneDebugFlags, makeDebugFlagScene, 1);
    ASSERT_NE(flags, nullptr);
    EXPECT_TRUE(flags->gameSet);
    EXPECT_EQ(caption.word, 55);
    EXPECT_EQ(flags->flags(), &globalFlags) << "the record's game flags";
    // Switched back to the user flags, the set that SetUp loaded, so the draw has flags to show.
    flags->gameSet = false;
    ui.resetQueues();
    ASSERT_TRUE(flags->draw(ui.draw, {0, 0, 320, 240}));
    EXPECT_EQ(ui.queueFromArea(33).size(), 1u) << "the cursor marker";
}

TEST_F(DebugEditors, TheIntegerEditorPicksARowAndSetsItThroughThePad) {
    auto* editor = open<vqScene_dInteger>(sceneDebugInteger, makeDebugIntegerScene);
    ASSERT_NE(editor, nullptr) << errorRecorded();
    EXPECT_EQ(caption.word, 56);
    // Row 1 is edited below, so there have to be at least two integers.
    ASSERT_GE(integers.count(), 2);
    EXPECT_FALSE(editor->editorOpen);
    // Row 1's box: x 2..74, y 41..57.
    clickAt(30, 45);
    EXPECT_EQ(editor->selected, 1);
    EXPECT_TRUE(editor->editorOpen);
    EXPECT_EQ(uiSounds.front(), seDlgPi0);
    // The pad: "Clear", then 4 and 2 and OK.
    const auto padButton = [&](int32_t i) {
        return std::pair{editor->pad.buttons[i].x, editor->pad.buttons[i].y};
    };
    // A digit d sits at index d - 1 here: 4 is button 3 and 2 is button 1. Clear comes first so
    // that the digits do not continue the value the row had, and OK at 11 stores 4 * 10 + 2 = 42
    // and closes the pad.
    for (const int32_t b : {10, 3, 1, 11}) {
        const auto [x, y] = padButton(b);
        clickAt(x, y);
    }
    EXPECT_FALSE(editor->editorOpen);
    EXPECT_EQ(integers.items[1]->value, 42);
    // A click beside every row selects nothing.
    clickAt(200, 45);
    // The height is that of row 1, but x = 200 is right of its box, which ends at 74.
    EXPECT_FALSE(editor->editorOpen);
    clickAt(136, 104);
    EXPECT_TRUE(wentBack()) << "CLOSE";
}

TEST_F(DebugEditors, TheGoodsGridChecksCellsAndFillsTheBagWhenLeft) {
    // The goods are defined and one is put in the bag before the grid opens, because enter takes
    // the checks from what the bag holds.
    ASSERT_TRUE(equip.define(3, "boots", "Boots"));
    ASSERT_TRUE(equip.define(13, "cape", "Cape"));
    ASSERT_TRUE(equip.define(14, "ring", "Ring"));
    ASSERT_TRUE(equip.addById(14));
    auto* grid = open<vqScene_dParam>(sceneDebugParams, makeDebugParamScene);
    ASSERT_NE(grid, nullptr) << errorRecorded();
    EXPECT_EQ(caption.word, 53);
    ASSERT_EQ(grid->checks.size(), 32u);
    EXPECT_EQ(grid->checks[14], 1) << "a held id starts checked";
    // Cell (column, row) is centred at (20 + 16 column, 32 + 16 row).
    const struct {
        float x, y;
        int32_t id;
    } clicks[] = {{20 + 48, 32, 3}, {20 + 16, 32 + 16, 13}, {20 + 32, 32 + 16, 14}};
    // A grid row has 12 cells, so id = column + 12 * row: (36, 48) is column 1, row 1, and gives
    // 13. Id 14 was held and checked, so its click clears it while the other two become checked.
    for (const auto& c : clicks) {
        grid->toggleCellAt(c.x, c.y);
        EXPECT_EQ(grid->checks[c.id], c.id == 14 ? 0 : 1) << c.id;
    }
    // The text follows the last cell clicked, even though that click took the check away.
    EXPECT_STREQ(grid->explanation, "Ring");
    // Beside the grid, above it, and on the cell of id 0: nothing changes.
    const std::vector<uint8_t> before = grid->checks;
    // In order: column 12, one past the last; left of column 0, which starts at x = 12; above row
    // 0, which starts at y = 24; and the cell of id 0, which lies in the grid but takes no check.
    for (const auto& at : {std::pair{20.0f + 16 * 12, 32.0f}, {5.0f, 32.0f}, {30.0f, 10.0f}, {20.0f, 32.0f}})
        grid->toggleCellAt(at.first, at.second);
    EXPECT_EQ(grid->checks, before);
    // The checks reach the bag here and not with each click: until leave, the bag still holds the
    // ring.
    ASSERT_TRUE(grid->leave());
    EXPECT_FALSE(equip.has(14));
    EXPECT_TRUE(equip.has(3));
    EXPECT_TRUE(equip.has(13));
    EXPECT_EQ(equip.slots[0].goods->id, 3) << "in id order";
    EXPECT_EQ(equip.slots[0].first, 1);
    EXPECT_EQ(equip.slots[0].second, 1);
}

TEST_F(DebugEditors, TheGoodsGridKeepsTheFirstGoodsWhenTheBagOverflows) {
    for (int32_t id = 1; id <= 10; ++id)
        ASSERT_TRUE(equip.define(id, ("g" + std::to_string(id)).c_str(), "G"));
    auto* grid = open<vqScene_dParam>(sceneDebugParams, makeDebugParamScene);
    ASSERT_NE(grid, nullptr);
    // The checks are set directly, as the clicks have their own test. Ten goods are asked for and
    // the bag takes eight.
    for (int32_t id = 1; id <= 10; ++id) grid->checks[id] = 1;
    grid->checks[20] = 1; // not defined
    // An overflow is recorded but does not fail leave, so the scene can still be left. Ids 1 to 8
    // went in, and 9 and 10 found no room.
    ASSERT_TRUE(grid->leave());
    EXPECT_EQ(recordedText(), "gdsov");
    for (int32_t id = 1; id <= 10; ++id) EXPECT_EQ(equip.has(id), id <= 8) << id;
}

TEST_F(DebugEditors, AFailedGoodsGridEnterLeavesTheBagAlone) {
    ASSERT_TRUE(equip.define(3, "boots", "Boots"));
    ASSERT_TRUE(equip.addById(3));
    auto* grid = open<vqScene_dParam>(sceneDebugParams, makeDebugParamScene);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->leave());
    // With no goods defined the next enter fails. The leave before it shows that the good round
    // wrote the bag as usual.
    equip.table.clear();
    EXPECT_FALSE(grid->enter(ui.catalog, ui.draw, caption));
    EXPECT_EQ(recordedText(), "** znMEM-z **");
    // Leave also has to succeed after a failed enter, but without filling the bag: with an empty
    // table there would be nothing to put into slot 0.
    ASSERT_TRUE(grid->leave());
    EXPECT_NE(equip.slots[0].goods, nullptr) << "the bag kept what it held";
}

TEST_F(DebugEditors, TheMenusFlagTogglesSetAndClearUserFlags41And43) {
    scene.reset(makeDebugMenuScene(sceneDebugMenu, setup, services));
    auto* menu = static_cast<vqScene_dMenu*>(scene.get());
    ASSERT_NE(menu, nullptr);
    menu->manager = &manager;
    // One flag is set and the other is not before enter, so both starting states of a toggle are
    // covered.
    ASSERT_TRUE(userFlags.set(43));
    ASSERT_TRUE(menu->enter(ui.catalog, ui.draw, caption));
    EXPECT_FALSE(menu->panel.isToggled(vqScene_dMenu::itemFieldJump));
    EXPECT_TRUE(menu->panel.isToggled(vqScene_dMenu::itemSceneSkip)) << "taken from flag 43";
    // Unlike the debug switches, these flags are checked straight after the release, with no
    // further update in between.
    const auto clickItem = [&](int32_t item) { clickAt(menu->buttons[item].x, menu->buttons[item].y); };
    clickItem(vqScene_dMenu::itemFieldJump);
    EXPECT_TRUE(userFlags.isSet(41));
    clickItem(vqScene_dMenu::itemSceneSkip);
    EXPECT_FALSE(userFlags.isSet(43));
    clickItem(vqScene_dMenu::itemFieldJump);
    EXPECT_FALSE(userFlags.isSet(41));
    EXPECT_FALSE(manager.pending);
}

// The music player with a music service that is not ready: every request refused.
TEST_F(DebugEditors, TheMusicPlayerListsThePiecesAndAsksForTheOneDecided) {
    vqBgm idle;
    // Set before open, which hands the services to the maker.
    services.music = &idle;
    auto* player = open<vqScene_dBGM>(sceneDebugBgm, makeDebugBgmScene);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->enter(ui.catalog, ui.draw, caption)) << recordedText();
    EXPECT_STREQ(player->name, "dBGM");
    ASSERT_NE(player->list, nullptr);
    // The demo package's ten pieces and the exit item, which is the cancel item.
    ASSERT_EQ(player->itemCount, 11);
    const int32_t exitItem = 10;
    const char* label = nullptr;
    ASSERT_TRUE(player->list->itemLabel(player->list->items[exitItem], label));
    EXPECT_STREQ(label, "= exit =");
    EXPECT_EQ(player->list->cancelItem, exitItem);
    EXPECT_EQ(player->playingRow, -1);
    // A piece decided: its name asked for (refused here), then the load and the play once the
    // service is not busy; the list chooses again with the cursor where it was.
    player->list->cursor = 1;
    // Stands in for a press of ok on the row: the player looks at the list's state, and the test
    // sets it without going through the list's own input.
    player->list->state = vqSelectList::decided;
    ASSERT_TRUE(player->update(input, request));
    EXPECT_EQ(player->phase, 1);
    // The row is marked as playing even though the service refused the name; the refusal shows
    // just in the recorded error.
    EXPECT_EQ(player->playingRow, 1);
    ASSERT_TRUE(player->list->itemLabel(player->list->items[1], label));
    EXPECT_EQ(recordedText(), std::string("bgmpst:") + label);
    // The service has nothing to do, so the wait of phase 1 ends with the first update after the
    // choice.
    ASSERT_TRUE(player->update(input, request));
    EXPECT_EQ(player->phase, 0);
    EXPECT_EQ(player->list->state, vqSelectList::choosing);
    EXPECT_EQ(player->list->cursor, 1);
    ui.resetQueues();
    ASSERT_TRUE(player->draw(ui.draw, {0, 0, 320, 240}));
    int bars = 0;
    // The bar is told from the other sprites of the area by its source rectangle: top 16 and 152
    // wide.
    for (const znQueueItem& q : ui.areaSprites(32))
        bars += q.source.top == 16 && q.source.right - q.source.left == 152;
    EXPECT_EQ(bars, 1) << "the bar on the playing row";
    // The exit item goes back, and leaving frees the list.
    player->list->cursor = exitItem;
    player->list->state = vqSelectList::decided;
    ASSERT_TRUE(player->update(input, request));
    EXPECT_TRUE(wentBack());
    ASSERT_TRUE(player->leave());
    EXPECT_EQ(player->list, nullptr);
}

// The music player on a music service that is ready, over a queue that plays nothing.
class MusicPlayer : public DebugEditors {
protected:
    void SetUp() override {
        DebugEditors::SetUp();
        // Two pieces held in memory under the names the player is to list; the second is made with
        // a different argument.
        ASSERT_TRUE(soundtest::makeCatalog(music, {{"system/bgm.ini", soundtest::bgmIni},
                                                   {"bgm/tune.zmmop", soundtest::testTuneBytes()},
                                                   {"bgm/other.zmmop", soundtest::testTuneBytes(62)}}));
        // The queue is given before init, so the service has it from its start.
        bgm.setQueue(&queue);
        ASSERT_TRUE(bgm.init(music)) << recordedText();
        services.music = &bgm;
        player = open<vqScene_dBGM>(sceneDebugBgm, makeDebugBgmScene);
        ASSERT_NE(player, nullptr);
        // The pieces of the music catalog.
        ASSERT_TRUE(player->enter(music, ui.draw, caption)) << recordedText();
        // Open has already entered the player with the demo package; entering again with the music
        // catalog replaces that list by two pieces and the exit item.
        ASSERT_EQ(player->itemCount, 3);
    }
    void decide(int32_t row) {
        player->list->cursor = row;
        // One update follows, so a test sees the phase right after the choice and drives the wait
        // itself.
        player->list->state = vqSelectList::decided;
        ASSERT_TRUE(player->update(input, request));
    }
    int32_t rowOf(const char* piece) {
        // Looks the row up by its label, so the tests do not rely on the order in which the pieces
        // are listed. The result is -1 when the piece is missing, which must not be passed on as a
        // row.
        for (int32_t i = 0; i < player->itemCount; ++i) {
            const char* label = nullptr;
            if (player->list->itemLabel(player->list->items[i], label) && std::strcmp(label, piece) == 0)
                return i;
        }
        return -1;
    }

    znCatalog music;
    soundtest::ScriptedQueue queue;
    vqBgm bgm;
    vqScene_dBGM* player = nullptr;
};

TEST_F(MusicPlayer, APieceIsLoadedAndPlayedAndTheCurrentOneIsNotReloaded) {
    const int32_t tune = rowOf("tune");
    ASSERT_GE(tune, 0);
    decide(tune);
    EXPECT_EQ(player->phase, 1);
    // Service and player advance in turn, since the player waits for a service that moves on just
    // when it is updated. The limit of 40 turns a wait that does not end into a failed check
    // instead of a hang.
    for (int32_t i = 0; i < 40 && player->phase == 1; ++i) {
        bgm.update();
        ASSERT_TRUE(player->update(input, request));
    }
    EXPECT_EQ(player->phase, 0);
    // Phase 0 means that the load was asked for, not that it is done, so the service is pumped
    // until the piece is there.
    ASSERT_TRUE(soundtest::pumpWhileLoading(bgm)) << recordedText();
    EXPECT_TRUE(bgm.isCurrent("tune"));
    EXPECT_FALSE(errorRecorded()) << recordedText();
    // Deciding it again only resets the list: no new request.
    player->playingRow = -1;
    decide(tune);
    EXPECT_EQ(player->phase, 0);
    // The -1 set above is the proof: a choice that took the request path would have written the
    // row here and gone to phase 1.
    EXPECT_EQ(player->playingRow, -1);
}

TEST_F(MusicPlayer, AServiceBusyForThirtyUpdatesTimesOutAndStillLoadsAndPlays) {
    // "tune" playing, its buffers held by the queue: the stop the next choice asks for never ends.
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(bgm.requestLoad());
    ASSERT_TRUE(soundtest::pumpWhileLoading(bgm)) << recordedText();
    ASSERT_TRUE(bgm.requestPlay(0, true));
    // The play request takes effect in an update of the service; the refill then gives the queue
    // the buffers it holds on to.
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    decide(rowOf("other"));
    ASSERT_EQ(player->phase, 1);
    int32_t waited = 0;
    // The service is left without updates here, so just the player's own count can end the wait.
    // The bound of 100 lies above the expected limit, so a missing timeout shows as a wrong count.
    while (waited < 100 && player->phase == 1) {
        ASSERT_TRUE(player->update(input, request));
        ++waited;
    }
    EXPECT_EQ(waited, vqScene_dBGM::waitUpdates) << "updates waited after the choice";
    EXPECT_EQ(recordedText(), "bgmtout");
    // The timeout gives up the waiting, not the piece: an error is recorded and the requests are
    // made all the same. Either one pending is enough.
    EXPECT_TRUE(bgm.isLoadPending() || bgm.isPlayPending()) << "the load and the play were asked for";
}

} // namespace
