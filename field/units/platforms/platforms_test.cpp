// Platforms in the sandbox. Each case names the rule behind the values it expects.
#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Platforms = UnitTest;

constexpr int floatPlatform = 40, swingV = 23, swingH = 25, pillar = 126, sinking = 8, cycling = 56;

TEST_F(Platforms, SwingingLiftBobsAboutItsHomeAndHangsItsPart) {
    vqFieldUnit* u = place(swingV, 100, 100);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 261);
    EXPECT_FLOAT_EQ(box.queue.requests[0].y, 140) << "its part 40 below";
    EXPECT_EQ(box.queue.requests[0].parent, u);
    // Direction 0: vy -1.8; at home it is drawn back by 0.03 (subtracted when not below home).
    box.update();
    EXPECT_NEAR(u->vy, -1.83, 1e-4);
    EXPECT_NEAR(u->y, 100 - 1.83, 1e-4);
    box.update();
    EXPECT_NEAR(u->vy, -1.80, 1e-4) << "above home: drawn down";
    // It turns about 1.8 / 0.03 = 60 steps later and comes back below its home.
    float highest = u->y, lowest = u->y;
    for (int i = 0; i < 240; ++i) {
        box.update();
        highest = std::fmin(highest, u->y);
        lowest = std::fmax(lowest, u->y);
        EXPECT_LE(std::fabs(u->vy), 4.0f);
    }
    EXPECT_LT(highest, 100 - 40);
    EXPECT_GT(lowest, 100 + 20);
    // The part follows at its offset once on screen.
    vqFieldUnit* part = nullptr;
    for (int i = 0; i < box.npc.capacity; ++i)
        if (unitAlive(&box.npc.units[i]) && box.npc.units[i].typeId == 261) part = &box.npc.units[i];
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(part->y, u->y + 40, 6) << "follows at its offset (a step behind)";

    // The horizontal lift bobs on x.
    vqFieldUnit* h = place(swingH, 100, 50, nullptr, 0, 1);
    box.update();
    EXPECT_NEAR(h->x, 100 + 1.77, 1e-4);
    EXPECT_FLOAT_EQ(h->y, 50);
}

// The player stands only on active units: every platform's init sets its own flags and keeps the
// active bit the spawn gave it; so do the wall-turn walker and the test circle, solid units that
// are stood on like platforms.
TEST_F(Platforms, EveryPlatformStaysActiveThroughItsInit) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n"
                           "0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n1 1 1 1 1 1 1 1\n"));
    const struct {
        const char* what;
        int type;
    } cases[] = {{"floating platform", floatPlatform},
                 {"vertical swinging lift", swingV},
                 {"horizontal swinging lift", swingH},
                 {"moving pillar", pillar},
                 {"sinking platform", sinking},
                 {"horizontal rail lift", 32},
                 {"vertical rail lift", 33},
                 {"gondola", 69},
                 {"wall-turn walker", 18},
                 {"test circle", 286}};
    for (const auto& c : cases) {
        vqFieldUnit* u = place(c.type, 64, 40);
        ASSERT_TRUE(unitAlive(u)) << c.what;
        EXPECT_NE(u->unitFlags & unitFlagActive, 0) << c.what;
        EXPECT_NE(u->unitFlags & unitFlagSolid, 0) << c.what << ": its own flags set too";
    }
}

// The player dropped onto the wall-turn walker over an empty room lands on it and stays there;
// its floor is far below.
TEST_F(Platforms, ThePlayerStandsOnTheWalker) {
    std::string rows;
    for (int r = 0; r < 15; ++r) rows += "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    rows += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    ASSERT_TRUE(box.setMap(rows));
    ASSERT_TRUE(box.resetPlayer(playerBehaviour));
    vqFieldUnit* u = place(18, 128, 80);
    ASSERT_TRUE(unitAlive(u));
    u->vx = 0; // standing still here
    vqFieldUnit* p = player();
    p->x = u->x;
    p->y = u->y - float(u->mapHalfH + p->mapHalfH) - 4; // just above its top
    p->vx = p->vy = 0;
    for (int i = 0; i < 60; ++i) box.update();
    EXPECT_NEAR(p->y + p->mapHalfH, u->y - u->mapHalfH, 2) << "on its top, not on the floor";
    EXPECT_EQ(p->parent, u) << "riding it";
}

TEST_F(Platforms, FloatingPlatformDropsWhenItsPartIsDestroyed) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n"
                           "0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n1 1 1 1 1 1 1 1\n"));
    vqFieldUnit* u = place(floatPlatform, 64, 40);
    EXPECT_EQ(u->unitFlags, unitFlagOneWayTop | unitFlagArmoured | unitFlagSolid | unitFlagActive)
        << "active, so the player can stand on it";
    box.update(); // the part is made
    vqFieldUnit* part = nullptr;
    for (int i = 0; i < box.npc.capacity; ++i)
        if (unitAlive(&box.npc.units[i]) && box.npc.units[i].typeId == 261) part = &box.npc.units[i];
    ASSERT_NE(part, nullptr);
    part->act = unitActDying; // destroyed
    box.update();
    EXPECT_FALSE(unitAlive(part));
    EXPECT_EQ(u->childCount, 1);
    box.update();
    EXPECT_EQ(u->act, 1);
    player()->x = 64, player()->y = 100; // below it
    box.update();
    EXPECT_EQ(u->contactDamage, 100) << "hurts the player below it";
    int n = 0;
    while (u->act == 1 && n < 200) box.update(), ++n;
    EXPECT_EQ(u->act, 2) << "landed";
    EXPECT_TRUE(box.outside.called(soundLine(seDestroy2)));
}

TEST_F(Platforms, PillarRequestsItsPartOnlyWhenNamedOne) {
    place(pillar, 100, 100, "2", 2);
    EXPECT_EQ(box.queue.count, 0);
    vqFieldUnit* u = place(pillar, 100, 100, "1", 1, 1);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 262);
    EXPECT_FLOAT_EQ(box.queue.requests[0].x, 124) << "1.5 cells to its side";
    EXPECT_FLOAT_EQ(u->vy, 1.3f) << "param 1: limit 1.3, downward for direction 1";
}

TEST_F(Platforms, CyclingPlatformShowsUpAfterItsCount) {
    vqFieldUnit* u = place(cycling, 50, 50, nullptr, 1);
    EXPECT_EQ(u->actTimer, -10);
    box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_NE(u->drawFlags & unitDrawHidden, 0);
    EXPECT_FLOAT_EQ(u->y, 54);
    for (int i = 0; i < 69; ++i) box.update();
    EXPECT_EQ(u->act, 1);
    box.update(); // counted from -10 up to 60
    EXPECT_EQ(u->act, 2);
    EXPECT_EQ(u->drawFlags & unitDrawHidden, 0);
    EXPECT_NE(u->unitFlags & unitFlagActive, 0);
}

TEST_F(Platforms, SinkingPlatformSinksUnderThePlayerAndComesBack) {
    vqFieldUnit* u = place(sinking, 100, 100);
    u->stateFlags &= ~unitStateBehaviour; // over bare water
    EXPECT_FLOAT_EQ(u->homeY, 98);
    player()->parent = u;
    player()->contact = player()->prevContact = contactGround;
    u->behaviour(u, unitMsgStep, nullptr, ctx());
    EXPECT_NEAR(u->y, 98 + 2 * 0.96, 1e-4);
    player()->parent = nullptr;
    for (int i = 0; i < 400; ++i) u->behaviour(u, unitMsgStep, nullptr, ctx());
    EXPECT_FLOAT_EQ(u->y, 98) << "settled at home";
    EXPECT_FLOAT_EQ(u->vy, 0);
}

TEST_F(Platforms, RailLiftRestsOverItsTrackAndPausesAtAStop) {
    // Solid 1 on rows 0 and 5 of column 1: from row 2 the free run ends at row 4.
    ASSERT_TRUE(box.setMap("0 1 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 1 0\n"));
    vqFieldUnit* u = place(33, 24, 40);
    EXPECT_FLOAT_EQ(u->homeY, 4 * 16 + 8);
    EXPECT_FLOAT_EQ(u->vy, -1);
    u->contact = contactTop; // blocked ahead while rising
    u->behaviour(u, unitMsgStep, nullptr, ctx());
    EXPECT_EQ(u->act, 1);
    EXPECT_FLOAT_EQ(u->vy, 0);
    u->contact = 0;
    for (int i = 0; i < 59; ++i) u->behaviour(u, unitMsgStep, nullptr, ctx());
    EXPECT_EQ(u->act, 1);
    u->behaviour(u, unitMsgStep, nullptr, ctx());
    EXPECT_EQ(u->act, 0);
    EXPECT_FLOAT_EQ(u->vy, 1) << "back the way it came after 60 steps";
}

TEST_F(Platforms, GondolaActNamesEndModeAndMove) {
    ASSERT_TRUE(box.setMap("0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n"));
    vqFieldUnit* g = place(69, 24, 56, "gondola");
    g->pose = 4;
    // An unknown name: the pose is cleared, then the default act by name ("3" gives act 30).
    EXPECT_TRUE(tellAct(g, "3"));
    EXPECT_EQ(g->pose, 0);
    errorClear();
    box.update(); // act 30 finds no 515 or 516 marker in its column
    EXPECT_EQ(recorded(), "gond");
    EXPECT_EQ(g->act, 33);
    // "up-mid" after "up-end" keeps end mode: it arrives from below and stops at home.
    ASSERT_TRUE(tellAct(g, "up-end"));
    ASSERT_TRUE(tellAct(g, "up-mid"));
    g->homeY = 56;
    box.update();
    EXPECT_FLOAT_EQ(g->y, 8 * 16 + 6 - 4) << "from the map's bottom + 6, rising at 4";
    int n = 0;
    while (g->act == 16 && n < 300) box.update(), ++n;
    EXPECT_EQ(g->act, 17);
    EXPECT_FLOAT_EQ(g->y, 56);
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(g->act, 0);
    EXPECT_EQ(g->pose, 4);
}

} // namespace
