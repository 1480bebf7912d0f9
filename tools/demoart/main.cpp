// demoart: the pictures of the demo data, drawn from code so nothing generated is committed.
//   demoart <output folder>           writes img/*.png of the generated data tree
//   demoart --font1-art <file.png>    writes the picture font1's glyphs go into (committed)
// No picture uses pure white: the glyphs of the fonts are white, and screenshots find text by it.

#include "tools/demoart/field_art.h"
#include "tools/demoart/picture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace demoart;

namespace {

// A frame picture of 24 x 24: a border of 8 around an inner 8 x 8 that stretches.
void frame(Picture& p, int32_t x, int32_t y, Rgba edge, Rgba inside) {
    p.fill(x, y, x + 24, y + 24, inside);
    p.outline(x, y, x + 24, y + 24, edge);
    p.outline(x + 2, y + 2, x + 22, y + 22, edge);
}

bool splash(const fs::path& out) {
    Picture p(200, 100);
    for (int32_t y = 0; y < 100; ++y) p.fill(0, y, 200, y + 1, mix(navy, teal, y, 100));
    p.fill(30, 30, 170, 70, amber);
    p.fill(40, 40, 160, 60, navy);
    for (int32_t i = 0; i < 5; ++i) p.fill(50 + 22 * i, 45, 62 + 22 * i, 55, cream);
    return p.save(out / "img" / "splash.png");
}

bool back(const fs::path& out) {
    // Ten tiles of 64 x 64, five a row: checks, stripes and rings in different colours.
    Picture p(320, 128);
    const Rgba colours[10] = {teal, navy, red, green, grey, amber, red, navy, green, teal};
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t x0 = (i % 5) * 64, y0 = (i / 5) * 64;
        const Rgba dark = mix(colours[i], {0, 0, 0, 255}, 1, 2), light = mix(colours[i], cream, 1, 3);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool on = i % 3 == 0   ? ((x / 16 + y / 16) % 2 == 0)
                                : i % 3 == 1 ? ((x + y) / 8 % 2 == 0)
                                             : (((x - 32) * (x - 32) + (y - 32) * (y - 32)) / 96 % 2 == 0);
                p.set(x0 + x, y0 + y, on ? light : dark);
            }
    }
    return p.save(out / "img" / "back.png");
}

bool dialog(const fs::path& out) {
    // Seven frames of 24 x 24 along the top; the pop-up icon's four frames of 16 x 16 below.
    Picture p(256, 128);
    const Rgba edges[7] = {cream, grey, amber, amber, green, teal, navy};
    for (int32_t i = 0; i < 7; ++i) frame(p, 24 * i, 0, edges[i], mix(navy, {0, 0, 0, 255}, i, 10));
    for (int32_t i = 0; i < 4; ++i) {
        p.fill(16 * i + 2, 34, 16 * i + 14, 46, amber);
        p.fill(16 * i + 2 + 3 * i, 38, 16 * i + 5 + 3 * i, 42, red);
    }
    return p.save(out / "img" / "dialog.png");
}

bool dialo2(const fs::path& out) {
    Picture p(256, 128);
    for (int32_t y = 0; y < 128; ++y) p.fill(0, y, 256, y + 1, mix(teal, navy, y, 128));
    return p.save(out / "img" / "dialo2.png");
}

bool cursor(const fs::path& out) {
    // The virtual pointer's two frames at (152, 16) and (160, 16); the loading boxes, empty and
    // full, at (216, 24) and (224, 24); a lit key cap at (224, 0).
    Picture p(256, 48);
    for (int32_t f = 0; f < 2; ++f) {
        const Rgba c = f == 0 ? amber : red;
        p.fill(152 + 8 * f + 3, 16, 152 + 8 * f + 5, 24, c);
        p.fill(152 + 8 * f, 19, 152 + 8 * f + 8, 21, c);
    }
    p.outline(216, 24, 224, 32, grey);
    p.fill(224, 24, 232, 32, amber);
    p.outline(224, 24, 232, 32, cream);
    p.fill(224, 0, 240, 8, amber);
    return p.save(out / "img" / "cursor.png");
}

bool debug(const fs::path& out) {
    // The touch marker at (248, 16), the phase markers at (224, 24).
    Picture p(256, 32);
    p.outline(248, 16, 256, 24, red);
    p.fill(224, 24, 225, 32, green);
    return p.save(out / "img" / "debug.png");
}

bool localize(const fs::path& out) {
    Picture p(128, 64);
    p.fill(0, 0, 128, 64, grey);
    p.outline(0, 0, 128, 64, amber);
    return p.save(out / "img" / "localize.png");
}

bool notify(const fs::path& out) {
    Picture p(128, 128);
    for (int32_t i = 0; i < 8; ++i) p.fill(16 * i, 0, 16 * i + 16, 16, mix(amber, red, i, 8));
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

// 128 x 128: the glyph region 104 x 80 at the top left stays clear; the strip on the right and the
// band below hold toolbar buttons and key caps for the pictures of later screens.
bool font1Art(const fs::path& file) {
    Picture p(128, 128);
    for (int32_t i = 0; i < 5; ++i) {
        p.fill(106, 2 + 16 * i, 126, 16 + 16 * i, mix(teal, navy, i, 5));
        p.outline(106, 2 + 16 * i, 126, 16 + 16 * i, cream);
    }
    for (int32_t i = 0; i < 6; ++i) {
        p.fill(2 + 20 * i, 84, 18 + 20 * i, 96, grey);
        p.outline(2 + 20 * i, 84, 18 + 20 * i, 96, amber);
    }
    p.fill(0, 100, 128, 128, clear);
    return p.save(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--font1-art") == 0) return font1Art(argv[2]) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: demoart <output folder>\n       demoart --font1-art <file.png>\n");
        return 2;
    }
    const fs::path out(argv[1]);
    return splash(out) && back(out) && dialog(out) && dialo2(out) && cursor(out) && debug(out) &&
                   localize(out) && notify(out) && attribute(out) && fieldArt(out)
               ? 0
               : 1;
}
