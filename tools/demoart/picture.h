#pragma once
// The drawing helpers of the demo pictures: a picture on a surface, colour mixing and the palette.
// No picture uses pure white: the glyphs of the fonts are white, and screenshots find text by it.

#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <cstdio>
#include <filesystem>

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

inline const Rgba navy{20, 30, 70, 255}, teal{30, 110, 120, 255}, amber{220, 150, 40, 255},
    cream{230, 220, 190, 255}, grey{90, 90, 100, 255}, red{190, 40, 40, 255}, green{50, 150, 70, 255},
    clear{0, 0, 0, 0};

} // namespace demoart
