#pragma once
// A real window with the SDL renderer for end-to-end tests, its driver forced through SDL's own
// SDL_RENDER_DRIVER while it opens ("opengl" for the accelerated path, "software").

#include "engine/graphics/sdl_draw.h"
#include "engine/graphics/test_gl_target.h"
#include "tests/support/test_host.h"

#include <cstring>

struct znTestSdlTarget {
    znGlWindow window;
    znSdlDraw draw;

    // False also when SDL opened another driver than the one asked for.
    bool open(int32_t width, int32_t height, int32_t slots, const char* driver) {
        if (!window.create("test", width, height)) return false;
        znScopedEnv forced("SDL_RENDER_DRIVER", driver);
        return draw.open(window.handle(), width, height, slots) &&
               std::strcmp(draw.driverName(), driver) == 0;
    }
    // The frame pixel at (x, y), rows top first, read before the present.
    bool pixel(int32_t x, int32_t y, uint8_t out[4]) { return draw.readPixels(x, y, 1, 1, out); }
};
