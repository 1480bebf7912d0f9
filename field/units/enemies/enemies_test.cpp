// Enemies and blocks in the sandbox over a map of tile words where they write cells. Each case
// names the rule behind the values it expects.
#include "engine/data/log.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <string>
#include <vector>

namespace {

constexpr int bursting = 37, fallingBlock = 39, shakeAndDrop = 44, walker = 18, shot = 272;

// Tile words of layer 0: 0 empty, 2 wall (1), 3 one-way floor (7), 4 the block tile (772).
class Enemies : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        box.map.useTable();
        box.map.setTableEntry(2, 1);
        box.map.setTableEntry(3, 7);
        box.map.setTableEntry(4, 772);
    }
    void rows(const std::vector<std::string>& text) {
        box.map.resize(int32_t(text[0].size()), int32_t(text.size()));
        for (int r = 0; r < box.map.usedRows(); ++r)
            for (int c = 0; c < box.map.usedColumns(); ++c) box.map.setTile(c, r, uint16_t(text[r][c] - '0'));
    }
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < box.map.usedColumns(); ++c) s += char('0' + box.map.rawTile(c, r));
        return s;
    }
};

TEST_F(Enemies, BurstingBlockBreaksIntoThreeShotsAndSetsItsFlag) {
    rows({"000000", "000000", "222222"});
    vqFieldUnit* u = place(bursting, 40, 24, nullptr, 0, 0, 40);
    ASSERT_TRUE(unitAlive(u));
    EXPECT_NE(u->stateFlags & unitStateBehaviour, 0) << "resting";
    EXPECT_NE(row(1).find('4'), std::string::npos) << "its cells are the block tile: " << row(1);
    u->act = unitActDying;
    box.update();
    EXPECT_FALSE(unitAlive(u));
    EXPECT_EQ(row(1), "000000") << "its cells restored";
    int shots = 0;
    for (int i = 0; i < box.queue.count; ++i) shots += box.queue.requests[i].typeId == 273;
    EXPECT_EQ(shots, 3);
    EXPECT_TRUE(box.outside.flags[40]);
    // With its flag set, it does not come back.
    EXPECT_FALSE(unitAlive(place(bursting, 40, 24, nullptr, 0, 0, 40)));
}

TEST_F(Enemies, FallingBlockStaysOnAOneWayFloorAndFallsOffAnEmptyCell) {
    rows({"0000", "0000", "3300", "0000", "2222"});
    vqFieldUnit* u = place(fallingBlock, 16, 24);
    ASSERT_TRUE(unitAlive(u));
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_NE(u->stateFlags & unitStateBehaviour, 0) << "resting on the one-way floor";
    // The floor goes: it falls and rests again on the wall row, rewriting its cells there.
    box.map.setTile(0, 2, 0), box.map.setTile(1, 2, 0);
    int n = 0;
    while (n < 60 && !(n > 2 && (u->stateFlags & unitStateBehaviour))) box.update(), ++n;
    EXPECT_NE(u->stateFlags & unitStateBehaviour, 0);
    EXPECT_EQ(row(1), "0000") << "its old cells given back";
    EXPECT_NE(row(3).find('4'), std::string::npos) << row(3);
}

TEST_F(Enemies, ShakeAndDropTriggerDepthIsAtMost32) {
    std::vector<std::string> tall(45, "000");
    tall.back() = "222";
    rows(tall);
    vqFieldUnit* u = place(shakeAndDrop, 24, 8);
    EXPECT_EQ(u->counter, 32) << "the floor is 40 cells below";
    rows({"000", "000", "000", "222"});
    u = place(shakeAndDrop, 24, 8);
    EXPECT_EQ(u->counter, 2);
}

TEST_F(Enemies, WalkerTurnsAtWallsAndShotsBounceOnce) {
    vqFieldUnit* w = place(walker, 50, 50, nullptr, 0, 1);
    EXPECT_FLOAT_EQ(w->vx, 1);
    w->contact = contactRight;
    w->behaviour(w, unitMsgStep, nullptr, ctx());
    EXPECT_FLOAT_EQ(w->vx, -1);
    EXPECT_FLOAT_EQ(w->x, 49);

    rows({"0000", "0000", "0000", "0000"});
    vqFieldUnit* s = place(shot, 30, 30, nullptr, 64, 1); // straight down at 2.9
    EXPECT_FLOAT_EQ(s->vy, 2.9f);
    s->contact = contactGround;
    s->behaviour(s, unitMsgStep, nullptr, ctx());
    EXPECT_TRUE(unitAlive(s)) << "the first floor bounce";
    EXPECT_LT(s->vy, 0);
    EXPECT_GE(s->vy, -1.5f);
    s->vy = 1;
    s->contact = contactGround;
    s->behaviour(s, unitMsgStep, nullptr, ctx());
    EXPECT_FALSE(unitAlive(s)) << "the second";
}

} // namespace

namespace {

using Droppers = UnitTest;

TEST_F(Droppers, PopUpEnemyCannotBeKilled) {
    vqFieldUnit* u = place(17, 50, 50);
    u->maxLife = 3;
    u->life = 0;
    u->act = unitActDying;
    box.update();
    EXPECT_EQ(u->act, 10);
    EXPECT_EQ(u->life, 3);
    EXPECT_TRUE(unitAlive(u));
}

TEST_F(Droppers, FallingCrusherHopsOnceThenRests) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n1 1 1 1 1\n"));
    vqFieldUnit* u = place(35, 40, 20);
    EXPECT_EQ(box.queue.count, 1) << "its top";
    player()->x = 40, player()->y = 90; // below it, within 15 cells
    player()->unitFlags &= ~unitFlagActive;
    box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_TRUE(box.outside.called(soundLine(seFallS)));
    int landings = 0, n = 0;
    while (u->act == 1 && n < 300) {
        box.update();
        ++n;
        for (const std::string& call : box.outside.take()) landings += call == soundLine(seBlkLand);
    }
    EXPECT_EQ(u->act, 2);
    EXPECT_EQ(landings, 2) << "the hop, then the rest";
    EXPECT_EQ(u->contactDamage, 0);
}

TEST_F(Droppers, BulletShooterMakesNoRequestForTypesNoTableHolds) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n1 1 1 1 1\n"));
    vqFieldUnit* u = place(43, 40, 8);
    player()->x = 40, player()->y = 40;
    player()->unitFlags &= ~unitFlagActive;
    box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(box.queue.count, 0) << "blt 139 is not requested";
    int n = 0;
    while (unitAlive(u) && n < 300) box.update(), ++n;
    EXPECT_FALSE(unitAlive(u)) << "it fell, shook the view and burst";
    EXPECT_TRUE(box.outside.called(soundLine(seDestroy1)));
    EXPECT_EQ(recorded(), "");
}

// The ceiling dropper falls like the shake-and-drop enemy, and like it leaves once it has fallen
// off the map: over a pit neither falls for ever holding its slot.
TEST_F(Droppers, DroppersOverAPitLeaveOffTheMap) {
    const struct {
        const char* what;
        int type;
    } cases[] = {{"shake-and-drop", 44}, {"ceiling dropper", 269}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(box.setMap("1 1 1 1 1\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n"));
        box.npc.freeAll();
        vqFieldUnit* u = place(c.type, 40, 24);
        ASSERT_TRUE(unitAlive(u));
        player()->x = 40, player()->y = 80; // below it, within its reach
        player()->unitFlags &= ~unitFlagActive;
        int n = 0;
        while (unitAlive(u) && n < 400) box.update(), ++n;
        EXPECT_FALSE(unitAlive(u)) << "still falling at y " << u->y;
        EXPECT_LT(n, 100) << "it falls at up to 10 a step into a pit 96 deep";
    }
}

// The ceiling shooter's shake sound is marked directly: it plays even when the shooter, woken on
// screen before, is far outside the view when the player comes within its reach.
TEST_F(Droppers, CeilingShooterShakesAloudWhereverItHangs) {
    std::string ceiling, air, floor;
    for (int c = 0; c < 40; ++c) ceiling += "1 ", air += "0 ", floor += "1 ";
    ASSERT_TRUE(
        box.setMap(ceiling + "\n" + air + "\n" + air + "\n" + air + "\n" + air + "\n" + floor + "\n"));
    vqFieldUnit* u = place(67, 40, 24, nullptr, 20);
    ASSERT_TRUE(unitAlive(u));
    player()->x = 400, player()->y = 40; // out of its reach
    player()->unitFlags &= ~unitFlagActive;
    box.update();
    ASSERT_EQ(u->act, 1) << "woken on screen";
    box.view.rect = {300, 0, 320, 240}; // the shooter now 260 pixels left of the view
    player()->x = 320 - 32;             // 15 cells beside it, within its 20
    box.outside.take();
    box.update();
    EXPECT_EQ(u->act, 2) << "it saw the player";
    EXPECT_TRUE(box.outside.called(soundLine(seSignFall)));
}

// Each dropping enemy's drop or landing would request a unit no table holds (npc 393, blt 137 to
// 139): the request is not made, a log line says so, and the enemy goes on to its next act.
TEST_F(Droppers, DropsThatWouldRequestNoSuchUnitGoOnWithoutIt) {
    const struct {
        const char* what;
        int type, param;
        float playerY;                    // on the floor or just within reach below it
        int restAct;                      // -1: removed
        std::vector<std::string> skipped; // kind-type
    } cases[] = {
        {"ceiling shooter", 67, 3, 88, 4, {"2-393"}},
        {"shake-and-drop", 44, 0, 88, 5, {"5-137"}},
        {"ceiling dropper", 269, 0, 88, 14, {"5-137"}},
        {"bullet shooter", 43, 0, 60, -1, {"5-139", "5-138"}},
    };
    const auto named = [](const vqSpawnRequest& r) {
        return (r.kind == unitKindNpc && r.typeId == 393) ||
               (r.kind == unitKindBlt && r.typeId >= 137 && r.typeId <= 139);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(box.setMap("1 1 1 1 1\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n"
                               "1 1 1 1 1\n"));
        box.npc.freeAll();
        box.blt.freeAll();
        box.queue.clear();
        errorClear();
        host.debugLines.clear();
        ASSERT_TRUE(logOpen());
        vqFieldUnit* u = place(c.type, 40, 24, nullptr, uint8_t(c.param));
        ASSERT_TRUE(unitAlive(u));
        player()->x = 40, player()->y = c.playerY;
        player()->unitFlags &= ~unitFlagActive;
        int requested = 0, n = 0;
        while (unitAlive(u) && u->act != c.restAct && n < 400) {
            for (int i = 0; i < box.queue.count; ++i) requested += named(box.queue.requests[i]);
            box.update();
            ++n;
        }
        for (int i = 0; i < box.queue.count; ++i) requested += named(box.queue.requests[i]);
        logClose();
        if (c.restAct < 0)
            EXPECT_FALSE(unitAlive(u)) << "it burst";
        else
            EXPECT_EQ(u->act, c.restAct) << "after " << n << " updates";
        EXPECT_EQ(requested, 0);
        EXPECT_EQ(recorded(), "");
        std::vector<std::string> logged, expected;
        for (const std::string& line : host.debugLines)
            if (line.find("not made") != std::string::npos) logged.push_back(line);
        for (const std::string& id : c.skipped)
            expected.push_back("request " + id + " not made: no such unit\r\n");
        EXPECT_EQ(logged, expected);
    }
}

} // namespace
