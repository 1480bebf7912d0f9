// The map-changing units in the sandbox over maps of tile words. A grid is written as rows of tile
// words in hex; the attribute table of layer 0 gives each tile word used here its attribute. Each
// case names the rule behind the values it expects.
#include "field/units/mapedit/map_edits.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr int tileLine = 5, cellEater = 46, chainBlock = 34, layerSwitch = 54, risingBlock = 49;

// Tile words and their attributes.
constexpr uint16_t wall = 0x0002;    // 1
constexpr uint16_t chainH = 0x0010;  // 257: left and right
constexpr uint16_t chainV = 0x0011;  // 258: up and down
constexpr uint16_t chainX = 0x0012;  // 256: every side
constexpr uint16_t chainHW = 0x0013; // 257 with the water bit
constexpr uint16_t riser = 0x0014;   // 772

class MapEdits : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        box.map.useTable();
        const struct {
            uint16_t tile, attribute;
        } table[] = {
            {wall, 1},   {chainH, 257}, {chainV, 258}, {chainX, 256}, {chainHW, 257 | attributeWater},
            {riser, 772}};
        for (const auto& t : table) box.map.setTableEntry(t.tile, t.attribute);
    }
    vqTextGridMap& layer(int i) { return i == 0 ? box.map : box.scenery[i - 1]; }
    const vqTextGridMap& layer(int i) const { return i == 0 ? box.map : box.scenery[i - 1]; }
    // Rows of hex tile words separated by blanks.
    void grid(int i, const std::string& text) {
        std::vector<std::vector<uint16_t>> rows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            rows.emplace_back();
            for (std::string w; words >> w;) rows.back().push_back(uint16_t(std::stoul(w, nullptr, 16)));
        }
        layer(i).resize(int32_t(rows[0].size()), int32_t(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(rows[0].size()); ++c) layer(i).setTile(c, r, rows[r][c]);
    }
    uint16_t tile(int c, int r, int i = 0) const { return layer(i).rawTile(c, r); }
    std::string row(int r, int i = 0) const {
        std::string out;
        char word[8];
        for (int c = 0; c < layer(i).usedColumns(); ++c) {
            std::snprintf(word, sizeof word, "%s%x", c ? " " : "", tile(c, r, i));
            out += word;
        }
        return out;
    }
    int updatesUntil(int n) {
        int sounds = 0;
        while (box.updates < n) {
            box.update();
            for (const std::string& call : box.outside.take()) sounds += call == soundLine(seShutter);
        }
        return sounds;
    }
};

TEST_F(MapEdits, TileLineGrowsWithItsFlagAndShrinksBack) {
    grid(0, "2 2 2 2 2 2 2 2\n"
            "0 0 0 0 0 5 0 0\n"
            "2 2 2 2 2 2 2 2\n");
    vqFieldUnit* u = place(tileLine, 24, 24, "R1", 7, 0, 40);
    updatesUntil(1);
    EXPECT_EQ(u->act, 10);
    box.outside.flags[40] = true;
    // From update 2 one extension every 8th update: its own cell first (update 9), then one free
    // cell to the right each time, each with the shutter.
    EXPECT_EQ(updatesUntil(8), 0);
    EXPECT_EQ(updatesUntil(9), 1);
    EXPECT_EQ(row(1), "0 7 0 0 0 5 0 0");
    EXPECT_EQ(updatesUntil(33), 3);
    EXPECT_EQ(row(1), "0 7 7 7 7 5 0 0");
    // The fifth try meets tile 5: one cell back onto its last tile, act 20, no sound.
    EXPECT_EQ(updatesUntil(41), 0);
    EXPECT_EQ(u->act, 20);
    EXPECT_FLOAT_EQ(u->x, 72);
    box.outside.flags[40] = false;
    // Back toward home one cell every 8th update, the spawn tile restored with the shutter.
    EXPECT_EQ(updatesUntil(49), 1);
    EXPECT_EQ(row(1), "0 7 7 7 0 5 0 0");
    // The home cell is restored by the try that finds it home: no sound, act 10.
    EXPECT_EQ(updatesUntil(73), 2);
    EXPECT_EQ(row(1), "0 0 0 0 0 5 0 0");
    EXPECT_EQ(u->act, 10);
}

TEST_F(MapEdits, TileLineRestoresTheWholeSpawnWord) {
    // A spawn tile off row 0 of the image: the whole word comes back, so the line grows again.
    grid(0, "100 100 100 2\n");
    vqFieldUnit* u = place(tileLine, 8, 8, "R1", 7, 0, 40);
    box.outside.flags[40] = true;
    updatesUntil(1 + 3 * 8); // three extensions, the third blocked by the wall
    box.outside.flags[40] = false;
    updatesUntil(100);
    EXPECT_EQ(row(0), "100 100 100 2");
    EXPECT_EQ(u->act, 10);
    box.outside.flags[40] = true;
    updatesUntil(100 + 1 + 8);
    EXPECT_EQ(row(0), "7 100 100 2") << "grows again from its spawn cell";
}

TEST_F(MapEdits, TileLineFlagAtLoadAndThePlayerDying) {
    grid(0, "0 0 0 0\n0 0 0 0\n0 0 0 0\n2 2 2 2\n");
    box.outside.flags[40] = true;
    vqFieldUnit* u = place(tileLine, 8, 8, "D", 9, 0, 40);
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(updatesUntil(1), 0) << "fully grown from its first step, without sound";
    EXPECT_EQ(tile(0, 0), 9);
    EXPECT_EQ(tile(0, 2), 9);
    EXPECT_EQ(tile(0, 3), wall);
    EXPECT_EQ(u->act, 20);

    // While the player is dying a line does not change.
    box.npc.freeAll();
    box.outside.flags[41] = false;
    vqFieldUnit* v = place(tileLine, 40, 8, "D", 9, 0, 41);
    updatesUntil(2);
    player()->act = unitActDying;
    box.outside.flags[41] = true;
    updatesUntil(30);
    EXPECT_EQ(v->act, 10);
    EXPECT_EQ(tile(2, 0), 0);
}

// A map that counts its tile writes.
class CountingMap : public vqTextGridMap {
public:
    void setTile(int32_t column, int32_t row, uint16_t value) override {
        ++writes;
        vqTextGridMap::setTile(column, row, value);
    }
    long writes = 0;
};

TEST_F(MapEdits, CellEaterClearsItsBlockOnce) {
    grid(0, "2 2 2 2\n2 2 2 2\n2 2 2 2\n");
    box.outside.flags[40] = true;
    place(cellEater, 24, 8, "3,2", 0, 0, 40);
    EXPECT_EQ(row(0), "2 0 0 0") << "flag set at load: at once, clipped at the map's right edge";
    EXPECT_EQ(row(1), "2 0 0 0");
    EXPECT_EQ(row(2), "2 2 2 2");

    grid(0, "2 2 2 2\n2 2 2 2\n2 2 2 2\n");
    vqFieldUnit* u = place(cellEater, 8, 24, "2,1", 0, 0, 41);
    updatesUntil(3);
    EXPECT_EQ(row(1), "2 2 2 2") << "flag clear: waits";
    tellAct(u, "eat");
    EXPECT_EQ(box.outside.take(), Calls{"flag+ 41"});
    EXPECT_EQ(row(1), "2 2 2 2");
    updatesUntil(4);
    EXPECT_EQ(row(1), "0 0 2 2") << "at its next step";
    grid(0, "2 2 2 2\n2 2 2 2\n2 2 2 2\n");
    updatesUntil(10);
    EXPECT_EQ(row(1), "2 2 2 2") << "once";

    errorClear();
    place(cellEater, 8, 8, "32", 0, 0, 1);
    EXPECT_EQ(recorded(), "eatr");

    // A block of 9999 x 9999 visits only the cells of the map.
    CountingMap counting;
    ASSERT_TRUE(counting.parse("1 1 1\n1 1 1\n"));
    box.context.collisionLayer = &counting;
    vqFieldUnit* big = place(cellEater, 20, 4, "9999,9999", 0, 0, 1);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(counting.writes, 4);
    EXPECT_EQ(counting.rawTile(0, 0), 1);
    EXPECT_EQ(counting.rawTile(1, 1), 0);
}

class ChainBlocks : public MapEdits {
protected:
    void SetUp() override {
        MapEdits::SetUp();
        // A row of 257 tiles from column 1 to 4, a 258 at column 5, the water link at 6.
        grid(0, "0 0 0 0 0 0 0 0\n"
                "0 10 10 10 10 11 0 0\n"
                "0 0 0 0 0 0 0 0\n");
    }
    // The chain block requests in the queue, "x,y:param".
    std::vector<std::string> links() const {
        std::vector<std::string> out;
        for (int i = 0; i < box.queue.count; ++i) {
            const vqSpawnRequest& q = box.queue.requests[i];
            if (q.kind == unitKindNpc && q.typeId == chainBlock)
                out.push_back(std::to_string(int(q.x)) + "," + std::to_string(int(q.y)) + ":" +
                              std::to_string(q.param));
        }
        return out;
    }
};

TEST_F(ChainBlocks, ABrokenBlockBreaksItsLinksOneEveryTenUpdates) {
    vqFieldUnit* u = place(chainBlock, 40, 24); // column 2
    EXPECT_NE(u->unitFlags & unitFlagSolidBlock, 0);
    for (int i = 0; i < 30; ++i) box.update();
    EXPECT_EQ(traceLine(u), "40.0 24.0 0 shown 0 1") << "in its own tile, the frame every 21 updates";
    box.updates = 0;
    u->act = unitActDying; // destroyed
    box.update();
    EXPECT_FALSE(unitAlive(u));
    EXPECT_EQ(row(1), "0 10 0 10 10 11 0 0");
    EXPECT_EQ(links(), (Calls{"24,24:1", "56,24:1"})) << "left, then right, at the cells' centres";
    EXPECT_TRUE(box.outside.called(soundLine(seDestroy1)));
    std::vector<std::string> broken; // "update:row 1"
    for (int n = 2; n <= 40; ++n) {
        const std::string before = row(1);
        box.update();
        if (row(1) != before) broken.push_back(std::to_string(n) + ":" + row(1));
    }
    // The 258 at column 5 does not connect to the left: the break stops at column 4.
    EXPECT_EQ(broken, (Calls{"11:0 0 0 0 10 11 0 0", "21:0 0 0 0 0 11 0 0"}));
}

TEST_F(ChainBlocks, EdgeTilesWaterAndABrokenChainAtLoad) {
    // A chain tile at the map's edge connects to nothing outside it.
    grid(0, "10 10 0\n");
    vqFieldUnit* u = place(chainBlock, 8, 8);
    u->act = unitActDying;
    box.update();
    EXPECT_EQ(links(), Calls{"24,8:1"});
    EXPECT_EQ(row(0), "0 10 0");

    // A link over water leaves tile 1.
    box.queue.clear();
    grid(0, "0 13 0\n");
    u = place(chainBlock, 24, 8);
    u->act = unitActDying;
    box.update();
    EXPECT_EQ(row(0), "0 1 0");

    // Its flag set (broken on an earlier visit): cleared at load, silently, link by link.
    box.queue.clear();
    box.outside.take();
    grid(0, "12 10 10\n11 0 0\n");
    box.outside.flags[40] = true;
    u = place(chainBlock, 8, 8, nullptr, 0, 0, 40);
    EXPECT_FALSE(unitAlive(u));
    EXPECT_EQ(links(), (Calls{"24,8:2", "8,24:2"}));
    box.update();
    EXPECT_EQ(row(0), "0 0 0");
    EXPECT_EQ(row(1), "0 0 0");
    EXPECT_FALSE(box.outside.called(soundLine(seDestroy1)));
}

TEST_F(ChainBlocks, NoLinkPastAnyEdgeOfTheMap) {
    // A broken tile on each edge, its outward side open: only the tile inside is linked.
    const struct {
        const char* edge;
        const char* map;
        float x, y;
        Calls links;
    } cases[] = {
        {"left", "10 10 0\n", 8, 8, {"24,8:1"}},
        {"right", "0 10 10\n", 40, 8, {"24,8:1"}},
        {"top", "0 11 0\n0 11 0\n", 24, 8, {"24,24:1"}},
        {"bottom", "0 11 0\n0 11 0\n", 24, 24, {"24,8:1"}},
    };
    for (const auto& c : cases) {
        box.npc.freeAll();
        box.queue.clear();
        grid(0, c.map);
        vqFieldUnit* u = place(chainBlock, c.x, c.y);
        u->act = unitActDying;
        box.update();
        EXPECT_EQ(links(), c.links) << c.edge;
        EXPECT_EQ(tile(int(c.x) / 16, int(c.y) / 16), 0) << c.edge;
    }
}

TEST_F(MapEdits, LayerSwitchWritesAndRestoresABlock) {
    grid(0, "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
    grid(1, "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
    layer(1).setTile(1, 1, 0x0203);
    vqFieldUnit* u = place(layerSwitch, 20, 20, "1,305,2,2", 0, 0, 40);
    EXPECT_EQ(u->cellMask, 0);
    box.update();
    EXPECT_EQ(row(1, 1), "0 203 0 0");
    box.outside.flags[40] = true;
    box.update();
    EXPECT_EQ(u->act, 10);
    // (row 3, column 5) and its neighbours in the image.
    EXPECT_EQ(row(1, 1), "0 305 306 0");
    EXPECT_EQ(row(2, 1), "0 405 406 0");
    box.outside.flags[40] = false;
    box.update();
    EXPECT_EQ(u->act, 0);
    EXPECT_EQ(row(1, 1), "0 203 204 0") << "a block of consecutive tiles from the saved one";
    EXPECT_EQ(row(2, 1), "0 303 304 0");

    const struct {
        const char* name;
        const char* error;
    } bad[] = {{"3,305,1,1", "mly:3"}, {"-1,305,1,1", "mly:-1"}, {"1,305", ""}};
    for (const auto& b : bad) {
        box.npc.freeAll();
        errorClear();
        vqFieldUnit* v = place(layerSwitch, 20, 20, b.name, 0, 0, 1);
        box.update();
        EXPECT_EQ(v->act, 60) << b.name;
        EXPECT_EQ(recorded(), b.error) << b.name;
    }
}

TEST_F(MapEdits, RisingBlockRisesToTheCeilingAndBecomesGround) {
    // Cells of 8 pixels, so that its 2 x 4 patch is its 16 x 32 frame.
    box.context.cellW = box.context.cellH = 8;
    box.map.tileW = box.map.tileH = 8;
    grid(0, "2 2 2 2 2 2\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "0 0 0 0 0 0\n"
            "2 2 2 2 2 2\n");
    // From (16, 48): columns 1..2, rows 4..7.
    vqFieldUnit* u = place(risingBlock, 16, 48);
    EXPECT_EQ(row(3), "0 0 0 0 0 0");
    EXPECT_EQ(row(4), "0 14 14 0 0 0");
    EXPECT_EQ(row(7), "0 14 14 0 0 0");
    EXPECT_EQ(u->cellMask & unitCellNpc, 0);
    player()->x = 40, player()->y = 50;
    box.update();
    EXPECT_EQ(u->act, 0) << "the player is farther than 2 cells behind it";
    player()->x = 32; // 2 cells behind (direction 0 looks ahead to the left)
    box.update();
    EXPECT_TRUE(box.outside.called(soundLine(seAppear)));
    EXPECT_EQ(u->act, 2);
    EXPECT_EQ(row(4), "0 0 0 0 0 0") << "the patch leaves the grid";
    EXPECT_FLOAT_EQ(u->y, 46) << "and it rises 2 in the same update";
    // Up 2 a step until its top (y - 16) meets the ceiling's bottom at 8: y = 24.
    int n = 0;
    while (u->act == 2 && n < 100) box.update(), ++n;
    EXPECT_EQ(u->act, 3);
    EXPECT_NEAR(u->y, 24, 2);
    EXPECT_TRUE(box.outside.called(soundLine(seQuake)));
    EXPECT_EQ(box.view.shakeCounter, 10);
    EXPECT_EQ(box.view.shakeMode, 3);
    EXPECT_EQ(row(1), "0 14 14 0 0 0");
    EXPECT_EQ(row(4), "0 14 14 0 0 0");
    EXPECT_EQ(row(5), "0 0 0 0 0 0");
}

} // namespace
