#include "engine/platform/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t mod = 0, uint32_t window = 7) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

TEST(WindowHostKeys, EveryKeyOfTheKeyPictureHasItsCode) {
    // Label order of the key-name table: each physical key and the code the bindings use.
    const struct {
        SDL_Scancode scancode;
        int32_t code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_F1, 112},
        {SDL_SCANCODE_F3, 114},
        {SDL_SCANCODE_F4, 115},
        {SDL_SCANCODE_F9, 120},
        {SDL_SCANCODE_F12, 123},
        {SDL_SCANCODE_1, 49},
        {SDL_SCANCODE_9, 57},
        {SDL_SCANCODE_0, 48},
        {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_EQUALS, 222},
        {SDL_SCANCODE_INTERNATIONAL3, 220},
        {SDL_SCANCODE_Q, 81},
        {SDL_SCANCODE_P, 80},
        {SDL_SCANCODE_LEFTBRACKET, 192},
        {SDL_SCANCODE_RIGHTBRACKET, 219},
        {SDL_SCANCODE_A, 65},
        {SDL_SCANCODE_L, 76},
        {SDL_SCANCODE_SEMICOLON, 187},
        {SDL_SCANCODE_APOSTROPHE, 186},
        {SDL_SCANCODE_BACKSLASH, 221},
        {SDL_SCANCODE_NONUSHASH, 221},
        {SDL_SCANCODE_Z, 90},
        {SDL_SCANCODE_M, 77},
        {SDL_SCANCODE_COMMA, 188},
        {SDL_SCANCODE_PERIOD, 190},
        {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_INTERNATIONAL1, 226},
        {SDL_SCANCODE_NONUSBACKSLASH, 226},
        {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16},
        {SDL_SCANCODE_LCTRL, 17},
        {SDL_SCANCODE_RCTRL, 17},
        {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_INSERT, 45},
        {SDL_SCANCODE_DELETE, 46},
        {SDL_SCANCODE_PAGEUP, 33},
        {SDL_SCANCODE_PAGEDOWN, 34},
        {SDL_SCANCODE_LEFT, 37},
        {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},
        {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_LALT, 18},
        {SDL_SCANCODE_KP_0, 96},
        {SDL_SCANCODE_KP_9, 105},
        {SDL_SCANCODE_GRAVE, 0}, // no key of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyOfScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

TEST(WindowHostKeys, ShiftsCarryTheirSideAndAltMakesASystemKey) {
    znWindowEvent out;
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyDown);
    EXPECT_EQ(out.key, 16);
    EXPECT_EQ(out.sideKey, 160);
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_RSHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyUp);
    EXPECT_EQ(out.sideKey, 161);

    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown);
    EXPECT_EQ(out.key, 13);
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown);
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown) << "Alt alone is a system key too";
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyUp) << "a release always reaches the key table";
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_SHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyDown);

    EXPECT_FALSE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_GRAVE), 7, out));
    EXPECT_FALSE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 8), 7, out))
        << "another window";
    EXPECT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 8), 0, out));
}

TEST(WindowHostEvents, WindowMouseAndDeviceEvents) {
    znWindowEvent out;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 7;
    const struct {
        uint8_t event;
        bool taken;
        znWindowEventKind kind;
    } windowCases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, true, znWindowEventKind::activated},
        {SDL_WINDOWEVENT_FOCUS_LOST, true, znWindowEventKind::deactivated},
        {SDL_WINDOWEVENT_MINIMIZED, true, znWindowEventKind::deactivated},
        {SDL_WINDOWEVENT_CLOSE, true, znWindowEventKind::close},
        {SDL_WINDOWEVENT_MOVED, true, znWindowEventKind::moved},
        {SDL_WINDOWEVENT_EXPOSED, false, znWindowEventKind::none},
    };
    for (const auto& c : windowCases) {
        e.window.event = c.event;
        EXPECT_EQ(translateWindowEvent(e, 7, out), c.taken) << int(c.event);
        if (c.taken) {
            EXPECT_EQ(out.kind, c.kind) << int(c.event);
        }
    }
    e = {};
    e.type = SDL_QUIT;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::quit);

    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 7;
    e.motion.x = 12;
    e.motion.y = -3;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::mouseMove);
    EXPECT_EQ(out.x, 12);
    EXPECT_EQ(out.y, -3);

    const struct {
        uint8_t button;
        bool taken;
        int32_t index;
    } buttons[] = {{SDL_BUTTON_LEFT, true, 0},
                   {SDL_BUTTON_RIGHT, true, 1},
                   {SDL_BUTTON_MIDDLE, true, 2},
                   {SDL_BUTTON_X1, false, 0}};
    for (const auto& b : buttons) {
        e = {};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.windowID = 7;
        e.button.button = b.button;
        e.button.x = 5;
        EXPECT_EQ(translateWindowEvent(e, 7, out), b.taken);
        if (!b.taken) continue;
        EXPECT_EQ(out.kind, znWindowEventKind::buttonUp);
        EXPECT_EQ(out.button, b.index);
        EXPECT_EQ(out.x, 5);
    }

    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = 7;
    e.wheel.y = -4;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.wheel, -1);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.wheel, 1);

    for (uint32_t type : {SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED}) {
        e = {};
        e.type = type;
        ASSERT_TRUE(translateWindowEvent(e, 7, out));
        EXPECT_EQ(out.kind, znWindowEventKind::padDevicesChanged);
    }
}

} // namespace
