#include "field/play/outside_game.h"

#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/integers.h"
#include "game/state/state_log.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> gMarked;

class FieldOutside : public ::testing::Test {
protected:
    void SetUp() override {
        gMarked.clear();
        hooks_.onMarkSound = [](int32_t slot) { gMarked.push_back(slot); };
        hooks_.install();
    }
    void TearDown() override { hooks_.remove(); }

    znUiHooksDouble hooks_;
    vqFieldOutside outside;
};

TEST_F(FieldOutside, SoundSlotsOutsideTheBankAreNeverMarked) {
    for (int32_t slot : {-1, 0, 52, vqFieldOutside::soundSlots - 1, vqFieldOutside::soundSlots, 100000})
        outside.markSound(slot);
    EXPECT_EQ(gMarked, (std::vector<int32_t>{0, 52, vqFieldOutside::soundSlots - 1}));
}

TEST_F(FieldOutside, WithoutTheGameServicesNothingIsFoundOrSet) {
    EXPECT_FALSE(outside.userFlag(42));
    outside.setUserFlag(42);
    EXPECT_EQ(outside.findInteger("mpc_life"), nullptr);
    EXPECT_FALSE(outside.startSection("IN", 2, nullptr));
    outside.syncIntegers(); // no mirrors: nothing to write back
}

// The outside reads and writes the flags of the owner's slot it is given, which a load makes anew: a
// unit's flag set by an event is seen, and a unit's own set reaches the game.
TEST_F(FieldOutside, TheFlagsOfTheSlotServeUnitsThroughEveryLoad) {
    znUiFixture ui(znUiFixtureOptions{
        .entries = {{"system", "flgU", "ini",
                     "version = 1\nflag_num = 128\nname_begin = 40\nname_num = 1\nno0040 = met_guide\n"}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqRecordingStateLog log;
    vqFlags* name = nullptr;
    znOwned<vqFlags> userFlags(name);
    outside.services.userFlags = &userFlags;
    for (int32_t load = 0; load < 2; ++load) {
        userFlags.make();
        ASSERT_TRUE(name->load(ui.catalog, "flgU", nullptr, &log));
        EXPECT_FALSE(outside.userFlag(64));
        ASSERT_TRUE(name->set(64));
        EXPECT_TRUE(outside.userFlag(64));
        outside.setUserFlag(65);
        EXPECT_TRUE(name->isSet(65));
    }
    EXPECT_EQ(log.lines.back(), "flgU:65 +");
    userFlags.reset();
    EXPECT_FALSE(outside.userFlag(64)) << "the slot empty: off";
    outside.setUserFlag(64); // nothing to set
}

// Units write their life into a mirror. Before each field step the mirrors read the game's
// integers (an event may have changed them), after it they are written back clamped.
TEST_F(FieldOutside, IntegerMirrorsMeetTheGameBothWays) {
    vqIntegers integers;
    integers.capacity = 4; // what a loaded "int_num" gives
    ASSERT_TRUE(integers.add("mpc_life", 0, 5, 20));
    ASSERT_TRUE(integers.add("mpc_lifm", 1, 8, 20));
    ASSERT_TRUE(integers.linkMaximum("mpc_life", "mpc_lifm"));
    outside.services.integers = &integers;

    vqUnitInteger* life = outside.findInteger("mpc_life");
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->value, 5);
    EXPECT_EQ(life->minimum, 0);
    EXPECT_EQ(unitIntegerMaximum(*life), 8) << "the linked maximum, not the absolute one";
    EXPECT_EQ(outside.findInteger("mpc_life"), life) << "one mirror per integer";
    EXPECT_EQ(outside.findInteger("nothing"), nullptr);

    int32_t stored = 0;
    life->value = 30; // a unit writes beyond the maximum
    outside.syncIntegers();
    ASSERT_TRUE(integers.get(&stored, "mpc_life"));
    EXPECT_EQ(stored, 8);
    EXPECT_EQ(life->value, 8);

    // An event heals between two steps; the next step's hit takes one off the healed value.
    ASSERT_TRUE(integers.set("mpc_life", 2));
    outside.pullIntegers();
    EXPECT_EQ(life->value, 2);
    life->value -= 1;
    outside.syncIntegers();
    ASSERT_TRUE(integers.get(&stored, "mpc_life"));
    EXPECT_EQ(stored, 1);

    ASSERT_TRUE(integers.set("mpc_lifm", 3)); // a lower maximum reaches the mirror too
    outside.pullIntegers();
    EXPECT_EQ(life->maximum, 3);
}

// Between two steps a mirror may change too (the life commands, the continue after a death fills
// the life): the next pull keeps that change instead of reading the old value over it.
TEST_F(FieldOutside, AMirrorChangedBetweenStepsReachesTheGame) {
    vqIntegers integers;
    integers.capacity = 4;
    ASSERT_TRUE(integers.add("mpc_life", 0, 2, 20));
    ASSERT_TRUE(integers.add("mpc_lifm", 1, 5, 20));
    outside.services.integers = &integers;
    vqUnitInteger* life = outside.findInteger("mpc_life");
    ASSERT_NE(life, nullptr);
    life->value = 5;
    outside.pullIntegers();
    EXPECT_EQ(life->value, 5);
    int32_t stored = 0;
    ASSERT_TRUE(integers.get(&stored, "mpc_life"));
    EXPECT_EQ(stored, 5);
    // A mirror left alone still takes what an event changed.
    ASSERT_TRUE(integers.set("mpc_life", 1));
    outside.pullIntegers();
    EXPECT_EQ(life->value, 1);
}

// The integers are those of the services the outside is given, as the game's field gives it.
TEST_F(FieldOutside, TheIntegersOfItsServicesServeTheUnits) {
    vqIntegers integers;
    integers.capacity = 4;
    ASSERT_TRUE(integers.add("mpc_life", 0, 3, 20));
    EXPECT_EQ(outside.findInteger("mpc_life"), nullptr) << "no integers given";
    outside.services.integers = &integers;
    vqUnitInteger* life = outside.findInteger("mpc_life");
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->value, 3);
}

} // namespace
