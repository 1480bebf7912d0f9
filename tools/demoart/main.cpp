// demoart: the pictures of the demo data, drawn from code so nothing generated is committed.
//   demoart <output folder>           writes img/*.png of the generated data tree
//   demoart --font1-art <file.png>    writes the picture font1's glyphs go into (committed)
//   demoart --icons <folder> <name>   writes the program's icon, <folder>/<n>x<n>/apps/<name>.png
//   demoart --frames                  lists the frames the units show
// No picture uses pure white: the glyphs of the fonts are white, and screenshots find text by it.

#include "tools/demoart/characters.h"
#include "tools/demoart/field_art.h"
#include "tools/demoart/goods_art.h"
#include "tools/demoart/hud_art.h"
#include "tools/demoart/icon_art.h"
#include "tools/demoart/menu_art.h"
#include "tools/demoart/picture.h"
#include "tools/demoart/scene_art.h"
#include "tools/demoart/unit_art.h"
#include "tools/demoart/unit_frames.h"
#include "tools/demoart/world_art.h"

#include "field/units/unit_handlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace demoart;

namespace {

// A triangle of `height` rows in a box of width w at (x, y), its point down or up, with an edge.
void triangle(Picture& p, int32_t x, int32_t y, int32_t w, int32_t height, bool down, Rgba edge,
              Rgba inside) {
    for (int32_t r = 0; r < height; ++r) {
        const int32_t half = (w / 2) * (height - r) / height; // rows from the wide side
        const int32_t row = down ? y + r : y + height - 1 - r;
        p.fill(x + w / 2 - half, row, x + w / 2 + half, row + 1, inside);
        p.set(x + w / 2 - half, row, edge);
        p.set(x + w / 2 + half - 1, row, edge);
    }
}

bool dialog(const fs::path& out) {
    // Seven frames of 24 x 24 along the top (the last two hollow); the pop-up icon's four frames of 16 x 16
    // below; the save storage's waiting marker at (12 f, 108), 12 x 12: four turns of a dot around a ring,
    // then the ring full (f = 4, preparation complete). The next-page icon's two frames of 8 x 12
    // at (0, 96); the balloon's tails of 16 x 24 at (72, 96), pointing down, and (88, 96),
    // pointing up, in the "normal" frame's colours.
    Picture p(256, 128);
    windowFrames(p);
    for (int32_t i = 0; i < 4; ++i) {
        p.fill(16 * i + 2, 34, 16 * i + 14, 46, amber);
        p.fill(16 * i + 2 + 3 * i, 38, 16 * i + 5 + 3 * i, 42, red);
    }
    const int32_t dot[4][2] = {{5, 1}, {9, 5}, {5, 9}, {1, 5}};
    for (int32_t f = 0; f < 5; ++f) {
        const int32_t x = 12 * f, y = 108;
        p.outline(x + 1, y + 1, x + 11, y + 11, grey);
        if (f < 4)
            p.fill(x + dot[f][0], y + dot[f][1], x + dot[f][0] + 2, y + dot[f][1] + 2, amber);
        else
            p.fill(x + 2, y + 2, x + 10, y + 10, green);
    }
    for (int32_t f = 0; f < 2; ++f) triangle(p, 8 * f, 96 + 2 + 3 * f, 8, 6, true, amber, amber);
    triangle(p, 72, 96, 16, 24, true, cream, navy);
    triangle(p, 88, 96, 16, 24, false, cream, navy);
    return p.save(out / "img" / "dialog.png");
}

// The meters' pictures: the life cells at (0, 48), 10 x 10 each, empty, full and gained side by
// side; the gauge's icon at (32, 48), 16 x 8, and its bar at (48, 48), 96 x 8, four rows stacked
// downwards (background, value, previous value, previous value in odd flash phases), each row
// lighter towards its right end, where a short fill is cut from.
void meterArt(Picture& p) {
    p.fill(0, 44, 144, 80, clear);
    const Rgba cellFill[3] = {clear, red, amber};
    for (int32_t i = 0; i < 3; ++i) {
        p.fill(10 * i + 1, 49, 10 * i + 9, 57, cellFill[i]);
        p.outline(10 * i, 48, 10 * i + 10, 58, i == 0 ? grey : cream);
    }
    p.fill(32, 48, 48, 56, teal);
    p.outline(32, 48, 48, 56, cream);
    p.fill(36, 51, 44, 53, cream);
    const Rgba rows[4] = {mix(navy, {0, 0, 0, 255}, 1, 2), green, red, amber};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t x = 0; x < 96; ++x)
            p.fill(48 + x, 48 + 8 * r, 49 + x, 56 + 8 * r, mix(rows[r], cream, x, 384));
    p.outline(48, 48, 144, 56, grey);
}

void dialo2(Picture& p) {
    // The HUD's digit strip and icons (hud_art.h) on clear ground; the meters' pictures below
    // those; a gradient fills the rest.
    for (int32_t y = 0; y < 128; ++y) p.fill(0, y, 256, y + 1, mix(teal, navy, y, 128));
    p.fill(0, 0, 96, 32, clear);
    meterArt(p);
    drawHudMarks(p);
    slotIcons(p);
}

// The key configuration's lit pad lamp at (240, 0)-(256, 16).
void menuMarks(Picture& p) {
    p.fill(242, 2, 254, 14, amber);
    p.outline(241, 1, 255, 15, cream);
}

// The manual's page frame, 104 x 96: a border of 8 round a plain dark inner part that stretches,
// under the white text.
bool manframe(const fs::path& out) {
    Picture p(104, 96);
    p.fill(0, 0, 104, 96, mix(navy, teal, 1, 2));
    p.fill(8, 8, 96, 88, navy);
    p.outline(0, 0, 104, 96, navy);
    p.outline(3, 3, 101, 93, amber);
    return p.save(out / "img" / "manframe.png");
}

// The manual's pictures (area 12): the game's buttons at (0, 0)-(96, 48), a map at (96, 0)-(160, 48).
bool fuManual(const fs::path& out) {
    Picture p(160, 48);
    p.fill(0, 0, 96, 48, mix(navy, teal, 1, 3));
    const Rgba keys[4] = {amber, red, green, teal};
    for (int32_t i = 0; i < 4; ++i) {
        p.fill(8 + 22 * i, 16, 24 + 22 * i, 32, keys[i]);
        p.outline(8 + 22 * i, 16, 24 + 22 * i, 32, cream);
    }
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 96; x < 160; ++x)
            p.set(x, y, ((x / 8 + y / 8) % 2 == 0) ? green : mix(green, navy, 1, 2));
    p.outline(96, 0, 160, 48, cream);
    return p.save(out / "img" / "fuManual.png");
}

bool cursor(const fs::path& out) {
    // The button panel's pictures along the top, 16 x 16 each: push button disabled, normal and
    // lit, then toggle disabled, off and on. The virtual pointer's two frames at (152, 16) and
    // (160, 16); the loading boxes, empty and full, at (216, 24) and (224, 24); a lit key cap at
    // (224, 0). The lists' underline: the bar (0, 24)-(168, 32) and its caps (168, 24)-(172, 32)
    // and (176, 24)-(180, 32), each cap's blink cell 4 to its right, and the same in the decided
    // colour 8 lower.
    Picture p(256, 48);
    const Rgba push[3] = {grey, teal, amber};
    for (int32_t i = 0; i < 3; ++i) {
        p.fill(16 * i + 1, 1, 16 * i + 15, 15, push[i]);
        p.outline(16 * i + 1, 1, 16 * i + 15, 15, i == 0 ? mix(grey, navy, 1, 2) : cream);
    }
    const Rgba toggle[3] = {grey, navy, green};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = 48 + 16 * i;
        p.fill(x + 1, 1, x + 15, 15, mix(toggle[i], navy, 1, 3));
        p.outline(x + 1, 1, x + 15, 15, i == 0 ? mix(grey, navy, 1, 2) : cream);
        p.fill(x + 4, 4, x + 12, 12, toggle[i]);
    }
    for (int32_t f = 0; f < 2; ++f) {
        const Rgba c = f == 0 ? amber : red;
        p.fill(152 + 8 * f + 3, 16, 152 + 8 * f + 5, 24, c);
        p.fill(152 + 8 * f, 19, 152 + 8 * f + 8, 21, c);
    }
    p.outline(216, 24, 224, 32, grey);
    p.fill(224, 24, 232, 32, amber);
    p.outline(224, 24, 232, 32, cream);
    p.fill(224, 0, 240, 8, amber);
    menuMarks(p);
    listCursor(p);
    return p.save(out / "img" / "cursor.png");
}

bool debug(const fs::path& out) {
    // The touch marker at (248, 16), the phase markers at (224, 24), the resource bars' three cells
    // (under the low mark, from it, from the high mark) at (200, 0), (208, 0) and (216, 0).
    Picture p(256, 32);
    p.fill(201, 1, 207, 7, green);
    p.fill(209, 1, 215, 7, amber);
    p.fill(217, 1, 223, 7, red);
    p.outline(248, 16, 256, 24, red);
    p.fill(224, 24, 225, 32, green);
    // The flag editor's cursor marker at (224, 16), pointing right.
    for (int32_t r = 0; r < 4; ++r)
        p.fill(225, 16 + r, 226 + 2 * r, 17 + r, amber), p.fill(225, 23 - r, 226 + 2 * r, 24 - r, amber);
    return p.save(out / "img" / "debug.png");
}

// Digits of 3 x 5 pixels, a row of bits each (the highest bit on the left).
constexpr uint8_t smallDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                        {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                        {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void smallNumber(Picture& p, int32_t x, int32_t y, int32_t value, Rgba c) {
    const std::string text = std::to_string(value);
    for (size_t i = 0; i < text.size(); ++i)
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t col = 0; col < 3; ++col)
                if (smallDigits[text[i] - '0'][row] & (4 >> col))
                    p.set(x + 4 * static_cast<int32_t>(i) + col, y + row, c);
}

// Big letters for the title: K, I and X of 5 x 5 blocks.
void titleLetters(Picture& p, int32_t x, int32_t y, int32_t block, Rgba face, Rgba edge) {
    const char* const letters[5] = {"1001 111 1001", "1010 010 0110", "1100 010 0110", "1010 010 0110",
                                    "1001 111 1001"};
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t col = 0; letters[row][col]; ++col)
                if (letters[row][col] == '1') {
                    const int32_t l = x + block * col, t = y + block * row;
                    if (pass == 0) p.fill(l - 2, t - 2, l + block + 2, t + block + 2, edge);
                    else p.fill(l, t, l + block, t + block, face);
                }
}

void localize(Picture& p) {
    // The title picture (0, 0, 256, 80): Sola Island at dawn under the game's name.
    for (int32_t y = 0; y < 80; ++y) p.fill(0, y, 256, y + 1, mix({60, 70, 150, 255}, {250, 180, 130, 255}, y, 80));
    ellipse(p, 180, 42, 212, 74, {255, 230, 160, 255}, {250, 200, 110, 255});
    for (int32_t x = 0; x < 256; ++x) {
        const int32_t d = x - 96;
        const int32_t top = 56 + d * d / 160;
        if (top < 72) p.fill(x, top, x + 1, 72, {50, 70, 90, 255});
    }
    p.fill(88, 46, 104, 48, {240, 220, 180, 255}), p.fill(90, 48, 92, 54, {240, 220, 180, 255}),
        p.fill(100, 48, 102, 54, {240, 220, 180, 255});
    p.fill(0, 72, 256, 80, {60, 100, 160, 255});
    for (int32_t i = 0; i < 12; ++i) p.fill((i * 37) % 250, 74 + (i % 3) * 2, (i * 37) % 250 + 6, 75 + (i % 3) * 2, {250, 210, 160, 255});
    titleLetters(p, 92, 8, 6, amber, navy);
    // The title units' pictures below it: the licence band at (0, 80), 256 x 48, and the "push a
    // key" prompt's two frames of 256 x 24 at (0, 128) and (0, 152), its bar lit in the second.
    p.fill(0, 80, 256, 128, mix(navy, teal, 1, 3));
    p.outline(0, 80, 256, 128, teal);
    for (int32_t i = 0; i < 4; ++i) p.fill(24, 90 + 8 * i, 232 - 24 * (i % 2), 94 + 8 * i, grey);
    for (int32_t f = 0; f < 2; ++f) {
        const int32_t y = 128 + 24 * f;
        p.fill(40, y + 2, 216, y + 22, navy);
        p.outline(48, y + 4, 208, y + 20, f ? amber : grey);
        p.fill(56, y + 10, 200, y + 14, f ? amber : grey);
    }
    // The staff roll's title picture, 192 x 32, at (0, 928).
    p.fill(0, 928, 192, 960, navy);
    p.outline(0, 928, 192, 960, amber);
    p.outline(2, 930, 190, 958, teal);
    titleLetters(p, 70, 934, 4, amber, navy);
}

// The attention mark over a talk target (its first cell, 16 x 16): an amber bubble with an
// exclamation mark and a tail towards the head below, clear around it, so that it never hides what
// it points at.
bool notify(const fs::path& out) {
    Picture p(128, 128);
    static const char* const mark[] = {
        "...oooooooooo...", "..oAAAAAAAAAAo..", ".oAAAAAnnAAAAAo.", ".oAAAAAnnAAAAAo.",
        ".oAAAAAnnAAAAAo.", ".oAAAAAnnAAAAAo.", ".oAAAAAnnAAAAAo.", ".oAAAAAAAAAAAAo.",
        ".oAAAAAnnAAAAAo.", ".oAAAAAnnAAAAAo.", "..oAAAAAAAAAAo..", "...oooAAAAooo...",
        "......oAAo......", ".......oo.......",
    };
    const Rgba colours[] = {navy, amber, navy};
    art(p, 0, 1, mark, 14, "oAn", colours);
    return p.save(out / "img" / "notify.png");
}

bool attribute(const fs::path& out) {
    // One 16 x 16 cell per collision attribute, told apart by colour.
    Picture p(256, 16);
    for (int32_t i = 0; i < 16; ++i) {
        p.fill(16 * i, 0, 16 * i + 16, 16, mix(green, red, i, 16));
        p.outline(16 * i, 0, 16 * i + 16, 16, grey);
    }
    return p.save(out / "img" / "attribute.png");
}

// A toolbar button picture of 12 x 12 at (x, y): its face, and the symbol of button n.
void toolbarButton(Picture& p, int32_t x, int32_t y, int32_t n, bool hovered) {
    const Rgba face = hovered ? amber : teal, mark = hovered ? navy : cream;
    p.fill(x + 1, y + 1, x + 11, y + 11, face);
    p.outline(x + 1, y + 1, x + 11, y + 11, mix(face, navy, 1, 2));
    switch (n) {
    case 1: // quit: a cross
        for (int32_t i = 0; i < 6; ++i)
            p.set(x + 3 + i, y + 3 + i, hovered ? mark : red),
                p.set(x + 8 - i, y + 3 + i, hovered ? mark : red);
        break;
    case 2: // magnification: a frame in a frame
        p.outline(x + 3, y + 3, x + 9, y + 9, mark);
        p.fill(x + 5, y + 5, x + 7, y + 7, mark);
        break;
    case 3: // minimise: a bar at the bottom
        p.fill(x + 3, y + 7, x + 9, y + 9, mark);
        break;
    case 4: // volume mixer: three bars of rising height
        for (int32_t i = 0; i < 3; ++i) p.fill(x + 3 + 2 * i, y + 8 - 2 * i, x + 4 + 2 * i, y + 9, mark);
        break;
    default: // instflip: a zigzag
        for (int32_t i = 0; i < 3; ++i) p.fill(x + 6 - i, y + 2 + i, x + 7 - i, y + 3 + i, mark);
        p.fill(x + 4, y + 5, x + 8, y + 6, mark);
        for (int32_t i = 0; i < 3; ++i) p.fill(x + 7 - i, y + 6 + i, x + 8 - i, y + 7 + i, mark);
        break;
    }
}

// 128 x 128: the glyph region 104 x 80 at the top left stays clear. Beside it the key caps (104, 0)
// and, lit, (104, 8); the toolbar's buttons with their hovered pictures 12 below; under the glyphs
// the magnification rows' sign, digits and marker; at the bottom the bar and the hovered bar, the
// pressed overlay and button 5.
bool font1Art(const fs::path& file) {
    Picture p(128, 128);
    p.fill(104, 0, 128, 8, grey);
    p.outline(104, 0, 128, 8, amber);
    p.fill(104, 8, 128, 16, amber);
    p.outline(104, 8, 128, 16, cream);
    const struct { int32_t n, x, y; } buttons[4] = {{1, 116, 44}, {2, 104, 68}, {3, 116, 68}, {4, 104, 44}};
    for (const auto& b : buttons) {
        toolbarButton(p, b.x, b.y, b.n, false);
        toolbarButton(p, b.x, b.y + 12, b.n, true);
    }
    toolbarButton(p, 116, 116, 5, false);
    p.outline(104, 116, 116, 128, amber);
    p.outline(105, 117, 115, 127, amber);
    // The sign "x" at (0, 80), the digits 1 to 12 from (8, 80), the current row's marker at (0, 88).
    for (int32_t i = 0; i < 3; ++i) p.set(2 + i, 82 + i, cream), p.set(4 - i, 82 + i, cream);
    for (int32_t d = 1; d <= 12; ++d) smallNumber(p, 8 * d + (d < 10 ? 2 : 0), 81, d, cream);
    p.fill(0, 88, 32, 96, mix(amber, navy, 1, 3));
    p.outline(0, 88, 32, 96, amber);
    // The bars: 8-pixel caps around a middle that repeats.
    for (int32_t b = 0; b < 2; ++b) {
        const int32_t top = 96 + 16 * b;
        const Rgba face = b == 0 ? navy : mix(navy, teal, 1, 2);
        p.fill(0, top, 104, top + 16, face);
        p.fill(0, top + 15, 104, top + 16, cream);
        p.fill(0, top, 2, top + 16, cream);
        p.fill(102, top, 104, top + 16, cream);
    }
    return p.save(file);
}

// The frames the units show, one a line: sheet, rectangle, the frame's column and row from its
// part's base, kind, type id and behaviour.
int listFrames() {
    for (const UnitFrame& f : collectUnitFrames()) {
        const int32_t w = f.right - f.left, h = f.bottom - f.top;
        const char* name = f.behaviour ? unitBehaviourName(f.behaviour) : nullptr;
        std::printf("%2d %3d %3d %3d %3d  c%-2d r%-2d  k%d t%-3d %s%s\n", f.sheet, f.left, f.top, w, h,
                    w ? (f.left - f.baseX) / w : 0, h ? (f.top - f.baseY) / h : 0, f.kind, f.typeId,
                    name ? name : "-", f.first ? " (row)" : "");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--frames") == 0) return listFrames();
    if (argc == 3 && std::strcmp(argv[1], "--font1-art") == 0) return font1Art(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) return iconArt(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demoart <output folder>\n       demoart --font1-art <file.png>\n"
                             "       demoart --icons <folder> <name>\n");
        return 2;
    }
    const fs::path out(argv[1]);
    // The unit frames that land on the meters' sheet and on the title pictures are painted into
    // them before they are saved.
    Picture meters(256, 128), titles(256, 960);
    dialo2(meters);
    localize(titles);
    const std::vector<SheetPicture> shared = {{30, &meters, 0, -128, -1}, {35, &titles, 0, 0, -1}};
    return splashPicture(out) && backPicture(out) && dialog(out) && drawGoods(out) && cursor(out) && manframe(out) &&
                   fuManual(out) && debug(out) && fieldArt(out, shared) &&
                   meters.save(out / "img" / "dialo2.png") && titles.save(out / "img" / "localize.png") &&
                   notify(out) && attribute(out) && drawFaces(out) && worldArt(out) && sceneArt(out) && windowIcon(out)
               ? 0
               : 1;
}
