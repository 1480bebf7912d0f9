// The demo pictures as demoart writes them: every frame a unit shows is painted where the game
// loads it and holds no other image's art, the places' tile sets fill their layout with cells that
// differ, the people and their faces are drawn, and no picture holds the fonts' pure white.
#include "tools/demoart/characters.h"
#include "tools/demoart/field_art.h"
#include "tools/demoart/goods_art.h"
#include "tools/demoart/hud_art.h"
#include "tools/demoart/scene_art.h"
#include "tools/demoart/tile_sets.h"
#include "tools/demoart/unit_art.h"
#include "tools/demoart/unit_frames.h"
#include "tools/demoart/unit_painters.h"
#include "tools/demoart/world_art.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class DemoArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        errorInit();
        folder = new fs::path(fs::temp_directory_path() / ("demoart_test_" + std::to_string(::getpid())));
        fs::remove_all(*folder);
        demoart::Picture meters(256, 128), titles(256, 960);
        paints = new std::vector<demoart::FramePaint>;
        written = fieldArt(*folder, {{30, &meters, 0, -128, -1}, {35, &titles, 0, 0, -1}}, paints) &&
                  demoart::drawFaces(*folder) && demoart::drawGoods(*folder) && worldArt(*folder) &&
                  sceneArt(*folder);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*folder);
        delete folder;
        delete paints;
    }

    // An image that demoart wrote; empty (0 x 0) when it is missing or unreadable.
    static const znSurface& image(const std::string& name) {
        static std::map<std::string, std::unique_ptr<znSurface>> loaded;
        auto& s = loaded[name];
        if (!s) {
            s = std::make_unique<znSurface>();
            std::ifstream in(*folder / "img" / (name + ".png"), std::ios::binary);
            const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            znStream stream;
            if (png.empty() || !stream.openMemory(png.data(), int32_t(png.size())) ||
                !s->loadPngAt(stream, 1, name.c_str()))
                s = std::make_unique<znSurface>();
        }
        return *s;
    }

    // The unit textures as the game fills them (the images of each in the order it loads them) and
    // the sheets' origins in them (texture slot and x, y) with the image each sheet loads.
    struct Sheet {
        int32_t texture, x, y;
        const char* image;
    };
    struct Load {
        int32_t slot;
        const char* name;
        int32_t x, y;
    };
    static constexpr Load loads[] = {
        {7, "fuMain", 0, 0},      {7, "fuMPC", 0, 0},      {7, "fuBlst", 64, 0},     {7, "fuGdgt", 0, 256},
        {7, "item1", 256, 0},     {7, "symbol", 256, 128}, {8, "fuPtcl", 0, 0},      {8, "fuBllt", 0, 0},
        {8, "fuSmoke", 0, 256},   {8, "fuDebug", 384, 384}, {4, "fuWall", 0, 0},     {4, "fuLift", 128, 256},
        {4, "fuSilho", 0, 0},     {4, "fuTrap", 128, 0},   {4, "fuBlock", 0, 128},   {4, "fuDoor", 256, 0},
        {4, "fuDevice", 0, 256},  {9, "mpt01", 0, 0},      {9, "mpt00gen", 0, 256},  {6, "fuBack", 0, 0},
        {2, "mpb01", 0, 0}};
    // The image the game shows at (x, y) of a texture: the last one loaded over it; null for none.
    static const char* shownImage(int32_t slot, int32_t x, int32_t y) {
        const char* shown = nullptr;
        for (const Load& l : loads) {
            const znSurface& s = image(l.name);
            if (l.slot == slot && x >= l.x && y >= l.y && x < l.x + s.width && y < l.y + s.height)
                shown = l.name;
        }
        return shown;
    }
    static const znSurface* texture(int32_t slot) {
        static std::map<int32_t, std::unique_ptr<znSurface>> made;
        auto& t = made[slot];
        if (t) return t.get();
        // The map textures are as large as the screen's longer side (320 pixels); the back image's
        // as large as the image.
        const int32_t side = slot == 9 || slot == 2 ? 320 : 512;
        const int32_t w = slot == 6 ? image("fuBack").width : side, h = slot == 6 ? image("fuBack").height : side;
        t = std::make_unique<znSurface>();
        if (!t->create(w, h, "texture")) return nullptr;
        for (const auto& l : loads)
            if (l.slot == slot) {
                const znSurface& s = image(l.name);
                if (s.width) t->blit(s, 0, 0, s.width, s.height, l.x, l.y, 0);
            }
        return t.get();
    }
    static bool sheetOf(int32_t sheet, Sheet& out) {
        static const std::map<int32_t, Sheet> sheets = {
            {1, {2, 0, 0, "mpb01"}},         {3, {4, 0, 0, "fuWall"}},       {4, {4, 128, 256, "fuLift"}},
            {5, {4, 0, 0, "fuSilho"}},       {6, {4, 128, 0, "fuTrap"}},     {7, {4, 0, 128, "fuBlock"}},
            {8, {4, 256, 0, "fuDoor"}},      {9, {4, 0, 256, "fuDevice"}},   {12, {6, 0, 0, "fuBack"}},
            {13, {7, 0, 0, "fuMain"}},       {14, {7, 0, 0, "fuMPC"}},       {15, {7, 64, 0, "fuBlst"}},
            {16, {7, 0, 256, "fuGdgt"}},     {17, {7, 256, 0, "item1"}},     {18, {7, 256, 128, "symbol"}},
            {19, {9, 0, 0, "mpt01"}},        {20, {9, 0, 256, "mpt00gen"}},  {23, {8, 0, 0, "fuPtcl"}},
            {24, {8, 0, 0, "fuBllt"}},       {25, {8, 0, 256, "fuSmoke"}},   {26, {8, 384, 384, "fuDebug"}},
            {27, {7, 0, 0, "fuMPC"}},        {28, {7, 64, 0, "fuBlst"}},     {29, {7, 0, 256, "fuGdgt"}}};
        const auto it = sheets.find(sheet);
        if (it == sheets.end()) return false;
        out = it->second;
        return true;
    }
    static int32_t paintedIn(const znSurface& s, int32_t l, int32_t t, int32_t r, int32_t b, int32_t& inside) {
        int32_t n = 0;
        inside = 0;
        for (int32_t y = std::max(t, 0); y < std::min(b, s.height); ++y)
            for (int32_t x = std::max(l, 0); x < std::min(r, s.width); ++x) {
                n += s.pixel(x, y)[3] != 0;
                ++inside;
            }
        return n;
    }

    static fs::path* folder;
    static bool written;
    static std::vector<demoart::FramePaint>* paints;
};

fs::path* DemoArt::folder = nullptr;
bool DemoArt::written = false;
std::vector<demoart::FramePaint>* DemoArt::paints = nullptr;

// Every frame that a table row names or a unit shows while it runs, facing either way, is painted
// where its texture holds it: at least a sixty-fourth of what lies within the texture, so a frame
// that lost its picture (an empty rectangle, or a frame moved off its drawing) is caught.
TEST_F(DemoArt, EveryFrameTheUnitsShowIsPainted) {
    ASSERT_TRUE(written);
    int32_t checked = 0;
    for (const demoart::UnitFrame& f : demoart::collectUnitFrames()) {
        Sheet sheet{};
        if (!sheetOf(f.sheet, sheet)) continue; // the dialog parts and title pictures: painted by main
        const znSurface* t = texture(sheet.texture);
        ASSERT_TRUE(t && t->pixels);
        SCOPED_TRACE("sheet " + std::to_string(f.sheet) + " at " + std::to_string(f.left) + "," +
                     std::to_string(f.top) + " of type " + std::to_string(f.typeId));
        int32_t inside = 0;
        const int32_t n =
            paintedIn(*t, sheet.x + f.left, sheet.y + f.top, sheet.x + f.right, sheet.y + f.bottom, inside);
        if (inside == 0) continue; // wholly past the texture's edge: nothing there to draw
        EXPECT_GE(64 * n, inside);
        EXPECT_GT(n, 0);
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// A frame shows the image the game loaded last where it lies: wherever that is the frame's own
// image, every pixel painted there was painted for a frame of that image. A frame that reaches
// past its image into a neighbour's (a sheet's frame for the other facing, one column beyond its
// area) must leave the neighbour's frames to it.
TEST_F(DemoArt, EveryFrameHoldsOnlyTheArtOfItsImage) {
    ASSERT_TRUE(written);
    ASSERT_FALSE(paints->empty());
    // Who painted each pixel of each texture.
    std::map<int32_t, std::vector<const demoart::FramePaint*>> painter;
    for (const demoart::FramePaint& p : *paints) {
        Sheet sheet{};
        if (!sheetOf(p.frame.sheet, sheet)) continue;
        const znSurface* t = texture(sheet.texture);
        ASSERT_TRUE(t && t->pixels);
        auto& by = painter[sheet.texture];
        by.resize(size_t(t->width) * size_t(t->height), nullptr);
        for (const auto& [px, py] : p.pixels) {
            const int32_t x = sheet.x + px, y = sheet.y + py;
            if (x >= 0 && y >= 0 && x < t->width && y < t->height) by[size_t(y) * t->width + x] = &p;
        }
    }
    int32_t checked = 0;
    for (const demoart::FramePaint& p : *paints) {
        Sheet sheet{};
        if (!sheetOf(p.frame.sheet, sheet)) continue;
        const znSurface* t = texture(sheet.texture);
        const auto& by = painter[sheet.texture];
        const demoart::UnitFrame& f = p.frame;
        int32_t foreign = 0;
        std::set<std::string> from;
        for (int32_t y = std::max(sheet.y + f.top, 0); y < std::min(sheet.y + f.bottom, t->height); ++y)
            for (int32_t x = std::max(sheet.x + f.left, 0); x < std::min(sheet.x + f.right, t->width); ++x) {
                const char* shown = shownImage(sheet.texture, x, y);
                if (!shown || std::strcmp(shown, sheet.image) != 0) continue;
                const demoart::FramePaint* q = by[size_t(y) * t->width + x];
                Sheet other{};
                if (!q || !sheetOf(q->frame.sheet, other) || std::strcmp(other.image, sheet.image) == 0)
                    continue;
                ++foreign;
                from.insert(std::string(other.image) + " type " + std::to_string(q->frame.typeId) + " at " +
                            std::to_string(q->frame.left) + "," + std::to_string(q->frame.top));
            }
        std::string sources;
        for (const std::string& source : from) sources += " [" + source + "]";
        EXPECT_EQ(foreign, 0) << sheet.image << " type " << f.typeId << " at " << f.left << "," << f.top
                              << " " << f.right - f.left << "x" << f.bottom - f.top << " holds the art of"
                              << sources;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// Where the rows of two units name one rectangle and only one of them shows it facing left, as
// the rooms place units, the rectangle is drawn as that one's frame: a unit as the rooms place it
// never shows a frame of another that shows it only facing the other way.
TEST_F(DemoArt, ARectangleIsDrawnForAUnitThatShowsItAsPlaced) {
    ASSERT_TRUE(written);
    int32_t shared = 0;
    for (const demoart::FramePaint& p : *paints) {
        const demoart::UnitFrame& f = p.frame;
        bool placed = false, drawnForOne = false;
        std::set<int32_t> types;
        for (const demoart::UnitSighting& s : f.shownBy) {
            placed = placed || s.asPlaced;
            drawnForOne = drawnForOne || (s.asPlaced && s.kind == f.kind && s.typeId == f.typeId);
            types.insert(s.kind * 1000 + s.typeId);
        }
        shared += types.size() > 1;
        if (!placed) continue;
        EXPECT_TRUE(drawnForOne) << "sheet " << f.sheet << " at " << f.left << "," << f.top
                                 << " is drawn for type " << f.typeId << ", which shows it only facing right";
    }
    EXPECT_GT(shared, 0); // the rows do share rectangles
}

// Units of the demo's rooms and a rectangle each shows, with the column and row it is there: the
// map gates (npc 89) show their picture, sheet 8 at (0, 72), and over it their panel (ext 270) at
// (0, 96), closed; the caves' icicles (npc 44) hang at sheet 6 (96, 80) and shake on the row under
// it; a gem (ext 257) turns on its second row. Each rectangle holds the unit's own drawing, rimmed
// in ink, and nothing else: not the icicles and the spider whose right-facing frames reach past
// their trap sheet into the gate's, not the crusher's face or a heart that face right there.
TEST_F(DemoArt, TheUnitsShowTheirOwnDrawing) {
    ASSERT_TRUE(written);
    const struct {
        const char* what;
        int32_t typeId, sheet, left, top, w, h, column, row;
    } parts[] = {{"the gate's picture", 89, 8, 0, 72, 32, 24, 0, 0},
                 {"the gate's panel", 270, 8, 0, 96, 32, 48, 0, 0},
                 {"the icicles", 44, 6, 96, 80, 32, 16, 0, 0},
                 {"the icicles shaking", 44, 6, 96, 96, 32, 16, 0, 1},
                 {"the gem turning", 257, 18, 44, 44, 12, 12, 0, 1}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        Sheet sheet{};
        ASSERT_TRUE(sheetOf(part.sheet, sheet));
        const znSurface* t = texture(sheet.texture);
        ASSERT_TRUE(t && t->pixels);
        const demoart::UnitFrame* f = nullptr;
        for (const demoart::FramePaint& p : *paints)
            if (p.frame.sheet == part.sheet && p.frame.left == part.left && p.frame.top == part.top &&
                p.frame.right == part.left + part.w && p.frame.bottom == part.top + part.h)
                f = &p.frame;
        if (!f || f->typeId != part.typeId) {
            ADD_FAILURE() << (f ? "drawn for type " + std::to_string(f->typeId) : "no unit shows it");
            continue;
        }
        demoart::Picture own(part.w, part.h);
        bool outline = true;
        const demoart::FrameSpot spot{part.w, part.h, part.column, part.row, f->typeId, f->order};
        if (!demoart::paintUnitFrame(own, f->behaviour, spot, outline)) {
            ADD_FAILURE() << "its kind has no painter";
            continue;
        }
        if (outline) demoart::rim(own, 0, 0, part.w, part.h, demoart::unitInk);
        int32_t drawn = 0, differ = 0;
        for (int32_t y = 0; y < part.h; ++y)
            for (int32_t x = 0; x < part.w; ++x) {
                const uint8_t* want = own.surface.pixel(x, y);
                const uint8_t* got = t->pixel(sheet.x + part.left + x, sheet.y + part.top + y);
                drawn += want[3] != 0;
                differ += want[3] != got[3] || (want[3] && std::memcmp(want, got, 3) != 0);
            }
        EXPECT_GT(2 * drawn, part.w * part.h); // a drawing, not a speck
        EXPECT_EQ(differ, 0);
    }
}

// Tessa, Pim and Bram are npc 128 with param 0, 2 and 4 (a row standing, a row glad), facing left
// and right, on fuBlst; each frame shows a figure, and the three differ.
TEST_F(DemoArt, ThePeopleStandOnTheirRows) {
    ASSERT_TRUE(written);
    const znSurface* t = texture(7);
    ASSERT_TRUE(t && t->pixels);
    std::vector<std::vector<uint8_t>> firsts;
    for (int32_t param : {0, 2, 4})
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t facing = 0; facing < 2; ++facing) {
                SCOPED_TRACE(std::to_string(param) + " " + std::to_string(row) + " " + std::to_string(facing));
                const int32_t x = 96 + 16 * facing, y = 24 * (param + row);
                int32_t inside = 0;
                const int32_t n = paintedIn(*t, x, y, x + 16, y + 24, inside);
                EXPECT_GT(4 * n, inside); // a figure, not a speck
                EXPECT_LT(n, inside);     // and not a filled box
                if (row == 0 && facing == 0) {
                    std::vector<uint8_t> bytes;
                    for (int32_t j = 0; j < 24; ++j) bytes.insert(bytes.end(), t->pixel(x, y + j), t->pixel(x, y + j) + 64);
                    for (const auto& other : firsts) EXPECT_NE(bytes, other);
                    firsts.push_back(bytes);
                }
            }
    for (const char* name : {"face-kix", "face-tessa", "face-pim", "face-bram"}) {
        SCOPED_TRACE(name);
        const znSurface& face = image(name);
        ASSERT_EQ(face.width, 128);
        ASSERT_EQ(face.height, 32);
        int32_t inside = 0;
        for (int32_t e = 0; e < 4; ++e) EXPECT_GT(2 * paintedIn(face, 32 * e, 0, 32 * e + 32, 32, inside), inside);
    }
}

// The places' sets keep one layout: every cell the layout names is painted in each, and the cells
// of the units' row differ from one another, as in mpt01.
TEST_F(DemoArt, EveryPlaceFillsTheLayout) {
    ASSERT_TRUE(written);
    struct Cell {
        int32_t column, row;
    };
    std::vector<Cell> cells;
    for (int32_t c = 2; c < 32; ++c)
        if (c != 8) cells.push_back({c, 0});
    for (int32_t c = 1; c < 24; ++c) cells.push_back({c, 1});
    for (int32_t c = 2; c < 6; ++c) cells.push_back({c, 14}), cells.push_back({c, 15});
    cells.push_back({13, 2}), cells.push_back({13, 3}); // the chest and the switch
    for (const demoart::PlaceArt& place : demoart::placeArts) {
        SCOPED_TRACE(place.tiles);
        const znSurface& s = image(place.tiles);
        ASSERT_EQ(s.width, 512);
        ASSERT_EQ(s.height, 256);
        for (const Cell& c : cells) {
            SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
            int32_t inside = 0;
            EXPECT_GT(16 * paintedIn(s, 16 * c.column, 16 * c.row, 16 * c.column + 16, 16 * c.row + 16, inside), inside);
        }
        const auto cell = [&](int32_t column) {
            std::vector<uint8_t> bytes;
            for (int32_t y = 16; y < 32; ++y) bytes.insert(bytes.end(), s.pixel(16 * column, y), s.pixel(16 * column, y) + 64);
            return bytes;
        };
        for (int32_t c = 1; c <= 19; ++c)
            for (int32_t d = 1; d < c; ++d) EXPECT_NE(cell(c), cell(d)) << c << " like " << d;
        const znSurface& back = image(place.backdrop);
        EXPECT_EQ(back.width, 512);
        int32_t inside = 0;
        EXPECT_EQ(paintedIn(back, 0, 128, 32, 256, inside), inside) << "the sky's bands";
    }
}

// The contrast ratio of two colours by their relative luminance (the sRGB curve), 1 to 21.
double luminance(const uint8_t* c) {
    const auto channel = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
}
double contrast(const uint8_t* a, const uint8_t* b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a mark of the HUD reads over a colour. Its strokes are its pixels but those of the dark ink
// of its rim; the strokes that meet the rim or the ground outline its shape. It reads when those
// strokes stand out from the ground, or else when its rim does and the strokes stand out from the
// rim; each taken at its weakest pixel. A mark without a rim reads by its strokes alone.
double legibility(const znSurface& marks, int32_t l, int32_t t, int32_t r, int32_t b, const uint8_t* ground) {
    const uint8_t ink[3] = {demoart::hudInk.r, demoart::hudInk.g, demoart::hudInk.b};
    const auto at = [&](int32_t x, int32_t y) -> const uint8_t* {
        return x >= l && y >= t && x < r && y < b && marks.pixel(x, y)[3] != 0 ? marks.pixel(x, y) : nullptr;
    };
    const auto isInk = [&](const uint8_t* p) { return p && p[0] == ink[0] && p[1] == ink[1] && p[2] == ink[2]; };
    double strokes = 99, rim = 99, strokesOnRim = 99;
    for (int32_t y = t; y < b; ++y)
        for (int32_t x = l; x < r; ++x) {
            const uint8_t* p = at(x, y);
            if (!p) continue;
            if (isInk(p)) {
                rim = std::min(rim, contrast(p, ground));
                continue;
            }
            bool outer = false;
            for (const auto& d : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                const uint8_t* q = at(x + d.first, y + d.second);
                outer = outer || !q || isInk(q);
            }
            if (!outer) continue;
            strokes = std::min(strokes, contrast(p, ground));
            strokesOnRim = std::min(strokesOnRim, contrast(p, ink));
        }
    if (strokes == 99) return 0;
    return rim == 99 ? strokes : std::max(strokes, std::min(rim, strokesOnRim));
}

// The HUD's counters are drawn straight over the room: over the sky's fill of each place, the
// clouds, stars and hills of its backdrop and its walls and ground, the coin and the gem and every
// digit must read with a contrast of at least 3 (what makes large text readable) at their weakest.
// Each room takes its look from one of the places.
TEST_F(DemoArt, TheHudDigitsReadOverEveryPlace) {
    ASSERT_TRUE(written);
    demoart::Picture marks(96, 32);
    demoart::drawHudMarks(marks);
    struct Mark {
        const char* what;
        int32_t l, t, r, b;
    };
    std::vector<Mark> all = {{"coin", 0, 16, 16, 32}, {"gem", 16, 16, 32, 32}, {"minus", 88, 0, 96, 12}};
    static const char* const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int32_t d = 0; d < 10; ++d) all.push_back({digits[d], 8 * d, 0, 8 * d + 8, 12});
    constexpr double floor = 3.0;
    for (const demoart::PlaceArt& place : demoart::placeArts) {
        SCOPED_TRACE(place.tiles);
        std::set<uint32_t> ground = {uint32_t(place.fill.r) << 16 | place.fill.g << 8 | place.fill.b};
        const auto take = [&](const znSurface& s, int32_t l, int32_t t, int32_t r, int32_t b) {
            for (int32_t y = t; y < b; ++y)
                for (int32_t x = l; x < r; ++x)
                    if (const uint8_t* p = s.pixel(x, y); p[3] == 255) ground.insert(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
        };
        const znSurface& back = image(place.backdrop);
        const znSurface& tiles = image(place.tiles);
        ASSERT_GT(back.width, 0);
        ASSERT_GT(tiles.width, 0);
        take(back, 0, 0, back.width, back.height);
        for (int32_t c : {2, 3, 4, 11, 12, 13, 14, 15, 16, 17}) take(tiles, 16 * c, 0, 16 * c + 16, 16);
        for (const Mark& m : all) {
            double weakest = 99;
            uint32_t against = 0;
            for (uint32_t g : ground) {
                const uint8_t c[3] = {uint8_t(g >> 16), uint8_t(g >> 8), uint8_t(g)};
                const double figure = legibility(marks.surface, m.l, m.t, m.r, m.b, c);
                if (figure < weakest) weakest = figure, against = g;
            }
            EXPECT_GE(weakest, floor) << m.what << " over #" << std::hex << against;
        }
    }
}

// The fonts are white and screenshots find text by it: no picture demoart writes may hold it.
TEST_F(DemoArt, NoPictureUsesPureWhite) {
    ASSERT_TRUE(written);
    int32_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(*folder / "img")) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const znSurface& s = image(name);
        ASSERT_GT(s.width, 0);
        int32_t white = 0;
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                const uint8_t* p = s.pixel(x, y);
                white += p[3] != 0 && p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        EXPECT_EQ(white, 0);
        ++pictures;
    }
    EXPECT_GT(pictures, 40);
}

} // namespace
