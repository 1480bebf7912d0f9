// The game state's drawing, at the level of the texture queues on the demo data: the integers of
// a layer as digits and as framed text, the goods listbox and status row, and the save storage's
// texts over the splash and over play.
#include "game/state/state_draw.h"

#include "engine/data/folder.h"
#include "game/save/memory_records.h"
#include "game/save/save_storage.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/section_texts.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "ui/draw/game_textures.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class StateDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        // Areas 31 (the digit strip and integer icons) and 34 (the goods icons).
        ASSERT_TRUE(loadTextureImages(ui.draw, ui.catalog));
        ui.resetQueues();
    }
    // The sprites of an area, their sources made relative to the area.
    std::vector<znQueueItem> fromArea(int32_t area) const {
        std::vector<znQueueItem> items = ui.queueFromArea(area);
        const vqImageArea* a = ui.draw.area(area);
        for (znQueueItem& item : items) {
            item.source.left -= a->x, item.source.right -= a->x;
            item.source.top -= a->y, item.source.bottom -= a->y;
        }
        return items;
    }

    znUiFixture ui;
    vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
    const vqStateScreen screen{320, 240, 1};
};

// "coins": digits, right-top {8, 8}, icon {0,16,16,32}, cells of 8 x 12 from (0, 0).
TEST_F(StateDraw, DigitsEndAtTheRightEdgeOfTheirBox) {
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui.catalog, screen));
    vqInteger& coins = *integers.items[0];
    const struct {
        int32_t value;
        std::vector<int32_t> cells; // strip cells drawn, left to right (11 is the minus sign)
    } cases[] = {
        {0, {0}},
        {-7, {11, 7}},
        {305, {3, 0, 5}},
        {1234567890, {9, 9, 9, 9, 9, 9, 9, 9, 9}}, // beyond 999999999
        {INT32_MIN, {11, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        coins.value = c.value; // a number view shows what it is given, limits or not
        ui.resetQueues();
        drawNumberView(painter, coins, nullptr, 31, 0.5f);
        const auto sprites = fromArea(31);
        ASSERT_EQ(sprites.size(), c.cells.size() + 1) << c.value;
        const float left = 320 - 8 - (16 + 8 * static_cast<float>(c.cells.size()));
        EXPECT_EQ(sprites[0].destination.left, left) << "the icon at the box's corner, " << c.value;
        EXPECT_EQ(sprites[0].destination.top, 8);
        EXPECT_EQ(sprites[0].source.left, 0);
        EXPECT_EQ(sprites[0].source.top, 16);
        EXPECT_EQ(sprites[0].a, 1.0f);
        std::vector<int32_t> cells;
        for (size_t i = 1; i < sprites.size(); ++i) {
            cells.push_back(static_cast<int32_t>(sprites[i].source.left) / 8);
            EXPECT_EQ(sprites[i].destination.left, left + 16 + 8 * static_cast<float>(i - 1)) << c.value;
            EXPECT_EQ(sprites[i].destination.top, 8);
            EXPECT_EQ(sprites[i].source.top, 0);
            EXPECT_EQ(sprites[i].source.bottom, 12);
            EXPECT_FLOAT_EQ(sprites[i].a, 0.5f);
        }
        EXPECT_EQ(cells, c.cells) << c.value;
    }
}

// "gems": framed text, left-top {8, 8}, icon {16,16,32,32}, maximum 99. The box is the icon, the
// maximum's width in font0 (2 x 8) and font0's frame padding (8) wide: 40, whatever the value.
TEST_F(StateDraw, AFramedNumberKeepsTheWidthOfItsMaximum) {
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui.catalog, screen));
    vqInteger& gems = *integers.items[1];
    for (const int32_t value : {5, 42, -7}) {
        gems.value = value;
        ui.resetQueues();
        drawNumberView(painter, gems, nullptr, 31, 0.75f);
        // The integer frame (4, padding 4) over the box widened by its padding: 4..52 x 4..28.
        const auto frame = fromArea(30);
        ASSERT_FALSE(frame.empty()) << value;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const znQueueItem& piece : frame) {
            left = std::min(left, piece.destination.left), top = std::min(top, piece.destination.top);
            right = std::max(right, piece.destination.right),
            bottom = std::max(bottom, piece.destination.bottom);
            EXPECT_FLOAT_EQ(piece.a, 0.75f);
            EXPECT_GE(piece.source.left, 96) << "the integer frame's part of the dialog image";
            EXPECT_LT(piece.source.right, 121);
        }
        EXPECT_EQ(left, 4) << value;
        EXPECT_EQ(top, 4);
        EXPECT_EQ(right, 8 + 40 + 4);
        EXPECT_EQ(bottom, 8 + 16 + 4);
        const auto icon = fromArea(31);
        ASSERT_EQ(icon.size(), 1u);
        EXPECT_EQ(icon[0].destination.left, 8);
        EXPECT_EQ(icon[0].source.left, 16);
        // The value in font0, ending at the box's right edge (48), at opacity 1.
        const std::string text = std::to_string(value);
        const auto glyphs = ui.queueFromArea(areaFont0);
        ASSERT_EQ(glyphs.size(), text.size()) << value;
        EXPECT_EQ(glyphs.front().destination.left, 48 - 8 * static_cast<float>(text.size())) << value;
        EXPECT_EQ(glyphs.back().destination.right, 48 - 8 + 16) << "a 16-pixel cell, 8 advance";
        EXPECT_EQ(glyphs.front().destination.top, 8);
        EXPECT_EQ(glyphs.front().a, 1.0f);
    }
    // Without an icon area the icon is left out.
    ui.resetQueues();
    drawNumberView(painter, gems, nullptr, -1, 1);
    EXPECT_TRUE(fromArea(31).empty());
}

// A layer draws its own integers only, each with its own opacity: frames one, digits the other.
TEST_F(StateDraw, ALayerDrawsItsIntegersWithTheirOpacities) {
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui.catalog, screen));
    drawIntegers(painter, integers, vqIntegers::layerCamp, 1, 1);
    EXPECT_EQ(ui.queued(textureDialog) + ui.queued(textureFont1), 0) << "nothing on the camp layer";
    drawIntegers(painter, integers, vqIntegers::layerStatus, 0.5f, 0.25f);
    const auto frame = fromArea(30);
    ASSERT_FALSE(frame.empty());
    for (const znQueueItem& piece : frame) EXPECT_FLOAT_EQ(piece.a, 0.5f);
    const auto sprites = fromArea(31);
    ASSERT_EQ(sprites.size(), 3u) << "two icons and the coins' one digit";
    EXPECT_FLOAT_EQ(sprites[1].a, 0.25f) << "the digit";
    EXPECT_EQ(ui.queueFromArea(areaFont0).size(), 1u) << "the gems' 0";
}

// The item list's row: left-bottom {8, 8}, margin 2, icons of 16 from the goods image, the icon of
// id n at (16 (n mod 8), 16 (n / 8)).
TEST_F(StateDraw, TheGoodsStatusRow) {
    vqGoodsList items;
    znCatalog sections;
    ASSERT_TRUE(stateCatalog(sections, {{"item", statusItemSection}}));
    ASSERT_TRUE(items.load(sections, "item", screen));
    drawGoodsStatus(painter, items, nullptr);
    EXPECT_TRUE(fromArea(34).empty()) << "an empty bag draws nothing";
    ASSERT_TRUE(items.define(1, "key", "Key"));
    ASSERT_TRUE(items.define(9, "map", "Map"));
    ASSERT_TRUE(items.addById(9));
    ASSERT_TRUE(items.addById(1));
    const znRectF clip{0, 0, 34, 240};
    drawGoodsStatus(painter, items, &clip);
    const auto icons = fromArea(34);
    ASSERT_EQ(icons.size(), 2u);
    // The row is 2 x 16 + 2 wide, one icon high, above the bottom margin.
    EXPECT_EQ(icons[0].destination.left, 8);
    EXPECT_EQ(icons[0].destination.top, 240 - 8 - 16);
    EXPECT_EQ(icons[0].source.left, 16);
    EXPECT_EQ(icons[0].source.top, 16) << "id 9 first, in slot order";
    EXPECT_EQ(icons[1].destination.left, 8 + 16 + 2);
    EXPECT_EQ(icons[1].source.left, 16);
    EXPECT_EQ(icons[1].source.top, 0);
    EXPECT_EQ(icons[1].destination.right, 34) << "cut by the clip";
}

// The equip listbox: cells of 136 x 20 in {8,108,312,190}, two a row (pitch 136 + 2 x 8), the
// explanation window {8,200,312,236}; the normal frame (padding 6 across, 2 down).
TEST_F(StateDraw, TheGoodsListbox) {
    vqGoodsList equip;
    ASSERT_TRUE(equip.load(ui.catalog, "equip", screen));
    ASSERT_TRUE(equip.define(3, "sword", "Sword"));
    ASSERT_TRUE(equip.addById(3));
    // A slot read back with an id no script has defined yet: its icon alone.
    vqMemoryRecords io;
    ASSERT_TRUE(io.openWrite("equip") && equip.writeSlot(io) && io.close());
    std::string bytes = io.records["equip"];
    bytes[2 + 10 + 4] = 5; // slot 1 holds id 5
    io.records["equip"] = bytes;
    ASSERT_TRUE(io.openRead("equip") && equip.readSlot(io));
    io.close();

    drawGoodsList(painter, equip, frameNormal, 0);
    const auto icons = fromArea(34);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].destination.left, 8 + 8);
    EXPECT_EQ(icons[0].destination.top, 108);
    EXPECT_EQ(icons[0].source.left, 48) << "id 3";
    EXPECT_EQ(icons[1].destination.left, 8 + 8 + 152) << "the next cell of the row";
    EXPECT_EQ(icons[1].destination.top, 108);
    EXPECT_EQ(icons[1].source.left, 80) << "id 5";
    const auto glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), 5u) << "Sword only; the undefined goods show no text";
    EXPECT_EQ(glyphs[0].destination.left, 16 + 16 + 8);
    EXPECT_EQ(glyphs[0].destination.top, 108 + 8 - 8);
    float right = 0;
    for (const znQueueItem& piece : fromArea(30)) right = std::max(right, piece.destination.bottom);
    EXPECT_EQ(right, 190 + 2) << "only the list's frame";

    ui.resetQueues();
    equip.explanationShown = true;
    drawGoodsList(painter, equip, frameNormal, 10);
    right = 0;
    for (const znQueueItem& piece : fromArea(30)) right = std::max(right, piece.destination.bottom);
    EXPECT_EQ(right, 236 + 2) << "and the explanation's";
    const auto scrolled = fromArea(34);
    ASSERT_EQ(scrolled.size(), 2u);
    EXPECT_EQ(scrolled[0].destination.top, 108) << "the first row cut at the list's top";
    EXPECT_EQ(scrolled[0].destination.bottom, 98 + 16);
    EXPECT_EQ(scrolled[1].destination.top, 108);
}

// The save storage's texts through the real target: font0 (8 a character, line step 16 + 2) and
// the marker of area 30.
TEST_F(StateDraw, TheSaveStorageTexts) {
    znFolder folder;
    ASSERT_TRUE(folder.setBase("save"));
    vqSaveConfig config;
    config.mode = vqSaveStorage::modeDisk;
    auto storage = std::make_unique<vqSaveStorage>();
    ASSERT_TRUE(storage->init(config, &folder));
    vqTableSectionTexts texts; // every status section shows its own name
    for (const char* name : {"sv_prep_start", "sv_prep_error", "sv_stat_broken", "sv_sub_pushkey"})
        texts.texts[name] = name;
    storage->setTexts(&texts);
    vqScreenSaveTarget target(ui.draw, ui.font0);
    EXPECT_TRUE(target.hasMarkerImage());
    EXPECT_EQ(target.lineStep(), 18);
    EXPECT_EQ(target.textWidth("abc"), 24);

    // Start-up: the marker at (16, 12), the line beside it at (28, 12).
    storage->setStatus(vqSaveStatus::start);
    storage->drawPrepare(target);
    const auto marker = fromArea(30);
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].source.left, 0);
    EXPECT_EQ(marker[0].source.top, 108);
    EXPECT_EQ(marker[0].source.right, 12);
    EXPECT_EQ(marker[0].destination.left, 16);
    EXPECT_EQ(marker[0].destination.top, 12);
    auto glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), std::string("sv_prep_start").size());
    EXPECT_EQ(glyphs[0].destination.left, 28);
    EXPECT_EQ(glyphs[0].destination.top, 12);

    // A final status: its text alone.
    ui.resetQueues();
    storage->setStatus(vqSaveStatus::error);
    storage->drawPrepare(target);
    EXPECT_TRUE(fromArea(30).empty());
    EXPECT_EQ(ui.queueFromArea(areaFont0).size(), std::string("sv_prep_error").size());

    // Over play: both lines right-aligned, ending 32 before the right edge.
    ui.resetQueues();
    storage->setStatus(vqSaveStatus::broken);
    storage->drawStatus(target);
    glyphs = ui.queueFromArea(areaFont0);
    ASSERT_EQ(glyphs.size(), std::string("sv_stat_broken").size() + std::string("sv_sub_pushkey").size());
    EXPECT_EQ(glyphs[0].destination.left, 320 - 32 - 14 * 8);
    EXPECT_EQ(glyphs[0].destination.top, 12);
    EXPECT_EQ(glyphs.back().destination.top, 12 + 18);
    EXPECT_EQ(glyphs.back().destination.left, 320 - 32 - 8);
}

} // namespace
