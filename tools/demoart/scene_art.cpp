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

// A sky of `w` x `h` from `top` to `low`, with stars on a fixed pattern (none on the edges, so the
// copies meet without a seam) fading towards the horizon.
void skyPicture(Picture& p, Rgba top, Rgba low, int32_t stars) {
    const int32_t w = p.surface.width, h = p.surface.height;
    for (int32_t y = 0; y < h; ++y) p.fill(0, y, w, y + 1, mix(top, low, y, h));
    for (int32_t i = 0; i < stars; ++i) {
        const int32_t x = 4 + (i * 97) % (w - 8), y = 4 + (i * 61) % (h * 5 / 8);
        const Rgba c = mix(i % 3 ? cream : Rgba{250, 220, 150, 255}, mix(top, low, y, h), y, h);
        p.fill(x, y, x + 1 + (i % 4 == 0), y + 1 + (i % 4 == 0), c);
    }
}

// The island seen from the sea: hills with the shrine on the highest, the harbour's lights, the sea
// below; `lit` gives the shrine its light back (the ending).
void islandPicture(Picture& p, bool lit) {
    const int32_t w = p.surface.width, h = p.surface.height;
    // Dark green hills, lighter than the night sky behind them.
    const Rgba hillColour = lit ? Rgba{70, 110, 90, 255} : Rgba{30, 76, 48, 255};
    const Rgba seaColour = lit ? Rgba{80, 120, 170, 255} : Rgba{18, 30, 62, 255};
    for (int32_t x = 0; x < w; ++x) {
        // Hills that repeat every 160 pixels, so the layer tiles across.
        const int32_t d = x % 160 - 80, e = (x + 40) % 80 - 40;
        const int32_t top = 150 + d * d / 90 - (40 - std::abs(e)) / 4;
        p.fill(x, top, x + 1, 200, mix(hillColour, shade(hillColour, 85), top - 130, 90));
    }
    // The shrine on the crown of each hill: a roof and two pillars, and the harbour's lights.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t cx = 80 + 160 * k;
        const Rgba stone = lit ? Rgba{240, 225, 190, 255} : shade(hillColour, 70);
        p.fill(cx - 10, 134, cx + 10, 137, stone), p.fill(cx - 8, 137, cx - 6, 150, stone), p.fill(cx + 6, 137, cx + 8, 150, stone);
        p.fill(cx - 12, 132, cx + 12, 134, stone);
        if (lit) {
            ellipse(p, cx - 4, 140, cx + 4, 148, {255, 240, 170, 255}, {250, 200, 90, 255});
            for (int32_t r = 0; r < 5; ++r) line(p, cx, 144, cx - 30 + 15 * r, 100, {250, 220, 130, 120});
        }
        for (int32_t j = 0; j < 4; ++j) p.fill(cx + 40 + 6 * j, 188 - (j % 2), cx + 42 + 6 * j, 190 - (j % 2), {250, 210, 110, 255});
    }
    // The sea, with glints.
    for (int32_t y = 196; y < h; ++y) p.fill(0, y, w, y + 1, mix(seaColour, shade(seaColour, 60), y - 196, h - 196));
    for (int32_t i = 0; i < 30; ++i) {
        const int32_t x = (i * 53) % w, y = 200 + (i * 17) % (h - 204);
        p.fill(x, y, x + 4 + i % 3, y + 1, lit ? Rgba{230, 200, 160, 255} : Rgba{70, 90, 130, 255});
    }
}

bool sky(const fs::path& out) {
    Picture p(320, 240);
    skyPicture(p, {8, 12, 36, 255}, {30, 50, 96, 255}, 48);
    // The moon, below the rows the cut-scenes type their text on (from y 16, three lines of 18) as
    // the sky scrolls under them, above the hills.
    ellipse(p, 250, 78, 270, 98, {240, 235, 205, 255}, {200, 195, 170, 255});
    ellipse(p, 256, 76, 274, 94, {0, 0, 0, 0}, {0, 0, 0, 0});
    return p.save(out / "img" / "dsky.png");
}

bool hill(const fs::path& out) {
    Picture p(320, 240); // clear above the hills
    islandPicture(p, false);
    return p.save(out / "img" / "dhill.png");
}

// The ending's layers: the dawn sky with the sun rising, and the island with the shrine lit.
bool dawn(const fs::path& out) {
    Picture sky(320, 240);
    skyPicture(sky, {90, 110, 190, 255}, {255, 190, 140, 255}, 12);
    ellipse(sky, 140, 150, 180, 190, {255, 235, 170, 255}, {250, 200, 110, 255});
    for (int32_t k = 0; k < 3; ++k) sky.fill(40 + 90 * k, 60 + 20 * k, 100 + 90 * k, 64 + 20 * k, {255, 220, 200, 255});
    Picture island(320, 240);
    islandPicture(island, true);
    return sky.save(out / "img" / "ddawn.png") && island.save(out / "img" / "dlight.png");
}

} // namespace

bool sceneArt(const fs::path& out) {
    return item1(out) && sky(out) && hill(out) && dawn(out);
}
