#pragma once
// A real window with the OpenGL renderer for end-to-end tests. Where the test command provides a
// display (displayRequired) a window that cannot be opened fails the test; elsewhere it is skipped.

#include "engine/graphics/opengl_draw.h"
#include "engine/platform/gl_window.h"
#include "tests/support/test_host.h"

struct znTestGlTarget {
    znGlWindow window;
    rynOpenGLDraw draw;

    bool open(int32_t width, int32_t height, int32_t slots) {
        return window.create("test", width, height) && draw.open(window.handle(), width, height, slots);
    }
    // The frame pixel at (x, y), rows top first, read from the back buffer before the swap.
    bool pixel(int32_t x, int32_t y, uint8_t out[4]) { return draw.readPixels(x, y, 1, 1, out); }
};

#define ZN_REQUIRE_WINDOW(opened)                                                                            \
    do {                                                                                                     \
        if (!(opened)) {                                                                                     \
            if (displayRequired()) FAIL() << "no OpenGL window could be opened";                             \
            GTEST_SKIP() << "no OpenGL window (no display)";                                                 \
        }                                                                                                    \
    } while (0)
