/*
 * Creates the surfaces, divides them into image areas from ini settings and then fills the areas
 * with pictures, font tables and texts. Creation comes first: createDrawTextures and
 * createFieldTextures must run before loadTextureImages, and createFillTextures before
 * loadDialogImages, because the loaders write into surfaces those calls make. The stretch stored
 * in the screen metrics by createDrawTextures is what the cursor, debug and dialog loads scale by
 * later. Steps are chained so that the first failure stops the rest, and what was already created
 * or loaded stays.
 */
#include "ui/draw/game_textures.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/area_name.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Before the screen metrics exist the scale is 1, so images load at their own size.
float screenStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}

// An integer key within [low, high], else "<section>.ini(<key>)".
bool readBounded(const znTextTable& table, const char* section, const char* key, int32_t low, int64_t high,
                 int32_t& out) {
    // A value that cannot be read fails here, before the range test. Both bounds are inclusive,
    // and out keeps a refused value, so callers must not use it after false.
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

// Places each row's area on the surface of slot, which must already exist. count must equal the
// number of rows passed; a larger one reads past the array.
bool setAreas(vqDraw& draw, int32_t slot, const AreaRow* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const vqImageArea* a = draw.area(rows[i].area);
        // An unknown area or one already marked as used is refused, so an area is not moved from
        // one texture to another by a second row. Rows placed before the refusal stay placed.
        if (!a || a->used) return false;
        if (!draw.setAreaRect(rows[i].area, slot, rows[i].x, rows[i].y, rows[i].width, rows[i].height))
            return false;
    }
    return true;
}

bool readLayout(const znTextTable& table, vqTextureLayout& out) {
    const int32_t sideLimit = largestTextureSide;
    // The largest fixed sheets are 512 units a side, so the limit is 16384 / 512 = 32, where such
    // a sheet is exactly 16384 pixels wide.
    if (!readBounded(table, "texture", "stretch", 1, sideLimit / 512, out.stretch)) return false;
    if (!readBounded(table, "texture", "font_w", 0, sideLimit, out.fontWidth)) return false;
    // Texture 14 is (font_w + 256) x stretch on each side.
    if (static_cast<int64_t>(out.fontWidth + 256) * out.stretch > sideLimit) {
        // font_w alone can be in range while the sheet is too large: at stretch 32, font_w 256
        // gives 512 x 32 = 16384 and passes, but 257 gives 16416 and is refused.
        errorSet("texture.ini(font_w)");
        return false;
    }
    return true;
}

// Each key is paired with the address of its field in out, so a new queue needs one row here and
// one field. Reading stops at the first missing or refused key, leaving the later fields at 0.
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

// Fills the order with texture slots. "straight" copies the slots in the sequence of
// drawLayerTable; "arrange" looks up one layer name per position. Slots are written as they are
// found, so after a failure the order may be partly filled.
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
            // -1 marks a name that matched no row, which works as long as the table's slots are
            // not negative.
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

// Sizes and coordinates are in pixels after multiplying by the stretch. Each texture is created
// before its areas are set, and the count given to setAreas has to follow its array when a row is
// added or removed.
bool makeTextures(vqDraw& draw, const vqTextureLayout& l) {
    const float s = static_cast<float>(l.stretch);
    // The font area takes the left fw pixels and the other dialog areas a column of 256 units
    // beside it; e is the side of the square sheet. With font_w 512 and stretch 1, e is 768, debug
    // covers rows 688 to 720 and cursor 720 to 768.
    const float fw = static_cast<float>(l.fontWidth) * s, e = fw + 256 * s;
    const int32_t square512 = 512 * l.stretch, square128 = 128 * l.stretch;
    const int32_t side = static_cast<int32_t>(e);
    const AreaRow dialog[] = {
        {areaDialog, fw, 0, 256 * s, 128 * s},         {areaDialo2, fw, 128 * s, 256 * s, 128 * s},
        {areaCursor, fw, e - 48 * s, 256 * s, 48 * s}, {areaDebug, fw, e - 80 * s, 256 * s, 32 * s},
        {areaFaces, fw, 256 * s, 256 * s, 256 * s},    {areaFont0, 0, 0, fw, e}};
    const AreaRow font1[] = {{areaFont1, 0, 0, 128 * s, 128 * s}};
    // areaFuMain spans the whole sheet and the other areas lie inside it, so its picture has to be
    // loaded before theirs or it would cover them. The particle and wall sheets are built the same
    // way.
    const AreaRow main[] = {
        {areaFuMain, 0, 0, 512 * s, 512 * s},      {areaFuMpc, 0, 0, 64 * s, 256 * s},
        {areaFuBlst, 64 * s, 0, 64 * s, 256 * s},  {areaFuGdgt, 0, 256 * s, 128 * s, 256 * s},
        {areaItem1, 256 * s, 0, 128 * s, 128 * s}, {areaSymbol, 256 * s, 128 * s, 128 * s, 128 * s}};
    // Same positions as the matching areas of the main sheet, so one picture fits both;
    // loadTextureImages loads it twice.
    const AreaRow player[] = {{areaFuMpc2, 0, 0, 64 * s, 256 * s},
                              {areaFuBlst2, 64 * s, 0, 64 * s, 256 * s},
                              {areaFuGdgt2, 0, 256 * s, 128 * s, 256 * s}};
    const AreaRow notify[] = {{areaNotify, 0, 0, 128 * s, 128 * s}};
    const AreaRow particles[] = {{areaFuPtcl, 0, 0, 512 * s, 512 * s},
                                 {areaFuBllt, 0, 0, 256 * s, 256 * s},
                                 {areaFuSmoke, 0, 256 * s, 256 * s, 256 * s},
                                 {areaFuDebug, 384 * s, 384 * s, 128 * s, 128 * s}};
    const AreaRow wall[] = {
        {areaFuWall, 0, 0, 512 * s, 512 * s},        {areaFuLift, 128 * s, 256 * s, 256 * s, 128 * s},
        {areaFuSilho, 0, 0, 128 * s, 128 * s},       {areaFuTrap, 128 * s, 0, 128 * s, 256 * s},
        {areaFuBlock, 0, 128 * s, 128 * s, 128 * s}, {areaFuDoor, 256 * s, 0, 128 * s, 256 * s},
        {areaFuDevice, 0, 256 * s, 128 * s, 128 * s}};
    const AreaRow city[] = {{areaFuCity, 0, 0, 256 * s, 128 * s},
                            {areaFuAlien, 0, 128 * s, 256 * s, 128 * s}};
    const AreaRow item2[] = {{areaItem2, 0, 0, 128 * s, 128 * s}};
    return draw.createTextureSized(textureDialog, l.font0Queue, side, side) &&
           setAreas(draw, textureDialog, dialog, 6) &&
           draw.createTextureSized(textureFont1, l.font1Queue, square128, square128) &&
           setAreas(draw, textureFont1, font1, 1) &&
           draw.createTextureSized(textureFuReg, l.mainQueue, square512, square512) &&
           setAreas(draw, textureFuReg, main, 6) &&
           draw.createTextureSized(textureMpc2, 8, square512, square512) &&
           setAreas(draw, textureMpc2, player, 3) &&
           draw.createTextureSized(textureNotify, l.notifyQueue, square128, square128) &&
           setAreas(draw, textureNotify, notify, 1) &&
           draw.createTexture(textureFuMap, l.mapQueue, areaFuMap) &&
           draw.createTextureSized(texturePtcl, l.particleQueue, square512, square512) &&
           setAreas(draw, texturePtcl, particles, 4) &&
           draw.createTextureSized(textureWall, l.wallQueue, square512, square512) &&
           setAreas(draw, textureWall, wall, 7) &&
           draw.createTextureSized(textureCity, l.cityQueue, square512, square512) &&
           setAreas(draw, textureCity, city, 2) &&
           draw.createTextureSized(textureItem2, l.item2Queue, square128, square128) &&
           setAreas(draw, textureItem2, item2, 1);
}

} // namespace

bool createDrawTextures(vqDraw& draw, const znCatalog& catalog, vqLayerOrder& order) {
    // readOrder writes drawLayerCount entries into the order's fixed array of 19, so a differing
    // count is refused before anything is written.
    if (order.count != drawLayerCount) {
        errorSet("drw-odr:%d/%d", order.count, drawLayerCount);
        return false;
    }
    znTextTable table;
    vqTextureLayout layout;
    if (!catalog.loadIni(table, "texture", true) || !readLayout(table, layout)) return false;
    // Stored as soon as the layout is accepted, so it stays changed even if a later step fails.
    if (gScreenMetrics) gScreenMetrics->stretch = static_cast<float>(layout.stretch);
    // The order and queues are checked before makeTextures, so a bad setting creates no texture.
    return readOrder(table, order) && readQueues(table, layout) && makeTextures(draw, layout);
}

// Makes the three map layers and the attribute texture, with queue lengths and sides derived from
// the base size and the grid cell. The lower bound of 1 on both grid values keeps the divisions
// below from dividing by zero.
bool createFieldTextures(vqDraw& draw, int32_t baseWidth, int32_t baseHeight, const znCatalog& catalog) {
    znTextTable table;
    int32_t gw = 0, gh = 0;
    if (!catalog.loadIni(table, "field", true) ||
        !readBounded(table, "field", "grid_w", 1, largestTextureSide, gw) ||
        !readBounded(table, "field", "grid_h", 1, largestTextureSide, gh))
        return false;
    const int32_t m = std::max(baseWidth, baseHeight);
    // Cells that fit the base size, plus two each way because the division drops a partial cell,
    // plus 32 spare. A 640 x 480 base with 32 x 32 cells gives 22 x 17 + 32 = 406, and the first
    // layer gets twice that, 812.
    const int64_t q = static_cast<int64_t>(baseWidth / gw + 2) * (baseHeight / gh + 2) + 32;
    // Very small cells are refused: a 1280 x 720 base with 1 x 1 cells needs 2 x 925636 = 1851272,
    // above the limit of 1048576. The product is formed in 64 bits and narrowed to 32 only after
    // this test.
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
    // The first layer holds two blocks of 16 cell rows, hence 32 x gh for its height and 16 x gh
    // for the others. With 32 x 32 cells and a 640 x 480 base, it is 1024 x 1024 and the others
    // are 1024 x 640.
    const int32_t sideW = std::max(m, 32 * gw), side0H = std::max(m, 32 * gh), sideH = std::max(m, 16 * gh);
    if (!draw.createTextureSized(textureMap0, 2 * queue, sideW, side0H) ||
        !draw.createTextureSized(textureMap1, queue, sideW, sideH) ||
        !draw.createTextureSized(textureMap2, queue, sideW, sideH) ||
        !draw.createTexture(textureMapA, queue, areaAttribute))
        return false;
    // The second area starts at y = h, directly below the first, and has the same size.
    const AreaRow map0[] = {{areaMap0, 0, 0, w, h}, {areaMap0Generic, 0, h, w, h}};
    const AreaRow map1[] = {{areaMap1, 0, 0, w, h}};
    const AreaRow map2[] = {{areaMap2, 0, 0, w, h}};
    if (!setAreas(draw, textureMap0, map0, 2) || !setAreas(draw, textureMap1, map1, 1) ||
        !setAreas(draw, textureMap2, map2, 1))
        return false;
    for (const int32_t a : {areaMap0, areaMap1, areaMap2, areaAttribute})
        draw.setAreaSize(static_cast<float>(gw), static_cast<float>(gh), a);
    return true;
}

bool createFillTextures(vqDraw& draw) {
    // Slot n exists only when slotCount is at least n + 1, so the count is tested before each
    // create call here and in the loop below.
    if (draw.slotCount <= textureLocal || !draw.createTexture(textureLocal, 16, areaLocalize)) return false;
    const struct {
        int32_t slot, queue;
    } fills[] = {{textureBack, 1}, {textureField, 8}, {textureSystem, 8}, {textureDebug, 128}};
    for (const auto& f : fills)
        if (draw.slotCount <= f.slot || !draw.createFillTexture(f.slot, f.queue)) return false;
    return true;
}

bool loadImageByKey(vqDraw& draw, znCatalog& catalog, const char* key, const char* value, int32_t area,
                    float scale) {
    // Nothing to load is a success: the area keeps its pixels and no error is recorded.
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
    ok = ok && draw.loadTexture(catalog, textureNotify, "notify", s) &&
         draw.loadToArea(catalog, areaDialo2, "dialo2", s);
    // Rows load from top to bottom, and a sheet-wide picture stands before the areas inside it.
    // Three keys appear twice, once for the main sheet and once for the player's copy, so 23 rows
    // use 20 keys.
    static const struct {
        const char* key;
        int32_t area;
    } images[] = {{"fuMain", areaFuMain},   {"fuMPC", areaFuMpc},       {"fuBlst", areaFuBlst},
                  {"fuGdgt", areaFuGdgt},   {"item1", areaItem1},       {"symbol", areaSymbol},
                  {"fuPtcl", areaFuPtcl},   {"fuBllt", areaFuBllt},     {"fuSmoke", areaFuSmoke},
                  {"fuDebug", areaFuDebug}, {"fuWall", areaFuWall},     {"fuLift", areaFuLift},
                  {"fuSilho", areaFuSilho}, {"fuTrap", areaFuTrap},     {"fuBlock", areaFuBlock},
                  {"fuDoor", areaFuDoor},   {"fuDevice", areaFuDevice}, {"fuCity", areaFuCity},
                  {"fuAlien", areaFuAlien}, {"fuMPC", areaFuMpc2},      {"fuBlst", areaFuBlst2},
                  {"fuGdgt", areaFuGdgt2},  {"item2", areaItem2}};
    for (const auto& image : images) {
        if (!ok) break;
        const char* value = nullptr;
        // A missing key leaves the area as it is; its lookup error stays recorded.
        if (!table.getCell(value, 1, image.key)) continue;
        ok = loadImageByKey(draw, catalog, image.key, value, image.area, s);
    }
    ok = ok && draw.loadTexture(catalog, textureMapA, "attribute", 0);
    // An error recorded earlier, such as that of a picture that failed to load, is the one that
    // remains; "ldtx" shows when nothing was recorded before it.
    if (!ok) errorSet("ldtx");
    return ok;
}

bool loadFontImages(vqDraw& draw, znCatalog& catalog, vqFont& font0, const char* name0, vqFont& font1,
                    const char* name1) {
    // The rows hold references, so loadTable fills the caller's own fonts. If font1 fails, font0
    // is not touched.
    const struct {
        vqFont& font;
        const char* name;
        int32_t area;
    } fonts[] = {{font1, name1, areaFont1}, {font0, name0, areaFont0}};
    for (const auto& f : fonts) {
        // The font's own stretch and alphaMask are read before its table is loaded, so both must
        // already be set when this is called. The cursor and debug pictures use the screen's
        // stretch instead.
        const float s = static_cast<float>(f.font.stretch);
        const bool loaded = f.font.alphaMask ? draw.loadToAreaMasked(catalog, f.area, f.name, s)
                                             : draw.loadToArea(catalog, f.area, f.name, s);
        if (!loaded || !f.font.loadTable(catalog, f.name)) return false;
    }
    const float s = screenStretch();
    return draw.loadToArea(catalog, areaCursor, "cursor", s) &&
           draw.loadToArea(catalog, areaDebug, "debug", s);
}

bool loadDialogImages(vqDraw& draw, znCatalog& catalog) {
    const float s = screenStretch();
    if (!draw.loadToArea(catalog, areaDialog, "dialog", s)) return false;
    // Without the surface that createFillTextures makes, this returns false, although the dialog
    // picture has already been loaded by then.
    return draw.surface(textureLocal) && draw.loadTexture(catalog, textureLocal, "localize", s);
}

bool loadGameTexts(const znCatalog& catalog) {
    znStream* stream = nullptr;
    if (!catalog.open(stream, "text", "words", "txt")) {
        errorSet("no %s", "words.txt");
        return false;
    }
    // The result is kept so that the stream is deleted on success and failure alike.
    const bool ok = wordsLoad(stream);
    deleteStream(stream);
    // The area names follow the words, in the language the words were read in.
    return ok && (!gAreaName || gAreaName->loadTexts(catalog));
}
