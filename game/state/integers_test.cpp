/*
 * Checks the counters against a small four-row section and against tables built by hand: clamping,
 * linked maximums, error messages, displays, refused sections and the stored bytes. The fixture
 * loads the section afresh for each test, and several tests rely on its row order and exact text.
 * Tests that need odd limits or a full table make their own object and set its capacity directly.
 * Error checks clear the recorded message first, because an earlier one would otherwise be seen.
 */
#include "game/state/integers.h"

#include "game/save/memory_records.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Each numbered row reads name, minimum, initial, maximum. The broken-section test replaces pieces
// of this text literally, so a change in spelling or spacing here has to be repeated there.
const char* const integerSection = "int_num = 4\n"
                                   "int00 = coins = 0 = 0 = 9999\n"
                                   "int00type = icon-number\n"
                                   "int00layer = status\n"
                                   "int00pos = {left-top,8,6}\n"
                                   "int00icon = {0,0,16,12}\n"
                                   "int00nmbr = {0,16,8,28}\n"
                                   "int01 = hp = 0 = 5 = 10\n"
                                   "int01type = icon-frame\n"
                                   "int01layer = camp\n"
                                   "int01pos = {right-top,4,2}\n"
                                   "int01icon = {16,0,32,16}\n"
                                   "int02 = mpc_life = 0 = 3 = 99\n"
                                   "int02type = hide\n"
                                   "int03 = mpc_lifm = 1 = 5 = 99\n"
                                   "int03type = hide\n";

// Gives each test a freshly loaded table. A failed assertion in SetUp keeps the test body from
// running on a table that did not load.
class Integers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stateCatalog(catalog, {{"integer", integerSection}}));
        ASSERT_TRUE(integers.load(catalog, screen));
    }
    int32_t value(const char* name) {
        // Lies outside the limits of every integer in the section, so a failed lookup cannot pass
        // for a real value.
        int32_t v = -12345;
        EXPECT_TRUE(integers.get(&v, name)) << name;
        return v;
    }

    znTestHost host;
    znCatalog catalog;
    // A stretch other than 1 is needed to tell scaled rectangles from unscaled ones.
    vqStateScreen screen{320, 240, 2};
    vqIntegers integers;
};

TEST_F(Integers, ClampingKeepsEveryValueInItsLimits) {
    vqIntegers own;
    // Without load() the capacity is 0 and every add() would be refused.
    own.capacity = 8;
    ASSERT_TRUE(own.add("plain", -5, 0, 5));
    // Limits that cross: any value is first raised to at least 10 and then cut to 5.
    ASSERT_TRUE(own.add("crossed", 10, 0, 5));
    ASSERT_TRUE(own.add("wide", INT32_MIN, 0, INT32_MAX));
    ASSERT_TRUE(own.add("above", 3, 4, 9));
    ASSERT_TRUE(own.add("below", -5, -2, -1));
    const struct {
        const char* name;
        bool add;
        int32_t start, change, expected;
    } cases[] = {
        {"plain", false, 0, -6, -5},
        {"plain", false, 0, 6, 5},
        {"plain", false, 0, 3, 3},
        {"crossed", false, 0, 7, 5}, // the maximum wins when the limits cross
        {"crossed", false, 0, 20, 5},
        {"wide", true, INT32_MAX - 1, 10, INT32_MAX}, // the sum is taken in 64 bits
        {"wide", true, INT32_MIN + 1, -10, INT32_MIN},
        {"wide", true, 5, INT32_MIN, INT32_MIN + 5},
        {"plain", true, 4, INT32_MAX, 5},
        {"plain", true, -4, INT32_MIN, -5},
    };
    for (const auto& c : cases) {
        // The start is clamped as well, so "crossed" begins at 5 rather than 0. The "wide" starts
        // lie next to the int32 ends, where a 32-bit sum would overflow: 2147483646 + 10.
        ASSERT_TRUE(own.set(c.name, c.start));
        ASSERT_TRUE(c.add ? own.addTo(c.name, c.change) : own.set(c.name, c.change));
        int32_t v = 0;
        own.get(&v, c.name);
        EXPECT_EQ(v, c.expected) << c.name << " " << c.start << " " << c.change;
    }
    // Zero is outside the limits of three of these: "above" (3 to 9) rises to 3, "below" (-5 to
    // -1) drops to -1, and "crossed" goes to 10 and then 5.
    own.zeroAll();
    int32_t v = 0;
    EXPECT_TRUE(own.get(&v, "above") && v == 3);
    EXPECT_TRUE(own.get(&v, "below") && v == -1);
    EXPECT_TRUE(own.get(&v, "plain") && v == 0);
    EXPECT_TRUE(own.get(&v, "crossed") && v == 5);
    own.resetToInitial();
    EXPECT_TRUE(own.get(&v, "crossed") && v == 0) << "back to the initial value, unclamped";
    // Index 4 is "below", the last of five, and -9 is clamped to -5. Index 5 equals the count and
    // is the first one past the end.
    EXPECT_TRUE(own.setAt(4, -9));
    EXPECT_TRUE(own.get(&v, "below") && v == -5);
    EXPECT_FALSE(own.setAt(5, 1));
    EXPECT_FALSE(own.setAt(-1, 1));
}

TEST_F(Integers, TheLifeFollowsItsLinkedMaximum) {
    ASSERT_TRUE(integers.linkMaximum("mpc_life", "mpc_lifm"));
    // The integer's own maximum of 99 would let this through; the linked value, initially 5, is
    // what cuts it.
    integers.set("mpc_life", 99);
    EXPECT_EQ(value("mpc_life"), 5);
    integers.set("mpc_lifm", 8);
    EXPECT_EQ(value("mpc_life"), 5) << "only the next change sees the new ceiling";
    // 5 + 10 gives 15, now cut to the raised ceiling of 8.
    integers.addTo("mpc_life", 10);
    EXPECT_EQ(value("mpc_life"), 8);
    // Lowering the ceiling leaves the life above it until the life itself is changed.
    integers.set("mpc_lifm", 2);
    EXPECT_EQ(value("mpc_life"), 8);
    // Adding 0 still runs the clamp, which brings 8 down to 2.
    integers.addTo("mpc_life", 0);
    EXPECT_EQ(value("mpc_life"), 2);
    EXPECT_FALSE(integers.linkMaximum("mpc_life", "nothing"));
}

TEST_F(Integers, LookupsAndAdditionsRecordWhatWentWrong) {
    vqIntegers own;
    own.capacity = 2;
    // One character over the limit of 31.
    const std::string longName(32, 'n');
    const struct {
        const char* name;
        bool ok;
        const char* recorded;
    } adds[] = {{"first", true, ""},
                {"first", false, "int-ext:first"},
                {longName.c_str(), false, "int-ov:nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
                {"", false, "int-ov:"},
                {nullptr, false, "int-ov:"},
                {"second", true, ""},
                {"third", false, "int-ov:third"}};
    // The order of the rows matters: the duplicate and the bad names come while one place is still
    // free, so their own checks are reached, and "third" comes after "second" has filled the
    // table.
    for (const auto& c : adds) {
        errorClear();
        EXPECT_EQ(own.add(c.name, 0, 0, 1), c.ok) << (c.name ? c.name : "(none)");
        EXPECT_EQ(recordedError(), c.recorded) << (c.name ? c.name : "(none)");
    }
    EXPECT_EQ(own.count(), 2);
    // A name of 31 letters is acceptable in itself, so only the full table can refuse it.
    EXPECT_TRUE(own.add(std::string(31, 'a').c_str(), 0, 0, 1) == false) << "full";

    errorClear();
    vqInteger* found = nullptr;
    EXPECT_FALSE(integers.find("ghost", found));
    EXPECT_EQ(recordedError(), "int-nf:ghost");
    errorClear();
    int32_t index = -1;
    EXPECT_FALSE(integers.indexOf("ghost", index));
    EXPECT_EQ(recordedError(), "intget:ghost");
    EXPECT_TRUE(integers.indexOf("mpc_life", index));
    // The position in the section's order, counted from 0.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(integers.set("ghost", 1));
    EXPECT_FALSE(integers.addTo("ghost", 1));
    EXPECT_TRUE(integers.exists("hp"));
    // A null destination is allowed and makes get() a plain test of presence.
    EXPECT_TRUE(integers.get(nullptr, "hp"));
}

TEST_F(Integers, SectionGivesTheDisplays) {
    EXPECT_EQ(integers.iconArea, 31);
    EXPECT_EQ(integers.count(), 4);
    EXPECT_EQ(value("hp"), 5) << "starts at its initial value";
    const vqNumberView& coins = integers.items[0]->view;
    EXPECT_EQ(coins.kind, vqNumberView::digitSprites);
    EXPECT_EQ(coins.layer, vqIntegers::layerStatus);
    EXPECT_EQ(coins.anchor.kind, 1);
    EXPECT_EQ(coins.anchor.x, 8);
    EXPECT_EQ(coins.anchor.containerWidth, 320);
    // The section gives the icon as {0,0,16,12}; times 2 that ends at 32 and 24.
    EXPECT_EQ(coins.icon.right, 32) << "icons are scaled by the stretch";
    EXPECT_EQ(coins.icon.bottom, 24);
    ASSERT_TRUE(coins.counter);
    // The digit cell {0,16,8,28} keeps its own size: the top stays 16, and the advance equals its
    // width of 8.
    EXPECT_EQ(coins.counter->digitCell.top, 16);
    EXPECT_EQ(coins.counter->advance, 8);
    const vqNumberView& hp = integers.items[1]->view;
    EXPECT_EQ(hp.kind, vqNumberView::text);
    EXPECT_EQ(hp.layer, vqIntegers::layerCamp);
    EXPECT_EQ(hp.anchor.kind, 2);
    // A hidden integer never reaches the calls that set a text or digit mode, so its kind and
    // layer keep their starting values.
    EXPECT_EQ(integers.items[2]->view.kind, vqNumberView::none);
    EXPECT_EQ(integers.items[3]->view.layer, 0);
}

TEST_F(Integers, BrokenSectionsAreRefused) {
    // Each case changes one thing in the good section. A count of 256 is one above the limit, a
    // count of 5 asks for a row int04 that does not exist, and dropping "= 9999" leaves row int00
    // without its fourth cell.
    const struct {
        std::string text;
        const char* recorded;
    } cases[] = {
        {withLine(integerSection, "int_num = 4", "int_num = 256"), "inv-int"},
        {withLine(integerSection, "int_num = 4", "int_num = -1"), "inv-int"},
        {withLine(integerSection, "int_num = 4", "int_num = 5"), "integer.ini(int04)"},
        {withLine(integerSection, "int01layer = camp", "int01layer = top"), "intt:top"},
        {withLine(integerSection, "int01type = icon-frame", "int01type = big"), "intu:big"},
        {withLine(integerSection, "= 0 = 0 = 9999", "= 0 = 0"), "integer.ini(int00)4"},
        {withLine(integerSection, "int00nmbr = {0,16,8,28}\n", ""), "integer.ini(int00nmbr)"},
        {withLine(integerSection, "int01icon = {16,0,32,16}", "int01icon = 16,0,32,16"), "ana:16,0,32,16"},
        {withLine(integerSection, "int01 = hp", "int01 = coins"), "int-ext:coins"},
    };
    for (const auto& c : cases) {
        znCatalog other;
        ASSERT_TRUE(stateCatalog(other, {{"integer", c.text}}));
        errorClear();
        vqIntegers own;
        EXPECT_FALSE(own.load(other, screen)) << c.recorded;
        EXPECT_EQ(recordedError(), c.recorded);
        // Holds also where earlier rows were good: with the layer "top", both coins and hp had
        // been added before the failure.
        EXPECT_EQ(own.count(), 0);
    }
    // A hidden integer needs no layer, position or icon.
    znCatalog other;
    ASSERT_TRUE(stateCatalog(other, {{"integer", "int_num = 1\nint00 = x = 0 = 0 = 1\nint00type = hide\n"}}));
    vqIntegers own;
    EXPECT_TRUE(own.load(other, screen));
}

TEST_F(Integers, StoredFormIsNamesAndValuesInTableOrder) {
    // 0x0102 has two different bytes, so the stored 02 01 shows that the low byte comes first.
    integers.set("coins", 0x0102);
    integers.set("hp", 7);
    integers.set("mpc_life", 0);
    integers.set("mpc_lifm", 99);
    // The length is given because the bytes contain zeros: 1 for the count, then 10, 7, 13 and 13
    // for the entries, 44 in all. "\x05" stands apart from "coins" since the c would otherwise be
    // taken as a hex digit.
    EXPECT_EQ(writtenSlot(integers), std::string("\x04"
                                                 "\x05"
                                                 "coins\x02\x01\0\0"
                                                 "\x02"
                                                 "hp\x07\0\0\0"
                                                 "\x08"
                                                 "mpc_life\0\0\0\0"
                                                 "\x08"
                                                 "mpc_lifm\x63\0\0\0",
                                                 44));
    const std::string bytes = writtenSlot(integers);
    // Clears the values so that those seen after the read must come from the bytes.
    integers.zeroAll();
    ASSERT_TRUE(readSlotFrom(integers, bytes));
    EXPECT_EQ(value("coins"), 0x0102);
    EXPECT_EQ(value("hp"), 7);
    EXPECT_EQ(value("mpc_lifm"), 99);

    // Written in another order and leaving some out: those read are set by name, the rest zeroed.
    ASSERT_TRUE(readSlotFrom(integers, std::string("\x02\x02hp\x09\0\0\0\x05"
                                                   "coins\x2A\0\0\0",
                                                   18)));
    EXPECT_EQ(value("coins"), 42);
    EXPECT_EQ(value("hp"), 9);
    EXPECT_EQ(value("mpc_life"), 0);
    EXPECT_EQ(value("mpc_lifm"), 1) << "zero, clamped to its minimum";
    // A count of zero is a valid record and simply zeroes the table.
    ASSERT_TRUE(readSlotFrom(integers, std::string("\x00", 1)));
    EXPECT_EQ(value("coins"), 0);
}

TEST_F(Integers, RefusedRecordsZeroThenKeepWhatCameBefore) {
    // One count byte, ten for coins and seven for hp.
    const std::string good("\x02\x05"
                           "coins\x07\0\0\0\x02hp\x09\0\0\0",
                           18);
    // The second and third records carry name lengths of 0 and 32, just outside 1 to 31. The last
    // stores 80 for hp, which is cut to its maximum of 10.
    const struct {
        std::string bytes;
        const char* recorded;
        int32_t coins, hp;
    } cases[] = {
        {std::string("\x05", 1), "inv-int", 0, 0}, // more than the four integers
        {std::string("\x01\x00", 2), "inv-int", 0, 0},
        {std::string("\x01\x20") + std::string(32, 'a') + std::string(4, '\0'), "inv-int", 0, 0},
        {std::string("\x02\x05"
                     "coins\x07\0\0\0\x05"
                     "ghost\x01\0\0\0",
                     21),
         "int-nf:ghost", 7, 0},
        {std::string("\x01\x02hp\x50\0\0\0", 8), "", 0, 10}, // clamped, not refused
    };
    for (const auto& c : cases) {
        // Values unlike the expected ones, so that a read which failed to zero them first would
        // show.
        integers.set("coins", 500);
        integers.set("hp", 3);
        errorClear();
        EXPECT_EQ(readSlotFrom(integers, c.bytes), *c.recorded == '\0') << c.recorded;
        // For "ghost" the lookup's message is expected to remain, although readSlot() goes on to
        // report "inv-int".
        EXPECT_EQ(recordedError(), c.recorded);
        EXPECT_EQ(value("coins"), c.coins) << c.recorded;
        EXPECT_EQ(value("hp"), c.hp) << c.recorded;
    }
    // Tries every proper prefix of the good record; the full length is left out because it would
    // be accepted.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        integers.set("coins", 500);
        errorClear();
        EXPECT_FALSE(readSlotFrom(integers, good.substr(0, cut))) << cut;
        EXPECT_EQ(recordedError(), "inv-int") << cut;
        // The coins entry ends at byte 11, so from that cut on its value has been taken. The hp
        // entry needs all 18 bytes and is never complete here.
        EXPECT_EQ(value("coins"), cut >= 11 ? 7 : 0) << cut;
        EXPECT_EQ(value("hp"), 0) << cut;
    }
}

} // namespace
