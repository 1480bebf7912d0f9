#include "tools/demoart/world_art.h"

#include "tools/demoart/picture.h"

namespace demoart {
namespace {

const Rgba sea{25, 60, 120, 255}, deepSea{18, 45, 95, 255}, shore{200, 180, 120, 255}, sail{220, 210, 180, 255},
    hull{120, 70, 40, 255};

constexpr int32_t tileW = 24, tileH = 18;

// The sea around the island: the sea's colour with rows of wave crests, foam over a darker trough.
void seaTile(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, Rgba water) {
    p.fill(x0, y0, x0 + w, y0 + h, water);
    for (int32_t y = 6; y < h; y += 12)
        for (int32_t x = (y / 12) % 2 * 10; x < w; x += 20) {
            p.fill(x0 + x, y0 + y, x0 + x + 5, y0 + y + 1, deepSea);
            p.fill(x0 + x + 1, y0 + y - 1, x0 + x + 4, y0 + y, {90, 140, 190, 255});
        }
}

// A map cell of the island seen from above: land of the place's kind by column, a coast of sand
// and foam round it.
void landTile(Picture& p, int32_t x0, int32_t y0, int32_t column, bool visited, bool highlighted) {
    static const Rgba kinds[8] = {{90, 170, 85, 255},  {55, 130, 65, 255}, {120, 125, 135, 255}, {170, 150, 120, 255},
                                  {230, 215, 190, 255}, {210, 190, 130, 255}, {80, 150, 110, 255}, {140, 110, 80, 255}};
    const Rgba base = kinds[column % 8];
    const Rgba ground = visited ? base : mix(base, {60, 70, 80, 255}, 1, 3);
    p.fill(x0, y0, x0 + tileW, y0 + tileH, highlighted ? amber : shore);
    p.fill(x0 + 1, y0 + 1, x0 + tileW - 1, y0 + tileH - 1, {225, 210, 160, 255});
    p.fill(x0 + 2, y0 + 2, x0 + tileW - 2, y0 + tileH - 2, ground);
    for (int32_t k = 0; k < 6; ++k) { // texture: trees, rocks or roofs by kind
        const int32_t tx = x0 + 3 + (k * 7) % (tileW - 7), ty = y0 + 3 + (k * 5) % (tileH - 7);
        const Rgba mark = shade(ground, column % 8 == 1 ? 60 : 80);
        if (column % 8 == 1 || column % 8 == 6) ellipse(p, tx, ty, tx + 4, ty + 4, shade(ground, 120), mark);
        else p.fill(tx, ty, tx + 2, ty + 2, mark);
    }
}

bool mapPicture(const fs::path& out) {
    Picture p(512, 256);
    // The scene's back tile (0, 0, 64, 64) and the world's back picture (64, 0, 192, 64): the sea.
    seaTile(p, 0, 0, 64, 64, deepSea);
    seaTile(p, 64, 0, 128, 64, sea);
    // Room tiles from (0, 64): 16 columns, rows plain, visited, highlighted, highlighted visited.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 16; ++column)
            landTile(p, column * tileW, 64 + row * tileH, column, row % 2 == 1, row >= 2);
    // Opening marks (0, 144, 4, 148) in the same four rows: a path of sand.
    for (int32_t row = 0; row < 4; ++row) p.fill(0, 144 + 4 * row, 4, 148 + 4 * row, row >= 2 ? amber : shore);
    // Symbols from (384, 0), 8 x 8: a chest in column 1 of row 0.
    for (int32_t column = 0; column < 16; ++column)
        p.outline(384 + 8 * column, 0, 392 + 8 * column, 8, cream);
    p.fill(386 + 8, 2, 390 + 8, 6, amber);
    return p.save(out / "img" / "mptWorld.png");
}

void ship(Picture& p, int32_t x, int32_t y, bool right) {
    p.fill(x + 8, y + 20, x + 40, y + 28, hull);
    const int32_t mast = right ? x + 20 : x + 26;
    p.fill(mast, y + 4, mast + 2, y + 20, hull);
    p.fill(right ? mast + 2 : mast - 10, y + 6, right ? mast + 12 : mast, y + 18, sail);
}

bool unitPicture(const fs::path& out) {
    Picture p(512, 256);
    // current (400, 0, 32, 32), two frames down: a blinking ring.
    for (int32_t f = 0; f < 2; ++f) {
        p.outline(408 - 2 * f, 8 - 2 * f + 32 * f, 424 + 2 * f, 24 + 2 * f + 32 * f, red);
        p.outline(409 - 2 * f, 9 - 2 * f + 32 * f, 423 + 2 * f, 23 + 2 * f + 32 * f, red);
    }
    // invader (368, 64, 32, 32), directions across, frames down.
    for (int32_t d = 0; d < 4; ++d)
        for (int32_t f = 0; f < 2; ++f) {
            const int32_t x = 368 + 32 * d, y = 64 + 32 * f;
            p.fill(x + 8, y + 10 + f, x + 24, y + 22 + f, grey);
            p.fill(x + 12, y + 14 + f, x + 14, y + 16 + f, amber);
            p.fill(x + 18, y + 14 + f, x + 20, y + 16 + f, amber);
        }
    // myShip (352, 128, 48, 32): left and right, two frames.
    for (int32_t d = 0; d < 2; ++d)
        for (int32_t f = 0; f < 2; ++f) ship(p, 352 + 48 * d, 128 + 32 * f + f, d == 1);
    // The shadow (448, 128, 480, 160), drawn at half opacity.
    p.fill(456, 148, 472, 154, {0, 0, 0, 200});
    // storeArti (480, 128, 32, 32): a glowing gem, two frames.
    for (int32_t f = 0; f < 2; ++f) p.fill(490 - f, 138 + 32 * f - f, 502 + f, 150 + 32 * f + f, teal);
    // expand (352, 192, 32, 16), four frames: a growing bar.
    for (int32_t f = 0; f < 4; ++f) p.fill(356, 196 + 16 * f, 360 + 6 * f, 204 + 16 * f, amber);
    // goal (384, 192, 48, 32), two frames: a flag.
    for (int32_t f = 0; f < 2; ++f) {
        p.fill(400, 196 + 32 * f, 402, 220 + 32 * f, hull);
        p.fill(402, 196 + 32 * f + f, 416, 204 + 32 * f + f, green);
    }
    return p.save(out / "img" / "fuWorld.png");
}

} // namespace
} // namespace demoart

bool worldArt(const std::filesystem::path& out) {
    return demoart::mapPicture(out) && demoart::unitPicture(out);
}
