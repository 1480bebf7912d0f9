// drawshot: opens a window, draws textured sprites with semi-transparent pixels and filled
// rectangles through the texture table and the OpenGL renderer, and writes the frame as a PNG.
//   drawshot OUT.png            write the screenshot
//   drawshot --check OUT.png    also check pixels at known places (exit 1 on a mismatch;
//                               77 when no window can be opened, unless ZN_REQUIRE_DISPLAY is set)
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/platform/gl_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kBaseWidth = 160, kBaseHeight = 120;
constexpr float kMagnification = 2;
constexpr int32_t kWidth = 320, kHeight = 240;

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
const Probe kProbes[] = {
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

bool checkShot(const char* path) {
    FILE* file = std::fopen(path, "rb");
    znStream in;
    if (!file || !in.attachRead(file)) {
        if (file) std::fclose(file);
        std::fprintf(stderr, "drawshot: cannot read %s\n", path);
        return false;
    }
    znSurface shot;
    if (!shot.create(0, 0, "shot") || !shot.loadPngAt(in, 1, "1") || shot.width != kWidth ||
        shot.height != kHeight) {
        std::fprintf(stderr, "drawshot: %s is not a %dx%d image\n", path, kWidth, kHeight);
        return false;
    }
    bool ok = true;
    for (const Probe& p : kProbes) {
        const uint8_t* px = shot.pixel(p.x, p.y);
        const bool near =
            std::abs(px[0] - p.r) <= 1 && std::abs(px[1] - p.g) <= 1 && std::abs(px[2] - p.b) <= 1;
        if (!near) {
            std::fprintf(stderr, "drawshot: %s at %d,%d is %d,%d,%d, not %d,%d,%d\n", p.what, p.x, p.y, px[0],
                         px[1], px[2], p.r, p.g, p.b);
            ok = false;
        }
    }
    return ok;
}

int run(const char* path, bool check) {
    znGlWindow window;
    rynOpenGLDraw draw;
    if (!window.create("drawshot", kWidth, kHeight) || !draw.open(window.handle(), kWidth, kHeight, 8)) {
        std::fprintf(stderr, "drawshot: no OpenGL window\n");
        // Where the test command provides a display, no window is a failure; elsewhere a skip.
        const char* required = std::getenv("ZN_REQUIRE_DISPLAY");
        return required && *required && std::strcmp(required, "0") != 0 ? 1 : 77;
    }
    draw.setNearestFilter(true);
    znTextureTable table;
    znTextureSettings settings;
    settings.width = kBaseWidth;
    settings.height = kBaseHeight;
    settings.magnification = kMagnification;
    settings.background[0] = 32;
    settings.background[1] = 32;
    settings.background[2] = 64;
    settings.slotCount = 3;
    znSurface sheet;
    if (!makeSheet(sheet) || !table.init(settings, &draw) || !table.loadTexture(0, 16, nullptr) ||
        !table.loadTexture(1, 64, &sheet) || !table.loadTexture(2, 4, nullptr)) {
        std::fprintf(stderr, "drawshot: cannot set up the textures\n");
        return 1;
    }
    drawScene(table);
    table.uploadSurfaces(false);
    table.beginFrame();
    for (int32_t layer = 0; layer < 3; ++layer) table.texture(layer)->drawQueue();

    znSurface shot;
    bool ok = shot.create(kWidth, kHeight, "shot") && draw.readPixels(0, 0, kWidth, kHeight, shot.pixels);
    draw.endFrame(true);
    // The window shows no alpha: the picture is opaque, and reads back as stored.
    for (int64_t i = 0; ok && i < static_cast<int64_t>(kWidth) * kHeight; ++i) shot.pixels[i * 4 + 3] = 255;
    znStream out;
    ok = ok && out.openWrite(path) && shot.savePng(out);
    out.close();
    if (!ok) {
        std::fprintf(stderr, "drawshot: cannot write %s\n", path);
        return 1;
    }
    std::printf("drawshot: wrote %s\n", path);
    return check && !checkShot(path) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    errorInit();
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: drawshot [--check] OUT.png\n");
        return 2;
    }
    return run(argv[argc - 1], check);
}
