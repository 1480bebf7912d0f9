// What the event windows draw of the game state, on the recording renderer with the demo data:
// the number view that shwI shows and hidI hides, and the goods listbox, full and empty.
#include "engine/data/words.h"
#include "game/script/event_state_draw.h"
#include "game/script/goods_list_box.h"
#include "game/script/test_script.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_draw.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

TEST(EventStateDraw, TheNumberViewShowsTheFirstIntegerBetweenShwIAndHidI) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui.catalog, gameStateScreen()));
    vqScriptRig rig;
    rig.seam.integers = {{"coins", 0}, {"gems", 0}};
    ASSERT_TRUE(rig.make({{"fix", "*[T]\n<shwI[gems]<frez\n*[H]\n<hidI[coins]<frez\n"}}));
    ASSERT_TRUE(rig.reader.loadFile("fix", true));
    const vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
    const auto drawn = [&](const vqIntegers* shown) {
        ui.resetQueues();
        drawEventNumberView(painter, rig.reader, shown);
        return ui.areaSprites(integers.iconArea);
    };
    EXPECT_TRUE(drawn(&integers).empty()) << "before shwI";
    ASSERT_TRUE(rig.reader.startSection("T", 2, nullptr));
    rig.run(2);
    // "coins" (the first) is 0 at the right-top: its icon {0,16,16,32}, then digit 0 at cell 0.
    const auto sprites = drawn(&integers);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].source.top, 16);
    EXPECT_EQ(sprites[0].destination.left, 320 - 8 - 24);
    EXPECT_EQ(sprites[1].source.left, 0);
    EXPECT_EQ(sprites[1].a, 1.0f);
    EXPECT_TRUE(drawn(nullptr).empty());
    ASSERT_TRUE(rig.reader.startSection("H", 2, nullptr));
    rig.run(2);
    EXPECT_TRUE(drawn(&integers).empty()) << "after hidI";
}

// The demo equip list: a listbox at {8,108,312,190} with 136 x 20 cells of icon and text.
TEST(EventStateDraw, TheGoodsListboxDrawsItsHeldGoods) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqGoodsList equip;
    ASSERT_TRUE(equip.load(ui.catalog, "equip", gameStateScreen()));
    ASSERT_TRUE(equip.define(1, "sword", "Sword") && equip.addById(1));
    vqListCursor cursor;
    vqGoodsListBox box;
    ASSERT_TRUE(box.create(equip, ui.font0, &cursor));
    const vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
    ui.resetQueues();
    box.draw(painter, 0);
    const auto icons = ui.areaSprites(vqGoodsList::iconImageArea);
    ASSERT_EQ(icons.size(), 1u) << "one held goods";
    EXPECT_EQ(icons[0].destination.left, 8 + ui.font0.columnPad) << "cell 0 at the padding x";
    EXPECT_EQ(icons[0].destination.top, 108);
    EXPECT_EQ(icons[0].source.left, 16) << "id 1";
    EXPECT_EQ(icons[0].source.top, 64) << "in the equipment's rows of item2";
}

// An empty list shows the word of its own in its first cell, where the first goods' text would
// stand; a list that holds goods shows only theirs.
TEST(EventStateDraw, AnEmptyGoodsListboxSaysSo) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqGoodsList items;
    ASSERT_TRUE(items.load(ui.catalog, "item", gameStateScreen()));
    ASSERT_TRUE(items.define(1, "herb", "Herb"));
    vqListCursor cursor;
    vqGoodsListBox box;
    ASSERT_TRUE(box.create(items, ui.font0, &cursor));
    const vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
    const auto glyphs = [&](const char* text) {
        ui.resetQueues();
        ui.font0.drawText(0, 0, alignLeft, 1, nullptr, text);
        return ui.areaSprites(areaFont0).size();
    };
    const size_t word = glyphs(wordGet(vqGoodsListBox::emptyWord)), herb = glyphs("Herb");
    ASSERT_GT(word, 0u);
    EXPECT_STRNE(wordGet(vqGoodsListBox::emptyWord), "-?-") << "the word table holds it";

    ui.resetQueues();
    box.draw(painter, 0);
    const auto empty = ui.areaSprites(areaFont0);
    ASSERT_EQ(empty.size(), word);
    EXPECT_EQ(empty[0].destination.left, 8 + 2 * ui.font0.columnPad) << "the first cell's padding in";
    EXPECT_GE(empty[0].destination.top, 108);
    EXPECT_LE(empty[0].destination.bottom, 108 + 20);

    ASSERT_TRUE(items.addById(1));
    ui.resetQueues();
    box.draw(painter, 0);
    EXPECT_EQ(ui.areaSprites(areaFont0).size(), herb) << "the goods' text alone";
}

} // namespace
