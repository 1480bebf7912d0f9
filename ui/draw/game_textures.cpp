#include "ui/draw/game_textures.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/area_name.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

float screenStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}

// An integer key within [low, high], else "<section>.ini(<key>)".
bool readBounded(const znTextTable& table, const char* section, const char* key, int32_t low, int64_t high,
                 int32_t& out) {
    if (!iniGetInt(table, key, out)) return false;
    if (out < low || out > high) {
        errorSet("%s.ini(%s)", section, key);
        return false;
    }
    return true;
}

struct AreaRow {
    int32_t area;
    float x, y, width, height; // in units of s (or fw / e, below)
};

bool setAreas(vqDraw& draw, int32_t slot, const AreaRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const vqImageArea* a = draw.area(rows[i].area);
        if (!a || a->used) return false;
        if (!draw.setAreaRect(rows[i].area, slot, rows[i].x, rows[i].y, rows[i].width, rows[i].height))
            return false;
    }
    return true;
}

bool readLayout(const znTextTable& table, vqTextureLayout& out) {
    const int32_t sideLimit = largestTextureSide;
    if (!readBounded(table, "texture", "stretch", 1, sideLimit / 512, out.stretch)) return false;
    if (!readBounded(table, "texture", "font_w", 0, sideLimit, out.fontWidth)) return false;
    // Texture 14 is (font_w + 256) x stretch on each side.
    if (static_cast<int64_t>(out.fontWidth + 256) * out.stretch > sideLimit) {
        errorSet("texture.ini(font_w)");
        return false;
    }
    return true;
}

bool readQueues(const znTextTable& table, vqTextureLayout& out) {
    const struct {
        const char* key;
        int32_t* value;
    } queues[] = {
        {"sprm_font0", &out.font0Queue},   {"sprm_font1", &out.font1Queue}, {"sprm_fu_main", &out.mainQueue},
        {"sprm_notify", &out.notifyQueue}, {"sprm_wall", &out.wallQueue},   {"sprm_city", &out.cityQueue},
        {"sprm_ptcl", &out.particleQueue}, {"sprm_fu_map", &out.mapQueue},  {"sprm_item2", &out.item2Queue}};
    for (const auto& q : queues)
        if (!readBounded(table, "texture", q.key, 1, largestQueue, *q.value)) return false;
    return true;
}

bool readOrder(const znTextTable& table, vqLayerOrder& order) {
    const char* value = nullptr;
    if (!table.getCell(value, 1, "order")) return false;
    if (std::strcmp(value, "straight") == 0) {
        for (int32_t i = 0; i < drawLayerCount; ++i) order.slots[i] = drawLayerTable[i].slot;
        return true;
    }
    if (std::strcmp(value, "arrange") == 0) {
        for (int32_t i = 0; i < drawLayerCount; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "odr%02d", i);
            const char* layer = nullptr;
            if (!table.getCell(layer, 1, key)) return false;
            int32_t slot = -1;
            for (const vqDrawLayer& row : drawLayerTable)
                if (std::strcmp(row.name, layer) == 0) slot = row.slot;
            if (slot < 0) {
                errorSet("drw-odr:%s=%s", key, layer);
                return false;
            }
            order.slots[i] = slot;
        }
        return true;
    }
    // Any other order would draw no layer at all.
    errorSet("drw-odr:%s=%s", "order", value);
    return false;
}

bool makeTextures(vqDraw& draw, const vqTextureLayout& l) {
    const float s = static_cast<float>(l.stretch);
    const float fw = static_cast<float>(l.fontWidth) * s, e = fw + 256 * s;
    const int32_t square512 = 512 * l.stretch, square128 = 128 * l.stretch;
    const int32_t side = static_cast<int32_t>(e);
    const AreaRow dialog[] = {{30, fw, 0, 256 * s, 128 * s},         {31, fw, 128 * s, 256 * s, 128 * s},
                              {32, fw, e - 48 * s, 256 * s, 48 * s}, {33, fw, e - 80 * s, 256 * s, 32 * s},
                              {36, fw, 256 * s, 256 * s, 256 * s},   {37, 0, 0, fw, e}};
    const AreaRow font1[] = {{38, 0, 0, 128 * s, 128 * s}};
    const AreaRow main[] = {{13, 0, 0, 512 * s, 512 * s},       {14, 0, 0, 64 * s, 256 * s},
                            {15, 64 * s, 0, 64 * s, 256 * s},   {16, 0, 256 * s, 128 * s, 256 * s},
                            {17, 256 * s, 0, 128 * s, 128 * s}, {18, 256 * s, 128 * s, 128 * s, 128 * s}};
    const AreaRow player[] = {
        {27, 0, 0, 64 * s, 256 * s}, {28, 64 * s, 0, 64 * s, 256 * s}, {29, 0, 256 * s, 128 * s, 256 * s}};
    const AreaRow notify[] = {{22, 0, 0, 128 * s, 128 * s}};
    const AreaRow particles[] = {{23, 0, 0, 512 * s, 512 * s},
                                 {24, 0, 0, 256 * s, 256 * s},
                                 {25, 0, 256 * s, 256 * s, 256 * s},
                                 {26, 384 * s, 384 * s, 128 * s, 128 * s}};
    const AreaRow wall[] = {{3, 0, 0, 512 * s, 512 * s},       {4, 128 * s, 256 * s, 256 * s, 128 * s},
                            {5, 0, 0, 128 * s, 128 * s},       {6, 128 * s, 0, 128 * s, 256 * s},
                            {7, 0, 128 * s, 128 * s, 128 * s}, {8, 256 * s, 0, 128 * s, 256 * s},
                            {9, 0, 256 * s, 128 * s, 128 * s}};
    const AreaRow city[] = {{10, 0, 0, 256 * s, 128 * s}, {11, 0, 128 * s, 256 * s, 128 * s}};
    const AreaRow item2[] = {{34, 0, 0, 128 * s, 128 * s}};
    return draw.createTextureSized(14, l.font0Queue, side, side) && setAreas(draw, 14, dialog, 6) &&
           draw.createTextureSized(19, l.font1Queue, square128, square128) && setAreas(draw, 19, font1, 1) &&
           draw.createTextureSized(7, l.mainQueue, square512, square512) && setAreas(draw, 7, main, 6) &&
           draw.createTextureSized(13, 8, square512, square512) && setAreas(draw, 13, player, 3) &&
           draw.createTextureSized(11, l.notifyQueue, square128, square128) &&
           setAreas(draw, 11, notify, 1) && draw.createTexture(6, l.mapQueue, 12) &&
           draw.createTextureSized(8, l.particleQueue, square512, square512) &&
           setAreas(draw, 8, particles, 4) && draw.createTextureSized(4, l.wallQueue, square512, square512) &&
           setAreas(draw, 4, wall, 7) && draw.createTextureSized(5, l.cityQueue, square512, square512) &&
           setAreas(draw, 5, city, 2) && draw.createTextureSized(15, l.item2Queue, square128, square128) &&
           setAreas(draw, 15, item2, 1);
}

} // namespace

bool createDrawTextures(vqDraw& draw, const znCatalog& catalog, vqLayerOrder& order) {
    if (order.count != drawLayerCount) {
        errorSet("drw-odr:%d/%d", order.count, drawLayerCount);
        return false;
    }
    znTextTable table;
    vqTextureLayout layout;
    if (!catalog.loadIni(table, "texture", true) || !readLayout(table, layout)) return false;
    if (gScreenMetrics) gScreenMetrics->stretch = static_cast<float>(layout.stretch);
    return readOrder(table, order) && readQueues(table, layout) && makeTextures(draw, layout);
}

bool createFieldTextures(vqDraw& draw, int32_t baseWidth, int32_t baseHeight, const znCatalog& catalog) {
    znTextTable table;
    int32_t gw = 0, gh = 0;
    if (!catalog.loadIni(table, "field", true) ||
        !readBounded(table, "field", "grid_w", 1, largestTextureSide, gw) ||
        !readBounded(table, "field", "grid_h", 1, largestTextureSide, gh))
        return false;
    const int32_t m = std::max(baseWidth, baseHeight);
    const int64_t q = static_cast<int64_t>(baseWidth / gw + 2) * (baseHeight / gh + 2) + 32;
    if (2 * q > largestQueue * 16) {
        errorSet("field.ini(grid_w)");
        return false;
    }
    const int32_t queue = static_cast<int32_t>(q);
    const float w = 32.0f * static_cast<float>(gw), h = 16.0f * static_cast<float>(gh);
    // M x M at least, and always large enough for the areas: the tile sheet and the cover cells of
    // 16-pixel cells need 512 x 512, and a load into a smaller surface would lose part of them.
    if (int64_t(32) * gw > largestTextureSide || int64_t(32) * gh > largestTextureSide) {
        errorSet("field.ini(grid_w)");
        return false;
    }
    const int32_t sideW = std::max(m, 32 * gw), side0H = std::max(m, 32 * gh), sideH = std::max(m, 16 * gh);
    if (!draw.createTextureSized(9, 2 * queue, sideW, side0H) ||
        !draw.createTextureSized(3, queue, sideW, sideH) ||
        !draw.createTextureSized(2, queue, sideW, sideH) || !draw.createTexture(10, queue, 21))
        return false;
    const AreaRow map0[] = {{19, 0, 0, w, h}, {20, 0, h, w, h}};
    const AreaRow map1[] = {{2, 0, 0, w, h}};
    const AreaRow map2[] = {{1, 0, 0, w, h}};
    if (!setAreas(draw, 9, map0, 2) || !setAreas(draw, 3, map1, 1) || !setAreas(draw, 2, map2, 1))
        return false;
    for (const int32_t a : {19, 2, 1, 21})
        draw.setAreaSize(static_cast<float>(gw), static_cast<float>(gh), a);
    return true;
}

bool createFillTextures(vqDraw& draw) {
    if (draw.slotCount <= 16 || !draw.createTexture(16, 16, 35)) return false;
    const struct { int32_t slot, queue; } fills[] = {{1, 1}, {12, 8}, {17, 8}, {18, 128}};
    for (const auto& f : fills)
        if (draw.slotCount <= f.slot || !draw.createFillTexture(f.slot, f.queue)) return false;
    return true;
}

bool loadImageByKey(vqDraw& draw, znCatalog& catalog, const char* key, const char* value, int32_t area,
                    float scale) {
    if (!value || std::strcmp(value, "-") == 0) return true;
    if (!draw.loadToArea(catalog, area, value, scale)) {
        errorSet("txa:%s=%s", key, value);
        return false;
    }
    return true;
}

bool loadTextureImages(vqDraw& draw, znCatalog& catalog) {
    znTextTable table;
    int32_t stretch = 1;
    bool ok = catalog.loadIni(table, "texture", true) &&
              readBounded(table, "texture", "stretch", 1, largestTextureSide / 512, stretch);
    const float s = static_cast<float>(stretch);
    ok = ok && draw.loadTexture(catalog, 11, "notify", s) && draw.loadToArea(catalog, 31, "dialo2", s);
    static const struct {
        const char* key;
        int32_t area;
    } images[] = {{"fuMain", 13}, {"fuMPC", 14},   {"fuBlst", 15}, {"fuGdgt", 16},  {"item1", 17},
                  {"symbol", 18}, {"fuPtcl", 23},  {"fuBllt", 24}, {"fuSmoke", 25}, {"fuDebug", 26},
                  {"fuWall", 3},  {"fuLift", 4},   {"fuSilho", 5}, {"fuTrap", 6},   {"fuBlock", 7},
                  {"fuDoor", 8},  {"fuDevice", 9}, {"fuCity", 10}, {"fuAlien", 11}, {"fuMPC", 27},
                  {"fuBlst", 28}, {"fuGdgt", 29},  {"item2", 34}};
    for (const auto& image : images) {
        if (!ok) break;
        const char* value = nullptr;
        // A missing key leaves the area as it is; its lookup error stays recorded.
        if (!table.getCell(value, 1, image.key)) continue;
        ok = loadImageByKey(draw, catalog, image.key, value, image.area, s);
    }
    ok = ok && draw.loadTexture(catalog, 10, "attribute", 0);
    if (!ok) errorSet("ldtx");
    return ok;
}

bool loadFontImages(vqDraw& draw, znCatalog& catalog, vqFont& font0, const char* name0, vqFont& font1,
                    const char* name1) {
    const struct {
        vqFont& font;
        const char* name;
        int32_t area;
    } fonts[] = {{font1, name1, 38}, {font0, name0, 37}};
    for (const auto& f : fonts) {
        const float s = static_cast<float>(f.font.stretch);
        const bool loaded = f.font.alphaMask ? draw.loadToAreaMasked(catalog, f.area, f.name, s)
                                             : draw.loadToArea(catalog, f.area, f.name, s);
        if (!loaded || !f.font.loadTable(catalog, f.name)) return false;
    }
    const float s = screenStretch();
    return draw.loadToArea(catalog, 32, "cursor", s) && draw.loadToArea(catalog, 33, "debug", s);
}

bool loadDialogImages(vqDraw& draw, znCatalog& catalog) {
    const float s = screenStretch();
    if (!draw.loadToArea(catalog, 30, "dialog", s)) return false;
    return draw.surface(16) && draw.loadTexture(catalog, 16, "localize", s);
}

bool loadGameTexts(const znCatalog& catalog) {
    znStream* stream = nullptr;
    if (!catalog.open(stream, "text", "words", "txt")) {
        errorSet("no %s", "words.txt");
        return false;
    }
    const bool ok = wordsLoad(stream);
    deleteStream(stream);
    // The area names follow the words, in the language the words were read in.
    return ok && (!gAreaName || gAreaName->loadTexts(catalog));
}
