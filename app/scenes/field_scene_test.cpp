// Scene 8 over the demo package: init makes the game's field, enter switches to the room's event
// file and starts the label, update steps the field and handles the player's death, draw queues the
// room, pre-draw loads the images the room asks for.
#include "app/scenes/field_scene.h"
#include "app/scenes/scene_table.h"

#include "app/scenes/field_requests.h"
#include "app/ui/faders.h"
#include "app/ui/fixture/ui_fixture.h"
#include "app/ui/input.h"
#include "app/ui/sys_request.h"
#include "app/ui/test_speakers.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "field/play/event_seam.h"
#include "field/play/field.h"
#include "field/play/field_script_seam.h"
#include "field/play/field_step.h"
#include "field/play/game_field.h"
#include "field/play/room.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
        speakers.rows[{1, 0}] = "kix";
        ASSERT_TRUE(createGameEventReader(ui.catalog, ui.draw, false, &seam)) << recorded();
        ASSERT_TRUE(world.loadWorldFile(ui.catalog)) << recorded();
        gWorld = &world;
    }
    void TearDown() override {
        scene.reset();
        destroyGameEventReader();
        seam.setField(nullptr);
        destroyGameField();
        gFaderA = gFaderB = nullptr;
        gWorld = nullptr;
        releaseUnitTypeRegistry();
    }
    bool make() {
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        scene.reset(static_cast<vqScene_field*>(makeFieldScene(sceneField, setup)));
        seam.setField(gField);
        return scene != nullptr;
    }

    znUiFixture ui;
    vqWorld world;
    vqFadeImage faderA, faderB;
    vqFieldScriptSeam seam;
    znTableSpeakers speakers; // the player's face row, as the game's registry names it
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
    EXPECT_EQ(gEventReader->currentSection(), std::string("INTRO"));
    ASSERT_TRUE(scene->update(input, request));
    EXPECT_EQ(faderA.state, vqFadeImage::fadingIn) << "INTRO's fadI fades the room in";
    for (bool mark : gField->reloadLayer) EXPECT_TRUE(mark);
    // Pre-draw loads the tile sheet into area 19 and the cover cells into area 20.
    ASSERT_TRUE(scene->preDraw(ui.catalog, ui.draw)) << recorded();
    for (bool mark : gField->reloadLayer) EXPECT_FALSE(mark);
    // Updates step the field; the player stands on the floor of 00boot.
    const float y = gField->player.y;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(scene->update(input, request));
    EXPECT_EQ(gField->player.y, y);
    EXPECT_EQ(gField->stopwatch.ticks, 11u) << "the update of the fade too";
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
    EXPECT_EQ(ui.queueFromArea(36).size(), 1u) << "INTRO's talk window: the face beside the text";
    EXPECT_GT(ui.queueFromArea(37).size(), 3u) << "and the text typed so far in font0";
    // The debug lines in font1 add the skip state and the script buffer's two lines.
    const size_t plain = ui.queueFromArea(38).size();
    gDebugFlags.showInfo = true;
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    gDebugFlags.showInfo = false;
    // "sctn[..]: 00boot .. / 512" and "data[..]: 00boot .. / 131072" alone draw over 40 glyphs.
    EXPECT_GE(ui.queueFromArea(38).size(), plain + 60);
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
    EXPECT_EQ(scene->gameOverMenu.cursor, 0) << "on continue";
    scene->onResourcesReloaded();
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
}

// The game-over menu acts only on a decided item: continue loads the resume record (none here:
// "profld") and play goes on; back to the start posts the restart.
TEST_F(FieldScene, TheGameOverMenuContinuesOrStartsAgain) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame());
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    const auto choose = [&](int32_t item) {
        gField->player.lifeState |= unitLifeDeathDone;
        scene->update(input, request);
        ASSERT_EQ(scene->subMode, vqScene_field::subGameOver);
        gField->player.lifeState &= ~unitLifeDeathDone;
        request.clear();
        errorClear();
        scene->update(input, request);
        EXPECT_EQ(scene->subMode, vqScene_field::subGameOver) << "nothing decided yet";
        scene->gameOverMenu.setCursor(item);
        scene->gameOverMenu.state = vqSelectList::decided;
        scene->update(input, request);
    };
    choose(0);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
    EXPECT_EQ(recorded(), "profld");
    EXPECT_EQ(request.code, vqSysRequest::none);
    choose(1);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
    EXPECT_EQ(request.code, vqSysRequest::restart);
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

// The scenes and profiles of the exit requests, recorded; profiles answer as the test sets them.
class RecordedRequests : public vqFieldRequestSeam {
public:
    bool showScene(int32_t index, bool clearStack, const char* label, const char* second,
                   int32_t value) override {
        calls.push_back(std::to_string(index) + (clearStack ? " clear " : " keep ") + (label ? label : "-") +
                        " " + (second ? second : "-") + " " + std::to_string(value));
        return true;
    }
    bool currentSlotValid() override { return slotValid; }
    bool reloadCurrentProfile() override {
        calls.push_back("reload");
        return reloads;
    }
    std::vector<std::string> calls;
    bool slotValid = false, reloads = false;
};

vqEventExit exitOf(int32_t code, const char* label = "", const char* second = "", int32_t argument = 0) {
    vqEventExit exit;
    exit.clear();
    exit.code = code;
    exit.setLabel(label);
    exit.setSecondLabel(second);
    exit.argument = argument;
    return exit;
}

std::string roomOf(const vqField& field) {
    const char* name = nullptr;
    return field.getRoomName(name) ? name : "";
}

TEST_F(FieldScene, ExitRequestsToOtherScenesAndTheProfiles) {
    ASSERT_TRUE(make()) << recorded();
    RecordedRequests requests;
    scene->requests = &requests;
    ASSERT_TRUE(bootGame()) << recorded();
    const struct {
        vqEventExit exit;
        bool slotValid, reloads, done;
        std::vector<std::string> calls;
    } cases[] = {
        {exitOf(vqEventExit::worldMap, "W1", "", 1), false, false, true, {"9 keep W1 - 1"}},
        {exitOf(vqEventExit::drama, "D1", "D2", 5), false, false, true, {"6 keep D1 D2 0"}},
        {exitOf(vqEventExit::slotStart, "x"), false, false, true, {"14 clear - - 0"}},
        {exitOf(vqEventExit::slotAuto), true, false, true, {"0 clear - - 0"}},
        {exitOf(vqEventExit::slotAuto), false, false, true, {"14 clear - - 0"}},
        {exitOf(vqEventExit::slotSave, "S1", "S2"), false, false, true, {"14 keep S1 S2 1"}},
        {exitOf(vqEventExit::manual, "M1", "", 3), false, false, true, {"12 keep M1 - 3"}},
        {exitOf(vqEventExit::reload), false, true, true, {"reload", "8 keep IN - 0"}},
        {exitOf(vqEventExit::reload), false, false, false, {"reload"}},
        {exitOf(5), false, false, false, {}},
        {exitOf(9), false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit.code);
        requests.calls.clear();
        requests.slotValid = c.slotValid;
        requests.reloads = c.reloads;
        EXPECT_EQ(scene->executeFieldRequest(c.exit), c.done);
        EXPECT_EQ(requests.calls, c.calls);
        EXPECT_EQ(roomOf(*gField), "00boot") << "the field stays in its room";
    }
    // The game's own profiles stand in: no slot is valid, a reload fails with "profld".
    errorClear();
    EXPECT_FALSE(gameFieldRequests().currentSlotValid());
    EXPECT_FALSE(gameFieldRequests().reloadCurrentProfile());
    EXPECT_EQ(recorded(), "profld");
}

TEST_F(FieldScene, ExitRequestsIntoRooms) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame()) << recorded();
    ASSERT_TRUE(scene->setArguments("INTRO", nullptr, 0));
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption)) << recorded();

    // A room at a marker: loaded, the player on the marker, the room's event file and label.
    vqEventExit exit = exitOf(vqEventExit::enterRoom, "IN");
    ASSERT_TRUE(exit.setRoom("r01") && exit.setGate("fromR"));
    exit.placement = placeAtUnit;
    ASSERT_TRUE(scene->executeFieldRequest(exit)) << recorded();
    EXPECT_EQ(roomOf(*gField), "r01");
    EXPECT_STREQ(gEventReader->currentFile(), "r01");
    EXPECT_STREQ(gEventReader->currentSection(), "IN");
    vqFieldUnit* marker = nullptr;
    ASSERT_TRUE(gField->npc.findByName(marker, "fromR"));
    EXPECT_EQ(gField->player.x, marker->homeX);
    EXPECT_EQ(gField->player.y, marker->homeY);

    // Gate "-" is the default place, pos1; r01 has none: the placement is logged and the event
    // still starts.
    ASSERT_TRUE(exit.setGate("-") && exit.setLabel("INTRO"));
    ASSERT_TRUE(scene->executeFieldRequest(exit)) << recorded();
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");

    // Back from the world link with no side: into its room at pos1; the link's artifact, goal and
    // side are cleared; INTRO starts.
    gWorldLink.artifact = 3;
    gWorldLink.goalParam = 2;
    std::snprintf(gWorldLink.room, sizeof gWorldLink.room, "%s", "00boot");
    ASSERT_TRUE(scene->executeFieldRequest(exitOf(vqEventExit::worldLinkRoom))) << recorded();
    EXPECT_EQ(roomOf(*gField), "00boot");
    ASSERT_TRUE(gField->npc.findByName(marker, "pos1"));
    EXPECT_EQ(gField->player.x, marker->homeX);
    EXPECT_EQ(gWorldLink.artifact, 0);
    EXPECT_EQ(gWorldLink.goalParam, 0);
    EXPECT_STREQ(gEventReader->currentFile(), "00boot");
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");
    // At a side the player goes to the gate opposite it; r01 has no live gate yet, so the
    // placement fails and INTRO still starts.
    gWorldLink.side = 'L';
    std::snprintf(gWorldLink.room, sizeof gWorldLink.room, "%s", "r01");
    ASSERT_TRUE(scene->executeFieldRequest(exitOf(vqEventExit::worldLinkRoom))) << recorded();
    EXPECT_EQ(roomOf(*gField), "r01");
    EXPECT_EQ(gWorldLink.side, 0);
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");

    // A room that does not exist fails play, and the field keeps its room.
    ASSERT_FALSE(gScenes && gScenes->playFailed);
    vqSceneManager manager;
    gScenes = &manager;
    ASSERT_TRUE(exit.setRoom("nowhere"));
    errorClear();
    EXPECT_FALSE(scene->executeFieldRequest(exit));
    EXPECT_TRUE(manager.playFailed);
    EXPECT_EQ(recorded(), "rm:nowhere");
    EXPECT_EQ(roomOf(*gField), "r01");
    gScenes = nullptr;
}

TEST_F(FieldScene, AFinishedTransferIsCarriedOutOnceInsteadOfAStep) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame()) << recorded();
    ASSERT_TRUE(scene->setArguments("INTRO", nullptr, 0));
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption)) << recorded();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scene->update(input, request));
    // The runner as a transfer leaves it: the room's request, waiting for fader A to cover.
    vqEventExit& exit = gEventReader->exitBlock();
    ASSERT_TRUE(exit.setRoom("r01") && exit.setGate("fromL") && exit.setLabel("IN"));
    exit.placement = placeAtUnit;
    gEventReader->setState(eventTransferFade);
    faderA.show();
    const uint32_t ticks = gField->stopwatch.ticks;
    ASSERT_EQ(ticks, 3u);
    ASSERT_TRUE(scene->update(input, request)) << recorded();
    EXPECT_EQ(roomOf(*gField), "r01");
    EXPECT_EQ(gField->stopwatch.ticks, ticks) << "the update went to the room change";
    EXPECT_EQ(gEventReader->exitBlock().code, vqEventExit::none) << "taken, so it is carried out once";
    EXPECT_STREQ(gEventReader->currentSection(), "IN");
    ASSERT_TRUE(scene->update(input, request));
    EXPECT_EQ(gField->stopwatch.ticks, ticks + 1);
}

TEST_F(FieldScene, TheMenuButtonOpensTheSystemMenu) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame());
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    vqSceneMaker placeholders[sceneCount];
    for (vqSceneMaker& m : placeholders) m = makePlaceholderScene;
    vqSceneManager manager;
    ASSERT_TRUE(manager.createScenes(placeholders, &input, nullptr, ui.catalog));
    gScenes = &manager;
    ASSERT_TRUE(manager.select(sceneField, true));
    // The player answers the menu query standing on the ground since the update before.
    vqInput still;
    for (int32_t i = 0; i < 60; ++i) stepField(*scene->field, &still);
    const struct {
        const char* name;
        uint32_t pressed;
        bool allowed;
        int32_t faderB;
        bool opens;
    } cases[] = {
        {"menu pressed", buttonMenu, true, vqFadeImage::off, true},
        {"menu held, not pressed", 0, true, vqFadeImage::off, false},
        {"while fader B fades", buttonMenu, true, vqFadeImage::fadingIn, false},
        {"menu not allowed (locked or dying)", buttonMenu, false, vqFadeImage::off, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faderA.hide();
        faderB.state = c.faderB;
        input.held = buttonMenu;
        input.pressed = c.pressed;
        manager.depth = 0;
        manager.entry.index = sceneField;
        EXPECT_EQ(scene->openMenu(input, c.allowed), c.opens);
        EXPECT_EQ(manager.entry.index, c.opens ? sceneSystemMenu : sceneField);
        EXPECT_EQ(manager.depth, c.opens ? 1 : 0) << "the field stays stacked";
    }
    // Through play: a new press of Menu once the fades are over.
    manager.entry.index = sceneField;
    faderA.hide();
    faderB.hide();
    input.pressed = buttonMenu;
    scene->update(input, request);
    EXPECT_EQ(manager.entry.index, sceneSystemMenu);
    gScenes = nullptr;
}

} // namespace
