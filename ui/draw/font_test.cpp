#include "ui/draw/font.h"

#include "engine/data/error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// A font section with distinct advances so every class shows: byte 5, narrow 2, wide 9, digit 6,
// cell 12 x 14, spacing 1 x 3.
const char* const classSection =
    "grid_w = 12\ngrid_h = 14\nw_byte = 5\nw_ilI = 2\nw_mwMW = 9\nw_nmbr = 6\n"
    "intvlx = 1\nintvly = 3\nclmn_pad = 0\nfrm_padx = 0\nstretch = 1\npng-w = 48\n";

uint32_t code(const char* utf8) {
    uint32_t c = 0;
    for (const char* p = utf8; *p; ++p) c = (c << 8) | static_cast<uint8_t>(*p);
    return c;
}

TEST(Font, CharacterClasses) {
    znUiFixture ui({.entries = {{"system", "classes", "ini", classSection}}});
    ASSERT_TRUE(ui.ready) << ui.failure;
    vqFont f;
    ASSERT_TRUE(f.load(ui.catalog, "classes", &ui.draw, 37));
    const struct {
        const char* text;
        int32_t advance;
    } cases[] = {
        {"$", 12},
        {"I", 2},
        {"i", 2},
        {"l", 2},
        {"M", 9},
        {"W", 9},
        {"m", 9},
        {"w", 9},
        {"0", 6},
        {"9", 6},
        {"a", 5},
        {" ", 5},
        {"~", 5},
        {"\x7F", 5},
        {"\xC3\x97", 12},     // U+00D7, the multiplication sign
        {"\xC3\xA9", 5},      // U+00E9: below U+0410
        {"\xD0\x80", 5},      // U+0400
        {"\xD0\x94", 9},      // U+0414, Cyrillic
        {"\xE1\xBA\x9E", 9},  // U+1E9E, the last of the wide range
        {"\xE1\xBA\xA0", 12}, // U+1EA0
        {"\xEF\xBD\xB1", 5},  // U+FF71, halfwidth katakana
        {"\xEF\xBD\xA0", 12}, // U+FF60, just before the halfwidth forms
        {"\xE6\xBC\xA2", 12}, // a kanji
        {"\xE3\x81\x82", 12}, // a kana
    };
    for (const auto& c : cases) EXPECT_EQ(f.charWidth(code(c.text)), c.advance) << c.text;
    // W, i and 1: wide + narrow + digit + three spacings.
    EXPECT_EQ(f.textWidth("Wi1"), 9 + 2 + 6 + 3);
    EXPECT_EQ(f.textWidth(""), 0);
    EXPECT_EQ(f.textWidth("a\xC3"), -1) << "invalid UTF-8";
}

TEST(Font, CharacterTableLayouts) {
    znUiFixture ui({.entries = {{"system", "classes", "ini", classSection}}});
    ASSERT_TRUE(ui.ready);
    vqFont f;
    ASSERT_TRUE(f.load(ui.catalog, "classes", &ui.draw, 37));
    const struct {
        std::string table;
        std::vector<vqFontCell> cells;
    } cases[] = {
        {"AB CD", {{'A', 0, 0}, {'B', 1, 0}, {'C', 3, 0}, {'D', 4, 0}}},
        {"A\r\nB", {{'A', 0, 0}, {'B', 0, 1}}},                          // CR LF advances the row once
        {"A\rB\nC", {{'A', 0, 0}, {'B', 0, 1}, {'C', 0, 2}}},            // CR and LF alone each start a row
        {"\xEF\xBB\xBF A\xE3\x81\x82", {{'A', 1, 0}, {0xE38182, 2, 0}}}, // byte-order mark skipped
        {std::string("AB\0CD", 5), {{'A', 0, 0}, {'B', 1, 0}}},          // NUL ends the text
        {"\n\nZ", {{'Z', 0, 2}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.parseTable(c.table.data(), static_cast<int32_t>(c.table.size()))) << c.table;
        ASSERT_EQ(f.cellCount, static_cast<int32_t>(c.cells.size())) << c.table;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(f.cells[i].code, c.cells[i].code) << c.table;
            EXPECT_EQ(f.cells[i].column, c.cells[i].column) << c.table;
            EXPECT_EQ(f.cells[i].row, c.cells[i].row) << c.table;
        }
    }
    EXPECT_FALSE(f.parseTable("A\xFF", 2)) << "invalid UTF-8";
    EXPECT_EQ(f.cellCount, 0);
    // Two entries of one code: the first is found, as a walk of the table would.
    ASSERT_TRUE(f.parseTable("QxQ", 3));
    EXPECT_EQ(f.find('Q')->column, 0);
    EXPECT_EQ(f.find('z'), nullptr);
}

TEST(Font, DrawsCellsWithAlignmentsAndWrapsLongRows) {
    znUiFixture ui({.entries = {{"system", "classes", "ini", classSection}}});
    ASSERT_TRUE(ui.ready);
    vqFont f;
    ASSERT_TRUE(f.load(ui.catalog, "classes", &ui.draw, 37));
    EXPECT_EQ(f.columnsPerRow, 4) << "png-w 48 / 12";
    // F sits at column 5 of row 1: drawn from column 5 mod 4 = 1 of that row.
    ASSERT_TRUE(f.parseTable("AB\nabcdeF", 9));
    ui.resetQueues();
    const struct {
        int32_t align;
        float x;
        float firstLeft;
    } cases[] = {{alignLeft, 100, 100}, {alignRight, 100, 100 - 12}, {alignCentre, 100, 100 - 6}};
    for (const auto& c : cases) {
        ui.resetQueues();
        // "AF": A (byte 5 + 1) and F (byte 5 + 1): width 12.
        EXPECT_EQ(f.drawText(c.x, 7.9f, c.align, 1.0f, nullptr, "AF"), c.firstLeft + 12);
        const auto q = ui.queue(textureDialog);
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].destination.left, c.firstLeft);
        EXPECT_EQ(q[0].destination.top, 7);
        EXPECT_EQ(q[0].source.left, 0);
        EXPECT_EQ(q[1].destination.left, c.firstLeft + 6);
        EXPECT_EQ(q[1].source.left, 12) << "column 5 wraps to 1";
        EXPECT_EQ(q[1].source.top, 14);
    }
    // A blank draws nothing; an unknown character draws cell (0, 0) and advances by the byte width.
    ui.resetQueues();
    EXPECT_EQ(f.drawChar(0, 0, ' ', 1, nullptr), 5);
    EXPECT_EQ(ui.queued(textureDialog), 0);
    EXPECT_EQ(f.drawChar(0, 0, code("\xE6\xBC\xA2"), 0.5f, nullptr), 5);
    ASSERT_EQ(ui.queued(textureDialog), 1);
    EXPECT_EQ(ui.queue(textureDialog)[0].source.left, 0);
    EXPECT_EQ(ui.queue(textureDialog)[0].a, 0.5f);
    // Invalid text draws nothing and leaves x.
    ui.resetQueues();
    EXPECT_EQ(f.drawText(30, 0, alignLeft, 1, nullptr, "A\xC3"), 30);
    EXPECT_EQ(ui.queued(textureDialog), 0);
    // An unloaded font draws nothing and gives 0.
    vqFont none;
    EXPECT_EQ(none.drawText(30, 0, alignLeft, 1, nullptr, "A"), 0);
}

TEST(Font, DrawNumber) {
    znUiFixture ui({.entries = {{"system", "classes", "ini", classSection}}});
    ASSERT_TRUE(ui.ready);
    vqFont f;
    ASSERT_TRUE(f.load(ui.catalog, "classes", &ui.draw, 37));
    ASSERT_TRUE(f.parseTable(" +0123456789", 12));
    const struct {
        int32_t value;
        bool plus;
        int32_t align;
        int32_t places; // digits drawn
        float endX;     // from x 100
        float firstLeft;
    } cases[] = {
        // Each digit: its advance 6 + spacing 1; a mark: byte 5 + 1.
        {0, false, alignLeft, 1, 107, 100},
        {7, true, alignLeft, 1, 113, 100},                // mark, then 7 at 106
        {7, true, alignRight, 1, 101, 88},                // width 2 x (byte + 1) = 12
        {1234, false, alignCentre, 4, 100 - 12 + 28, 88}, // width 4 x 6 = 24, half 12
        {2000000000, false, alignLeft, 9, 163, 100},      // clamped to 999999999
        {-45, false, alignLeft, 2, 118, 100}, // minus, two digits: unknown codes advance by the byte width
    };
    for (const auto& c : cases) {
        ui.resetQueues();
        EXPECT_EQ(f.drawNumber(100, 0, c.value, c.align, c.plus), c.endX) << c.value;
        const auto q = ui.queue(textureDialog);
        const bool mark = c.value < 0 || c.plus;
        ASSERT_EQ(q.size(), static_cast<size_t>(c.places + (mark ? 1 : 0))) << c.value;
        EXPECT_EQ(q[0].destination.left, c.firstLeft) << c.value;
        if (c.value == 2000000000) {
            for (const auto& item : q)
                EXPECT_EQ(item.source.left, 12 * 3) << "every digit a 9 (column 11 -> 3)";
        }
        if (c.value < 0) {
            // The minus (0xAD) and the digits 0xB0 + d are not in a UTF-8 table: cell (0, 0).
            for (const auto& item : q) EXPECT_EQ(item.source.left, 0);
            for (const auto& item : q) EXPECT_EQ(item.source.top, 0);
        }
    }
}

TEST(Font, RefusesSectionsThatWouldDivideByZero) {
    const auto section = [](const std::string& key, const std::string& value) {
        std::string s = classSection;
        const size_t at = s.find(key + " = ");
        s.replace(at, s.find('\n', at) - at, key + " = " + value);
        return s;
    };
    const struct {
        std::string section;
        const char* why;
    } cases[] = {
        {section("png-w", "11"), "png-w below the cell width: no column per row"},
        {section("grid_w", "0"), "no cell width"},
        {section("w_ilI", "-1"), "narrow advance plus spacing 0"},
        {section("intvly", "-14"), "a row step of 0"},
        {section("stretch", "0"), "no stretch"},
        {section("grid_h", "99999"), "beyond any surface"},
        {std::string(classSection).replace(std::string(classSection).find("w_nmbr"), 6, "w_numb"),
         "a missing key"},
    };
    for (const auto& c : cases) {
        znUiFixture ui({.entries = {{"system", "bad", "ini", c.section}}});
        ASSERT_TRUE(ui.ready);
        errorClear();
        vqFont f;
        EXPECT_FALSE(f.load(ui.catalog, "bad", &ui.draw, 37)) << c.why;
        EXPECT_FALSE(f.loaded);
        const std::string error = recorded();
        if (std::string(c.why) == "a missing key")
            EXPECT_EQ(error, "bad.ini(w_nmbr)");
        else
            EXPECT_EQ(error, "font:bad.ini") << c.why;
    }
    znUiFixture ui;
    vqFont f;
    errorClear();
    EXPECT_FALSE(f.load(ui.catalog, "classes", &ui.draw, 37));
    EXPECT_EQ(recorded(), "no classes.ini");
    EXPECT_FALSE(ui.font0.load(ui.catalog, "font0", &ui.draw, 37)) << "refused when loaded";
}

TEST(Font, FormattedTextIsCutOnACharacterBoundary) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    // 42 kana of three bytes each are 126 bytes; one more would split at byte 127.
    std::string text;
    for (int i = 0; i < 43; ++i) text += "\xE3\x81\x82";
    ui.resetQueues();
    ui.font0.drawf(0, 0, "%s", text.c_str());
    EXPECT_EQ(ui.queued(textureDialog), 42);
    EXPECT_EQ(std::string(ui.font0.buffer).size(), 126u);
    char cut[8] = "ab\xE3\x81\x82";
    cutUtf8Bytes(cut, 4);
    EXPECT_STREQ(cut, "ab");
    char whole[8] = "ab\xE3\x81\x82";
    cutUtf8Bytes(whole, 5);
    EXPECT_STREQ(whole, "ab\xE3\x81\x82");
}

// The demo fonts: font0's cells are 16 x 16 with advances of 8 and 16, font1's 8 x 8.
TEST(Font, DemoFontsDrawEveryLanguage) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    EXPECT_EQ(ui.font0.cellWidth, 16);
    EXPECT_EQ(ui.font0.spacingY, 2);
    EXPECT_TRUE(ui.font0.alphaMask);
    EXPECT_EQ(ui.font1.cellHeight, 8);
    EXPECT_EQ(ui.font1.columnsPerRow, 13);
    for (const char* text : {"Éditer", "Ошибка", "エラー", "错误", "语言 / Language", "（调试）"}) {
        ui.resetQueues();
        ui.font0.drawText(0, 0, alignLeft, 1, nullptr, text);
        for (const auto& item : ui.queue(textureDialog))
            EXPECT_FALSE(item.source.left == 0 && item.source.top == 0)
                << text << ": every character has a cell";
    }
    EXPECT_EQ(ui.font0.textWidth("Ab"), 16);
    EXPECT_EQ(ui.font0.textWidth("エラー"), 48);
    EXPECT_EQ(ui.font1.textWidth("Ошибка"), 48);
}

} // namespace
