/*
 * Checks the pad code without hardware, in two groups. The mapping tests call the static
 * conversions and helpers directly with values around their limits. The fixture tests put a fake
 * host behind padHost(), edit its raw pad states and follow them through open, poll and pad to the
 * resulting bits and edges. A change to a fake state shows only after the next poll.
 */
#include "engine/input/pad_input.h"

#include "engine/data/log.h"
#include "engine/input/test_pad_host.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FakePadHost = znFakePadHost;

// Each test gets a fresh fake host and a closed input. The input is declared last, so it is also
// destroyed first.
class PadInputTest : public ::testing::Test {
protected:
    void SetUp() override { padSetHost(&fake); }
    void TearDown() override {
        // Closing still calls padHost(), so the fake has to stay installed until this is done.
        input.close();
        padSetHost(nullptr);
    }
    // Everything logged so far (the log echoes each line to the debugger output).
    std::string log() {
        std::string all;
        for (const std::string& line : host.debugLines) all += line;
        return all;
    }

    znTestHost host;
    FakePadHost fake;
    znPadInput input;
};

// The comparisons are strict, so 500 still counts as centred and 501 is the first value that gives
// a direction; y grows downwards.
TEST(PadMapping, AxisDeadZone) {
    struct Case {
        int32_t x, y;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0},
        {501, 0, padRight},
        {500, 0, 0},
        {-500, 0, 0},
        {-501, 0, padLeft},
        {0, -501, padUp},
        {0, -500, 0},
        {0, 501, padDown},
        {1000, 1000, padRight | padDown},
        {-1000, -1000, padLeft | padUp},
    };
    for (const Case& c : cases) {
        znPadRawState s;
        s.x = c.x;
        s.y = c.y;
        EXPECT_EQ(znwPadDevices::directionsOf(s), c.expected) << c.x << "," << c.y;
    }
}

// Each range includes its lower limit and excludes its upper one: 7249 is still up and right, 7250
// is right alone. Without the 16-bit mask, 0x1FFFF would reach the last branch and read as up.
TEST(PadMapping, HatRanges) {
    struct Case {
        uint32_t hat, expected;
    } cases[] = {
        {0, padUp},
        {2749, padUp},
        {2750, padUp | padRight},
        {4500, padUp | padRight},
        {7249, padUp | padRight},
        {7250, padRight},
        {9000, padRight},
        {11749, padRight},
        {11750, padDown | padRight},
        {15249, padDown | padRight},
        {15250, padDown},
        {18000, padDown},
        {20750, padDown | padLeft},
        {24250, padLeft},
        {27000, padLeft},
        {29750, padUp | padLeft},
        {33249, padUp | padLeft},
        {33250, padUp},
        {35999, padUp},
        {65535, 0},
        {0xFFFFFFFF, 0},
        {0x1FFFF, 0}, // the low 16 bits decide "centred"
    };
    for (const Case& c : cases) {
        znPadRawState s;
        s.hat = c.hat;
        EXPECT_EQ(znwPadDevices::directionsOf(s), c.expected) << c.hat;
    }
}

// The axis gives left and the hat gives right; neither source overrides the other, so both bits
// stay.
TEST(PadMapping, HatAddsToAxes) {
    znPadRawState s;
    s.x = -800;
    s.hat = 9000;
    EXPECT_EQ(znwPadDevices::directionsOf(s), padLeft | padRight);
}

TEST(PadMapping, ButtonsFromHighBit) {
    znPadRawState s;
    s.buttons[0] = 0x80;
    s.buttons[1] = 0x7F; // only the high bit counts
    s.buttons[23] = 0xFF;
    EXPECT_EQ(znwPadDevices::buttonsOf(s), (1u << 0) | (1u << 23));
}

// Axes are scaled so that full range is about 1000: 16418 * 1000 / 32768 is 501.04, giving 501,
// just past the dead zone. SDL hat values combine up 1, right 2, down 4 and left 8, so 9 is left
// and up, while 5 holds opposites and has no angle.
TEST(PadMapping, SdlUnits) {
    EXPECT_EQ(padScaleAxis(-32768), -1000);
    EXPECT_EQ(padScaleAxis(32767), 999);
    EXPECT_EQ(padScaleAxis(0), 0);
    EXPECT_EQ(padScaleAxis(16418), 501);
    EXPECT_EQ(padHatHundredths(0), padHatCentred);
    EXPECT_EQ(padHatHundredths(1), 0u);            // up
    EXPECT_EQ(padHatHundredths(3), 4500u);         // right up
    EXPECT_EQ(padHatHundredths(8), 27000u);        // left
    EXPECT_EQ(padHatHundredths(9), 31500u);        // left up
    EXPECT_EQ(padHatHundredths(5), padHatCentred); // up and down at once
}

TEST(PadMapping, ButtonBitGuarded) {
    EXPECT_EQ(padButtonBit(0), 1u);
    EXPECT_EQ(padButtonBit(23), 1u << 23);
    EXPECT_EQ(padButtonBit(24), 0u);
    EXPECT_EQ(padButtonBit(255), 0u);
    EXPECT_EQ(padButtonBit(-1), 0u);
}

TEST_F(PadInputTest, EdgesOverPolls) {
    fake.pads.resize(1);
    ASSERT_TRUE(input.open());
    ASSERT_EQ(input.padCount(), 1);
    const znPadState& s = *input.pad(0);

    fake.pads[0].state.buttons[3] = 0x80;
    fake.pads[0].state.x = 900;
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(s.buttons, 1u << 3);
    EXPECT_EQ(s.buttonsPressed, 1u << 3);
    EXPECT_EQ(s.directions, padRight);
    EXPECT_EQ(s.directionsPressed, padRight);

    ASSERT_TRUE(input.poll()); // held: no new edge
    EXPECT_EQ(s.buttons, 1u << 3);
    EXPECT_EQ(s.buttonsPressed, 0u);
    EXPECT_EQ(s.buttonsReleased, 0u);
    EXPECT_EQ(s.directionsPressed, 0u);

    fake.pads[0].state.buttons[3] = 0;
    fake.pads[0].state.x = 0;
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(s.buttons, 0u);
    EXPECT_EQ(s.buttonsReleased, 1u << 3);
    EXPECT_EQ(s.directionsReleased, padRight);

    ASSERT_TRUE(input.poll());
    EXPECT_EQ(s.buttonsReleased, 0u);
    EXPECT_EQ(s.directionsReleased, 0u);
}

// A button pressed and let go between two polls: its event makes it held (and pressed) at the
// next poll, on its own pad only; the poll after that releases it.
TEST_F(PadInputTest, AButtonTappedBetweenPollsCountsOnce) {
    fake.pads.resize(2);
    ASSERT_TRUE(input.open());
    ASSERT_EQ(input.padCount(), 2);
    const znPadState& first = *input.pad(0);
    const znPadState& second = *input.pad(1);
    // The fake's second pad answers to id 1, so of these three events only this one may set a bit.
    input.noteButtonDown(1, 5);
    input.noteButtonDown(7, 2);  // no pad of that id
    input.noteButtonDown(1, 30); // no button of that number
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(first.buttons, 0u);
    EXPECT_EQ(second.buttons, 1u << 5);
    EXPECT_EQ(second.buttonsPressed, 1u << 5);
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(second.buttons, 0u);
    EXPECT_EQ(second.buttonsReleased, 1u << 5);
    // Pressed while held already: no second edge.
    fake.pads[1].state.buttons[5] = 0x80;
    ASSERT_TRUE(input.poll());
    // The button was already held at the last poll, so the event's bit merges with the raw one and
    // no press edge follows.
    input.noteButtonDown(1, 5);
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(second.buttons, 1u << 5);
    EXPECT_EQ(second.buttonsPressed, 0u);
}

// The raw button is let go while reads fail. poll skips the pad, so it keeps both the held bit and
// the pressed edge from the last good read, and still returns true.
TEST_F(PadInputTest, FailedReadKeepsStateAndEdges) {
    fake.pads.resize(1);
    ASSERT_TRUE(input.open());
    fake.pads[0].state.buttons[0] = 0x80;
    ASSERT_TRUE(input.poll());
    fake.pads[0].readFails = true;
    fake.pads[0].state.buttons[0] = 0;
    ASSERT_TRUE(input.poll());
    ASSERT_TRUE(input.poll());
    const znPadState& s = *input.pad(0);
    EXPECT_EQ(s.buttons, 1u);
    EXPECT_EQ(s.buttonsPressed, 1u);
    EXPECT_EQ(s.buttonsReleased, 0u);
}

TEST_F(PadInputTest, FifthPadIgnored) {
    fake.pads.resize(5);
    fake.pads[4].state.buttons[0] = 0x80;
    ASSERT_TRUE(input.open());
    EXPECT_EQ(input.padCount(), 4);
    // addDevice checks the limit before it asks the host, so the fifth pad is not even opened.
    EXPECT_EQ(fake.opened, 4);
    EXPECT_EQ(input.pad(4), nullptr);
}

TEST_F(PadInputTest, RefreshTakesNewCount) {
    ASSERT_TRUE(input.open());
    EXPECT_EQ(input.padCount(), 0);
    EXPECT_TRUE(input.poll());
    fake.pads.resize(2);
    ASSERT_TRUE(input.refreshDevices());
    EXPECT_EQ(input.padCount(), 2);
    fake.pads[1].state.buttons[1] = 0x80;
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(input.pad(1)->buttons, 2u);
}

// Pad 0 opens, pad 1 fails and ends the loop, so pad 2 is left out although it could be opened.
TEST_F(PadInputTest, UnopenableDeviceStopsEnumeration) {
    fake.pads.resize(3);
    fake.pads[1].openFails = true;
    ASSERT_TRUE(input.open());
    EXPECT_EQ(input.padCount(), 1);
}

// A failed start passes through close on both layers, leaving the input closed, with no states to
// hand out.
TEST_F(PadInputTest, OpenFailsWithoutHost) {
    fake.startOk = false;
    EXPECT_FALSE(input.open());
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(input.poll());
    EXPECT_EQ(input.pad(0), nullptr);
}

TEST_F(PadInputTest, OpenTwiceRefused) {
    ASSERT_TRUE(input.open());
    EXPECT_FALSE(input.open());
    EXPECT_TRUE(input.isOpen());
}

TEST_F(PadInputTest, LogOnceTexts) {
    ASSERT_TRUE(logOpen());
    fake.pads.resize(2);
    // No pad is acquired yet, so enumerate logs resdev:x for both.
    ASSERT_TRUE(input.open());
    EXPECT_NE(log().find("resdev:x"), std::string::npos);

    fake.pads[0].readFails = true;
    fake.pads[0].acquireResult = znPadAcquire::denied;
    fake.pads[1].readFails = true;
    fake.pads[1].acquireResult = znPadAcquire::failed;
    // All three polls fail to read and to acquire, yet each pad logs its text just once.
    for (int i = 0; i < 3; ++i) input.poll();
    // Reads still fail, so the first of these polls reacquires pad 0 and logs dxi:allowed; the
    // second finds the flag clear and stays quiet.
    fake.pads[0].acquireResult = znPadAcquire::ok;
    input.poll();
    input.poll();
    fake.pads[0].readFails = false;
    input.poll();
    // Logs one line for each pad: pad 0 now acquires, pad 1 still fails.
    input.devices()->acquireAll();
    logClose();

    const std::string text = log();
    auto count = [&](const std::string& key) {
        size_t n = 0;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("dxi:denied"), 1u);
    EXPECT_EQ(count("dxi:unknown"), 1u);
    EXPECT_EQ(count("dxi:allowed"), 1u);
    EXPECT_EQ(count("dxi:[0:o]"), 1u);
    EXPECT_EQ(count("dxi:[1:x]"), 1u);
    EXPECT_LT(text.find("dxi:denied"), text.find("dxi:allowed"));
}

} // namespace
