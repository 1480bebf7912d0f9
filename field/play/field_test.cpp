/*
 * Checks the field outside its update loop: loading from the configuration section, camera bounds,
 * wrap shifts, reset, shutdown, and the binding of meters and images. The tests share the
 * fixture's field, its recorder for outside calls and the recorded error text. Most failures are
 * checked by that exact text, so errorClear has to run between cases, or an earlier message could
 * stand in for a later one. Rooms are entered only where a test needs live units.
 */
#include "field/play/field.h"

#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "field/play/test_field.h"

namespace {

using Field = FieldTest;

TEST_F(Field, LoadsTheDemoSection) {
    ASSERT_TRUE(loaded) << recordedError();
    EXPECT_EQ(field->cellW, 16);
    EXPECT_EQ(field->guideX, 20);
    EXPECT_EQ(field->guideY, 15);
    EXPECT_EQ(field->npc.capacity, 256);
    EXPECT_EQ(field->storedNpc.capacity, 256);
    // Two entries for each of the 608 list slots and 9 more, 1225 in all.
    EXPECT_EQ(field->sprites.capacity, 2 * (256 + 64 + 256 + 32) + 9);
    EXPECT_EQ(field->sprites.sortMode, 1);
    EXPECT_NE(field->fllr, nullptr);
    EXPECT_EQ(field->deadStun, 30);
    EXPECT_EQ(field->layers[0].tiles.allocW, 128);
    EXPECT_EQ(field->layers[0].tiles.allocH, 64);
    EXPECT_EQ(field->layers[0].attributes.allocW, 32);
    EXPECT_EQ(field->layers[1].tiles.area, 2);
    EXPECT_EQ(field->layers[2].tiles.area, 1);
    // The context holds addresses of the field's own members, so units reach the live layer,
    // camera and player through it.
    EXPECT_EQ(field->context.collisionLayer, &field->layers[0]);
    EXPECT_EQ(field->context.view, &field->camera);
    EXPECT_EQ(field->context.player, &field->player);
    const vqUnitTypeRow* row = nullptr;
    ASSERT_TRUE(unitTypes.findRow(row, unitKindMpc, 0));
    EXPECT_EQ(field->player.behaviour, row->behaviour);
    EXPECT_NE(field->player.behaviour, nullptr);
    EXPECT_EQ(field->context.unitTypes, &unitTypes);
    // The meter reads the enemy count through a pointer and needs no update call when the count
    // changes.
    EXPECT_EQ(field->beatMeter.value16, &field->enemies.count);
}

// Each key of the section: the cases that must fail name their key.
TEST_F(Field, SectionKeyCases) {
    const struct {
        const char* key;
        const char* value;
        const char* error; // null: loads
    } cases[] = {
        {"grid_w", "0", "field.ini(grid_w)"},
        {"grid_h", "-16", "field.ini(grid_h)"},
        {"guide_x", "0", "field.ini(guide_x)"},
        {"guide_y", "-1", "field.ini(guide_y)"},
        {"max_npc", "-4", "field.ini(max_npc)"},
        {"max_ptc", "99999", "field.ini(max_ptc)"},
        {"dead_stun", "-1", "field.ini(dead_stun)"},
        {"dead_stun", "", "field.ini(dead_stun)"},
        {"map_max_x", "0", "field.ini(map_max_x)"},
        {"map_max_y", "100000", "field.ini(map_max_y)"},
        {"mpc_life", "Integer", "mpc_life"},
        {"grid_w", "", "field.ini(grid_w)"},
        {"put_sort", "Y", nullptr},
        {"put_sort", "y ", nullptr},
        {"fllr_mv", "0", nullptr},
        {"mpc_life", "integer", nullptr},
    };
    // Each case builds a fresh field with one key replaced. Empty numbers fail just as those out
    // of range do, and mpc_life accepts "integer" but not "Integer".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        makeBare({section("field", fieldSection(c.key, c.value))});
        EXPECT_EQ(loaded, c.error == nullptr) << recordedError();
        if (c.error) {
            EXPECT_EQ(recordedError(), c.error);
            // A failed load must not leave allocated lists behind.
            EXPECT_EQ(field->npc.capacity, 0) << "released";
        }
        errorClear();
    }
    // "Y" selects sort mode 0, where the demo section loads with mode 1.
    makeBare({section("field", fieldSection("put_sort", "Y"))});
    EXPECT_EQ(field->sprites.sortMode, 0);
    makeBare({section("field", fieldSection("fllr_mv", "0"))});
    // A fllr_mv of 0 loads without a silhouette, so both calls below must return on the null
    // pointer.
    EXPECT_EQ(field->fllr, nullptr);
    startFllr(*field);
    stepFllr(*field); // no silhouette: nothing
    makeBare({section("field", fieldSection("mpc_life", "integer"))});
    EXPECT_EQ(field->context.flags & fieldLifeInIntegers, fieldLifeInIntegers);
    // A meter of an unknown type fails the load with its name.
    makeBare({section("meter_npc", "type = round\n")});
    EXPECT_FALSE(loaded);
    EXPECT_EQ(recordedError(), "meter_npc");
}

// With the life in named integers, a player whose integers are missing cannot be made: its init
// says so, and no room loads until it can be.
TEST_F(Field, APlayerWithoutItsLifeIntegersFailsTheRoomLoad) {
    outside.integers.clear(); // the fixture's demo integers taken away
    make({section("field", fieldSection("mpc_life", "integer"))});
    // The missing integers do not stop the field itself from loading; they are first reported when
    // a room is entered.
    ASSERT_TRUE(loaded) << recordedError();
    errorClear();
    EXPECT_FALSE(enter("00boot"));
    EXPECT_EQ(recordedError(), "mpc-ini:mpc_life");
    EXPECT_EQ(field->room, nullptr) << "no room was loaded";
    // The default init of the player's message reports the failure too.
    errorClear();
    ASSERT_TRUE(unitAlive(&field->player));
    EXPECT_FALSE(sendUnitInit(&field->player, &field->context));
    EXPECT_EQ(recordedError(), "mpc-ini:mpc_life");
    // The integers are looked up one after the other: with mpc_life supplied, the error moves on
    // to mpc_lifm, and only with both present does the room load.
    outside.integers["mpc_life"] = {3, 0, 99, nullptr};
    errorClear();
    EXPECT_FALSE(enter("00boot"));
    EXPECT_EQ(recordedError(), "mpc-ini:mpc_lifm");
    outside.integers["mpc_lifm"] = {5, 1, 10, nullptr};
    errorClear();
    EXPECT_TRUE(enter("00boot")) << recordedError();
    // The player points at the integer itself, not at a copy of its value.
    EXPECT_EQ(field->player.lifeInteger, &outside.integers["mpc_life"]);
}

TEST_F(Field, CameraBoundsFollowTheMapWidth) {
    ASSERT_TRUE(loaded);
    const struct {
        int32_t columns;
        bool fixed;
    } cases[] = {{20, true}, {22, true}, {23, false}, {40, false}};
    // The bounds keep half a view and half a cell from each edge: the lower is 160 + 8 = 168, the
    // upper for 22 columns is 352 - 168 = 184. That range of 16 still leaves the axis fixed, while
    // 23 columns give 200 and a range of 32, which frees it.
    for (const auto& c : cases) {
        std::string bytes = fw::encodeGrid(fw::Grid(c.columns, 15, 2), gridRaw);
        znStream s;
        ASSERT_TRUE(s.openMemory(bytes.data(), int32_t(bytes.size())));
        ASSERT_TRUE(field->layers[0].read(s, 0));
        field->setCameraBounds();
        EXPECT_EQ(field->camera.x.fixed, c.fixed) << c.columns;
        EXPECT_FLOAT_EQ(field->camera.x.base, 160);
        EXPECT_FLOAT_EQ(field->camera.x.lower, 168);
        EXPECT_FLOAT_EQ(field->camera.x.upper, float(c.columns * 16 - 8 - 160));
        // The 15 rows of 16 pixels are just the 240 of the view, so the vertical axis stays fixed
        // for every width.
        EXPECT_TRUE(field->camera.y.fixed);
    }
}

TEST_F(Field, ShiftAllMovesLiveUnitsCompanionsAndRequests) {
    ASSERT_TRUE(enter("00boot")) << recordedError();
    const int32_t live = field->npc.liveCount();
    ASSERT_GT(live, 0);
    vqFieldUnit* marker = nullptr;
    ASSERT_TRUE(field->npc.findByName(marker, "pos1"));
    // The old positions are noted before the shift, to be compared with what it leaves.
    const float mx = marker->x, sx = marker->homeX, px = field->player.x;
    field->spawnQueue.pushNpc(5, 6, 1);
    field->storedNpc.units[0].lifeState = unitLifeAlive;
    field->storedNpc.units[0].x = 1;
    // The count covers the live npcs, then 3 for the player and its two companions, and 1 for the
    // queued request.
    EXPECT_EQ(field->shiftAll(10, -2), live + 3 + 1);
    EXPECT_EQ(marker->x, mx + 10);
    EXPECT_EQ(marker->homeX, sx) << "spawn points stay";
    EXPECT_EQ(field->player.x, px + 10);
    // The request was pushed at (5, 6), so the shift of (10, -2) takes it to (15, 4) before it is
    // ever spawned.
    EXPECT_EQ(field->spawnQueue.requests[0].x, 15);
    EXPECT_EQ(field->spawnQueue.requests[0].y, 4);
    EXPECT_EQ(field->storedNpc.units[0].x, 1) << "the stored list stays";
}

TEST_F(Field, ResetPlayStateAndShutdownLines) {
    ASSERT_TRUE(enter("00boot")) << recordedError();
    // Every value set here differs from what the reset should leave, so an untouched member would
    // be noticed.
    field->killAllState = 3;
    field->overlay.alpha = 0.5f;
    field->restart.valid = 1;
    field->stopwatch.running = 1;
    field->stopwatch.value = 99;
    field->storedNpc.units[3].lifeState = unitLifeAlive;
    field->context.viewMode = 2;
    field->player.x = 123;
    field->player.life = 0;
    field->resetPlayState();
    EXPECT_EQ(field->killAllState, 0);
    EXPECT_EQ(field->overlay.alpha, 0);
    EXPECT_EQ(field->restart.valid, 0);
    EXPECT_EQ(field->stopwatch.value, 0);
    EXPECT_EQ(field->storedNpc.units[3].lifeState, 0);
    EXPECT_EQ(field->context.viewMode, 0);
    EXPECT_EQ(field->player.x, 0);
    // Zeroing alone would give 0; a life of 1 shows that the player's initialisation ran after the
    // clearing.
    EXPECT_EQ(field->player.life, 1) << "the default player initialisation";
    EXPECT_EQ(field->player.act, 1);
    EXPECT_EQ(field->arm.parent, &field->player);
    EXPECT_TRUE(field->arm.drawFlags & unitDrawHidden) << "the companions' idle behaviour hides them";
    // Shutdown logs the four high-water lines of the lists that exist.
    ASSERT_TRUE(logOpen());
    // Set by hand, so that the logged line for the npc list has a known mark to show: 7 of 256.
    field->highWater[0] = 7;
    field->shutdown();
    // Closed before the log file is read back.
    logClose();
    const std::string log = ui->host.readFile("dlog/20260115.txt");
    EXPECT_NE(log.find("- max units -"), std::string::npos);
    EXPECT_NE(log.find("npc:   7/256"), std::string::npos) << log;
    EXPECT_NE(log.find("ntf:   0/ 32"), std::string::npos) << log;
    EXPECT_EQ(field->npc.capacity, 0);
}

TEST_F(Field, GaugeMeterAndImages) {
    ASSERT_TRUE(loaded);
    int16_t life = 5, other = 3, maximum = 9;
    field->bindGaugeMeter(&life, &maximum);
    // Unbinding with the address of another value is refused, so whoever bound the meter last
    // keeps it.
    EXPECT_FALSE(field->unbindGaugeMeter(&other));
    EXPECT_EQ(field->gaugeMeter.value16, &life);
    EXPECT_TRUE(field->unbindGaugeMeter(&life));
    EXPECT_EQ(field->gaugeMeter.value16, nullptr);
    EXPECT_FALSE(field->restartCredits()) << "no credits text";
    // Lowered first, so that the check further down proves setMapImage raised it.
    field->reloadLayer[1] = false;
    EXPECT_TRUE(field->setMapImage(1, "mpb01", 2));
    EXPECT_STREQ(field->layers[1].imageName, "mpb01");
    EXPECT_EQ(field->header.layers[1].param, 2);
    EXPECT_TRUE(field->reloadLayer[1]);
    // An empty name is a valid request that leaves the layer without an image name.
    EXPECT_TRUE(field->setMapImage(1, "", 1));
    EXPECT_STREQ(field->layers[1].imageName, "");
    // A null name is taken as an empty one, and the background is still marked for reloading.
    EXPECT_TRUE(field->setBackImage(nullptr));
    EXPECT_STREQ(field->backImage, "");
    EXPECT_TRUE(field->reloadBack);
}

} // namespace
