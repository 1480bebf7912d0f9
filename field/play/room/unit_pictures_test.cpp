// The demo pictures of the room units, as the game loads them: every frame the type tables name
// shows painted pixels, the unit tiles of the tile sheet show and differ, no picture uses the
// fonts' pure white, and a room with units drawn from the back image names one that loads.
#include "engine/graphics/surface.h"
#include "field/play/room/room.h"
#include "field/play/test_field.h"
#include "field/units/type_registry.h"
#include "ui/draw/game_textures.h"
#include "ui/draw/texture_slots.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class UnitPictures : public FieldTest {
protected:
    // The unit sheets of the game's textures, and a room's layer sheets and back image, loaded as
    // the field scene loads them.
    bool loadRoomPictures(const char* room) {
        if (!enter(room, false) || !loadTextureImages(ui->draw, ui->catalog)) return false;
        static const int32_t tileAreas[3] = {19, 2, 1};
        for (int32_t i = 0; i < 3; ++i) {
            const vqMapLayer& layer = field->layers[i];
            if (layer.imageName[0] &&
                !ui->draw.loadToArea(ui->catalog, tileAreas[i], layer.imageName, float(layer.imageParam)))
                return false;
        }
        return ui->draw.loadToArea(ui->catalog, areaMap0Generic, "mpt00gen", 1) &&
               (!field->backImage[0] || ui->draw.loadTexture(ui->catalog, textureFuMap, field->backImage, 1));
    }
    // Pixels with some opacity in a rectangle of an area (area pixels), and in `inside` the
    // rectangle's pixels within the surface; -1 without a surface.
    int32_t painted(int32_t area, int32_t left, int32_t top, int32_t width, int32_t height, int32_t& inside) {
        const vqImageArea* a = ui->draw.area(area);
        const znSurface* s = a && a->used ? ui->draw.surface(a->slot) : nullptr;
        if (!s || !s->pixels) return -1;
        const int32_t x0 = int32_t(a->x) + left, y0 = int32_t(a->y) + top;
        int32_t n = 0;
        inside = 0;
        for (int32_t y = std::max(y0, 0); y < std::min(y0 + height, s->height); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x0 + width, s->width); ++x) {
                n += s->pixel(x, y)[3] != 0;
                ++inside;
            }
        return n;
    }
};

// z01 holds the parallax strip, which reads layer 2's sheet (mpb01); the other sheets are the
// same in every room.
TEST_F(UnitPictures, EveryFrameOfTheTablesShowsPaintedPixels) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loadRoomPictures("z01")) << recordedError();
    ASSERT_STREQ(field->layers[2].imageName, "mpb01");
    std::vector<const vqUnitTypeTableDef*> tables;
    for (const vqUnitTypeTableDef& t : unitGeneratorTables) tables.push_back(&t);
    for (const vqUnitTypeTableDef& t : unitEditionTables) tables.push_back(&t);
    int32_t frames = 0;
    for (const vqUnitTypeTableDef* t : tables)
        for (int32_t i = 0; i < t->count; ++i) {
            const vqUnitTypeRow& row = t->rows[i];
            // Area 0 is no texture's: a unit of such a row draws nothing wherever it stands.
            if (row.frameW == 0 || row.frameH == 0 || row.sheet == 0) continue;
            SCOPED_TRACE(std::string(t->name) + " " + std::to_string(t->firstId + i));
            // A frame may run past its texture's edge (ptc-gen 25 does by 8 rows); what lies within
            // must show, a quarter at least: more than an edge, or a neighbour's corner, running in.
            int32_t inside = 0;
            const int32_t n = painted(row.sheet, row.frameX, row.frameY, row.frameW, row.frameH, inside);
            EXPECT_GE(2 * inside, row.frameW * row.frameH);
            EXPECT_GE(4 * n, inside) << "sheet " << int(row.sheet) << " at " << row.frameX << ","
                                     << row.frameY;
            ++frames;
        }
    EXPECT_GT(frames, 100);
}

// Row 1 of the tile sheet: the player-only wall, the solid block, water and the wall under it, the
// seven chain tiles and the eight rail markers, each of them painted and none like another.
TEST_F(UnitPictures, TheUnitTilesShowAndDiffer) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loadRoomPictures("z01")) << recordedError();
    const vqImageArea* a = ui->draw.area(areaMap0);
    ASSERT_TRUE(a && a->used);
    const znSurface* s = ui->draw.surface(a->slot);
    ASSERT_TRUE(s && s->pixels);
    auto cell = [&](int32_t column) {
        std::vector<uint8_t> bytes;
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t x = 16 * column; x < 16 * column + 16; ++x)
                bytes.insert(bytes.end(), s->pixel(int32_t(a->x) + x, int32_t(a->y) + y),
                             s->pixel(int32_t(a->x) + x, int32_t(a->y) + y) + 4);
        return bytes;
    };
    for (int32_t c = 1; c <= 19; ++c) {
        SCOPED_TRACE(c);
        int32_t inside = 0;
        EXPECT_GT(painted(19, 16 * c, 16, 16, 16, inside), 16 * 16 / 8);
        for (int32_t d = 1; d < c; ++d) EXPECT_NE(cell(c), cell(d)) << "like column " << d;
    }
}

// The fonts are white and screenshots find text by it: no unit picture may hold it.
TEST_F(UnitPictures, NoUnitPictureUsesPureWhite) {
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loadRoomPictures("z01")) << recordedError();
    ASSERT_TRUE(field->backImage[0]) << "z01 names a back image";
    // The slots of fuMain and the rest, fuPtcl, fuWall, the back image and the layer-0 sheets.
    for (const int32_t slot : {7, 8, 4, 6, 9}) {
        SCOPED_TRACE(slot);
        const znSurface* s = ui->draw.surface(slot);
        ASSERT_TRUE(s && s->pixels);
        int32_t white = 0;
        for (int32_t y = 0; y < s->height; ++y)
            for (int32_t x = 0; x < s->width; ++x) {
                const uint8_t* p = s->pixel(x, y);
                white += p[3] != 0 && p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        EXPECT_EQ(white, 0);
    }
}

// A unit drawn from sheet 12 reads the room's back image: every demo room placing one names a back
// image the game can load.
TEST_F(UnitPictures, RoomsWithBackImageUnitsNameALoadableBackImage) {
    ASSERT_TRUE(loaded);
    for (const char* name : demoRoomNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(enter(name, false)) << recordedError();
        for (int32_t i = 0; i < field->roomUnits.count; ++i) {
            const vqSpawnRequest& r = field->roomUnits.requests[i];
            const vqUnitTypeRow* row = nullptr;
            if (!unitTypes.findRow(row, r.kind, r.typeId) || row->sheet != 12) continue;
            SCOPED_TRACE(r.typeId);
            ASSERT_TRUE(field->backImage[0]);
            EXPECT_TRUE(ui->draw.loadTexture(ui->catalog, textureFuMap, field->backImage, 1))
                << recordedError();
        }
    }
}

} // namespace
