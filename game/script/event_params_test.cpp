// The parameter readers at the cursor, the choice lines of jmpS and the unit and flag arguments.
#include "game/script/test_script.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// A read flagged first expects '[' at the cursor, otherwise ';'. One flagged last must end at ']',
// otherwise it stops at the next ';' and leaves it for the following read. A lone parameter takes
// both flags.
constexpr int32_t first = vqEventReader::paramFirst, last = vqEventReader::paramLast;

// A reader whose cursor stands on `text`.
class Params : public ::testing::Test {
protected:
    // Writes the text behind a section head and starts that section, which puts the cursor on the
    // first byte of the text. The checks are EXPECT because the fatal ASSERT forms need a function
    // that returns void.
    vqEventReader& at(const std::string& text) {
        // The vector holds pointers, so its growth does not move a rig, and readers returned
        // earlier in the same test stay valid.
        rigs_.push_back(std::make_unique<vqScriptRig>());
        vqScriptRig& rig = *rigs_.back();
        EXPECT_TRUE(rig.make({{"fix", "*[P]\n" + text}}));
        rig.reader.loadFile("fix", true);
        // A fresh reader runs at priority 0, so priority 2 is accepted; without a unit the current
        // unit stays unset.
        EXPECT_TRUE(rig.reader.startSection("P", 2, nullptr));
        return rig.reader;
    }
    znTestHost host;
    // Declared after the host, so the rigs are destroyed before it.
    std::vector<std::unique_ptr<vqScriptRig>> rigs_;
};

TEST_F(Params, TextParameters) {
    // The two sides of the size limit: 31 characters and the terminator fill a size of 32, while
    // 32 characters leave no room for it.
    const std::string s31(31, 's'), s32(32, 's');
    struct Case {
        std::string text;
        int32_t size, flags, result;
        std::string value;
        int32_t moved; // how far the cursor went on success
    } cases[] = {
        {"[abc]", 32, first | last, 0, "abc", 5},
        {"[abc;def]", 32, first, 0, "abc", 4},
        {"[ a b  ]", 32, first | last, 0, " a b", 8},
        {"[]", 32, first | last, 0, "", 2},
        {"[" + s31 + "]", 32, first | last, 0, s31, 33},
        {"[" + s32 + "]", 32, first | last, -6, "", 0},
        {"[\xC3\xA9"
         "a]",
         4, first | last, 0,
         "\xC3\xA9"
         "a",
         5},
        {"[\xC3\xA9\xC3\xA9]", 4, first | last, -6, "", 0},
        {";x]", 32, last, 0, "x", 3},
        {"abc]", 32, first | last, -2, "", 0},
        {"[x]", 32, last, -2, "", 0},
        {"[", 32, first, -3, "", 0},
        {"[ab\n]", 32, first | last, -4, "", 0},
        {"[ab\r]", 32, first | last, -4, "", 0},
        {"[ab", 32, first | last, -7, "", 0},
        {"[a;b]", 32, first | last, -8, "", 0},
    };
    // The size counts bytes, not characters: a two-byte letter and "a" fit a size of 4 with the
    // terminator, two two-byte letters do not. Leading blanks stay in the value and trailing ones
    // are dropped, yet the cursor passes both, so "[ a b  ]" moves it by 8.
    for (const Case& c : cases) {
        vqEventReader& reader = at(c.text);
        const int32_t before = reader.cursor();
        // Larger than the sizes in the table, so the limit under test is the one passed to the
        // call.
        char out[64];
        EXPECT_EQ(reader.readParam(out, c.size, c.flags), c.result) << c.text;
        if (c.result != 0) continue;
        EXPECT_EQ(std::string(out), c.value) << c.text;
        EXPECT_EQ(reader.cursor() - before, c.moved) << c.text;
    }
}

TEST_F(Params, InvalidUtf8InAParameter) {
    // The load stops at the byte, the section before it stays.
    vqEventReader& reader = at("[ab\xFF]");
    char out[32];
    EXPECT_EQ(reader.readParam(out, sizeof out, first | last), -5);
}

TEST_F(Params, ParametersInARow) {
    vqEventReader& reader = at("[one;2;three]");
    char a[32], c[32];
    int32_t b = 0;
    EXPECT_EQ(reader.readParam(a, 32, first), 0);
    // Neither first nor last: the read begins at the ';' where the one before stopped and ends at
    // the next ';'.
    EXPECT_EQ(reader.readIntParam(b, 0), 0);
    EXPECT_EQ(reader.readParam(c, 32, last), 0);
    EXPECT_STREQ(a, "one");
    EXPECT_EQ(b, 2);
    EXPECT_STREQ(c, "three");
    // Too few fail at the next read, too many at the last.
    vqEventReader& few = at("[one]x");
    EXPECT_EQ(few.readParam(a, 32, first), 0);
    // No ';' follows the closed list, so the read fails at its opening character.
    EXPECT_EQ(few.readParam(c, 32, last), -2);
    vqEventReader& many = at("[one;two]");
    // With both flags the value must run up to ']', and the ';' after "one" is reported as a
    // parameter too many.
    EXPECT_EQ(many.readParam(a, 32, first | last), -8);
}

TEST_F(Params, IntegerParameters) {
    struct Case {
        const char* text;
        int32_t flags, result, value;
    } cases[] = {
        {"[ 1 2 ]", first | last, 0, 12},
        {"[-]", first | last, 0, 0},
        {"[12-3]", first | last, 0, 12},
        {"[]", first | last, 0, 0},
        {"[--5]", first | last, 0, 0},
        {"[12345678]", first | last, 0, 12345678},
        {"[-1234567]", first | last, 0, -1234567},
        {"[123456789]", first | last, -5, 0},
        {"[12x]", first | last, -5, 0},
        {"[7;", first, 0, 7},
        {"x", first | last, -1, 0},
        {"[", first | last, -3, 0},
        {"[12", first | last, -4, 0},
        {"[1 2 ", first | last, -4, 0},
    };
    // Blanks between digits are skipped, so " 1 2 " reads as 12. A '-' after the first character
    // ends the number: "12-3" gives 12 and "--5" gives 0. Eight characters are accepted, the sign
    // included, and nine digits give -5. A missing '[' is -1 here, while readParam answers -2.
    for (const Case& c : cases) {
        vqEventReader& reader = at(c.text);
        // A start value that no row expects, so the rows with result 0 show that an empty
        // parameter really writes a zero.
        int32_t value = -99;
        EXPECT_EQ(reader.readIntParam(value, c.flags), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(Params, ChoiceLines) {
    struct Case {
        std::string text;
        bool ok;
        std::string value, error;
        int32_t moved;
    } cases[] = {
        {"\t;Yes\nrest", true, "Yes", "", 6},
        {";Yes\r\nrest", true, "Yes", "", 6},
        {";a;b\rrest", true, "ab", "", 5},
        {"\t\t;\tx\n", true, "x", "", 6},
        {";" + std::string(63, 'y') + "\n", true, std::string(63, 'y'), "", 65},
        {";" + std::string(64, 'y') + "\n", false, "", "inv[jmpS size]", 0},
        {" ;Yes\n", false, "", "inv[jmpS ;]", 0},
        {"Yes\n", false, "", "inv[jmpS ;]", 0},
        {";end", true, "end", "", 4},
    };
    // Tabs may stand before the ';' but a blank may not. Later tabs and ';' are left out of the
    // label, so ";a;b" reads as "ab". The line end counts as read: "\t;Yes\n" moves the cursor by
    // 6, and "\r\n" counts as two bytes.
    for (const Case& c : cases) {
        vqEventReader& reader = at(c.text);
        // Cleared after the section was started, so that the error compared below can only come
        // from this read; a good line must leave it empty.
        errorClear();
        const int32_t before = reader.cursor();
        // The label must fit 64 bytes with its terminator: 63 characters pass, 64 give the size
        // error.
        char out[64];
        EXPECT_EQ(reader.readJumpLabel(out), c.ok) << c.text;
        EXPECT_EQ(recordedError(), c.error) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(std::string(out), c.value) << c.text;
        EXPECT_EQ(reader.cursor() - before, c.moved) << c.text;
    }
}

// The calls build on each other: each successful lookup changes the current unit that "-" and
// "npc" refer to in the next one, so their order matters.
TEST_F(Params, UnitArguments) {
    vqScriptRig rig;
    ASSERT_TRUE(rig.make({{"fix", "*[P]\nx"}}));
    // Found below as "guard", without the bracketed part.
    vqFieldUnit* guard = rig.seam.addUnit(1, "guard[2]");
    vqFieldUnit* ghost = rig.seam.addUnit(2, "ghost", 6);
    vqEventReader& reader = rig.reader;
    vqFieldUnit* out = nullptr;

    // Nothing has been looked up yet, so there is no current unit to stand for "-".
    EXPECT_FALSE(reader.resolveUnit(&out, "-", true));
    EXPECT_EQ(recordedError(), "crntfu");
    ASSERT_TRUE(reader.resolveUnit(&out, "guard", true));
    EXPECT_EQ(out, guard);
    EXPECT_EQ(reader.currentUnit(), guard);
    ASSERT_TRUE(reader.resolveUnit(&out, "-", true));
    EXPECT_EQ(out, guard);
    ASSERT_TRUE(reader.resolveUnit(&out, "npc", true));
    EXPECT_EQ(out, guard);
    ASSERT_TRUE(reader.resolveUnit(&out, "mpc", true));
    EXPECT_EQ(out, rig.seam.playerUnit);
    EXPECT_EQ(reader.currentUnit(), rig.seam.playerUnit);
    errorClear();
    EXPECT_FALSE(reader.resolveUnit(&out, "npc", true)) << "the player is no npc";
    EXPECT_EQ(recordedError(), "crntfu");
    errorClear();
    // With report false a failed lookup leaves no error text.
    EXPECT_FALSE(reader.resolveUnit(&out, "ghost", false)) << "only npcs are found by name";
    EXPECT_EQ(recordedError(), "");
    // A null out is allowed; the call then only looks the unit up and would make it current.
    EXPECT_FALSE(reader.resolveUnit(nullptr, "nobody", true));
    EXPECT_EQ(recordedError(), "nfnd:nobody");
    EXPECT_EQ(reader.currentUnit(), rig.seam.playerUnit) << "a failed lookup keeps the current unit";
    (void)ghost;
}

TEST_F(Params, FlagArguments) {
    vqScriptRig rig;
    ASSERT_TRUE(rig.make({{"fix", "*[P]\nx"}}));
    // Flag ids on both sides of 31, the last number that is a bit of the current room.
    rig.seam.facts(rig.seam.addUnit(1, "bit")).flagId = 5;
    rig.seam.facts(rig.seam.addUnit(2, "flag")).flagId = 40;
    rig.seam.addUnit(3, "plain");
    // The number lies within 0..31 on purpose: a user flag name must not become a room bit,
    // whatever its number.
    rig.seam.flagNames["seen"] = 7;
    struct Case {
        const char* argument;
        bool ok;
        int32_t number;
        bool roomBit;
    } cases[] = {
        {"bit", true, 5, true},
        {"flag", true, 40, false},
        {"-", true, 40, false}, // the unit found last
        {"seen", true, 7, false},
        {"12", true, 12, true},
        {"31", true, 31, true},
        {"32", true, 32, false},
        {"0", true, 0, true},
        {"2147483647", true, 2147483647, false},
        {"2147483648", false, 0, false},
        {"99999999999", false, 0, false},
        {"plain", false, 0, false},
        {"1a", false, 0, false},
        {"", false, 0, false},
    };
    // The rows share one reader and run in order; "-" gives 40 only because the row before it made
    // "flag" the current unit. "plain" is found as a unit but has no flag id, and its text is
    // neither a flag name nor digits, so it fails.
    for (const Case& c : cases) {
        int32_t number = -1;
        bool roomBit = false;
        EXPECT_EQ(rig.reader.resolveUnitId(number, c.argument, roomBit), c.ok) << c.argument;
        if (!c.ok) continue;
        EXPECT_EQ(number, c.number) << c.argument;
        EXPECT_EQ(roomBit, c.roomBit) << c.argument;
    }
}

} // namespace
