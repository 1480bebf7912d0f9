#pragma once
// The main window's host: a borderless SDL2 window made for OpenGL (plain when GL does not load),
// and one event pump whose events come out in the shape of the game's window handler table:
// activation, close, keys as Windows virtual-key codes (the codes the key tables and bindings are
// written in), the "system key" for Alt combinations, the mouse and game pads arriving or leaving.
// Tests put a fake host in its place.

#include <cstdint>

union SDL_Event;
struct SDL_Window;

enum class znWindowEventKind : uint8_t {
    none,
    moved,
    activated,   // focus gained
    deactivated, // focus lost or minimised
    close,       // the window's close was asked for
    quit,        // the program as a whole was asked to end
    keyDown,
    keyUp,
    systemKeyDown, // a key pressed while Alt is held, Alt itself included
    mouseMove,
    buttonDown,
    buttonUp,
    wheel,
    padDevicesChanged,
    padButtonDown, // a pad's button went down (read also between the pads' updates)
};

struct znWindowEvent {
    znWindowEventKind kind = znWindowEventKind::none;
    int32_t key = 0;      // virtual-key code of key events
    int32_t sideKey = 0;  // a Shift's own code (160 left, 161 right), else 0
    int32_t x = 0, y = 0; // client pixels of mouse events
    int32_t button = 0;   // 0 left, 1 right, 2 middle
    int32_t wheel = 0;    // +1 or -1
    int32_t device = 0;   // the pad of a padButtonDown (its pad host's device id); `button` its button
};

// The virtual-key code of a key by its place on the keyboard (an SDL scancode), as a Japanese
// layout names it, so that the keyboard picture lights the key pressed; 0 for keys without one.
int32_t virtualKeyOfScancode(int32_t scancode);
// Whether the video driver SDL runs (`current`) puts windows on a screen: "dummy" and "offscreen"
// do not, and count only when named in `asked` (the SDL_VIDEODRIVER hint, names split by ',').
bool videoDriverShowsWindows(const char* current, const char* asked);
// One SDL event as a window event; false for events the window does not take. Window events of
// other windows than `windowId` are dropped (0 takes any).
bool translateWindowEvent(const SDL_Event& event, uint32_t windowId, znWindowEvent& out);

// Says whether a press at client pixel (x, y) drags the window like a title bar.
using znDragTest = bool (*)(void* context, int32_t x, int32_t y);

class zniWindowHost {
public:
    virtual ~zniWindowHost() = default;

    // The primary display; false when its size is unknown (no video).
    virtual bool screenSize(int32_t& width, int32_t& height) = 0;
    virtual bool workArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) = 0;
    // The window's display refresh rate in Hz; 0 when unknown.
    virtual int32_t refreshRate() = 0;

    // Starts early what the first window waits for (the software GL's rasteriser threads,
    // engine/platform/gl_driver.h), so that it runs beside the rest of start-up; called while the
    // program runs no other thread.
    virtual void prepareGl() {}
    // Made hidden, without frame, for OpenGL when GL loads and plain otherwise.
    virtual bool create(const char* title, int32_t width, int32_t height) = 0;
    // Why the last create failed, as the system told it ("" after one that worked).
    virtual const char* createFailure() = 0;
    virtual void destroy() = 0;
    virtual SDL_Window* handle() = 0;
    // The window's icon, for the task bar and the window list: straight RGBA, rows packed. False
    // when there is no window or the picture cannot be handed over.
    virtual bool setIcon(const uint8_t* rgba, int32_t width, int32_t height) = 0;
    virtual void setClientSize(int32_t width, int32_t height) = 0;
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual bool windowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) = 0;
    virtual void show() = 0;
    virtual void showMaximised() = 0;
    virtual bool isShown() = 0;
    virtual bool isMaximised() = 0;
    virtual void minimise() = 0;
    virtual void raise() = 0;
    virtual void setDragTest(znDragTest test, void* context) = 0;
    virtual void captureMouse(bool on) = 0;
    virtual void stopTextInput() = 0;

    virtual bool pollEvent(znWindowEvent& out) = 0;

    // A modal box with buttons, for the dialogs and the popup menu: the index of the button
    // pressed, or -1 when it was closed or cannot be shown (no display: the text goes to stderr).
    virtual int32_t chooseButton(const char* caption, const char* text, const char* const* labels,
                                 int32_t count, int32_t returnButton, int32_t escapeButton) = 0;
    virtual bool setClipboard(const char* text) = 0;
    // Starts a program found on PATH, without a shell and without arguments.
    virtual bool startProgram(const char* program) = 0;
};

// The host in force; windowSetHost(nullptr) restores the SDL one.
zniWindowHost& windowHost();
void windowSetHost(zniWindowHost* host);
