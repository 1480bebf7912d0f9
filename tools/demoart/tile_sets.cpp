/*
 * Paints the tile set and the backdrop of each place straight into a picture, in cells of 16 x 16
 * pixels. A place first picks its colours, a Theme for the tiles or a Sky for the backdrop; small
 * painters then draw one motif each with them. The tile painters share a Cells cursor, which
 * drawTileSet moves to a cell before each of them, while the scenery and the backdrop work out
 * picture positions themselves. Pixels are replaced and not blended, so within a cell the later
 * call wins and the order of the calls is part of the drawing. Irregular details come from grain,
 * a hash of the position, so every run gives the same pixels.
 */
#include "tools/demoart/tile_sets.h"

namespace demoart {

// One row per place. A further place also needs its own case in themeOf and skyOf, whose defaults
// would give it the shrine's colours, and in switches without a default such as those of
// solidBlock, surface, scenery and landmark, which would draw nothing for it.
const PlaceArt placeArts[5] = {
    {Place::harbour, "mptHarbour", "mpbHarbour", {120, 180, 225, 255}},
    {Place::grove, "mptGrove", "mpbGrove", {150, 205, 170, 255}},
    {Place::caves, "mptCaves", "mpbCaves", {14, 20, 38, 255}},
    {Place::ruins, "mptRuins", "mpbRuins", {225, 140, 110, 255}},
    {Place::shrine, "mptShrine", "mpbShrine", {250, 200, 160, 255}},
};

namespace {

// The side of a cell in pixels. Many painters also write 15, 16 or a middle of 8 as plain numbers,
// so another size means redrawing the motifs, not just changing this value.
constexpr int32_t cell = 16;

// The colours of one place's tiles.
struct Theme {
    // themeOf fills these fields by position, 27 colours in the order declared here. A field added
    // or moved in the middle shifts the colours after it without a compile error, since they all
    // have the same type.
    Rgba top, topLight, topDark; // the surface of the ground
    Rgba body, bodyLight, bodyDark;
    Rgba wall, wallLight, wallDark; // bricks and their mortar (dark)
    Rgba wood, woodLight, woodDark;
    Rgba ladder, ladderDark;
    Rgba block, blockLight, blockDark;
    Rgba accent, accentDark; // gold, crystal, brass
    Rgba plant, plantDark, bloom;
    // These carry an alpha below 255. It is written into the picture as it stands, so the water
    // tiles stay translucent in the saved set.
    Rgba water, waterLight, waterDeep;
    Rgba back, backDark; // the passable wall behind
};

// Each return lists the colours in the order of Theme's fields. The shrine doubles as the default,
// so a value outside the five places still gets a full set of colours.
Theme themeOf(Place place) {
    switch (place) {
    case Place::harbour:
        return {{232, 205, 140, 255}, {248, 230, 175, 255}, {180, 150, 90, 255}, // sand
                {190, 150, 98, 255},  {212, 178, 125, 255}, {128, 95, 58, 255},
                {130, 140, 150, 255}, {170, 178, 186, 255}, {80, 88, 100, 255}, // quay stone
                {170, 110, 60, 255},  {205, 145, 85, 255},  {100, 60, 35, 255},
                {150, 100, 55, 255},  {90, 55, 30, 255},
                {180, 120, 60, 255},  {215, 160, 95, 255},  {105, 65, 35, 255}, // crate
                {240, 200, 70, 255},  {170, 120, 30, 255},
                {70, 160, 90, 255},   {35, 100, 60, 255},   {240, 120, 120, 255},
                {50, 130, 200, 170},  {150, 210, 240, 220}, {30, 80, 160, 220},
                {120, 100, 80, 255},  {85, 68, 52, 255}};
    case Place::grove:
        return {{80, 180, 70, 255},   {140, 215, 90, 255},  {40, 120, 50, 255}, // grass
                {125, 85, 50, 255},   {150, 105, 65, 255},  {85, 55, 35, 255},
                {110, 125, 105, 255}, {150, 165, 135, 255}, {60, 75, 60, 255}, // mossy stone
                {150, 100, 55, 255},  {185, 135, 80, 255},  {90, 58, 32, 255},
                {60, 150, 60, 255},   {25, 85, 35, 255}, // vines
                {130, 90, 50, 255},   {175, 130, 80, 255},  {75, 50, 28, 255}, // log
                {250, 215, 80, 255},  {180, 130, 30, 255},
                {60, 165, 70, 255},   {25, 95, 45, 255},    {235, 90, 130, 255},
                {60, 140, 190, 170},  {160, 215, 235, 220}, {35, 90, 150, 220},
                {70, 60, 40, 255},    {45, 38, 26, 255}};
    case Place::caves:
        return {{95, 110, 140, 255},  {150, 175, 205, 255}, {55, 65, 90, 255}, // wet rock
                {60, 66, 92, 255},    {78, 86, 115, 255},   {36, 40, 60, 255},
                {75, 90, 120, 255},   {105, 122, 155, 255}, {40, 48, 70, 255},
                {120, 90, 65, 255},   {150, 118, 85, 255},  {70, 50, 35, 255},
                {140, 115, 80, 255},  {80, 62, 42, 255},
                {70, 80, 110, 255},   {110, 125, 160, 255}, {38, 44, 66, 255},
                {110, 230, 220, 255}, {40, 140, 160, 255}, // crystal
                {70, 150, 130, 255},  {30, 90, 85, 255},    {150, 240, 220, 255},
                {40, 150, 170, 160},  {140, 230, 230, 210}, {20, 80, 110, 220},
                {32, 36, 54, 255},    {22, 25, 40, 255}};
    case Place::ruins:
        return {{175, 160, 130, 255}, {205, 192, 160, 255}, {120, 105, 85, 255}, // paving
                {150, 132, 105, 255}, {172, 155, 125, 255}, {100, 86, 68, 255},
                {120, 125, 135, 255}, {165, 172, 182, 255}, {65, 70, 80, 255}, // metal plate
                {140, 95, 60, 255},   {175, 125, 80, 255},  {85, 55, 35, 255},
                {150, 155, 165, 255}, {80, 85, 95, 255},
                {180, 140, 70, 255},  {220, 185, 105, 255}, {110, 80, 40, 255}, // brass
                {215, 170, 80, 255},  {130, 95, 40, 255},
                {100, 140, 80, 255},  {55, 85, 50, 255},    {200, 120, 70, 255},
                {70, 130, 120, 170},  {150, 200, 180, 210}, {40, 90, 90, 220},
                {95, 82, 70, 255},    {65, 55, 48, 255}};
    case Place::shrine:
    default:
        return {{238, 232, 222, 255}, {250, 248, 240, 255}, {150, 135, 125, 255}, // marble
                {218, 210, 198, 255}, {236, 230, 220, 255}, {140, 128, 122, 255},
                {225, 218, 205, 255}, {245, 240, 230, 255}, {135, 125, 118, 255},
                {200, 150, 80, 255},  {235, 190, 110, 255}, {130, 90, 45, 255},
                {230, 185, 70, 255},  {150, 105, 30, 255},
                {232, 225, 212, 255}, {250, 246, 238, 255}, {175, 165, 150, 255},
                {240, 190, 60, 255},  {170, 120, 30, 255}, // gold
                {90, 170, 110, 255},  {45, 110, 70, 255},   {240, 150, 170, 255},
                {90, 170, 220, 170},  {190, 235, 250, 220}, {50, 120, 190, 220},
                {190, 175, 165, 255}, {150, 135, 128, 255}};
    }
}

// A drawing cursor over one cell: put and box take positions from 0 to 15 within the cell and cut
// off the rest. It keeps references to the picture and the theme, so both must outlive it.
// Painters that call ellipse, line or the picture's own fill through `p` must add x and y
// themselves and get no cut at the cell's edge.
struct Cells {
    Picture& p;
    const Theme& t;
    Place place;
    int32_t x = 0, y = 0;
    // Moves the cursor and returns the same object, so a call like plank(c.at(5, 0), 0) moves and
    // draws in one go. The position holds until the next at.
    Cells& at(int32_t column, int32_t row) {
        x = column * cell, y = row * cell;
        return *this;
    }
    // The cut lets painters start outside the cell: bricks begins a course at column -4 and relies
    // on the missing part being dropped rather than landing in the neighbouring cell.
    void put(int32_t i, int32_t j, Rgba c) {
        if (i >= 0 && j >= 0 && i < cell && j < cell) p.set(x + i, y + j, c);
    }
    // Right and bottom are exclusive, as in Picture::fill: box(0, 0, cell, 1, c) is the top row
    // alone, and a range whose end is not above its start draws nothing.
    void box(int32_t l, int32_t tp, int32_t r, int32_t b, Rgba c) {
        for (int32_t j = tp; j < b; ++j)
            for (int32_t i = l; i < r; ++i) put(i, j, c);
    }
};

// The grain of the ground's body: a base with darker and lighter specks, pebbles for earth.
void bodyTexture(Cells& c, int32_t seed) {
    const Theme& t = c.t;
    for (int32_t j = 0; j < cell; ++j)
        for (int32_t i = 0; i < cell; ++i) {
            // The hash takes the position in the picture, not in the cell, so two cells differ in
            // their specks even with the same seed. Of its 256 values 26 give a dark speck and 19
            // a light one, about one pixel in ten and one in fourteen.
            const int32_t g = grain(c.x + i, c.y + j, seed);
            Rgba colour = t.body;
            // For the grove's red of 125 the dark speck is 125 * 86 / 100 = 107 and the light one
            // 125 + 115 * 10 / 100 = 136.
            if (g < 26) colour = shade(t.body, 86);
            else if (g > 236) colour = shade(t.body, 110);
            c.put(i, j, colour);
        }
    // The place's marks go over the finished specks; drawn earlier, the loop above would wipe them
    // out, as it sets all 256 pixels.
    switch (c.place) {
    case Place::grove: // pebbles and a root
        c.box(3, 9, 6, 11, t.bodyDark), c.box(4, 9, 6, 10, t.bodyLight);
        c.box(11, 3, 13, 5, t.bodyDark), c.box(11, 3, 12, 4, t.bodyLight);
        break;
    case Place::harbour: // a shell and ripples of packed sand
        c.box(10, 10, 13, 12, t.bodyLight), c.put(11, 12, t.bodyDark);
        // The ripple steps every three columns: columns 1 and 2 lie on row 4, 3 to 5 on row 5, and
        // 6 on row 4 again.
        for (int32_t i = 1; i < 7; ++i) c.put(i, 4 + (i / 3) % 2, t.bodyDark);
        break;
    case Place::caves: // strata
        // Two broken lines: the upper one swaps between rows 5 and 6 every five columns, the lower
        // one between rows 12 and 11 every six, so their steps do not line up.
        for (int32_t i = 0; i < cell; ++i) c.put(i, 5 + (i / 5) % 2, t.bodyDark), c.put(i, 12 - (i / 6) % 2, t.bodyDark);
        c.put(4, 9, t.accent), c.put(12, 2, t.accent);
        break;
    case Place::ruins: // blocks of stone
    case Place::shrine:
        // Two courses of stone, closed by dark lines at rows 7 and 15. The upright joints stand at
        // column 5 above and column 12 below, so they are staggered as in a laid wall.
        for (int32_t i = 0; i < cell; ++i) c.put(i, 7, t.bodyDark), c.put(i, 15, t.bodyDark);
        for (int32_t j = 0; j < 7; ++j) c.put(5, j, t.bodyDark);
        for (int32_t j = 8; j < 15; ++j) c.put(12, j, t.bodyDark);
        // The light edge is drawn in two parts to leave column 5 out, where the joint must stay
        // dark up to the top row.
        for (int32_t i = 0; i < 5; ++i) c.put(i, 0, t.bodyLight);
        for (int32_t i = 6; i < cell; ++i) c.put(i, 0, t.bodyLight);
        for (int32_t i = 0; i < 12; ++i) c.put(i, 8, t.bodyLight);
        break;
    }
}

// The surface band over the ground: `depth` pixels down from the top, its lower edge uneven.
void surface(Cells& c, int32_t from, int32_t to) {
    // Works on columns `from` up to but not including `to` and expects the body to be there
    // already, since it covers only the upper rows.
    const Theme& t = c.t;
    for (int32_t i = from; i < to; ++i) {
        // The band is 4 to 6 rows deep, or 3 to 5 in the ruins and the shrine, whose paving is
        // thinner. The hash sees only the column, as its row and seed are fixed, so one column
        // gets one depth.
        const int32_t depth = 4 + (grain(c.x + i, 7, 3) % 3) - (c.place == Place::ruins || c.place == Place::shrine ? 1 : 0);
        for (int32_t j = 0; j < depth; ++j) c.put(i, j, j == 0 ? t.topLight : t.top);
        c.put(i, depth, t.topDark);
        // Every third column of the grass runs a pixel deeper, so its lower edge hangs in fringes.
        if (c.place == Place::grove && i % 3 == 0) c.put(i, depth + 1, t.topDark);
    }
    switch (c.place) {
    case Place::grove: // blades over the top
        for (int32_t i = from + 1; i < to; i += 4) c.put(i, 1, t.topDark), c.put(i + 1, 2, t.topDark);
        break;
    case Place::harbour:
        for (int32_t i = from + 2; i < to; i += 5) c.put(i, 2, t.topDark);
        break;
    case Place::caves: // a wet glint
        for (int32_t i = from + 2; i < to && i < from + 6; ++i) c.put(i, 1, t.bodyLight);
        break;
    case Place::ruins: // seams of the paving and moss
        // These marks sit at fixed columns and take no notice of `from` and `to`.
        c.put(7, 1, t.topDark), c.put(7, 2, t.topDark);
        c.put(12, 1, t.plant), c.put(13, 1, t.plant), c.put(12, 0, t.plantDark);
        break;
    case Place::shrine: // a line of gold
        // Row 2 is the lowest row that the thinnest band of the shrine, 3 deep, still fills, so
        // the gold never falls on the dark line under the band.
        for (int32_t i = from; i < to; ++i) c.put(i, 2, t.accent);
        break;
    }
}

// The body comes first because the surface only lays its band over it. groundEnd starts from this
// too, so the ends of a ground have the same build as its middle.
void groundTop(Cells& c) {
    bodyTexture(c, 1);
    surface(c, 0, cell);
}

// The ends of a ground: the side outlined and its corner rounded off.
void groundEnd(Cells& c, bool left, bool top) {
    // Only an end at the surface gets the band; an end further down is body alone, with its own
    // seed for the specks.
    if (top) groundTop(c);
    else bodyTexture(c, 2);
    const Theme& t = c.t;
    // Left and right ends are mirror images: `edge` is the outermost column and `inner` the one
    // beside it, 0 and 1 or 15 and 14.
    const int32_t edge = left ? 0 : cell - 1, inner = left ? 1 : cell - 2;
    // Repaints the two outer columns: a dark outline, and beside it the plain ground, or the
    // surface's colour in the first four rows if this end has a surface.
    for (int32_t j = 0; j < cell; ++j) c.put(edge, j, t.bodyDark), c.put(inner, j, j < 4 && top ? t.top : t.body);
    if (top) {
        // The corner is cut after the outline, which would otherwise fill it again. Three pixels
        // become clear and two dark ones close the outline on the slant. With `left`, (0, 0), (0,
        // 1) and (1, 0) go clear, and (1, 1) and (0, 2) turn dark.
        c.put(edge, 0, clear), c.put(edge, 1, clear), c.put(inner, 0, clear);
        c.put(inner, 1, t.topDark), c.put(edge, 2, t.topDark);
    }
}

// The lower side of a ground seen from below: body with a ragged edge, cut away by writing clear
// pixels over the texture.
void groundUnderside(Cells& c) {
    bodyTexture(c, 4);
    const Theme& t = c.t;
    for (int32_t i = 0; i < cell; ++i) {
        // Takes 0 to 2 rows off a column. With hang 2, row 13 becomes the dark edge and rows 14
        // and 15 are cleared; with hang 0, row 15 is the edge and nothing is cleared.
        const int32_t hang = grain(c.x + i, 5, 9) % 3;
        c.put(i, cell - 1 - hang, t.bodyDark);
        for (int32_t j = cell - hang; j < cell; ++j) c.put(i, j, clear);
    }
    // Roots and stalactite follow the cut, as they reach down into the rows it has just cleared.
    if (c.place == Place::grove) { // roots
        c.box(4, 12, 5, 16, t.woodDark), c.box(11, 13, 12, 16, t.woodDark);
    }
    if (c.place == Place::caves) { // a small stalactite
        // Narrows every second row: three pixels wide in rows 12 and 13, one pixel wide in rows 14
        // and 15.
        for (int32_t j = 0; j < 4; ++j) c.box(7 + j / 2, 12 + j, 10 - j / 2, 13 + j, t.bodyDark);
    }
}

// Bricks of 8 x 4 laid in bond, mortar dark, each brick's top edge lighter.
void bricks(Cells& c, int32_t firstRow) {
    const Theme& t = c.t;
    // Lays mortar over the whole area first. The bricks below are drawn one pixel short of their
    // pitch both ways, and the mortar left showing makes the joints.
    c.box(0, firstRow, cell, cell, t.wallDark);
    if (c.place == Place::ruins) { // metal plates with rivets
        // Plates repeat every 8 rows and are 7 high. When wallTop starts at row 4 the second plate
        // begins at row 12 and is cut off at the cell's bottom.
        for (int32_t by = firstRow; by < cell; by += 8) {
            c.box(0, by, cell, by + 7, t.wall);
            c.box(0, by, cell, by + 1, t.wallLight);
            c.box(7, by, 8, by + 7, t.wallDark);
            for (int32_t rx : {2, 5, 10, 13}) c.put(rx, by + 3, t.wallLight), c.put(rx, by + 4, t.wallDark);
        }
        // Leaves before the courses of bricks, which would cover the plates.
        return;
    }
    // The height of a course with its joint: the shrine has large stones of 7 visible rows, the
    // other places bricks of 3.
    const int32_t h = c.place == Place::shrine ? 8 : 4;
    for (int32_t r = 0; firstRow + r * h < cell; ++r) {
        const int32_t top = firstRow + r * h;
        for (int32_t k = -1; k < 3; ++k) {
            // Odd courses shift by half a brick, and k starts at -1 to fill the gap this leaves at
            // the left. An odd course covers columns 0 to 2, 4 to 10 and 12 to 15; the last piece
            // and the first piece of the next cell together make one brick of 7, so walls join
            // across cells.
            const int32_t l = k * 8 + (r % 2) * 4;
            for (int32_t j = top; j < top + h - 1 && j < cell; ++j)
                for (int32_t i = l; i < l + 7; ++i) {
                    const int32_t g = grain(c.x + i, c.y + j, 11);
                    c.put(i, j, j == top ? t.wallLight : g < 30 ? shade(t.wall, 88) : t.wall);
                }
        }
    }
    // Moss takes the top row in somewhat under half of the columns, 110 of the hash's 256 values,
    // and comes last so it lies on the bricks.
    if (c.place == Place::grove) // moss
        for (int32_t i = 0; i < cell; ++i)
            if (grain(c.x + i, c.y, 5) < 110) c.put(i, firstRow, t.plant);
}

void wallTop(Cells& c) {
    const Theme& t = c.t;
    // Starting at row 4 leaves the upper four rows to the coping, which is filled light and then
    // closed by a dark line at row 3.
    bricks(c, 4);
    c.box(0, 0, cell, 4, t.wallLight);
    c.box(0, 3, cell, 4, t.wallDark);
    if (c.place == Place::shrine) c.box(0, 1, cell, 2, t.accent);
    if (c.place == Place::grove) c.box(0, 0, cell, 1, t.plant);
}

// A plank to stand on from above, 5 pixels deep, with nails; `ends` adds a post at the left (1) or
// right (2).
void plank(Cells& c, int32_t ends) {
    // Draws rows 0 to 4 and, with posts, parts of the rows below; the other pixels are left as
    // they were. That is what lets ladder lay a plank over its own top.
    const Theme& t = c.t;
    const bool metal = c.place == Place::ruins, marble = c.place == Place::shrine;
    // The material follows the place: the shrine's marble uses the block colours, the ruins' metal
    // the wall colours, and the other three wood. Face, light and dark must come from the same
    // group for the edges to match.
    const Rgba face = marble ? t.block : metal ? t.wall : t.wood;
    const Rgba light = marble ? t.blockLight : metal ? t.wallLight : t.woodLight;
    const Rgba dark = marble ? t.blockDark : metal ? t.wallDark : t.woodDark;
    c.box(0, 0, cell, 5, face);
    c.box(0, 0, cell, 1, light);
    c.box(0, 4, cell, 5, dark);
    if (metal)
        for (int32_t i = 1; i < cell; i += 3) c.box(i, 1, i + 1, 4, dark);
    else if (marble)
        c.box(0, 2, cell, 3, t.accent);
    else
        c.put(3, 2, dark), c.put(12, 2, dark), c.box(7, 1, 8, 4, dark);
    // `ends` is read as bits, so 3 would give both posts. Each post is three columns wide, dark
    // with a core in the face colour, and runs from under the plank to the cell's bottom.
    if (ends & 1) c.box(1, 5, 4, cell, dark), c.box(2, 5, 3, cell, face);
    if (ends & 2) c.box(12, 5, 15, cell, dark), c.box(13, 5, 14, cell, face);
}

void thinFloor(Cells& c) {
    const Theme& t = c.t;
    // Fills three rows light and then covers the lower two, which leaves row 0 as the lit edge.
    c.box(0, 0, cell, 3, t.blockLight);
    c.box(0, 1, cell, 3, t.block);
    c.box(0, 3, cell, 4, t.blockDark);
    // Short brackets at columns 2, 8 and 14, two pixels wide and two high; the rest under the
    // floor is not touched.
    for (int32_t i = 2; i < cell; i += 6) c.box(i, 4, i + 2, 6, t.blockDark);
}

void ladder(Cells& c, bool top) {
    const Theme& t = c.t;
    if (c.place == Place::grove) { // a vine with leaves
        for (int32_t j = 0; j < cell; ++j) {
            // The stem shifts one column every four rows: columns 6 to 9 in rows 0 to 3, then 7 to
            // 10 in rows 4 to 7. A cell holds two whole waves, so vines stacked on each other
            // join.
            const int32_t wave = (j / 4) % 2;
            c.put(6 + wave, j, t.ladderDark), c.put(7 + wave, j, t.ladder), c.put(8 + wave, j, t.ladder),
                c.put(9 + wave, j, t.ladderDark);
        }
        // Leaves grow in pairs from rows 1, 6 and 11, the right one two rows below the left. The
        // last ends at row 14, so none is cut by the cell.
        for (int32_t j = 1; j < cell; j += 5) {
            c.box(2, j, 6, j + 2, t.plant), c.put(2, j + 1, t.plantDark);
            c.box(11, j + 2, 15, j + 4, t.plant), c.put(14, j + 3, t.plantDark);
        }
    } else {
        c.box(2, 0, 4, cell, t.ladder), c.box(12, 0, 14, cell, t.ladder);
        c.box(3, 0, 4, cell, t.ladderDark), c.box(13, 0, 14, cell, t.ladderDark);
        // Rungs two rows high at rows 3, 8 and 13, the lower row dark; they span only the gap
        // between the rails, columns 4 to 11.
        for (int32_t r = 3; r < cell; r += 5) c.box(4, r, 12, r + 2, t.ladder), c.box(4, r + 1, 12, r + 2, t.ladderDark);
    }
    // The plank goes on last, over the upper five rows of the ladder, so the ladder seems to pass
    // beneath it.
    if (top) plank(c, 0);
}

void dot(Cells& c) {
    const Theme& t = c.t;
    // ellipse works in picture positions and knows nothing of the cell, hence the added c.x and
    // c.y. The box is 6 wide and 8 high, centred in the cell.
    ellipse(c.p, c.x + 5, c.y + 4, c.x + 11, c.y + 12, t.accent, t.accentDark);
    // Highlights: shade above 100 moves towards cream by the excess, here 60 and 40 percent of the
    // way.
    c.put(7, 6, shade(t.accent, 160)), c.put(7, 7, shade(t.accent, 140));
}

void plant(Cells& c) {
    const Theme& t = c.t;
    switch (c.place) {
    case Place::harbour: // a tuft of dune grass
        // Five blades from one root at (8, 15). Their tips come out at columns 3, 6, 7, 10 and 11
        // and rows 6, 8, 10, 6 and 8, uneven enough to look grown.
        for (int32_t i = 0; i < 5; ++i) line(c.p, c.x + 8, c.y + 15, c.x + 3 + 2 * i + (i % 2), c.y + 6 + (i % 3) * 2, i % 2 ? t.plant : t.plantDark);
        break;
    case Place::caves: // glowing mushrooms
        c.box(4, 11, 6, 16, t.bodyLight), c.box(10, 9, 12, 16, t.bodyLight);
        ellipse(c.p, c.x + 2, c.y + 8, c.x + 8, c.y + 12, t.bloom, t.plantDark);
        ellipse(c.p, c.x + 8, c.y + 5, c.x + 14, c.y + 10, t.bloom, t.plantDark);
        break;
    case Place::ruins: // a weed out of a crack
        line(c.p, c.x + 8, c.y + 15, c.x + 6, c.y + 8, t.plantDark);
        line(c.p, c.x + 8, c.y + 15, c.x + 11, c.y + 9, t.plant);
        c.box(5, 6, 8, 8, t.bloom);
        break;
    // The grove and the shrine share this shape and differ only by their colours.
    default: // a flower
        c.box(7, 8, 9, 16, t.plantDark);
        c.box(4, 11, 7, 13, t.plant), c.box(9, 12, 12, 14, t.plant);
        c.box(5, 3, 11, 8, t.bloom), c.box(6, 2, 10, 9, t.bloom);
        c.box(7, 4, 9, 7, t.accent);
        // Takes off the corners of the wider petal box, so the bloom reads round. It clears
        // whatever was there, so it must follow the petals.
        c.put(5, 3, clear), c.put(10, 3, clear), c.put(5, 7, clear), c.put(10, 7, clear);
        break;
    }
}

void solidBlock(Cells& c) {
    const Theme& t = c.t;
    switch (c.place) {
    case Place::harbour: // a crate
        c.box(0, 0, cell, cell, t.block);
        c.box(0, 0, cell, 1, t.blockLight), c.box(0, 0, 1, cell, t.blockLight);
        c.box(0, 15, cell, 16, t.blockDark), c.box(15, 0, 16, cell, t.blockDark);
        c.box(1, 5, 15, 6, t.blockDark), c.box(1, 10, 15, 11, t.blockDark);
        // The brace runs from corner to corner with a light line at its right. At i = 14 that
        // light pixel falls on column 15, over the dark edge drawn before.
        for (int32_t i = 1; i < 15; ++i) c.put(i, i, t.blockDark), c.put(i + 1, i, t.blockLight);
        c.put(2, 2, t.blockDark), c.put(13, 2, t.blockDark), c.put(2, 13, t.blockDark), c.put(13, 13, t.blockDark);
        break;
    case Place::grove: // a log's end
        c.box(0, 0, cell, cell, t.woodDark);
        ellipse(c.p, c.x, c.y, c.x + cell, c.y + cell, t.woodLight, t.blockDark);
        // Two year rings, at radius 2 and 5; the step of 3 would make the next one 8, which the
        // limit leaves out.
        for (int32_t r = 2; r < 8; r += 3) {
            for (int32_t a = 0; a < 32; ++a) {
                // Points round a circle of radius 8, scaled by r / 8 for each ring. For {6, 6} and
                // r = 5 the offset is 30 / 8 = 3, the pixel (11, 11). Division drops the fraction
                // towards zero, so the opposite point lands at (5, 5) and the ring stays even
                // about the middle.
                static const int8_t cs[32][2] = {{8, 0}, {8, 2}, {7, 3}, {7, 4}, {6, 6}, {4, 7}, {3, 7}, {2, 8},
                                                 {0, 8}, {-2, 8}, {-3, 7}, {-4, 7}, {-6, 6}, {-7, 4}, {-7, 3}, {-8, 2},
                                                 {-8, 0}, {-8, -2}, {-7, -3}, {-7, -4}, {-6, -6}, {-4, -7}, {-3, -7}, {-2, -8},
                                                 {0, -8}, {2, -8}, {3, -7}, {4, -7}, {6, -6}, {7, -4}, {7, -3}, {8, -2}};
                c.put(8 + cs[a][0] * r / 8, 8 + cs[a][1] * r / 8, t.block);
            }
        }
        break;
    case Place::caves: // rock with a crystal
        c.box(0, 0, cell, cell, t.block);
        c.box(0, 0, cell, 1, t.blockLight), c.box(0, 15, cell, 16, t.blockDark), c.box(15, 0, 16, cell, t.blockDark);
        // The crystal widens by two pixels every second row: 1, 1, 3, 3, 5, 5 and 7 pixels in rows
        // 4 to 10, the first two rows lighter.
        for (int32_t j = 0; j < 7; ++j) c.box(8 - j / 2, 4 + j, 9 + j / 2, 5 + j, j < 2 ? shade(t.accent, 150) : t.accent);
        c.box(6, 11, 11, 12, t.accentDark);
        break;
    case Place::ruins: { // a block with a gear on it
        c.box(0, 0, cell, cell, t.wall);
        c.box(0, 0, cell, 1, t.wallLight), c.box(0, 15, cell, 16, t.wallDark), c.box(15, 0, 16, cell, t.wallDark);
        ellipse(c.p, c.x + 3, c.y + 3, c.x + 13, c.y + 13, t.block, t.blockDark);
        // Two bars crossing the disc stick out a pixel on each side as the gear's teeth. The hub
        // is drawn last, or the bars would cover it.
        c.box(7, 2, 9, 14, t.block), c.box(2, 7, 14, 9, t.block);
        ellipse(c.p, c.x + 6, c.y + 6, c.x + 10, c.y + 10, t.blockDark, t.blockDark);
        break;
    }
    case Place::shrine: // marble with a gold sun
        c.box(0, 0, cell, cell, t.block);
        c.box(0, 0, cell, 1, t.blockLight), c.box(0, 15, cell, 16, t.blockDark), c.box(15, 0, 16, cell, t.blockDark);
        c.box(1, 1, 15, 2, t.accent), c.box(1, 14, 15, 15, t.accent);
        ellipse(c.p, c.x + 5, c.y + 5, c.x + 11, c.y + 11, t.accent, t.accentDark);
        break;
    }
}

// Spikes hurt: pale, sharp teeth over a dark base in every place, never the colour of the caves'
// harmless crystals.
void spikes(Cells& c) {
    const Theme& t = c.t;
    // The caves take their colours from the rock's body here, not from the accent that their
    // crystals use; the grove uses dark plant and wood.
    const Rgba metal = c.place == Place::grove ? t.plantDark : c.place == Place::caves ? t.bodyLight : t.wallLight;
    const Rgba dark = c.place == Place::grove ? t.woodDark : c.place == Place::caves ? t.bodyDark : t.wallDark;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 9; ++j) {
            // A tooth grows from one pixel at row 7 to 9 pixels at row 15. Teeth stand only 4
            // apart, so from row 11 on they overlap and the later one covers the right side of the
            // one before.
            const int32_t half = j / 2;
            // The left half is lit, the middle and the right half are dark, which gives each tooth
            // its sharp ridge.
            for (int32_t i = -half; i <= half; ++i) c.put(4 * k + 2 + i, 7 + j, i < 0 ? metal : dark);
        }
    // The base covers the two lowest rows, where the teeth have already run together.
    c.box(0, 14, cell, cell, dark);
}

void hazardFloor(Cells& c) {
    const Theme& t = c.t;
    bodyTexture(c, 6);
    const Rgba hot{235, 90, 40, 255}, glow{250, 200, 70, 255};
    for (int32_t i = 0; i < cell; ++i) {
        // The hot layer is 3 to 5 rows deep and closed by a dark pixel. Within it every fifth
        // diagonal glows, since i + j is constant along one.
        const int32_t depth = 3 + grain(c.x + i, 1, 2) % 3;
        for (int32_t j = 0; j < depth; ++j) c.put(i, j, (i + j) % 5 == 0 ? glow : hot);
        c.put(i, depth, t.bodyDark);
    }
    c.put(3, 0, glow), c.put(10, 1, glow);
}

void breakable(Cells& c) {
    const Theme& t = c.t;
    c.box(0, 0, cell, cell, t.wall);
    c.box(0, 0, cell, 1, t.wallLight), c.box(0, 0, 1, cell, t.wallLight);
    c.box(0, 15, cell, 16, t.wallDark), c.box(15, 0, 16, cell, t.wallDark);
    // Three separate cracks in one list: points 0 to 5, 6 to 8 and 9 to 10.
    const int32_t crack[][2] = {{8, 1}, {7, 3}, {8, 5}, {6, 7}, {4, 8}, {3, 10}, {9, 7}, {11, 9}, {12, 12}, {8, 10}, {7, 13}};
    // k = 5 and k = 8 would join the end of one crack to the start of the next, so they are
    // skipped. A point put into the list or taken out moves these two numbers as well.
    for (size_t k = 0; k + 1 < sizeof crack / sizeof crack[0]; ++k)
        if (k != 5 && k != 8) line(c.p, c.x + crack[k][0], c.y + crack[k][1], c.x + crack[k + 1][0], c.y + crack[k + 1][1], t.wallDark);
}

void stone(Cells& c) {
    const Theme& t = c.t;
    if (c.place == Place::harbour) { // a rope coil
        ellipse(c.p, c.x + 2, c.y + 9, c.x + 14, c.y + 16, t.woodLight, t.woodDark);
        ellipse(c.p, c.x + 5, c.y + 11, c.x + 11, c.y + 14, t.wood, t.woodDark);
        return;
    }
    ellipse(c.p, c.x + 2, c.y + 9, c.x + 14, c.y + 16, t.wallLight, t.wallDark);
    c.box(5, 11, 8, 12, shade(t.wallLight, 130));
}

void bush(Cells& c) {
    const Theme& t = c.t;
    if (c.place == Place::caves) { // glowing mushrooms, round and soft
        c.box(4, 10, 6, 16, t.bodyLight), c.box(10, 8, 12, 16, t.bodyLight);
        ellipse(c.p, c.x + 1, c.y + 6, c.x + 9, c.y + 12, t.accent, t.accentDark);
        ellipse(c.p, c.x + 7, c.y + 3, c.x + 15, c.y + 10, t.accent, t.accentDark);
        c.put(4, 8, shade(t.accent, 160)), c.put(10, 5, shade(t.accent, 160));
        return;
    }
    if (c.place == Place::ruins) { // a broken gear
        // The gear stands half sunk: its box ends two rows under the cell, and as ellipse does not
        // cut at the cell, those rows land in the cell below. The round bush further down reaches
        // one row over in the same way.
        ellipse(c.p, c.x + 2, c.y + 6, c.x + 14, c.y + 18, t.block, t.blockDark);
        ellipse(c.p, c.x + 6, c.y + 10, c.x + 10, c.y + 14, t.blockDark, t.blockDark);
        for (int32_t i = 1; i < 15; i += 4) c.box(i, 4, i + 2, 7, t.block);
        return;
    }
    const Rgba leaf = c.place == Place::shrine ? t.plant : t.plant;
    ellipse(c.p, c.x + 1, c.y + 6, c.x + 15, c.y + 17, leaf, t.plantDark);
    ellipse(c.p, c.x + 4, c.y + 3, c.x + 12, c.y + 11, leaf, t.plantDark);
    c.put(5, 6, shade(leaf, 140)), c.put(6, 5, shade(leaf, 140)), c.put(10, 9, shade(leaf, 140));
    if (c.place == Place::grove) c.put(8, 10, t.bloom), c.put(4, 12, t.bloom), c.put(11, 12, t.bloom);
}

// A slope of the ground whose surface runs from height a (pixels above the cell's bottom) at the left
// to b at the right: under the surface the ground, above it clear.
void slope(Cells& c, int32_t a, int32_t b) {
    // Fills the whole cell with body and then cuts away what lies above the surface, so the specks
    // run up to the slope without gaps.
    const Theme& t = c.t;
    bodyTexture(c, 8);
    for (int32_t i = 0; i < cell; ++i) {
        // Takes the height at the middle of each column, hence 2 * i + 1 over twice the width.
        // From 0 to 8, column 0 gets 8 * 1 / 32 = 0, column 8 gets 8 * 17 / 32 = 4 and column 15
        // gets 8 * 31 / 32 = 7.
        const int32_t h = a + (b - a) * (2 * i + 1) / (2 * cell);
        // Turns the height into the first row of ground: height 4 starts at row 12. Height 0 gives
        // row 16, outside the cell, and the column is left all clear.
        const int32_t top = cell - h;
        for (int32_t j = 0; j < top && j < cell; ++j) c.put(i, j, clear);
        for (int32_t j = top; j < top + 4 && j < cell; ++j) c.put(i, j, j == top ? t.topLight : t.top);
        if (top + 4 < cell) c.put(i, top + 4, t.topDark);
    }
}

void backWall(Cells& c, bool window) {
    const Theme& t = c.t;
    for (int32_t j = 0; j < cell; ++j)
        for (int32_t i = 0; i < cell; ++i) c.put(i, j, grain(c.x + i, c.y + j, 13) < 40 ? t.backDark : t.back);
    // Two courses of 8 rows with upright joints at column 4 above and 11 below, the same
    // staggering as the stone ground but in the dim back colours.
    for (int32_t i = 0; i < cell; ++i) c.put(i, 7, t.backDark), c.put(i, 15, t.backDark);
    c.box(4, 0, 5, 7, t.backDark), c.box(11, 8, 12, 15, t.backDark);
    if (window) {
        c.box(4, 3, 12, 13, t.backDark);
        // shade keeps the alpha of its colour, so outside the caves the pane has the water's 170
        // and is translucent in the tile. It replaces the dark frame under it, it does not blend
        // with it.
        c.box(5, 4, 11, 12, c.place == Place::caves ? t.accentDark : shade(t.water, 80));
        c.box(5, 4, 11, 5, shade(t.back, 130));
        // The middle bar comes after the pane and the light on its upper row, as it crosses both.
        c.box(7, 4, 9, 12, t.backDark);
    }
}

void fence(Cells& c) {
    const Theme& t = c.t;
    // Posts first, then the rails across them; the tips at row 0 stand above the posts' own top.
    for (int32_t i = 1; i < cell; i += 5) c.box(i, 1, i + 2, cell, t.ladderDark), c.box(i, 1, i + 1, cell, t.ladder);
    c.box(0, 2, cell, 4, t.ladderDark), c.box(0, 2, cell, 3, t.ladder);
    c.box(0, 11, cell, 13, t.ladderDark);
    for (int32_t i = 1; i < cell; i += 5) c.put(i, 0, t.ladder);
}

void fallenBlock(Cells& c) {
    const Theme& t = c.t;
    c.box(0, 0, cell, cell, t.block);
    c.box(0, 0, cell, 2, t.blockLight), c.box(0, 0, 2, cell, t.blockLight);
    c.box(0, 14, cell, 16, t.blockDark), c.box(14, 0, 16, cell, t.blockDark);
    // A dark square of 8 with one of 6 over it in the block's colour leaves a groove one pixel
    // wide.
    c.box(4, 4, 12, 12, t.blockDark), c.box(5, 5, 11, 11, t.block);
}

void water(Cells& c, int32_t kind) { // 0 body, 1 surface, 2 deep, 3 and 4 the animated surface
    const Theme& t = c.t;
    // Fills the cell with translucent colour; the surface kinds then clear the air above the waves
    // from it.
    c.box(0, 0, cell, cell, kind == 2 ? t.waterDeep : t.water);
    if (kind == 0 || kind == 2)
        for (int32_t k = 0; k < 3; ++k) c.box((k * 6 + 2) % 14, 4 + 5 * k, (k * 6 + 2) % 14 + 3, 5 + 5 * k, t.waterLight);
    if (kind == 1 || kind >= 3) {
        // The second animated picture shifts the wave by 4 columns, half of its length of 8, so
        // crests and troughs change places. Kinds 1 and 3 draw the same pixels.
        const int32_t phase = kind == 4 ? 4 : 0;
        for (int32_t i = 0; i < cell; ++i) {
            // Every four columns the water line changes between rows 1 and 2, with one or two
            // clear rows over it. A cell holds two full waves, so neighbouring cells join.
            const int32_t w = ((i + phase) / 4) % 2;
            for (int32_t j = 0; j < 1 + w; ++j) c.put(i, j, clear);
            c.put(i, 1 + w, t.waterLight);
        }
        c.box(3, 6, 6, 7, t.waterLight), c.box(10, 10, 12, 11, t.waterLight);
    }
}

void underwaterWall(Cells& c) {
    // The bricks have to be in the picture before the loop below, which reads them back and tints
    // them in place.
    bricks(c, 0);
    const Theme& t = c.t;
    for (int32_t j = 0; j < cell; ++j)
        for (int32_t i = 0; i < cell; ++i) {
            // Reads the surface directly, without the bounds check of Picture::set, so this cell
            // must lie inside the picture.
            const uint8_t* px = c.p.surface.pixel(c.x + i, c.y + j);
            // Half way to the deep water. The brick enters with alpha 255 and the deep water has
            // 220, so the result is 255 - 35 / 2 = 238, nearly solid.
            c.put(i, j, mix({px[0], px[1], px[2], 255}, t.waterDeep, 1, 2));
        }
    c.box(3, 3, 8, 4, t.waterLight);
}

void chain(Cells& c, int32_t n) {
    const Theme& t = c.t;
    c.box(0, 0, cell, cell, shade(t.back, 90));
    c.box(0, 0, cell, 1, t.back), c.box(0, 15, cell, 16, t.backDark);
    for (int32_t k = 0; k < 2; ++k) {
        // ellipse leaves pixels alone where its colour has no alpha, so passing `clear` as the
        // inside draws only a ring and the wall still shows through the link.
        ellipse(c.p, c.x + 5, c.y + k * 8 - 1, c.x + 11, c.y + k * 8 + 7, clear, t.accentDark);
        ellipse(c.p, c.x + 6, c.y + k * 8, c.x + 10, c.y + k * 8 + 6, clear, t.accent);
    }
    // Tells the cells apart by n + 1 small marks down the left side: one at row 1 for n = 0, seven
    // down to row 13 for n = 6.
    for (int32_t k = 0; k <= n; ++k) c.box(1, 1 + 2 * k, 3, 2 + 2 * k, t.accent);
}

void railMarker(Cells& c, int32_t set, int32_t way) {
    const Theme& t = c.t;
    // `set` chooses between two looks: 0 is a light plate with a green arrow, 1 a dark plate with
    // an orange one.
    const Rgba plate = set ? shade(t.wall, 80) : shade(t.back, 110), mark = set ? Rgba{245, 160, 60, 255} : Rgba{120, 220, 140, 255};
    c.box(1, 1, cell - 1, cell - 1, plate);
    c.p.outline(c.x, c.y, c.x + cell, c.y + cell, shade(mark, 60));
    for (int32_t i = 0; i < 5; ++i) {
        // Builds the arrow's head in slices that widen by two from the tip: i = 0 is empty, i = 1
        // covers 7 to 8 and i = 4 covers 4 to 11.
        const int32_t a = 3 + i, b0 = 8 - i, b1 = 8 + i;
        // `way` is 0 for left, 1 for up, 2 for right and 3 for down. Right and down count from the
        // far side with cell - 1 - a, which mirrors left and up.
        if (way == 0) c.box(a, b0, a + 1, b1, mark);
        if (way == 2) c.box(cell - 1 - a, b0, cell - a, b1, mark);
        if (way == 1) c.box(b0, a, b1, a + 1, mark);
        if (way == 3) c.box(b0, cell - 1 - a, b1, cell - a, mark);
    }
    // The shaft lies along the arrow, so the even ways get a flat bar and the odd ones an upright
    // bar.
    if (way % 2 == 0) c.box(5, 7, 11, 9, mark);
    else c.box(7, 5, 9, 11, mark);
}

void tuft(Cells& c, int32_t frame) {
    const Theme& t = c.t;
    c.box(2, 11, 14, cell, t.plantDark);
    // The blades start at rows 8, 10, 9, 8, 10 and 9, and stop where the dark base begins at row
    // 11.
    for (int32_t i = 3; i < 14; i += 2) c.box(i, 8 + (i % 3), i + 1, 11, t.plant);
    // Only the bloom moves between the two frames, from columns 4 and 5 to columns 9 and 10.
    c.box(4 + 5 * frame, 6, 6 + 5 * frame, 8, t.bloom);
}

void flame(Cells& c, int32_t frame) {
    const Theme& t = c.t;
    c.box(6, 10, 10, 16, t.ladderDark), c.box(7, 10, 9, 16, t.ladder);
    c.box(5, 9, 11, 10, t.accentDark);
    const Rgba outer{235, 110, 40, 255}, inner{250, 220, 110, 255};
    // The second frame starts one row lower and one column further left, so the flame ducks and
    // leans. The inner flame loses a column at its right in the same frame.
    ellipse(c.p, c.x + 5 - frame, c.y + 2 + frame, c.x + 11, c.y + 10, outer, shade(outer, 70));
    ellipse(c.p, c.x + 6, c.y + 5, c.x + 10 - frame, c.y + 9, inner, inner);
}

void glint(Cells& c, int32_t frame) {
    const Theme& t = c.t;
    const int32_t r = frame ? 3 : 5;
    const Rgba g = shade(t.accent, 150);
    c.box(8 - r, 7, 8 + r, 9, g);
    c.box(7, 8 - r, 9, 8 + r, g);
    // The smaller frame has shorter arms, 3 instead of 5 from the middle, and gets four extra
    // pixels on the diagonals.
    if (frame) c.put(5, 5, g), c.put(10, 5, g), c.put(5, 10, g), c.put(10, 10, g);
    c.box(7, 7, 9, 9, Rgba{250, 250, 235, 255});
}

// The scenery pieces of rows 2 and 3.
void scenery(Cells& c) {
    const Theme& t = c.t;
    Picture& p = c.p;
    // The pieces have fixed places in the picture, so the cursor's position does not matter here.
    // They are painted with the picture's own fill, which does not cut at cells; each piece has to
    // keep within its place by its own numbers.
    const int32_t x0 = 8 * cell, y0 = 2 * cell; // the large piece, 32 x 32
    // A tall piece of 16 x 32 in column 10, two pieces of 16 x 16 above each other in column 11,
    // and the signpost with the lamp under it in column 12.
    const int32_t tx = 10 * cell, sx = 11 * cell, gx = 12 * cell;
    switch (c.place) {
    case Place::harbour:
        // Barrels: two below, one above.
        for (int32_t k = 0; k < 3; ++k) {
            // The third barrel ends at y0 + 18, two rows into the lower ones, and is drawn last so
            // that it rests in front of them.
            const int32_t bx = x0 + (k == 2 ? 8 : 16 * k), by = y0 + (k == 2 ? 2 : 16);
            ellipse(p, bx + 1, by, bx + 15, by + 16, t.wood, t.woodDark);
            p.fill(bx + 2, by + 4, bx + 14, by + 5, t.woodDark), p.fill(bx + 2, by + 11, bx + 14, by + 12, t.woodDark);
            p.fill(bx + 5, by + 2, bx + 7, by + 14, t.woodLight);
        }
        // A mooring post with a rope.
        p.fill(tx + 5, y0 + 6, tx + 11, y0 + 32, t.woodDark), p.fill(tx + 6, y0 + 6, tx + 10, y0 + 32, t.wood);
        p.fill(tx + 4, y0 + 4, tx + 12, y0 + 7, t.woodLight), p.fill(tx + 4, y0 + 6, tx + 12, y0 + 7, t.woodDark);
        for (int32_t j = 0; j < 3; ++j) p.fill(tx + 5, y0 + 12 + 3 * j, tx + 11, y0 + 13 + 3 * j, t.accent);
        // A lobster pot and a gull-white buoy.
        ellipse(p, sx + 2, y0 + 6, sx + 14, y0 + 16, {225, 90, 70, 255}, {140, 40, 35, 255});
        p.fill(sx + 3, y0 + 10, sx + 13, y0 + 12, {235, 225, 210, 255});
        ellipse(p, sx + 3, y0 + 16 + 8, sx + 13, y0 + 32, t.blockLight, t.blockDark);
        break;
    case Place::grove:
        // A round bush with berries.
        ellipse(p, x0, y0 + 6, x0 + 32, y0 + 32, t.plant, t.plantDark);
        ellipse(p, x0 + 6, y0 + 1, x0 + 24, y0 + 18, t.plant, t.plantDark);
        // The multiples of 7 and 5 scatter the seven dots without a table; the remainders keep
        // them between 5 and 27 across and 10 and 26 down. Odd ones are berries, even ones light
        // leaves.
        for (int32_t k = 0; k < 7; ++k) p.fill(x0 + 5 + (k * 7) % 22, y0 + 10 + (k * 5) % 16, x0 + 7 + (k * 7) % 22, y0 + 12 + (k * 5) % 16, k % 2 ? t.bloom : shade(t.plant, 140));
        // A young tree: trunk and crown.
        p.fill(tx + 6, y0 + 16, tx + 10, y0 + 32, t.woodDark), p.fill(tx + 7, y0 + 16, tx + 9, y0 + 32, t.wood);
        ellipse(p, tx, y0, tx + 16, y0 + 20, t.plant, t.plantDark);
        p.fill(tx + 4, y0 + 4, tx + 7, y0 + 6, shade(t.plant, 140));
        // A mushroom and a fern.
        p.fill(sx + 6, y0 + 9, sx + 10, y0 + 16, {235, 225, 205, 255});
        ellipse(p, sx + 2, y0 + 3, sx + 14, y0 + 11, {210, 60, 60, 255}, {120, 30, 30, 255});
        p.fill(sx + 5, y0 + 5, sx + 7, y0 + 7, {240, 230, 215, 255}), p.fill(sx + 9, y0 + 6, sx + 11, y0 + 8, {240, 230, 215, 255});
        for (int32_t k = 0; k < 4; ++k) line(p, sx + 8, y0 + 31, sx + 2 + 4 * k, y0 + 20 + (k % 2) * 3, k % 2 ? t.plant : t.plantDark);
        break;
    case Place::caves:
        // A large cluster of glowing crystals, harmless: blunt, rounded tops, nothing like the
        // sharp teeth of what hurts.
        for (int32_t k = 0; k < 4; ++k) {
            // Four crystals 7 pixels apart and 14, 26, 22 and 14 high, all standing on the piece's
            // lowest row.
            const int32_t cx = x0 + 5 + 7 * k, h = (k == 1 || k == 2) ? 26 - 4 * (k - 1) : 14;
            for (int32_t j = 0; j < h; ++j) {
                // The first row is 4 wide and the others 6, which rounds the top off.
                const int32_t half = j == 0 ? 2 : 3;
                p.fill(cx - half, y0 + 32 - h + j, cx + half, y0 + 33 - h + j, j < 2 ? shade(t.accent, 170) : k % 2 ? t.accentDark : t.accent);
            }
            p.fill(cx - 1, y0 + 32 - h + 3, cx, y0 + 30, shade(t.accent, 150));
        }
        // A stalagmite.
        for (int32_t j = 0; j < 30; ++j) {
            // Widens every five rows, from 2 pixels at the tip to 12 at the foot.
            const int32_t half = 1 + j / 5;
            p.fill(tx + 8 - half, y0 + 2 + j, tx + 8 + half, y0 + 3 + j, j % 7 == 3 ? t.bodyDark : t.bodyLight);
        }
        // A glowing mushroom pair and a skull-less bone pile: pebbles.
        p.fill(sx + 6, y0 + 10, sx + 9, y0 + 16, t.bodyLight);
        ellipse(p, sx + 2, y0 + 5, sx + 14, y0 + 12, t.bloom, t.plantDark);
        for (int32_t k = 0; k < 4; ++k) ellipse(p, sx + 1 + 4 * k, y0 + 28 - (k % 2) * 2, sx + 5 + 4 * k, y0 + 32, t.bodyLight, t.bodyDark);
        break;
    case Place::ruins: {
        // A large gear, half sunk.
        ellipse(p, x0 + 2, y0 + 2, x0 + 30, y0 + 30, t.block, t.blockDark);
        for (int32_t k = 0; k < 8; ++k) {
            // The middles of the gear's teeth, as offsets from (15, 15). Each tooth is 5 x 5, so
            // the outermost reach from 0 to 30 and stay inside the box of 32.
            static const int8_t d[8][2] = {{0, -13}, {9, -9}, {13, 0}, {9, 9}, {0, 13}, {-9, 9}, {-13, 0}, {-9, -9}};
            p.fill(x0 + 15 + d[k][0] - 2, y0 + 15 + d[k][1] - 2, x0 + 15 + d[k][0] + 3, y0 + 15 + d[k][1] + 3, t.block);
        }
        ellipse(p, x0 + 9, y0 + 9, x0 + 23, y0 + 23, t.blockLight, t.blockDark);
        ellipse(p, x0 + 13, y0 + 13, x0 + 19, y0 + 19, t.blockDark, t.blockDark);
        // rim finds the gear's shape by its painted pixels, so it has to follow all of the gear's
        // parts. It looks only inside this box and does not outline the neighbours.
        rim(p, x0, y0, x0 + 32, y0 + 32, t.blockDark);
        // A pipe standing up, with a valve.
        p.fill(tx + 4, y0, tx + 12, y0 + 32, t.wall), p.fill(tx + 5, y0, tx + 7, y0 + 32, t.wallLight);
        p.fill(tx + 11, y0, tx + 12, y0 + 32, t.wallDark);
        p.fill(tx + 3, y0 + 8, tx + 13, y0 + 11, t.wallDark), p.fill(tx + 3, y0 + 24, tx + 13, y0 + 27, t.wallDark);
        ellipse(p, sx + 3, y0 + 3, sx + 13, y0 + 13, t.accent, t.accentDark);
        p.fill(sx + 7, y0 + 1, sx + 9, y0 + 15, t.accentDark), p.fill(sx + 1, y0 + 7, sx + 15, y0 + 9, t.accentDark);
        // Cogs on the floor.
        ellipse(p, sx + 2, y0 + 22, sx + 12, y0 + 32, t.block, t.blockDark);
        p.fill(sx + 6, y0 + 26, sx + 8, y0 + 28, t.blockDark);
        break;
    }
    case Place::shrine:
        // A stone lantern.
        p.fill(x0 + 10, y0 + 26, x0 + 22, y0 + 32, t.blockDark), p.fill(x0 + 11, y0 + 26, x0 + 21, y0 + 31, t.block);
        p.fill(x0 + 13, y0 + 16, x0 + 19, y0 + 26, t.block), p.fill(x0 + 18, y0 + 16, x0 + 19, y0 + 26, t.blockDark);
        p.fill(x0 + 8, y0 + 6, x0 + 24, y0 + 16, t.blockDark), p.fill(x0 + 9, y0 + 7, x0 + 23, y0 + 15, t.block);
        p.fill(x0 + 12, y0 + 8, x0 + 20, y0 + 14, {250, 210, 110, 255});
        p.fill(x0 + 5, y0 + 3, x0 + 27, y0 + 6, t.accent), p.fill(x0 + 12, y0, x0 + 20, y0 + 3, t.accentDark);
        // A banner.
        p.fill(tx + 7, y0, tx + 9, y0 + 32, t.accentDark);
        p.fill(tx + 2, y0 + 2, tx + 14, y0 + 22, {200, 60, 70, 255});
        p.fill(tx + 2, y0 + 2, tx + 14, y0 + 4, t.accent), p.fill(tx + 5, y0 + 9, tx + 11, y0 + 15, t.accent);
        // The fringe is six threads with a gap of one pixel between them, two and three rows long
        // by turns.
        for (int32_t i = 0; i < 6; ++i) p.fill(tx + 2 + 2 * i, y0 + 22, tx + 3 + 2 * i, y0 + 24 + (i % 2), {200, 60, 70, 255});
        // A pot of flowers and an incense bowl.
        p.fill(sx + 4, y0 + 10, sx + 12, y0 + 16, t.accentDark), p.fill(sx + 5, y0 + 10, sx + 11, y0 + 15, t.accent);
        for (int32_t k = 0; k < 3; ++k) p.fill(sx + 4 + 3 * k, y0 + 4 + (k % 2) * 2, sx + 7 + 3 * k, y0 + 7 + (k % 2) * 2, t.bloom);
        ellipse(p, sx + 2, y0 + 26, sx + 14, y0 + 32, t.accent, t.accentDark);
        p.fill(sx + 7, y0 + 18, sx + 8, y0 + 26, {200, 200, 210, 255});
        break;
    }
    // A signpost (every place): a board on a post.
    p.fill(gx + 7, y0 + 7, gx + 9, y0 + 16, t.woodDark);
    p.fill(gx + 1, y0 + 1, gx + 15, y0 + 9, t.woodDark), p.fill(gx + 2, y0 + 2, gx + 14, y0 + 8, t.woodLight);
    p.fill(gx + 4, y0 + 4, gx + 12, y0 + 5, t.woodDark), p.fill(gx + 4, y0 + 6, gx + 10, y0 + 7, t.woodDark);
    // A chest (every place), 13 x 2: red wood in gold bands with a gold lock, bright enough to be
    // seen from a screen away.
    const int32_t kx = 13 * cell;
    // Fixed colours instead of the theme's, so that the chest looks the same in all places.
    const Rgba wood{190, 60, 45, 255}, woodDark{110, 30, 25, 255}, gold{250, 205, 70, 255}, goldDark{160, 110, 30, 255};
    p.fill(kx + 1, y0 + 5, kx + 15, y0 + 16, woodDark), p.fill(kx + 2, y0 + 6, kx + 14, y0 + 15, wood);
    p.fill(kx + 2, y0 + 3, kx + 14, y0 + 6, goldDark), p.fill(kx + 3, y0 + 4, kx + 13, y0 + 6, gold);
    p.fill(kx + 2, y0 + 9, kx + 14, y0 + 10, gold), p.fill(kx + 4, y0 + 6, kx + 5, y0 + 15, gold);
    p.fill(kx + 11, y0 + 6, kx + 12, y0 + 15, gold);
    p.fill(kx + 7, y0 + 8, kx + 9, y0 + 12, gold), p.set(kx + 8, y0 + 10, woodDark);
    // A switch (every place), 13 x 3: a lever with a red knob on a brass plate.
    p.fill(kx + 3, y0 + 28, kx + 13, y0 + 32, goldDark), p.fill(kx + 4, y0 + 29, kx + 12, y0 + 31, gold);
    // Two lines side by side, a dark one and a light one, make the lever two pixels thick. The
    // knob comes after them and covers their upper ends.
    line(p, kx + 8, y0 + 28, kx + 12, y0 + 20, {90, 90, 100, 255});
    line(p, kx + 7, y0 + 28, kx + 11, y0 + 20, {150, 150, 160, 255});
    ellipse(p, kx + 9, y0 + 16, kx + 15, y0 + 22, {230, 50, 50, 255}, {130, 20, 25, 255});
    // A hanging piece: a lamp on a chain (every place), tinted by the place.
    p.fill(gx + 7, y0 + 16, gx + 9, y0 + 23, t.accentDark);
    ellipse(p, gx + 4, y0 + 22, gx + 12, y0 + 31, {250, 215, 120, 255}, t.accentDark);
    p.fill(gx + 5, y0 + 22, gx + 11, y0 + 23, t.accentDark);
}

} // namespace

// Needs 32 columns and 16 rows of cells, 512 x 256 pixels, to hold everything. The pairs given to
// at are the layout of the set: a tile moved here moves for whoever looks it up by its cell. Parts
// that a painter does not touch keep what the picture held before.
void drawTileSet(Picture& p, Place place) {
    const Theme t = themeOf(place);
    Cells c{p, t, place};
    groundTop(c.at(2, 0));
    bodyTexture(c.at(3, 0), 0);
    bricks(c.at(4, 0), 0);
    plank(c.at(5, 0), 0);
    ladder(c.at(6, 0), false);
    ladder(c.at(7, 0), true);
    dot(c.at(9, 0));
    plant(c.at(10, 0));
    solidBlock(c.at(11, 0));
    groundEnd(c.at(12, 0), true, true);
    groundEnd(c.at(13, 0), false, true);
    groundEnd(c.at(14, 0), true, false);
    groundEnd(c.at(15, 0), false, false);
    groundUnderside(c.at(16, 0));
    wallTop(c.at(17, 0));
    spikes(c.at(18, 0));
    hazardFloor(c.at(19, 0));
    breakable(c.at(20, 0));
    thinFloor(c.at(21, 0));
    stone(c.at(22, 0));
    bush(c.at(23, 0));
    // The numbers are heights at the left and right sides. 0 to 8 followed by 8 to 16 climbs one
    // cell over two, 16 to 8 and 8 to 0 goes down again, and the last two cross a full cell at
    // once.
    slope(c.at(24, 0), 0, 8);
    slope(c.at(25, 0), 8, 16);
    slope(c.at(26, 0), 16, 8);
    slope(c.at(27, 0), 8, 0);
    slope(c.at(28, 0), 0, 16);
    slope(c.at(29, 0), 16, 0);
    backWall(c.at(30, 0), false);
    backWall(c.at(31, 0), true);
    fence(c.at(1, 1));
    fallenBlock(c.at(2, 1));
    water(c.at(3, 1), 0);
    underwaterWall(c.at(4, 1));
    for (int32_t n = 0; n < 7; ++n) chain(c.at(5 + n, 1), n);
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t way = 0; way < 4; ++way) railMarker(c.at(12 + 4 * set + way, 1), set, way);
    water(c.at(20, 1), 1);
    water(c.at(21, 1), 2);
    plank(c.at(22, 1), 1);
    // Must come after bush at (23, 0), whose lowest rows can reach into this cell; the plank's
    // five full rows cover them.
    plank(c.at(23, 1), 2);
    scenery(c);
    // The two frames of an animation stand above each other, in rows 14 and 15 of the same column.
    for (int32_t frame = 0; frame < 2; ++frame) {
        tuft(c.at(2, 14 + frame), frame);
        water(c.at(3, 14 + frame), 3 + frame);
        flame(c.at(4, 14 + frame), frame);
        glint(c.at(5, 14 + frame), frame);
    }
}

namespace {

// The colours of one place's backdrop.
struct Sky {
    // Filled by position in skyOf, like Theme, so the order of these nine colours must match the
    // lists there.
    Rgba top, horizon;      // the sky's bands
    Rgba cloud, cloudShade; // clouds (mist in the caves)
    Rgba star;
    Rgba hill, hillTop;     // the near hills
    Rgba ridge, ridgeTop;   // the far ridge
};

// As in themeOf, the shrine's colours also serve as the default.
Sky skyOf(Place place) {
    switch (place) {
    case Place::harbour:
        return {{70, 130, 210, 255},  {150, 200, 235, 255}, {245, 245, 238, 255}, {190, 205, 225, 255},
                {250, 240, 180, 255}, {40, 110, 170, 255},  {90, 160, 205, 255},  {110, 150, 185, 255},
                {140, 175, 205, 255}};
    case Place::grove:
        return {{110, 175, 215, 255}, {185, 225, 200, 255}, {240, 245, 235, 255}, {190, 215, 210, 255},
                {250, 240, 170, 255}, {50, 120, 70, 255},   {80, 155, 85, 255},   {110, 160, 130, 255},
                {135, 185, 145, 255}};
    case Place::caves:
        return {{10, 14, 28, 255},   {24, 32, 58, 255},  {40, 60, 90, 200},  {30, 45, 70, 200},
                {120, 230, 220, 255}, {36, 46, 78, 255}, {50, 62, 98, 255},  {26, 34, 60, 255},
                {36, 46, 80, 255}};
    case Place::ruins:
        return {{70, 50, 100, 255},  {235, 150, 110, 255}, {220, 150, 150, 255}, {160, 100, 130, 255},
                {250, 220, 170, 255}, {60, 45, 70, 255},   {85, 62, 90, 255},   {110, 75, 100, 255},
                {135, 95, 115, 255}};
    case Place::shrine:
    default:
        return {{120, 130, 200, 255}, {255, 205, 165, 255}, {255, 225, 210, 255}, {235, 170, 170, 255},
                {255, 245, 200, 255}, {140, 120, 150, 255}, {175, 150, 170, 255}, {200, 160, 170, 255},
                {225, 185, 185, 255}};
    }
}

void cloudCell(Picture& p, int32_t x, int32_t y, int32_t part, const Sky& s, Place place) {
    // part 0 left, 1 middle, 2 right of a cloud of three cells.
    const int32_t l = part == 0 ? 6 : 0, r = part == 2 ? 10 : cell;
    if (place == Place::caves) { // a drift of mist
        // The caves' cloud has no dome: a flat drift whose upper side steps by a pixel every five
        // columns.
        for (int32_t i = l; i < r; ++i) p.fill(x + i, y + 8 + (i / 5) % 2, x + i + 1, y + 11, s.cloud);
        return;
    }
    p.fill(x + l, y + 7, x + r, y + 13, s.cloud);
    p.fill(x + l, y + 12, x + r, y + 13, s.cloudShade);
    // The middle has the highest dome, from row 1; the ends begin at rows 5 and 4 and lie lower,
    // so the three cells read as one cloud.
    if (part == 1) ellipse(p, x + 1, y + 1, x + 15, y + 12, s.cloud, s.cloud);
    if (part == 0) ellipse(p, x + 4, y + 5, x + 16, y + 13, s.cloud, s.cloud);
    if (part == 2) ellipse(p, x, y + 4, x + 12, y + 13, s.cloud, s.cloud);
    // Drawn a second time because the ellipses of the two ends cover part of row 12. It stops two
    // pixels short at the cloud's outer ends, where the shape curves in.
    p.fill(x + l + (part == 0 ? 2 : 0), y + 12, x + r - (part == 2 ? 2 : 0), y + 13, s.cloudShade);
}

void hillCells(Picture& p, int32_t row, Rgba body, Rgba top, Place place) {
    // Left slope, top and right slope in `row`, the body one row down.
    const int32_t y = row * cell;
    for (int32_t j = 0; j < cell; ++j) {
        // The left slope gains a pixel per row towards the left, from one at the top to all 16 at
        // the bottom; the right slope mirrors it. The edge pixel of each row then takes the
        // lighter colour.
        p.fill(2 * cell + cell - 1 - j, y + j, 3 * cell, y + j + 1, body);
        p.fill(4 * cell, y + j, 4 * cell + j + 1, y + j + 1, body);
        p.set(2 * cell + cell - 1 - j, y + j, top);
        p.set(4 * cell + j, y + j, top);
    }
    p.fill(3 * cell, y, 4 * cell, y + cell, body);
    p.fill(3 * cell, y, 4 * cell, y + 3, top);
    p.fill(3 * cell, y + cell, 4 * cell, y + 2 * cell, body);
    // The place's texture on the slopes and top.
    for (int32_t j = 3; j < 2 * cell; j += 5)
        for (int32_t i = 2 * cell; i < 5 * cell; i += 7) {
            // Reads the picture back to find where the hill is: pixels with no alpha are air and
            // get no texture. This needs cells that were clear before the hill was drawn, and a
            // picture that reaches this far, as the read has no bounds check.
            const uint8_t* px = p.surface.pixel(i + (j % 3), y + j);
            if (px[3] == 0) continue;
            if (place == Place::grove) p.fill(i + (j % 3), y + j, i + (j % 3) + 3, y + j + 2, top); // tree tops
            else if (place == Place::harbour) p.fill(i + (j % 3), y + j, i + (j % 3) + 4, y + j + 1, top); // waves
            else if (place == Place::caves) p.set(i + (j % 3), y + j, top);
        }
}

// The landmark of four cells by two: a lighthouse, a great tree, a hanging rock, broken towers,
// the shrine's gate.
void landmark(Picture& p, const Sky& s, Place place) {
    const int32_t x = 2 * cell, y = 5 * cell, h = 2 * cell;
    switch (place) {
    case Place::harbour: // a lighthouse on a rock
        // The rock comes first, so the tower's foot stands in front of it; stripes, lamp and roof
        // are laid over the tower afterwards.
        ellipse(p, x + 8, y + 22, x + 56, y + 40, s.hill, s.hill);
        p.fill(x + 26, y + 6, x + 38, y + 28, {235, 235, 225, 255});
        for (int32_t k = 0; k < 3; ++k) p.fill(x + 26, y + 10 + 6 * k, x + 38, y + 13 + 6 * k, {200, 70, 70, 255});
        p.fill(x + 28, y + 1, x + 36, y + 6, {250, 230, 140, 255});
        p.fill(x + 25, y, x + 39, y + 1, s.hill);
        p.fill(x + 24, y + 6, x + 40, y + 7, s.hill);
        break;
    case Place::grove: // a great tree
        // The trunk starts at row 14 and the crown, drawn after it, reaches row 23, so the trunk's
        // top is hidden in the leaves.
        p.fill(x + 27, y + 14, x + 37, y + h, s.ridge);
        ellipse(p, x + 4, y, x + 60, y + 24, s.hill, s.hill);
        ellipse(p, x + 12, y + 4, x + 40, y + 18, s.hillTop, s.hillTop);
        break;
    case Place::caves: // stalactites hanging from the top
        for (int32_t k = 0; k < 6; ++k) {
            // The middles are 11 pixels apart and the lengths come out as 10, 17, 24, 11, 18 and
            // 25, all less than the 32 rows of the landmark.
            const int32_t cx = x + 5 + 11 * k, len = 10 + (k * 7) % 20;
            for (int32_t j = 0; j < len; ++j) {
                // Half the width shrinks from 5 to 1 down the length. The first row is thus 11
                // wide, just the distance between two stalactites, so they form a closed ceiling.
                const int32_t half = 5 - 5 * j / len;
                p.fill(cx - half, y + j, cx + half + 1, y + j + 1, j % 6 == 2 ? s.hillTop : s.hill);
            }
        }
        break;
    case Place::ruins: // broken towers
        for (int32_t k = 0; k < 3; ++k) {
            // The middle tower is 9 rows lower than the two others, which makes the group look
            // broken.
            const int32_t tx = x + 4 + 21 * k, top = y + 4 + 9 * (k % 2);
            p.fill(tx, top, tx + 14, y + h, s.hill);
            // Battlements two pixels wide every four, 5 and 3 rows high by turns.
            for (int32_t i = 0; i < 14; i += 4) p.fill(tx + i, top - 3 - (i % 8 == 0 ? 2 : 0), tx + i + 2, top, s.hill);
            // The window is painted in the horizon's colour, which makes it look like an opening
            // to the sky.
            p.fill(tx + 5, top + 6, tx + 9, top + 11, s.horizon);
        }
        break;
    case Place::shrine: // the gate of the shrine
        p.fill(x + 12, y + 8, x + 18, y + h, s.hill), p.fill(x + 46, y + 8, x + 52, y + h, s.hill);
        p.fill(x + 6, y + 2, x + 58, y + 6, s.hill), p.fill(x + 10, y + 10, x + 54, y + 13, s.hill);
        p.fill(x + 4, y, x + 60, y + 2, s.hillTop);
        break;
    }
}

} // namespace

// Expects a clear picture, since hillCells takes painted pixels for hill. Clouds, star and puff
// share row 0, the near hills take rows 1 and 2, the ridge rows 3 and 4 and the landmark starts at
// row 5, all from column 2 on; the bands fill columns 0 and 1 from row 8 to row 15.
void drawBackdrop(Picture& p, Place place) {
    const Sky s = skyOf(place);
    // The parallax strip's row: a long thin cloud across cells 0 and 1.
    if (place != Place::caves) {
        p.fill(2, 8, 30, 12, s.cloud);
        p.fill(6, 5, 22, 8, s.cloud);
        // The shade goes on last, over the lowest row of the cloud. The cloud keeps two clear
        // pixels at each end of its 32, so copies side by side do not touch.
        p.fill(2, 11, 30, 12, s.cloudShade);
    } else {
        // The mist has no such gap and fills all 32 columns, its upper side stepping every six.
        for (int32_t i = 0; i < 32; ++i) p.fill(i, 8 + (i / 6) % 2, i + 1, 11, s.cloud);
    }
    for (int32_t part = 0; part < 3; ++part) cloudCell(p, (2 + part) * cell, 0, part, s, place);
    // A star (a glint of crystal in the caves) and a puff.
    p.fill(5 * cell + 7, 4, 5 * cell + 9, 12, s.star);
    p.fill(5 * cell + 4, 7, 5 * cell + 12, 9, s.star);
    if (place == Place::caves) {
        ellipse(p, 6 * cell + 5, 5, 6 * cell + 11, 11, s.cloud, s.cloud);
    } else {
        ellipse(p, 6 * cell + 2, 6, 6 * cell + 14, 13, s.cloud, s.cloud);
        ellipse(p, 6 * cell + 5, 3, 6 * cell + 11, 9, s.cloud, s.cloud);
    }
    hillCells(p, 1, s.hill, s.hillTop, place);
    // The same shape as the near hills in the ridge's colours, two rows of cells further down so
    // that the two do not overlap.
    hillCells(p, 3, s.ridge, s.ridgeTop, place);
    landmark(p, s, place);
    // The sky's bands, top to horizon, a row each from row 8; column 1 a darker tone.
    for (int32_t band = 0; band < 8; ++band)
        for (int32_t j = 0; j < cell; ++j) {
            // One gradient runs through all eight bands, 128 rows, so the bands join without a
            // step. For the harbour's red, from 70 to 150, band 4 starts at 70 + 80 * 64 / 128 =
            // 110, and the darker column beside it gets 110 * 80 / 100 = 88.
            const Rgba c = mix(s.top, s.horizon, band * cell + j, 8 * cell);
            p.fill(0, (8 + band) * cell + j, cell, (8 + band) * cell + j + 1, c);
            p.fill(cell, (8 + band) * cell + j, 2 * cell, (8 + band) * cell + j + 1, shade(c, 80));
        }
}

} // namespace demoart
