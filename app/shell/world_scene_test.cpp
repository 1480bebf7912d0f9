// The world scene in the whole game, headless, on the demo world: browsing and leaving, flying to
// a room, entering a neighbour by the world link's side with an invader, storing an artifact, and
// the room tiles it draws.
#include "app/scenes/world_scene.h"
#include "app/shell/test_game_run.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/world/game_world.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "ui/draw/faders.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/scene/scene.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include "game/script/event_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class WorldScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.init()) << recorded();
        ASSERT_EQ(run.prepare(100), 60);
        run.host.clock.hundredNs += 30000000;
        ASSERT_GT(run.load(20), 0) << recorded();
        run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
        // The boot room's INTRO would lead to the slots: the map is tested from quiet room play.
        if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
        ASSERT_TRUE(gWorld->selectRoomByName("00title"));
        for (const char* name : {"00boot", "00title"}) gWorld->findRoom(name)->open();
    }
    vqScene_world& world() { return *static_cast<vqScene_world*>(gScenes->scene(sceneWorld)); }
    // Into the world scene with a value; its enter runs in the first update.
    void open(int32_t value) {
        ASSERT_TRUE(gScenes->switchSceneWithArg(sceneWorld, false, value));
        run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
        ASSERT_EQ(gScenes->current(), &world());
    }
    void step(int32_t n, uint32_t pressed = 0) {
        for (int32_t i = 0; i < n; ++i) {
            vqInput input;
            input.pressed = pressed;
            world().update(input, request);
        }
    }
    GameRun run;
    vqSysRequest request;
};

TEST_F(WorldScene, BrowsingOpenRoomsAndCancelling) {
    open(1);
    EXPECT_EQ(world().mode, vqScene_world::modeBrowse);
    EXPECT_EQ(gWorldLink.inField, 0) << "the map is not the field";
    EXPECT_EQ(gWorld->getCursorRoom(), gWorld->findRoom("00title"));
    EXPECT_FALSE(world().travelAllowed);
    // r01 is closed: the cursor stays.
    step(1, buttonRight);
    EXPECT_EQ(gWorld->getCursorRoom(), gWorld->findRoom("00title"));
    gWorld->findRoom("r01")->open();
    step(1, buttonRight);
    EXPECT_EQ(gWorld->getCursorRoom(), gWorld->findRoom("r01"));
    // OK without travel only resets; cancel goes back to room play.
    step(1, buttonOk);
    EXPECT_EQ(world().mode, vqScene_world::modeBrowse);
    step(1, buttonCancel);
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_EQ(gWorld->currentRoom(), gWorld->findRoom("00title")) << "browsing never moves the player";
}

TEST_F(WorldScene, FlyingToARoomNamesItInTheLink) {
    open(0);
    EXPECT_TRUE(world().travelAllowed);
    step(1, buttonRight);
    step(1, buttonRight);
    ASSERT_EQ(gWorld->getCursorRoom(), gWorld->findRoom("r02")) << "value 0 reaches closed rooms";
    step(1, buttonOk);
    ASSERT_EQ(world().mode, vqScene_world::modeFly);
    const vqWorldUnit& ship = world().units->units[0];
    EXPECT_EQ(ship.row, vqWorldUnits::rowMyShip);
    EXPECT_EQ(ship.direction, 1) << "east";
    // 30 waiting, 30 rising, 30 flying, 60 landing, counted from the update that spawned it.
    step(148);
    EXPECT_FALSE(world().units->done);
    step(1);
    EXPECT_TRUE(world().units->done);
    EXPECT_EQ(world().mode, vqScene_world::modeFly) << "the done byte is read in the next update";
    step(1);
    EXPECT_EQ(world().mode, vqScene_world::modeGoField);
    EXPECT_EQ(gWorld->currentRoom(), gWorld->findRoom("r02"));
    EXPECT_STREQ(gWorldLink.room, "r02");
    EXPECT_EQ(gWorldLink.side, 0);
}

TEST_F(WorldScene, EnteringByTheLinksSide) {
    // A closed neighbour: the invader opens it and makes it current; then the link names it.
    gWorldLink.side = 'R';
    open(3);
    EXPECT_EQ(world().mode, vqScene_world::modeEnterBySide);
    EXPECT_TRUE(gWorld->findRoom("00title")->flags & vqRoom::flagExpanded);
    step(60);
    EXPECT_TRUE(gWorld->findRoom("r01")->isOpen()) << "the expand unit opened it";
    step(50);
    EXPECT_EQ(gWorld->currentRoom(), gWorld->findRoom("r01"));
    step(1);
    EXPECT_EQ(world().mode, vqScene_world::modeToRoom);
    EXPECT_STREQ(gWorldLink.room, "r01");
    step(1, buttonOk);
    EXPECT_EQ(world().mode, vqScene_world::modeGoField);
}

TEST_F(WorldScene, AnOpenNeighbourSkipsAndNoNeighbourGoesStraightToTheRoom) {
    // An open neighbour: the current room stays and the skip event follows.
    gWorld->findRoom("r01")->open();
    gWorldLink.side = 'R';
    open(3);
    EXPECT_EQ(world().mode, vqScene_world::modeSkip);
    EXPECT_EQ(gWorld->currentRoom(), gWorld->findRoom("00title"));
    // No neighbour on that side: straight to the room.
    gWorldLink.side = 'D';
    open(3);
    EXPECT_EQ(world().mode, vqScene_world::modeToRoom);
}

TEST_F(WorldScene, StoringTheCarriedArtifact) {
    ASSERT_TRUE(gArtifacts->define(3, "gem", "Gem"));
    gWorldLink.artifact = 3;
    errorClear();
    open(5);
    EXPECT_EQ(world().mode, vqScene_world::modeStoreArtifact);
    // The storeArti unit's "atri-mada" goes to the day log only: recorded, it would hold the error
    // screen over the map while the unit flies.
    EXPECT_FALSE(errorRecorded()) << recorded();
    EXPECT_NE(run.log().find(",atri-mada\n"), std::string::npos);
    EXPECT_EQ(gWorldLink.artifact, 0);
    EXPECT_TRUE(gWorld->findRoom("00title")->flags & vqRoom::flagArtifactTaken);
    // The entering update stepped it once.
    step(178);
    EXPECT_FALSE(gArtifacts->has(3));
    step(1);
    EXPECT_TRUE(gArtifacts->has(3)) << "after 180 updates";
    step(59);
    EXPECT_EQ(world().mode, vqScene_world::modeStoreArtifact);
    step(2);
    EXPECT_EQ(world().mode, vqScene_world::modeArtifactStored) << "ended at 240";
    EXPECT_FALSE(errorRecorded()) << recorded();
    // Nothing carried: "getart".
    errorClear();
    open(5);
    EXPECT_EQ(recorded(), "getart");
}

TEST_F(WorldScene, TheRoomTilesAndTheirHoles) {
    open(1);
    run.game->resetQueues();
    world().draw(*gDraw, {0, 0, 320, 240});
    // Two open rooms of one cell each: 00boot plain at (0, 0), 00title (the harbour, tile column 5)
    // highlighted at (5, 5) with its top opening. Tiles are 24 x 18 from (0, 64); the view stays at
    // the origin.
    std::vector<znQueueItem> tiles, holes;
    for (const znQueueItem& item : run.queueFromArea(areaMap2)) {
        if (item.source.top >= 64 && item.source.bottom <= 136) tiles.push_back(item);
        if (item.source.top >= 144 && item.source.bottom <= 160) holes.push_back(item);
    }
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].source.left, 0);
    EXPECT_EQ(tiles[0].source.top, 64 + (gWorld->findRoom("00boot")->visited[0] & 1) * 18);
    EXPECT_EQ(tiles[0].destination.left, 0);
    EXPECT_EQ(tiles[1].source.left, 5 * 24) << "tile column 5";
    EXPECT_EQ(tiles[1].source.top, 64 + 2 * 18) << "highlighted, not visited";
    EXPECT_EQ(tiles[1].destination.left, 5 * 24);
    EXPECT_EQ(tiles[1].destination.top, 5 * 18);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0].source.top, 144 + 2 * 4);
    EXPECT_EQ(holes[0].destination.left, 5 * 24 + 12 - 2) << "centred on the top edge";
    EXPECT_EQ(holes[0].destination.top, 5 * 18 - 2);
}

// The exits of map events: a room transfer (1) and the way back by the world link (4).
TEST_F(WorldScene, TheExitsOfMapEvents) {
    open(4);
    vqEventExit transfer;
    transfer.code = vqEventExit::enterRoom;
    transfer.setRoom("r02");
    transfer.setGate("fromL");
    transfer.setLabel("IN");
    bool served = false;
    EXPECT_TRUE(world().serveExit(transfer, served));
    EXPECT_TRUE(served);
    EXPECT_EQ(gField->room->name, "r02");
    EXPECT_EQ(gWorld->currentRoom(), gWorld->findRoom("r02"));
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "IN");

    // Back by the link: its room with the player at "pos1" (no side), link cleared but its room.
    open(4);
    ASSERT_TRUE(setWorldLinkRoom(gWorldLink, "00title"));
    gWorldLink.artifact = 9;
    gWorldLink.goalParam = 2;
    vqEventExit back;
    back.code = vqEventExit::worldLinkRoom;
    EXPECT_TRUE(world().serveExit(back, served));
    EXPECT_EQ(gField->room->name, "00title");
    EXPECT_EQ(gWorldLink.artifact, 0);
    EXPECT_EQ(gWorldLink.goalParam, 0);
    EXPECT_EQ(gWorldLink.side, 0);
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_STREQ(gScenes->entry.name, "INTRO");

    // A room the world lacks: false with its error, room play stays where it was and the map
    // stays, the error shown over it; play goes on.
    open(4);
    vqEventExit nowhere = transfer;
    nowhere.setRoom("atlantis");
    ASSERT_FALSE(gScenes->playFailed);
    errorClear();
    EXPECT_FALSE(world().serveExit(nowhere, served));
    EXPECT_EQ(gField->room->name, "00title");
    EXPECT_FALSE(gScenes->playFailed);
    EXPECT_EQ(recorded(), "rm:atlantis");
    EXPECT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(gScenes->entry.index, sceneWorld);
    // A room whose file cannot be read: its load emptied room play before it failed, and play
    // stops with the error.
    const znCatalog* catalog = gField->catalog;
    znCatalog empty;
    gField->catalog = &empty;
    errorClear();
    EXPECT_FALSE(world().serveExit(transfer, served));
    gField->catalog = catalog;
    EXPECT_TRUE(gScenes->playFailed);
    EXPECT_EQ(recorded(), "LDf-prm:r02");
    EXPECT_FALSE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    gScenes->playFailed = false;
    // A good load whose gate is missing: logged, and room play goes on at the player's place.
    vqEventExit noGate = transfer;
    noGate.setGate("nowhere");
    errorClear();
    EXPECT_TRUE(world().serveExit(noGate, served));
    EXPECT_EQ(gField->room->name, "r02");
    EXPECT_FALSE(gScenes->playFailed);
    EXPECT_EQ(recorded(), "mpcpos:nowhere");
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    // Other requests are not the map's.
    vqEventExit other;
    other.code = vqEventExit::slotStart;
    EXPECT_TRUE(world().serveExit(other, served));
    EXPECT_FALSE(served);
}

// A world file that cannot be read stops loading at its step with its key, which the error screen
// shows; the world then has no rooms.
TEST(WorldFile, ABadFileStopsLoadingWithItsKey) {
    GameRun run({{"field", "world", "znwld", "vq2105"}});
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.prepare(100), 60);
    run.host.clock.hundredNs += 30000000;
    errorClear();
    EXPECT_EQ(run.load(20), -1);
    EXPECT_EQ(recorded(), "wld[-1]:magic");
    EXPECT_TRUE(gWorld->rooms().empty());
}

} // namespace
