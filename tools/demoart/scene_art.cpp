#include "tools/demoart/scene_art.h"

#include "tools/demoart/picture.h"

using namespace demoart;

namespace {

bool item1(const fs::path& out) {
    Picture p(128, 64);
    // A check mark in a cell of 16 x 16 at (0, 32): a short stroke down, a long one up.
    for (int32_t i = 0; i < 4; ++i) p.fill(3 + i, 40 + i, 5 + i, 42 + i, green);
    for (int32_t i = 0; i < 8; ++i) p.fill(7 + i, 43 - i, 9 + i, 45 - i, green);
    return p.save(out / "img" / "item1.png");
}

bool sky(const fs::path& out) {
    Picture p(320, 240);
    for (int32_t y = 0; y < 240; ++y) p.fill(0, y, 320, y + 1, mix(navy, teal, y, 480));
    // Stars on a fixed pattern, none on the edges, so the copies meet without a seam.
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = 4 + (i * 97) % 312, y = 4 + (i * 61) % 150;
        p.fill(x, y, x + 2, y + 2, i % 3 ? cream : amber);
    }
    return p.save(out / "img" / "dsky.png");
}

bool hill(const fs::path& out) {
    Picture p(320, 240); // clear above the hills
    for (int32_t x = 0; x < 320; ++x) {
        // Two bumps that repeat every 160 pixels, so the layer tiles across.
        const int32_t d = x % 160 - 80;
        const int32_t top = 150 + d * d / 120;
        p.fill(x, top, x + 1, 240, mix(green, navy, top - 150, 120));
    }
    return p.save(out / "img" / "dhill.png");
}

} // namespace

bool sceneArt(const fs::path& out) {
    return item1(out) && sky(out) && hill(out);
}
