/*
 * Runs the game's window on SDL and turns SDL's events into the engine's own window events.
 * Polling drains the SDL queue, translates the first event that matters and drops the rest; a
 * window destroyed from outside is reported as a close. The host starts the video subsystem on
 * demand, because screen queries and message boxes can come before the window, and releases it
 * when the window is destroyed. Callers reach the host through one accessor, which gives a
 * substitute when one has been set and otherwise the SDL host, built on first use.
 */
#include "engine/platform/window_host.h"

#include "engine/platform/gl_driver.h"
#include "engine/platform/gl_window.h"
#include "engine/platform/pad_host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Handed to posix_spawnp so that started programs inherit this process's environment.
extern char** environ;

namespace {

// Runs of keys whose virtual-key codes follow their scancodes one for one.
struct ScancodeRun {
    // Both ends are inclusive, and `key` is the virtual key of `first`.
    int32_t first, last, key;
};
// F1 to F24 take two runs because SDL's scancodes for F13 onwards don't follow F12, although the
// virtual keys do (123, then 124). The digits stop at 9 because SDL places 0 after 9, while its
// virtual key comes before '1'.
constexpr ScancodeRun scancodeRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},      {SDL_SCANCODE_1, SDL_SCANCODE_9, '1'},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112},   {SDL_SCANCODE_F13, SDL_SCANCODE_F24, 124},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97},
};

struct ScancodeKey {
    int32_t scancode, key;
};
// Several scancodes may share one virtual key, as both Shift keys do with 16, so the table can't
// be turned round to find a scancode.
constexpr ScancodeKey scancodeKeys[] = {
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    // The punctuation keys by place, named as on the Japanese keyboard the key picture shows.
    {SDL_SCANCODE_MINUS, 189},          // -
    {SDL_SCANCODE_EQUALS, 222},         // ^
    {SDL_SCANCODE_INTERNATIONAL3, 220}, // yen / |
    {SDL_SCANCODE_LEFTBRACKET, 192},    // @
    {SDL_SCANCODE_RIGHTBRACKET, 219},   // [
    {SDL_SCANCODE_SEMICOLON, 187},      // ;
    {SDL_SCANCODE_APOSTROPHE, 186},     // :
    {SDL_SCANCODE_BACKSLASH, 221},      // ] (the same place on ISO boards)
    {SDL_SCANCODE_NONUSHASH, 221},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_INTERNATIONAL1, 226}, // the Japanese \ key
    {SDL_SCANCODE_NONUSBACKSLASH, 226}, // and the ISO key beside the left Shift
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
};

} // namespace

// The runs are tried first, then the single keys. F5 lies 4 places after F1 and gives 112 + 4 =
// 116; keypad 3 gives 97 + 2 = 99. A scancode in neither table gives 0, which translateKey takes
// as "no key" and drops.
int32_t virtualKeyOfScancode(int32_t scancode) {
    for (const ScancodeRun& run : scancodeRuns)
        if (scancode >= run.first && scancode <= run.last) return run.key + (scancode - run.first);
    for (const ScancodeKey& code : scancodeKeys)
        if (code.scancode == scancode) return code.key;
    return 0;
}

namespace {

// An id of 0 accepts events of every window; the host passes 0 while it has no window of its own.
bool forWindow(uint32_t eventWindow, uint32_t windowId) {
    return windowId == 0 || eventWindow == windowId;
}

// These two SDL drivers run without putting anything on a screen. A null name is not counted as
// one of them, so callers test for null themselves.
bool isInvisibleDriver(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

} // namespace

// Tells whether a window made under the `current` driver is acceptable: a driver that shows
// windows always is, an invisible one only if `asked` names it.
bool videoDriverShowsWindows(const char* current, const char* asked) {
    if (!current) return false;
    if (!isInvisibleDriver(current)) return true;
    // Asked for by name, alone or in a list of names.
    if (!asked) return false;
    const size_t n = std::strlen(current);
    // Looks for `current` as a whole entry of a comma-separated list. For "dummy" in "x11,dummy"
    // the match at offset 4 has a comma before it and the end of the string after it, so it
    // counts; in "dummy2" the character after the match is '2', so it doesn't. The search goes on
    // behind a failed match.
    for (const char* p = asked; (p = std::strstr(p, current)) != nullptr; p += n) {
        const bool starts = p == asked || p[-1] == ',';
        const bool ends = p[n] == '\0' || p[n] == ',';
        if (starts && ends) return true;
    }
    return false;
}

namespace {

// What the window's own events say: its move, focus, minimising and close.
bool translateWindowState(const SDL_WindowEvent& window, znWindowEvent& out) {
    switch (window.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.kind = znWindowEventKind::moved;
        out.x = window.data1;
        out.y = window.data2;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.kind = znWindowEventKind::activated;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    // Losing the focus and being minimised give the same event, so one minimise may report the
    // deactivation twice in a row.
    case SDL_WINDOWEVENT_MINIMIZED:
        out.kind = znWindowEventKind::deactivated;
        return true;
    case SDL_WINDOWEVENT_CLOSE:
        out.kind = znWindowEventKind::close;
        return true;
    default:
        return false;
    }
}

// A key as its virtual key, with the side of a shift key; a press with Alt (or of Alt itself) is
// a system key.
bool translateKey(const SDL_KeyboardEvent& key, znWindowEvent& out) {
    // The scancode names the key's place, so the result doesn't change with the keyboard layout
    // the user has set.
    const int32_t scancode = key.keysym.scancode;
    out.key = virtualKeyOfScancode(scancode);
    if (out.key == 0) return false;
    // Both Shift keys map to 16 in the table, so the side is added here as 160 for left and 161
    // for right. Other keys leave it at its default.
    if (scancode == SDL_SCANCODE_LSHIFT) out.sideKey = 160;
    if (scancode == SDL_SCANCODE_RSHIFT) out.sideKey = 161;
    // Releases are tested first, so letting go of a key with Alt held is a plain keyUp. Pressing
    // F4 with Alt held gives key 115 as a systemKeyDown.
    if (key.type == SDL_KEYUP)
        out.kind = znWindowEventKind::keyUp;
    else if ((key.keysym.mod & KMOD_ALT) != 0 || out.key == 18)
        out.kind = znWindowEventKind::systemKeyDown;
    else
        out.kind = znWindowEventKind::keyDown;
    return true;
}

// The left, right and middle buttons as 0, 1 and 2; other buttons are not the game's.
bool translateMouseButton(const SDL_MouseButtonEvent& button, znWindowEvent& out) {
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        out.button = 0;
        break;
    case SDL_BUTTON_RIGHT:
        out.button = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        out.button = 2;
        break;
    default:
        return false;
    }
    out.kind =
        button.type == SDL_MOUSEBUTTONDOWN ? znWindowEventKind::buttonDown : znWindowEventKind::buttonUp;
    out.x = button.x;
    out.y = button.y;
    return true;
}

// One notch up or down, whichever way the wheel is set to turn.
bool translateWheel(const SDL_MouseWheelEvent& wheel, znWindowEvent& out) {
    int32_t y = wheel.y;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    out.kind = znWindowEventKind::wheel;
    // The size of the turn is dropped: a y of -3 on a flipped wheel becomes 3 and is reported as
    // 1. A purely sideways turn has y = 0 and is still reported, with 0 notches.
    out.wheel = y > 0 ? 1 : y < 0 ? -1 : 0;
    return true;
}

} // namespace

// Fills `out` and returns true when the event matters to the game. On false, `out` may be partly
// filled and must not be used.
bool translateWindowEvent(const SDL_Event& event, uint32_t windowId, znWindowEvent& out) {
    // Callers may reuse one object, so what an earlier event left in it is cleared first.
    out = znWindowEvent{};
    switch (event.type) {
    // Quit, pad buttons and pad changes belong to no window, so they pass whatever `windowId` is.
    case SDL_QUIT:
        out.kind = znWindowEventKind::quit;
        return true;
    case SDL_WINDOWEVENT:
        return forWindow(event.window.windowID, windowId) && translateWindowState(event.window, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return forWindow(event.key.windowID, windowId) && translateKey(event.key, out);
    case SDL_MOUSEMOTION:
        if (!forWindow(event.motion.windowID, windowId)) return false;
        out.kind = znWindowEventKind::mouseMove;
        out.x = event.motion.x;
        out.y = event.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return forWindow(event.button.windowID, windowId) && translateMouseButton(event.button, out);
    case SDL_MOUSEWHEEL:
        return forWindow(event.wheel.windowID, windowId) && translateWheel(event.wheel, out);
    case SDL_JOYBUTTONDOWN:
        out.kind = znWindowEventKind::padButtonDown;
        out.device = event.jbutton.which;
        out.button = event.jbutton.button;
        return true;
    default:
        // Which event types mean a pad came or went is decided by padIsDeviceChange; they all
        // collapse into one event that carries no device number.
        if (padIsDeviceChange(event.type)) {
            out.kind = znWindowEventKind::padDevicesChanged;
            return true;
        }
        return false;
    }
}

namespace {

// Another program can destroy the window under us (xdotool windowclose does). The X library's own
// error handler then ends the process on the spot, skipping the shut-down; errors about our window
// are taken here instead and read as its close. The X library is the one SDL loaded.
class XWindowGuard {
public:
    // Starts watching the X window behind `window`. Under another video system such as Wayland, or
    // when the X library can't be reached, it returns early and installs no handler.
    void watch(SDL_Window* window) {
        SDL_SysWMinfo info;
        // SDL requires the caller to fill in the version before SDL_GetWindowWMInfo; without it
        // the query fails.
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so this never
        // brings in an X library that SDL isn't using.
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!x11) return;
        using SetHandler = XErrorHandler (*)(XErrorHandler);
        auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
        sync_ = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
        dlclose(x11); // still held by SDL
        if (!setHandler || !sync_) return;
        display_ = info.info.x11.display;
        // The window is stored before the handler goes in, so the handler can recognise an error
        // about it from its first call.
        watched_.store(info.info.x11.window);
        gone_.store(false);
        // Its destruction is told by the X event itself, also while nothing is drawn (inactive).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        const XErrorHandler previous = setHandler(onError);
        // The X library keeps one handler per process. On a second watch it hands back our own,
        // and storing that as the previous one would make onError call itself without end.
        if (previous != onError) previous_ = previous;
    }
    // Before the display closes: errors still on their way are taken while the guard stands.
    void settle() {
        // XSync returns once the server has dealt with all requests sent so far, so their errors
        // reach onError while `watched_` is still set. The 0 keeps queued events instead of
        // discarding them.
        if (display_ && sync_) sync_(display_, 0);
        display_ = nullptr;
        watched_.store(0);
    }
    // Reads and clears the mark in one step, so one loss of the window is reported as one close.
    bool takeGone() { return gone_.exchange(false); }
    // A raw X event: the watched window destroyed. SDL itself replaces the X window of `window`
    // when a renderer needs other flags than it was made with (its GL renderer tries that on a
    // plain window); then the new one is watched instead.
    void see(const SDL_Event& event, SDL_Window* window) {
        // SDL passes on raw events of whichever window system it runs on; the union's x11 part may
        // be read only for X11.
        if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
            return;
        const XEvent& x = event.syswm.msg->msg.x11.event;
        const unsigned long watched = watched_.load();
        if (x.type != DestroyNotify || !watched || x.xdestroywindow.window != watched) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // SDL's present X window is compared with the destroyed one. A different, non-zero id
        // means SDL swapped the window and the game goes on; the same id, or none, means it is
        // really gone.
        const bool replaced = window && SDL_GetWindowWMInfo(window, &info) &&
                              info.subsystem == SDL_SYSWM_X11 && info.info.x11.window != 0 &&
                              info.info.x11.window != watched;
        if (replaced)
            watched_.store(info.info.x11.window);
        else
            gone_.store(true);
    }

private:
    // X calls this as a plain C callback without a context pointer, which is why the state it uses
    // is static. Errors about the watched window are swallowed and marked as its loss; others go
    // on to the handler that was there before.
    static int onError(Display* display, XErrorEvent* error) {
        const unsigned long watched = watched_.load();
        if (error && watched && error->resourceid == watched) {
            gone_.store(true);
            return 0;
        }
        return previous_ ? previous_(display, error) : 0;
    }
    static inline std::atomic<unsigned long> watched_{0};
    static inline std::atomic<bool> gone_{false};
    static inline XErrorHandler previous_ = nullptr;
    // Set while a window is watched; settle clears it, so a second settle does no sync on a
    // display that may be closed by then.
    Display* display_ = nullptr;
    int (*sync_)(Display*, int) = nullptr;
};

class SdlWindowHost : public zniWindowHost {
public:
    // Runs before the members are destroyed, so the window and the guard are still whole while
    // destroy uses them.
    ~SdlWindowHost() override { destroy(); }

    // Can be called before the window exists, since it starts the video itself. The outputs are
    // written only on success.
    bool screenSize(int32_t& width, int32_t& height) override {
        SDL_DisplayMode mode{};
        if (!startVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            return false;
        width = mode.w;
        height = mode.h;
        return true;
    }
    bool workArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) override {
        SDL_Rect r{};
        if (!startVideo() || SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
        left = r.x;
        top = r.y;
        // The right and bottom edges lie just outside the area: y = 32 with a height of 1048 gives
        // a bottom of 1080.
        right = r.x + r.w;
        bottom = r.y + r.h;
        return true;
    }
    // 0 means the rate is unknown: there is no window, the query failed, or SDL itself reports
    // none.
    int32_t refreshRate() override {
        SDL_DisplayMode mode{};
        if (!window_.handle() || SDL_GetWindowDisplayMode(window_.handle(), &mode) != 0) return 0;
        return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
    }

    void prepareGl() override { rasteriser_.begin(); }
    // Makes the window hidden and centred; show reveals it later. On failure the reason stays in
    // `failure_` for createFailure, and the video keeps running until destroy.
    bool create(const char* title, int32_t width, int32_t height) override {
        failure_.clear();
        if (!startVideo()) {
            failure_ = sdlReason("SDL could not start its video");
            return false;
        }
        // With no display SDL falls back to drivers that show nothing; a window there would run
        // unseen with no way to close it. They serve only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!videoDriverShowsWindows(driver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
            failure_ = std::string("no display to show it on: SDL could start only its \"") +
                       (driver ? driver : "") + "\" video driver, which shows nothing";
            return false;
        }
        // The window loads the GL driver, which takes its threads from the environment then.
        rasteriser_.beforeFirstWindow();
        const bool made = window_.create(title, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
        rasteriser_.afterFirstWindow();
        if (!made) {
            failure_ = sdlReason("SDL could not make it");
            return false;
        }
        SDL_SetWindowPosition(window_.handle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        // From here on pollEvent lets through only this window's events, besides those that belong
        // to no window.
        id_ = SDL_GetWindowID(window_.handle());
        guard_.watch(window_.handle());
        // A drag test set before the window existed was only stored, so it is applied now.
        if (drag_) SDL_SetWindowHitTest(window_.handle(), hitTest, this);
        return true;
    }
    // The pointer goes into `failure_` and holds only until the next create; the text is empty
    // after a success.
    const char* createFailure() override { return failure_.c_str(); }
    // The order matters. The guard settles after the window is destroyed, so late errors from that
    // step are caught, and before the video subsystem ends, because its sync needs the display
    // still open.
    void destroy() override {
        window_.destroy();
        guard_.settle();
        id_ = 0;
        reapChildren(false);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }
    SDL_Window* handle() override { return window_.handle(); }
    bool setIcon(const uint8_t* rgba, int32_t width, int32_t height) override {
        if (!window_.handle() || !rgba || width < 1 || height < 1) return false;
        // SDL copies the pixels into the window's property; the surface only lends them.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                               width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!icon) return false;
        SDL_SetWindowIcon(window_.handle(), icon);
        SDL_FreeSurface(icon);
        return true;
    }
    void setClientSize(int32_t width, int32_t height) override {
        if (window_.handle()) SDL_SetWindowSize(window_.handle(), width, height);
    }
    void moveTo(int32_t x, int32_t y) override {
        if (window_.handle()) SDL_SetWindowPosition(window_.handle(), x, y);
    }
    bool windowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) override {
        if (!window_.handle()) return false;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_.handle(), &x, &y);
        SDL_GetWindowSize(window_.handle(), &w, &h);
        left = x;
        top = y;
        // The edges come from SDL's window position and size: x = 100 and w = 640 give a right
        // edge of 740, one past the last column.
        right = x + w;
        bottom = y + h;
        return true;
    }
    void show() override {
        if (!window_.handle()) return;
        // A maximised window is restored too, so this always asks for the normal size;
        // showMaximised is the way to the large one.
        if (SDL_GetWindowFlags(window_.handle()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(window_.handle());
        SDL_ShowWindow(window_.handle());
    }
    void showMaximised() override {
        if (!window_.handle()) return;
        SDL_ShowWindow(window_.handle());
        SDL_MaximizeWindow(window_.handle());
    }
    bool isShown() override {
        return window_.handle() && (SDL_GetWindowFlags(window_.handle()) & SDL_WINDOW_SHOWN) != 0 &&
               (SDL_GetWindowFlags(window_.handle()) & SDL_WINDOW_HIDDEN) == 0;
    }
    bool isMaximised() override {
        return window_.handle() && (SDL_GetWindowFlags(window_.handle()) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    void minimise() override {
        if (window_.handle()) SDL_MinimizeWindow(window_.handle());
    }
    void raise() override {
        if (!window_.handle()) return;
        // Goes through show, so raising also brings back a minimised window, and takes a maximised
        // one to its normal size.
        show();
        SDL_RaiseWindow(window_.handle());
    }
    // `test` is called from inside SDL with `context`, so both must stay valid until another test,
    // or null, is set. Null takes the hit test off the window.
    void setDragTest(znDragTest test, void* context) override {
        drag_ = test;
        dragContext_ = context;
        if (window_.handle()) SDL_SetWindowHitTest(window_.handle(), test ? hitTest : nullptr, this);
    }
    // While capture is on, SDL keeps reporting the mouse outside the window, so a drag that leaves
    // it still gets its button release.
    void captureMouse(bool on) override {
        if (window_.handle()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }
    void stopTextInput() override {
        if (video_) SDL_StopTextInput();
    }

    // Gives one event per call, so callers loop until it returns false. Events the translation
    // rejects are used up without being reported.
    bool pollEvent(znWindowEvent& out) override {
        if (!video_) return false;
        // An X error can mark the window as lost between two polls, and that close goes ahead of
        // the queued events.
        if (guard_.takeGone()) {
            out = znWindowEvent{};
            out.kind = znWindowEventKind::close;
            return true;
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Each event is shown to the guard before translation, since the news of a destroyed
            // window arrives as a raw event.
            guard_.see(event, window_.handle());
            if (translateWindowEvent(event, id_, out)) return true;
        }
        // The loop may itself have found the window destroyed; checking again reports it in this
        // call instead of the next.
        if (guard_.takeGone()) {
            out = znWindowEvent{};
            out.kind = znWindowEventKind::close;
            return true;
        }
        return false;
    }

    // Returns the index of the pressed button. -1 covers a count outside 1 to 8, a box closed
    // without a choice, and a box that could not be shown; in the last case the text goes to
    // stderr.
    int32_t chooseButton(const char* caption, const char* text, const char* const* labels, int32_t count,
                         int32_t returnButton, int32_t escapeButton) override {
        if (!caption) caption = "";
        if (!text) text = "";
        // 8 is the size of the button array below.
        if (count <= 0 || count > 8) return -1;
        // The language choice comes before the window: the video may not be running yet.
        if (startVideo() && displayUsable()) {
            SDL_MessageBoxButtonData buttons[8] = {};
            for (int32_t i = 0; i < count; ++i) {
                // The id is the index into `labels`, so the pressed id can be returned as it is.
                buttons[i].buttonid = i;
                buttons[i].text = labels[i] ? labels[i] : "";
                if (i == returnButton) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
                if (i == escapeButton) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            }
            SDL_MessageBoxData data{};
            data.flags = SDL_MESSAGEBOX_INFORMATION;
            // Null before the window is made, which gives a box without a parent.
            data.window = window_.handle();
            data.title = caption;
            data.message = text;
            data.numbuttons = count;
            data.buttons = buttons;
            int pressed = -1;
            if (SDL_ShowMessageBox(&data, &pressed) == 0)
                return pressed >= 0 && pressed < count ? pressed : -1;
        }
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        return -1;
    }
    bool setClipboard(const char* text) override {
        return video_ && SDL_SetClipboardText(text ? text : "") == 0;
    }
    // Looks `program` up on the PATH and starts it with no arguments. True means that a process
    // was made, not that the program did its work; its exit status is dropped when it is
    // collected.
    bool startProgram(const char* program) override {
        // Children that have ended since the last start are collected here, which keeps the list
        // from growing with each program.
        reapChildren(true);
        if (!program || !*program) return false;
        char* argv[] = {const_cast<char*>(program), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
        children_.push_back(pid);
        return true;
    }

private:
    // SDL's last error, or `otherwise` when it holds nothing a person could read.
    static std::string sdlReason(const char* otherwise) {
        const char* error = SDL_GetError();
        const std::string reason = error ? error : "";
        // Only printable ASCII counts as readable, so a message with a line break or an accented
        // letter is replaced by `otherwise`.
        const bool readable =
            !reason.empty() &&
            std::all_of(reason.begin(), reason.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7e; });
        return readable ? reason : otherwise;
    }
    // Takes the video subsystem at most once, to match the single release in destroy. A failure
    // leaves `video_` false, so the next call tries again.
    bool startVideo() {
        if (!video_) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
            video_ = true;
        }
        return true;
    }
    // Stricter than videoDriverShowsWindows: an invisible driver is refused even when asked for by
    // name, because nobody could answer a message box on it.
    bool displayUsable() const {
        if (!video_) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && !isInvisibleDriver(driver);
    }
    // Programs started here are collected so they leave no zombies; a child still running at
    // shut-down is left to the system.
    void reapChildren(bool keepRunning) {
        std::vector<pid_t> running;
        for (pid_t pid : children_) {
            int status = 0;
            // With WNOHANG, waitpid returns 0 for a child still running, its pid once it has
            // ended, and -1 on an error. Only the first case keeps the child listed, and only if
            // `keepRunning` is set.
            if (waitpid(pid, &status, WNOHANG) == 0 && keepRunning) running.push_back(pid);
        }
        children_.swap(running);
    }
    // SDL calls this with a point in window coordinates. A draggable answer lets the window system
    // move the borderless window as if by a title bar.
    static SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* point, void* data) {
        auto* self = static_cast<SdlWindowHost*>(data);
        if (self->drag_ && point && self->drag_(self->dragContext_, point->x, point->y))
            return SDL_HITTEST_DRAGGABLE;
        return SDL_HITTEST_NORMAL;
    }

    znGlWindow window_;
    znGlRasteriserThreads rasteriser_;
    XWindowGuard guard_;
    // True while this host holds its one reference to SDL's video subsystem.
    bool video_ = false;
    std::string failure_;
    uint32_t id_ = 0;
    znDragTest drag_ = nullptr;
    void* dragContext_ = nullptr;
    std::vector<pid_t> children_;
};

SdlWindowHost& realHost() {
    // Built on the first call, so a process that uses only a substitute host never creates the SDL
    // one.
    static SdlWindowHost host;
    return host;
}
// Null selects the SDL host.
std::atomic<zniWindowHost*> hostInUse{nullptr};

} // namespace

// The substitute is looked up on each call, so a reference kept from before a windowSetHost still
// names the old host.
zniWindowHost& windowHost() {
    zniWindowHost* h = hostInUse.load();
    return h ? *h : realHost();
}
// Only the pointer is kept: the caller owns `host` and must keep it alive until another host, or
// null, is set.
void windowSetHost(zniWindowHost* host) {
    hostInUse.store(host);
}
