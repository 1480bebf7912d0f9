#include "tools/demoart/unit_art.h"

#include "tools/demoart/characters.h"
#include "tools/demoart/unit_frames.h"
#include "tools/demoart/unit_painters.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace demoart {

namespace {

struct Rect {
    int32_t l, t, r, b;
};

// A texture as the game fills it: every image blitted at its area's origin, a later one over an
// earlier one. Frames are painted where they land; an image is the canvas cut at its area.
struct Canvas {
    Canvas(int32_t w, int32_t h) : own(w, h), picture(&own) { size(w, h); }
    explicit Canvas(Picture& p) : own(1, 1), picture(&p) { size(p.surface.width, p.surface.height); }
    int32_t width() const { return picture->surface.width; }
    int32_t height() const { return picture->surface.height; }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
    size_t at(int32_t x, int32_t y) const { return size_t(y) * size_t(width()) + size_t(x); }
    void reserve(Rect r) {
        for (int32_t y = r.t; y < r.b; ++y)
            for (int32_t x = r.l; x < r.r; ++x)
                if (inside(x, y)) reserved[at(x, y)] = 1;
    }
    // Clear and not kept for another picture.
    bool open(int32_t x, int32_t y) const {
        return inside(x, y) && !reserved[at(x, y)] && picture->surface.pixel(x, y)[3] == 0;
    }
    // Open, and not claimed by the frames of another image than `image`.
    bool openTo(int32_t x, int32_t y, int32_t image) const {
        return open(x, y) && (claim[at(x, y)] < 0 || claim[at(x, y)] == image);
    }
    void paint(int32_t x, int32_t y, Rgba c, int32_t frame) {
        picture->set(x, y, c);
        painter[at(x, y)] = frame;
    }
    bool cut(const fs::path& file, Rect r) const {
        Picture p(r.r - r.l, r.b - r.t);
        p.surface.blit(picture->surface, r.l, r.t, r.r, r.b, 0, 0, 0);
        return p.save(file);
    }
    Picture own;
    Picture* picture;
    std::vector<uint8_t> reserved;
    // By pixel: the image the game shows there (the last loaded over it), the image whose frames
    // cover it there, and the frame that painted it; -1 for none.
    std::vector<int32_t> top, claim, painter;

private:
    void size(int32_t w, int32_t h) {
        const size_t n = size_t(w) * size_t(h);
        reserved.assign(n, 0);
        top.assign(n, -1);
        claim.assign(n, -1);
        painter.assign(n, -1);
    }
};

// A frame as it goes onto one canvas: its place there, the image it belongs to and its index.
struct Brush {
    Canvas& c;
    Rect r;
    int32_t image, frame;
};

// The role colours, in the order of unitBehaviourFolders: triggers, camera, map changers,
// particles, effects, platforms, passages, enemies, edition, player, generic.
const Rgba roleColours[] = {{230, 200, 40, 255},  {60, 190, 220, 255}, {235, 120, 30, 255},
                            {235, 110, 175, 255}, {160, 95, 220, 255}, {190, 140, 80, 255},
                            {60, 185, 90, 255},   {215, 50, 50, 255},  {70, 115, 235, 255},
                            {235, 190, 140, 255}, {150, 150, 165, 255}};
const Rgba ink = unitInk, mark{235, 235, 215, 255};

Rgba roleColour(int32_t role) {
    constexpr int32_t n = int32_t(sizeof roleColours / sizeof roleColours[0]);
    return role >= 0 && role < n ? roleColours[role] : roleColours[n - 1];
}

// A frame: a body in a shade of its role (two shades by turns, so a unit's frames change), a
// lighter edge, so neighbours read apart, and a light mark that walks along the top with the
// frame's order. Only pixels open before the frame are painted.
void paintFrame(Brush b, Rgba role, int32_t order) {
    const Rect r = b.r;
    const int32_t w = r.r - r.l, h = r.b - r.t;
    std::vector<uint8_t> open(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) open[size_t(y) * w + x] = b.c.openTo(r.l + x, r.t + y, b.image);
    const Rgba body = mix(role, ink, order % 2 ? 3 : 1, 5);
    const bool tiny = w < 5 || h < 5;
    const int32_t markX = tiny ? order % w : 1 + (2 * order) % (w - 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!open[size_t(y) * w + x]) continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool onMark =
                tiny ? (y == 0 && x == markX) : (y >= 1 && y < 3 && x >= markX && x < markX + 2);
            b.c.paint(r.l + x, r.t + y,
                      onMark ? mark
                      : tiny ? role
                      : edge ? mix(role, mark, 1, 3)
                             : body,
                      b.frame);
        }
}

// A frame of a kind with a painter of its own: drawn on its own, rimmed in ink, and copied where
// the canvas is open. A frame that finds more than a quarter of its place painted already (by a
// frame before it, or by a picture drawn first) or claimed by another image's frames is left as
// it is. False when the kind has no painter.
bool paintKindFrame(Brush b, const UnitFrame& f) {
    const Rect r = b.r;
    const int32_t w = r.r - r.l, h = r.b - r.t;
    const FrameSpot spot{w, h, w ? (f.left - f.baseX) / w : 0, h ? (f.top - f.baseY) / h : 0, f.typeId, f.order};
    Picture own(w, h);
    bool outline = true;
    if (!paintUnitFrame(own, f.behaviour, spot, outline)) return false;
    int32_t taken = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            taken += !b.c.openTo(r.l + x, r.t + y, b.image) && r.l + x < b.c.width() &&
                     r.t + y < b.c.height();
    if (4 * taken > w * h) return true;
    if (outline) rim(own, 0, 0, w, h, ink);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = own.surface.pixel(x, y);
            if (px[3] && b.c.openTo(r.l + x, r.t + y, b.image))
                b.c.paint(r.l + x, r.t + y, {px[0], px[1], px[2], px[3]}, b.frame);
        }
    return true;
}

// A sheet on its canvas: the area's origin there, the rectangle of the image the game loads into
// the area (the whole canvas for a picture drawn by others) and which image that is: sheets that
// load the same image share it.
struct SheetPlace {
    int32_t sheet;
    Canvas* canvas;
    int32_t x, y;
    Rect area;
    int32_t image;
};

} // namespace

bool unitArt(const fs::path& out, const std::vector<SheetPicture>& shared,
             std::vector<FramePaint>* painted) {
    Canvas main(512, 512), particles(512, 512), wall(512, 512), back(256, 256);
    main.reserve({0, 0, 64, 256});           // the player's frames (fuMPC)
    main.reserve({256, 0, 384, 64});         // the goods marks (item1)
    particles.reserve({384, 384, 512, 512}); // the debug markers (fuDebug)
    drawPeople(main.own, 96);                // Tessa, Pim and Bram on fuBlst
    // The unit sheets in the order the game loads their images into its textures; the written ones
    // are cut from their canvas and saved, the others are drawn elsewhere.
    const struct {
        int32_t sheet;
        Canvas* canvas;
        const char* name;
        Rect area;
        bool written;
    } sheets[] = {
        {13, &main, "fuMain", {0, 0, 512, 512}, true},
        {14, &main, "fuMPC", {0, 0, 64, 256}, false},
        {15, &main, "fuBlst", {64, 0, 128, 256}, true},
        {16, &main, "fuGdgt", {0, 256, 128, 512}, true},
        {17, &main, "item1", {256, 0, 384, 64}, false},
        {18, &main, "symbol", {256, 128, 384, 256}, true},
        {27, &main, "fuMPC", {0, 0, 64, 256}, false},
        {28, &main, "fuBlst", {64, 0, 128, 256}, false},
        {29, &main, "fuGdgt", {0, 256, 128, 512}, false},
        {23, &particles, "fuPtcl", {0, 0, 512, 512}, true},
        {24, &particles, "fuBllt", {0, 0, 256, 256}, true},
        {25, &particles, "fuSmoke", {0, 256, 256, 512}, true},
        {26, &particles, "fuDebug", {384, 384, 512, 512}, false},
        {3, &wall, "fuWall", {0, 0, 512, 512}, true},
        {4, &wall, "fuLift", {128, 256, 384, 384}, true},
        {5, &wall, "fuSilho", {0, 0, 128, 128}, true},
        {6, &wall, "fuTrap", {128, 0, 256, 256}, true},
        {7, &wall, "fuBlock", {0, 128, 128, 256}, true},
        {8, &wall, "fuDoor", {256, 0, 384, 256}, true},
        {9, &wall, "fuDevice", {0, 256, 128, 384}, true},
        {12, &back, "fuBack", {0, 0, 256, 256}, true}};
    std::vector<std::string> images;
    const auto imageOf = [&](const std::string& name) {
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i] == name) return int32_t(i);
        images.push_back(name);
        return int32_t(images.size() - 1);
    };
    std::vector<SheetPlace> places;
    for (const auto& s : sheets)
        places.push_back({s.sheet, s.canvas, s.area.l, s.area.t, s.area, imageOf(s.name)});
    std::vector<std::unique_ptr<Canvas>> others;
    for (const SheetPicture& s : shared) {
        Canvas& c = *others.emplace_back(std::make_unique<Canvas>(*s.picture));
        if (s.keptRows >= 0) {
            // The tiles the units read and every cell painted already stay as they are.
            c.reserve({0, 0, c.width(), 16 * s.keptRows});
            for (int32_t y = 0; y < c.height(); y += 16)
                for (int32_t x = 0; x < c.width(); x += 16) {
                    bool used = false;
                    for (int32_t j = 0; j < 16 && !used; ++j)
                        for (int32_t i = 0; i < 16 && !used; ++i) used = !c.open(x + i, y + j);
                    if (used) c.reserve({x, y, x + 16, y + 16});
                }
        }
        places.push_back({s.sheet, &c, s.x, s.y, {0, 0, c.width(), c.height()},
                          imageOf("shared " + std::to_string(others.size()))});
    }
    for (const SheetPlace& p : places)
        for (int32_t y = p.area.t; y < p.area.b; ++y)
            for (int32_t x = p.area.l; x < p.area.r; ++x)
                if (p.canvas->inside(x, y)) p.canvas->top[p.canvas->at(x, y)] = p.image;
    const std::vector<UnitFrame> frames = collectUnitFrames();
    const auto placed = [](const SheetPlace& p, const UnitFrame& f) {
        return Rect{p.x + f.left, p.y + f.top, p.x + f.right, p.y + f.bottom};
    };
    // Each image claims what its frames cover where it is the one shown.
    for (const UnitFrame& f : frames)
        for (const SheetPlace& p : places)
            if (p.sheet == f.sheet) {
                const Rect r = placed(p, f);
                for (int32_t y = r.t; y < r.b; ++y)
                    for (int32_t x = r.l; x < r.r; ++x)
                        if (p.canvas->inside(x, y) && p.canvas->top[p.canvas->at(x, y)] == p.image)
                            p.canvas->claim[p.canvas->at(x, y)] = p.image;
            }
    for (size_t i = 0; i < frames.size(); ++i)
        for (const SheetPlace& p : places)
            if (p.sheet == frames[i].sheet) {
                const Brush b{*p.canvas, placed(p, frames[i]), p.image, int32_t(i)};
                if (!paintKindFrame(b, frames[i])) paintFrame(b, roleColour(frames[i].role), frames[i].order);
            }
    if (painted) {
        painted->clear();
        for (size_t i = 0; i < frames.size(); ++i)
            for (const SheetPlace& p : places)
                if (p.sheet == frames[i].sheet) {
                    FramePaint& fp = painted->emplace_back(FramePaint{frames[i], {}});
                    const Rect r = placed(p, frames[i]);
                    for (int32_t y = r.t; y < r.b; ++y)
                        for (int32_t x = r.l; x < r.r; ++x)
                            if (p.canvas->inside(x, y) &&
                                p.canvas->painter[p.canvas->at(x, y)] == int32_t(i))
                                fp.pixels.emplace_back(x - p.x, y - p.y);
                    break;
                }
    }
    const fs::path img = out / "img";
    std::vector<std::string> done;
    for (const auto& s : sheets) {
        if (!s.written || std::find(done.begin(), done.end(), s.name) != done.end()) continue;
        done.push_back(s.name);
        if (!s.canvas->cut(img / (std::string(s.name) + ".png"), s.area)) return false;
    }
    return true;
}

} // namespace demoart
