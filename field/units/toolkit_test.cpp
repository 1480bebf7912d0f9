/*
 * Drives the toolkit helpers on a small fixture world and compares exact results. A test usually
 * places a unit with npcAt, gives it the map cells, contact bits or view it needs, calls a helper
 * through ctx(), then reads the unit, the map, the spawn requests in box.queue or the sounds and
 * flag writes logged by box.outside. Expected positions are worked out for 16-pixel cells with the
 * unit's position at its centre. Timers, queue, generator and log carry over from call to call
 * inside a test, so the order of calls matters and loops reset what they count.
 */
#include "field/units/toolkit.h"

#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>
#include <vector>

namespace {

using Toolkit = UnitTest;

// Each row lists the frame after successive calls from startFrame. Backward modes wrap to count -
// 1, so mode 4 goes 0, 2, 1, 0. In modes 6 and 7 the same frame can have two successors (0 leads
// to 1 or 2 in mode 6), so the helper needs more state than the frame itself.
TEST_F(Toolkit, AnimationModes) {
    const struct {
        int mode, count, wait, startFrame;
        std::vector<int> frames; // the frame after each call
    } cases[] = {
        {3, 3, 0, 0, {1, 2, 0, 1}},
        {4, 3, 0, 0, {2, 1, 0, 2, 1, 0}},
        {1, 3, 0, 0, {1, 2, 2, 2}},
        {2, 3, 0, 2, {1, 0, 0}},
        {6, 3, 0, 0, {1, 0, 2, 0, 1}},
        {7, 3, 0, 0, {1, 2, 1, 0, 1}},
        {3, 3, 1, 0, {0, 1, 1, 2, 2, 0}}, // every second call
        {3, 3, -1, 1, {1, 1, 1}},         // frozen
        {0, 3, 0, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        // The trace number joins mode and wait: 31 is mode 3 with wait 1, and 29 is mode 3 with
        // wait -1.
        SCOPED_TRACE(c.mode * 10 + c.wait);
        // A fresh unit per case keeps timers and sequence steps of the previous mode from shifting
        // the expected frames.
        vqFieldUnit* u = npcAt(0, 0);
        u->parts[0].frame = static_cast<uint8_t>(c.startFrame);
        std::vector<int> got;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            unitAnimate(u, c.mode, 2, 1, c.count, c.wait);
            got.push_back(u->parts[0].frame);
            EXPECT_EQ(u->parts[0].column, 2);
            // These modes lay frames down the sheet: the row is the base row 1 plus the frame,
            // while the column stays put.
            EXPECT_EQ(u->parts[0].row, 1 + u->parts[0].frame);
        }
        EXPECT_EQ(got, c.frames);
    }
    vqFieldUnit* u = npcAt(0, 0);
    unitAnimate(u, 8, 2, 1, 3, 0);
    EXPECT_EQ(u->parts[0].column, 3) << "modes 8 and 9 step along the column";
    EXPECT_EQ(u->parts[0].row, 1);
    // Mode 8 left frame 1 behind. Mode 5 with two frames must start at 0, so that its first call
    // shows frame 1 and returns false, and later calls find the end and keep returning true.
    u->parts[0].frame = 0;
    EXPECT_FALSE(unitAnimate(u, 5, 0, 0, 2, 0));
    EXPECT_TRUE(unitAnimate(u, 5, 0, 0, 2, 0));
    EXPECT_TRUE(unitAnimate(u, 5, 0, 0, 2, 0));
}

TEST_F(Toolkit, WaitFramesAndAnimateThenRemove) {
    vqFieldUnit* u = npcAt(0, 0);
    u->act = 4;
    // The third of three calls completes the wait: it moves act from 4 to 5 and zeroes actTimer,
    // leaving the timer ready for the next act.
    EXPECT_FALSE(unitWaitFrames(u, 3, 2));
    EXPECT_EQ(u->parts[0].row, 2);
    EXPECT_FALSE(unitWaitFrames(u, 3, 2));
    EXPECT_TRUE(unitWaitFrames(u, 3, 2));
    EXPECT_EQ(u->act, 5);
    EXPECT_EQ(u->actTimer, 0);
    // With wait 1 a frame lasts two calls, so three frames take 2 x 3 = 6. Five calls return false
    // and the sixth removes the unit.
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(unitAnimateThenRemoveRow0(u, ctx(), 3, 1)) << i;
    EXPECT_EQ(u->parts[0].row, 2);
    EXPECT_TRUE(unitAnimateThenRemoveRow0(u, ctx(), 3, 1));
    EXPECT_FALSE(unitAlive(u));
}

TEST_F(Toolkit, BounceAndFall) {
    // The map has no cells, so the outcomes follow from the contact bits set by hand below.
    ASSERT_TRUE(box.setMap(""));
    // Gravity is 0.25 throughout. A positive limit caps the fall: 3.9 + 0.25 = 4.15 becomes 4. A
    // negative one caps the rise: -3 + 0.25 = -2.75 becomes -2, and then touching the ceiling, not
    // the ground, returns true. After a landing vy is left at 0.01 rather than 0. Dust needs a
    // fast enough fall, new ground contact and no water.
    const struct {
        const char* name;
        float vx, vy;
        uint32_t contact, prevContact;
        float limit;
        bool result;
        float vxAfter, vyAfter;
        int dust;
    } cases[] = {
        {"falling", 0, 1, 0, 0, 4, false, 0, 1.25f, 0},
        {"at the limit", 0, 3.9f, 0, 0, 4, false, 0, 4, 0},
        {"landing raises dust", 0, 1, contactGround, 0, 4, true, 0, 0.01f, 1},
        {"a soft landing raises none", 0, 0.2f, contactGround, 0, 4, true, 0, 0.01f, 0},
        {"nor one in water", 0, 1, contactGround | contactWater, 0, 4, true, 0, 0.01f, 0},
        {"nor standing on", 0, 1, contactGround, contactGround, 4, true, 0, 0.01f, 0},
        {"a ceiling stops a rise", 0, -1, contactTop, 0, 4, false, 0, 0, 0},
        {"a wall halves and turns", -2, 1, contactLeft, 0, 4, false, 1, 1.25f, 0},
        {"rising", 0, -1, 0, 0, -3, false, 0, -0.75f, 0},
        {"rising at the limit", 0, -3, 0, 0, -2, false, 0, -2, 0},
        {"rising into a ceiling", 0, -1, contactTop, 0, -3, true, 0, -0.1f, 0},
        {"rising unit on the ground", 0, 1, contactGround, 0, -3, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.queue.clear();
        vqFieldUnit* u = npcAt(10, 10);
        u->vx = c.vx;
        u->vy = c.vy;
        u->contact = c.contact;
        u->prevContact = c.prevContact;
        u->direction = 0;
        EXPECT_EQ(unitBounceAndFall(u, ctx(), 0.25f, c.limit, 7), c.result);
        EXPECT_FLOAT_EQ(u->vx, c.vxAfter);
        EXPECT_FLOAT_EQ(u->vy, c.vyAfter);
        EXPECT_EQ(box.queue.count, c.dust);
        // Dust appears at the feet, mapHalfH below the centre, and carries the dustParam of 7
        // passed in.
        if (c.dust) {
            EXPECT_EQ(box.queue.requests[0].typeId, 5);
            EXPECT_EQ(box.queue.requests[0].param, 7);
            EXPECT_EQ(box.queue.requests[0].y, 10 + u->mapHalfH);
        }
        // One case moves left, into a wall: vx goes from -2 to 1, reversed and halved, and
        // direction flips from the 0 set above.
        if (c.vx < 0) {
            EXPECT_EQ(u->direction, 1);
        }
    }
}

TEST_F(Toolkit, Parsers) {
    // At most four digits are read, so "-12345" gives -1234. The length counts the sign, 5 here,
    // and tells the caller where the unread text begins.
    const struct {
        const char* text;
        bool ok;
        int32_t value, length;
    } ints[] = {{"-12345", true, -1234, 5}, {"42x", true, 42, 2}, {"0", true, 0, 1},
                {"-", false, 0, 0},         {"", false, 0, 0},    {"x1", false, 0, 0}};
    for (const auto& c : ints) {
        int32_t value = -99, length = -99;
        EXPECT_EQ(parseSmallInt(c.text, value, length), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(length, c.length) << c.text;
        }
    }
    int32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(parseIntList("3,-4,5,6", &a, &b, &c, &d));
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({3, -4, 5, 6}));
    // The null third output ends the list after 8, so the text behind it isn't parsed. Without
    // that end, a wrong separator or a missing number makes the whole call fail.
    EXPECT_TRUE(parseIntList("7,8,tail", &a, &b, nullptr, nullptr));
    EXPECT_EQ(b, 8);
    EXPECT_FALSE(parseIntList("7;8", &a, &b, nullptr, nullptr));
    EXPECT_FALSE(parseIntList("7,", &a, &b, nullptr, nullptr));
    EXPECT_FALSE(parseIntList("", &a, nullptr, nullptr, nullptr));

    float t[4] = {9, 9, 9, 9};
    // The character after "fltr" is free, here 0. "A" is the highest step, ten tenths, so "B"
    // fails, as does any text after the closing bracket.
    EXPECT_TRUE(parseFilterSpec("fltr0[.5.5.5.A]", t));
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(t[3], 1.0f);
    EXPECT_FALSE(parseFilterSpec("fltr0[.5.5.5.B]", t));
    EXPECT_FALSE(parseFilterSpec("fltr0[.5.5.5.A]x", t));
    EXPECT_FALSE(parseFilterSpec("fltX0[.5.5.5.A]", t));
    EXPECT_FALSE(parseFilterSpec("fltr0[,5.5.5.A]", t));
    EXPECT_TRUE(parseFilterSpec("", t));
    EXPECT_EQ(t[1], 0);
}

TEST_F(Toolkit, FlagIds) {
    vqFieldUnit u{};
    // Ids 0, 1 and 40 give their answer without a room. Id 5 needs one: with no room it reads as
    // false and records no error, while the negative id is false and records one.
    const struct {
        int16_t id;
        bool room;
        bool result;
        const char* error;
    } tests[] = {{0, true, false, ""},   {1, false, true, ""},         {5, false, false, ""},
                 {5, true, true, ""},    {6, true, false, ""},         {40, false, true, ""},
                 {41, false, false, ""}, {-3, true, false, "rmbt:r01"}};
    box.outside.room = "r01";
    box.outside.roomBits = 1u << 5;
    box.outside.flags[40] = true;
    for (const auto& c : tests) {
        errorClear();
        u.flagId = c.id;
        box.outside.hasRoom = c.room;
        EXPECT_EQ(unitTestFlag(&u, ctx()), c.result) << c.id;
        EXPECT_EQ(recorded(), c.error) << c.id;
        // Id 0 means no flag, so it is neither set nor clear: both queries return false. The
        // negative id, in contrast, counts as clear.
        EXPECT_EQ(unitIsFlagClear(&u, ctx()), c.id != 0 && !c.result) << c.id;
    }
    // Drops whatever the queries logged, so the final comparison covers the writes alone.
    box.outside.take();
    u.flagId = 44;
    EXPECT_TRUE(unitSetFlag(&u, ctx()));
    EXPECT_TRUE(box.outside.userFlag(44));
    u.flagId = 9;
    box.outside.hasRoom = false;
    EXPECT_FALSE(unitSetFlag(&u, ctx()));
    box.outside.hasRoom = true;
    EXPECT_TRUE(unitSetFlag(&u, ctx()));
    EXPECT_TRUE(box.outside.roomBit(9));
    u.flagId = 1;
    EXPECT_TRUE(unitSetFlag(&u, ctx()));
    u.flagId = -1;
    EXPECT_FALSE(unitSetFlag(&u, ctx()));
    // Two of the five calls leave a trace. Id 44 writes a user flag, and id 9 writes a room bit
    // plus a log line once a room exists. Id 1 succeeds without writing, and the two failures
    // write nothing.
    EXPECT_EQ(box.outside.take(), (std::vector<std::string>{"flag+ 44", "bit+ 9", "log rmbt:r01[9]+"}));
}

TEST_F(Toolkit, ThreeWayShotFromTheGameGenerator) {
    // From the start registers the first value is 0x5649 = 22089; 22089 mod 72 = 57.
    const struct {
        // For one shot the params of directions 0, 1 and 2 lie 24 apart: 213, 189, 165. An
        // auxSpeed of 1 or -1 moves all three by 32 up or down, so 213 becomes 245 or 181.
        float aux;
        uint8_t p0, p2, p1;
    } cases[] = {{1, 245, 197, 221}, {-1, 181, 133, 157}, {0, 213, 165, 189}};
    for (const auto& c : cases) {
        // Restarting the generator gives every case the same first value; otherwise the params
        // would depend on the order of the cases.
        box.outside.game = znRand16{};
        box.queue.clear();
        vqFieldUnit u{};
        u.x = 50;
        u.y = 60;
        u.auxSpeed = c.aux;
        unitShootThreeWay(&u, ctx(), -4, 272);
        ASSERT_EQ(box.queue.count, 3);
        // Requests are queued in the order 0, 2, 1, and the params are listed in that same order.
        const int directions[3] = {0, 2, 1};
        const uint8_t params[3] = {c.p0, c.p2, c.p1};
        for (int i = 0; i < 3; ++i) {
            const vqSpawnRequest& r = box.queue.requests[i];
            EXPECT_EQ(r.kind, unitKindNpc);
            EXPECT_EQ(r.typeId, 272);
            EXPECT_EQ(r.y, 56);
            EXPECT_EQ(r.direction, directions[i]);
            EXPECT_EQ(r.param, params[i]) << c.aux << " " << i;
        }
    }
}

TEST_F(Toolkit, SparkleStepsTheGameGeneratorThreeTimes) {
    vqFieldUnit* u = npcAt(100, 50);
    u->parts[0].frameW = 16;
    u->parts[0].frameH = 16;
    unitSparkle(u, ctx());
    // 0x5649 mod 5 = 4: wait 5, counted down once; then 0x8E67 mod 16 = 7 and 0xB0E4 mod 16 = 4.
    EXPECT_EQ(u->sparkleWait, 4);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 10);
    EXPECT_EQ(box.queue.requests[0].x, 100 - 8 + 7);
    EXPECT_EQ(box.queue.requests[0].y, 50 - 8 + 4);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seDestroy1)});
    // Four calls count the wait from 4 down to 0 without a particle. The fifth finds it at 0,
    // draws a new wait and queues the second one.
    for (int i = 0; i < 4; ++i) unitSparkle(u, ctx());
    EXPECT_EQ(box.queue.count, 1);
    unitSparkle(u, ctx());
    EXPECT_EQ(box.queue.count, 2);
}

TEST_F(Toolkit, MarkUnitOnMap) {
    ASSERT_TRUE(box.setMap("1 2 3 4 5\n6 7 8 9 10\n"));
    vqFieldUnit u{};
    u.x = 40; // column 2
    u.y = 8;
    // An odd width is centred on the unit's cell: column 2 with width 3 covers columns 1 to 3.
    // cellUnder is read before the write, otherwise it would hold 77.
    EXPECT_TRUE(markUnitOnMap(&u, ctx(), 77, 3, 1));
    EXPECT_EQ(u.cellUnder, 2); // the block's first cell, column 1
    EXPECT_EQ(box.map.rawTile(0, 0), 1);
    EXPECT_EQ(box.map.rawTile(1, 0), 77);
    EXPECT_EQ(box.map.rawTile(3, 0), 77);
    EXPECT_EQ(box.map.rawTile(4, 0), 5);
    // An even width starts half a cell further right: floor((40 - 8) / 16) = 2.
    EXPECT_TRUE(markUnitOnMap(&u, ctx(), 55, 2, 2));
    // Column 2 already carries the first block's 77, so that is what gets saved: overlapping marks
    // save each other's tiles, not the original map.
    EXPECT_EQ(u.cellUnder, 77);
    EXPECT_EQ(box.map.rawTile(2, 1), 55);
    EXPECT_EQ(box.map.rawTile(3, 1), 55);
    EXPECT_EQ(box.map.rawTile(1, 1), 7);
    // Cells outside are skipped; the first cell is clamped into the map.
    u.x = -20;
    u.y = -20;
    // floor((-20 - 24) / 16) = -3, so the block spans columns and rows -3 to 0 and touches the map
    // at one cell, (0, 0). The saved value comes from that same cell, still 1.
    EXPECT_TRUE(markUnitOnMap(&u, ctx(), 99, 4, 4));
    EXPECT_EQ(u.cellUnder, 1);
    EXPECT_EQ(box.map.rawTile(0, 0), 99);
    EXPECT_EQ(box.map.rawTile(1, 1), 7);
    ASSERT_TRUE(box.setMap(""));
    EXPECT_FALSE(markUnitOnMap(&u, ctx(), 99, 1, 1));
    EXPECT_EQ(u.cellUnder, 0);
}

TEST_F(Toolkit, ACrawlerCirclesA2x2BlockToItsStart) {
    // The block holds columns 4..5 and rows 4..5 (pixels 64..96). Going round, the crawler turns
    // an outer corner once its cell leaves the wall, 8 steps on: it keeps to the ring x 55 / 104,
    // y 55 / 104 and is back after 196 one-pixel steps.
    std::string grid;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) grid += (r == 4 || r == 5) && (c == 4 || c == 5) ? "1 " : "0 ";
        grid += "\n";
    }
    ASSERT_TRUE(box.setMap(grid));
    vqFieldUnit* u = npcAt(88, 55);
    // The ring is uneven because cells are floored. Moving right, the cell leaves the wall at x 96
    // and 8 more steps give 104; moving left it leaves at 63, which gives 55. A side is 104 - 55 =
    // 49 steps, and four sides make 196.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 1; i <= 196; ++i) {
        unitWallCrawl(u, ctx(), 1.0f);
        minX = std::min(minX, u->x), maxX = std::max(maxX, u->x);
        minY = std::min(minY, u->y), maxY = std::max(maxY, u->y);
        // Rejects an earlier return to the start, so the lap takes exactly 196 steps.
        if (i < 196) {
            ASSERT_FALSE(u->x == 88 && u->y == 55) << i;
        }
    }
    EXPECT_EQ(u->x, 88);
    EXPECT_EQ(u->y, 55);
    EXPECT_EQ(minX, 55);
    EXPECT_EQ(maxX, 104);
    EXPECT_EQ(minY, 55);
    EXPECT_EQ(maxY, 104);
    EXPECT_EQ(u->childCount, 3) << "back on the top side";
    EXPECT_EQ(u->counter, 0);
}

TEST_F(Toolkit, ACrawlerTurnsIntoAWallAhead) {
    ASSERT_TRUE(box.setMap("0 0 0 0\n0 0 0 0\n1 1 1 1\n"));
    // At y 28 the unit sits in row 1, just above the floor that starts at y 32, so the first call
    // finds side 3, the floor, and heads left.
    vqFieldUnit* u = npcAt(40, 28);
    unitWallCrawl(u, ctx(), 1.0f);
    EXPECT_EQ(u->childCount, 3);
    EXPECT_EQ(u->vx, -1);
    // Contacts are set by hand here. The wall on the left becomes the new side, 0, and the run
    // turns upward; counter stays 0, whereas the marker below switches to side 1 and sets counter
    // to 1.
    u->contact = contactLeft; // ran into a wall on its left
    unitWallCrawl(u, ctx(), 1.0f);
    EXPECT_EQ(u->childCount, 0);
    EXPECT_EQ(u->vx, 0);
    EXPECT_EQ(u->vy, -1);
    EXPECT_EQ(u->counter, 0);
    u->contact = contactRail268; // a marker ahead on a vertical run
    unitWallCrawl(u, ctx(), 1.0f);
    EXPECT_EQ(u->childCount, 1);
    EXPECT_EQ(u->counter, 1);
}

TEST_F(Toolkit, ARunnerWrapsAtItsMarkers) {
    // 514 at columns 2 and 12 (moving right), 513 at columns 3 and 9 (moving left).
    ASSERT_TRUE(box.setMap("0 0 514 513 0 0 0 0 0 513 0 0 514 0 0 0\n"));
    vqFieldUnit* u = npcAt(100, 8);
    u->vx = 1;
    int steps = 0;
    while (!unitWalkTiles(u, ctx(), 0, 0.5f) && steps < 1000) ++steps;
    // The loop doesn't count the call that returned true, hence the + 1. On the way right the
    // runner crosses the 513 in column 9 without reacting, since that marker is for leftward runs.
    EXPECT_EQ(steps + 1, 92); // 100 to 192, the left edge of column 12
    EXPECT_EQ(u->x, 32);
    // The runner now stands on the matching marker in column 2. It must move on from there instead
    // of wrapping again, or it would be stuck between the two.
    EXPECT_FALSE(unitWalkTiles(u, ctx(), 0, 0.5f));
    EXPECT_EQ(u->x, 33);

    u->x = 130;
    u->vx = -1;
    steps = 0;
    while (!unitWalkTiles(u, ctx(), 0, 0.5f) && steps < 1000) ++steps;
    // Moving left, it enters column 3 at x 63 but wraps at 48, the cell's left edge.
    EXPECT_EQ(steps + 1, 82); // 130 to 48, column 3
    EXPECT_EQ(u->x, 144);     // the edge of column 9

    // Far beyond the right side: marker 514 searched from the last column.
    u->x = 18 * 16 - 1;
    u->vx = 1;
    EXPECT_TRUE(unitWalkTiles(u, ctx(), 0, 0.5f));
    EXPECT_EQ(u->x, 12 * 16);
    // No other marker to its left: the search leaves the map and stops three cells on.
    ASSERT_TRUE(box.setMap("0 0 0 514\n"));
    u->x = 3 * 16 - 1;
    u->vx = 1;
    EXPECT_TRUE(unitWalkTiles(u, ctx(), 0, 0.5f));
    // The search from column 3 leaves the map at column -1, and three cells further is column -4.
    EXPECT_EQ(u->x, -4 * 16);
}

TEST_F(Toolkit, ScreenAndMapTests) {
    ASSERT_TRUE(box.setMap("0 0 0 0\n0 0 0 0\n")); // 64 x 32
    box.view.rect = {0, 0, 320, 240};
    vqFieldUnit* u = npcAt(0, 0);
    u->parts[0].frameW = 16;
    u->parts[0].frameH = 16;
    // With a 16-pixel frame, x -9 puts the right edge at -1, just out of view. Moving off screen
    // also needs more distance and a velocity pointing away, so -25 counts with vx -1 but not with
    // 1. The sides test covers the bottom too: y 49 under the 32-pixel map is off, while y -81
    // above it is not.
    const struct {
        float x, y, vx;
        bool offScreen, moving, offMap, offSides;
    } cases[] = {
        {40, 20, 0, false, false, false, false}, {-9, 20, -1, true, false, false, false},
        {-25, 20, -1, true, true, true, true},   {-25, 20, 1, true, false, true, true},
        {40, -81, 0, true, false, true, false},  {40, 49, 0, false, false, true, true},
    };
    for (const auto& c : cases) {
        u->x = c.x;
        u->y = c.y;
        u->vx = c.vx;
        EXPECT_EQ(isUnitOffScreen(u, ctx(), 0, 0), c.offScreen) << c.x << "," << c.y;
        EXPECT_EQ(isUnitMovingOffScreen(u, ctx()), c.moving) << c.x << "," << c.y;
        EXPECT_EQ(isUnitOffMap(u, ctx()), c.offMap) << c.x << "," << c.y;
        EXPECT_EQ(isUnitOffMapSides(u, ctx()), c.offSides) << c.x << "," << c.y;
    }
    u->x = -20;
    u->y = 100;
    u->act = 0;
    u->unitFlags = 0;
    // The frame's half width and the margin reach to -8 - 16 = -24, so -20 activates the unit and
    // -30 below does not.
    EXPECT_TRUE(unitActivateOnScreen(u, ctx())); // one cell of margin
    EXPECT_EQ(u->act, 1);
    EXPECT_TRUE(u->unitFlags & unitFlagActive);
    u->x = -30;
    EXPECT_FALSE(unitActivateOnScreen(u, ctx()));
}

TEST_F(Toolkit, DetectAndReadAhead) {
    ASSERT_TRUE(box.setMap("0 0 0 0\n5 6 7 8\n"));
    vqFieldUnit* u = npcAt(40, 24); // column 2, row 1
    // dx counts cells in the facing direction: 1 is column 3 when facing right and column 1 when
    // facing left. dy isn't mirrored.
    u->direction = 1;
    EXPECT_EQ(readUnitMapCell(u, ctx(), 1, 0), 8);
    u->direction = 0;
    EXPECT_EQ(readUnitMapCell(u, ctx(), 1, 0), 6);
    EXPECT_EQ(readUnitMapCell(u, ctx(), 0, -1), 0);
    // The player is 30 pixels to the left, inside two cells (32 pixels). Once the unit faces right
    // that side is behind it, so the player is found only when the behind range is 2 as well.
    player()->x = 40 - 30;
    player()->y = 24;
    EXPECT_TRUE(unitDetectPlayer(u, ctx(), 2, 1, 0, 1)) << "two cells ahead on the left";
    u->direction = 1;
    EXPECT_FALSE(unitDetectPlayer(u, ctx(), 2, 1, 0, 1));
    EXPECT_TRUE(unitDetectPlayer(u, ctx(), 2, 1, 2, 1));
}

TEST_F(Toolkit, SnapToFloorAndCeiling) {
    ASSERT_TRUE(box.setMap("1 1 1\n0 0 0\n0 0 0\n0 7 0\n1 1 1\n"));
    vqFieldUnit* u = npcAt(24, 24);
    u->cellMask = unitCellNpc;
    u->mapHalfH = 4;
    u->unitFlags = 0;
    // Without unitFlagOneWayFloor the search passes the 7 in row 3 and stops on row 4, whose top
    // is y 64. With the flag, row 3 counts as floor at y 48. mapHalfH is subtracted so that the
    // feet touch the surface.
    EXPECT_TRUE(unitSnapToFloor(u, ctx()));
    EXPECT_EQ(u->y, 64 - 4);
    u->y = 24;
    u->unitFlags = unitFlagOneWayFloor;
    EXPECT_TRUE(unitSnapToFloor(u, ctx()));
    EXPECT_EQ(u->y, 48 - 4);
    u->y = 40;
    EXPECT_TRUE(unitSnapToCeiling(u, ctx()));
    EXPECT_EQ(u->y, 16 + 4);
    // The box now spans x 4 to 36, that is columns 0 to 2, and the one-way flag is still set from
    // above.
    u->x = 20;
    u->mapHalfW = 16;
    u->y = 24;
    EXPECT_TRUE(unitSnapToFloorWide(u, ctx()));
    EXPECT_EQ(u->y, 48 - 4) << "the one-way cell under the box's second column";
}

TEST_F(Toolkit, MovementHelpers) {
    vqFieldUnit* u = npcAt(10, 10);
    u->vx = 2;
    u->vy = 4;
    // A hurt unit with this state moves at half speed, so (2, 4) adds (1, 2) to the position.
    u->stateFlags = unitStateHalfSpeedHurt;
    u->hurtTimer = 3;
    u->kindFlags = unitKindFlagMovingOffset;
    u->auxSpeed = 2;
    unitApplyVelocity(u);
    EXPECT_EQ(u->x, 11);
    EXPECT_EQ(u->y, 12);
    EXPECT_EQ(u->drawOffsetY, 1);

    vqFieldUnit goal{};
    goal.x = 12.5f;
    goal.y = 12;
    // From x 11 the first call covers one pixel and clears hurtTimer. The remaining half pixel is
    // less than that, so the second lands exactly on the goal and returns true.
    EXPECT_FALSE(unitMoveToward(u, &goal, 0, 0));
    EXPECT_EQ(u->x, 12);
    EXPECT_EQ(u->hurtTimer, 0);
    EXPECT_TRUE(unitMoveToward(u, &goal, 0, 0));
    EXPECT_EQ(u->x, 12.5f);

    // With no target set, the call fails and records an error instead of moving the unit.
    EXPECT_FALSE(unitApproachPlayer(u, 8));
    EXPECT_EQ(recorded(), "dstnmpc");
    vqFieldUnit* p = player();
    p->x = 30;
    p->direction = 1;
    u->target = p;
    u->x = 37.5f;
    u->contact = contactGround;
    EXPECT_TRUE(unitApproachPlayer(u, 8));
    // The goal lies 8 pixels in front of the player, who faces right: 30 + 8 = 38. On arrival the
    // unit turns left to face the player.
    EXPECT_EQ(u->x, 38);
    EXPECT_EQ(u->direction, 0);

    vqFieldUnit* child = npcAt(0, 0);
    child->parent = u;
    child->homeX = 5;
    child->homeY = -3;
    u->direction = 1;
    unitStickToParent(child);
    // homeX is an offset for a parent facing left, so it changes sign when the parent faces right.
    EXPECT_EQ(child->x, u->x - 5);
    EXPECT_EQ(child->direction, 1);
    u->serial = 1234;
    EXPECT_TRUE(unitFollowParent(child));
    EXPECT_EQ(child->serial, 1234);
    // A dead parent ends the link: the call returns false and clears the pointer, so the child
    // doesn't keep a reference to a slot that may be reused.
    u->lifeState = 0;
    EXPECT_FALSE(unitFollowParent(child));
    EXPECT_EQ(child->parent, nullptr);
}

TEST_F(Toolkit, SoundsNearTheViewAndHiddenUnlessDebug) {
    box.view.rect = {0, 0, 320, 240};
    // Sounds carry 48 pixels, three cells, past the view's edge: 368 is still heard and 369 is
    // not.
    vqFieldUnit* u = npcAt(320 + 48, 100);
    unitPlaySoundIfNear(u, ctx(), 33);
    u->x = 320 + 49;
    unitPlaySoundIfNear(u, ctx(), 34);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{"sound 33"});
    // The helper sets or clears the hidden bit on each call, so switching the debug option takes
    // effect at the next one.
    unitHideUnlessDebug(u, ctx(), 3);
    EXPECT_TRUE(u->drawFlags & unitDrawHidden);
    box.outside.debug[debugShowInfo] = true;
    unitHideUnlessDebug(u, ctx(), 3);
    EXPECT_FALSE(u->drawFlags & unitDrawHidden);
    EXPECT_EQ(u->parts[0].column, 3);
}

} // namespace
