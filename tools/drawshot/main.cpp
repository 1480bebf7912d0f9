// drawshot: opens a window, draws textured sprites with semi-transparent pixels and filled
// rectangles through the texture table and a renderer, and writes the frame as a PNG.
//   drawshot [--check] [--draw LIST] [--expect WHAT] OUT.png
//     --check        also check pixels at known places (exit 1 on a mismatch; 77 when no window
//                    can be opened, unless ZN_REQUIRE_DISPLAY is set)
//     --draw LIST    the back ends to try in turn on the one window: "opengl" (the default),
//                    "sdl" (SDL's renderer; SDL_RENDER_DRIVER picks its driver), or both,
//                    comma-separated, as the draw context falls back
//     --expect WHAT  exit 1 unless the back end drawn with is WHAT: "opengl", or "sdl:" with
//                    SDL's driver name and the blend path ("sdl:software:str")
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/sdl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/platform/gl_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t baseWidth = 160, baseHeight = 120;
constexpr float magnification = 2;
constexpr int32_t width = 320, height = 240;

void setPixel(znSurface& s, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = s.pixel(x, y);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// Two 16 x 16 sprites side by side, premultiplied: a yellow ring around a 50% green square with a
// clear hole, and a white ramp whose alpha rises from left to right.
bool makeSheet(znSurface& sheet) {
    if (!sheet.create(32, 16, "sheet")) return false;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool ring = x < 3 || y < 3 || x > 12 || y > 12;
            const bool hole = x >= 6 && x < 10 && y >= 6 && y < 10;
            if (ring)
                setPixel(sheet, x, y, 255, 255, 0, 255);
            else if (!hole)
                setPixel(sheet, x, y, 0, 127, 0, 127);
            const uint8_t a = static_cast<uint8_t>(x * 17);
            setPixel(sheet, 16 + x, y, a, a, a, a);
        }
    sheet.touch();
    return true;
}

void drawScene(znTextureTable& table) {
    znwTexture& back = *table.texture(0);
    znwTexture& sprites = *table.texture(1);
    znwTexture& over = *table.texture(2);
    table.resetQueues();
    back.putColorRect({0, 0, 40, 120}, 0, 0, 1, 1);
    back.putColorRect({40, 60, 160, 120}, 1, 1, 1, 0.25f);
    const znRectF ring{0, 0, 16, 16}, ramp{16, 0, 32, 16};
    for (int i = 0; i < 5; ++i) sprites.putSprite(50.0f + i * 20, 10, ring, 1, nullptr);
    sprites.putSprite(50, 40, ring, 0.5f, nullptr);
    sprites.putSprite(80, 40, ramp, 1, nullptr);
    const znRectF clip{104, 40, 112, 52};
    sprites.putSprite(100, 40, ring, 1, &clip);
    sprites.putBar(3, 3, ring, {50, 80, 150, 96}, 1, nullptr);
    over.putColorRect({130, 30, 150, 70}, 1, 0, 0, 0.5f);
}

struct Probe {
    int32_t x, y;
    uint8_t r, g, b;
    const char* what;
};

// Window pixels (base pixels x 2) and their colours over the background (32, 32, 64).
constexpr Probe probes[] = {
    {2, 2, 0, 0, 255, "opaque blue rectangle"},
    {90, 2, 32, 32, 64, "background"},
    {102, 22, 255, 255, 0, "opaque ring texel"},
    {110, 30, 16, 143, 32, "50% green texel over the background"},
    {116, 36, 32, 32, 64, "clear texel"},
    {102, 82, 143, 143, 32, "ring at opacity 0.5"},
    {110, 90, 24, 87, 48, "50% green at opacity 0.5"},
    {160, 82, 32, 32, 64, "ramp column of alpha 0"},
    {190, 82, 255, 255, 255, "ramp column of alpha 255"},
    {206, 82, 32, 32, 64, "clipped away"},
    {210, 82, 255, 255, 0, "kept by the clip"},
    {90, 130, 87, 87, 111, "25% white over the background"},
    {270, 100, 143, 16, 32, "50% red over the background"},
    {270, 130, 171, 44, 56, "50% red over 25% white"},
    {208, 176, 44, 171, 56, "bar middle, 50% green over 25% white"},
    {212, 176, 87, 87, 111, "bar middle, its clear hole"},
};

// SDL's software blend truncates each product, and its straight-alpha copies are rounded once more:
// there a colour may be two steps off.
bool checkShot(const char* path, int tolerance) {
    FILE* file = std::fopen(path, "rb");
    znStream in;
    if (!file || !in.attachRead(file)) {
        if (file) std::fclose(file);
        std::fprintf(stderr, "drawshot: cannot read %s\n", path);
        return false;
    }
    znSurface shot;
    if (!shot.create(0, 0, "shot") || !shot.loadPngAt(in, 1, "1") || shot.width != width ||
        shot.height != height) {
        std::fprintf(stderr, "drawshot: %s is not a %dx%d image\n", path, width, height);
        return false;
    }
    bool ok = true;
    for (const Probe& p : probes) {
        const uint8_t* px = shot.pixel(p.x, p.y);
        const bool near = std::abs(px[0] - p.r) <= tolerance && std::abs(px[1] - p.g) <= tolerance &&
                          std::abs(px[2] - p.b) <= tolerance;
        if (!near) {
            std::fprintf(stderr, "drawshot: %s at %d,%d is %d,%d,%d, not %d,%d,%d\n", p.what, p.x, p.y, px[0],
                         px[1], px[2], p.r, p.g, p.b);
            ok = false;
        }
    }
    return ok;
}

struct Options {
    bool check = false;
    std::string draw = "opengl";
    const char* expect = nullptr;
    const char* path = nullptr;
};

// The back ends of `list` tried in turn on the one window; the one that opened, or null.
struct Renderers {
    rynOpenGLDraw gl;
    znSdlDraw sdl;
    zniDraw* open(const std::string& list, znWindowHandle window) {
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            const std::string name = list.substr(start, comma - start);
            if (name == "opengl" && gl.open(window, width, height, 8)) return &gl;
            if (name == "sdl" && sdl.open(window, width, height, 8)) return &sdl;
            if (name != "opengl" && name != "sdl")
                std::fprintf(stderr, "drawshot: no back end %s\n", name.c_str());
            start = comma + 1;
        }
        return nullptr;
    }
    std::string describe(const zniDraw* draw) const {
        if (draw == &gl) return "opengl";
        return std::string("sdl:") + sdl.driverName() + (sdl.premultiplied() ? ":pm" : ":str");
    }
    bool read(const zniDraw* draw, uint8_t* out) {
        return draw == &gl ? gl.readPixels(0, 0, width, height, out)
                           : sdl.readPixels(0, 0, width, height, out);
    }
};

int run(const Options& options) {
    znGlWindow window;
    Renderers renderers;
    zniDraw* draw =
        window.create("drawshot", width, height) ? renderers.open(options.draw, window.handle()) : nullptr;
    if (!draw) {
        std::fprintf(stderr, "drawshot: no window for %s\n", options.draw.c_str());
        // Where the test command provides a display, no window is a failure; elsewhere a skip.
        const char* required = std::getenv("ZN_REQUIRE_DISPLAY");
        return required && *required && std::strcmp(required, "0") != 0 ? 1 : 77;
    }
    const std::string used = renderers.describe(draw);
    if (!window.openGl()) std::printf("drawshot: the window is plain, GL did not load\n");
    std::printf("drawshot: drawn with %s\n", used.c_str());
    if (options.expect && used != options.expect) {
        std::fprintf(stderr, "drawshot: drawn with %s, not %s\n", used.c_str(), options.expect);
        return 1;
    }
    draw->setNearestFilter(true);
    znTextureTable table;
    znTextureSettings settings;
    settings.width = baseWidth;
    settings.height = baseHeight;
    settings.magnification = magnification;
    settings.background[0] = 32;
    settings.background[1] = 32;
    settings.background[2] = 64;
    settings.slotCount = 3;
    znSurface sheet;
    if (!makeSheet(sheet) || !table.init(settings, draw) || !table.loadTexture(0, 16, nullptr) ||
        !table.loadTexture(1, 64, &sheet) || !table.loadTexture(2, 4, nullptr)) {
        std::fprintf(stderr, "drawshot: cannot set up the textures\n");
        return 1;
    }
    drawScene(table);
    table.uploadSurfaces(false);
    table.beginFrame();
    for (int32_t layer = 0; layer < 3; ++layer) table.texture(layer)->drawQueue();

    znSurface shot;
    bool ok = shot.create(width, height, "shot") && renderers.read(draw, shot.pixels);
    draw->endFrame(true);
    // The window shows no alpha: the picture is opaque, and reads back as stored.
    for (int64_t i = 0; ok && i < static_cast<int64_t>(width) * height; ++i) shot.pixels[i * 4 + 3] = 255;
    znStream out;
    ok = ok && out.openWrite(options.path) && shot.savePng(out);
    out.close();
    if (!ok) {
        std::fprintf(stderr, "drawshot: cannot write %s\n", options.path);
        return 1;
    }
    std::printf("drawshot: wrote %s\n", options.path);
    const int tolerance = draw == &renderers.sdl && !renderers.sdl.premultiplied() ? 2 : 1;
    return options.check && !checkShot(options.path, tolerance) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    errorInit();
    Options options;
    for (int i = 1; i < argc; ++i) {
        const bool last = i + 1 == argc;
        if (std::strcmp(argv[i], "--check") == 0) {
            options.check = true;
        } else if (std::strcmp(argv[i], "--draw") == 0 && !last) {
            options.draw = argv[++i];
        } else if (std::strcmp(argv[i], "--expect") == 0 && !last) {
            options.expect = argv[++i];
        } else if (last && argv[i][0] != '-') {
            options.path = argv[i];
        } else {
            options.path = nullptr;
            break;
        }
    }
    if (!options.path) {
        std::fprintf(stderr,
                     "usage: drawshot [--check] [--draw opengl|sdl|opengl,sdl|sdl,opengl] [--expect WHAT] "
                     "OUT.png\n");
        return 2;
    }
    return run(options);
}
