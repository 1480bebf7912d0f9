// The debug menu over the interface fixture, run with scripted pointer presses: its buttons at
// their places times the stretch, the toggles taking the switches at enter and giving them back,
// the buttons into the other scenes and the field, and the texture export read back from the files
// it wrote.
#include "app/scenes/debug_scenes.h"

#include "app/scenes/scene_table.h"
#include "app/ui/fixture/ui_fixture.h"
#include "app/ui/input.h"
#include "app/ui/sys_request.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "engine/input/pointer_set.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class DebugMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        pointers.init(8);
        pointers.setArea(640, 480);
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        setup.pointers = &pointers;
        scene.reset(static_cast<vqScene_dMenu*>(makeDebugMenuScene(sceneDebugMenu, setup)));
        ASSERT_NE(scene, nullptr) << errorRecorded();
        for (int32_t i : {sceneDebugBgm, sceneDebugFlags, sceneDebugParams, sceneDebugInteger, sceneField,
                          sceneWorld, sceneSlots})
            manager.scenes[i] = makePlaceholderScene(i, setup);
        manager.entry.index = sceneDebugMenu;
        manager.entry.scene = scene.get();
        gScenes = &manager;
        gDebugFlags = vqDebugFlags{};
        profile.setBase("profile");
        gProfileFolder = &profile;
    }
    void TearDown() override {
        manager.entry = vqSceneEntry{};
        gScenes = nullptr;
        gProfileFolder = nullptr;
        gDebugFlags = vqDebugFlags{};
    }
    // A press and a release on a button, each followed by an update of the scene.
    void click(int32_t item) {
        const vqPanelButton& b = scene->buttons[item];
        pointers.add(b.x, b.y);
        ASSERT_TRUE(scene->update(input, request));
        pointers.removeNearest(b.x, b.y);
        ASSERT_TRUE(scene->update(input, request));
    }

    znUiFixture ui{{.stretch = 2}};
    znPointerSet pointers;
    std::unique_ptr<vqScene_dMenu> scene;
    vqSceneManager manager;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
    znFolder profile;
};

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
    gDebugFlags.showInfo = true;
    gDebugFlags.god = true;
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
    ASSERT_TRUE(scene->update(input, request)) << "the switches follow in an update without a release";
    EXPECT_TRUE(gDebugFlags.showLogs);
    EXPECT_FALSE(gDebugFlags.showInfo);
    EXPECT_TRUE(gDebugFlags.invulnerable);
    EXPECT_TRUE(gDebugFlags.god);
    EXPECT_FALSE(gDebugFlags.bgm);
    EXPECT_FALSE(manager.pending) << "toggles switch no scene";
}

TEST_F(DebugMenu, ButtonsIntoTheOtherScenesKeepTheStackAndCloseGoesToTheField) {
    const struct {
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
    int32_t written = -1, failed = -1;
    vqScene_dMenu::exportTextures(ui.draw, written, failed);
    EXPECT_EQ(failed, 0);
    int32_t expected = 0;
    for (int32_t number = 1; number < 20; ++number) {
        const znSurface* surface = ui.draw.surfaces[number];
        const char* name = debugSurfaceName(number);
        char file[64];
        std::snprintf(file, sizeof file, "profile/tex/tex%02d-%s.png", number, name ? name : "");
        const std::string bytes = ui.host.readFile(file);
        if (!name || !surface || !surface->pixels) {
            EXPECT_TRUE(bytes.empty()) << file;
            continue;
        }
        ++expected;
        ASSERT_FALSE(bytes.empty()) << file;
        // The file's own RGBA bytes, as libpng reads them.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << file;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << file;
        ASSERT_EQ(static_cast<int32_t>(image.width), surface->width) << file;
        ASSERT_EQ(static_cast<int32_t>(image.height), surface->height) << file;
        EXPECT_EQ(std::memcmp(back.data(), surface->pixels, back.size()), 0) << file;
    }
    EXPECT_EQ(written, expected);
    EXPECT_GT(expected, 3);
    // Numbers 1, 12, 17 and 18 have no name.
    for (int32_t n : {1, 12, 17, 18}) EXPECT_EQ(debugSurfaceName(n), nullptr);
    EXPECT_STREQ(debugSurfaceName(19), "Font1");
}

TEST_F(DebugMenu, DrawShowsTheButtonsAndTheTextureMemory) {
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    EXPECT_EQ(ui.queueFromArea(32).size(), 20u) << "a cursor picture per button";
}

} // namespace
