// The walkers, pads and passages in the sandbox. Each case names the rule behind the values it
// expects.
#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Generic = UnitTest;

constexpr int bouncePad = 57, passThrough = 91, column = 81, crawlerEnemy = 41, wrapWalker = 77;

TEST_F(Generic, BouncePadBoostsAJumpOffIt) {
    vqFieldUnit* pad = place(bouncePad, 100, 100);
    // On the stub player (no clamp of vy): jumping off it at -2 leaves with -3.6.
    player()->x = 110, player()->y = 95, player()->vy = -2;
    pad->behaviour(pad, unitMsgStep, nullptr, ctx());
    EXPECT_FLOAT_EQ(player()->vy, -3.6f);
    EXPECT_TRUE(box.outside.called(soundLine(seBoost)));
    EXPECT_EQ(pad->act, 1);
    // Act 1 counts from the update it was entered in: back to act 0 in the 60th.
    for (int i = 0; i < 58; ++i) pad->behaviour(pad, unitMsgStep, nullptr, ctx());
    EXPECT_EQ(pad->act, 1);
    pad->behaviour(pad, unitMsgStep, nullptr, ctx());
    EXPECT_EQ(pad->act, 0);
    // Walking over it (vy 0), falling onto it (vy > 0) or beside it: nothing.
    const struct { float x, y, vy; } none[] = {{110, 95, 0}, {110, 95, 1}, {125, 95, -2}, {110, 83, -2}};
    for (const auto& c : none) {
        player()->x = c.x, player()->y = c.y, player()->vy = c.vy;
        pad->behaviour(pad, unitMsgStep, nullptr, ctx());
        EXPECT_FLOAT_EQ(player()->vy, c.vy);
        EXPECT_EQ(pad->act, 0);
    }
}

TEST_F(Generic, BouncePadOnTheRealPlayerIsUndoneByItsClamp) {
    // Npcs step before the player, whose jump takes 2 more and clamps vy to 2 either way in the
    // same update: the boost never lasts, and the player's clamp is kept.
    ASSERT_TRUE(box.resetPlayer(playerBehaviour));
    place(bouncePad, 100, 100);
    player()->x = 110, player()->y = 95, player()->vy = -2;
    player()->act = 3; // jumping, the button held
    vqInput input{};
    input.held = buttonJump;
    box.update(&input);
    EXPECT_TRUE(box.outside.called(soundLine(seBoost))) << "the pad did boost";
    EXPECT_FLOAT_EQ(player()->vy, -2);
}

TEST_F(Generic, PassThroughCarriesThePlayerAcrossAndLocksTheOthers) {
    vqFieldUnit* u = place(passThrough, 100, 100);
    EXPECT_EQ(u->direction, 0);
    player()->x = 60, player()->y = 100; // left of it
    for (int i = 0; i < 3; ++i) box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_FLOAT_EQ(u->x, 76) << "at the mouth on the player's side";
    player()->x = 78;
    player()->vx = 1;
    box.update();
    EXPECT_FLOAT_EQ(player()->x, 124) << "24 pixels right of its spawn point";
    EXPECT_FLOAT_EQ(player()->vx, 0);
    EXPECT_EQ(box.context.passThroughLock, 1);
    EXPECT_EQ(u->act, 10);
    // A second passage waits for the lock.
    vqFieldUnit* other = place(passThrough, 200, 100);
    for (int i = 0; i < 4; ++i) box.update();
    EXPECT_EQ(other->act, 20);
    // The first clears it once it has been free of the player for 20 updates (the update of the
    // player's last visit counts the first).
    player()->x = 300;
    for (int i = 0; i < 18; ++i) box.update();
    EXPECT_EQ(box.context.passThroughLock, 1);
    box.update();
    EXPECT_EQ(box.context.passThroughLock, 0);
    EXPECT_EQ(u->act, 0);
}

TEST_F(Generic, BlinkingColumnAndCrawlerEnemyCount) {
    vqFieldUnit* head = place(column, 50, 200, "col", 3);
    EXPECT_EQ(box.queue.count, 3) << "param 3: four pieces";
    box.update();
    int pieces = 0;
    for (int i = 0; i < box.npc.capacity; ++i)
        pieces += unitAlive(&box.npc.units[i]) && box.npc.units[i].typeId == 81;
    EXPECT_EQ(pieces, 4);
    unitRemove(head, ctx());
    box.update();
    pieces = 0;
    for (int i = 0; i < box.npc.capacity; ++i)
        pieces += unitAlive(&box.npc.units[i]) && box.npc.units[i].typeId == 81;
    EXPECT_EQ(pieces, 0) << "the segments go at their next step";

    box.enemies = {};
    place(crawlerEnemy, 10, 10);
    place(crawlerEnemy, 30, 10);
    EXPECT_EQ(box.enemies.total, 2);
    box.enemies.total = 10001;
    errorClear();
    place(crawlerEnemy, 50, 10);
    EXPECT_EQ(recorded(), "adcmp");
}

// The wrap walker and the bounce pad take init and touch without any effect, the pass-through
// takes touch so: a hurting unit that touches them neither hurts nor marks them, and stays as it
// was.
TEST_F(Generic, InitAndTouchHandledWithNoEffect) {
    const struct {
        const char* what;
        int type;
        bool init;
    } cases[] = {{"wrap walker", wrapWalker, true},
                 {"bounce pad", bouncePad, true},
                 {"pass-through", passThrough, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.npc.freeAll();
        vqFieldUnit* u = place(c.type, 100, 100);
        ASSERT_TRUE(unitAlive(u));
        u->maxLife = u->life = 3; // could be hurt
        vqFieldUnit* shot = npcAt(100, 100);
        ASSERT_TRUE(shot);
        shot->unitFlags |= unitFlagActive;
        shot->hitMask = unitHitTakesPart;
        shot->contactDamage = 1;
        shot->life = 2;
        const vqFieldUnit unitBefore = *u, shotBefore = *shot;
        EXPECT_TRUE(sendUnitTouch(u, shot, ctx()));
        EXPECT_EQ(std::memcmp(&unitBefore, u, sizeof *u), 0) << "life " << u->life << ", contact " << u->contact;
        EXPECT_EQ(std::memcmp(&shotBefore, shot, sizeof *shot), 0) << "shot life " << shot->life;
        if (c.init) {
            EXPECT_TRUE(sendUnitInit(u, ctx()));
            EXPECT_EQ(std::memcmp(&unitBefore, u, sizeof *u), 0);
        }
    }
}

TEST_F(Generic, WrapWalkerReentersFromTheOtherSide) {
    vqFieldUnit* u = place(wrapWalker, 10, 100);
    u->cellMask = 0;
    int n = 0;
    while (n < 100 && !(u->x > 300)) box.update(), ++n;
    EXPECT_FLOAT_EQ(u->x, 320 + 32 - 1) << "the view's right edge plus 32, then walking on";
}

} // namespace
