#include "tools/demoart/hud_art.h"

#include <cstdlib>

namespace demoart {

namespace {

// A digit of seven segments in a cell of 8 x 12 (d = 10 is the minus sign's cell at 11 cells),
// kept a pixel inside the cell for its rim.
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

} // namespace

void drawHudMarks(Picture& p) {
    for (int32_t d = 0; d < 11; ++d) {
        const int32_t x = d < 10 ? 8 * d : 88;
        digit(p, x, 0, d, cream);
        rim(p, x, 0, x + 8, 12, hudInk);
    }
    // The coin: a gold disc in a light ring; the gem: a light green diamond round a teal heart; both
    // a pixel inside their cells.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy <= 13 * 13) p.set(x, 16 + y, dx * dx + dy * dy <= 8 * 8 ? amber : cream);
            if (std::abs(dx) + std::abs(dy) <= 12)
                p.set(16 + x, 16 + y, std::abs(dx) + std::abs(dy) <= 6 ? teal : Rgba{110, 210, 130, 255});
        }
    rim(p, 0, 16, 16, 32, hudInk);
    rim(p, 16, 16, 32, 32, hudInk);
}

} // namespace demoart
