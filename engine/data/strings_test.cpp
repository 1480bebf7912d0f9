/*
 * Drives the copies, steppers and conversions with literal byte strings and compares results,
 * lengths and recorded error text. The fixture sets up the error record before a test and resets
 * the global textMode after it, since findLastChar reads that global instead of a parameter.
 * Results land in raw owned pointers, so the tests release them with freeAndNull before the
 * variable is used again. Start values such as a marker address, 7 or 99 show whether a call wrote
 * its output or left it alone.
 */
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StringsTest : public ::testing::Test {
protected:
    void SetUp() override { errorInit(); }
    // Runs even after a failed ASSERT has ended the test early, so a changed mode can't leak into
    // the next test.
    void TearDown() override { textMode = 0; }
    znTestHost host;
};

// A request for zero bytes counts as a failure and leaves the pointer as it was. Callers that may
// need nothing must skip the call, as znTextTable::parseText does for an empty text.
TEST_F(StringsTest, ZeroAllocOfNothingFailsAndKeepsThePointer) {
    char marker = 0;
    char* p = &marker;
    EXPECT_FALSE(zeroAlloc(p, 0));
    EXPECT_EQ(p, &marker);
    EXPECT_EQ(recordedError(), "** znMEM-z **");
}

// freeAndNull reports whether there was something to free. A second call on the same pointer is
// harmless and returns false, so cleanup code can run over null entries.
TEST_F(StringsTest, ZeroAllocGivesZeroBytesAndFreeAndNullClears) {
    unsigned char* p = nullptr;
    ASSERT_TRUE(zeroAlloc(p, 64));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_TRUE(freeAndNull(p));
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(freeAndNull(p));
}

TEST_F(StringsTest, StrDupCopiesAndTreatsEmptyAsNoString) {
    char* s = nullptr;
    ASSERT_TRUE(strDup(s, "abc"));
    EXPECT_STREQ(s, "abc");
    freeAndNull(s);

    // The pointer is aimed at a local so that the null result shows strDup wrote it. strDup can't
    // have freed the old value here, so an owner must release its old string first.
    char marker = 0;
    s = &marker;
    EXPECT_TRUE(strDup(s, ""));
    EXPECT_EQ(s, nullptr);

    EXPECT_FALSE(strDup(s, nullptr));
    EXPECT_EQ(recordedError(), "** znSTR-z **");
}

TEST_F(StringsTest, WcsDupCopiesWideText) {
    const znWChar source[] = u"wide\u00e9";
    znWChar* copy = nullptr;
    ASSERT_TRUE(wcsDup(copy, source));
    EXPECT_EQ(std::u16string(copy), std::u16string(source));
    freeAndNull(copy);
    EXPECT_FALSE(wcsDup(copy, nullptr));
}

TEST_F(StringsTest, StripExtensionTable) {
    struct Case {
        const char* name;
        const char* expected; // null: fails
    };
    // The cut is at the first dot, so "two.dots.txt" gives "two", not "two.dots". A name with
    // nothing before the dot fails instead of giving an empty string.
    const Case cases[] = {
        {"plain", "plain"}, {"two.dots.txt", "two"}, {"a.b", "a"}, {".hidden", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        const bool ok = stripExtension(out, c.name);
        EXPECT_EQ(ok, c.expected != nullptr) << c.name;
        if (ok && c.expected) {
            EXPECT_STREQ(out, c.expected) << c.name;
        }
        freeAndNull(out);
    }
    char* out = nullptr;
    EXPECT_FALSE(stripExtension(out, nullptr));
}

// The code is the sequence's bytes packed high byte first, not the code point: C2 80 is U+0080 but
// gives 0xC280. For invalid rows the length and code are not compared.
struct Utf8Case {
    const char* bytes;
    bool valid;
    int32_t length;
    uint32_t code;
};

TEST_F(StringsTest, Utf8CharTableOfValidAndInvalidSequences) {
    // The valid rows sit on the edges of each length: U+007F, U+0080, U+07FF, U+0800, U+D7FF,
    // U+FFFF, U+10000 and U+10FFFF. Many invalid rows lie just beyond such an edge.
    const Utf8Case cases[] = {
        {"A", true, 1, 0x41},
        {"\x7F", true, 1, 0x7F},
        {"\xC2\x80", true, 2, 0xC280},
        {"\xDF\xBF", true, 2, 0xDFBF},
        {"\xE0\xA0\x80", true, 3, 0xE0A080},
        {"\xED\x9F\xBF", true, 3, 0xED9FBF},
        {"\xEF\xBF\xBF", true, 3, 0xEFBFBF},
        {"\xF0\x90\x80\x80", true, 4, 0xF0908080},
        {"\xF4\x8F\xBF\xBF", true, 4, 0xF48FBFBF},
        {"\xC0\x80", false, 0, 0},         // overlong NUL
        {"\xC1\xBF", false, 0, 0},         // overlong
        {"\xE0\x9F\xBF", false, 0, 0},     // overlong three-byte
        {"\xED\xA0\x80", false, 0, 0},     // surrogate
        {"\xF0\x8F\xBF\xBF", false, 0, 0}, // overlong four-byte
        {"\xF4\x90\x80\x80", false, 0, 0}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false, 0, 0},
        {"\x80", false, 0, 0}, // lone continuation
        {"\xC2", false, 0, 0}, // cut by the terminator
        {"\xE1\x80", false, 0, 0},
        {"\xFF", false, 0, 0},
    };
    for (const Utf8Case& c : cases) {
        uint32_t code = 0;
        int32_t length = 0;
        EXPECT_EQ(utf8Char(c.bytes, &code, &length), c.valid) << testing::PrintToString(c.bytes);
        if (c.valid) {
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(code, c.code);
        }
    }
    // The terminator is itself a valid character of code 0 and length 1, so a stepping loop must
    // stop on code 0. The code output is optional, the length output is not.
    uint32_t code = 7;
    int32_t length = 0;
    EXPECT_TRUE(utf8Char("", &code, &length));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(length, 1);
    EXPECT_TRUE(utf8Char("A", nullptr, &length));
    EXPECT_FALSE(utf8Char("A", &code, nullptr));
    EXPECT_FALSE(utf8Char(nullptr, &code, &length));
}

TEST_F(StringsTest, Utf8LengthStrictFailsWhereTolerantStops) {
    int32_t n = -1;
    EXPECT_FALSE(utf8Length("A\xC0\x80", &n, false));
    EXPECT_TRUE(utf8Length("A\xC0\x80", &n, true));
    EXPECT_EQ(n, 1);
    // The length is in bytes, not characters: 1 + 2 + 3 + 4 = 10.
    EXPECT_TRUE(utf8Length("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", &n, false));
    EXPECT_EQ(n, 10);
    EXPECT_TRUE(utf8Length("", &n, false));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(utf8Length(nullptr, &n, true));
}

// The result is 1 when the first text orders before the second, the opposite of strcmp. Order
// follows code points: U+FFFF comes before U+10000, although UTF-16 units would put the surrogate
// pair first.
TEST_F(StringsTest, Utf8CompareHasTheInvertedSign) {
    struct Case {
        const char *a, *b;
        int32_t result;
    };
    const Case cases[] = {
        {"same", "same", 0},
        {"a", "b", 1},
        {"b", "a", -1},
        {"ab", "a", -1},
        {"a", "ab", 1},
        {"", "", 0},
        {"\xC3\xA9", "e", -1}, // é orders after e by code point
        {"\xEF\xBF\xBF", "\xF0\x90\x80\x80", 1},
    };
    for (const Case& c : cases) {
        int32_t r = 99;
        ASSERT_TRUE(utf8Compare(c.a, c.b, &r)) << c.a << " / " << c.b;
        EXPECT_EQ(r, c.result) << c.a << " / " << c.b;
    }
    int32_t r = 0;
    EXPECT_FALSE(utf8Compare("ok", "\xC0\x80", &r));
    EXPECT_FALSE(utf8Compare("\xFF", "ok", &r));
}

// Unlike strDup, an empty source gives an allocated empty string here, not null.
TEST_F(StringsTest, Utf8DupCopiesOnlyValidText) {
    char* s = nullptr;
    ASSERT_TRUE(utf8Dup(s, ""));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "");
    freeAndNull(s);
    ASSERT_TRUE(utf8Dup(s, "h\xC3\xA9"));
    EXPECT_STREQ(s, "h\xC3\xA9");
    freeAndNull(s);
    EXPECT_FALSE(utf8Dup(s, "\xED\xA0\x80"));
    EXPECT_EQ(s, nullptr);
}

TEST_F(StringsTest, ShiftJisStepping) {
    uint32_t code = 0;
    int32_t length = 0;
    ASSERT_TRUE(sjisCharCode("\x82\xA0", &code, &length));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(code, 0x82A0u);
    // 0x80 and 0xA0 lie just outside the lead byte range 0x81 to 0x9F, so each is a character of
    // its own.
    ASSERT_TRUE(sjisCharCode("\x80", &code, &length));
    EXPECT_EQ(length, 1);
    ASSERT_TRUE(sjisCharCode("\xA0", &code, &length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(code, 0xA0u);
    EXPECT_TRUE(sjisCharCode("\xE0\x40", nullptr, nullptr));
    EXPECT_FALSE(sjisCharCode(nullptr, &code, &length));

    EXPECT_TRUE(sjisByteLength("a\x82\xA0z", &length));
    EXPECT_EQ(length, 4);
    // A lead byte directly before the terminator ends the string and is not counted.
    EXPECT_TRUE(sjisByteLength("ab\x82", &length));
    EXPECT_EQ(length, 2);
}

TEST_F(StringsTest, FindLastCharByTextMode) {
    const znWChar path[] = u"a\\b/c\\d/e";
    textMode = 3;
    EXPECT_EQ(findLastChar(path, '/'), path + 7);
    EXPECT_EQ(findLastChar(path, '\\'), path + 5);
    EXPECT_EQ(findLastChar(path, 'x'), nullptr);
    textMode = 0;
    EXPECT_EQ(findLastChar(path, '/'), nullptr);

    const char* utf8 = "d\xC3\xA9/x\xC3\xA9/y";
    textMode = 1;
    EXPECT_EQ(findLastChar(utf8, '/'), utf8 + 7);
    // In mode 1 the wanted character is given in utf8Char's packed form, here C3 A9 as 0xC3A9.
    EXPECT_EQ(findLastChar(utf8, 0xC3A9), utf8 + 5);
    EXPECT_EQ(findLastChar("ok/\xFF", '/'), nullptr); // invalid text finds nothing

    // In Shift-JIS 0x5C can be the second byte of a character: it is not a separator there.
    const char* sjis = "a\\\x95\x5C"
                       "b";
    // The b stands in its own literal because \x5C would otherwise swallow it as another hex
    // digit.
    textMode = 2;
    EXPECT_EQ(findLastChar(sjis, '\\'), sjis + 1);
}

TEST_F(StringsTest, ConversionsRoundTripThroughUtf16) {
    // One character of each UTF-8 length; the last needs a surrogate pair, so the wide text has
    // five units for four characters.
    const char* text = "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";
    znWChar* wide = nullptr;
    ASSERT_TRUE(utf8ToWide(text, wide));
    EXPECT_EQ(std::u16string(wide), std::u16string(u"A\u00e9\u3042\U0001F600"));
    char* back = nullptr;
    ASSERT_TRUE(wideToUtf8(wide, back));
    EXPECT_STREQ(back, text);
    freeAndNull(back);
    ASSERT_TRUE(wideToAnsi(wide, back));
    EXPECT_STREQ(back, text);
    freeAndNull(back);
    freeAndNull(wide);

    ASSERT_TRUE(ansiToWide("", wide));
    EXPECT_EQ(wide[0], 0);
    freeAndNull(wide);

    EXPECT_FALSE(utf8ToWide("bad\xC0\x80", wide));
    EXPECT_EQ(wide, nullptr);
    EXPECT_FALSE(utf8ToWide(nullptr, wide));
    // The high surrogate is followed by a plain letter. In the next array both halves are present
    // but in the wrong order, which fails as well.
    const znWChar lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_FALSE(wideToUtf8(lone, back));
    EXPECT_EQ(back, nullptr);
    const znWChar lowFirst[] = {0xDC00, 0xD800, 0};
    EXPECT_FALSE(wideToUtf8(lowFirst, back));
    EXPECT_FALSE(wideToUtf8(nullptr, back));
}

TEST_F(StringsTest, StringListCopiesUpToItsCapacity) {
    znStringList list;
    EXPECT_FALSE(list.append("x"));
    ASSERT_TRUE(list.allocate(2));
    // A list that already holds an array refuses a new one; release() has to come first.
    EXPECT_FALSE(list.allocate(3));
    EXPECT_TRUE(list.append("one"));
    EXPECT_TRUE(list.append("two"));
    EXPECT_FALSE(list.append("three"));
    EXPECT_EQ(list.count, 2);
    EXPECT_STREQ(list.items[1], "two");
    list.release();
    EXPECT_EQ(list.items, nullptr);
    EXPECT_FALSE(list.allocate(0));
    EXPECT_EQ(recordedError(), "** znMEM-z **");
}

TEST_F(StringsTest, WideTextHoldsOneForm) {
    znWideText t;
    ASSERT_TRUE(t.setUtf8("abc"));
    EXPECT_EQ(std::u16string(t.text), u"abc");
    ASSERT_TRUE(t.setAnsi("d\xC3\xA9"));
    EXPECT_EQ(std::u16string(t.text), u"d\u00e9");
    // Setting the narrow form drops the wide one, so text becomes null too.
    ASSERT_TRUE(t.setNarrow(u"xyz"));
    EXPECT_EQ(t.text, nullptr);
    EXPECT_EQ(t.wide, nullptr);
    EXPECT_STREQ(t.narrow, "xyz");

    EXPECT_FALSE(t.setUtf8("\xFF"));
    // Must be checked before the setAnsi call: setUtf8 fails silently, while setAnsi records the
    // rejected text.
    EXPECT_FALSE(errorRecorded());
    EXPECT_FALSE(t.setAnsi("\xFF"));
    EXPECT_EQ(recordedError(), "tt-set:\xFF");
    EXPECT_FALSE(t.setAnsi(nullptr));
}

} // namespace
