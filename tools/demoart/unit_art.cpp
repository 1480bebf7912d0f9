#include "tools/demoart/unit_art.h"

#include "tools/demoart/characters.h"
#include "tools/demoart/unit_frames.h"
#include "tools/demoart/unit_painters.h"

#include <vector>

namespace demoart {

namespace {

struct Rect {
    int32_t l, t, r, b;
};

// A texture as the game fills it: every image blitted at its area's origin, a later one over an
// earlier one. Frames are painted where they land; an image is the canvas cut at its area.
struct Canvas {
    Canvas(int32_t w, int32_t h) : own(w, h), picture(&own), reserved(size_t(w) * size_t(h), 0) {}
    explicit Canvas(Picture& p)
        : own(1, 1), picture(&p), reserved(size_t(p.surface.width) * size_t(p.surface.height), 0) {}
    int32_t width() const { return picture->surface.width; }
    int32_t height() const { return picture->surface.height; }
    void reserve(Rect r) {
        for (int32_t y = r.t; y < r.b; ++y)
            for (int32_t x = r.l; x < r.r; ++x)
                if (x >= 0 && y >= 0 && x < width() && y < height()) reserved[size_t(y) * width() + x] = 1;
    }
    // Clear and not kept for another picture.
    bool open(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width() || y >= height() || reserved[size_t(y) * width() + x])
            return false;
        return picture->surface.pixel(x, y)[3] == 0;
    }
    bool cut(const fs::path& file, Rect r) const {
        Picture p(r.r - r.l, r.b - r.t);
        p.surface.blit(picture->surface, r.l, r.t, r.r, r.b, 0, 0, 0);
        return p.save(file);
    }
    Picture own;
    Picture* picture;
    std::vector<uint8_t> reserved;
};

// The role colours, in the order of unitBehaviourFolders: triggers, camera, map changers,
// particles, effects, platforms, passages, enemies, edition, player, generic.
const Rgba roleColours[] = {{230, 200, 40, 255},  {60, 190, 220, 255}, {235, 120, 30, 255},
                            {235, 110, 175, 255}, {160, 95, 220, 255}, {190, 140, 80, 255},
                            {60, 185, 90, 255},   {215, 50, 50, 255},  {70, 115, 235, 255},
                            {235, 190, 140, 255}, {150, 150, 165, 255}};
const Rgba ink{15, 15, 25, 255}, mark{235, 235, 215, 255};

Rgba roleColour(int32_t role) {
    constexpr int32_t n = int32_t(sizeof roleColours / sizeof roleColours[0]);
    return role >= 0 && role < n ? roleColours[role] : roleColours[n - 1];
}

// A frame: a body in a shade of its role (two shades by turns, so a unit's frames change), a
// lighter edge, so neighbours read apart, and a light mark that walks along the top with the
// frame's order. Only pixels open before the frame are painted.
void paintFrame(Canvas& c, Rect r, Rgba role, int32_t order) {
    const int32_t w = r.r - r.l, h = r.b - r.t;
    std::vector<uint8_t> open(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) open[size_t(y) * w + x] = c.open(r.l + x, r.t + y);
    const Rgba body = mix(role, ink, order % 2 ? 3 : 1, 5);
    const bool tiny = w < 5 || h < 5;
    const int32_t markX = tiny ? order % w : 1 + (2 * order) % (w - 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!open[size_t(y) * w + x]) continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool onMark =
                tiny ? (y == 0 && x == markX) : (y >= 1 && y < 3 && x >= markX && x < markX + 2);
            c.picture->set(r.l + x, r.t + y,
                           onMark ? mark
                           : tiny ? role
                           : edge ? mix(role, mark, 1, 3)
                                  : body);
        }
}

// A frame of a kind with a painter of its own: drawn on its own, rimmed in ink, and copied where
// the canvas is open. A frame that finds more than a quarter of its place painted already (by a
// frame before it, or by a picture drawn first) is left as it is. False when the kind has no
// painter.
bool paintKindFrame(Canvas& c, Rect r, const UnitFrame& f) {
    const int32_t w = r.r - r.l, h = r.b - r.t;
    const FrameSpot spot{w, h, w ? (f.left - f.baseX) / w : 0, h ? (f.top - f.baseY) / h : 0, f.typeId, f.order};
    Picture own(w, h);
    bool outline = true;
    if (!paintUnitFrame(own, f.behaviour, spot, outline)) return false;
    int32_t taken = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) taken += !c.open(r.l + x, r.t + y) && r.l + x < c.width() && r.t + y < c.height();
    if (4 * taken > w * h) return true;
    if (outline) rim(own, 0, 0, w, h, ink);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = own.surface.pixel(x, y);
            if (px[3] && c.open(r.l + x, r.t + y)) c.picture->set(r.l + x, r.t + y, {px[0], px[1], px[2], px[3]});
        }
    return true;
}

struct SheetPlace {
    int32_t sheet;
    Canvas* canvas;
    int32_t x, y; // the area's origin in its texture
};

} // namespace

bool unitArt(const fs::path& out, const std::vector<SheetPicture>& shared) {
    Canvas main(512, 512), particles(512, 512), wall(512, 512), back(256, 256);
    main.reserve({0, 0, 64, 256});           // the player's frames (fuMPC)
    main.reserve({256, 0, 384, 64});         // the goods marks (item1)
    particles.reserve({384, 384, 512, 512}); // the debug markers (fuDebug)
    drawPeople(main.own, 96);                // Tessa, Pim and Bram on fuBlst
    std::vector<SheetPlace> places = {
        {13, &main, 0, 0},          {14, &main, 0, 0},      {15, &main, 64, 0},     {16, &main, 0, 256},
        {17, &main, 256, 0},        {18, &main, 256, 128},  {27, &main, 0, 0},      {28, &main, 64, 0},
        {29, &main, 0, 256},        {23, &particles, 0, 0}, {24, &particles, 0, 0}, {25, &particles, 0, 256},
        {26, &particles, 384, 384}, {3, &wall, 0, 0},       {4, &wall, 128, 256},   {5, &wall, 0, 0},
        {6, &wall, 128, 0},         {7, &wall, 0, 128},     {8, &wall, 256, 0},     {9, &wall, 0, 256},
        {12, &back, 0, 0}};
    std::vector<std::unique_ptr<Canvas>> others;
    for (const SheetPicture& s : shared) {
        Canvas& c = *others.emplace_back(std::make_unique<Canvas>(*s.picture));
        if (s.keptRows >= 0) {
            // The tiles the units read and every cell painted already stay as they are.
            c.reserve({0, 0, c.width(), 16 * s.keptRows});
            for (int32_t y = 0; y < c.height(); y += 16)
                for (int32_t x = 0; x < c.width(); x += 16) {
                    bool painted = false;
                    for (int32_t j = 0; j < 16 && !painted; ++j)
                        for (int32_t i = 0; i < 16 && !painted; ++i) painted = !c.open(x + i, y + j);
                    if (painted) c.reserve({x, y, x + 16, y + 16});
                }
        }
        places.push_back({s.sheet, &c, s.x, s.y});
    }
    for (const UnitFrame& f : collectUnitFrames())
        for (const SheetPlace& p : places)
            if (p.sheet == f.sheet) {
                const Rect r{p.x + f.left, p.y + f.top, p.x + f.right, p.y + f.bottom};
                if (!paintKindFrame(*p.canvas, r, f)) paintFrame(*p.canvas, r, roleColour(f.role), f.order);
            }
    const fs::path img = out / "img";
    const struct {
        const char* name;
        const Canvas* canvas;
        Rect area;
    } images[] = {{"fuMain", &main, {0, 0, 512, 512}},         {"fuBlst", &main, {64, 0, 128, 256}},
                  {"fuGdgt", &main, {0, 256, 128, 512}},       {"symbol", &main, {256, 128, 384, 256}},
                  {"fuPtcl", &particles, {0, 0, 512, 512}},    {"fuBllt", &particles, {0, 0, 256, 256}},
                  {"fuSmoke", &particles, {0, 256, 256, 512}}, {"fuWall", &wall, {0, 0, 512, 512}},
                  {"fuLift", &wall, {128, 256, 384, 384}},     {"fuSilho", &wall, {0, 0, 128, 128}},
                  {"fuTrap", &wall, {128, 0, 256, 256}},       {"fuBlock", &wall, {0, 128, 128, 256}},
                  {"fuDoor", &wall, {256, 0, 384, 256}},       {"fuDevice", &wall, {0, 256, 128, 384}},
                  {"fuBack", &back, {0, 0, 256, 256}}};
    for (const auto& i : images)
        if (!i.canvas->cut(img / (std::string(i.name) + ".png"), i.area)) return false;
    return true;
}

} // namespace demoart
