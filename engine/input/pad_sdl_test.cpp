// The pad input on the real SDL joystick layer, with virtual joysticks: no window, no device.
#include "engine/input/pad_input.h"

#include "tests/support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class PadSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own reference keeps the subsystem, and so the virtual pads, alive while the
        // pad input opens and closes it.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 24, 1);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_LT(index, padMaximum);
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        input.close();
        if (stick) SDL_JoystickClose(stick);
        if (index >= 0 && SDL_JoystickIsVirtual(index)) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    znTestHost host;
    znPadInput input;
    int index = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(PadSdlTest, VirtualPadEndToEnd) {
    ASSERT_TRUE(input.open());
    ASSERT_GT(input.padCount(), index);
    const znPadState& s = *input.pad(index);

    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick, 23, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767); // down
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFT);
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(s.buttons, (1u << 0) | (1u << 23));
    EXPECT_EQ(s.buttonsPressed, (1u << 0) | (1u << 23));
    EXPECT_EQ(s.directions, padDown | padLeft);

    SDL_JoystickSetVirtualButton(stick, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(stick, 1, 16000); // inside the dead zone once scaled (488)
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTUP);
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(s.buttons, 1u << 23);
    EXPECT_EQ(s.buttonsReleased, 1u << 0);
    EXPECT_EQ(s.buttonsPressed, 0u);
    EXPECT_EQ(s.directions, padUp | padRight);
    EXPECT_EQ(s.directionsReleased, padDown | padLeft);
}

TEST_F(PadSdlTest, DetachedPadKeepsItsState) {
    ASSERT_TRUE(input.open());
    SDL_JoystickSetVirtualButton(stick, 4, SDL_PRESSED);
    ASSERT_TRUE(input.poll());
    ASSERT_EQ(input.pad(index)->buttons, 1u << 4);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    ASSERT_TRUE(input.poll());
    EXPECT_EQ(input.pad(index)->buttons, 1u << 4);
    EXPECT_EQ(input.pad(index)->buttonsPressed, 1u << 4);

    // The device change drops it.
    ASSERT_TRUE(input.refreshDevices());
    EXPECT_EQ(input.padCount(), SDL_NumJoysticks() < padMaximum ? SDL_NumJoysticks() : padMaximum);
    index = -1;
}

} // namespace
