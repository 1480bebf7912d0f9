/*
 * Checks the clamp against a linked maximum, against crossed limits and after unlinking.
 */
#include "field/units/outside.h"

#include <gtest/gtest.h>

namespace {

TEST(UnitOutside, IntegersClampBetweenMinimumAndEffectiveMaximum) {
    vqUnitInteger maximum{6, 0, 9, nullptr};
    // Its own maximum of 50 has no say while linked: 20 becomes 6.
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

} // namespace
