#include "tools/demoart/menu_art.h"

#include <cmath>

namespace demoart {

namespace {

constexpr double pi = 3.14159265358979323846;

Rgba withAlpha(Rgba c, int32_t a) {
    return {c.r, c.g, c.b, static_cast<uint8_t>(a)};
}

// The height of the back tiles' waves at x: one swell every 64 pixels, so that the tiles join.
int32_t swell(int32_t x) {
    return static_cast<int32_t>(std::lround(3 * std::sin(2 * pi * x / 64.0)));
}

// A frame of 24 x 24 at (x, y): the edge line, a shade inside it, the inside plain; the corners'
// outermost pixels left clear, so the frame's corners read round. `drop` rows at the top stay
// clear: the frame's edge starts that much below the top of what it surrounds.
void windowFrame(Picture& p, int32_t x, int32_t y, Rgba edge, Rgba shade, Rgba inside, int32_t drop = 0) {
    p.fill(x, y, x + 24, y + 24, clear);
    y += drop;
    const int32_t h = 24 - drop;
    p.fill(x, y, x + 24, y + h, inside);
    p.outline(x, y, x + 24, y + h, edge);
    p.outline(x + 1, y + 1, x + 23, y + h - 1, shade);
    for (const auto& [cx, cy] : {std::pair{0, 0}, {23, 0}, {0, h - 1}, {23, h - 1}}) p.set(x + cx, y + cy, clear);
    for (const auto& [cx, cy] : {std::pair{1, 1}, {22, 1}, {1, h - 2}, {22, h - 2}}) p.set(x + cx, y + cy, edge);
}

// Big letters of 5 x 7 blocks, a row of bits each (the highest of five bits on the left).
constexpr uint8_t letterK[7] = {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11};
constexpr uint8_t letterI[7] = {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x1F};
constexpr uint8_t letterX[7] = {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11};

void bigLetter(Picture& p, int32_t x, int32_t y, int32_t block, const uint8_t* rows, Rgba face, Rgba shadow) {
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t c = 0; c < 5; ++c)
                if (rows[r] & (0x10 >> c)) {
                    const int32_t l = x + block * c + (pass ? 0 : 2), t = y + block * r + (pass ? 0 : 2);
                    p.fill(l, t, l + block, t + block, pass ? face : shadow);
                }
}

} // namespace

bool splashPicture(const fs::path& out) {
    constexpr int32_t w = 240, h = 120, horizon = 86;
    Picture p(w, h);
    const Rgba night{26, 36, 92, 255}, dawn{214, 128, 92, 255}, sea{20, 52, 92, 255},
        land{22, 40, 44, 255}, sun{240, 196, 120, 255}, glow{232, 160, 96, 255};
    for (int32_t y = 0; y < horizon; ++y) p.fill(0, y, w, y + 1, mix(night, dawn, y * y, horizon * horizon));
    // The sun half risen behind the sea, a band of its light on the water.
    for (int32_t y = horizon - 14; y < horizon; ++y)
        for (int32_t x = 150; x < 190; ++x) {
            const int32_t dx = 2 * x - 339, dy = 2 * (y - horizon) + 1;
            if (dx * dx + dy * dy <= 38 * 38) p.set(x, y, dx * dx + dy * dy <= 30 * 30 ? sun : glow);
        }
    for (int32_t y = horizon; y < h; ++y) {
        p.fill(0, y, w, y + 1, mix(sea, night, y - horizon, 2 * (h - horizon)));
        const int32_t spread = 8 + (y - horizon) / 2;
        for (int32_t x = 170 - spread; x < 170 + spread; ++x)
            if ((x * 7 + y * 3) % 11 < 3 && (y - horizon) % 3 == 1) p.set(x, y, glow);
    }
    // The island on the left: a hill and a palm.
    for (int32_t x = 16; x < 118; ++x) {
        const int32_t d = x - 62, top = horizon - 18 + d * d / 140;
        if (top < horizon + 2) p.fill(x, top, x + 1, horizon + 2, land);
    }
    for (int32_t i = 0; i < 22; ++i) p.fill(46 + i / 6, 48 + i, 49 + i / 6, 49 + i, land);
    for (int32_t i = 0; i < 14; ++i) {
        p.fill(46 - i, 47 + i / 3, 47 - i, 49 + i / 3, land);
        p.fill(47 + i, 47 + i / 3, 48 + i, 49 + i / 3, land);
        p.fill(46 - i / 2, 46 - i / 2, 48 - i / 2, 47 - i / 2, land);
        p.fill(47 + i / 2, 46 - i / 2, 49 + i / 2, 47 - i / 2, land);
    }
    // The name, centred above the sea.
    const int32_t block = 6, letterW = 5 * block, gap = block;
    const int32_t x0 = (w - 3 * letterW - 2 * gap) / 2, y0 = 14;
    const Rgba face = amber, shadow{30, 24, 60, 255};
    bigLetter(p, x0, y0, block, letterK, face, shadow);
    bigLetter(p, x0 + letterW + gap, y0, block, letterI, face, shadow);
    bigLetter(p, x0 + 2 * (letterW + gap), y0, block, letterX, face, shadow);
    // A thin edge round the picture.
    p.outline(0, 0, w, h, cream);
    p.outline(1, 1, w - 1, h - 1, mix(cream, night, 1, 2));
    for (const auto& [cx, cy] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) p.set(cx, cy, clear);
    return p.save(out / "img" / "splash.png");
}

bool backPicture(const fs::path& out) {
    struct Shades {
        Rgba ground, wave;
    };
    const Shades tiles[10] = {
        {{18, 40, 74, 255}, {28, 54, 94, 255}},  // normal
        {{20, 46, 64, 255}, {30, 60, 82, 255}},  // manual
        {{60, 22, 38, 255}, {78, 32, 50, 255}},  // delete
        {{46, 18, 24, 255}, {62, 28, 34, 255}},  // govaer
        {{16, 52, 58, 255}, {24, 68, 74, 255}},  // copy
        {{30, 28, 70, 255}, {42, 40, 90, 255}},  // sysmenu
        {{68, 20, 22, 255}, {88, 30, 30, 255}},  // red
        {{38, 40, 50, 255}, {52, 54, 66, 255}},  // reverse
        {{18, 50, 36, 255}, {28, 66, 48, 255}},  // special
        {{42, 30, 60, 255}, {56, 42, 78, 255}},  // sound
    };
    Picture p(320, 128);
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t x0 = (i % 5) * 64, y0 = (i / 5) * 64;
        const Shades& s = tiles[i];
        const Rgba faint = mix(s.ground, s.wave, 1, 2);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                // A wave line every 16 rows, a dotted fainter one between them.
                const int32_t v = ((y + swell(x)) % 16 + 16) % 16;
                const Rgba c = v == 0 ? s.wave : v == 8 && x % 4 == 0 ? faint : s.ground;
                p.set(x0 + x, y0 + y, c);
            }
    }
    return p.save(out / "img" / "back.png");
}

void windowFrames(Picture& p) {
    const Rgba deep = mix(navy, {0, 0, 0, 255}, 3, 10), lifted = mix(navy, teal, 1, 4);
    // normal: the menus, the lists and the balloon.
    windowFrame(p, 0, 0, cream, mix(cream, navy, 3, 5), navy);
    // noexpand: a slot box, the number pad; selected: the slot box under the cursor. Both stand
    // on the box itself, their top edge two rows down: the event text's line above the first
    // slot reaches two rows into its box.
    windowFrame(p, 24, 0, mix(grey, cream, 1, 2), mix(grey, navy, 1, 2), deep, 2);
    windowFrame(p, 48, 0, amber, mix(amber, navy, 1, 2), lifted, 2);
    // subject: the area banner and the scene caption.
    windowFrame(p, 72, 0, amber, mix(amber, navy, 3, 5), navy);
    // integer: the named integer on the HUD.
    windowFrame(p, 96, 0, green, mix(green, navy, 1, 2), mix(navy, {0, 0, 0, 255}, 4, 10));
    // blur0 and blur1: the list cursor, hollow so the box under it shows, blinking amber and cream.
    windowFrame(p, 120, 0, amber, mix(amber, navy, 1, 3), clear);
    windowFrame(p, 144, 0, cream, mix(cream, amber, 1, 2), clear);
}

void listCursor(Picture& p) {
    // The bar lies behind the text's middle rows, the text is drawn over it: a soft band, strongest
    // in its middle, that the white letters stand out of; the caps are the marks beside the item.
    const int32_t profile[8] = {60, 110, 150, 170, 170, 150, 110, 60};
    const Rgba choosing{50, 120, 160, 255}, decided{170, 110, 40, 255};
    p.fill(0, 24, 184, 40, clear);
    for (int32_t d = 0; d < 2; ++d) {
        const int32_t y = 24 + 8 * d;
        for (int32_t r = 0; r < 8; ++r) p.fill(0, y + r, 168, y + r + 1, withAlpha(d ? decided : choosing, profile[r]));
        for (int32_t lit = 0; lit < 2; ++lit) {
            const Rgba cap = lit ? cream : amber;
            p.fill(168 + 4 * lit + 2, y, 168 + 4 * lit + 4, y + 8, cap);
            p.fill(176 + 4 * lit, y, 176 + 4 * lit + 2, y + 8, cap);
        }
    }
    // The row in use (the language scene's marker, the music player's playing row): a green band
    // under the row with a cream arrow at its left end.
    p.fill(0, 16, 152, 24, clear);
    for (int32_t r = 0; r < 8; ++r) p.fill(0, 16 + r, 152, 17 + r, withAlpha(green, profile[r] * 2 / 3));
    for (int32_t r = 0; r < 4; ++r) p.fill(2 + r, 16 + r, 3 + r, 24 - r, cream);
}

void slotIcons(Picture& p) {
    // The clock at (128, 112) and the calendar at (136, 112), 8 x 8 each.
    p.fill(128, 112, 144, 120, clear);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const int32_t dx = 2 * x - 7, dy = 2 * y - 7, d = dx * dx + dy * dy;
            if (d <= 56) p.set(128 + x, 112 + y, d >= 30 ? cream : navy);
        }
    p.fill(131, 114, 132, 116, amber), p.fill(132, 115, 134, 116, amber);
    p.fill(136, 112, 144, 120, cream);
    p.outline(136, 112, 144, 120, mix(cream, navy, 1, 2));
    p.fill(136, 112, 144, 114, red);
    for (int32_t i = 0; i < 3; ++i) p.fill(138 + 2 * i, 116, 139 + 2 * i, 117, navy), p.fill(138 + 2 * i, 118, 139 + 2 * i, 119, navy);
}

} // namespace demoart
