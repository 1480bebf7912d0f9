// demoart: the pictures of the demo data, drawn from code so nothing generated is committed.
//   demoart <output folder>           writes img/*.png of the generated data tree
//   demoart --font1-art <file.png>    writes the picture font1's glyphs go into (committed)
// No picture uses pure white: the glyphs of the fonts are white, and screenshots find text by it.

#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

class Picture {
public:
    Picture(int32_t w, int32_t h) { surface.create(w, h, "art"); }
    void set(int32_t x, int32_t y, Rgba c) {
        if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
        uint8_t* p = surface.pixel(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    void fill(int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) {
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) set(x, y, c);
    }
    void outline(int32_t l, int32_t t, int32_t r, int32_t b, Rgba c) {
        fill(l, t, r, t + 1, c), fill(l, b - 1, r, b, c), fill(l, t, l + 1, b, c), fill(r - 1, t, r, b, c);
    }
    bool save(const fs::path& path) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        znStream stream;
        if (!stream.openWrite(path.string().c_str()) || !surface.savePng(stream)) {
            std::fprintf(stderr, "demoart: %s: cannot be written\n", path.string().c_str());
            return false;
        }
        return true;
    }
    znSurface surface;
};

Rgba mix(Rgba a, Rgba b, int32_t t, int32_t of) {
    const auto m = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t / of); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

const Rgba navy{20, 30, 70, 255}, teal{30, 110, 120, 255}, amber{220, 150, 40, 255},
    cream{230, 220, 190, 255}, grey{90, 90, 100, 255}, red{190, 40, 40, 255}, green{50, 150, 70, 255},
    clear{0, 0, 0, 0};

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
    // Seven frames of 24 x 24 along the top; the pop-up icon's four frames of 16 x 16 below; the
    // save storage's waiting marker at (12 f, 108), 12 x 12: four turns of a dot around a ring,
    // then the ring full (f = 4, preparation complete).
    Picture p(256, 128);
    const Rgba edges[7] = {cream, grey, amber, amber, green, teal, navy};
    for (int32_t i = 0; i < 7; ++i) frame(p, 24 * i, 0, edges[i], mix(navy, {0, 0, 0, 255}, i, 10));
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
    return p.save(out / "img" / "dialog.png");
}

// A digit of seven segments in a cell of 8 x 12 (d = 10 is the minus sign's cell at 11 cells).
void digit(Picture& p, int32_t x, int32_t y, int32_t d, Rgba c) {
    // Segments a b c d e f g, lit per digit.
    static const uint8_t lit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t m = d < 10 ? lit[d] : 0x40;
    const auto on = [&](int32_t bit) { return (m >> bit) & 1; };
    if (on(0)) p.fill(x + 2, y + 1, x + 6, y + 2, c);
    if (on(1)) p.fill(x + 6, y + 2, x + 7, y + 6, c);
    if (on(2)) p.fill(x + 6, y + 6, x + 7, y + 10, c);
    if (on(3)) p.fill(x + 2, y + 10, x + 6, y + 11, c);
    if (on(4)) p.fill(x + 1, y + 6, x + 2, y + 10, c);
    if (on(5)) p.fill(x + 1, y + 2, x + 2, y + 6, c);
    if (on(6)) p.fill(x + 2, y + 5, x + 6, y + 7, c);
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

bool dialo2(const fs::path& out) {
    // The digit strip of the named integers (cells of 8 x 12 from (0, 0): the digit d at 8 d, the
    // minus sign at 88) and their icons below it, the coin at (0, 16) and the gem at (16, 16), each
    // 16 x 16, on clear ground; the meters' pictures below those; a gradient fills the rest.
    Picture p(256, 128);
    for (int32_t y = 0; y < 128; ++y) p.fill(0, y, 256, y + 1, mix(teal, navy, y, 128));
    p.fill(0, 0, 96, 32, clear);
    meterArt(p);
    for (int32_t d = 0; d < 10; ++d) digit(p, 8 * d, 0, d, cream);
    digit(p, 88, 0, 10, cream);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy <= 13 * 13) p.set(x, 16 + y, dx * dx + dy * dy <= 8 * 8 ? amber : cream);
            if (std::abs(dx) + std::abs(dy) <= 14)
                p.set(16 + x, 16 + y, std::abs(dx) + std::abs(dy) <= 7 ? teal : green);
        }
    return p.save(out / "img" / "dialo2.png");
}

bool item2(const fs::path& out) {
    // The goods icons: 16 x 16 each, eight a row, the icon of id n at (16 (n mod 8), 16 (n / 8)),
    // a coloured shape each, told apart by colour and shape, on clear ground.
    Picture p(128, 128);
    const Rgba colours[8] = {amber, red, green, teal, cream, grey, navy, mix(red, amber, 1, 2)};
    for (int32_t n = 1; n < 64; ++n) {
        const int32_t x0 = 16 * (n % 8), y0 = 16 * (n / 8);
        const Rgba c = colours[n % 8], edge = colours[(n / 8 + 3) % 8];
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
                const bool inside = n / 8 % 3 == 0   ? dx * dx + dy * dy <= 12 * 12
                                    : n / 8 % 3 == 1 ? std::abs(dx) + std::abs(dy) <= 13
                                                     : std::abs(dx) <= 11 && std::abs(dy) <= 11;
                if (inside) p.set(x0 + x, y0 + y, (x + y) % 5 == 0 ? edge : c);
            }
    }
    return p.save(out / "img" / "item2.png");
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
    return splash(out) && back(out) && dialog(out) && dialo2(out) && item2(out) && cursor(out) &&
                   debug(out) && localize(out) && notify(out) && attribute(out)
               ? 0
               : 1;
}
