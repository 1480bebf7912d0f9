/*
 * Runs the damage, death, drop, life and contact functions on units placed in the sandbox and
 * compares the results with expected values. A test sets fields directly, makes the call, then
 * reads three things: the unit's fields, the spawn requests in box.queue, and the text log of
 * outside calls. Reading the log with box.outside.take() also empties it, so a take() whose result
 * is unused throws away what the setup logged. The contact tests also swap in a player behaviour
 * that records the messages sent to the player.
 */
#include "field/units/damage.h"

#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <cstring>
#include <vector>

namespace {

using Damage = UnitTest;

// The rows fix three rules. Damage that leaves life restarts hurtTimer at 30 from 0 and at 31 from
// 4, while 30 and 31 stay as they are. Amount 0 changes neither life nor timer but still plays the
// hurt sound. A first death stops life at 0 (2 - 3 gives 0), but a unit already in unitActDying
// goes on down, 3 - 5 = -2, without a sound.
TEST_F(Damage, DamageTable) {
    // Class 5: hurt sound blk_dmg, death sound blk_dead, death particle 28.
    const struct {
        int32_t amount;
        int16_t life;
        uint8_t timer, act;
        int16_t lifeAfter;
        uint8_t timerAfter, actAfter;
        std::vector<std::string> marks;
    } cases[] = {
        {1, 3, 0, 0, 2, 30, 0, {soundLine(seBlkDmg)}},
        {1, 3, 31, 0, 2, 31, 0, {soundLine(seBlkDmg)}}, // the blink keeps its phase
        {1, 3, 30, 0, 2, 30, 0, {soundLine(seBlkDmg)}},
        {1, 3, 4, 0, 2, 31, 0, {soundLine(seBlkDmg)}},
        {0, 3, 7, 0, 3, 7, 0, {soundLine(seBlkDmg)}},
        {3, 2, 0, 0, 0, 0, unitActDying, {soundLine(seBlkDead)}}, // dying: the death sound, no hurt sound
        {5, 3, 0, unitActDying, -2, 30, unitActDying, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount * 100 + c.life);
        // Each row gets a new unit, so no timer, act or life carries over from the row before.
        box.npc.freeAll();
        vqFieldUnit* u = npcAt(50, 50);
        u->damageClass = 5;
        u->life = c.life;
        u->maxLife = 3;
        u->hurtTimer = c.timer;
        u->act = c.act;
        // Empties the log so that the comparison below sees only what unitTakeDamage caused.
        box.outside.take();
        unitTakeDamage(u, ctx(), 1.5f, c.amount);
        EXPECT_EQ(u->life, c.lifeAfter);
        EXPECT_EQ(u->hurtTimer, c.timerAfter);
        EXPECT_EQ(u->act, c.actAfter);
        EXPECT_EQ(box.outside.take(), c.marks);
        // The push speed is stored in every row, also for amount 0 and for a unit that is already
        // dying.
        EXPECT_EQ(u->hitPush, 1.5f);
    }
}

// Dying removes what lets others interact with the unit: pushing apart, blocking, stomping,
// talking, touch events and contact damage. unitFlagSolid and an interaction already marked as
// started must survive, so both are set beforehand. The push argument ends up in auxSpeed.
TEST_F(Damage, StartDyingClearsWhatALivingUnitHas) {
    vqFieldUnit* u = npcAt(50, 50);
    u->damageClass = 7;
    u->unitFlags = unitFlagPushApart | unitFlagSolidBlock | unitFlagActive | unitFlagSolid;
    u->stateFlags = unitStateStompable | unitStateHalfSpeedHurt;
    u->interaction = unitInteractTalk | unitInteractTouchEvent | unitInteractStarted;
    u->contactDamage = 2;
    unitStartDying(u, ctx(), -2);
    EXPECT_EQ(u->act, unitActDying);
    EXPECT_EQ(u->unitFlags, unitFlagSolid);
    EXPECT_EQ(u->stateFlags, 0);
    EXPECT_EQ(u->interaction, unitInteractStarted);
    EXPECT_EQ(u->contactDamage, 0);
    EXPECT_EQ(u->auxSpeed, -2);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seBblDead)});
}

// Claims only the hit message and raises life while the damage is still being handled; other
// messages return false as not handled.
bool restoreOnHit(vqFieldUnit* u, int message, void*, vqFieldContext*) {
    if (message != unitMsgHit) return false;
    u->life = 5;
    return true;
}

// Life is judged after the hit message has been answered. 2 - 3 would kill, but the behaviour sets
// 5, so the unit keeps act 0 and plays the hurt sound, not the death sound. The 5 is also not cut
// down to the maxLife of 2.
TEST_F(Damage, HitMayRestoreLife) {
    vqFieldUnit* u = npcAt(50, 50, restoreOnHit);
    u->damageClass = 5;
    u->life = u->maxLife = 2;
    unitTakeDamage(u, ctx(), 0, 3);
    EXPECT_EQ(u->life, 5);
    EXPECT_EQ(u->act, 0);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seBlkDmg)});
}

TEST_F(Damage, Chains) {
    vqFieldUnit* owner = npcAt(0, 0);
    vqFieldUnit* part = npcAt(0, 0);
    part->kindFlags = unitKindFlagPart;
    part->parent = owner;
    // A maxLife of 0 marks a unit that cannot be damaged, which is why the first call returns
    // false although the amount is 1.
    owner->life = owner->maxLife = 0;
    EXPECT_FALSE(unitTakeDamageChain(part, ctx(), 0, 1)) << "an owner without max life ignores damage";
    owner->life = owner->maxLife = 5;
    EXPECT_FALSE(unitTakeDamageChain(part, ctx(), 0, 0));
    EXPECT_TRUE(unitTakeDamageChain(part, ctx(), 0, 2));
    EXPECT_EQ(owner->life, 3);
    // The part has no maxLife of its own yet, so the hit went to the owner alone: 5 - 2 = 3 there,
    // and the part stays at 0.
    EXPECT_EQ(part->life, 0);
    // With a life of its own the part pays as well as the owner. One hit of 1 takes the owner from
    // 3 to 2 and the part from 4 to 3.
    part->life = part->maxLife = 4;
    EXPECT_TRUE(unitTakeDamageChain(part, ctx(), 0, 1));
    EXPECT_EQ(owner->life, 2);
    EXPECT_EQ(part->life, 3);
}

TEST_F(Damage, DyingOperations) {
    vqFieldUnit* u = npcAt(50, 60);
    u->damageClass = 5;
    // With remove set, the call frees the unit at once, marks the death as done and queues the
    // class 5 particle at the unit's position.
    EXPECT_TRUE(unitDieNow(u, ctx(), true));
    EXPECT_FALSE(unitAlive(u));
    EXPECT_TRUE(u->lifeState & unitLifeDeathDone);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 28);
    EXPECT_EQ(box.queue.requests[0].x, 50);

    box.queue.clear();
    u = npcAt(50, 60);
    u->damageClass = 5;
    // The hidden flag is what suppresses the particle here; the class is still 5, which has one.
    u->drawFlags = unitDrawHidden;
    EXPECT_FALSE(unitDieNow(u, ctx(), false)) << "only the drop roll, which drops nothing";
    EXPECT_TRUE(unitAlive(u));
    EXPECT_EQ(box.queue.count, 0) << "a hidden unit leaves no particle";

    // Row 4 and column 2 are values that unitDieOnce has to overwrite, so the reset to row 1,
    // column 0 can be seen.
    u->parts[0].row = 4;
    u->parts[0].column = 2;
    // Returns true only on the call that moves actStep from 0 to 1, so a behaviour can hang its
    // one-time death effects on the result.
    EXPECT_TRUE(unitDieOnce(u, ctx()));
    EXPECT_EQ(u->actStep, 1);
    EXPECT_EQ(u->parts[0].row, 1);
    EXPECT_EQ(u->parts[0].column, 0);
    EXPECT_FALSE(unitDieOnce(u, ctx()));
    // From step 2 on the sprite belongs to the behaviour: row 4 must stay as it was set.
    u->actStep = 2;
    u->parts[0].row = 4;
    EXPECT_FALSE(unitDieOnce(u, ctx()));
    EXPECT_EQ(u->parts[0].row, 4);

    // The delay counts in actTimer, so it has to start from 0. The first 40 calls return false
    // while showing row 3 and holding the unit still; the 41st returns true and frees it.
    u->actTimer = 0;
    u->vx = 3;
    for (int i = 0; i < 40; ++i) ASSERT_FALSE(unitDieAfterDelay(u, ctx(), 3)) << i;
    EXPECT_EQ(u->parts[0].row, 3);
    EXPECT_EQ(u->vx, 0);
    EXPECT_TRUE(unitDieAfterDelay(u, ctx(), 3));
    EXPECT_FALSE(unitAlive(u));
}

// pendingEventUnit points into the unit pool, and the slot is free again as soon as the unit is
// removed. The name therefore has to be kept apart from the unit at the moment of death.
TEST_F(Damage, ThePendingDeathEventKeepsItsName) {
    vqFieldUnit* boss = npcAt(50, 60);
    copyUnitName(boss->name, "boss");
    boss->interaction = unitInteractDeathEvent;
    unitDieNow(boss, ctx(), true);
    EXPECT_EQ(box.context.pendingEventUnit, boss);
    // The next drain reuses the freed slot before the event starts.
    box.queue.clear();
    // The new unit lands in the boss's slot, which the assertion below confirms. Reading the name
    // through the pointer would now give "crate".
    vqFieldUnit* reuse = box.spawn(unitKindNpc, 1, 0, 0, "crate");
    ASSERT_EQ(reuse, boss);
    box.outside.take();
    // Passing the event starts the section under the old name and clears the pointer, so it cannot
    // start a second time.
    unitPassPendingEvent(ctx());
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{"section boss 2 -"});
    EXPECT_EQ(box.context.pendingEventUnit, nullptr);
}

// Type 1 queues npc 256 and reports a drop when the roll hits with value 1. Type 53 queues the
// same npc two pixels higher, 30 - 2 = 28, yet returns false, so the return value does not tell
// whether something was queued.
TEST_F(Damage, DropRolls) {
    const struct {
        int16_t typeId;
        uint8_t hit, value;
        bool dropped;
        int queued; // type id of the queued npc, 0 none
        float dy;
    } cases[] = {
        {1, 1, 1, true, 256, 0},    {1, 0, 1, false, 0, 0}, // no hit: the value bag is not read
        {1, 1, 0, false, 0, 0}, // the player does not answer the drop query: no pickup
        {53, 1, 0, false, 256, -2}, {53, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeId * 100 + c.hit * 10 + c.value);
        box.queue.clear();
        box.outside.bagAnswers = {{c.hit, c.value}};
        // Rewinds the prepared answers, so each row reads its own first one.
        box.outside.nextBagAnswer = 0;
        vqFieldUnit u{};
        u.typeId = c.typeId;
        u.x = 40;
        u.y = 30;
        u.dropBag = 2;
        EXPECT_EQ(unitDropPickup(&u, ctx()), c.dropped);
        if (c.queued) {
            ASSERT_EQ(box.queue.count, 1);
            EXPECT_EQ(box.queue.requests[0].typeId, c.queued);
            EXPECT_EQ(box.queue.requests[0].y, 30 + c.dy);
        } else {
            EXPECT_EQ(box.queue.count, 0);
        }
        // Each row asks the bag exactly once, with the unit's dropBag of 2 as the argument,
        // whether or not anything drops.
        EXPECT_EQ(box.outside.take(), std::vector<std::string>{"randbyte 2"});
    }
}

// Answers yes to the drop query alone and leaves the rest to the sandbox player, so the player
// otherwise acts as usual.
bool answersDropQuery(vqFieldUnit* u, int message, void* argument, vqFieldContext* context) {
    if (message == unitMsgDropQuery) return true;
    return sandboxPlayerStub(u, message, argument, context);
}

TEST_F(Damage, APlayerAnsweringTheDropQueryGetsPickupsInRoomsWithoutDots) {
    player()->behaviour = answersDropQuery;
    vqFieldUnit u{};
    u.typeId = 1;
    u.dropBag = 1;
    // One answer for each of the two calls, both a hit with value 0, so the dot total is the only
    // difference between them.
    box.outside.bagAnswers = {{1, 0}, {1, 0}};
    EXPECT_TRUE(unitDropPickup(&u, ctx()));
    EXPECT_EQ(box.queue.requests[0].typeId, 257);
    // With dots in the room the same roll and the same player give no pickup.
    box.dots.total = 4;
    EXPECT_FALSE(unitDropPickup(&u, ctx()));
}

TEST_F(Damage, LifeSettersWithIntegers) {
    vqFieldUnit* p = player();
    // The fields are value, lowest, highest and a linked integer whose value is a further upper
    // limit. Life may reach 99 by its own range, but the link holds it to the current maximum: 3 +
    // 4 = 7 becomes 5.
    vqUnitInteger maxLife{5, 1, 8, nullptr};
    vqUnitInteger life{3, 0, 99, &maxLife};
    p->lifeInteger = &life;
    p->maxLifeInteger = &maxLife;
    unitAddLife(p, 4);
    EXPECT_EQ(life.value, 5) << "the linked maximum";
    unitSetLife(p, -3);
    EXPECT_EQ(life.value, 0);
    // The maximum obeys its own range too: 20 is cut to 8.
    unitSetMaxLife(p, 20);
    EXPECT_EQ(maxLife.value, 8);
    // Fills life up to the current maximum, here from 0 to 8.
    unitApplyInvulnerable(p);
    EXPECT_EQ(life.value, 8);
    EXPECT_EQ(unitLifeValue(p), 8);
    // Other kinds are left alone.
    vqFieldUnit* u = npcAt(0, 0);
    u->life = 2;
    u->maxLife = 9;
    unitApplyInvulnerable(u);
    unitSetLife(u, 7);
    EXPECT_EQ(u->life, 2);
}

// Without bound integers the same limits apply to the unit's own fields: 9 is cut to the maximum
// 4, and 4 - 6 stops at 0. Lowering the maximum from 6 to 2 pulls life down with it.
TEST_F(Damage, LifeSettersOnTheUnit) {
    vqFieldUnit* p = player();
    p->maxLife = 4;
    unitSetLife(p, 9);
    EXPECT_EQ(p->life, 4);
    unitAddLife(p, -6);
    EXPECT_EQ(p->life, 0);
    unitSetMaxLife(p, 6);
    unitApplyInvulnerable(p);
    EXPECT_EQ(p->life, 6);
    unitSetMaxLife(p, 2);
    EXPECT_EQ(p->life, 2);
}

TEST_F(Damage, LowLifeBlinksEverySixtiethStep) {
    vqFieldUnit* p = player();
    p->life = 1;
    p->maxLife = 3;
    // 59 steps must leave the timer alone; the sixtieth, made separately below, sets it to 4.
    for (int i = 1; i < 60; ++i) playerRunCommonStep(p, ctx());
    EXPECT_EQ(p->hurtTimer, 0);
    playerRunCommonStep(p, ctx());
    EXPECT_EQ(p->hurtTimer, 4);
}

TEST_F(Damage, ClampToTheMapOrTheView) {
    ASSERT_TRUE(box.setMap("0 0 0 0\n")); // 64 pixels wide
    vqFieldUnit* p = player();
    // View mode 1 limits x to the map, from 0 to 64. The unit's x itself is limited, not the edge
    // of its box, and the speed is reversed and scaled: -5 becomes 5 x 0.2 = 1.
    box.context.viewMode = 1;
    p->x = -3;
    p->vx = -5;
    EXPECT_TRUE(unitClampToBounds(p, ctx(), 0.2f));
    EXPECT_EQ(p->x, 0);
    EXPECT_FLOAT_EQ(p->vx, 1.0f);
    EXPECT_TRUE(p->contact & contactLeft);
    // View mode 2 limits x to the view instead. Its right edge is 100 + 320 = 420, so 500 is
    // pulled back there and the speed 3 becomes -0.6.
    box.view.rect = {100, 0, 320, 240};
    box.view.speedX = 2;
    box.context.viewMode = 2;
    p->x = 500;
    p->vx = 3;
    EXPECT_TRUE(unitClampToBounds(p, ctx(), 0.2f));
    EXPECT_EQ(p->x, 420);
    EXPECT_FLOAT_EQ(p->vx, -0.6f);
    box.context.viewMode = 1;
    p->x = 70;
    p->vx = 4;
    unitClampToBounds(p, ctx(), 0.2f);
    EXPECT_FLOAT_EQ(p->vx, -0.8f) << "lowered to at most the camera speed";
    // View mode 0 has no bounds, so even x = -50 returns false.
    box.context.viewMode = 0;
    p->x = -50;
    EXPECT_FALSE(unitClampToBounds(p, ctx(), 0.2f));
}

TEST_F(Damage, HazardBelowTheFeet) {
    // Cells are 16 pixels wide, so 777 covers x 16 to 31 and y 32 to 47. The read at y 34 falls
    // into that row, and x 24 is the middle of the cell.
    ASSERT_TRUE(box.setMap("0 0 0\n0 0 0\n0 777 0\n"));
    vqFieldUnit* p = player();
    p->x = 24;
    p->y = 20; // feet at 32, the cells read at 34
    p->contact = contactGround;
    EXPECT_TRUE(unitCheckHazardBelow(p, ctx()));
    EXPECT_TRUE(p->contact & contactHazard);
    // Only the right-hand neighbour differs from the first map, and that is enough to cancel the
    // hazard. Contact is set anew because the first call left contactHazard in it.
    ASSERT_TRUE(box.setMap("0 0 0\n0 0 0\n0 777 1\n"));
    p->contact = contactGround;
    EXPECT_FALSE(unitCheckHazardBelow(p, ctx()));
}

// The player resolving a touch.
class Contact : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        p = player();
        p->behaviour = recordingPlayer;
        p->x = 100;
        p->y = 100;
        messages.clear();
    }
    // Step messages are left out so that the list holds only what a contact sends. The list is
    // static because a behaviour is a plain function without access to the fixture, and SetUp
    // clears it for that reason.
    static bool recordingPlayer(vqFieldUnit* u, int message, void* argument, vqFieldContext* context) {
        if (message != unitMsgStep) messages.push_back({message, unitArgInt(argument)});
        return sandboxPlayerStub(u, message, argument, context);
    }
    vqFieldUnit* other(float x, float y, const char* name = nullptr) {
        vqFieldUnit* u = npcAt(x, y);
        copyUnitName(u->name, name);
        return u;
    }
    static std::vector<std::pair<int, intptr_t>> messages;
    vqFieldUnit* p = nullptr;
};
std::vector<std::pair<int, intptr_t>> Contact::messages;

TEST_F(Contact, StompOncePerTenSteps) {
    vqFieldUnit* u = other(100, 115);
    u->stateFlags = unitStateStompable;
    u->life = u->maxLife = 3;
    u->damageClass = 5;
    p->vy = 1;
    playerResolveContact(p, u, ctx());
    EXPECT_EQ(u->life, 2);
    EXPECT_EQ(u->stompTimer, 10);
    EXPECT_EQ(p->vy, -2);
    EXPECT_EQ(u->touchedSides, touchedTop | touchedFromAbove);
    EXPECT_EQ(box.outside.take(),
              (std::vector<std::string>{soundLine(seMpcTread), soundLine(seMpcLand), soundLine(seBlkDmg)}));
    EXPECT_EQ(box.queue.count, 2); // the corner particles
    // Each pool step lowers stompTimer by one. After nine it stands at 1 and the touches do no
    // damage; the tenth brings it to 0 and the next touch counts again.
    for (int step = 0; step < 9; ++step) {
        box.npc.step(ctx(), nullptr);
        playerResolveContact(p, u, ctx());
    }
    EXPECT_EQ(u->life, 2);
    box.npc.step(ctx(), nullptr);
    EXPECT_EQ(u->stompTimer, 0);
    playerResolveContact(p, u, ctx());
    EXPECT_EQ(u->life, 1);
    // A stomp is no contact damage.
    u->contactDamage = 1;
    u->stompTimer = 0;
    playerResolveContact(p, u, ctx());
    EXPECT_TRUE(messages.empty());
}

// Direction 0 hurts a player on the left, direction 1 one on the right. The height limit is the
// unit's top plus 6: 100 - 8 + 6 = 98. At dy -16 the feet are at 96 and pass over; at dy -14 they
// are at exactly 98 and the player is hurt.
TEST_F(Contact, OneSidedDamage) {
    const struct {
        float dx, dy;
        int direction;
        bool hurt;
    } cases[] = {
        {-5, 0, 0, true},   {5, 0, 0, false},    {5, 0, 1, true},
        {-5, 0, 1, false},  {-5, -16, 0, false}, // the player's feet above the unit's top + 6
        {-5, -14, 0, true},
    };
    for (const auto& c : cases) {
        messages.clear();
        box.npc.freeAll();
        vqFieldUnit* u = other(100, 100);
        u->stateFlags = unitStateOneSided;
        u->contactDamage = 1;
        u->direction = c.direction;
        u->boxHalfH = 8;
        p->x = 100 + c.dx;
        p->y = 100 + c.dy; // the player's feet at y + 12
        // A running hurt timer blocks contact damage, so it is cleared for each row.
        p->hurtTimer = 0;
        playerResolveContact(p, u, ctx());
        EXPECT_EQ(!messages.empty(), c.hurt) << c.dx << "," << c.dy << " facing " << c.direction;
    }
}

// Either a running hurt timer or unitStateNoContact is enough to hold the message back. With both
// gone it arrives once and carries the unit's contactDamage.
TEST_F(Contact, NoContactStateAndTheHurtTimer) {
    vqFieldUnit* u = other(100, 100);
    u->contactDamage = 2;
    p->hurtTimer = 3;
    playerResolveContact(p, u, ctx());
    EXPECT_TRUE(messages.empty());
    p->hurtTimer = 0;
    p->stateFlags |= unitStateNoContact;
    playerResolveContact(p, u, ctx());
    EXPECT_TRUE(messages.empty());
    p->stateFlags &= ~unitStateNoContact;
    playerResolveContact(p, u, ctx());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::pair<int, intptr_t>{unitMsgHurt, 2}));
}

TEST_F(Contact, PickupsAndTheRelayPoint) {
    p->maxLife = 5;
    p->life = 1;
    vqFieldUnit* heal = other(100, 100);
    // Class 15 heals by value2, 1 + 3 = 4, and class 14 passes its value2 on in a pickup message.
    // The coin's message is at index 1 because the heal has sent one before it.
    heal->damageClass = 15;
    heal->value2 = 3;
    playerResolveContact(p, heal, ctx());
    EXPECT_FALSE(unitAlive(heal));
    EXPECT_EQ(p->life, 4);
    vqFieldUnit* coin = other(100, 100);
    coin->damageClass = 14;
    coin->value2 = 7;
    playerResolveContact(p, coin, ctx());
    EXPECT_FALSE(unitAlive(coin));
    EXPECT_EQ(messages[1], (std::pair<int, intptr_t>{unitMsgPickup, 7}));

    vqFieldUnit* relay = other(100, 100);
    relay->damageClass = 18;
    // The relay call takes the home position and the direction, not the place where the unit
    // stands.
    relay->homeX = 40;
    relay->homeY = 60;
    relay->direction = 1;
    p->interaction = unitInteractStarted;
    box.outside.take();
    playerResolveContact(p, relay, ctx());
    EXPECT_TRUE(unitAlive(relay)) << "touching a save point while an interaction is active does nothing";
    p->interaction = 0;
    playerResolveContact(p, relay, ctx());
    EXPECT_FALSE(unitAlive(relay));
    EXPECT_TRUE(box.outside.called("relay 40 60 1"));
}

// A lock, or a missing ground contact where the unit asks for one, leaves the unit unstarted, so a
// later touch can still fire. Flag 42 differs: it marks the unit as started but opens no section
// and leaves the player free.
TEST_F(Contact, TouchEvents) {
    const struct {
        int lock;
        uint16_t flags;
        uint32_t prevContact;
        bool flag42;
        bool started, section;
    } cases[] = {
        {0, 0, 0, false, true, true},
        {1, 0, 0, false, false, false},
        {0, unitFlagTouchOnGround, 0, false, false, false},
        {0, unitFlagTouchOnGround, contactGround, false, true, true},
        {0, 0, 0, true, true, false},
    };
    for (const auto& c : cases) {
        box.npc.freeAll();
        vqFieldUnit* u = other(100, 100, "door[2]");
        u->interaction = unitInteractTouchEvent;
        u->unitFlags |= c.flags;
        box.context.lockLevel = c.lock;
        box.outside.flags[42] = c.flag42;
        p->interaction = 0;
        p->target = nullptr;
        p->prevContact = c.prevContact;
        box.outside.take();
        playerResolveContact(p, u, ctx());
        EXPECT_EQ((u->interaction & unitInteractStarted) != 0, c.started) << c.lock << c.flags << c.flag42;
        EXPECT_EQ(box.outside.called("section door[2] 2"), c.section);
        EXPECT_EQ(p->target == u, c.section);
        EXPECT_EQ((p->interaction & unitInteractStarted) != 0, c.section);
        // Started once; the next touch does nothing until it is re-armed.
        box.outside.take();
        // Clears the player's started bit so that it cannot be what keeps the second touch quiet.
        p->interaction = 0;
        playerResolveContact(p, u, ctx());
        EXPECT_TRUE(box.outside.take().empty());
    }
}

// With the button, a leading dash is dropped from the name and the player is marked as started.
// Without it, only a dashed name fires, and only on the ground and unlocked; the dash then stays
// in the name, the number is 1 and the player is not started.
TEST_F(Contact, TalkTargets) {
    const struct {
        const char* name;
        bool button, flag42;
        int lock;
        uint32_t prevContact;
        std::string section;
        bool playerStarted;
    } cases[] = {
        {"clerk", true, false, 0, 0, "section clerk 2", true},
        {"-sign", true, false, 0, 0, "section sign 2", true},
        {"clerk", true, true, 0, 0, "", false},
        {"-sign", false, false, 0, contactGround, "section -sign 1", false},
        {"-sign", false, false, 1, contactGround, "", false},
        {"-sign", false, false, 0, 0, "", false},
        {"clerk", false, false, 0, contactGround, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.button ? " button" : ""));
        box.npc.freeAll();
        vqFieldUnit* u = other(100, 100, c.name);
        u->interaction = unitInteractTalk;
        box.outside.flags[42] = c.flag42;
        box.context.lockLevel = c.lock;
        box.context.interactionTarget = nullptr;
        // On the player, unitInteractTouchEvent stands for the pressed button.
        p->interaction = c.button ? unitInteractTouchEvent : 0;
        p->prevContact = c.prevContact;
        box.outside.take();
        playerResolveContact(p, u, ctx());
        EXPECT_EQ(box.context.interactionTarget, u);
        const std::vector<std::string> calls = box.outside.take();
        EXPECT_EQ(calls,
                  c.section.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.section});
        EXPECT_EQ((p->interaction & unitInteractStarted) != 0, c.playerStarted);
        EXPECT_FALSE(p->interaction & unitInteractTouchEvent) << "the button is taken";
    }
}

TEST_F(Contact, TheGondolaTalksOnlyAtItsStop) {
    vqFieldUnit* g = box.spawn(unitKindNpc, 69, 100, 100, "gondola");
    g->behaviour = sandboxBallisticBehaviour;
    g->interaction = unitInteractTalk;
    p->interaction = unitInteractTouchEvent;
    playerResolveContact(p, g, ctx());
    EXPECT_TRUE(box.outside.take().empty());
    g->stateFlags |= unitStateCarried;
    // Set again because a touch takes the button away.
    p->interaction = unitInteractTouchEvent;
    playerResolveContact(p, g, ctx());
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{"section gondola 2"});
}

TEST_F(Contact, AnAttentionMarkOverATalkTarget) {
    vqFieldUnit* u = other(100, 100, "clerk");
    u->interaction = unitInteractTalk | unitInteractAttention;
    playerResolveContact(p, u, ctx());
    ASSERT_EQ(box.queue.count, 1);
    const vqSpawnRequest& r = box.queue.requests[0];
    EXPECT_EQ(r.typeId, 30);
    EXPECT_EQ(r.parent, u);
    EXPECT_EQ(r.x, 0);
    // The unit stands at 100, 100, so the request holds an offset from its parent and not a map
    // position.
    EXPECT_EQ(r.y, -12); // half the player's 24-pixel frame
    EXPECT_TRUE(u->interaction & unitInteractStarted);
    playerResolveContact(p, u, ctx());
    EXPECT_EQ(box.queue.count, 1);
}

// Both interactions need a name to start a section. Without one the unit is not marked as started
// and does not become the interaction target.
TEST_F(Contact, UnnamedUnitsStartNothing) {
    vqFieldUnit* u = other(100, 100);
    u->interaction = unitInteractTouchEvent | unitInteractTalk;
    playerResolveContact(p, u, ctx());
    EXPECT_EQ(u->interaction & unitInteractStarted, 0);
    EXPECT_EQ(box.context.interactionTarget, nullptr);
}

} // namespace
