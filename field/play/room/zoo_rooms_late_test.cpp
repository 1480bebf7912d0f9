// The zoo rooms z06 to z10 on the headless field: each loads and plays a few hundred updates of
// scripted input without an error, holds a unit of every type of its roles, and its units do what
// they are placed for.
#include "field/play/test_field.h"
#include "field/units/damage.h"
#include "field/units/passages/passage_steps.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

const char* const lateZooRooms[] = {"z06", "z07", "z08", "z09", "z10"};

class LateZoo : public FieldTest {
protected:
    bool enterZoo(const char* name) {
        errorClear();
        outside.take();
        return enter(name);
    }
    vqFieldUnit* find(int32_t type, const char* name = nullptr, int32_t skip = 0) {
        for (int32_t i = 0; i < field->npc.capacity; ++i) {
            vqFieldUnit& u = field->npc.units[i];
            if (!unitAlive(&u) || u.typeId != type || (name && std::strcmp(u.name, name) != 0)) continue;
            if (skip-- == 0) return &u;
        }
        return nullptr;
    }
    int32_t count(const vqFieldUnitList& list, int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < list.capacity; ++i)
            n += unitAlive(&list.units[i]) && list.units[i].typeId == type;
        return n;
    }
    // Puts the player standing on top of the unit.
    void standOn(const vqFieldUnit& u) {
        vqFieldUnit& p = field->player;
        p.x = u.x;
        p.y = u.y - float(u.mapHalfH + p.mapHalfH);
        p.vx = p.vy = 0;
    }
    // What the end of a started section does: the player's touches are armed again.
    void endEvent() { field->player.interaction &= ~unitInteractStarted; }
    void putPlayerAt(float x) {
        field->player.x = x;
        field->player.vx = 0;
    }
    vqFieldContext* context() { return &field->context; }
};

// Walking, jumping and shooting about each room for 400 updates records no error; the touch
// trigger beside the start starts its section.
TEST_F(LateZoo, EachRoomPlaysWithoutAnError) {
    ASSERT_TRUE(loaded);
    for (const char* name : lateZooRooms) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(enterZoo(name)) << recordedError();
        EXPECT_EQ(recordedError(), "");
        uint32_t previous = 0;
        for (int32_t i = 0; i < 400; ++i) {
            vqInput in;
            const int32_t phase = i % 100;
            in.held = phase < 50   ? uint32_t(buttonRight)
                      : phase < 60 ? uint32_t(buttonRight | buttonJump)
                      : phase < 80 ? uint32_t(buttonLeft)
                                   : 0u;
            if (i % 7 == 0) in.held |= buttonShot;
            in.pressed = in.held & ~previous;
            previous = in.held;
            stepField(*field, &in);
            ASSERT_EQ(recordedError(), "") << "update " << i;
        }
        EXPECT_TRUE(outside.called(std::string("section ") + name + "Touch 2"));
    }
}

// z06: the rail lift rides its shaft at one pixel an update and carries the player; the gondola
// leaves upward off the map and comes back down to its stop; the sinking platform sinks while
// ridden and floats back home; the floating platform drops once its hanging part is destroyed and
// stays as ground; the pillar named "1" carries its part 1.5 cells to its right.
TEST_F(LateZoo, Z06LiftsCarryAndTheGondolaComesBack) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z06")) << recordedError();
    putPlayerAt(24); // out of every unit's way, left of the start
    vqFieldUnit* rail = find(33);
    ASSERT_TRUE(rail);
    steps(1);
    const float railStart = rail->y;
    standOn(*rail);
    field->player.y -= 4; // dropped onto it
    steps(60);
    EXPECT_NEAR(rail->y, railStart - 60, 1) << "one pixel an update, upward first";
    EXPECT_NEAR(field->player.y, rail->y - float(rail->mapHalfH + field->player.mapHalfH), 2)
        << "the player rides it";
    EXPECT_NEAR(field->player.x, rail->x, 1);
    // It stops under the brick at (7, 1), waits 60 updates there and comes back.
    float top = rail->y;
    int32_t still = 0;
    putPlayerAt(24);
    for (int32_t i = 0; i < 200; ++i) {
        const float before = rail->y;
        steps(1);
        top = std::fmin(top, rail->y);
        still += rail->y == before;
    }
    EXPECT_NEAR(top, 32 + rail->mapHalfH, 1) << "its top at the brick's bottom";
    EXPECT_GE(still, 59);
    EXPECT_GT(rail->y, top + 10) << "on its way down again";

    vqFieldUnit* gondola = find(69, "gondola");
    ASSERT_TRUE(gondola);
    const float stop = gondola->y;
    EXPECT_EQ(stop, 12 * 16 + 8);
    EXPECT_TRUE(field->npc.setActOfUnit(context(), "up", gondola));
    bool gone = false;
    for (int32_t i = 0; i < 150 && !gone; ++i) {
        steps(1);
        gone = gondola->y < -2 * 16;
    }
    EXPECT_TRUE(gone) << gondola->y;
    steps(20);
    EXPECT_EQ(gondola->act, 12) << "stopped out of the room";
    EXPECT_TRUE(field->npc.setActOfUnit(context(), "down-end", gondola));
    steps(150);
    EXPECT_EQ(gondola->y, stop) << "back at its stop";
    EXPECT_EQ(gondola->act, 1);

    vqFieldUnit* sinking = find(8);
    ASSERT_TRUE(sinking);
    const float home = sinking->y;
    standOn(*sinking);
    steps(20);
    EXPECT_GT(sinking->y, home + 8) << "it sinks under the player";
    putPlayerAt(24);
    steps(400);
    EXPECT_NEAR(sinking->y, home, 1) << "and floats back home";

    vqFieldUnit* pillar = find(126, "1");
    vqFieldUnit* carrier = find(262);
    ASSERT_TRUE(pillar && carrier);
    EXPECT_EQ(carrier->parent, pillar);
    EXPECT_NEAR(carrier->x, pillar->x + 24, 0.5f);
    EXPECT_NEAR(carrier->y, pillar->y, 0.5f);

    vqFieldUnit* floating = find(40);
    vqFieldUnit* hanging = find(261);
    ASSERT_TRUE(floating && hanging);
    ASSERT_EQ(hanging->parent, floating);
    putPlayerAt(300);
    unitStartDying(hanging, context(), 0);
    steps(200);
    EXPECT_EQ(floating->act, 2) << "landed";
    EXPECT_NEAR(floating->y + floating->mapHalfH, 13 * 16, 1) << "on the floor";
    EXPECT_EQ(recordedError(), "");
}

// z06: the cycling platform stays hidden for its first 60 updates, then shows and rises.
TEST_F(LateZoo, Z06TheCyclingPlatformShowsAfterItsWait) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z06")) << recordedError();
    vqFieldUnit* cycling = find(56);
    ASSERT_TRUE(cycling);
    steps(55);
    EXPECT_TRUE(cycling->drawFlags & unitDrawHidden);
    steps(10);
    EXPECT_FALSE(cycling->drawFlags & unitDrawHidden);
    EXPECT_TRUE(outside.called(soundLine(seBubbleL))) << "its sound when it shows";
}

// z07: destroyed, the spread shooter throws three shots (ext 272) and each bursting block three of
// its own (ext 273), and the small one sets its flag 40 so it stays broken; the falling crusher
// drops on the player below it, bounces off the player's head once and ends on the floor.
TEST_F(LateZoo, Z07ShootersAndBlocksBurstAndTheCrusherDrops) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z07")) << recordedError();
    steps(2);
    vqFieldUnit* shooter = find(47);
    vqFieldUnit* small = find(37);
    vqFieldUnit* big = find(38);
    ASSERT_TRUE(shooter && small && big);
    EXPECT_EQ(count(field->npc, 272), 0);
    unitStartDying(shooter, context(), 0);
    steps(2);
    EXPECT_EQ(count(field->npc, 272), 3);
    EXPECT_FALSE(outside.flags[40]);
    unitStartDying(small, context(), 0);
    unitStartDying(big, context(), 0);
    steps(2);
    EXPECT_EQ(count(field->npc, 273), 6);
    EXPECT_TRUE(outside.flags[40]) << "the bursting block's flag";

    vqFieldUnit* crusher = find(35);
    ASSERT_TRUE(crusher);
    EXPECT_TRUE(find(271)) << "its top part";
    putPlayerAt(crusher->x);
    // Falling onto the player it bounces off once: set on the player's head, then vy -3.
    int32_t bounces = 0;
    for (int32_t i = 0; i < 150; ++i) {
        const float before = crusher->y;
        steps(1);
        const float onHead = field->player.y - float(field->player.mapHalfH + crusher->mapHalfH) - 3;
        bounces += crusher->act == 1 && crusher->y < before - 2 && std::fabs(crusher->y - onHead) < 1;
    }
    EXPECT_EQ(bounces, 1);
    EXPECT_EQ(crusher->act, 2) << "landed for good";
    EXPECT_NEAR(crusher->y + crusher->mapHalfH, 13 * 16, 1) << "on the floor";
    EXPECT_EQ(recordedError(), "");
}

// z08: the door is shut while its flag is clear (its touch starts its section) and opens for the
// player once the flag is set.
TEST_F(LateZoo, Z08TheDoorOpensWithItsFlag) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z08")) << recordedError();
    vqFieldUnit* door = find(80, "z08Door");
    ASSERT_TRUE(door);
    vqInput right;
    right.held = buttonRight;
    steps(30, &right);
    EXPECT_TRUE(outside.called("section z08Touch 2"));
    endEvent();
    steps(90, &right);
    EXPECT_TRUE(outside.called("section z08Door 2"));
    endEvent();
    EXPECT_LT(field->player.x, door->x) << "the shut door stops the walk";
    outside.flags[50] = true;
    steps(60, &right);
    EXPECT_GT(field->player.x, door->x + 16) << "the open door let the player through";
    EXPECT_TRUE(outside.called(soundLine(seDoorOpen))) << "its opening sound";
    EXPECT_EQ(recordedError(), "");
}

// z08: the gate on the floor is a talk target that, told "open", draws the player in over 20
// updates; the second gate waits locked until its flag 51 is set, then appears.
TEST_F(LateZoo, Z08TheGates) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z08")) << recordedError();
    vqFieldUnit* locked = find(89, "g08b");
    ASSERT_TRUE(locked);
    steps(5);
    EXPECT_EQ(locked->act, 1);
    EXPECT_TRUE(locked->stateWord & passageLocked);
    EXPECT_FALSE(locked->unitFlags & unitFlagActive);
    outside.flags[51] = true;
    steps(2);
    EXPECT_EQ(locked->act, 2) << "it appears with its flag";
    EXPECT_FALSE(locked->stateWord & passageLocked);
    EXPECT_TRUE(locked->unitFlags & unitFlagActive);

    vqFieldUnit* gate = find(71, "g08");
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->interaction & unitInteractTalk) << "entered by the interact button";
    putPlayerAt(gate->x - 12);
    EXPECT_TRUE(field->npc.setActOfUnit(context(), "open", gate));
    steps(10);
    EXPECT_TRUE(outside.called(soundLine(seDoorOpen)));
    EXPECT_NE(field->player.x, gate->x) << "on the way in";
    steps(20);
    EXPECT_EQ(gate->act, 12) << "open";
    EXPECT_EQ(field->player.x, gate->x) << "the player drawn in";
    EXPECT_EQ(recordedError(), "");
}

// z08: the boarding pod opens for a player who has come to it (translight) and its sides narrow by 2
// pixels an update from their 12 to 6.
TEST_F(LateZoo, Z08ThePodOpensForThePlayer) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z08")) << recordedError();
    vqFieldUnit* pod = find(19, "z08Pod");
    vqFieldUnit* side = find(268);
    ASSERT_TRUE(pod && side && side->parts);
    steps(2);
    EXPECT_EQ(side->parts[0].frameW, 12);
    EXPECT_FALSE(pod->stateWord & passageOpening);
    putPlayerAt(pod->x - 20);
    steps(12);
    EXPECT_TRUE(outside.called(soundLine(seTranslight)));
    EXPECT_TRUE(pod->stateWord & passageOpening);
    steps(4);
    EXPECT_EQ(side->parts[0].frameW, 6);
    EXPECT_EQ(recordedError(), "");
}

// z09: the snow setter sends x / cell height = 17 flakes; a drip gathers for 60 updates, falls onto
// the floor and starts again from home; the one over the pool lands on the water's top; the cover
// dissolver shows once its flag is set and, sent on, moves a cell forward each 60 updates; a still
// enemy whose drop bag hits leaves a heal pickup, inactive for its first 10 updates.
TEST_F(LateZoo, Z09DripsSnowDissolverAndPickup) {
    ASSERT_TRUE(loaded);
    outside.bagAnswers = {{1, 0}};
    ASSERT_TRUE(enterZoo("z09")) << recordedError();
    putPlayerAt(24);
    steps(2);
    EXPECT_EQ(count(field->ptc, 1), 17);
    vqFieldUnit* drip = find(22);
    vqFieldUnit* poolDrip = find(22, nullptr, 1);
    ASSERT_TRUE(drip && poolDrip);
    const float home = drip->y;
    float lowest = home, poolLowest = poolDrip->y;
    bool back = false;
    for (int32_t i = 0; i < 200; ++i) {
        steps(1);
        lowest = std::fmax(lowest, drip->y);
        poolLowest = std::fmax(poolLowest, poolDrip->y);
        back = back || (lowest > home + 100 && drip->y == home && (drip->drawFlags & unitDrawHidden));
    }
    EXPECT_GT(lowest, 13 * 16 - 16) << "it fell to the floor";
    EXPECT_TRUE(back) << "and went home hidden";
    EXPECT_EQ(poolLowest, 13 * 16 + 4) << "on the water";
    EXPECT_TRUE(outside.called(soundLine(seBubbleS))) << "the splash";

    vqFieldUnit* dissolver = find(110, "dissolver");
    ASSERT_TRUE(dissolver);
    EXPECT_TRUE(dissolver->drawFlags & unitDrawHidden);
    outside.flags[53] = true;
    EXPECT_TRUE(field->npc.setActOfUnit(context(), "go", dissolver));
    EXPECT_FALSE(dissolver->drawFlags & unitDrawHidden);
    const float x = dissolver->x;
    steps(61);
    EXPECT_EQ(dissolver->x, x + 16);

    vqFieldUnit* enemy = find(53);
    ASSERT_TRUE(enemy);
    unitStartDying(enemy, context(), 0);
    steps(60);
    vqFieldUnit* pickup = find(256);
    ASSERT_TRUE(pickup) << "the drop";
    EXPECT_EQ(pickup->act, 1);
    EXPECT_TRUE(pickup->unitFlags & unitFlagActive);
    EXPECT_EQ(recordedError(), "");
}

// z10: the bouncer with param 1 makes ten copies of itself, which bounce inside the map; the
// atten told "atten" calls its attention mark over its head; himawari becomes a platform with its
// flag 52.
TEST_F(LateZoo, Z10EditionUnits) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(enterZoo("z10")) << recordedError();
    putPlayerAt(24);
    steps(300);
    EXPECT_EQ(count(field->npc, 129), 11);
    for (int32_t i = 0; i < field->npc.capacity; ++i) {
        const vqFieldUnit& u = field->npc.units[i];
        if (!unitAlive(&u) || u.typeId != 129) continue;
        EXPECT_TRUE(u.x > -8 && u.x < 328 && u.y > -8 && u.y < 248) << u.x << "," << u.y;
    }
    vqFieldUnit* atten = find(128, "z10Atten");
    ASSERT_TRUE(atten);
    EXPECT_TRUE(atten->interaction & unitInteractTalk);
    EXPECT_EQ(count(field->ptc, 30), 0);
    EXPECT_TRUE(field->npc.setActOfUnit(context(), "atten", atten));
    steps(2);
    EXPECT_EQ(count(field->ptc, 30), 1);

    vqFieldUnit* flower = find(130, "himawari");
    ASSERT_TRUE(flower);
    EXPECT_FALSE(flower->unitFlags & unitFlagOneWayTop);
    outside.flags[52] = true;
    steps(1);
    EXPECT_TRUE(flower->unitFlags & unitFlagOneWayTop) << "a platform";
    EXPECT_EQ(recordedError(), "");
}

} // namespace
