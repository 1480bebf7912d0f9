// The camera units and the screen effects, stepped in the sandbox over its overlay and its fixed
// view, which keeps the camera moves made on it. Each case names the rule behind the values it
// expects.
#include "field/units/camera/camera_steps.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <string>
#include <vector>

namespace {

using CameraUnits = UnitTest;
using Calls = std::vector<std::string>;

constexpr int anchor = 4, boundary = 65, quake = 95, colorFilter = 60, parallax = 21, slider = 265;
constexpr int sparker = 104, explosions = 11, puffBurst = 12, randRefill = 14;

// 20 x 6 cells of 16 pixels, walls on rows 0 and 5, and one at column 2 of row 2.
const char* const hall = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
                         "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                         "0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                         "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                         "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                         "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";

TEST_F(CameraUnits, AnchorMovesByParamInTheDirectionItIsTold) {
    vqFieldUnit* u = place(anchor, 100, 100, "cam", 2);
    EXPECT_EQ(u->cellMask & unitCellNpc, 0);
    box.update();
    EXPECT_EQ(traceLine(u), "100.0 100.0 0 hidden 0 0");
    tellAct(u, "R");
    box.update(); // act 30 sets vx = 2 and moves in the same update
    EXPECT_EQ(traceLine(u), "102.0 100.0 31 hidden 0 0");
    box.update();
    EXPECT_EQ(traceLine(u), "104.0 100.0 31 hidden 0 0");
    tellAct(u, "U"); // stops the horizontal motion, moves up
    box.update();
    EXPECT_EQ(traceLine(u), "104.0 98.0 21 hidden 0 0");
    EXPECT_FLOAT_EQ(u->vx, 0);
    tellAct(u, "1"); // a digit: act 10, left
    box.update();
    EXPECT_EQ(traceLine(u), "102.0 98.0 11 hidden 0 0");
    tellAct(u, "D");
    box.update();
    EXPECT_EQ(traceLine(u), "102.0 100.0 41 hidden 0 0");
    // With "show info" the marker shows frame 0.
    box.outside.debug[debugShowInfo] = true;
    box.update();
    EXPECT_EQ(traceLine(u), "102.0 102.0 41 shown 0 0");
}

class Boundary : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(box.setMap(hall));
        player()->x = 150, player()->y = 60;
        box.view.mode = 7; // neither the player's nor an anchor's
    }
    // A line across the hall at x 160 (direction 1: vertical), the anchor at `anchorX`.
    vqFieldUnit* line(int param, float anchorX = 300) {
        place(anchor, anchorX, 40, "cam");
        return place(boundary, 160, 40, nullptr, uint8_t(param), 1);
    }
    void walkTo(float x) {
        player()->x = x;
        box.update();
    }
    bool followsAnchorX() const {
        return box.view.mode == 4 && box.view.followedX == &box.npc.units[box.npc.capacity / 4].x;
    }
};

TEST_F(Boundary, VerticalLineSpansFloorToCeiling) {
    vqFieldUnit* u = line(1);
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(u->boxHalfH, 32); // rows 0 and 5: (5 - 0 - 1) x 16 / 2
    EXPECT_FLOAT_EQ(u->y, 48);
    EXPECT_EQ(u->interaction & unitInteractTouchEvent, 0) << "it never starts an event";
}

TEST_F(Boundary, ParamOneFollowsThePlayerBeyondAndTheAnchorBefore) {
    line(1);
    // The line is 4 wide each side: side 0 becomes 1 beyond 164, back to 0 before 156.
    walkTo(160);
    walkTo(164);
    EXPECT_EQ(box.view.mode, 7) << "inside the line nothing changes";
    walkTo(165);
    EXPECT_EQ(box.view.mode, 0) << "crossed left to right: the camera follows the player";
    box.view.mode = 7;
    walkTo(157);
    EXPECT_EQ(box.view.mode, 7);
    walkTo(155);
    EXPECT_TRUE(followsAnchorX()) << "crossed back: the x axis follows the anchor";
}

TEST_F(Boundary, ParamTwoIsTheReverseAndZeroAlwaysTheAnchor) {
    line(2);
    walkTo(165);
    EXPECT_TRUE(followsAnchorX());
    walkTo(155);
    EXPECT_EQ(box.view.mode, 0);

    box.npc.freeAll();
    box.view.mode = 7;
    line(0);
    walkTo(165);
    EXPECT_TRUE(followsAnchorX());
    box.view.mode = 7;
    walkTo(155);
    EXPECT_TRUE(followsAnchorX());
}

TEST_F(Boundary, FarAnchorAndUntouchedLineLeaveTheCamera) {
    // Nearest anchor farther than 15 view widths (15 x 320).
    line(0, 160 + 15 * 320 + 10);
    walkTo(165);
    EXPECT_EQ(box.view.mode, 7);
    // Beyond the line but not overlapping it (|dx| must stay below 4 + 8): nothing seen.
    box.npc.freeAll();
    line(0);
    player()->x = 150;
    box.update();
    walkTo(180);
    EXPECT_EQ(box.view.mode, 7);
}

TEST_F(Boundary, HorizontalLineRebindsTheVerticalAxis) {
    vqFieldUnit* cam = place(anchor, 100, 200, "cam");
    // Direction 0: a horizontal span from column 6 of row 2 leftward to the wall at column 2:
    // four free cells, half width 16 x 4 / 2 = 32, x = 104 - 16 x 3 / 2 = 80.
    vqFieldUnit* u = place(boundary, 104, 40, nullptr, 0, 0);
    EXPECT_EQ(u->act, 0);
    EXPECT_EQ(u->boxHalfW, 32);
    EXPECT_FLOAT_EQ(u->x, 80);
    // Crossed from above (side 0) to below: y beyond 40 + boxHalfH (4); the y axis follows the
    // anchor nearest to the player.
    player()->x = 80;
    player()->y = 30;
    box.update();
    EXPECT_EQ(box.view.mode, 7);
    player()->y = 45;
    box.update();
    EXPECT_EQ(box.view.mode, 3);
    EXPECT_EQ(box.view.followedY, &cam->y);
}

TEST_F(CameraUnits, QuakeShakesWhileItsFlagHolds) {
    vqFieldUnit* u = place(quake, 10, 10, nullptr, 2, 0, 40);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    box.update();
    EXPECT_EQ(box.view.shakeCounter, 0) << "flag clear: nothing";
    box.outside.flags[40] = true;
    box.update();
    EXPECT_EQ(box.view.shakeCounter, 2);
    EXPECT_EQ(box.view.shakeMode, 2);
    // The field step counts the shake down; the unit sets it again every update its flag holds.
    box.view.shakeCounter = 1;
    box.update();
    EXPECT_EQ(box.view.shakeCounter, 2);
    box.outside.flags[40] = false;
    box.view.shakeCounter = 1;
    box.update();
    EXPECT_EQ(box.view.shakeCounter, 1) << "flag cleared: the count runs out in the field step";
}

TEST_F(CameraUnits, ColourFilterTintsOnceOrRecordsItsName) {
    vqFieldUnit* u = place(colorFilter, 10, 10, "fltr0[.5.5.5.3]");
    box.update();
    EXPECT_FLOAT_EQ(box.overlay.red, 0.5f);
    EXPECT_FLOAT_EQ(box.overlay.green, 0.5f);
    EXPECT_FLOAT_EQ(box.overlay.blue, 0.5f);
    EXPECT_FLOAT_EQ(box.overlay.alpha, 0.3f);
    EXPECT_EQ(u->act, 1);
    box.overlay = {};
    box.update();
    EXPECT_FLOAT_EQ(box.overlay.alpha, 0) << "once, never again";

    box.npc.freeAll();
    vqFieldUnit* bad = place(colorFilter, 10, 10, "fltr0[.5.5]");
    for (int i = 0; i < 2; ++i) {
        errorClear();
        box.update();
        EXPECT_EQ(recorded(), "fltr:fltr0[.5.5]") << "every update";
    }
    EXPECT_EQ(bad->act, 0);

    // An empty name gives four zeros: the overlay off.
    box.npc.freeAll();
    box.overlay.alpha = 0.7f;
    place(colorFilter, 10, 10);
    box.update();
    EXPECT_FLOAT_EQ(box.overlay.alpha, 0);
}

TEST_F(CameraUnits, ParallaxStripScrollsAndReentersFromTheRight) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0 0 0 0 0 0\n")); // 160 pixels wide
    box.view.rect.top = 40;
    vqFieldUnit* u = place(parallax, 60, 50);
    box.update();
    // x -= 3; y = view top x 0.5 + home y = 20 + 50.
    EXPECT_EQ(traceLine(u), "57.0 70.0 0 shown 0 0");
    for (int i = 0; i < 37; ++i) box.update();
    EXPECT_FLOAT_EQ(u->x, -54);
    box.update(); // -57 is past -(112 / 2): the map width plus half the frame
    EXPECT_FLOAT_EQ(u->x, 160 + 56);

    const struct {
        int param;
        float vx;
        int sheetY, frameW, frameH;
    } cases[] = {
        {1, -1.5f, 16, 84, 16},
        {2, -1.0f, 32, 56, 8},
        {3, -0.5f, 40, 37, 8},
        {9, 0, 0, 112, 16},
    };
    for (const auto& c : cases) {
        box.npc.freeAll();
        vqFieldUnit* v = place(parallax, 60, 50, nullptr, uint8_t(c.param));
        EXPECT_FLOAT_EQ(v->vx, c.vx) << c.param;
        EXPECT_EQ(v->parts[0].sheetY, c.sheetY) << c.param;
        EXPECT_EQ(v->parts[0].frameW, c.frameW) << c.param;
        EXPECT_EQ(v->parts[0].frameH, c.frameH) << c.param;
    }
}

TEST_F(CameraUnits, ScreenEdgeSliderFollowsItsParentInAndOut) {
    vqFieldUnit* parent = npcAt(100, 100);
    vqSpawnRequest r{};
    r.kind = unitKindNpc;
    r.typeId = slider;
    r.parent = parent;
    vqFieldUnit* u = unitServeRequest(ctx(), box.pools, r);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->serial, parent->serial);
    // Frame 8 x 32 from the left edge: x = -4 + slid, y = 16 + jitter (-8 on even updates).
    box.update();
    EXPECT_EQ(traceLine(u), "-3.0 16.0 0 shown 0 0");
    box.update();
    EXPECT_EQ(traceLine(u), "-2.0 8.0 0 shown 0 0");
    for (int i = 0; i < 8; ++i) box.update();
    EXPECT_EQ(traceLine(u), "4.0 8.0 0 shown 0 0") << "in by its frame width and no further";
    unitRemove(parent, ctx());
    box.update();
    EXPECT_EQ(traceLine(u), "3.0 16.0 1 shown 0 0");
    for (int i = 0; i < 6; ++i) box.update();
    EXPECT_TRUE(unitAlive(u));
    box.update();
    EXPECT_FALSE(unitAlive(u)) << "removed once fully out";

    // Made without a live parent: removed at its first step.
    r.parent = nullptr;
    u = unitServeRequest(ctx(), box.pools, r);
    box.update();
    EXPECT_FALSE(unitAlive(u));

    // From the right edge (direction 1), param 1 a frame height lower.
    parent = npcAt(100, 100);
    r.parent = parent;
    r.direction = 1;
    r.param = 1;
    u = unitServeRequest(ctx(), box.pools, r);
    box.update();
    EXPECT_EQ(traceLine(u), "323.0 48.0 0 shown 0 0");
}

TEST_F(CameraUnits, SparkerSpraysThreeRowsOncePerStart) {
    box.view.rect.left = 16;
    vqFieldUnit* u = place(sparker, 100, 60);
    EXPECT_STREQ(u->name, "Sparker");
    tellAct(u, "1");
    for (int i = 0; i < 19; ++i) box.update();
    EXPECT_EQ(box.queue.count, 0);
    // One draw per speck in row order: row 1 over the whole view (320), row 2 over its middle half
    // from 80, row 3 over the middle quarter from 120.
    znRand16 rand = box.outside.game;
    box.update();
    ASSERT_EQ(box.queue.count, 48);
    for (int i = 0; i < 48; ++i) {
        const int from = i < 16 ? 0 : i < 32 ? 80 : 120, span = i < 16 ? 320 : i < 32 ? 160 : 80;
        const vqSpawnRequest& q = box.queue.requests[i];
        EXPECT_EQ(q.kind, unitKindPtc);
        EXPECT_EQ(q.typeId, 20);
        EXPECT_FLOAT_EQ(q.x, float(16 + from + rand.next(span))) << i;
        EXPECT_FLOAT_EQ(q.y, 60);
    }
    EXPECT_EQ(u->act, 11);
    for (int i = 0; i < 30; ++i) box.update();
    EXPECT_EQ(box.queue.count, 0) << "idles until started again";
}

TEST_F(CameraUnits, ExplosionSpawnerPeriods) {
    vqFieldUnit* u = place(explosions, 100, 100, nullptr, 0, 1);
    tellAct(u, "1");
    znRand16 rand = box.outside.game;
    // The first update draws the point (x then y), then the period 10 + next mod 10.
    const int px = 100 - 44 + rand.next(88), py = 100 - 36 + rand.next(72);
    const int period = 10 + rand.next(10);
    std::vector<int> smalls, larges;
    int sounds = 0;
    for (int n = 1; n <= 2 * period; ++n) {
        box.update();
        for (const std::string& call : box.outside.take()) sounds += call == soundLine(seDestroy2);
        for (int i = 0; i < box.queue.count; ++i) {
            const vqSpawnRequest& q = box.queue.requests[i];
            EXPECT_EQ(q.direction, 1);
            EXPECT_GE(q.x, 56);
            EXPECT_LT(q.x, 144);
            (q.typeId == 9 ? smalls : larges).push_back(n);
            if (n == 1) {
                ADD_FAILURE() << "the first point " << px << "," << py << " makes nothing";
            }
        }
    }
    ASSERT_FALSE(larges.empty());
    EXPECT_EQ(larges[0], period) << "the large explosion ends the first period";
    ASSERT_FALSE(smalls.empty());
    EXPECT_EQ(smalls[0], period - period / 2) << "the small one halfway";
    EXPECT_EQ(sounds, int(larges.size()));
    EXPECT_EQ(u->act, 11);
}

TEST_F(CameraUnits, PuffBurstQueuesThreePuffsThenWaits) {
    vqFieldUnit* u = place(puffBurst, 100, 50, nullptr, 0, 1);
    tellAct(u, "1");
    std::vector<std::string> puffs;
    for (int n = 1; n <= 60; ++n) {
        box.update();
        for (int i = 0; i < box.queue.count; ++i) {
            const vqSpawnRequest& q = box.queue.requests[i];
            puffs.push_back(std::to_string(n) + ": " + std::to_string(q.typeId) + " " +
                            std::to_string(int(q.x)) + " " + std::to_string(q.direction));
        }
        if (n == 47) {
            EXPECT_EQ(u->act, 10);
        } else if (n == 48) {
            EXPECT_EQ(u->act, 0);
        }
    }
    EXPECT_EQ(puffs, (Calls{"1: 3 116 1", "11: 3 44 1", "31: 3 140 1"}));
}

TEST_F(CameraUnits, RandomRefillEveryUpdate) {
    vqFieldUnit* u = place(randRefill, 10, 10);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    box.update();
    box.update();
    EXPECT_EQ(box.outside.take(), (Calls{"refill", "refill"}));
}

} // namespace
