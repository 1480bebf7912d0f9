/*
 * Tests the goods list from its configuration section to its drawing plans: definitions, bag
 * changes, the stored bytes and the layouts. The fixture loads a status list with four slots and
 * defines four goods in it, leaving other ids undefined for the refusal cases. Tests that need the
 * listbox layout load the equip section themselves. Bag contents are compared as text through one
 * helper, and the recorded error key is cleared before a step whose key is checked.
 */
#include "game/state/goods.h"

#include "game/save/memory_records.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Eight ids, of which 1 to 7 can be defined, and four slots. The small bag lets four goods fill it
// completely, and four icons a row put ids 4 to 7 on the second icon row.
const char* const itemSection = "table = 8\nbag = 4\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = status\n"
                                "pos = {left-bottom,4,4}\nmargin = 2\n";
// The listbox cell holds the cell format, then the width 60 and the height 20. The list rectangle
// is 140 wide and starts at 10,20, which the expected cell positions below build on.
const char* const equipSection =
    "table = 8\nbag = 6\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = listbox\n"
    "listbox = icon-text = 60 = 20\nlist_rect = {10,20,150,100}\n"
    "explain = {10,110,300,200}\n";

// The ids in the usable slots, 0 for empty ones, as text.
std::string bag(const vqGoodsList& list) {
    // Held goods appear as id(first,second), so 3(1,1) 0 is id 3 with both counters at 1, followed
    // by an empty slot. Slots past capacity are left out.
    std::string out;
    for (int32_t i = 0; i < list.capacity; ++i) {
        const vqGoodsSlot& s = list.slots[i];
        out += (out.empty() ? "" : " ") + std::to_string(s.goods ? s.goods->id : 0);
        if (s.goods) out += "(" + std::to_string(s.first) + "," + std::to_string(s.second) + ")";
    }
    return out;
}

// Ids 1, 2 and 4 stay undefined after SetUp, so tests can define them or use them as unknown
// goods. The artifact section is the item section with another type.
class Goods : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            stateCatalog(catalog, {{"item", itemSection},
                                   {"equip", equipSection},
                                   {"artifact", withLine(itemSection, "type = status", "type = hide")}}));
        ASSERT_TRUE(items.load(catalog, "item", screen));
        ASSERT_TRUE(items.define(3, "potion", "Potion"));
        ASSERT_TRUE(items.define(5, "ether", "Ether"));
        ASSERT_TRUE(items.define(6, "elixir", "Elixir"));
        ASSERT_TRUE(items.define(7, "herb", "Herb"));
    }
    znTestHost host;
    znCatalog catalog;
    vqStateScreen screen{320, 240, 1};
    vqGoodsList items;
};

// Covers both ends of the id range, missing and empty strings, and lookup by name. An empty
// recorded key in a case means that define must succeed.
TEST_F(Goods, DefinitionsByIdWithTheirIcons) {
    const struct {
        int32_t id;
        const char* name;
        const char* text;
        const char* recorded;
    } cases[] = {{0, "none", "None", "gdsid:0"}, {8, "big", "Big", "gdsid:8"},
                 {-1, "neg", "Neg", "gdsid:-1"}, {2, "", "Blank", "gdsid:2"},
                 {2, nullptr, "No", "gdsid:2"},  {2, "mute", nullptr, "gdsid:2"},
                 {1, "coin", "Coin", ""}};
    // Ids 0, 8 and -1 fail on the range, since the table has 8 entries and 0 means no goods. The
    // three cases with id 2 fail on their strings alone.
    for (const auto& c : cases) {
        errorClear();
        EXPECT_EQ(items.define(c.id, c.name, c.text), *c.recorded == '\0') << c.id;
        EXPECT_EQ(recordedError(), c.recorded);
    }
    // Id 5 lies one icon right and one row down of id 0 with four icons a row.
    const znRectF icon = items.table[5].icon;
    EXPECT_EQ(icon.left, 16);
    EXPECT_EQ(icon.top, 16);
    EXPECT_EQ(icon.right, 32);
    EXPECT_EQ(items.table[2].icon.left, 32) << "every id knows its icon, defined or not";

    vqGoodsDef* found = nullptr;
    EXPECT_TRUE(items.find(found, "ether", false));
    EXPECT_EQ(found->id, 5);
    errorClear();
    // Without report a failed lookup must leave no error key, so callers can probe for a name
    // quietly.
    EXPECT_FALSE(items.find(found, "ghost", false));
    EXPECT_FALSE(errorRecorded());
    EXPECT_FALSE(items.find(found, "ghost", true));
    EXPECT_EQ(recordedError(), "invgds:ghost");
    errorClear();
    EXPECT_FALSE(items.find(found, nullptr, true));
    EXPECT_EQ(recordedError(), "invgds:no-na");
    errorClear();
    EXPECT_FALSE(items.find(found, "", true)) << "undefined entries have no name";
}

// The steps run in order on one bag, so each expected bag builds on the step before it. The first
// character picks the call: + adds by name, - removes by name, # adds by id.
TEST_F(Goods, BagOperations) {
    const struct {
        const char* step;
        bool ok;
        const char* bag;
        const char* recorded;
    } steps[] = {
        {"+potion", true, "3(1,1) 0 0 0", ""},
        {"+potion", true, "3(1,1) 0 0 0", ""}, // already held: no second slot
        {"+ghost", false, "3(1,1) 0 0 0", "invgds:ghost"},
        {"#4", false, "3(1,1) 0 0 0", "invgds:i4"}, // not defined
        {"#0", false, "3(1,1) 0 0 0", "invgds:i0"},
        {"#8", false, "3(1,1) 0 0 0", "invgds:i8"},
        {"#5", true, "3(1,1) 5(1,1) 0 0", ""},
        {"+elixir", true, "3(1,1) 5(1,1) 6(1,1) 0", ""},
        {"+herb", true, "3(1,1) 5(1,1) 6(1,1) 7(1,1)", ""},
        {"-ether", true, "3(1,1) 6(1,1) 7(1,1) 0", ""},
        {"-ether", true, "3(1,1) 6(1,1) 7(1,1) 0", ""}, // not held
        {"-ghost", false, "3(1,1) 6(1,1) 7(1,1) 0", "invgds:ghost"},
    };
    for (const auto& s : steps) {
        errorClear();
        // Skips the leading sign, leaving the name or the digits of the id.
        const std::string name = s.step + 1;
        bool ok = false;
        if (s.step[0] == '+') ok = items.addByName(name.c_str());
        if (s.step[0] == '-') ok = items.removeByName(name.c_str());
        if (s.step[0] == '#') ok = items.addById(std::stoi(name));
        EXPECT_EQ(ok, s.ok) << s.step;
        EXPECT_EQ(bag(items), s.bag) << s.step;
        EXPECT_EQ(recordedError(), s.recorded) << s.step;
    }
    EXPECT_TRUE(items.has(6));
    EXPECT_FALSE(items.has(5));
    items.clearBag();
    EXPECT_EQ(bag(items), "0 0 0 0");
}

TEST_F(Goods, RemovingShiftsTheLaterSlotsDown) {
    for (const char* name : {"potion", "ether", "elixir", "herb"}) ASSERT_TRUE(items.addByName(name));
    // Counters 10 to 13 make each slot recognisable, so a shift that moved the goods without their
    // counters would show.
    for (int16_t i = 0; i < 4; ++i) items.slots[i].first = static_cast<int16_t>(10 + i);
    items.removeAt(0);
    EXPECT_EQ(bag(items), "5(11,1) 6(12,1) 7(13,1) 0");
    // The freed slot at the end must lose its counters as well; the bag text shows none for an
    // empty slot, so they are checked directly.
    EXPECT_EQ(items.slots[3].first, 0);
    EXPECT_EQ(items.slots[3].second, 0);
    items.removeAt(2);
    EXPECT_EQ(bag(items), "5(11,1) 6(12,1) 0 0");
    // With a capacity of 4 the valid indexes are 0 to 3, so these two calls must change nothing.
    items.removeAt(4);
    items.removeAt(-1);
    EXPECT_EQ(bag(items), "5(11,1) 6(12,1) 0 0");
}

TEST_F(Goods, FullAtTheCapacityEvenWithMoreSlots) {
    // A record may leave fewer usable slots than the bag has.
    ASSERT_TRUE(readSlotFrom(items, writtenSlot(items).replace(1, 1, "\x03")));
    // Byte 1 of the stored form is the capacity. The list still has four slots, of which three are
    // usable now.
    EXPECT_EQ(items.capacity, 3);
    for (const char* name : {"potion", "ether", "elixir"}) ASSERT_TRUE(items.addByName(name));
    errorClear();
    EXPECT_FALSE(items.addByName("herb"));
    EXPECT_EQ(recordedError(), "gdsov");
    EXPECT_EQ(bag(items), "3(1,1) 5(1,1) 6(1,1)");
    EXPECT_TRUE(items.slots[3].goods == nullptr);
    // The shift has to stop at the capacity of 3, not at the slot count of 4.
    items.removeAt(0);
    EXPECT_EQ(bag(items), "5(1,1) 6(1,1) 0") << "the last usable slot empties";
}

TEST_F(Goods, EquipCounters) {
    vqGoodsList equip;
    ASSERT_TRUE(equip.load(catalog, "equip", screen));
    ASSERT_TRUE(equip.define(2, "sword", "Sword"));
    ASSERT_TRUE(setEquipCounters(equip, "sword", 4, -3));
    EXPECT_EQ(bag(equip), "2(4,-3) 0 0 0 0 0") << "put in when missing";
    // Equipment already held gets new counters in its own slot; a second entry must not appear.
    ASSERT_TRUE(setEquipCounters(equip, "sword", 5, 6));
    EXPECT_EQ(bag(equip), "2(5,6) 0 0 0 0 0");
    errorClear();
    EXPECT_FALSE(setEquipCounters(equip, "shield", 1, 1));
    EXPECT_EQ(recordedError(), "invgds:shield");
}

// Compares the written bytes with a form spelled out by hand, then reads them into a fresh list
// and writes them again, so both directions are tied to the same layout.
TEST_F(Goods, StoredFormIsTaggedSlots) {
    ASSERT_TRUE(items.addByName("potion"));
    ASSERT_TRUE(items.addByName("herb"));
    // Values whose two bytes differ show the byte order: 0x0102 is stored as 02 01, and -2 as FE
    // FF.
    items.slots[1].first = 0x0102;
    items.slots[1].second = -2;
    items.slots[1].reserved = 0x7E;
    items.reservedState = 0x1A5; // saved as its low byte
    // The length is given explicitly because the text contains zero bytes, which would otherwise
    // end it after the tag.
    const std::string empty("\x49\xC1\x40\x01\0\0\0\0\0\0", 10);
    const std::string expected =
        std::string("\x04\x04", 2) + std::string("\x49\xC1\x40\x01\x03\x01\0\x01\0\0", 10) +
        std::string("\x49\xC1\x40\x01\x07\x02\x01\xFE\xFF\x7E", 10) + empty + empty + std::string("\xA5", 1);
    EXPECT_EQ(writtenSlot(items), expected);
    EXPECT_EQ(expected.size(), 3u + 10u * 4u);

    vqGoodsList again;
    ASSERT_TRUE(again.load(catalog, "item", screen));
    ASSERT_TRUE(again.define(3, "potion", "Potion"));
    ASSERT_TRUE(readSlotFrom(again, expected));
    // 258 is 0x0102 read back. Id 7 is accepted although only id 3 is defined in this list.
    EXPECT_EQ(bag(again), "3(1,1) 7(258,-2) 0 0");
    EXPECT_EQ(again.slots[1].reserved, 0x7E);
    EXPECT_EQ(again.reservedState, 0xA5);
    EXPECT_EQ(writtenSlot(again), expected);
    // Herb (7) is held but not yet defined in this list: its icon, no name, no explanation.
    EXPECT_TRUE(again.has(7));
    EXPECT_FALSE(again.slots[1].goods->defined());
    std::string section;
    EXPECT_FALSE(again.explanationSection(1, section));
    EXPECT_TRUE(again.explanationSection(0, section));
    EXPECT_EQ(section, "potion-exp");
    EXPECT_FALSE(again.explanationSection(2, section)) << "an empty slot closes the talk window";
}

// Each damaged record must fail, record the expected key and leave the bag empty, whatever it held
// before.
TEST_F(Goods, RefusedRecordsLeaveTheBagEmpty) {
    ASSERT_TRUE(items.addByName("potion"));
    ASSERT_TRUE(items.addByName("herb"));
    // Bytes 0 and 1 are the counts and slot 0 starts at byte 2, so byte 6 is its id and byte 12
    // begins the tag of slot 1. The replacements below rely on these offsets.
    const std::string good = writtenSlot(items);
    const struct {
        std::string bytes;
        const char* recorded;
    } cases[] = {
        {std::string(good).replace(0, 1, "\x05"), "gdsnum:5/4"},
        {std::string(good).replace(0, 1, "\x84"), "gdsnum:132/4"},
        {std::string(good).replace(1, 1, "\x05"), "gdscap:5/4"},
        {std::string(good).replace(12, 1, "\x48"), ""}, // the second slot's tag
        {std::string(good).replace(6, 1, "\x08"), "gdsid:0x8"},
        {std::string(good).replace(6, 1, "\xFF"), "gdsid:0xFF"},
    };
    std::vector<std::pair<std::string, const char*>> all;
    for (const auto& c : cases) all.emplace_back(c.bytes, c.recorded);
    // Cuts the 43-byte record at each length from 0 to 42. Even the longest, which lacks only the
    // state byte, must be refused, and none of them records a key.
    for (size_t cut = 0; cut < good.size(); ++cut) all.emplace_back(good.substr(0, cut), "");
    for (const auto& [bytes, recorded] : all) {
        // Fills the bag again on each round; without this, an empty bag after the failed read
        // would prove nothing. It also needs the round before to have left a free slot.
        ASSERT_TRUE(items.addByName("elixir"));
        items.reservedState = 9;
        errorClear();
        EXPECT_FALSE(readSlotFrom(items, bytes)) << bytes.size() << " " << recorded;
        EXPECT_EQ(recordedError(), recorded) << bytes.size();
        EXPECT_EQ(bag(items), "0 0 0 0") << bytes.size() << " " << recorded;
        EXPECT_EQ(items.reservedState, 0);
    }
}

// The limits are tried one step outside: 257 and 0 for the table, 128 and 0 for the bag. Where a
// cell is missing or the cell format is wrong, the more specific key is expected to remain.
TEST_F(Goods, BrokenSectionsAreRefused) {
    const struct {
        std::string text;
        const char* recorded;
    } cases[] = {
        {withLine(itemSection, "table = 8", "table = 257"), "item.ini"},
        {withLine(itemSection, "table = 8", "table = 0"), "item.ini"},
        {withLine(itemSection, "bag = 4", "bag = 128"), "item.ini"},
        {withLine(itemSection, "bag = 4", "bag = 0"), "item.ini"},
        {withLine(itemSection, "icon_numx = 4", "icon_numx = 0"), "item.ini"},
        {withLine(itemSection, "pos = {left-bottom,4,4}\n", ""), "item.ini(pos)"},
        {withLine(equipSection, "icon-text", "text"), "gdslb:text"},
        {withLine(equipSection, "explain = {10,110,300,200}\n", ""), "item.ini(explain)"},
    };
    for (const auto& c : cases) {
        znCatalog other;
        ASSERT_TRUE(stateCatalog(other, {{"item", c.text}}));
        errorClear();
        vqGoodsList list;
        EXPECT_FALSE(list.load(other, "item", screen)) << c.recorded;
        EXPECT_EQ(recordedError(), c.recorded);
        EXPECT_EQ(list.slotCount, 0);
        // A list that failed to load has an empty table, so even id 1 is out of range.
        EXPECT_FALSE(list.addById(1));
    }
    // An unknown type such as grid is no error: the list loads and stays hidden, just as with
    // hide.
    const struct {
        const char* type;
        int32_t layout;
    } types[] = {
        {"hide", vqGoodsList::hidden}, {"grid", vqGoodsList::hidden}, {"status", vqGoodsList::status}};
    for (const auto& t : types) {
        znCatalog other;
        ASSERT_TRUE(stateCatalog(other, {{"item", withLine(itemSection, "status", t.type)}}));
        errorClear();
        vqGoodsList list;
        EXPECT_TRUE(list.load(other, "item", screen)) << t.type;
        EXPECT_EQ(list.layout, t.layout) << t.type;
        EXPECT_FALSE(errorRecorded()) << t.type;
    }
    vqGoodsList artifacts;
    // A stretch of 2 turns the 16 x 16 icon into 32 x 32, so id 5, one column to the right, starts
    // at 32 instead of 16.
    ASSERT_TRUE(artifacts.load(catalog, "artifact", {320, 240, 2}));
    EXPECT_EQ(artifacts.iconRect.right, 32) << "the icon rectangle is scaled by the stretch";
    EXPECT_EQ(artifacts.table[5].icon.left, 32);
}

TEST_F(Goods, StatusRow) {
    EXPECT_TRUE(items.planStatus().icons.empty()) << "an empty bag draws nothing";
    ASSERT_TRUE(items.addByName("ether"));
    ASSERT_TRUE(items.addByName("herb"));
    ASSERT_TRUE(items.addByName("potion"));
    // Removing ether moves herb and potion down. The row must follow the slot order, herb before
    // potion, although potion has the lower id.
    items.removeAt(0);
    const vqGoodsStatusPlan plan = items.planStatus();
    ASSERT_EQ(plan.icons.size(), 2u);
    // Two icons of 16 and one margin of 2 make 34. Anchored at left-bottom with offsets of 4, the
    // row starts at 4 and its top is 240 - 4 - 16 = 220.
    EXPECT_EQ(plan.row.width(), 2 * 16 + 2);
    EXPECT_EQ(plan.row.left, 4);
    EXPECT_EQ(plan.row.top, 240 - 4 - 16);
    EXPECT_EQ(plan.icons[0].goods->name, "herb");
    EXPECT_EQ(plan.icons[0].x, 4);
    EXPECT_EQ(plan.icons[1].goods->name, "potion");
    EXPECT_EQ(plan.icons[1].x, 4 + 18);
    EXPECT_EQ(plan.icons[1].y, 220);
}

TEST_F(Goods, ListboxCellsAndWhatTheyShow) {
    vqGoodsList equip;
    ASSERT_TRUE(equip.load(catalog, "equip", screen));
    // Pitch 60 + 2 x 4; the list is 140 wide: two cells a row.
    const std::vector<znRectF> cells = equip.listboxCells(4);
    ASSERT_EQ(cells.size(), 6u);
    // The second column starts at 4 + 68 = 72, and each new row lies 20 lower. There is no gap
    // between rows, as the padding applies to columns only.
    const float corners[6][2] = {{4, 0}, {72, 0}, {4, 20}, {72, 20}, {4, 40}, {72, 40}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cells[i].left, corners[i][0]) << i;
        EXPECT_EQ(cells[i].top, corners[i][1]) << i;
        EXPECT_EQ(cells[i].width(), 60) << i;
        EXPECT_EQ(cells[i].height(), 20) << i;
    }
    // A pitch of 0 (or less), or a list narrower than a cell: one cell a row.
    const struct { float cellWidth, padding, listRight; } narrow[] = {{0, 0, 150}, {-8, 0, 150}, {60, 4, 40}};
    for (const auto& n : narrow) {
        vqGoodsList list;
        ASSERT_TRUE(list.load(catalog, "equip", screen));
        list.cellWidth = n.cellWidth;
        list.listRect.right = n.listRight;
        const std::vector<znRectF> column = list.listboxCells(n.padding);
        for (size_t i = 0; i < column.size(); ++i) {
            EXPECT_EQ(column[i].left, n.padding) << i;
            EXPECT_EQ(column[i].top, 20.0f * static_cast<float>(i)) << i;
        }
    }

    ASSERT_TRUE(equip.define(2, "sword", "Sword"));
    ASSERT_TRUE(equip.addByName("sword"));
    // Id 6 is undefined in this list, and slot 1 stays empty, so the plan has to skip a slot and
    // still use the cell of slot 2.
    equip.slots[2].goods = &equip.table[6]; // read back before its definition
    const std::vector<vqGoodsCellPlan> plan = equip.planListbox(cells, 10, 4, 8);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].iconX, 4 + 10);
    // The cell top 0 plus the list top 20, less the scroll of 10.
    EXPECT_EQ(plan[0].iconY, 0 + 20 - 10);
    EXPECT_TRUE(plan[0].hasText);
    // The text starts after the icon of 16 and a padding of 4. Vertically, half the icon less half
    // the font cell of 8 puts it 4 below the icon top, at 14.
    EXPECT_EQ(plan[0].textX, 14 + 16 + 4);
    EXPECT_EQ(plan[0].textY, 10 + 8 - 4);
    // Slot 2 opens the second row, so this entry returns to the left column and lies 20 lower than
    // the first.
    EXPECT_EQ(plan[1].iconX, 4 + 10);
    EXPECT_EQ(plan[1].iconY, 20 + 20 - 10);
    EXPECT_FALSE(plan[1].hasText) << "icon only";
}

// Each case is a single call. From 38 toward 40 the remaining 2 is less than the step of 6, so the
// scroll lands on 40 without passing it; from 50 toward 10 it moves up by 6 to 44. The cell 20 to
// 40 is already inside the view at scroll 10, which therefore stays.
TEST(GoodsScroll, TowardTheCursorCellByAtMostOneStep) {
    const struct {
        float scroll, start, end, size, step, expected;
    } cases[] = {
        {0, 100, 120, 80, 6, 6}, {0, 100, 120, 80, -1, 40}, {38, 100, 120, 80, 6, 40},
        {50, 10, 30, 80, 6, 44}, {50, 10, 30, 80, -1, 10},  {10, 20, 40, 80, 6, 10},
        {0, 0, 100, 80, -1, 20},
    };
    for (const auto& c : cases) {
        float scroll = c.scroll;
        scrollToward(scroll, c.start, c.end, c.size, c.step);
        EXPECT_EQ(scroll, c.expected) << c.scroll << " " << c.start << " " << c.step;
    }
}

} // namespace
