#pragma once
// The drawing helpers of the demo pictures: a picture on a surface, colour mixing and the palette.
// No picture uses pure white: the glyphs of the fonts are white, and screenshots find text by it.

#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace demoart {

namespace fs = std::filesystem;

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

inline Rgba mix(Rgba a, Rgba b, int32_t t, int32_t of) {
    const auto m = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t / of); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

inline Rgba shade(Rgba c, int32_t percent) { // below 100 darker, above lighter (towards cream)
    if (percent <= 100) return mix({0, 0, 0, c.a}, c, percent, 100);
    return mix(c, {240, 235, 215, c.a}, percent - 100, 100);
}

// A small hash of a position, 0..255: the grain of stone and earth, the same on every run.
inline int32_t grain(int32_t x, int32_t y, int32_t seed = 0) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int32_t((h ^ (h >> 16)) & 255u);
}

// Pixel art from text: each character of a row picks a colour from `colours` by its place in
// `keys`; a character not in `keys` (such as '.') leaves the pixel as it is. `mirror` flips the
// rows left to right.
inline void art(Picture& p, int32_t x, int32_t y, const char* const* rows, int32_t count, const char* keys,
                const Rgba* colours, bool mirror = false) {
    for (int32_t j = 0; j < count; ++j) {
        const int32_t w = int32_t(std::char_traits<char>::length(rows[j]));
        for (int32_t i = 0; i < w; ++i) {
            const char c = rows[j][mirror ? w - 1 - i : i];
            for (int32_t k = 0; keys[k]; ++k)
                if (keys[k] == c) {
                    p.set(x + i, y + j, colours[k]);
                    break;
                }
        }
    }
}

// A filled ellipse in the box (l, t)-(r, b), an outline of `edge` one pixel wide inside it; a
// colour without alpha leaves its pixels as they are.
inline void ellipse(Picture& p, int32_t l, int32_t t, int32_t r, int32_t b, Rgba inside, Rgba edge) {
    const int32_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    const auto in = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const int64_t dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
        return dx * dx * int64_t(h) * h + dy * dy * int64_t(w) * w <= int64_t(w) * w * int64_t(h) * h;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (in(x, y)) {
                const Rgba c = in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1) ? inside : edge;
                if (c.a) p.set(l + x, t + y, c);
            }
}

// A line of single pixels from (x0, y0) to (x1, y1), both ends drawn.
inline void line(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgba c) {
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return p.set(x0, y0, c);
    for (int32_t i = 0; i <= n; ++i) {
        // Rounded to the nearest pixel, halves away from zero.
        const auto step = [&](int32_t d) { return (2 * d * i + (d >= 0 ? n : -n)) / (2 * n); };
        p.set(x0 + step(dx), y0 + step(dy), c);
    }
}

// Every clear pixel of the box that touches (by a side) a pixel painted in the box becomes `edge`:
// a dark rim that keeps a sprite readable on any ground.
inline void rim(Picture& p, int32_t l, int32_t t, int32_t r, int32_t b, Rgba edge) {
    const int32_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> solid(size_t(w) * size_t(h));
    const auto inside = [&](int32_t x, int32_t y) {
        const int32_t sx = l + x, sy = t + y;
        return sx >= 0 && sy >= 0 && sx < p.surface.width && sy < p.surface.height;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            solid[size_t(y) * w + x] = inside(x, y) && p.surface.pixel(l + x, t + y)[3] != 0;
    const auto at = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && solid[size_t(y) * w + x];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (!at(x, y) && inside(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                p.set(l + x, t + y, edge);
}

inline const Rgba navy{20, 30, 70, 255}, teal{30, 110, 120, 255}, amber{220, 150, 40, 255},
    cream{230, 220, 190, 255}, grey{90, 90, 100, 255}, red{190, 40, 40, 255}, green{50, 150, 70, 255},
    clear{0, 0, 0, 0};

} // namespace demoart
