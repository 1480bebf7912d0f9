#pragma once
// Where windows go: centring, and the main window's saved place ("frame"/"main.rect" in the profile
// folder). The arithmetic works on rectangles the window layer reads from its window; the window
// layer moves and shows the window as planned (logging "show window: start" and "show window: end"
// around showing it).

#include <cstdint>

class znFolder;

struct znRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const znRect&) const = default;
};

struct znPoint {
    int32_t x = 0, y = 0;
    bool operator==(const znPoint&) const = default;
};

// Show states as stored in "main.rect"; other values are kept as read.
constexpr int32_t znShowNormal = 1;
constexpr int32_t znShowMaximised = 3;

// What the window layer knows of a window it is about to place.
struct znWindowFacts {
    znRect window;           // the outer rectangle as it is
    int32_t clientWidth = 0; // the client size, at most the maximised window's
    int32_t clientHeight = 0;
    znRect workArea;        // the desktop without its panels
    bool hasParent = false; // a parent that is neither hidden nor minimised
    znRect parent;
};

struct znWindowPlan {
    znPoint position;       // top-left corner; the size stays as it is
    bool maximised = false; // else shown normally
    bool restored = false;  // from "main.rect"; else centred
};

// Centred on the reference, kept inside the work area, never above or left of 0.
znPoint centerWindowPosition(const znRect& window, const znRect& reference, const znRect& workArea);
// Centred on the parent when there is one, else on the work area; shown normally.
znWindowPlan centerWindow(const znWindowFacts& facts);
// The stored left and top, pulled in so that the whole client area lies in the work area.
znPoint restoreWindowPosition(const znRect& stored, int32_t clientWidth, int32_t clientHeight,
                              const znRect& workArea);

// The 20-byte record: left, top, right, bottom, show state, int32 little-endian each.
struct znWindowPlacement {
    znRect rect;
    int32_t showState = znShowNormal;
};
bool readWindowPlacement(const znFolder& profile, znWindowPlacement& out);
bool writeWindowPlacement(const znFolder& profile, const znWindowPlacement& placement);

// The stored place when "main.rect" can be read, else centred. Always true.
bool restoreMainWindowPlacement(const znFolder& profile, const znWindowFacts& facts, znWindowPlan& plan);
// Keeps the normal-position rectangle (the window rectangle while shown normally) and the show state.
bool saveMainWindowPlacement(const znFolder& profile, const znRect& normalRect, int32_t showState);
