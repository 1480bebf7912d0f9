/*
 * Builds SDL events by hand and checks what translateWindowEvent makes of them, so keys, mouse,
 * window and pad events are tested without opening a window. Key codes are checked twice: once
 * from scancode to code, and once backwards, by asking whether some key yields each code the
 * bindings need. One test drives the host in force through create and destroy with no display
 * named, and a last table checks the driver rule it relies on. Each translation test passes window
 * id 7, which the hand-built events also carry unless the test is about a foreign window.
 */
#include "engine/platform/window_host.h"

#include "tests/support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

// The event starts zeroed, so fields a test does not set read as 0. The default window 7 is the id
// the tests pass to translateWindowEvent; a different one makes the event foreign.
SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t mod = 0, uint32_t window = 7) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// Codes follow the key's place, not the US legend: the key SDL calls EQUALS gives 222 and
// LEFTBRACKET gives 192. Several places may share a code: both Shifts give 16, both Ctrls 17,
// Return and keypad Enter 13, BACKSLASH and NONUSHASH 221.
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
    // The scancode's name goes into the message because a shared code alone would not say which
    // key failed.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyOfScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

// Runs every scancode through the translation as a press and as a release and gathers the codes in
// one set, then looks up each table entry. Only missing codes fail; codes outside the table are
// not objected to.
TEST(WindowHostKeys, EveryCodeOfTheKeyNameTableComesFromAKey) {
    // The codes of the key-name table, row by row: the bindings and the keyboard picture use them.
    const int32_t table[] = {
        27, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,     //
        49, 50,  51,  52,  53,  54,  55,  56,  57,  48,  189, 222, 220,     //
        81, 87,  69,  82,  84,  89,  85,  73,  79,  80,  192, 219,          //
        65, 83,  68,  70,  71,  72,  74,  75,  76,  187, 186, 221,          //
        90, 88,  67,  86,  66,  78,  77,  188, 190, 191, 226,               //
        32, 16,  17,  16,  17,  160, 161, 13,  8,   45,  46,  33,  37,  38, //
        40, 34,  39,
    };
    // 16 and 17 stand twice in the table, once per side, and the lookups below cannot notice a
    // dropped entry, so the count is pinned here.
    static_assert(sizeof table / sizeof table[0] == 78);
    std::set<int32_t> produced;
    for (int32_t sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            // Made fresh for each event, so a side code left by a Shift cannot be counted for a
            // later key.
            znWindowEvent out;
            if (!translateWindowEvent(keyEvent(type, static_cast<SDL_Scancode>(sc)), 7, out)) continue;
            produced.insert(out.key);
            // 160 and 161 are reported beside the plain 16 and not in its place, so both fields
            // must be gathered for the table to be covered.
            if (out.sideKey) produced.insert(out.sideKey);
        }
    }
    for (int32_t code : table) EXPECT_EQ(produced.count(code), 1u) << "no key gives " << code;
}

// A Shift keeps the common code 16 in key and tells its side in sideKey, on release as well as on
// press. Alt changes the kind of a press only; the key code stays the same, so Alt with Return
// still gives 13.
TEST(WindowHostKeys, ShiftsCarryTheirSideAndAltMakesASystemKey) {
    znWindowEvent out;
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyDown);
    EXPECT_EQ(out.key, 16);
    EXPECT_EQ(out.sideKey, 160);
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_RSHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyUp);
    EXPECT_EQ(out.sideKey, 161);

    // No Alt press was sent before this, so the modifier bits inside the event must be enough to
    // make it a system key.
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown);
    EXPECT_EQ(out.key, 13);
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_RALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown);
    // The modifier field is 0 here: the Alt key has to count by its own scancode.
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::systemKeyDown) << "Alt alone is a system key too";
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LALT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyUp) << "a release always reaches the key table";
    // Ctrl and Shift held together leave an ordinary press; only Alt turns it into a system key.
    ASSERT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_SHIFT), 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::keyDown);

    // This key has code 0, and a key without a code is refused instead of being reported as key 0.
    EXPECT_FALSE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_GRAVE), 7, out));
    EXPECT_FALSE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 8), 7, out))
        << "another window";
    // The same foreign event that was just refused is taken once the wanted id is 0.
    EXPECT_TRUE(translateWindowEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 8), 0, out));
}

// Goes through the kinds of event that are not keys. The single SDL_Event is cleared before a new
// kind is filled in, because it is a union and bytes of the previous member would otherwise show
// through.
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
        // The kind is compared only for events that were taken; after a refusal the test expects
        // nothing of out.
        if (c.taken) {
            EXPECT_EQ(out.kind, c.kind) << int(c.event);
        }
    }
    e = {};
    // A quit event carries no window id, so it must pass although window 7 is asked for.
    e.type = SDL_QUIT;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::quit);

    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 7;
    e.motion.x = 12;
    // A negative coordinate comes through unchanged, as when the pointer lies above the client
    // area.
    e.motion.y = -3;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::mouseMove);
    EXPECT_EQ(out.x, 12);
    EXPECT_EQ(out.y, -3);

    // SDL counts left 1, middle 2, right 3, while the window event counts left 0, right 1, middle
    // 2. A plain subtraction of one would therefore swap right and middle. Further buttons are
    // refused.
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
    // Only the direction counts: -4 becomes -1. With the flipped flag the sign is turned round, so
    // the same -4 becomes +1.
    e.wheel.y = -4;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.wheel, -1);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.wheel, 1);

    // Pads belong to no window, so their events pass whatever id is asked for. Arrival and removal
    // give the same kind.
    for (uint32_t type : {SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED}) {
        e = {};
        e.type = type;
        ASSERT_TRUE(translateWindowEvent(e, 7, out));
        EXPECT_EQ(out.kind, znWindowEventKind::padDevicesChanged);
    }
    // A pad's button going down is taken, with its pad and button; going up is the state's.
    e = {};
    e.type = SDL_JOYBUTTONDOWN;
    // The pad's id lands in device, and its button number is kept as it is, 9 staying 9, unlike
    // the renumbered mouse buttons.
    e.jbutton.which = 3;
    e.jbutton.button = 9;
    ASSERT_TRUE(translateWindowEvent(e, 7, out));
    EXPECT_EQ(out.kind, znWindowEventKind::padButtonDown);
    EXPECT_EQ(out.device, 3);
    EXPECT_EQ(out.button, 9);
    e.type = SDL_JOYBUTTONUP;
    EXPECT_FALSE(translateWindowEvent(e, 7, out));
}

} // namespace

namespace {

// Both outcomes of create are accepted, since a machine may or may not have a driver that works
// without a display server. What must hold is that a window made here is on a driver that shows
// it. The scoped variables are declared first, so they are in place before create picks a driver
// and live until after destroy.
TEST(WindowHostVideo, WithoutADisplayNoWindowIsMadeWhereNobodySeesIt) {
    znScopedEnv display("DISPLAY", nullptr);
    znScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    znScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    zniWindowHost& host = windowHost();
    const bool made = host.create("probe", 64, 48);
    // SDL falls back to a driver that shows nothing; a console driver that shows the window may do.
    if (made) {
        // Null stands for the cleared driver hint: nothing was asked for by name, so "dummy" and
        // "offscreen" cannot pass.
        EXPECT_TRUE(videoDriverShowsWindows(SDL_GetCurrentVideoDriver(), nullptr))
            << SDL_GetCurrentVideoDriver();
    }
    // Called after a failed create as well, so destroy has to cope with there being no window.
    host.destroy();
}

// The asked list matters only for the two invisible drivers: "wayland" passes even when "x11" was
// asked for. Names must match whole, so "x11,dummy" admits "dummy" but "dummyx" does not. No
// current driver at all counts as showing nothing.
TEST(WindowHostVideo, InvisibleDriversServeOnlyWhenNamed) {
    const struct {
        const char* current;
        const char* asked;
        bool shows;
    } cases[] = {
        {"x11", nullptr, true},      {"wayland", "x11", true},         {"offscreen", nullptr, false},
        {"dummy", nullptr, false},   {"offscreen", "offscreen", true}, {"dummy", "x11,dummy", true},
        {"offscreen", "x11", false}, {"dummy", "dummyx", false},       {nullptr, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(videoDriverShowsWindows(c.current, c.asked), c.shows)
            << (c.current ? c.current : "-") << " / " << (c.asked ? c.asked : "-");
}

} // namespace
