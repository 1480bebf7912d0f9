// Scene 8 over the demo package: init makes the game's field, enter switches to the room's event
// file and starts the label, update steps the field and handles the player's death, draw queues the
// room, pre-draw loads the images the room asks for.
#include "app/scenes/field_scene.h"

#include "app/ui/faders.h"
#include "app/ui/fixture/ui_fixture.h"
#include "app/ui/input.h"
#include "app/ui/sys_request.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "field/play/event_seam.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/units/type_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string recorded() {
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

class FieldScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(createUnitTypeRegistry(5));
        faderA.init(320, 240, 12, 20);
        faderB.init(320, 240, 17, 20);
        gFaderA = &faderA;
        gFaderB = &faderB;
    }
    void TearDown() override {
        scene.reset();
        destroyGameField();
        gFaderA = gFaderB = nullptr;
        releaseUnitTypeRegistry();
    }
    bool make() {
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        scene.reset(static_cast<vqScene_field*>(makeFieldScene(sceneField, setup)));
        return scene != nullptr;
    }

    znUiFixture ui;
    vqFadeImage faderA, faderB;
    std::unique_ptr<vqScene_field> scene;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
};

TEST_F(FieldScene, BootEnterStepAndDraw) {
    ASSERT_TRUE(make()) << recorded();
    EXPECT_STREQ(scene->name, "field");
    EXPECT_EQ(scene->menuButton, vqScene_field::menuSystem);
    ASSERT_EQ(scene->field, gField);
    // Without a room, enter fails.
    EXPECT_FALSE(scene->enter(ui.catalog, ui.draw, caption));
    ASSERT_TRUE(bootGame()) << recorded();
    EXPECT_EQ(faderA.state, vqFadeImage::shown) << "covered by the load";
    faderB.show();
    ASSERT_TRUE(scene->setArguments("INTRO", nullptr, 0));
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption)) << recorded();
    EXPECT_EQ(faderB.state, vqFadeImage::fadingIn);
    EXPECT_EQ(faderA.state, vqFadeImage::fadingIn) << "the runner's stand-in fades the room in";
    for (bool mark : gField->reloadLayer) EXPECT_TRUE(mark);
    // Pre-draw loads the tile sheet into area 19 and the cover cells into area 20.
    ASSERT_TRUE(scene->preDraw(ui.catalog, ui.draw)) << recorded();
    for (bool mark : gField->reloadLayer) EXPECT_FALSE(mark);
    // Updates step the field; the player stands on the floor of 00boot.
    const float y = gField->player.y;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(scene->update(input, request));
    EXPECT_EQ(gField->player.y, y);
    EXPECT_EQ(gField->stopwatch.ticks, 10u);
    input.held = buttonRight;
    for (int i = 0; i < 10; ++i) scene->update(input, request);
    EXPECT_FLOAT_EQ(gField->player.x, 72 + 20 * 1) << "2 a step after the first, from pos1 (72)";
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    ASSERT_EQ(ui.queue(1).size(), 1u);
    EXPECT_FLOAT_EQ(ui.queue(1)[0].b, 120.0f / 255) << "00boot's fill colour";
    EXPECT_GT(ui.queued(9), 20) << "the tiles of layer 0";
    EXPECT_GT(ui.queued(3), 20) << "the backdrop of layer 1";
    EXPECT_EQ(ui.queueFromArea(14).size(), 1u) << "the player";
    EXPECT_TRUE(scene->leave());
}

TEST_F(FieldScene, DeathFreezesTheFieldThenTheGameOverSubMode) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame());
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    gField->player.lifeState |= unitLifeDied;
    scene->update(input, request);
    EXPECT_FALSE(gField->player.lifeState & unitLifeDied) << "taken by the scene";
    EXPECT_EQ(gField->deadStunCountdown, 30);
    const uint32_t ticks = gField->stopwatch.ticks;
    for (int i = 0; i < 29; ++i) scene->update(input, request);
    EXPECT_EQ(gField->stopwatch.ticks, ticks + 1) << "the first update after the death steps, 28 more do not";
    gField->player.lifeState |= unitLifeDeathDone;
    scene->update(input, request);
    scene->update(input, request);
    EXPECT_EQ(scene->subMode, vqScene_field::subGameOver);
    scene->onResourcesReloaded();
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
}

// When a menu may open in play (F1's debug menu asks the same): the player standing and alive,
// both faders off, the menu allowed.
TEST_F(FieldScene, TheMenuMayOpenOnlyWithThePlayerStandingAndTheFadersOff) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame());
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(scene->update(input, request));
    faderA.hide();
    faderB.hide();
    EXPECT_TRUE(scene->menuMayOpen(true));
    EXPECT_FALSE(scene->menuMayOpen(false));
    faderB.show();
    EXPECT_FALSE(scene->menuMayOpen(true)) << "fader B on";
    faderB.hide();
    faderA.fadeIn();
    EXPECT_FALSE(scene->menuMayOpen(true)) << "fader A on";
    faderA.hide();
    gField->player.lifeState |= unitLifeContactOff;
    EXPECT_FALSE(scene->menuMayOpen(true)) << "contact off";
    gField->player.lifeState &= ~unitLifeContactOff;
    input.pressed = buttonJump;
    input.held = buttonJump;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scene->update(input, request));
    EXPECT_FALSE(scene->menuMayOpen(true)) << "in the air the player refuses the query";
}

TEST_F(FieldScene, SectionCommand) {
    const struct {
        const char* text;
        const char* error; // null: loads
        int32_t mode;
    } cases[] = {
        {"menu_btn = none\n", nullptr, 0},
        {"menu_btn = command\ncom_num = 2\ncom00 = interact\ncom01 = save\n", nullptr, 2},
        {"menu_btn = System\n", "command.ini(menu_btn)", 0},
        {"menu_btn = command\ncom_num = 7\n", "comnum:7", 0},
        {"menu_btn = command\ncom_num = 1\ncom00 = talk\n", "comna:talk", 0},
        {"\n", "command.ini(menu_btn)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        znUiFixture fixture({.entries = {{"system", "command", "ini", c.text}}, .layoutOnly = true});
        errorClear();
        vqScene_field s;
        EXPECT_EQ(s.loadCommandMenu(fixture.catalog), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(recorded(), c.error);
        } else {
            EXPECT_EQ(s.menuButton, c.mode);
        }
    }
}

} // namespace
