/*
 * Checks the configuration value parsers against tables of literal strings, and anchor placement
 * against worked coordinates. The brace and token parsers are called directly on text, while the
 * last test loads a small table from memory and looks its keys up. Outputs are often preset to a
 * value the call should not produce, so that an untouched output can be told from a written one.
 * Failures are also judged by the recorded error, which outlives a single call and so has to be
 * cleared between checks.
 */
#include "ui/screen/config_values.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// SetUp leaves no recorded error behind, so a test can compare recordedError() with "" without
// depending on what ran before it.
class ConfigValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
    }
    znTestHost host;
};

// v is compared only when ok is true, so the failing rows leave it empty.
struct RectCase {
    const char* value;
    bool ok;
    float v[4];
};

TEST_F(ConfigValues, RectanglesTable) {
    const RectCase cases[] = {
        {"{0,0,320,240}", true, {0, 0, 320, 240}},
        {"{0, 0, 320, 240}", true, {0, 0, 320, 240}},
        {"{-8,4,16,16}", true, {8, 4, 16, 16}}, // the sign is skipped
        {"{1.5,2,3,4}", true, {1.5f, 2, 3, 4}},
        {"{,,,}", true, {0, 0, 0, 0}}, // no digits read as 0
        {"{12345,1,1,1}", true, {12345, 1, 1, 1}},
        {"{0,0,1024.5,10}", false, {}}, // six kept characters
        {"{0,0,320}", false, {}},       // a token missing
        {"{0,0,320,240", false, {}},
        {"0,0,320,240}", false, {}},
        {"", false, {}},
    };
    for (const RectCase& c : cases) {
        // The parser drops signs, so -1 can never be a parsed number, and finding it afterwards
        // proves that the output was not written.
        float out[4] = {-1, -1, -1, -1};
        EXPECT_EQ(parseRectValue(out, c.value), c.ok) << c.value;
        if (c.ok)
            for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.v[i]) << c.value << " #" << i;
        else
            for (float f : out) EXPECT_EQ(f, -1) << "a failed value changes nothing: " << c.value;
    }
}

TEST_F(ConfigValues, MissingBracesRecordForRectanglesAndAnchorsOnly) {
    float four[4];
    EXPECT_FALSE(parseColorValue(four, "1,0,0,0.5"));
    EXPECT_EQ(recordedError(), "");
    EXPECT_FALSE(parseRectValue(four, "0,0,8,8"));
    EXPECT_EQ(recordedError(), "ana:0,0,8,8");
    // Without this the anchor check below could be looking at the rectangle's message.
    errorClear();
    int32_t kind;
    float x, y;
    EXPECT_FALSE(parseAnchorValue(kind, x, y, "centers,0,0"));
    EXPECT_EQ(recordedError(), "ana:centers,0,0");
    errorClear();
    // A malformed token inside good braces fails without a message.
    EXPECT_FALSE(parseRectValue(four, "{1,2,3}"));
    EXPECT_EQ(recordedError(), "");
}

TEST_F(ConfigValues, ColoursAreStoredAlphaFirst) {
    float argb[4] = {};
    // The text gives red 1, green 0, blue 0, alpha 0.5, so the alpha moves from last place to
    // index 0 and the other three shift up by one.
    ASSERT_TRUE(parseColorValue(argb, "{1,0,0,0.5}"));
    EXPECT_FLOAT_EQ(argb[0], 0.5f);
    EXPECT_FLOAT_EQ(argb[1], 1);
    EXPECT_FLOAT_EQ(argb[2], 0);
    EXPECT_FLOAT_EQ(argb[3], 0);
    EXPECT_FALSE(parseColorValue(argb, "{1,0,0}"));
}

struct AnchorCase {
    const char* value;
    bool ok;
    int32_t kind;
    float x, y;
};

TEST_F(ConfigValues, AnchoredPositionsTable) {
    const AnchorCase cases[] = {
        {"{centers,0,-20}", true, 7, 0, 20},
        {"{left-top,4,4}", true, 1, 4, 4},
        {"{right-bottom,8,2}", true, 4, 8, 2},
        {"{center_top,1,1}", true, 0, 1, 1},        // not one of the seven names
        {"{Left-Top,4,4}", true, 0, 4, 4},          // names are case-sensitive
        {"{ left top ,4,4}", true, 0, 4, 4},        // "lefttop": blanks are skipped
        {"{cen7ters,1,2}", true, 7, 1, 2},          // digits are skipped from names
        {"{abcdefghijklmnop,1,1}", false, 0, 0, 0}, // sixteen name characters
        {"{centers,1}", false, 0, 0, 0},
        {"{centers}", false, 0, 0, 0},
    };
    for (const AnchorCase& c : cases) {
        // Only the return value is checked for failing rows; what they leave in the outputs is not
        // fixed here.
        int32_t kind = -1;
        float x = -1, y = -1;
        EXPECT_EQ(parseAnchorValue(kind, x, y, c.value), c.ok) << c.value;
        if (!c.ok) continue;
        EXPECT_EQ(kind, c.kind) << c.value;
        EXPECT_FLOAT_EQ(x, c.x) << c.value;
        EXPECT_FLOAT_EQ(y, c.y) << c.value;
    }
}

TEST_F(ConfigValues, TokensStopAtTheirDelimiter) {
    float v = 0;
    int32_t at = 0;
    // The 'x' is dropped and "12.5" remains, but the index counts source characters, dropped ones
    // included, so ';' is at 5.
    ASSERT_TRUE(parseFloatToken(v, "12x.5;rest", ';', at));
    EXPECT_FLOAT_EQ(v, 12.5f);
    EXPECT_EQ(at, 5);
    EXPECT_FALSE(parseFloatToken(v, "12", ';', at)) << "text ends before the delimiter";
    char name[16];
    ASSERT_TRUE(parseNameToken(name, "ab-c_9,", at));
    EXPECT_STREQ(name, "ab-c_");
    EXPECT_EQ(at, 6);
    // Fifteen letters and the terminator fill name[16] exactly.
    EXPECT_TRUE(parseNameToken(name, "abcdefghijklmno,", at)) << "fifteen is the limit";
    EXPECT_FALSE(parseNameToken(name, "abc", at));
}

TEST_F(ConfigValues, AnchorPlacementTable) {
    // Right and bottom offsets count inwards: kind 2 gives x = 320 - 40 - 10 = 270, kind 3 gives y
    // = 240 - 30 - 20 = 190. Kinds 5 and 6 centre x and ignore its offset, (320 - 40) / 2 = 140,
    // whereas kind 7 adds both offsets to the centre: 150 and 105 + 20 = 125.
    struct Case {
        int32_t kind;
        float x, y;
    };
    // Container 320 x 240, offsets 10 and 20, item 40 x 30.
    const Case cases[] = {
        {1, 10, 20}, {2, 270, 20}, {3, 10, 190}, {4, 270, 190}, {5, 140, 20}, {6, 140, 190}, {7, 150, 125},
    };
    for (const Case& c : cases) {
        vqAnchor a{c.kind, 320, 240, 10, 20};
        float x = -1, y = -1;
        resolveAnchor(a, 40, x, y, 30);
        EXPECT_FLOAT_EQ(x, c.x) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(y, c.y) << "kind " << c.kind;
    }
    vqAnchor unknown{0, 320, 240, 10, 20};
    float x = -7, y = -9;
    resolveAnchor(unknown, 40, x, y, 30);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -9);
}

TEST_F(ConfigValues, FlagsAndIntegersFromATable) {
    const std::string text = "on = yes\noff = Yes\nn1 = 42\nn2 = -17\nn3 = 12abc\nn4 = abc\n"
                             "n5 = 99999999999\n";
    znStream stream;
    ASSERT_TRUE(stream.openMemory(text.data(), static_cast<int32_t>(text.size())));
    znTextTable table;
    table.setConfigForm();
    // The name comes back as the prefix of the lookup error, "game(missing)" below.
    ASSERT_TRUE(table.setName("game"));
    ASSERT_TRUE(table.load(&stream));

    bool flag = false;
    ASSERT_TRUE(iniGetYes("on", table, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(iniGetYes("off", table, flag));
    EXPECT_FALSE(flag) << "Yes with a capital is off";

    const struct {
        const char* key;
        int32_t value;
    } ints[] = {{"n1", 42}, {"n2", -17}, {"n3", 12}, {"n4", 0}, {"n5", INT32_MAX}};
    for (const auto& c : ints) {
        // Starting from -1 shows that the 0 for "abc" was really written.
        int32_t v = -1;
        ASSERT_TRUE(iniGetInt(table, c.key, v)) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    // Text without digits and a number beyond int32 both convert silently; only a missing key
    // records an error.
    EXPECT_EQ(recordedError(), "");
    int32_t v = 5;
    EXPECT_FALSE(iniGetInt(table, "missing", v));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(recordedError(), "game(missing)");
    EXPECT_FALSE(iniGetYes("missing2", table, flag));
}

} // namespace
