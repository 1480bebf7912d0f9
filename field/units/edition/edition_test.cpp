// The edition's units in the sandbox. Each case names the rule behind the values it expects.
#include "field/units/test_units.h"

namespace {

using Edition = UnitTest;

constexpr int atten = 128, bouncer = 129, himawari = 130;

// Param 2 gives a timer of 20 and one copy is queued per step. The 25 updates leave a few steps
// for the last copy to appear and for the original to start moving.
TEST_F(Edition, BouncerMakesTenCopiesPerParamOnePerStep) {
    ASSERT_TRUE(box.setMap("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"));
    vqFieldUnit* u = place(bouncer, 100, 16, nullptr, 2);
    EXPECT_EQ(u->actTimer, 20);
    for (int i = 0; i < 25; ++i) box.update();
    int copies = 0, moving = 0;
    for (int i = 0; i < box.npc.capacity; ++i) {
        const vqFieldUnit& c = box.npc.units[i];
        // The original has the same type, so it is left out by address.
        if (!unitAlive(&c) || c.typeId != bouncer || &c == u) continue;
        ++copies;
        moving += c.act == 11;
    }
    EXPECT_EQ(copies, 20);
    EXPECT_EQ(moving, 20) << "their own param is 0: they bounce at once";
    EXPECT_EQ(u->act, 11);
}

TEST_F(Edition, AttenCallsAMarkAndOtherActsRecordTheStepError) {
    vqFieldUnit* u = place(atten, 50, 50, "npc1");
    EXPECT_NE(u->interaction & unitInteractTalk, 0);
    EXPECT_EQ(u->interactKind, 1);
    EXPECT_TRUE(tellAct(u, "atten"));
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 30);
    EXPECT_TRUE(tellAct(u, "anything")) << "every act name is handled";
    EXPECT_EQ(u->act, 0);
    u->act = 30;
    // Clearing the record before each update shows that every step writes it, not only the first.
    for (int i = 0; i < 2; ++i) {
        errorClear();
        box.update();
        EXPECT_EQ(recorded(), "fu[128]act:30");
    }
}

TEST_F(Edition, HimawariBecomesAPlatformWithItsFlag) {
    // The last argument is the unit's flag, 40. No name is given, so the init supplies one, and it
    // lifts the unit two pixels: 50 - 2 = 48.
    vqFieldUnit* u = place(himawari, 50, 50, nullptr, 0, 0, 40);
    EXPECT_STREQ(u->name, "himawari");
    EXPECT_FLOAT_EQ(u->y, 48);
    box.update();
    EXPECT_EQ(u->unitFlags & unitFlagOneWayTop, 0);
    box.outside.flags[40] = true;
    box.update();
    EXPECT_NE(u->unitFlags & unitFlagOneWayTop, 0);
    EXPECT_EQ(u->parts[0].row, 1);
}

} // namespace
