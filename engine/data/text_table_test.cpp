/*
 * Loads short texts from memory and compares the whole resulting table with nested vectors, in
 * which an absent optional stands for a null cell. Further tests cover failed loads, lookups with
 * the exact message they record, and saving, where the file must match a string built by hand. The
 * fixture initialises and clears the error record before each test, so a message found there comes
 * from that test.
 */
#include "engine/data/text_table.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;
// Differs from an empty string on purpose: the parser stores empty cells as null, and the
// comparison would fail if it stored "" instead.
const Cell none;

// Null has to be sorted out first, since a std::string can't be built from a null pointer.
Rows rowsOf(const znTextTable& t) {
    Rows rows;
    for (int32_t r = 0; r < t.rowCount; ++r) {
        std::vector<Cell> cells;
        for (int32_t c = 0; c < t.rows[r].cellCount; ++c) {
            const char* cell = t.rows[r].cells[c];
            cells.push_back(cell ? Cell(cell) : none);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Passes the size explicitly, so a NUL inside the text reaches load instead of ending the text
// here.
bool loadText(znTextTable& t, const std::string& text) {
    znStream s;
    if (!s.openMemory(text.data(), static_cast<int32_t>(text.size()))) return false;
    return t.load(&s);
}

class TextTable : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
    }
    znTestHost host;
};

struct ParseCase {
    const char* what;
    char separator;
    std::string text;
    Rows rows;
};

TEST_F(TextTable, ParseTable) {
    // In the doubled escape case the first backslash covers the second, so the quote is live and
    // shields the '='; the quotes stay because the cell starts with a backslash. In the broken
    // quote case each half has a single quote, which is no pair and is kept. The NUL case gives
    // its length, 7, because a plain literal would stop at the NUL.
    const ParseCase cases[] = {
        {"quoted separator is one value", '=', "k=\"a=b\"", {{"k", "a=b"}}},
        {"unquoted second separator splits", '=', "k=a=b", {{"k", "a", "b"}}},
        {"blanks inside quotes stay", '=', "k=\" a \"", {{"k", " a "}}},
        {"two quotes give an empty cell", '=', "k=\"\"", {{"k", none}}},
        {"escaped quote does not open", '=', "k=\\\"a=b", {{"k", "\\\"a", "b"}}},
        {"escaped quote inside quotes stays", '=', "k=\"a\\\"=b\"", {{"k", "a\\\"=b"}}},
        {"doubled escape is literal", '=', "k=\\\\\"a=b\"", {{"k", "\\\\\"a=b\""}}},
        {"separator after escape still splits", '=', "k=a\\=b", {{"k", "a\\", "b"}}},
        {"key-only row", '=', "k", {{"k"}}},
        {"trailing CR LF gives an empty row", '=', "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}, {none}}},
        {"no final break, no extra row", '=', "a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"lone CR and lone LF", '=', "a\rb\nc", {{"a"}, {"b"}, {"c"}}},
        {"CR LF CR is two breaks", '=', "a\r\n\rb", {{"a"}, {none}, {"b"}}},
        {"BOM only", '=', "\xEF\xBB\xBF", {}},
        {"BOM skipped", '=', "\xEF\xBB\xBFk=v", {{"k", "v"}}},
        {"quote broken by a line break", '=', "k=\"a\nb\"", {{"k", "\"a"}, {"b\""}}},
        {"blanks trimmed", '=', "  k \t=  v  ", {{"k", "v"}}},
        {"blank-only cell is empty", '=', "k=   ", {{"k", none}}},
        {"list form", ';', "a; b ;c", {{"a", "b", "c"}}},
        {"multi-byte text", ';', "w;\xE6\x97\xA5\xE6\x9C\xAC", {{"w", "\xE6\x97\xA5\xE6\x9C\xAC"}}},
        {"text ends at a NUL", '=', std::string("a=1\0b=2", 7), {{"a", "1"}}},
        {"empty cells between separators", ';', ";;", {{none, none, none}}},
    };
    for (const ParseCase& c : cases) {
        // A new table for each case, so no rows or form carry over.
        znTextTable t;
        t.setForm(c.separator);
        ASSERT_TRUE(loadText(t, c.text)) << c.what;
        EXPECT_EQ(rowsOf(t), c.rows) << c.what;
        EXPECT_EQ(t.utf8, 1) << c.what;
    }
}

TEST_F(TextTable, BadTextFailsAndLeavesNothing) {
    const std::string bad[] = {
        "k=\xC0\x80",         // overlong
        "k=v\r\nx=\xE3\x81",  // cut multi-byte character at the end
        "k=\xED\xA0\x80",     // surrogate
        "\xEF\xBB\xBF\xFF=1", // invalid after the BOM
    };
    for (const std::string& text : bad) {
        znTextTable t;
        t.setConfigForm();
        // Starts from a filled table, so the empty one afterwards shows that a failed load drops
        // the old rows as well as its own partial ones.
        ASSERT_TRUE(loadText(t, "old=1"));
        EXPECT_FALSE(loadText(t, text));
        EXPECT_EQ(t.rowCount, 0);
        EXPECT_EQ(t.rows, nullptr);
    }
    znTextTable t;
    EXPECT_FALSE(t.load(nullptr));
    znStream closed;
    EXPECT_FALSE(t.load(&closed));
}

// Size 0 is a success: load skips the read, and parseText returns before it allocates.
TEST_F(TextTable, EmptyFileLoadsEmpty) {
    host.writeFile("empty.txt", "");
    FILE* f = std::fopen(host.path("empty.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    znStream s;
    ASSERT_TRUE(s.attachRead(f));
    znTextTable t;
    EXPECT_TRUE(t.load(&s));
    EXPECT_EQ(t.rowCount, 0);
}

TEST_F(TextTable, LookupsAndTheirErrors) {
    znTextTable t;
    t.setConfigForm();
    ASSERT_TRUE(t.setName("app.ini"));
    // Five rows: one with an empty key, two sharing the key k, one with a key alone, and one whose
    // quoted value is empty and so stored as null.
    ASSERT_TRUE(loadText(t, "=orphan\r\nk=first\r\nk=second\r\nonly\r\nq=\"\""));
    const char* v = nullptr;
    ASSERT_TRUE(t.getCell(v, 1, "k"));
    EXPECT_STREQ(v, "first");
    ASSERT_TRUE(t.getCell(v, 0, "only"));
    EXPECT_STREQ(v, "only");
    int32_t row = -1;
    EXPECT_FALSE(t.findRow(row, "")); // a row with an empty key never matches

    // Cleared before each lookup, so the text compared is the one that lookup recorded.
    errorClear();
    EXPECT_FALSE(t.getCell(v, 1, "missing"));
    EXPECT_EQ(recordedError(), "app.ini(missing)");
    errorClear();
    // Column 1 lies beyond this row, while for q below it exists but is null. Both fail with the
    // same form of message: name, key in brackets, index.
    EXPECT_FALSE(t.getCell(v, 1, "only"));
    EXPECT_EQ(recordedError(), "app.ini(only)1");
    errorClear();
    EXPECT_FALSE(t.getCell(v, 1, "q"));
    EXPECT_EQ(recordedError(), "app.ini(q)1");
    errorClear();
    EXPECT_FALSE(t.getCell(v, -1, "k"));
    EXPECT_EQ(recordedError(), "app.ini(k)-1");

    // Without a name the same failures record nothing.
    znTextTable unnamed;
    unnamed.setConfigForm();
    ASSERT_TRUE(loadText(unnamed, "k=v"));
    errorClear();
    EXPECT_FALSE(unnamed.getCell(v, 1, "missing"));
    EXPECT_FALSE(unnamed.getCell(v, 2, "k"));
    EXPECT_FALSE(errorRecorded());
}

TEST_F(TextTable, SaveIsByteExact) {
    znTextTable t;
    t.setConfigForm();
    ASSERT_TRUE(t.createRows());
    ASSERT_EQ(t.rowCount, 21);
    std::string expected = "\xEF\xBB\xBF";
    for (int i = 0; i < 21; ++i) {
        const std::string key = std::string("k").append(std::to_string(i));
        // Row 3 has an empty value, which is stored as null yet still written as "k3=". Row 5 ends
        // in a blank, which saving keeps and loading trims.
        const std::string value = i == 3   ? ""
                                  : i == 5 ? "F1 "
                                           : std::string("\xE6\x97\xA5").append(std::to_string(i));
        ASSERT_TRUE(t.setRowPair(i, key.c_str(), value.c_str()));
        // The break goes before each row but the first, so none follows the last; a final one
        // would load back as a 22nd row.
        if (i) expected += "\r\n";
        expected += key;
        expected += '=';
        expected += value;
    }
    EXPECT_FALSE(t.setRowPair(21, "x", "y"));
    EXPECT_FALSE(t.setRowPair(-1, "x", "y"));
    {
        // The inner scope destroys the stream before the file is read back.
        znStream out;
        ASSERT_TRUE(out.openWrite(host.path("key-user.ini").c_str()));
        ASSERT_TRUE(t.save(out));
    }
    EXPECT_EQ(host.readFile("key-user.ini"), expected);

    // What was saved loads back to the same pairs (the trailing blank is trimmed).
    znTextTable back;
    back.setConfigForm();
    ASSERT_TRUE(loadText(back, expected));
    ASSERT_EQ(back.rowCount, 21);
    const char* v = nullptr;
    ASSERT_TRUE(back.getCell(v, 1, "k20"));
    EXPECT_STREQ(v, "\xE6\x97\xA5"
                    "20");
    EXPECT_FALSE(back.getCell(v, 1, "k3"));
}

TEST_F(TextTable, SaveRefusesInvalidTextAndReadStreams) {
    znTextTable t;
    t.setConfigForm();
    ASSERT_TRUE(t.createRows());
    // setRowPair copies the bytes without checking them; the overlong sequence is refused only
    // when save measures the cells.
    ASSERT_TRUE(t.setRowPair(0, "k", "\xC0\x80"));
    znStream out;
    ASSERT_TRUE(out.openWrite(host.path("bad.ini").c_str()));
    EXPECT_FALSE(t.save(out));

    znTextTable good;
    good.setConfigForm();
    // The 21 unfilled rows encode to a 3-byte mark and 20 line breaks, 43 bytes in all. So
    // encoding succeeds, and the failure comes from writing to a stream opened for reading.
    ASSERT_TRUE(good.createRows());
    const std::string bytes = "xyz";
    znStream memory;
    ASSERT_TRUE(memory.openMemory(bytes.data(), 3));
    EXPECT_FALSE(good.save(memory));
}

} // namespace
