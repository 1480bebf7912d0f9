// The room's incidental units in the sandbox. Each case names the rule behind the values it
// expects.
#include "field/units/test_units.h"

#include "ui/screen/sound_slots.h"

#include <string>
#include <vector>

namespace {

using Effects = UnitTest;

constexpr int healPickup = 256, debris = 259, bubble = 260, drip = 22, snowset = 87, dissolver = 110;

TEST_F(Effects, APickupCannotBeCollectedInItsFirstTenSteps) {
    player()->x = 100, player()->y = 100;
    vqFieldUnit* u = place(healPickup, 100, 100);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    // Nine steps leave actTimer at 9, one short of the 10 pickupStep waits for, though the player
    // stands on the pickup throughout.
    for (int i = 0; i < 9; ++i) box.update();
    EXPECT_TRUE(unitAlive(u)) << "inactive: the player on it takes nothing";
    box.update();
    EXPECT_EQ(u->act, 1);
    box.update(); // active from its tenth step: collected by the touch
    EXPECT_FALSE(unitAlive(u));
}

TEST_F(Effects, SnowSetterQueuesItsDriftersOnce) {
    vqFieldUnit* u = place(snowset, 320, 40, nullptr, 21, 1);
    box.update();
    ASSERT_EQ(box.queue.count, 20) << "x 320 / cell height 16";
    for (int i = 0; i < box.queue.count; ++i) {
        const vqSpawnRequest& q = box.queue.requests[i];
        EXPECT_EQ(q.kind, unitKindPtc);
        EXPECT_EQ(q.typeId, 1);
        EXPECT_EQ(q.param, 21);
        EXPECT_EQ(q.direction, 1);
        EXPECT_EQ(q.parent, u);
    }
    // This update turns the 20 requests into live particles, while the setter, now in act 1,
    // queues no second batch.
    box.update();
    EXPECT_EQ(box.queue.count, 0) << "never again while it lives";
    EXPECT_EQ(box.ptc.liveCount(), 20);
}

TEST_F(Effects, DebrisInWaterLastsFourCountedSteps) {
    box.map.resize(20, 20);                                // inside the map: not removed as fallen below it
    vqFieldUnit* u = place(debris, 100, 100, nullptr, 64); // thrown downward
    // With no parent the throw is 2.5 times the angle vector alone; 64 is a quarter turn of 256,
    // so all of it goes into vy.
    EXPECT_FLOAT_EQ(u->vy, 2.5f);
    // Sides of 0 and an unchanged position hold the debris in place, so no side contact or fall
    // ends it early.
    vqPushOut stay{100, 100, nullptr, 0};
    for (int n = 1; n <= 4; ++n) {
        // Contact is set by hand and the handlers are called directly: a step with vy above 0 adds
        // one to actTimer, and the push-out removes the unit once that passes 4.
        u->contact = contactWater;
        u->behaviour(u, unitMsgStep, nullptr, ctx());
        u->behaviour(u, unitMsgPushOut, &stay, ctx());
        EXPECT_TRUE(unitAlive(u)) << n;
    }
    u->contact = contactWater;
    u->behaviour(u, unitMsgStep, nullptr, ctx());
    u->behaviour(u, unitMsgPushOut, &stay, ctx());
    EXPECT_FALSE(unitAlive(u)) << "the fifth counted step";
    // Any side contact removes it at once.
    u = place(debris, 100, 100);
    vqPushOut wall{100, 100, nullptr, contactLeft};
    u->behaviour(u, unitMsgPushOut, &wall, ctx());
    EXPECT_FALSE(unitAlive(u));
}

TEST_F(Effects, DripGathersFallsAndStartsAgain) {
    // With cells of 16 pixels the floor row starts at y 64.
    ASSERT_TRUE(box.setMap("0 0 0\n0 0 0\n0 0 0\n0 0 0\n1 1 1\n"));
    vqFieldUnit* u = place(drip, 24, 24, nullptr, 1, 1);
    EXPECT_FLOAT_EQ(u->y, 16) << "8 pixels higher";
    EXPECT_NE(u->drawFlags & unitDrawHidden, 0);
    // Param 1 gives a wait of 10: ten steps count it down to 0 and the eleventh changes the act.
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(u->act, 0);
    box.update(); // the wait of param x 10 is over
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(u->drawFlags & unitDrawHidden, 0);
    for (int i = 0; i < 60; ++i) box.update();
    EXPECT_EQ(u->act, 2);
    int n = 0;
    while (u->act == 2 && n < 100) box.update(), ++n;
    EXPECT_EQ(u->act, 3) << "landed on the floor";
    EXPECT_TRUE(box.outside.called(soundLine(seBubbleS)));
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(u->act, 4);
    box.update();
    EXPECT_EQ(u->act, 0);
    EXPECT_FLOAT_EQ(u->y, 16) << "back home";
    // The new wait is a draw below 120 plus 120, so 120 to 239 steps, no longer param x 10.
    EXPECT_GE(u->actTimer, 120);
    EXPECT_LT(u->actTimer, 240);
}

TEST_F(Effects, BubbleRisesWhileWaterIsAbove) {
    ASSERT_TRUE(box.setMap("0 0 0\n1024 1024 1024\n1024 1024 1024\n1024 1024 1024\n"));
    vqFieldUnit* u = place(bubble, 24, 56);
    u->cellMask = 0;
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_FLOAT_EQ(u->y, 46) << "one pixel a step";
    // At y 32 the cell above, read at y 16, is still water, so it rises to 31; there it reads y
    // 15, in the air row, and is removed.
    int n = 0;
    while (unitAlive(u) && n < 100) box.update(), ++n;
    EXPECT_LE(u->y, 32 + 1) << "gone once the cell above it holds air";
}

TEST_F(Effects, CoverDissolverActNames) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0 0 0 0 0 0\n"));
    vqFieldUnit* u = place(dissolver, 80, 8, nullptr, 0, 1);
    EXPECT_EQ(u->act, 10);
    EXPECT_NE(u->unitFlags & unitFlagSolidBlock, 0);
    // The kind row's 32 is replaced by the full height of the view.
    EXPECT_EQ(u->boxHalfH, 240);
    const struct {
        const char* name;
        int act, period;
        bool hidden, solid;
    } cases[] = {{"hide", 0, 0, true, false},
                 {"show", 10, 60, false, true},
                 {"go2", 20, 30, false, false},
                 {"back", 30, 60, false, false},
                 {"stop", 10, 60, false, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tellAct(u, c.name));
        EXPECT_EQ(u->act, c.act) << c.name;
        EXPECT_EQ(u->counter, c.period) << c.name;
        EXPECT_EQ((u->drawFlags & unitDrawHidden) != 0, c.hidden) << c.name;
        EXPECT_EQ((u->unitFlags & unitFlagSolidBlock) != 0, c.solid) << c.name;
    }
    tellAct(u, "left");
    EXPECT_FLOAT_EQ(u->x, -56);
    tellAct(u, "right");
    // Ten cells are 160 pixels wide, and "right" adds 2.5 cells, 40.
    EXPECT_FLOAT_EQ(u->x, 160 + 40);
    // "go2": one cell forward (right, direction 1) every 30 steps.
    tellAct(u, "go2");
    // Sixty steps at a period of 30 make two moves of 16 pixels from the 200 that "right" left.
    for (int i = 0; i < 60; ++i) box.update();
    EXPECT_FLOAT_EQ(u->x, 200 + 32);
}

} // namespace
