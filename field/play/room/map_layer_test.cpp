#include "field/play/room/map_layer.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "field/play/write/field_write.h"
#include "field/units/collision.h"
#include "field/units/sandbox/collision_cases.h"
#include "field/units/sandbox/grid_map.h"
#include "field/units/type_registry.h"
#include "tests/support/test_host.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

std::string recorded() {
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

bool readBytes(vqMapGrid& grid, const std::string& bytes) {
    znStream s;
    return s.openMemory(bytes.data(), int32_t(bytes.size())) && readMapGrid(s, grid);
}

bool readLayer(vqMapLayer& layer, const std::string& bytes, int32_t type = 0) {
    znStream s;
    return s.openMemory(bytes.data(), int32_t(bytes.size())) && layer.read(s, type);
}

// The header of a grid of w x h with a coding byte, by hand.
std::string header(uint16_t w, uint16_t h) {
    fw::Writer out;
    out.raw(std::string(mapGridMagic, 8));
    out.u16(w);
    out.u16(h);
    return out.out;
}

std::string runs(uint16_t w, uint16_t h, uint8_t coding, uint32_t declared,
                 const std::vector<std::pair<uint16_t, uint16_t>>& pairs) {
    fw::Writer out;
    out.raw(header(w, h));
    out.u8(coding);
    out.u32(declared);
    for (auto [v, n] : pairs) out.u16(v), out.u16(n);
    return out.out;
}

class MapLayer : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
        ASSERT_TRUE(layer.create(16, 8, true));
        layer.setView(32, 32, 16, 16, 19, 21);
    }
    // The attribute table: entry (c, r) = value.
    void attributes(const std::map<std::pair<int, int>, uint16_t>& values, int32_t w = 32, int32_t h = 16) {
        fw::Grid g(w, h);
        for (auto [at, v] : values) g.at(at.first, at.second) = v;
        ASSERT_TRUE(readBytes(layer.attributes, fw::encodeGrid(g, gridRaw)));
    }
    void tiles(const fw::Grid& g) { ASSERT_TRUE(readLayer(layer, fw::encodeGrid(g, gridRunsByRows))); }

    znTestHost host;
    vqMapLayer layer;
};

TEST_F(MapLayer, TheThreeCodingsReadTheSameGrid) {
    fw::Grid g(5, 3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 5; ++c) g.at(c, r) = uint16_t(c < 2 ? 0x0102 : r * 10 + c);
    for (const vqGridCoding coding : {gridRaw, gridRunsByRows, gridRunsByColumns}) {
        SCOPED_TRACE(int(coding));
        ASSERT_TRUE(readLayer(layer, fw::encodeGrid(g, coding), 7));
        EXPECT_EQ(layer.usedColumns(), 5);
        EXPECT_EQ(layer.usedRows(), 3);
        EXPECT_EQ(layer.scrollType, 7);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(layer.tiles.at(c, r), g.at(c, r)) << c << "," << r;
    }
    // Runs down the columns: the first two columns are one run of 6 cells.
    const auto columns = fw::gridRuns(g, true);
    ASSERT_GE(columns.size(), 1u);
    EXPECT_EQ(columns[0], std::make_pair(uint16_t(0x0102), uint16_t(6)));
}

TEST_F(MapLayer, MalformedGridsFailAndLeaveTheLayerEmpty) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bad magic", "vqMAP01" + std::string(1, '\0') + header(1, 1).substr(8) + "\0\1\0"},
        {"wider than allocated", header(17, 1) + std::string("\0\1\0", 3)},
        {"taller than allocated", header(1, 9) + std::string(1, '\0') + std::string(18, '\0')},
        {"coding 3", header(1, 1) + std::string("\3\1\0", 3)},
        {"raw cut short", header(2, 1) + std::string("\0\1\0", 3)},
        {"runs declare more bytes than used", runs(2, 2, 1, 12, {{1, 4}})},
        {"runs declare fewer bytes than needed", runs(2, 2, 1, 4, {{1, 2}, {1, 2}})},
        {"a run past the last cell", runs(2, 2, 1, 4, {{1, 5}})},
        {"runs that end before the grid is full", runs(2, 2, 2, 8, {{1, 1}, {1, 2}})},
        {"no byte count", header(2, 2) + std::string(1, '\1')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Grid full(2, 2, 0x0203);
        ASSERT_TRUE(readLayer(layer, fw::encodeGrid(full, gridRaw)));
        layer.cover.at(0, 0) = 6;
        layer.animFrame = 1;
        EXPECT_FALSE(readLayer(layer, c.bytes));
        EXPECT_EQ(layer.usedColumns(), 0);
        EXPECT_EQ(layer.usedRows(), 0);
        EXPECT_EQ(layer.animFrame, 0);
        EXPECT_EQ(layer.cover.cells[0], 0) << "the cover is zeroed";
    }
    // Every cut of a good grid fails.
    const std::string good = fw::encodeGrid(fw::Grid(3, 2, 0x0102), gridRunsByColumns);
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(readLayer(layer, good.substr(0, n))) << n;
    EXPECT_TRUE(readLayer(layer, good));
}

TEST_F(MapLayer, RunsOfLengthZeroAndEmptyGrids) {
    // A run of 0 takes its 4 bytes and writes nothing.
    ASSERT_TRUE(readLayer(layer, runs(2, 1, 1, 12, {{5, 0}, {7, 1}, {8, 1}})));
    EXPECT_EQ(layer.tiles.at(0, 0), 7);
    EXPECT_EQ(layer.tiles.at(1, 0), 8);
    // Width 0: an empty layer, read with its scroll type, that draws nothing.
    znUiFixture ui({.layoutOnly = true});
    ASSERT_TRUE(ui.ready) << ui.failure;
    ASSERT_TRUE(readLayer(layer, header(0, 4), 3));
    EXPECT_TRUE(layer.empty());
    EXPECT_EQ(layer.scrollType, 3);
    uint16_t v = 99;
    EXPECT_FALSE(layer.tileAt(0, 0, true, v));
    EXPECT_EQ(v, 0);
    layer.drawTiles(ui.draw, 0, 0);
    EXPECT_EQ(ui.queued(textureMap0), 0);
    EXPECT_EQ(layer.attributeAt(0, 0, 0), 0);
    EXPECT_EQ(recorded(), "") << "an empty layer reads 0 and records nothing";
}

TEST_F(MapLayer, AttributesUnderTheDirectionMasks) {
    // Tile (c, 0) has the attribute of the table entry c.
    const uint16_t values[] = {0, 1, 2, 3, 771, 772, 1025, 1026, 7, 770};
    std::map<std::pair<int, int>, uint16_t> table;
    fw::Grid g(10, 1);
    for (int i = 0; i < 10; ++i) {
        table[{i, 0}] = values[i];
        g.at(i, 0) = uint16_t(i);
    }
    attributes(table);
    tiles(g);
    const struct {
        int32_t column;
        uint8_t mask;
        uint16_t expected;
    } cases[] = {
        {2, 2, 1},    {2, 1, 2}, {2, 0, 2},   {3, 1, 1},    {3, 2, 3},    {4, 4, 1},
        {4, 2, 771},  {5, 2, 1}, {5, 4, 772}, {1, 4, 1},    {6, 1, 1025}, {7, 2, 1025},
        {7, 1, 1026}, {8, 7, 7}, {-5, 2, 0},  {99, 1, 770},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer.attributeAt(c.column, 0, c.mask), c.expected) << c.column << " mask " << int(c.mask);
    EXPECT_TRUE(layer.hitClass(9, 0, 1, false)) << "770 carries";
    EXPECT_TRUE(layer.hitClass(8, 0, 1, true));
    EXPECT_FALSE(layer.hitClass(8, 0, 1, false));
    EXPECT_EQ(recorded(), "");
    // A tile whose column or row lies outside a table of 4 x 2 reads another tile: "atti" and 0.
    attributes({{{1, 1}, 1}}, 4, 2);
    fw::Grid outside(3, 1);
    outside.at(0, 0) = 0x0101; // inside: (1, 1)
    outside.at(1, 0) = 0x0005; // column 5 of a table 4 wide
    outside.at(2, 0) = 0x0300; // row 3 of a table 2 high
    tiles(outside);
    EXPECT_EQ(layer.attributeAt(0, 0, 0), 1);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(layer.attributeAt(1, 0, 0), 0);
    EXPECT_EQ(recorded(), "atti");
    errorClear();
    EXPECT_EQ(layer.attributeAt(2, 0, 0), 0);
    EXPECT_EQ(recorded(), "atti");
}

TEST_F(MapLayer, TilesFillsDotsAndAttributeLookups) {
    attributes({{{9, 0}, attributeDot}, {{4, 2}, 770}});
    fw::Grid g(6, 4, 0);
    g.at(1, 1) = g.at(4, 3) = 9;
    g.at(2, 1) = 10;
    tiles(g);
    uint16_t tile = 0;
    ASSERT_TRUE(layer.findAttribute(770, tile));
    EXPECT_EQ(tile, 0x0204);
    EXPECT_FALSE(layer.findAttribute(555, tile));
    EXPECT_EQ(recorded(), "invatt:0x22B");
    EXPECT_EQ(layer.countDots(), 2);
    EXPECT_EQ(layer.clearDots(), 2);
    EXPECT_EQ(layer.tiles.at(1, 1), 8) << "the tile one column to its left";
    EXPECT_EQ(layer.tiles.at(4, 3), 8);
    EXPECT_EQ(layer.tiles.at(2, 1), 10);
    EXPECT_EQ(layer.countDots(), 0);
    // A block of the sheet: cell (i, j) = first + i + 256 j, clipped at the used size.
    layer.fillTiles(4, 2, 0x0310, 3, 3);
    EXPECT_EQ(layer.tiles.at(4, 2), 0x0310);
    EXPECT_EQ(layer.tiles.at(5, 2), 0x0311);
    EXPECT_EQ(layer.tiles.at(4, 3), 0x0410);
    EXPECT_EQ(layer.tiles.at(5, 3), 0x0411);
    layer.fillTiles(6, 0, 1, 1, 1); // outside: nothing
    layer.decrementTile(-1, 0);
    layer.decrementTile(2, 1);
    EXPECT_EQ(layer.tiles.at(2, 1), 9);
    uint16_t v = 0;
    EXPECT_TRUE(layer.tileAt(9, -3, true, v));
    EXPECT_EQ(v, layer.tiles.at(5, 0));
    EXPECT_FALSE(layer.tileAt(6, 0, false, v));
    int32_t w = 0, h = 0;
    layer.getPixelSize(w, h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
}

// The sandbox's grid with an attribute table stands in for a layer in the unit tests and the
// traces: through the map seam it answers as the layer does, cell by cell, after the same writes.
TEST_F(MapLayer, TheSandboxGridAnswersTheSeamAsTheLayerDoes) {
    const std::map<std::pair<int, int>, uint16_t> table = {{{1, 0}, 1},   {{2, 0}, 2},
                                                           {{3, 0}, 771}, {{4, 0}, 1 | attributeWater},
                                                           {{8, 0}, 257}, {{9, 0}, attributeDot},
                                                           {{4, 2}, 770}, {{31, 15}, 772}};
    attributes(table);
    vqTextGridMap grid;
    grid.useTable();
    for (auto [at, v] : table) grid.setTableEntry(uint16_t(at.second * 256 + at.first), v);
    fw::Grid g(6, 4, 0);
    const uint16_t words[] = {1, 2, 3, 4, 9, 0x0204, 0x0f1f, 0x0240}; // the last outside the table
    for (int32_t i = 0; i < 24; ++i) g.at(i % 6, i / 6) = words[(i * 5) % 8];
    tiles(g);
    grid.resize(6, 4);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 6; ++c) grid.setTile(c, r, g.at(c, r));
    const vqUnitMap* maps[] = {&layer, &grid};
    const auto same = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(layer.usedColumns(), grid.usedColumns());
        EXPECT_EQ(layer.usedRows(), grid.usedRows());
        for (int32_t r = -1; r <= 4; ++r)
            for (int32_t c = -1; c <= 6; ++c)
                for (uint8_t mask : {0, 1, 2, 5}) {
                    std::string answers[2];
                    for (int i = 0; i < 2; ++i) {
                        errorClear();
                        uint16_t clamped = 0, strict = 0;
                        const bool inside = maps[i]->tileAt(c, r, false, strict);
                        maps[i]->tileAt(c, r, true, clamped);
                        const uint16_t attribute = maps[i]->attributeAt(c, r, mask);
                        const std::string error = recorded();
                        answers[i] = std::to_string(attribute) + " " + error + " " + std::to_string(clamped) +
                                     " " + std::to_string(inside) + " " + std::to_string(strict);
                    }
                    EXPECT_EQ(answers[0], answers[1]) << c << "," << r << " mask " << int(mask);
                }
        EXPECT_EQ(layer.countDots(), grid.countDots());
        for (uint16_t a : {uint16_t(1), uint16_t(770), uint16_t(772), uint16_t(555)}) {
            uint16_t t0 = 0, t1 = 0;
            errorClear();
            const bool f0 = layer.findAttribute(a, t0);
            const std::string e0 = recorded();
            errorClear();
            const bool f1 = grid.findAttribute(a, t1);
            EXPECT_EQ(std::make_tuple(f0, t0, e0), std::make_tuple(f1, t1, recorded())) << a;
        }
    };
    same("the tiles as read");
    ASSERT_GT(layer.countDots(), 0);
    for (vqUnitMap* m : {static_cast<vqUnitMap*>(&layer), static_cast<vqUnitMap*>(&grid)}) {
        m->decrementTile(4, 0);
        m->decrementTile(-1, 2);
        m->setTile(2, 3, 0x0204);
        m->setTile(6, 0, 1);
        m->fillTiles(3, 2, 0x0001, 4, 3);
        m->fillTiles(-1, 0, 1, 2, 2);
    }
    same("decrements, tiles set and blocks filled");
}

// The view of 32 x 32 shows 3 x 3 cells. Seed 0x0102 gives r0 = 2, r1 = 1; the steps of the game
// generator give r0 = 768, 515, 773, 2053, 2571, 4114, 7450, 11309, 18249, whose remainders by 6
// (0, 5, 5, 1, 3, 4, 4, 5, 3) raise a cell to 6 where they are below its column's level.
TEST_F(MapLayer, DissolveCoverGoldenGrid) {
    tiles(fw::Grid(8, 6, 0));
    layer.cover.at(4, 5) = 5; // a higher cover stays
    // The point's cell (5, 4): rows 3..5, columns 2, 3, 4 at levels 1, 2, 3, column by column.
    layer.dissolveCover(5 * 16 + 3, 4 * 16 + 9, 0, 0x0102);
    const uint16_t expected[3][3] = {{6, 6, 3}, {1, 2, 3}, {1, 2, 5}};
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(layer.cover.at(2 + i, 3 + j), expected[j][i]) << i << "," << j;
    for (int32_t r = 0; r < 6; ++r) {
        for (int32_t c = 0; c < 8; ++c) {
            if (!(c >= 2 && c <= 4 && r >= 3)) {
                EXPECT_EQ(layer.cover.at(c, r), 0) << c << "," << r;
            }
        }
    }
    // Spreading to the left starts 3 columns right of the point.
    tiles(fw::Grid(8, 6, 0));
    layer.dissolveCover(1 * 16, 1 * 16, 1, 0x0102);
    EXPECT_EQ(layer.cover.at(4, 0), 6) << "level 1, r0 768";
    EXPECT_EQ(layer.cover.at(4, 1), 1);
    EXPECT_EQ(layer.cover.at(3, 0), 6) << "level 2, r0 2053";
}

class MapDraw : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
        ASSERT_TRUE(ui.ready) << ui.failure;
        ASSERT_TRUE(layer.create(40, 20, true));
        layer.setView(320, 240, 16, 16, 19, 21);
    }
    std::vector<znQueueItem> cells() { return ui.queue(textureMap0); }

    znUiFixture ui{znUiFixtureOptions{.layoutOnly = true}};
    vqMapLayer layer;
};

TEST_F(MapDraw, WrapParallaxAnimationAndCover) {
    // Ten columns, each a tile of its own column of row 0 (2..11).
    fw::Grid g(10, 15);
    for (int32_t r = 0; r < 15; ++r)
        for (int32_t c = 0; c < 10; ++c) g.at(c, r) = uint16_t(c + 2);
    ASSERT_TRUE(readLayer(layer, fw::encodeGrid(g, gridRaw)));
    EXPECT_EQ(layer.visibleColumns, 21);
    EXPECT_EQ(layer.visibleRows, 16);
    layer.drawTiles(ui.draw, 0, 0);
    const auto at0 = cells();
    ASSERT_EQ(at0.size(), 21u * 16u);
    ui.resetQueues();
    layer.drawTiles(ui.draw, 160, 0); // ten tiles on: the same columns
    const auto at160 = cells();
    ASSERT_EQ(at160.size(), at0.size());
    for (size_t i = 0; i < at0.size(); ++i) {
        EXPECT_EQ(at160[i].source.left, at0[i].source.left) << i;
        EXPECT_EQ(at160[i].destination.left, at0[i].destination.left) << i;
    }
    // Tile c + 2 at column c: the source is cell (c + 2, 0) of area 19 (slot 9 at 0, 0).
    EXPECT_EQ(at0[3].source.left, 5 * 16);
    EXPECT_EQ(at0[3].destination.left, 48);
    ui.resetQueues();
    layer.drawTiles(ui.draw, 21, 5); // 21 % 16 = 5: the row starts 5 pixels left
    EXPECT_EQ(cells()[0].destination.left, -5);
    EXPECT_EQ(cells()[0].destination.top, -5);
    EXPECT_EQ(cells()[0].source.left, 3 * 16) << "the second column";
    // Scroll type 9: x at half speed, y fixed.
    layer.scrollType = 9;
    ui.resetQueues();
    layer.drawTiles(ui.draw, 42, 50);
    EXPECT_EQ(cells()[0].destination.left, -5);
    EXPECT_EQ(cells()[0].destination.top, 0);
    EXPECT_EQ(cells()[0].source.left, 3 * 16);
    layer.scrollType = 0;
    // Row 14 shows row 14 + the animation frame, which toggles every 30 updates.
    layer.setTile(0, 0, 0x0E03);
    for (int i = 0; i < 30; ++i) layer.animate();
    EXPECT_EQ(layer.animFrame, 1);
    ui.resetQueues();
    layer.drawTiles(ui.draw, 0, 0);
    EXPECT_EQ(cells()[0].source.top, 15 * 16);
    EXPECT_EQ(cells()[0].source.left, 3 * 16);
    // Full cover hides the tile and shows cell (31, 22); dithered cover shows (31, 16 + v).
    layer.cover.at(1, 0) = 6;
    layer.cover.at(2, 0) = 3;
    ui.resetQueues();
    layer.drawTiles(ui.draw, 0, 0);
    // (1, 0) shows twice across (21 columns of a map 10 wide) and twice down (16 rows of 15).
    EXPECT_EQ(cells().size(), 21u * 16u - 4u);
    ui.resetQueues();
    layer.drawCover(ui.draw, 0, 0);
    const auto cover = cells();
    ASSERT_EQ(cover.size(), 8u);
    EXPECT_EQ(cover[0].source.left, 31 * 16);
    EXPECT_EQ(cover[0].source.top, 22 * 16);
    EXPECT_EQ(cover[0].destination.left, 16);
    EXPECT_EQ(cover[1].source.top, 19 * 16);
    // A scroll below -1 draws nothing.
    ui.resetQueues();
    layer.drawTiles(ui.draw, -2, 0);
    EXPECT_EQ(cells().size(), 0u);
    EXPECT_EQ(recorded(), "tomm");
}

// The collision cell table, run on a map layer: every attribute of the case's grid becomes an odd
// tile whose table entry holds it (its even neighbour to the left holds 0, the broken form).
TEST(MapLayerCollision, CellTable) {
    znTestHost host;
    errorInit();
    vqUnitSandbox box;
    ASSERT_TRUE(box.create());
    ASSERT_TRUE(box.resetPlayer(sandboxPlayerStub));
    vqMapLayer layer;
    ASSERT_TRUE(layer.create(8, 8, true));
    layer.setView(320, 240, 16, 16, 19, 21);
    box.context.collisionLayer = &layer;
    for (const vqCollisionCase& c : unitCollisionCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint16_t>> rows;
        std::istringstream lines(c.grid);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream cells(line);
            std::vector<uint16_t> row;
            int v = 0;
            while (cells >> v) row.push_back(uint16_t(v));
            if (!row.empty()) rows.push_back(row);
        }
        std::map<uint16_t, uint16_t> tileOf;
        fw::Grid table(32, 16), grid(int32_t(rows[0].size()), int32_t(rows.size()));
        for (int32_t r = 0; r < grid.h; ++r)
            for (int32_t col = 0; col < grid.w; ++col) {
                const uint16_t a = rows[size_t(r)][size_t(col)];
                if (!tileOf.count(a)) {
                    const uint16_t t = uint16_t(2 * tileOf.size() + 1);
                    tileOf[a] = t;
                    table.at(t, 0) = a;
                }
                grid.at(col, r) = tileOf[a];
            }
        ASSERT_TRUE(readBytes(layer.attributes, fw::encodeGrid(table, gridRunsByRows)));
        ASSERT_TRUE(readLayer(layer, fw::encodeGrid(grid, gridRunsByRows)));
        box.npc.freeAll();
        box.blt.freeAll();
        vqFieldUnit* u = placeCollisionMover(box, c);
        ASSERT_NE(u, nullptr);
        const uint16_t centre = layer.tiles.at(1, 1);
        unitCollideMap(box.handleOf(u), &box.context);
        EXPECT_NEAR(u->x, c.ex, 1e-4);
        EXPECT_NEAR(u->y, c.ey, 1e-4);
        EXPECT_EQ(u->contact, c.contact) << std::hex << u->contact;
        EXPECT_EQ(layer.tiles.at(1, 1), c.contact == 0xF ? centre - 1 : centre);
    }
}

} // namespace
