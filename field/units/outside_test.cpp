#include "field/units/outside_stand_in.h"

#include "field/units/unit.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitOutside, IntegersClampBetweenMinimumAndEffectiveMaximum) {
    vqUnitInteger maximum{6, 0, 9, nullptr};
    vqUnitInteger life{0, 1, 50, &maximum};
    unitIntegerSet(life, 20);
    EXPECT_EQ(life.value, 6);
    unitIntegerSet(life, -4);
    EXPECT_EQ(life.value, 1);
    maximum.value = 0; // crossed limits: the maximum wins
    unitIntegerSet(life, 3);
    EXPECT_EQ(life.value, 0);
    life.linked = nullptr;
    EXPECT_EQ(unitIntegerMaximum(life), 50);
}

TEST(UnitOutside, TheStandInAnswersNothing) {
    vqUnitOutsideStandIn outside;
    vqFieldUnit unit{};
    EXPECT_EQ(outside.soundSlotCount(), 0);
    EXPECT_FALSE(outside.startSection("IN", 2, &unit));
    EXPECT_FALSE(outside.userFlag(42));
    EXPECT_EQ(outside.roomName(), nullptr);
    EXPECT_FALSE(outside.setRoomBit(3));
    EXPECT_EQ(outside.findInteger("mpc_life"), nullptr);
    EXPECT_FALSE(outside.unbindGaugeMeter(&unit.life));
    EXPECT_FALSE(outside.debugSwitch(debugInvulnerable));
    uint8_t hit = 1, value = 7;
    outside.gameRandByte(2, hit, value);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(value, 7);
    // The game generator is the one given, else its own from the start values.
    EXPECT_EQ(outside.gameRand().next(0x10000 - 1), 0x5649);
    znRand16 game;
    game.a = 1;
    game.b = 2;
    outside.gameGenerator = &game;
    EXPECT_EQ(&outside.gameRand(), &game);
    outside.runtime.seed(7);
    const int32_t first = outside.runtimeRand();
    outside.runtime.seed(7);
    EXPECT_EQ(outside.runtimeRand(), first);
}

} // namespace
