/*
 * Paints the goods sheet from code and saves it as item2.png. For each cell a fresh Icon goes to
 * item, equipment or artifact, which picks its shapes by id; drawGoods then rims the result in ink
 * and copies it into a 128 x 128 sheet. Within an icon the order of the calls is part of the
 * drawing, since a later opaque shape covers an earlier one. The three lists share the sheet as
 * bands of rows, and the first cell of each band, id 0, is left undrawn.
 */
#include "tools/demoart/goods_art.h"

#include <string>

namespace demoart {

namespace {

const Rgba ink{20, 18, 32, 255};
constexpr Rgba none() { return {0, 0, 0, 0}; }

// One cell in the making, with coordinates local to its own 16 x 16 picture, so the painters need
// not know where the cell lands. A box leaves out its right column and bottom row: box(6, 1, 10,
// 4) fills x 6 to 9 and y 1 to 3.
struct Icon {
    Picture p{16, 16};
    void box(int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) { p.fill(l, t, r, b, c); }
    void oval(int32_t l, int32_t t, int32_t r, int32_t b, Rgba in, Rgba edge) { ellipse(p, l, t, r, b, in, edge); }
    void dot(int32_t x, int32_t y, Rgba c) { p.set(x, y, c); }
};

// The items (the item list, ids 1 to 10).
void item(Icon& i, int32_t id) {
    switch (id) {
    case 1: { // the Sea Herb: a bottle of green tonic with a leaf
        const Rgba glass{120, 200, 150, 255}, tonic{60, 170, 90, 255}, cork{170, 120, 70, 255};
        i.box(6, 1, 10, 4, cork);
        i.oval(3, 4, 13, 15, glass, shade(glass, 60));
        // Has to follow the oval, whose glass would otherwise cover it; columns 3 and 12 remain
        // glass on either side.
        i.box(4, 9, 12, 14, tonic);
        i.box(5, 6, 7, 8, {220, 245, 230, 255});
        i.box(9, 2, 13, 4, {80, 170, 80, 255});
        break;
    }
    case 2: { // a map
        const Rgba paper{230, 215, 170, 255};
        i.box(2, 3, 14, 13, paper);
        i.box(2, 3, 3, 13, shade(paper, 70)), i.box(13, 3, 14, 13, shade(paper, 70));
        i.box(5, 5, 9, 9, {90, 160, 90, 255}), i.box(9, 7, 11, 10, {90, 160, 90, 255});
        i.dot(10, 6, {200, 50, 50, 255}), i.dot(11, 5, {200, 50, 50, 255}), i.dot(11, 7, {200, 50, 50, 255});
        break;
    }
    case 3: { // the Rusty Key
        const Rgba rust{190, 110, 60, 255}, dark{120, 60, 30, 255};
        i.oval(1, 3, 8, 10, none(), rust);
        i.oval(2, 4, 7, 9, none(), dark);
        i.box(7, 6, 15, 8, rust);
        i.box(11, 8, 13, 11, rust), i.box(14, 8, 15, 10, rust);
        i.dot(9, 6, {220, 150, 90, 255}), i.dot(3, 3, {220, 150, 90, 255});
        break;
    }
    case 4: // a coin
        i.oval(2, 2, 14, 14, {240, 200, 60, 255}, {170, 120, 30, 255});
        i.box(7, 5, 9, 11, {170, 120, 30, 255});
        i.box(5, 4, 7, 6, {255, 240, 170, 255});
        break;
    case 5: { // a gem
        const Rgba teal{60, 210, 200, 255};
        for (int32_t j = 0; j < 12; ++j) {
            // Half the width of row j: it grows 3, 4, 5, 6 over the crown, then shrinks from 5 at
            // j = 4 to 1 at j = 11 by integer halving, so the lower part narrows about every
            // second row down to a point two pixels wide.
            const int32_t half = j < 4 ? 3 + j : (12 - j) / 2 + 1;
            i.box(8 - half, 2 + j, 8 + half, 3 + j, j < 4 ? shade(teal, 160) : teal);
        }
        i.box(7, 6, 8, 13, shade(teal, 60));
        break;
    }
    case 6: { // a letter with a seal: the courier's parcel
        const Rgba paper{235, 225, 200, 255};
        i.box(1, 4, 15, 13, paper);
        // The flap's two folds run inwards from the upper corners, y going 4, 5, 5, 6, 6, 7, 7,
        // and meet at x = 7 and 8. The seal comes afterwards so that it lies over the meeting
        // point.
        for (int32_t k = 0; k < 7; ++k) i.dot(1 + k, 4 + k / 2 + k % 2, shade(paper, 70)), i.dot(14 - k, 4 + k / 2 + k % 2, shade(paper, 70));
        i.oval(6, 7, 11, 12, {200, 50, 60, 255}, {130, 30, 40, 255});
        break;
    }
    case 7: { // a fish
        const Rgba scale{110, 160, 210, 255};
        i.oval(2, 5, 12, 12, scale, shade(scale, 60));
        for (int32_t j = 0; j < 4; ++j) i.box(11 + j / 2, 6 + j, 15, 7 + j, scale);
        i.dot(4, 7, ink), i.box(6, 9, 9, 10, shade(scale, 140));
        break;
    }
    case 8: // a lantern
        i.box(6, 1, 10, 3, {90, 80, 70, 255});
        // The light is one pixel smaller on each side than the box under it, which leaves the
        // frame showing.
        i.box(4, 3, 12, 14, {90, 80, 70, 255}), i.box(5, 4, 11, 13, {250, 210, 110, 255});
        i.box(7, 6, 9, 11, {255, 245, 200, 255});
        break;
    case 9: // a rope
        i.oval(2, 3, 14, 14, none(), {190, 150, 90, 255}), i.oval(4, 5, 12, 12, none(), {160, 120, 70, 255});
        i.oval(6, 7, 10, 10, none(), {190, 150, 90, 255});
        break;
    case 10: // a shell
        i.oval(2, 3, 14, 14, {240, 180, 170, 255}, {180, 110, 100, 255});
        for (int32_t k = 0; k < 4; ++k) i.box(4 + 2 * k, 5, 5 + 2 * k, 13, {200, 130, 120, 255});
        break;
    // Also the fallback of the equipment, which calls item with id 0, so both lists show the same
    // tag.
    default: { // the ids with no goods yet: a numbered tag
        const Rgba tag{150, 150, 165, 255};
        i.box(3, 3, 13, 13, tag), i.dot(5, 5, shade(tag, 50));
        break;
    }
    }
}

// The equipment (the equip list, ids 1 to 6).
void equipment(Icon& i, int32_t id) {
    switch (id) {
    case 1: // a short sword
        // Squares of 2 x 2 step one pixel up and right, from (5, 9) to (13, 1). Each shares a
        // corner pixel with the one before, so the blade has no gaps; the guard then covers its
        // lower end.
        for (int32_t k = 0; k < 9; ++k) i.box(5 + k, 9 - k, 7 + k, 11 - k, {200, 205, 215, 255});
        i.box(3, 10, 7, 12, {230, 185, 70, 255}), i.box(4, 9, 6, 13, {230, 185, 70, 255});
        i.box(2, 12, 4, 14, {120, 80, 40, 255});
        break;
    case 2: // boots
        i.box(3, 3, 8, 12, {110, 70, 40, 255}), i.box(3, 11, 12, 14, {110, 70, 40, 255});
        i.box(3, 13, 12, 14, {70, 45, 30, 255}), i.box(4, 4, 7, 5, {150, 100, 60, 255});
        break;
    case 3: // the red cap
        i.oval(2, 3, 13, 12, {200, 50, 60, 255}, {140, 30, 42, 255});
        i.box(8, 9, 15, 11, {140, 30, 42, 255}), i.dot(6, 5, {240, 200, 70, 255});
        break;
    case 4: // the satchel
        i.box(2, 6, 14, 14, {160, 108, 56, 255}), i.box(2, 6, 14, 9, {190, 135, 75, 255});
        i.oval(4, 1, 12, 9, none(), {110, 70, 40, 255}), i.box(7, 8, 9, 10, {240, 200, 70, 255});
        break;
    case 5: // a shield
        i.oval(2, 1, 14, 15, {70, 110, 190, 255}, {40, 60, 120, 255});
        i.oval(5, 5, 11, 11, {240, 200, 70, 255}, {170, 120, 30, 255});
        break;
    case 6: { // Tessa's lamp: a lantern of brass round a warm flame
        const Rgba brass{190, 140, 60, 255}, dark{110, 75, 30, 255};
        i.oval(6, 0, 10, 4, {0, 0, 0, 0}, dark);
        i.box(4, 3, 12, 5, brass), i.box(4, 13, 12, 15, brass);
        i.box(4, 5, 12, 13, {250, 210, 110, 255});
        // The bars go over the warm glass, and the flame then fills the panes between them, x 5 to
        // 6 and x 9 to 10, without touching the bars.
        i.box(4, 5, 5, 13, dark), i.box(11, 5, 12, 13, dark), i.box(7, 5, 9, 13, dark);
        i.box(5, 8, 7, 12, {250, 160, 60, 255}), i.box(9, 8, 11, 12, {250, 160, 60, 255});
        break;
    }
    default:
        item(i, 0);
        break;
    }
}

// The artifacts: the three lights of the shrine.
void artifact(Icon& i, int32_t id) {
    switch (id) {
    case 1: { // the Sun Shell: a golden scallop with rays
        const Rgba gold{245, 190, 60, 255}, dark{170, 110, 30, 255};
        for (int32_t k = 0; k < 5; ++k) line(i.p, 8, 14, 2 + 3 * k, 3 + (k == 0 || k == 4 ? 3 : k == 2 ? -1 : 0), dark);
        i.oval(1, 2, 15, 16, gold, dark);
        // The ribs fan out from (8, 14) to x = 3, 6, 10 and 13: the extra pixel for k > 1 puts
        // both pairs 2 and 5 away from x = 8. They follow the oval, whose gold would cover them.
        for (int32_t k = 0; k < 4; ++k) line(i.p, 8, 14, 3 + 3 * k + (k > 1), 4, dark);
        i.box(6, 13, 10, 15, shade(gold, 70)), i.box(4, 4, 6, 6, {255, 240, 180, 255});
        break;
    }
    case 2: { // the Moon Bell: a silver bell with a crescent
        const Rgba silver{200, 210, 230, 255}, dark{110, 120, 150, 255};
        i.box(7, 1, 9, 3, dark);
        for (int32_t j = 0; j < 10; ++j) {
            // The half width goes 2, 2, 3, 3, 4, 4, 5, 5 and then jumps to 7 for the last two
            // rows, which makes the flared lip.
            const int32_t half = 2 + j / 2 + (j > 7 ? 1 : 0);
            i.box(8 - half, 3 + j, 8 + half, 4 + j, j < 2 ? shade(silver, 130) : silver);
        }
        i.box(2, 12, 14, 13, dark), i.oval(6, 12, 10, 16, {240, 200, 70, 255}, {170, 120, 30, 255});
        // The crescent is a pale disc with a second one in the bell's own silver laid over its
        // upper right; swapped, the pale disc would be whole.
        i.oval(6, 5, 11, 10, {250, 230, 150, 255}, {250, 230, 150, 255}), i.oval(8, 4, 12, 9, silver, silver);
        break;
    }
    case 3: { // the Star Seed: a green seed with a star of light
        const Rgba seed{120, 190, 80, 255}, dark{60, 110, 40, 255}, star{255, 235, 120, 255};
        i.oval(3, 5, 13, 16, seed, dark);
        i.box(7, 1, 9, 9, star), i.box(4, 4, 12, 6, star), i.box(5, 2, 11, 8, {255, 235, 120, 120});
        i.dot(8, 5, {255, 252, 225, 255});
        break;
    }
    // This list has a blank of its own, a plain disc, instead of the tag.
    default:
        i.oval(3, 3, 13, 13, {180, 180, 200, 255}, {110, 110, 130, 255});
        break;
    }
}

} // namespace

bool drawGoods(const fs::path& out) {
    Picture sheet(128, 128);
    const auto put = [&](Icon& i, int32_t row, int32_t column) {
        // The rim is made while the icon is still alone in its picture, so it cannot reach into a
        // neighbouring cell.
        rim(i.p, 0, 0, 16, 16, ink);
        sheet.surface.blit(i.p.surface, 0, 0, 16, 16, 16 * column, 16 * row, 0);
    };
    for (int32_t id = 1; id < 32; ++id) {
        Icon i;
        // A new case in item shows only once this bound is raised as well, because ids above it
        // are passed as 0. The two loops below work alike with their bounds 6 and 3.
        item(i, id <= 10 ? id : 0);
        put(i, id / 8, id % 8);
    }
    for (int32_t id = 1; id < 16; ++id) {
        Icon i;
        equipment(i, id <= 6 ? id : 0);
        put(i, 4 + id / 8, id % 8);
    }
    for (int32_t id = 1; id < 16; ++id) {
        Icon i;
        artifact(i, id <= 3 ? id : 0);
        // The band starts at row 6, so id 3 lands at (48, 96) and id 15, in row 7, fills the
        // sheet's last cell.
        put(i, 6 + id / 8, id % 8);
    }
    return sheet.save(out / "img" / "item2.png");
}

} // namespace demoart
