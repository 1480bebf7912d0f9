#include "tools/demoart/field_art.h"

#include "tools/demoart/characters.h"
#include "tools/demoart/picture.h"
#include "tools/demoart/tile_sets.h"
#include "tools/demoart/unit_art.h"

#include <memory>

using namespace demoart;

namespace {

constexpr int32_t cell = 16;

const Rgba grass{60, 170, 60, 255}, darkGrass{30, 110, 40, 255}, dirt{130, 85, 45, 255},
    darkDirt{95, 60, 30, 255}, brick{165, 70, 50, 255}, mortar{110, 95, 90, 255}, wood{180, 120, 60, 255},
    rail{200, 160, 70, 255}, gold{240, 200, 40, 255}, stone{130, 130, 140, 255}, darkStone{90, 90, 105, 255},
    cloud{200, 210, 230, 255}, hill{40, 100, 90, 255}, hillTop{55, 125, 105, 255},
    suit{60, 90, 200, 255}, scarf{200, 50, 60, 255};

void at(Picture&, int32_t column, int32_t row, int32_t& x, int32_t& y) {
    x = column * cell;
    y = row * cell;
}

void ladder(Picture& p, int32_t x, int32_t y) {
    p.fill(x + 2, y, x + 4, y + cell, rail);
    p.fill(x + 12, y, x + 14, y + cell, rail);
    for (int32_t r = 2; r < cell; r += 5) p.fill(x + 4, y + r, x + 12, y + r + 2, rail);
}

// An arrow in a cell: 0 left, 1 up, 2 right, 3 down.
void arrow(Picture& p, int32_t x, int32_t y, int32_t way, Rgba c) {
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t a = 3 + i, b0 = 8 - i, b1 = 8 + i; // the head widens away from the point
        if (way == 0) p.fill(x + a, y + b0, x + a + 1, y + b1, c);
        if (way == 2) p.fill(x + cell - 1 - a, y + b0, x + cell - a, y + b1, c);
        if (way == 1) p.fill(x + b0, y + a, x + b1, y + a + 1, c);
        if (way == 3) p.fill(x + b0, y + cell - 1 - a, x + b1, y + cell - a, c);
    }
    if (way % 2 == 0)
        p.fill(x + 5, y + 7, x + 11, y + 9, c);
    else
        p.fill(x + 7, y + 5, x + 9, y + 11, c);
}

// Row 1, the tiles the units read and write: 1 a wall only the player meets, 2 the solid block
// that falling blocks leave, 3 water and 4 a wall under water, 5 to 11 the seven chain tiles (as
// many pips down their left side as their number from 1), 12 to 15 and 16 to 19 the two sets of rail markers,
// each an arrow pointing left, up, right and down.
void unitTiles(Picture& p) {
    const Rgba fence{120, 80, 150, 255}, block{70, 110, 120, 255}, water{40, 90, 200, 170},
        deep{30, 60, 150, 255}, chain{200, 170, 60, 255}, plate{40, 70, 50, 255}, plate2{90, 50, 30, 255},
        markA{120, 220, 140, 255}, markB{245, 160, 60, 255};
    int32_t x = 0, y = 0;
    at(p, 1, 1, x, y);
    for (int32_t i = 1; i < cell; i += 4) p.fill(x + i, y, x + i + 2, y + cell, fence);
    p.fill(x, y + 2, x + cell, y + 4, fence);
    at(p, 2, 1, x, y);
    p.fill(x, y, x + cell, y + cell, block);
    p.outline(x, y, x + cell, y + cell, darkStone);
    for (int32_t i = 3; i < 13; ++i) p.set(x + i, y + i, darkStone), p.set(x + 15 - i, y + i, darkStone);
    at(p, 3, 1, x, y);
    p.fill(x, y, x + cell, y + cell, water);
    for (int32_t i = 0; i < cell; i += 4)
        p.fill(x + i, y + 3 + (i / 4) % 2, x + i + 3, y + 4 + (i / 4) % 2, cloud);
    at(p, 4, 1, x, y);
    p.fill(x, y, x + cell, y + cell, deep);
    p.outline(x, y, x + cell, y + cell, water);
    p.fill(x + 3, y + 3, x + 13, y + 5, cloud);
    for (int32_t n = 0; n < 7; ++n) {
        at(p, 5 + n, 1, x, y);
        p.outline(x + 4, y, x + 12, y + 7, chain);
        p.outline(x + 4, y + 9, x + 12, y + cell, chain);
        p.fill(x + 7, y + 5, x + 9, y + 11, chain);
        for (int32_t k = 0; k <= n; ++k) p.fill(x + 1, y + 1 + 2 * k, x + 3, y + 2 + 2 * k, gold);
    }
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t way = 0; way < 4; ++way) {
            at(p, 12 + 4 * set + way, 1, x, y);
            p.fill(x + 1, y + 1, x + cell - 1, y + cell - 1, set ? plate2 : plate);
            p.outline(x, y, x + cell, y + cell, set ? markB : markA);
            arrow(p, x, y, way, set ? markB : markA);
        }
}

void tiles(Picture& p) {
    int32_t x = 0, y = 0;
    at(p, 2, 0, x, y); // grass over dirt
    p.fill(x, y, x + cell, y + cell, dirt);
    p.fill(x, y, x + cell, y + 5, grass);
    for (int32_t i = 0; i < cell; i += 3) p.fill(x + i, y + 5, x + i + 1, y + 7, darkGrass);
    at(p, 3, 0, x, y); // dirt
    p.fill(x, y, x + cell, y + cell, dirt);
    for (int32_t i = 0; i < 5; ++i)
        p.fill(x + (i * 7) % 13 + 1, y + i * 3 + 1, x + (i * 7) % 13 + 3, y + i * 3 + 2, darkDirt);
    at(p, 4, 0, x, y); // bricks
    p.fill(x, y, x + cell, y + cell, mortar);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = -1; c < 2; ++c) {
            const int32_t l = x + c * 8 + (r % 2) * 4 + 1;
            p.fill(l < x ? x : l, y + r * 4 + 1, l + 7 > x + cell ? x + cell : l + 7, y + r * 4 + 4, brick);
        }
    at(p, 5, 0, x, y); // a plank that carries from above
    p.fill(x, y, x + cell, y + 5, wood);
    p.fill(x, y + 4, x + cell, y + 5, darkDirt);
    at(p, 6, 0, x, y);
    ladder(p, x, y);
    at(p, 7, 0, x, y); // the ladder's top, a plank to stand on
    ladder(p, x, y);
    p.fill(x, y, x + cell, y + 3, wood);
    at(p, 9, 0, x, y); // a dot (collected it becomes cell 8, empty)
    p.fill(x + 5, y + 5, x + 11, y + 11, gold);
    p.outline(x + 5, y + 5, x + 11, y + 11, darkDirt);
    at(p, 10, 0, x, y); // a flower
    p.fill(x + 7, y + 6, x + 9, y + cell, darkGrass);
    p.fill(x + 5, y + 2, x + 11, y + 7, scarf);
    at(p, 11, 0, x, y); // a stone block
    p.fill(x, y, x + cell, y + cell, stone);
    p.outline(x, y, x + cell, y + cell, darkStone);
    p.fill(x + 3, y + 3, x + 8, y + 5, darkStone);
    // Row 14 and its second frame in row 15: a tuft whose tips shine and fade.
    for (int32_t frame = 0; frame < 2; ++frame) {
        at(p, 2, 14 + frame, x, y);
        p.fill(x + 2, y + 10, x + 14, y + cell, darkGrass);
        p.fill(x + 4 + 4 * frame, y + 7, x + 7 + 4 * frame, y + 10, frame ? grass : gold);
    }
    // Drifting snow reads this sheet's 8 x 8 frames from (0, 112): columns 0 to 2, a row for each
    // speed; a small flake in each.
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t fx = 8 * i, fy = 112 + 8 * j;
            p.fill(fx + 3, fy + 1, fx + 5, fy + 7, cloud);
            p.fill(fx + 1, fy + 3, fx + 7, fy + 5, cloud);
        }
    unitTiles(p);
}

void cover(Picture& p) {
    // Column 31: dithered cover of levels 1 to 5 in rows 1 to 5, full cover in row 6.
    const Rgba shade{15, 15, 25, 255};
    for (int32_t level = 1; level <= 6; ++level) {
        const int32_t x = 31 * cell, y = level * cell;
        for (int32_t j = 0; j < cell; ++j)
            for (int32_t i = 0; i < cell; ++i)
                if (level == 6 || (i * 7 + j * 13) % 6 < level) p.set(x + i, y + j, shade);
    }
}

// The colours of a backdrop sheet: its clouds, its star and its hills.
struct BackdropColours {
    Rgba cloud, star, hill, hillTop;
};

bool backdrop(const fs::path& file, const BackdropColours& colours) {
    Picture p(32 * cell, 16 * cell);
    int32_t x = 0, y = 0;
    for (int32_t c = 2; c <= 4; ++c) { // a cloud of three cells
        at(p, c, 0, x, y);
        const int32_t l = c == 2 ? 6 : 0, r = c == 4 ? 10 : cell;
        p.fill(x + l, y + 6, x + r, y + 13, colours.cloud);
        if (c == 3) p.fill(x + 2, y + 2, x + 14, y + 6, colours.cloud);
    }
    // The parallax strip reads the whole first row, cells 0 and 1 too (tiles 0 and 1 are never
    // drawn as tiles): a long thin cloud there and a puff in cell 6.
    p.fill(2, 8, 30, 12, colours.cloud);
    p.fill(6, 5, 22, 8, colours.cloud);
    at(p, 6, 0, x, y);
    p.fill(x + 3, y + 7, x + 13, y + 12, colours.cloud);
    p.fill(x + 6, y + 4, x + 10, y + 7, colours.cloud);
    at(p, 5, 0, x, y); // a star
    p.fill(x + 7, y + 5, x + 9, y + 11, colours.star);
    p.fill(x + 5, y + 7, x + 11, y + 9, colours.star);
    at(p, 2, 1, x, y); // hills: left slope, top, right slope, body
    for (int32_t j = 0; j < cell; ++j) p.fill(x + cell - 1 - j, y + j, x + cell, y + j + 1, colours.hill);
    at(p, 3, 1, x, y);
    p.fill(x, y, x + cell, y + cell, colours.hill);
    p.fill(x, y, x + cell, y + 3, colours.hillTop);
    at(p, 4, 1, x, y);
    for (int32_t j = 0; j < cell; ++j) p.fill(x, y + j, x + j + 1, y + j + 1, colours.hill);
    at(p, 3, 2, x, y);
    p.fill(x, y, x + cell, y + cell, colours.hill);
    return p.save(file);
}

// The day's backdrop "mpb01", and "mpb02", the same at dusk, which an event of r02 swaps in.
bool backdrops(const fs::path& out) {
    const Rgba duskCloud{235, 150, 120, 255}, duskStar{255, 235, 170, 255}, duskHill{70, 45, 90, 255},
        duskHillTop{110, 60, 105, 255};
    return backdrop(out / "img" / "mpb01.png", {cloud, gold, hill, hillTop}) &&
           backdrop(out / "img" / "mpb02.png", {duskCloud, duskStar, duskHill, duskHillTop});
}

} // namespace

void demoart::playerFrame(Picture& p, int32_t x, int32_t y, int32_t facing, int32_t pose, int32_t scale) {
    kixFrame(p, x, y, KixPose(pose), facing != 0, scale);
}

namespace {

bool player(const fs::path& out) {
    // Rows of 24, column 0 facing left and 1 right (tools/demoart/characters.h names the poses).
    Picture p(64, 256);
    drawPlayerSheet(p);
    return p.save(out / "img" / "fuMPC.png");
}

bool markers(const fs::path& out) {
    // Every 8 x 8 cell outlined in a colour of its own, so any marker shows where it stands.
    Picture p(128, 128);
    const Rgba colours[4] = {gold, scarf, suit, grass};
    for (int32_t j = 0; j < 16; ++j)
        for (int32_t i = 0; i < 16; ++i) {
            p.outline(8 * i, 8 * j, 8 * i + 8, 8 * j + 8, colours[(i + j) % 4]);
            p.set(8 * i + 3, 8 * j + 3, colours[(i + j + 1) % 4]);
            p.set(8 * i + 4, 8 * j + 4, colours[(i + j + 1) % 4]);
        }
    return p.save(out / "img" / "fuDebug.png");
}

} // namespace

void demoart::roomIcon(Picture& p) {
    // On a grid of 32: a rounded square of sky from 1 to 31, the room's floor from 26, the player
    // standing on it facing right, a coin beside its head.
    const int32_t side = p.surface.width, unit = side / 32;
    const Rgba sky{40, 70, 120, 255}, lowSky{70, 110, 165, 255};
    const int32_t low = unit, high = 31 * unit, radius = 5 * unit;
    for (int32_t y = low; y < high; ++y)
        for (int32_t x = low; x < high; ++x) {
            // Outside a corner's circle is clear.
            const int32_t cx = x < low + radius ? low + radius : x >= high - radius ? high - radius - 1 : x;
            const int32_t cy = y < low + radius ? low + radius : y >= high - radius ? high - radius - 1 : y;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            const int32_t ground = 26 * unit;
            p.set(x, y,
                  y < ground              ? mix(sky, lowSky, y - low, ground - low)
                  : y < ground + 2 * unit ? grass
                  : y < ground + 3 * unit ? darkGrass
                                          : dirt);
        }
    playerFrame(p, -3 * unit, 2 * unit, 1, 0, unit);
    const int32_t coinX = 25 * unit, coinY = 9 * unit, coin = 3 * unit + unit / 2;
    for (int32_t y = coinY - coin; y <= coinY + coin; ++y)
        for (int32_t x = coinX - coin; x <= coinX + coin; ++x) {
            const int32_t d = (x - coinX) * (x - coinX) + (y - coinY) * (y - coinY);
            if (d <= coin * coin) p.set(x, y, d <= (coin - unit) * (coin - unit) ? gold : rail);
        }
}

bool fieldArt(const fs::path& out, const std::vector<SheetPicture>& shared,
              std::vector<FramePaint>* painted) {
    // The unit frames that land on the tile and cover sheets go where their cells are free.
    Picture tileSheet(32 * cell, 16 * cell), coverSheet(32 * cell, 16 * cell);
    tiles(tileSheet);
    cover(coverSheet);
    std::vector<SheetPicture> sheets = shared;
    sheets.push_back({19, &tileSheet, 0, 0, 2});
    sheets.push_back({20, &coverSheet, 0, 0, 0});
    // The places' tile sets hold the same unit frames as mpt01: any room may name them.
    std::vector<std::unique_ptr<Picture>> placeTiles, placeBacks;
    for (const PlaceArt& place : placeArts) {
        drawTileSet(*placeTiles.emplace_back(std::make_unique<Picture>(32 * cell, 16 * cell)), place.place);
        drawBackdrop(*placeBacks.emplace_back(std::make_unique<Picture>(32 * cell, 16 * cell)), place.place);
        sheets.push_back({19, placeTiles.back().get(), 0, 0, 2});
    }
    if (!unitArt(out, sheets, painted) || !tileSheet.save(out / "img" / "mpt01.png") ||
        !coverSheet.save(out / "img" / "mpt00gen.png") || !backdrops(out) || !player(out) || !markers(out))
        return false;
    for (size_t i = 0; i < placeTiles.size(); ++i)
        if (!placeTiles[i]->save(out / "img" / (std::string(placeArts[i].tiles) + ".png")) ||
            !placeBacks[i]->save(out / "img" / (std::string(placeArts[i].backdrop) + ".png")))
            return false;
    return true;
}
