// Scene 8 over the demo package: init makes the game's field, enter switches to the room's event
// file and starts the label, update steps the field and handles the player's death, draw queues the
// room, pre-draw loads the images the room asks for.
#include "app/scenes/field_scene.h"
#include "app/scenes/scene_table.h"
#include "app/scenes/test_placeholder_scene.h"
#include "app/scenes/test_scene_services.h"

#include "app/scenes/field_requests.h"
#include "engine/data/error.h"
#include "engine/data/words.h"
#include "field/play/events/event_seam.h"
#include "field/play/events/field_script_seam.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/play/test_field_services.h"
#include "field/script/field_commands.h"
#include "field/units/damage.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"
#include "ui/text/test_speakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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
    explicit FieldScene(const znUiFixtureOptions& options = {}) : ui(options) {}
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(registerUnitTypes(unitTypes, 5));
        faderA.init(320, 240, 12, 20);
        faderB.init(320, 240, 17, 20);
        gFaderA = &faderA;
        gFaderB = &faderB;
        speakers.rows[{1, 0}] = "kix";
        // The demo keeps the player's life in the named integers.
        ASSERT_TRUE(integers.load(ui.catalog, gameStateScreen())) << recorded();
        gIntegers = &integers;
        vqEventServices eventServices;
        eventServices.faderA = &faderA;
        eventServices.faderB = &faderB;
        eventServices.integers = &integers;
        eventServices.font0 = &ui.font0;
        eventServices.frames = &ui.frames;
        eventServices.screenWidth = ui.metrics.baseWidth;
        eventServices.screenHeight = ui.metrics.baseHeight;
        eventServices.stretch = ui.metrics.stretch;
        ASSERT_TRUE(createGameEventReader(readerOwner, ui.catalog, ui.draw, false, &seam, eventServices))
            << recorded();
        ASSERT_TRUE(world.loadWorldFile(ui.catalog)) << recorded();
        gWorld = &world;
        // The fix file's sections use unit commands ("sureSave" places the restart point).
        registerFieldCommands({&gField, &gWorld, &gWorldLink});
        // The scene's record; the field and the reader read the same services by their names.
        services = sceneServicesOf(ui);
        services.faderA = &faderA;
        services.faderB = &faderB;
        services.debugFlags = &debug;
        services.integers = &integers;
        services.world = &world;
        services.worldLink = &gWorldLink;
        services.eventReader = readerOwner.reader.get();
    }
    void TearDown() override {
        unregisterFieldCommands();
        scene.reset();
        destroyGameEventReader(readerOwner);
        seam.setField(nullptr);
        gameField.release();
        gFaderA = gFaderB = nullptr;
        gWorld = nullptr;
        gIntegers = nullptr;
    }
    // The field's services as the test holds them: its registry, fader A, integers, world and
    // reader, the fixture's screen, fonts and frames, and the goods a test gives before make().
    vqFieldServices fieldServices() {
        vqFieldServices s = fieldServicesOf(ui, unitTypes, faderA);
        s.integers = &integers;
        s.items = gItems;
        s.debugFlags = &gDebugFlags;
        s.world = &world;
        s.eventReader = gEventReader;
        return s;
    }
    // The game's field as game initialisation makes it, then the scene over it.
    bool make() {
        const float w = gScreenMetrics ? gScreenMetrics->baseWidth : 320;
        const float h = gScreenMetrics ? gScreenMetrics->baseHeight : 240;
        if (!gameField.create(fieldServices(), ui.catalog, w, h)) return false;
        services.field = gField;
        services.fieldOutside = gameFieldOutside();
        vqSceneSetup setup;
        setup.catalog = &ui.catalog;
        scene.reset(static_cast<vqScene_field*>(makeFieldScene(sceneField, setup, services)));
        seam.setField(gField);
        return scene != nullptr;
    }

    znUiFixture ui;
    vqIntegers integers;
    vqWorld world;
    vqFadeImage faderA, faderB;
    vqFieldScriptSeam seam;
    vqGameEventReader readerOwner{gEventReader, gEventTalk};
    vqUnitTypeRegistry unitTypes;
    vqGameField gameField{gField};
    znTableSpeakers speakers; // the player's face row, as the game's registry names it
    vqDebugFlags debug;
    vqSceneServices services;
    std::unique_ptr<vqScene_field> scene;
    vqSceneCaption caption;
    vqInput input;
    vqSysRequest request;
};

TEST_F(FieldScene, BootEnterStepAndDraw) {
    ASSERT_TRUE(make()) << recorded();
    EXPECT_STREQ(scene->name, "field");
    EXPECT_EQ(scene->menuButton, vqScene_field::menuCommand);
    ASSERT_EQ(scene->field, gField);
    // Without a room, enter fails.
    EXPECT_FALSE(scene->enter(ui.catalog, ui.draw, caption));
    ASSERT_TRUE(bootGame(*gField)) << recorded();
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
    debug.showInfo = true;
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    debug.showInfo = false;
    // "sctn[..]: 00boot .. / 512" and "data[..]: 00boot .. / 131072" alone draw over 40 glyphs.
    EXPECT_GE(ui.queueFromArea(38).size(), plain + 60);
    EXPECT_TRUE(scene->leave());
}

TEST_F(FieldScene, DeathFreezesTheFieldThenTheGameOverSubMode) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame(*gField));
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
    ASSERT_TRUE(bootGame(*gField));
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
    ASSERT_TRUE(bootGame(*gField));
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
        {"menu_btn = system\n", nullptr, 1},
        {"menu_btn = command\ncom_num = 2\ncom_clmn = 1\ncom_posx = 8\ncom_posy = 8\ncom00 = interact\n"
         "com01 = save\n",
         nullptr, 2},
        {"menu_btn = System\n", "command.ini(menu_btn)", 0},
        {"menu_btn = command\n", "command.ini(com_num)", 0},
        {"menu_btn = command\ncom_num = 7\n", "comnum:7", 0},
        {"menu_btn = command\ncom_num = 0\n", "comnum:0", 0},
        {"menu_btn = command\ncom_num = 1\ncom_posx = 8\ncom_posy = 8\ncom00 = map\n",
         "command.ini(com_clmn)", 0},
        {"menu_btn = command\ncom_num = 1\ncom_clmn = 1\ncom_posy = 8\ncom00 = map\n",
         "command.ini(com_posx)", 0},
        {"menu_btn = command\ncom_num = 1\ncom_clmn = 1\ncom_posx = 8\ncom00 = map\n",
         "command.ini(com_posy)", 0},
        {"menu_btn = command\ncom_num = 1\ncom_clmn = 0\ncom_posx = 8\ncom_posy = 8\ncom00 = map\n",
         "command.ini(com_clmn)", 0},
        {"menu_btn = command\ncom_num = 2\ncom_clmn = 1\ncom_posx = 8\ncom_posy = 8\ncom00 = map\n",
         "command.ini(com01)", 0},
        {"menu_btn = command\ncom_num = 1\ncom_clmn = 1\ncom_posx = 8\ncom_posy = 8\ncom00 = talk\n",
         "comna:talk", 0},
        {"\n", "command.ini(menu_btn)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        znUiFixture fixture({.entries = {{"system", "command", "ini", c.text}}, .layoutOnly = true});
        errorClear();
        const vqSceneServices none;
        vqScene_field s(none);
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
    bool loadResumeProfile() override {
        calls.push_back("resume");
        return resumeLoads;
    }
    void stopMusic(float seconds) override {
        char line[32];
        std::snprintf(line, sizeof line, "music %.1f", double(seconds));
        calls.push_back(line);
    }
    std::vector<std::string> calls;
    bool slotValid = false, reloads = false, resumeLoads = false;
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
    ASSERT_TRUE(bootGame(*gField)) << recorded();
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
    // The game's answers without the game's profiles: no slot is valid, a reload fails with
    // "profld"; without a manager no scene is shown.
    vqGameFieldRequests game(nullptr, nullptr);
    errorClear();
    EXPECT_FALSE(game.currentSlotValid());
    EXPECT_FALSE(game.reloadCurrentProfile());
    EXPECT_EQ(recorded(), "profld");
    EXPECT_FALSE(game.showScene(sceneWorld, false, "W1", nullptr, 1));
}

TEST_F(FieldScene, ExitRequestsIntoRooms) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame(*gField)) << recorded();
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

    // A transfer without a place ("-", which the command makes empty): the placement fails with
    // "mpcpos:", the player keeps his place, and the event still starts.
    const float x = gField->player.x, y = gField->player.y;
    ASSERT_TRUE(exit.setGate("") && exit.setLabel("INTRO"));
    errorClear();
    ASSERT_TRUE(scene->executeFieldRequest(exit)) << recorded();
    EXPECT_EQ(recorded(), "mpcpos:");
    EXPECT_EQ(gField->player.x, x);
    EXPECT_EQ(gField->player.y, y);
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");
    errorClear();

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

    // A room the world does not hold: the request fails with its error, and play goes on in the
    // room it was in, with its units.
    vqSceneManager manager;
    scene->manager = &manager;
    ASSERT_TRUE(exit.setRoom("nowhere"));
    errorClear();
    const int32_t units = gField->npc.liveCount();
    ASSERT_GT(units, 0);
    EXPECT_FALSE(scene->executeFieldRequest(exit));
    EXPECT_FALSE(manager.playFailed) << "nothing was torn down";
    EXPECT_EQ(recorded(), "rm:nowhere");
    EXPECT_EQ(roomOf(*gField), "r01");
    EXPECT_EQ(gField->npc.liveCount(), units);
    EXPECT_TRUE(gField->loaded);
    // A room whose file cannot be read: its load has emptied the room it left before it fails,
    // and play stops with the error.
    const znCatalog* catalog = gField->catalog;
    znCatalog empty;
    gField->catalog = &empty;
    ASSERT_TRUE(exit.setRoom("r02"));
    errorClear();
    EXPECT_FALSE(scene->executeFieldRequest(exit));
    gField->catalog = catalog;
    EXPECT_TRUE(manager.playFailed);
    EXPECT_EQ(recorded(), "LDf-prm:r02");
    scene->manager = nullptr;
}

TEST_F(FieldScene, AFinishedTransferIsCarriedOutOnceInsteadOfAStep) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame(*gField)) << recorded();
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

// Room play whose Menu button opens the system menu.
class SystemMenuField : public FieldScene {
protected:
    SystemMenuField() : FieldScene({.entries = {{"system", "command", "ini", "menu_btn = system\n"}}}) {}
};

TEST_F(SystemMenuField, TheMenuButtonOpensTheSystemMenu) {
    ASSERT_TRUE(make()) << recorded();
    ASSERT_TRUE(bootGame(*gField));
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    vqGameSceneMaker placeholders[sceneCount];
    for (vqGameSceneMaker& m : placeholders) m = makePlaceholderScene;
    vqSceneMaker bound[sceneCount];
    bindSceneMakers(placeholders, services, bound);
    vqSceneManager manager;
    ASSERT_TRUE(manager.createScenes(bound, {}, &input, nullptr, ui.catalog));
    // Room play as the manager's own scene 8: its switches go to the manager.
    scene->manager = &manager;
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
    scene->manager = nullptr;
}

// ---- the command menu

std::vector<int32_t> marks;
void recordMark(int32_t slot) {
    marks.push_back(slot);
}

// Room play in the demo's command mode, with the game's goods lists (potion and map among the items,
// the sword among the equipment; their explanations are sections of "fix") and integers, the list
// cursor and the sound marks recorded; booted into 00boot and standing on its floor, faders off.
class CommandMenu : public FieldScene {
protected:
    explicit CommandMenu(const znUiFixtureOptions& options = {}) : FieldScene(options) {}
    void SetUp() override {
        FieldScene::SetUp();
        const vqStateScreen screen = gameStateScreen();
        ASSERT_TRUE(items.load(ui.catalog, "item", screen) && equip.load(ui.catalog, "equip", screen) &&
                    artifacts.load(ui.catalog, "artifact", screen))
            << recorded();
        ASSERT_TRUE(items.define(1, "potion", "A small potion") && items.define(2, "map", "An old map") &&
                    equip.define(1, "sword", "A short sword"));
        ASSERT_TRUE(items.addById(1) && items.addById(2) && equip.addById(1));
        // The scene takes them from its record, the event commands and the talk by their names.
        gItems = &items;
        gEquip = &equip;
        gArtifacts = &artifacts;
        cursor.frameA = ui.frames.frame(frameBlur0);
        cursor.frameB = ui.frames.frame(frameBlur1);
        gListCursor = &cursor;
        services.items = &items;
        services.equip = &equip;
        services.artifacts = &artifacts;
        services.listCursor = &cursor;
        hooks.onMarkSound = recordMark;
        hooks.install();
        ASSERT_TRUE(make()) << recorded();
        scene->requests = &requests;
        ASSERT_TRUE(bootGame(*gField)) << recorded();
        ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption)) << recorded();
        settle();
    }
    void TearDown() override {
        hooks.remove();
        FieldScene::TearDown();
        gItems = gEquip = gArtifacts = nullptr;
        gListCursor = nullptr;
    }
    // Quiet play until the player has stood on the floor for an update; faders off.
    void settle() {
        vqInput still;
        for (int32_t i = 0; i < 30; ++i) scene->update(still, request);
        faderA.hide();
        faderB.hide();
        marks.clear();
    }
    bool pressMenu() {
        input.held = input.pressed = buttonMenu;
        scene->update(input, request);
        input = vqInput{};
        return scene->subMode == vqScene_field::subCommandMenu;
    }
    // An item of the open menu decided, then one update.
    void choose(int32_t type) {
        vqSelectList& menu = scene->commandMenu;
        vqSelectItem* item = menu.itemOfType(type);
        ASSERT_NE(item, nullptr) << type;
        menu.setCursor(int32_t(item - menu.items));
        menu.state = vqSelectList::decided;
        scene->update(input, request);
    }
    void press(uint32_t buttons) {
        input.held = input.pressed = buttons;
        scene->update(input, request);
        input = vqInput{};
    }
    vqFieldUnit* unitNamed(const char* name) {
        vqFieldUnit* unit = nullptr;
        return gField->npc.findByName(unit, name) ? unit : nullptr;
    }

    vqGoodsList items, equip, artifacts;
    vqListCursor cursor;
    RecordedRequests requests;
    znUiHooksDouble hooks;
};

// Section "command" of the demo: six items in two columns at (16, 44), cancel leaving the menu. With
// stretch 2 the position doubles; items stand in their section's order, three to a column, a row
// the font's cell height and line spacing apart, the second column two frame paddings right of the
// first column's widest text.
class StretchedCommandMenu : public CommandMenu {
protected:
    StretchedCommandMenu() : CommandMenu({.stretch = 2}) {}
};

TEST_F(StretchedCommandMenu, ItsLayoutComesFromSectionCommand) {
    EXPECT_EQ(scene->commandCount, 6);
    EXPECT_EQ(scene->commandColumns, 2);
    EXPECT_FLOAT_EQ(scene->commandX, 32);
    EXPECT_FLOAT_EQ(scene->commandY, 88);
    const vqSelectList& menu = scene->commandMenu;
    const int32_t types[6] = {0, 1, 2, 4, 3, 5};
    const int32_t words[6] = {15, 19, 20, 22, 21, 23};
    ASSERT_EQ(menu.count, 6);
    EXPECT_TRUE(menu.cancelMode);
    EXPECT_EQ(menu.cancelItem, -1);
    const vqFont& font = *gFont0;
    const float pad = float(font.framePadX), row = float(font.cellHeight + font.spacingY);
    float widest = 0;
    for (int32_t i = 0; i < 3; ++i) widest = std::max(widest, pad + float(font.textWidth(wordGet(words[i]))));
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.items[i].type, types[i]);
        EXPECT_EQ(menu.items[i].word, words[i]);
        EXPECT_FLOAT_EQ(menu.items[i].centreX(), i < 3 ? pad : 2 * pad + widest);
        EXPECT_FLOAT_EQ(menu.items[i].centreY(), float(i % 3) * row);
    }
    // Drawn at its place: the first glyph of "Look around" at the menu's corner plus the padding.
    ASSERT_TRUE(pressMenu());
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 640, 480}));
    float firstX = 10000;
    for (const znQueueItem& glyph : ui.queueFromArea(37))
        if (glyph.destination.top == 88) firstX = std::min(firstX, glyph.destination.left);
    EXPECT_FLOAT_EQ(firstX, 32 + pad) << "the first row's text at the corner's y";
}

// Every condition of play's step 6 broken once: the menu stays shut; with all of them it opens.
TEST_F(CommandMenu, ItOpensOnlyWhenPlayAllowsIt) {
    const struct {
        const char* name;
        std::function<void()> breakIt;
        bool opens;
    } cases[] = {
        {"all allow it", [] {}, true},
        {"the player's contact is off", [] { gField->player.lifeState |= unitLifeContactOff; }, false},
        {"the player is not alive", [] { gField->player.lifeState &= ~unitLifeAlive; }, false},
        {"the player is in the air (no menu query)", [] { gField->player.y -= 48; }, false},
        {"fader A fades", [this] { faderA.fadeIn(); }, false},
        {"fader B fades", [this] { faderB.fadeIn(); }, false},
        {"an event of priority 2 runs",
         [] { ASSERT_TRUE(gEventReader->startSection("sureSave", 2, nullptr)); }, false},
        {"lock level 1", [] { gField->context.lockLevel = 1; }, false},
        {"the runner waits for a choice",
         [this] {
             ASSERT_TRUE(gEventReader->startSection("sureSave", 1, nullptr));
             vqInput still;
             for (int32_t i = 0; i < 200 && gEventReader->state() != eventChoice; ++i)
                 scene->update(still, request);
             ASSERT_EQ(gEventReader->state(), eventChoice);
             ASSERT_EQ(gEventReader->runningPriority(), 1);
             faderA.hide();
             faderB.hide();
         },
         false},
        {"the player dies in this update", [] { gField->player.lifeState |= unitLifeDied; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->subMode = vqScene_field::subPlay;
        ASSERT_TRUE(bootGame(*gField));
        ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
        settle();
        c.breakIt();
        EXPECT_EQ(pressMenu(), c.opens);
    }
    // Menu only held opens nothing either.
    scene->subMode = vqScene_field::subPlay;
    ASSERT_TRUE(bootGame(*gField));
    ASSERT_TRUE(scene->enter(ui.catalog, ui.draw, caption));
    settle();
    input.held = buttonMenu;
    scene->update(input, request);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
}

// Opening: the running event stops, dlg_ok sounds, the player halts, the cursor is on the first
// item and the unit at hand is queued; its interaction kind names the first item: 18, 16 and 17
// for kinds 1, 2 and 3, the default 15 for any other kind and without a unit.
TEST_F(CommandMenu, TheInteractItemSaysWhatTheUnitAtHandIs) {
    vqFieldUnit* unit = unitNamed("pos1");
    ASSERT_NE(unit, nullptr);
    const struct {
        int32_t kind;
        bool target;
        int32_t word;
        const char* label;
    } cases[] = {{1, true, 18, "pos1"}, {2, true, 16, "pos1"}, {3, true, 17, "pos1"},
                 {4, true, 15, "pos1"}, {0, true, 15, "pos1"}, {1, false, 15, "intrct-none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(gEventReader->startSection("potion-exp", 1, nullptr));
        unit->interactKind = c.kind;
        gField->context.interactionTarget = c.target ? unit : nullptr;
        gField->player.target = nullptr;
        gField->player.vx = 2;
        scene->commandMenu.setCursor(3);
        marks.clear();
        scene->openCommandMenu();
        EXPECT_EQ(scene->subMode, vqScene_field::subCommandMenu);
        EXPECT_EQ(scene->commandMenu.itemOfType(vqScene_field::commandInteract)->word, c.word);
        EXPECT_STREQ(gField->pendingLabel, c.label);
        EXPECT_EQ(gField->player.target, c.target ? unit : nullptr);
        EXPECT_EQ(gField->player.vx, 0);
        EXPECT_EQ(scene->commandMenu.cursor, 0);
        EXPECT_EQ(scene->commandMenu.state, vqSelectList::choosing);
        EXPECT_EQ(gEventReader->state(), eventIdle) << "the explanation stopped";
        EXPECT_EQ(marks, std::vector<int32_t>{seDlgOk});
    }
}

// Interact starts the event of the unit at hand (a leading "-" dropped) with priority 2 for that
// unit, and play goes on; with no label queued the menu stays open and choosing.
TEST_F(CommandMenu, InteractStartsTheEventOfTheUnitAtHand) {
    vqFieldUnit* unit = unitNamed("pos1");
    ASSERT_NE(unit, nullptr);
    copyUnitName(unit->name, "-IN");
    gField->context.interactionTarget = unit;
    scene->openCommandMenu();
    choose(vqScene_field::commandInteract);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
    EXPECT_STREQ(gEventReader->currentSection(), "IN");
    EXPECT_EQ(gEventReader->runningPriority(), 2);
    EXPECT_EQ(gEventReader->currentUnit(), unit);
    EXPECT_TRUE(unit->interaction & unitInteractStarted) << "its event taken";

    gEventReader->stopEvent();
    scene->openCommandMenu();
    gField->pendingLabel[0] = '\0';
    choose(vqScene_field::commandInteract);
    EXPECT_EQ(scene->subMode, vqScene_field::subCommandMenu);
    EXPECT_EQ(scene->commandMenu.state, vqSelectList::choosing);
    EXPECT_EQ(gEventReader->state(), eventIdle);
}

// Save asks through "sureSave" only where the room allows saving (greyed otherwise: deciding it is
// refused); map opens the world map browsing (value 1, the field stacked), system the system
// menu; cancel goes back to play.
TEST_F(CommandMenu, SaveMapSystemAndCancel) {
    gField->flags &= ~fieldSaveAllowed;
    ASSERT_TRUE(pressMenu());
    EXPECT_EQ(scene->commandMenu.itemOfType(vqScene_field::commandSave)->state, vqSelectItem::greyed);
    vqSelectList& menu = scene->commandMenu;
    menu.setCursor(int32_t(menu.itemOfType(vqScene_field::commandSave) - menu.items));
    menu.inputDelay = 0;
    press(buttonOk);
    EXPECT_EQ(menu.state, vqSelectList::refusing);
    scene->subMode = vqScene_field::subPlay;

    gField->flags |= fieldSaveAllowed;
    settle();
    ASSERT_TRUE(pressMenu());
    EXPECT_EQ(menu.itemOfType(vqScene_field::commandSave)->state, vqSelectItem::enabled);
    choose(vqScene_field::commandSave);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
    EXPECT_STREQ(gEventReader->currentSection(), "sureSave");
    EXPECT_EQ(gEventReader->runningPriority(), 2);

    gEventReader->stopEvent();
    settle();
    const struct {
        int32_t type;
        const char* call;
    } scenes[] = {{vqScene_field::commandMap, "9 keep - - 1"},
                  {vqScene_field::commandSystem, "13 keep - - 0"}};
    for (const auto& c : scenes) {
        SCOPED_TRACE(c.call);
        requests.calls.clear();
        ASSERT_TRUE(pressMenu());
        choose(c.type);
        EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
        EXPECT_EQ(requests.calls, std::vector<std::string>{c.call});
    }
    ASSERT_TRUE(pressMenu());
    menu.inputDelay = 0;
    press(buttonCancel);
    for (int32_t i = 0; i < 10; ++i) scene->update(input, request);
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
}

// Items and equipment: the list opens on its first slot; moving explains the goods under the
// cursor (their "%s-exp" as a text of priority 1 in the explanation window); Cancel sounds
// dlg_cancel, stops the explanation and goes back to the menu on the same item, choosing after the
// pre-select delay. While an event above priority 1 runs the list waits.
TEST_F(CommandMenu, TheGoodsListsOpenExplainAndGoBack) {
    const struct {
        int32_t type, subMode;
        uint32_t move;
        const char* explanation;
    } lists[] = {{vqScene_field::commandItem, vqScene_field::subItems, buttonRight, "map-exp"},
                 {vqScene_field::commandEquip, vqScene_field::subEquipment, buttonLeft, "sword-exp"}};
    for (const auto& c : lists) {
        SCOPED_TRACE(c.explanation);
        ASSERT_TRUE(pressMenu());
        choose(c.type);
        ASSERT_EQ(scene->subMode, c.subMode);
        vqGoodsListBox& box = *scene->shownList();
        EXPECT_EQ(box.selection().cursor, 0);
        EXPECT_EQ(box.selection().state, vqSelectList::choosing);
        // Left from the first slot of one row wraps to the row's last; right goes to the second.
        press(c.move);
        ASSERT_EQ(box.selection().cursor, 1) << "two cells a row: right, or left wrapping round the row";
        if (c.type == vqScene_field::commandEquip) {
            // The second equipment slot is empty: no explanation; back on the sword, its own.
            EXPECT_EQ(gEventReader->state(), eventIdle);
            press(buttonLeft);
            ASSERT_EQ(box.selection().cursor, 0);
        }
        EXPECT_STREQ(gEventReader->currentSection(), c.explanation);
        EXPECT_EQ(gEventReader->runningPriority(), 1);
        EXPECT_TRUE(box.goods()->explanationShown);
        // Drawn: the menu, the list's frame and cursor, the icons of the held goods.
        ui.resetQueues();
        ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
        EXPECT_EQ(ui.queueFromArea(34).size(), c.type == vqScene_field::commandItem ? 2u : 1u);
        // The frame cursor round the cursor's cell, widened by its padding (2).
        const znRectF cell = box.selection().items[box.selection().cursor].rect();
        size_t corner = 0;
        for (const znQueueItem& q : ui.queueFromArea(30))
            corner +=
                q.destination.left == 8 + cell.left - 2 && q.destination.top == 108 + cell.top - 2 ? 1 : 0;
        EXPECT_EQ(corner, 1u) << "the cursor's top-left piece";
        // An event above priority 1 holds the list: Cancel does nothing.
        ASSERT_TRUE(gEventReader->startSection("sureSave", 2, nullptr));
        press(buttonCancel);
        EXPECT_EQ(scene->subMode, c.subMode);
        gEventReader->stopEvent();
        marks.clear();
        press(buttonCancel);
        EXPECT_EQ(scene->subMode, vqScene_field::subCommandMenu);
        EXPECT_EQ(marks, std::vector<int32_t>{seDlgCancel});
        EXPECT_EQ(gEventReader->state(), eventIdle);
        EXPECT_FALSE(box.goods()->explanationShown);
        const vqSelectList& menu = scene->commandMenu;
        EXPECT_EQ(menu.items[menu.cursor].type, c.type) << "on the same item";
        EXPECT_EQ(menu.state, vqSelectList::choosing);
        EXPECT_EQ(menu.inputDelay, gListSettings.preDelay);
        press(buttonCancel);
        for (int32_t i = 0; i < 12 && scene->subMode != vqScene_field::subPlay; ++i) press(buttonCancel);
        ASSERT_EQ(scene->subMode, vqScene_field::subPlay);
        settle();
    }
}

// The menu shows the integers of layer 1 (camp) beside it; play does not.
TEST_F(CommandMenu, TheCampIntegersShowWithTheMenu) {
    vqInteger* gems = nullptr;
    ASSERT_TRUE(integers.find("gems", gems));
    gems->view.layer = vqIntegers::layerCamp;
    // The gem icon is the 16 x 16 cell at (16, 16) of area 31.
    const auto gemIcons = [&] {
        ui.resetQueues();
        EXPECT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
        size_t n = 0;
        const vqImageArea* a = ui.draw.area(31);
        for (const znQueueItem& q : ui.queueFromArea(31))
            n += q.source.left == a->x + 16 && q.source.top == a->y + 16 && q.source.width() == 16 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(gemIcons(), 0u) << "play draws no camp integer";
    ASSERT_TRUE(pressMenu());
    EXPECT_EQ(gemIcons(), 1u);
}

// Death: sounds stop and the music fades out over 0.1 s in the update it happens; once carried
// out the game-over menu stands centred at 40 x stretch from the top.
TEST_F(StretchedCommandMenu, DeathFadesTheMusicAndTheGameOverMenuStandsHigh) {
    gField->player.lifeState |= unitLifeDied;
    requests.calls.clear();
    scene->update(input, request);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"music 0.1"});
    gField->player.lifeState |= unitLifeDeathDone;
    for (int32_t i = 0; i < 40 && scene->subMode != vqScene_field::subGameOver; ++i)
        scene->update(input, request);
    ASSERT_EQ(scene->subMode, vqScene_field::subGameOver);
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 640, 480}));
    size_t firstRow = 0;
    for (const znQueueItem& glyph : ui.queueFromArea(37)) firstRow += glyph.destination.top == 80 ? 1 : 0;
    EXPECT_GE(firstRow, 8u) << "the first item's text at 40 x 2";
    // Continue without a resume record: "profld", play again.
    scene->gameOverMenu.setCursor(0);
    scene->gameOverMenu.state = vqSelectList::decided;
    errorClear();
    requests.calls.clear();
    scene->update(input, request);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"resume"});
    EXPECT_EQ(recorded(), "profld");
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
}

// A real death: the last life taken, the field freezes for the dead stun with the sounds stopped
// and the music fading, the body falls, and once its death is carried out the game-over menu
// opens on continue.
TEST_F(CommandMenu, TheLastLifeTakenEndsInTheGameOverMenu) {
    vqFieldUnit& p = gField->player;
    unitSetLife(&p, 1);
    requests.calls.clear();
    ASSERT_TRUE(sendUnitHurt(&p, 1, &gField->context));
    EXPECT_EQ(p.act, unitActDying2) << "dead";
    scene->update(input, request);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"music 0.1"});
    EXPECT_EQ(gField->deadStunCountdown, 30);
    int32_t over = 0;
    for (int32_t i = 1; i <= 300 && scene->subMode != vqScene_field::subGameOver; ++i) {
        scene->update(input, request);
        over = i;
    }
    ASSERT_EQ(scene->subMode, vqScene_field::subGameOver);
    EXPECT_GT(over, 30) << "not before the stun ended";
    EXPECT_EQ(scene->gameOverMenu.cursor, 0);
    EXPECT_FALSE(scene->menuMayOpen(true)) << "no command menu for the dead";
}

// A continue after a death goes on with the life the resume record holds (two of five here): the
// continue leaves it as loaded, the meter shows it at once (no flash), and the named integer keeps
// it past the next step.
TEST_F(CommandMenu, AContinueAfterDeathKeepsTheLifeTheRecordHolds) {
    requests.resumeLoads = true;
    vqFieldUnit& p = gField->player;
    ASSERT_NE(p.lifeInteger, nullptr) << "the demo keeps the life in the named integers";
    setPlayerLife(*gField, 2); // as the record held it
    p.lifeState |= unitLifeDeathDone;
    scene->update(input, request);
    ASSERT_EQ(scene->subMode, vqScene_field::subGameOver);
    p.lifeState &= ~unitLifeDeathDone;
    scene->gameOverMenu.setCursor(0);
    scene->gameOverMenu.state = vqSelectList::decided;
    requests.calls.clear();
    scene->update(input, request);
    EXPECT_EQ(requests.calls, std::vector<std::string>{"resume"});
    EXPECT_EQ(scene->subMode, vqScene_field::subPlay);
    EXPECT_EQ(unitLifeValue(&p), 2);
    EXPECT_EQ(gField->playerMeter.lastValue, 2);
    EXPECT_EQ(gField->playerMeter.flashCounter, 0);
    EXPECT_STREQ(gEventReader->currentSection(), "IN");
    scene->update(input, request);
    int32_t stored = 0;
    ASSERT_TRUE(integers.get(&stored, "mpc_life"));
    EXPECT_EQ(stored, 2);
}

// The artifact carried back from the world map shows its icon centred at (16, 16) while the list
// holds it; an id the list does not hold, or none, shows nothing.
TEST_F(CommandMenu, TheCarriedArtifactShowsItsIcon) {
    ASSERT_TRUE(artifacts.define(3, "shell", "A shell"));
    const auto artifactIcons = [&] {
        ui.resetQueues();
        EXPECT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
        return ui.queueFromArea(34);
    };
    gWorldLink.artifact = 3;
    EXPECT_TRUE(artifactIcons().empty()) << "not held";
    ASSERT_TRUE(artifacts.addById(3));
    const std::vector<znQueueItem> icons = artifactIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FLOAT_EQ(icons[0].destination.left, 16 - 8);
    EXPECT_FLOAT_EQ(icons[0].destination.top, 16 - 8);
    EXPECT_FLOAT_EQ(icons[0].source.left, artifacts.table[3].icon.left);
    gWorldLink.artifact = 0;
    EXPECT_TRUE(artifactIcons().empty());
    gWorldLink.artifact = 40;
    EXPECT_TRUE(artifactIcons().empty()) << "outside the table";
    gWorldLink.artifact = 0;
}

// "show info": the resource bars down the right edge (a cell of the debug picture and the slot's
// share in font1), the marker at (8, 8) while no event runs, the lock line with the achievements.
TEST_F(CommandMenu, TheDebugOverlays) {
    debug.showInfo = true;
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    std::vector<znQueueItem> cells = ui.queueFromArea(33);
    size_t bars = 0, marker = 0;
    for (const znQueueItem& q : cells) {
        bars += q.destination.left == 312 ? 1 : 0;
        marker += q.destination.left == 8 && q.destination.top == 8 ? 1 : 0;
    }
    EXPECT_GE(bars, 5u) << "one a slot with a texture";
    EXPECT_EQ(marker, 1u);
    ASSERT_TRUE(gEventReader->startSection("potion-exp", 1, nullptr));
    ui.resetQueues();
    ASSERT_TRUE(scene->draw(ui.draw, {0, 0, 320, 240}));
    marker = 0;
    for (const znQueueItem& q : ui.queueFromArea(33))
        marker += q.destination.left == 8 && q.destination.top == 8 ? 1 : 0;
    EXPECT_EQ(marker, 0u) << "an event runs";
    debug.showInfo = false;
    // A peak holds 60 draws, then the bar shows the share again.
    vqLoadBarPeak& peak = gField->loadBars[0];
    peak = {99, 2};
    drawResourceLoadBar(services, *gField, ui.draw, 0, 0);
    EXPECT_EQ(peak.percent, 99);
    drawResourceLoadBar(services, *gField, ui.draw, 0, 0);
    drawResourceLoadBar(services, *gField, ui.draw, 0, 0);
    EXPECT_LT(peak.percent, 99);
    EXPECT_EQ(peak.hold, 60);
    // The scene manager's overlay: the room and phase of the last phase change, in font1.
    ASSERT_TRUE(gWorld->setRoomPhase("cave", "dark"));
    const auto phaseGlyphs = [&](bool showInfo) {
        ui.resetQueues();
        drawPhaseOverlay(&world, &ui.font1, 1, showInfo);
        return ui.queueFromArea(38).size();
    };
    EXPECT_EQ(phaseGlyphs(false), 0u) << "only with show info";
    // "phs ma: cave" and "phs na: dark", blanks drawing nothing.
    EXPECT_EQ(phaseGlyphs(true), 2u * (6 + 4));
    // A room load resets the peaks.
    peak = {99, 50};
    ASSERT_TRUE(bootGame(*gField));
    EXPECT_EQ(gField->loadBars[0].percent, 0);
    EXPECT_EQ(gField->loadBars[0].hold, 0);
}

} // namespace
