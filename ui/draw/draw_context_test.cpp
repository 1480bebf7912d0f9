#include "ui/draw/draw_context.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/graphics/surface.h"
#include "ui/draw/game_textures.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

struct AreaRow {
    int32_t area, slot;
    float x, y, w, h;
};

// The areas as the game lays them out, worked out from fw = 512 s, e = fw + 256 s and a field
// grid of 16 x 16 (32 x 16 cells).
const std::vector<AreaRow> areasAtStretch1 = {
    {1, 2, 0, 0, 512, 256},       {2, 3, 0, 0, 512, 256},      {3, 4, 0, 0, 512, 512},
    {4, 4, 128, 256, 256, 128},   {5, 4, 0, 0, 128, 128},      {6, 4, 128, 0, 128, 256},
    {7, 4, 0, 128, 128, 128},     {8, 4, 256, 0, 128, 256},    {9, 4, 0, 256, 128, 128},
    {10, 5, 0, 0, 256, 128},      {11, 5, 0, 128, 256, 128},   {12, 6, 0, 0, 0, 0},
    {13, 7, 0, 0, 512, 512},      {14, 7, 0, 0, 64, 256},      {15, 7, 64, 0, 64, 256},
    {16, 7, 0, 256, 128, 256},    {17, 7, 256, 0, 128, 128},   {18, 7, 256, 128, 128, 128},
    {19, 9, 0, 0, 512, 256},      {20, 9, 0, 256, 512, 256},   {21, 10, 0, 0, 0, 0},
    {22, 11, 0, 0, 128, 128},     {23, 8, 0, 0, 512, 512},     {24, 8, 0, 0, 256, 256},
    {25, 8, 0, 256, 256, 256},    {26, 8, 384, 384, 128, 128}, {27, 13, 0, 0, 64, 256},
    {28, 13, 64, 0, 64, 256},     {29, 13, 0, 256, 128, 256},  {30, 14, 512, 0, 256, 128},
    {31, 14, 512, 128, 256, 128}, {32, 14, 512, 720, 256, 48}, {33, 14, 512, 688, 256, 32},
    {34, 15, 0, 0, 128, 128},     {35, 16, 0, 0, 0, 0},        {36, 14, 512, 256, 256, 256},
    {37, 14, 0, 0, 512, 768},     {38, 19, 0, 0, 128, 128},
};
// At stretch 2 every stretched value doubles (fw 1024, e 1536); the field grid is not stretched.
const std::vector<AreaRow> areasAtStretch2 = {
    {1, 2, 0, 0, 512, 256},        {2, 3, 0, 0, 512, 256},        {3, 4, 0, 0, 1024, 1024},
    {4, 4, 256, 512, 512, 256},    {5, 4, 0, 0, 256, 256},        {6, 4, 256, 0, 256, 512},
    {7, 4, 0, 256, 256, 256},      {8, 4, 512, 0, 256, 512},      {9, 4, 0, 512, 256, 256},
    {10, 5, 0, 0, 512, 256},       {11, 5, 0, 256, 512, 256},     {12, 6, 0, 0, 0, 0},
    {13, 7, 0, 0, 1024, 1024},     {14, 7, 0, 0, 128, 512},       {15, 7, 128, 0, 128, 512},
    {16, 7, 0, 512, 256, 512},     {17, 7, 512, 0, 256, 256},     {18, 7, 512, 256, 256, 256},
    {19, 9, 0, 0, 512, 256},       {20, 9, 0, 256, 512, 256},     {21, 10, 0, 0, 0, 0},
    {22, 11, 0, 0, 256, 256},      {23, 8, 0, 0, 1024, 1024},     {24, 8, 0, 0, 512, 512},
    {25, 8, 0, 512, 512, 512},     {26, 8, 768, 768, 256, 256},   {27, 13, 0, 0, 128, 512},
    {28, 13, 128, 0, 128, 512},    {29, 13, 0, 512, 256, 512},    {30, 14, 1024, 0, 512, 256},
    {31, 14, 1024, 256, 512, 256}, {32, 14, 1024, 1440, 512, 96}, {33, 14, 1024, 1376, 512, 64},
    {34, 15, 0, 0, 256, 256},      {35, 16, 0, 0, 0, 0},          {36, 14, 1024, 512, 512, 512},
    {37, 14, 0, 0, 1024, 1536},    {38, 19, 0, 0, 256, 256},
};

TEST(DrawContext, AreaTableAtStretchOneAndTwo) {
    for (const int32_t s : {1, 2}) {
        znUiFixture ui({.stretch = s});
        ASSERT_TRUE(ui.ready) << ui.failure;
        EXPECT_EQ(ui.metrics.stretch, static_cast<float>(s));
        const auto& rows = s == 1 ? areasAtStretch1 : areasAtStretch2;
        ASSERT_EQ(rows.size(), 38u);
        EXPECT_FALSE(ui.draw.area(0)->used) << "area 0 is never used";
        for (const AreaRow& r : rows) {
            const vqImageArea* a = ui.draw.area(r.area);
            ASSERT_TRUE(a && a->used) << "area " << r.area;
            EXPECT_EQ(a->slot, r.slot) << "area " << r.area << " at stretch " << s;
            EXPECT_EQ(a->x, r.x) << "area " << r.area << " at stretch " << s;
            EXPECT_EQ(a->y, r.y) << "area " << r.area << " at stretch " << s;
            EXPECT_EQ(a->width, r.w) << "area " << r.area << " at stretch " << s;
            EXPECT_EQ(a->height, r.h) << "area " << r.area << " at stretch " << s;
        }
        // Surfaces: e x e for the font and dialog texture, 512 s and 128 s squares; the maps at least
        // M x M (M = 320) and as large as their areas of 16-pixel cells: 32 x 32 cells on 9 (the tile
        // sheet and the cover cells below it), 32 x 16 on 3 and 2.
        const struct {
            int32_t slot, w, h;
        } surfaces[] = {{14, 768 * s, 768 * s}, {19, 128 * s, 128 * s}, {7, 512 * s, 512 * s},
                        {13, 512 * s, 512 * s}, {11, 128 * s, 128 * s}, {8, 512 * s, 512 * s},
                        {4, 512 * s, 512 * s},  {5, 512 * s, 512 * s},  {15, 128 * s, 128 * s},
                        {9, 512, 512},          {3, 512, 320},          {2, 512, 320}};
        for (const auto& surface : surfaces) {
            const znSurface* sf = ui.draw.surface(surface.slot);
            ASSERT_NE(sf, nullptr) << surface.slot;
            EXPECT_EQ(sf->width, surface.w) << "surface " << surface.slot;
            EXPECT_EQ(sf->height, surface.h) << "surface " << surface.slot;
        }
        for (const int32_t a : {19, 20, 2, 1}) {
            const vqImageArea* area = ui.draw.area(a);
            const znSurface* sf = ui.draw.surface(area->slot);
            EXPECT_LE(area->x + area->width, float(sf->width)) << "area " << a << " fits its surface";
            EXPECT_LE(area->y + area->height, float(sf->height)) << "area " << a << " fits its surface";
        }
        EXPECT_EQ(ui.draw.surface(6)->pixels, nullptr) << "the map surface stays empty";
        // Cells: the field grid on 1, 2, 19 and 21; the fonts' cells on 37 and 38; 16 x 16 on 30.
        for (const int32_t a : {1, 2, 19, 21}) EXPECT_EQ(ui.draw.area(a)->cellWidth, 16) << a;
        EXPECT_EQ(ui.draw.area(37)->cellHeight, 16);
        EXPECT_EQ(ui.draw.area(38)->cellWidth, 8);
        // Texture queues: Q = (320 / 16 + 2) x (240 / 16 + 2) + 32 = 406 on 2, 3 and 10, twice on 9.
        EXPECT_EQ(ui.draw.texture(3)->capacity, 406);
        EXPECT_EQ(ui.draw.texture(9)->capacity, 812);
        EXPECT_EQ(ui.draw.texture(10)->capacity, 406);
        EXPECT_EQ(ui.draw.texture(18)->capacity, 128);
        EXPECT_EQ(ui.draw.texture(1)->surface, nullptr) << "fills only";
    }
}

TEST(DrawContext, PutsQueueWithinTheAreaAtWholePixels) {
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqDraw& d = ui.draw;
    // Area 31 lies at (512, 128) of surface 14.
    ASSERT_TRUE(d.put(10.7f, 20.2f, 31, {4, 6, 12, 10}));
    ASSERT_TRUE(d.putCentred(100, 50, 31, {0, 0, 8, 4}));
    ASSERT_TRUE(d.putClipped(0, 0, 31, {0, 0, 16, 16}, {4, 2, 10, 30}));
    ASSERT_TRUE(d.setAreaSize(8, 4, 31));
    ASSERT_TRUE(d.putCell(30, 40, 31, 2, 3));
    const auto q = ui.queue(14);
    ASSERT_EQ(q.size(), 4u);
    const struct {
        znRectF source, destination;
    } expected[] = {
        {{516, 134, 524, 138}, {10, 20, 18, 24}},
        {{512, 128, 520, 132}, {96, 48, 104, 52}},
        {{516, 130, 522, 144}, {4, 2, 10, 16}},
        {{528, 140, 536, 144}, {30, 40, 38, 44}},
    };
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].source.left, expected[i].source.left) << i;
        EXPECT_EQ(q[i].source.top, expected[i].source.top) << i;
        EXPECT_EQ(q[i].source.right, expected[i].source.right) << i;
        EXPECT_EQ(q[i].source.bottom, expected[i].source.bottom) << i;
        EXPECT_EQ(q[i].destination.left, expected[i].destination.left) << i;
        EXPECT_EQ(q[i].destination.top, expected[i].destination.top) << i;
        EXPECT_EQ(q[i].destination.right, expected[i].destination.right) << i;
        EXPECT_EQ(q[i].destination.bottom, expected[i].destination.bottom) << i;
        EXPECT_EQ(q[i].a, 1.0f);
    }
    // Bad areas and slots without a texture queue nothing.
    for (const int32_t bad : {-1, 39, 0}) EXPECT_FALSE(d.put(0, 0, bad, {0, 0, 8, 8})) << bad;
    EXPECT_FALSE(d.fill(0, {0, 0, 8, 8}, 1, 1, 1, 1));
    EXPECT_FALSE(d.fill(20, {0, 0, 8, 8}, 1, 1, 1, 1));
    EXPECT_EQ(ui.queued(14), 4);
    // At magnification 2 the queue holds window pixels.
    bool changed = false;
    ASSERT_TRUE(d.resize(640, 480, 2, changed));
    ui.resetQueues();
    ASSERT_TRUE(d.put(10, 20, 31, {0, 0, 8, 8}));
    EXPECT_EQ(ui.queue(14)[0].destination.left, 20);
    EXPECT_EQ(ui.queue(14)[0].source.left, 1024);
}

// A renderer that never opens, standing for a back end whose device is missing.
class znRefusingDraw : public znRecordingDraw {
public:
    bool open(znWindowHandle, int32_t, int32_t, int32_t) override { return false; }
};

// Which kinds open in the current row of the fallback table.
bool openGlOpens = true;
bool secondOpens = true;
std::vector<vqRendererKind> kindsMade;

zniDraw* makeAsTheRowSays(vqRendererKind kind) {
    kindsMade.push_back(kind);
    const bool opens = kind == vqRendererKind::openGl ? openGlOpens : secondOpens;
    return opens ? new znRecordingDraw : new znRefusingDraw;
}

TEST(DrawContext, RendererByNameWithTheFallback) {
    {
        znUiFixture ui({.layoutOnly = true});
        ASSERT_TRUE(ui.ready);
        EXPECT_TRUE(ui.draw.openGlInUse);
        EXPECT_TRUE(ui.draw.openGlAsked);
        EXPECT_FALSE(ui.draw.renderer->nearestFilter);
    }
    // Each name asked, with either, both or neither back end opening: the first to open is used,
    // the asked one first; "drw-slct" names the one in use, GL or DX for the second.
    struct Row {
        const char* name;
        bool glOpens, secondOpens;
        bool ready, glInUse;
        std::vector<vqRendererKind> tried;
        const char* selected;
    };
    using K = vqRendererKind;
    const Row rows[] = {
        {"OpenGL", true, true, true, true, {K::openGl}, "GL"},
        {"OpenGL", false, true, true, false, {K::openGl, K::second}, "DX"},
        {"OpenGL", true, false, true, true, {K::openGl}, "GL"},
        {"OpenGL", false, false, false, false, {K::openGl, K::second}, nullptr},
        {"DirectX11", true, true, true, false, {K::second}, "DX"},
        {"DirectX11", true, false, true, true, {K::second, K::openGl}, "GL"},
        {"DirectX11", false, true, true, false, {K::second}, "DX"},
        {"DirectX11", false, false, false, false, {K::second, K::openGl}, nullptr},
    };
    drawSetRendererMaker(makeAsTheRowSays);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " gl " + (row.glOpens ? "opens" : "fails") + ", second " +
                     (row.secondOpens ? "opens" : "fails"));
        znTestHost host;
        openGlOpens = row.glOpens;
        secondOpens = row.secondOpens;
        kindsMade.clear();
        logOpen();
        {
            vqDraw d;
            EXPECT_EQ(d.create(nullptr, row.name, 320, 240, 2), row.ready);
            EXPECT_EQ(d.ready, row.ready);
            EXPECT_EQ(kindsMade, row.tried);
            EXPECT_EQ(d.openGlAsked, std::string(row.name) == "OpenGL");
            if (row.ready) {
                EXPECT_EQ(d.openGlInUse, row.glInUse);
                EXPECT_EQ(d.renderer->width, 640);
                EXPECT_FALSE(d.create(nullptr, "OpenGL", 320, 240, 1)) << "refused when ready";
            } else {
                EXPECT_EQ(d.renderer, nullptr);
            }
        }
        logClose();
        const std::string log = host.readFile("dlog/20260115.txt");
        EXPECT_NE(log.find(std::string(",drwplt:") + row.name + "\n"), std::string::npos) << log;
        if (row.selected)
            EXPECT_NE(log.find(std::string(",drw-slct:") + row.selected + "\n"), std::string::npos) << log;
        else
            EXPECT_EQ(log.find(",drw-slct:"), std::string::npos) << log;
    }
    znTestHost host;
    kindsMade.clear();
    vqDraw unknown;
    EXPECT_FALSE(unknown.create(nullptr, "Vulkan", 320, 240, 1));
    EXPECT_EQ(recorded(), "drwplt:Vulkan");
    EXPECT_TRUE(kindsMade.empty()) << "no renderer is made for an unknown name";
    drawSetRendererMaker(nullptr);
}

TEST(DrawContext, LayerOrders) {
    const std::string texture =
        "stretch = 1\nfont_w = 512\nsprm_font0 = 64\nsprm_font1 = 64\nsprm_fu_main = 8\n"
        "sprm_notify = 8\nsprm_wall = 8\nsprm_city = 8\nsprm_ptcl = 8\nsprm_fu_map = 8\n"
        "sprm_item2 = 8\n";
    std::string arranged = texture + "order = arrange\n";
    // The reverse of the table.
    const char* names[] = {"TEX_font_1", "FIL_debug", "FIL_system", "TEX_local",  "TEX_item2",
                           "TEX_dialog", "TEX_mpc2",  "FIL_field",  "TEX_notify", "TEX_map_a",
                           "TEX_map_0",  "TEX_ptcl",  "TEX_fu_reg", "TEX_fu_map", "TEX_city",
                           "TEX_wall",   "TEX_map_1", "TEX_map_2",  "FIL_back"};
    for (int i = 0; i < 19; ++i)
        arranged += "odr" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = " + names[i] + "\n";
    {
        znUiFixture ui({.entries = {{"system", "texture", "ini", arranged}}, .layoutOnly = true});
        ASSERT_TRUE(ui.ready) << ui.failure;
        for (int i = 0; i < 19; ++i) EXPECT_EQ(ui.order.slots[i], 19 - i) << i;
    }
    {
        znUiFixture ui({.entries = {{"system", "texture", "ini", texture + "order = straight\n"}}, .layoutOnly = true});
        ASSERT_TRUE(ui.ready) << ui.failure;
        for (int i = 0; i < 19; ++i) EXPECT_EQ(ui.order.slots[i], i + 1) << "straight";
    }
    {
        // The demo's rooms: the far layer (2, the drama's sky) and the backdrop (3, its hills)
        // behind, then the room's tiles (9) with the doors and pillars drawn from its sheet, then
        // the player and the people (7) in front of them, the particles (8) over all.
        znUiFixture ui({.layoutOnly = true});
        ASSERT_TRUE(ui.ready) << ui.failure;
        const auto at = [&](int32_t slot) {
            return std::find(ui.order.slots, ui.order.slots + 19, slot) - ui.order.slots;
        };
        EXPECT_LT(at(2), at(3));
        EXPECT_LT(at(3), at(9));
        EXPECT_LT(at(9), at(7));
        EXPECT_LT(at(7), at(8));
    }
    std::string wrongName = arranged;
    wrongName.replace(wrongName.find("odr05 = TEX_dialog"), 18, "odr05 = TEX_nothing");
    const struct {
        std::string section;
        const char* error;
    } refused[] = {
        {wrongName, "drw-odr:odr05=TEX_nothing"},
        {texture + "order = zigzag\n", "drw-odr:order=zigzag"},
        {texture + "order = Straight\n", "drw-odr:order=Straight"},
    };
    for (const auto& r : refused) {
        znUiFixture ui({.entries = {{"system", "texture", "ini", r.section}}, .layoutOnly = true});
        EXPECT_FALSE(ui.ready);
        EXPECT_EQ(ui.failure, r.error);
    }
    vqLayerOrder shortOrder;
    shortOrder.count = 18;
    znUiFixture ui({.layoutOnly = true});
    errorClear();
    EXPECT_FALSE(createDrawTextures(ui.draw, ui.catalog, shortOrder));
    EXPECT_EQ(recorded(), "drw-odr:18/19");
}

// Values that would divide by zero, give empty or negative sizes, or sides no surface can have.
TEST(DrawContext, RefusedLayoutValuesNameTheirKey) {
    const std::string base =
        "stretch = 1\nfont_w = 512\norder = straight\nsprm_font0 = 64\nsprm_font1 = 64\n"
        "sprm_fu_main = 8\nsprm_notify = 8\nsprm_wall = 8\nsprm_city = 8\nsprm_ptcl = 8\n"
        "sprm_fu_map = 8\nsprm_item2 = 8\n";
    const auto with = [&](const std::string& key, const std::string& value) {
        std::string s = base;
        const size_t at = s.find(key + " = ");
        s.replace(at, s.find('\n', at) - at, key + " = " + value);
        return s;
    };
    const struct {
        std::string texture, field;
        const char* error;
    } cases[] = {
        {with("stretch", "0"), "", "texture.ini(stretch)"},
        {with("stretch", "33"), "", "texture.ini(stretch)"},
        {with("font_w", "-16"), "", "texture.ini(font_w)"},
        {with("font_w", "16200"), "", "texture.ini(font_w)"},
        {with("sprm_ptcl", "0"), "", "texture.ini(sprm_ptcl)"},
        {with("sprm_wall", "-5"), "", "texture.ini(sprm_wall)"},
        {with("sprm_font0", "100000000"), "", "texture.ini(sprm_font0)"},
        {base, "grid_w = 0\ngrid_h = 16\n", "field.ini(grid_w)"},
        {base, "grid_w = 16\ngrid_h = -1\n", "field.ini(grid_h)"},
        {base, "grid_w = 16\n", "field.ini(grid_h)"},
    };
    for (const auto& c : cases) {
        std::vector<znUiFixtureOptions::Entry> entries = {{"system", "texture", "ini", c.texture}};
        if (!c.field.empty()) entries.push_back({"system", "field", "ini", c.field});
        znUiFixture ui({.entries = entries, .layoutOnly = true});
        EXPECT_FALSE(ui.ready) << c.error;
        EXPECT_EQ(ui.failure, c.error);
    }
}

TEST(DrawContext, LoadsIntoAreasAndRefusesAMaskedImageLargerThanItsArea) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    // The masked font0 image: white with the image's alpha; a transparent pixel stays clear.
    const znSurface* s14 = ui.draw.surface(14);
    EXPECT_EQ(s14->pixel(1, 2)[0], 255) << "the hollow box of cell (0, 0)";
    EXPECT_EQ(s14->pixel(1, 2)[3], 255);
    EXPECT_EQ(s14->pixel(3, 5)[3], 0);
    // "dialog" at area 30 (512, 0): its frame edge (a row in from the clear corner) is no white pixel.
    EXPECT_EQ(s14->pixel(512 + 4, 0)[3], 255);
    EXPECT_LT(s14->pixel(512 + 4, 0)[1], 255);
    errorClear();
    // Area 38 is 128 x 128; the splash is 200 x 100.
    EXPECT_FALSE(ui.draw.loadToAreaMasked(ui.catalog, 38, "splash", 1));
    EXPECT_EQ(recorded(), "ldar-ov:splash");
    errorClear();
    EXPECT_TRUE(ui.draw.loadToArea(ui.catalog, 38, "splash", 1)) << "copied whole, clipped by the surface";
    EXPECT_FALSE(ui.draw.loadToArea(ui.catalog, 0, "splash", 1)) << "an unused area";
    EXPECT_FALSE(ui.draw.loadToArea(ui.catalog, 38, "nothing", 1));
    EXPECT_EQ(recorded(), "pngld:nothing");
    // Memory: the estimate of the view and every surface with pixels.
    EXPECT_GT(ui.draw.memoryUse(), 320 * 240 * 8 + 768 * 768 * 4);
}

// On a renderer that reads textures back, an uploaded surface is held by the renderer alone; an
// image loaded into one of its areas then writes into the pixels read back, and every other area
// keeps what it held. The memory figure counts the surface all the while.
TEST(DrawContext, AnAreaLoadedIntoASurfaceTheRendererHoldsKeepsTheOthers) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    ui.renderer->readsBack = true;
    znSurface* s14 = ui.draw.surface(14);
    const size_t bytes = static_cast<size_t>(s14->width) * s14->height * 4;
    const std::vector<uint8_t> before(s14->pixels, s14->pixels + bytes);
    const int32_t memory = ui.draw.memoryUse();
    s14->touch();
    ASSERT_TRUE(ui.draw.table.uploadSurfaces(false));
    EXPECT_EQ(s14->pixels, nullptr);
    EXPECT_TRUE(ui.draw.surfaceHoldsPixels(14));
    EXPECT_EQ(ui.draw.memoryUse(), memory);

    // Area 33 ("debug") lies at (512, 688) of surface 14, beside font0's glyphs and the dialog parts.
    znSurface cursor;
    ASSERT_TRUE(ui.catalog.loadImage(cursor, "cursor"));
    ASSERT_TRUE(ui.draw.loadToArea(ui.catalog, 33, "cursor", 1));
    ASSERT_NE(s14->pixels, nullptr);
    size_t wrong = 0;
    for (int32_t y = 0; y < s14->height; ++y)
        for (int32_t x = 0; x < s14->width; ++x) {
            const bool inside = x >= 512 && x < 512 + cursor.width && y >= 688 && y < 688 + cursor.height;
            const uint8_t* expected =
                inside ? cursor.pixel(x - 512, y - 688) : &before[(static_cast<size_t>(y) * s14->width + x) * 4];
            if (std::memcmp(s14->pixel(x, y), expected, 4) != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0u) << "the cursor where it was loaded, everything else as it was";
    const std::vector<uint8_t> after(s14->pixels, s14->pixels + bytes);
    ASSERT_TRUE(ui.draw.table.uploadSurfaces(false));
    EXPECT_EQ(s14->pixels, nullptr) << "held by the renderer again once uploaded";
    const znwTexture* t = ui.draw.texture(14);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ui.renderer->textures[t->slot].pixels, after);
}

} // namespace
