// The stopwatch: its text, its blinking, the ticks and the reset, what it draws in font1, and its
// 8 bytes in a save record.
#include "field/hud/stopwatch.h"

#include "game/save/memory_records.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returning a std::string copies the characters out of the local buffer, so cases can compare
// contents after it is gone.
std::string shown(uint32_t value) {
    vqStopwatch watch;
    watch.value = value;
    char text[vqStopwatch::textSize];
    watch.text(text);
    return text;
}

TEST(Stopwatch, TextIsMinutesSecondsAndHundredths) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0, "00'00\"00"},
        {1, "00'00\"01"},  // 100 / 60
        {59, "00'00\"98"}, // 5900 / 60
        {60, "00'01\"00"},
        {3599, "00'59\"98"},
        {3725, "01'02\"08"}, // 3725 = 3600 + 2 x 60 + 5; 500 / 60
        {360000, "100'00\"00"},
        {4294967295u, "1193046'28\"25"}, // read as unsigned: 1193046 x 3600 + 28 x 60 + 15
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.value), c.text) << c.value;
}

TEST(Stopwatch, TicksBlinkAndReset) {
    vqStopwatch watch;
    EXPECT_EQ(watch.step, 1);
    EXPECT_EQ(watch.defaultWord, 610);
    EXPECT_EQ(watch.firstWord, 0);
    EXPECT_EQ(watch.secondWord, 0);
    // Stopped, it is hidden while the tick count mod 15 is 0..3.
    std::string seen;
    // visible() is read before tick(), so character i stands for tick count i: 0 to 3 hidden, 4 to
    // 14 shown, then 15 starts the next period.
    for (int32_t i = 0; i < 31; ++i) {
        seen += watch.visible() ? '+' : '-';
        watch.tick();
    }
    EXPECT_EQ(seen, "----+++++++++++----+++++++++++-");
    EXPECT_EQ(watch.value, 0u) << "a stopped stopwatch does not count";
    EXPECT_EQ(watch.ticks, 31u);

    watch.start();
    watch.step = 3;
    // 15 mod 15 is 0, a hidden phase for a stopped stopwatch, so only the running flag can make it
    // visible here.
    watch.ticks = 15;
    EXPECT_TRUE(watch.visible()) << "a running one always shows";
    // Four ticks with a step of 3 add 12.
    for (int32_t i = 0; i < 4; ++i) watch.tick();
    EXPECT_EQ(watch.value, 12u);
    // 0x100 is not zero as a whole, but its low byte is, so the tick below must leave the value at
    // 12.
    watch.running = 0x100;
    EXPECT_FALSE(watch.isRunning()) << "the flag is tested by its low byte";
    watch.tick();
    EXPECT_EQ(watch.value, 12u);
    // start() stores 1 over the 0x100, so the next tick counts again and 0xFFFFFFFF + 1 wraps to
    // 0.
    watch.start();
    watch.value = 0xFFFFFFFFu;
    watch.step = 1;
    watch.tick();
    EXPECT_EQ(watch.value, 0u) << "the count wraps as unsigned";

    // The last tick left the value at 0, so it needs a new one for the reset to clear; the flag
    // and the tick count are already non-zero.
    watch.value = 99;
    watch.firstWord = 5;
    watch.secondWord = 6;
    watch.reset();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.value, 0u);
    EXPECT_EQ(watch.ticks, 0u);
    EXPECT_EQ(watch.secondWord, 0);
    EXPECT_EQ(watch.firstWord, 5) << "the step, the default and the first word stay";
    EXPECT_EQ(watch.step, 1);
    EXPECT_EQ(watch.defaultWord, 610);
}

TEST(Stopwatch, DrawsRightAlignedInFont1WhileVisible) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    const int32_t slot = ui.draw.area(ui.font1.area)->slot;
    vqStopwatch watch;
    watch.value = 3725;
    // Stopped, so the tick count decides: 2 is still in the hidden part and 4 is the first shown
    // count.
    watch.ticks = 2;
    ui.resetQueues();
    watch.draw(&ui.font1, 316, 230);
    EXPECT_EQ(ui.queued(slot), 0) << "hidden at tick 2";
    watch.ticks = 4;
    watch.draw(&ui.font1, 316, 230);
    const auto glyphs = ui.queue(slot);
    // Eight glyphs of 8 pixels take 64, so the text runs from 252 to 316.
    ASSERT_EQ(glyphs.size(), 8u) << "01'02\"08";
    // font1's cells are 8 wide with no spacing: the text ends at x.
    EXPECT_EQ(glyphs.front().destination.left, 316 - 8 * 8);
    EXPECT_EQ(glyphs.back().destination.right, 316);
    EXPECT_EQ(glyphs.front().destination.top, 230);
    const vqFontCell* zero = ui.font1.find('0');
    ASSERT_NE(zero, nullptr);
    // A glyph's source left is its cell column times the cell width of 8, plus the x of font1's
    // area.
    EXPECT_EQ(glyphs.front().source.left, ui.font1.find('0')->column * 8 + ui.draw.area(ui.font1.area)->x);
    // Index 2 is the minute mark, after the digits 0 and 1.
    EXPECT_EQ(glyphs[2].source.left, ui.font1.find('\'')->column * 8 + ui.draw.area(ui.font1.area)->x);
}

// The slot: first kept word, then second, 4 bytes each, little-endian.
TEST(StopwatchSlot, WordsRoundTripAndAShortRecordGivesTheDefaults) {
    vqMemoryRecords records;
    vqStopwatch watch;
    // Four different bytes show the order in the record, and -2 shows that the sign survives as FE
    // FF FF FF.
    watch.firstWord = 0x01020304;
    watch.secondWord = -2;
    ASSERT_TRUE(records.openWrite("slot"));
    ASSERT_TRUE(watch.writeSlot(records));
    ASSERT_TRUE(records.close());
    EXPECT_EQ(records.records["slot"], std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));

    // The strings give their length because a literal with zero bytes would otherwise end at the
    // first one. The saved default is 0x62 + 0x02 x 256 = 98 + 512 = 610.
    const struct {
        const char* what;
        std::string bytes;
        bool reads;
        int32_t first, second;
    } cases[] = {
        {"8 bytes", std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8), true, 0x01020304, -2},
        {"the default as saved", std::string("\x62\x02\0\0\0\0\0\0", 8), true, 610, 0},
        {"more bytes follow", std::string("\x09\0\0\0\x07\0\0\0\x55", 9), true, 9, 7},
        {"ends after 4 bytes", std::string("\x09\0\0\0", 4), false, 610, 0},
        {"ends after 6 bytes", std::string("\x09\0\0\0\x07\0", 6), false, 610, 0},
        {"empty", "", false, 610, 0},
    };
    for (const auto& c : cases) {
        records.records["slot"] = c.bytes;
        vqStopwatch read;
        // 77 and 78 match no expected result, so a word that readSlot() leaves untouched fails its
        // case.
        read.firstWord = 77;
        read.secondWord = 78;
        ASSERT_TRUE(records.openRead("slot"));
        EXPECT_EQ(read.readSlot(records), c.reads) << c.what;
        records.close();
        EXPECT_EQ(read.firstWord, c.first) << c.what;
        EXPECT_EQ(read.secondWord, c.second) << c.what;
    }

    vqStopwatch unopened;
    unopened.firstWord = 1;
    EXPECT_FALSE(unopened.readSlot(records)) << "no record open";
    EXPECT_EQ(unopened.firstWord, 610);

    // A write that fails makes the slot fail (and the record is not committed).
    records.records.clear();
    // The records were emptied just before, so a count of 0 at the end shows that this attempt
    // stored nothing.
    ASSERT_TRUE(records.openWrite("slot"));
    records.failWriteIn = 2;
    EXPECT_FALSE(watch.writeSlot(records));
    EXPECT_FALSE(records.close());
    EXPECT_EQ(records.records.count("slot"), 0u);
}

} // namespace
