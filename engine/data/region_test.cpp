/*
 * Tests the saved language setting and the word table, two parts that keep their state in globals.
 * The Region fixture points the globals at its own objects, then writes raw bytes to the profile
 * file and loads them, or sets an index and reads the file back. The Words fixture feeds text
 * through a memory stream into the global table and looks words up by index.
 */
#include "engine/data/region.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/stream.h"
#include "engine/data/words.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Region : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
        ASSERT_TRUE(profile.setBase("profile"));
        ASSERT_TRUE(region.setFileName("region"));
        gRegion = &region;
        gProfileFolder = &profile;
    }
    void TearDown() override {
        // The globals point at members of this fixture, so they are reset before those members are
        // destroyed.
        gRegion = nullptr;
        gProfileFolder = nullptr;
    }
    znTestHost host;
    znFolder profile;
    znRegion region;
};

TEST_F(Region, LanguageTable) {
    const char* codes[] = {"en", "ja", "zh-Hans", "fr", "it", "de", "es", "pt", "ru"};
    for (int32_t i = 0; i < languageCount; ++i) {
        EXPECT_STREQ(languageTable[i].code, codes[i]);
        EXPECT_EQ(languageIndexOfCode(codes[i]), i);
    }
    EXPECT_STREQ(languageTable[7].name, "PORTUGUES");
    // Codes must match exactly: another case, or a mere beginning of "zh-Hans", is unknown.
    EXPECT_EQ(languageIndexOfCode("EN"), -1);
    EXPECT_EQ(languageIndexOfCode("zh"), -1);
    EXPECT_EQ(languageIndexOfCode(nullptr), -1);
}

TEST_F(Region, LoadTable) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        int32_t index; // after the load, starting from 5
    };
    // Literals with zero bytes need an explicit length. The high-byte case is 0x01000001, which
    // would pass as 1 if only the lowest byte were read; three bytes must fail rather than be
    // filled up with a zero.
    const Case cases[] = {
        {"index 8", std::string("\x08\0\0\0", 4), true, 8},
        {"index 0", std::string("\0\0\0\0", 4), true, 0},
        {"index 9 is out of range", std::string("\x09\0\0\0", 4), false, 5},
        {"index -1 is out of range", "\xFF\xFF\xFF\xFF", false, 5},
        {"a high byte set", std::string("\x01\0\0\x01", 4), false, 5},
        {"only 3 bytes", std::string("\x01\0\0", 3), false, 5},
        {"empty file", "", false, 5},
    };
    for (const Case& c : cases) {
        host.writeFile("profile/region", c.bytes);
        // A valid index other than those in the files, so a refused load that still touched the
        // index would show.
        region.index = 5;
        EXPECT_EQ(regionLoad(), c.ok) << c.what;
        EXPECT_EQ(region.index, c.index) << c.what;
    }
}

TEST_F(Region, LoadWithoutFileOrFolder) {
    region.index = 5;
    EXPECT_FALSE(regionLoad());
    // The file is now good, so the second failure can come only from the missing folder. Neither
    // failure records an error.
    host.writeFile("profile/region", std::string("\x02\0\0\0", 4));
    gProfileFolder = nullptr;
    EXPECT_FALSE(regionLoad());
    EXPECT_EQ(region.index, 5);
    EXPECT_FALSE(errorRecorded());
}

TEST_F(Region, SetStoresAndSaves) {
    region.index = 2;
    // A refused index must change neither the memory nor the disk, hence the check that no file
    // appeared.
    EXPECT_FALSE(regionSet(9));
    EXPECT_FALSE(regionSet(-1));
    EXPECT_EQ(region.index, 2);
    EXPECT_FALSE(host.fileExists("profile/region"));

    EXPECT_TRUE(regionSet(8));
    EXPECT_EQ(region.index, 8);
    EXPECT_EQ(host.readFile("profile/region"), std::string("\x08\0\0\0", 4));
    region.index = 0;
    EXPECT_TRUE(regionLoad());
    EXPECT_EQ(region.index, 8);

    // Without a profile folder the choice succeeds in memory only, and the file keeps the 8 saved
    // before.
    gProfileFolder = nullptr;
    EXPECT_TRUE(regionSet(1));
    EXPECT_EQ(region.index, 1);
    EXPECT_EQ(host.readFile("profile/region"), std::string("\x08\0\0\0", 4));
}

TEST_F(Region, AFailedSaveKeepsTheLanguageChosenBefore) {
    ASSERT_TRUE(regionSet(2));
    // Four bytes cannot be written under a limit of two: the write fails halfway, as on a full disk.
    EXPECT_EQ(runWithFileSizeLimit(2, [] { return regionSet(8); }), 0);
    EXPECT_EQ(host.readFile("profile/region"), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(host.entries("profile"), std::vector<std::string>{"region"}) << "no temporary left";
    // Moved away from 2 so that the load has to bring the value back from the file.
    region.index = 0;
    EXPECT_TRUE(regionLoad());
    EXPECT_EQ(region.index, 2);
}

// ---- the word table

class Words : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        errorClear();
        // The table is global and outlives the fixture, so it is emptied both before and after
        // each test.
        gWordTable.clear();
    }
    void TearDown() override { gWordTable.clear(); }
    bool load(const std::string& text) {
        znStream s;
        if (!s.openMemory(text.data(), static_cast<int32_t>(text.size()))) return false;
        return wordsLoad(&s);
    }
};

TEST_F(Words, RowsOfTwoOrMoreCellsGiveWords) {
    // "heading" has one cell and gives no word, so index 0 is the "ok" row. The spaces around OK
    // are trimmed, and the third cell of the last row is ignored.
    ASSERT_TRUE(load("heading\r\nok; OK \r\nlang;\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E;extra\r\n"));
    EXPECT_TRUE(gWordTable.ready);
    ASSERT_EQ(gWordTable.count, 2);
    EXPECT_STREQ(wordGet(0), "OK");
    EXPECT_STREQ(wordGet(1), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_FALSE(errorRecorded());
}

TEST_F(Words, ReloadReplacesTheWords) {
    // The literal is split after the byte order mark because "a" is a hexadecimal digit and would
    // otherwise be read as part of the last escape.
    ASSERT_TRUE(load("\xEF\xBB\xBF"
                     "a;one\nb;two"));
    ASSERT_TRUE(load("a;\xD0\x9E\xD0\x9A"));
    // The count is 1, not 3: a load replaces the earlier words instead of adding to them.
    ASSERT_EQ(gWordTable.count, 1);
    EXPECT_STREQ(wordGet(0), "\xD0\x9E\xD0\x9A");
}

TEST_F(Words, BadIndexGivesPlaceholder) {
    ASSERT_TRUE(load("a;one"));
    EXPECT_STREQ(wordGet(-1), "-?-");
    EXPECT_EQ(recordedError(), "inv-word:-1");
    errorClear();
    // With one word loaded, index 1 is the first past the end; the recorded error carries the
    // index asked for.
    EXPECT_STREQ(wordGet(1), "-?-");
    EXPECT_EQ(recordedError(), "inv-word:1");
}

TEST_F(Words, FailedLoadsLeaveNoWords) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    // Both empty-cell cases fail at their second row, after a good word has been read, so that
    // word must be dropped too. The lone \xC3 opens a two-byte sequence that never ends; this load
    // fails without recording an error.
    const Case cases[] = {
        {"an empty second cell", "a;one\r\nb;\r\nc;three", "words(b)1"},
        {"an empty quoted second cell", "a;one\r\nb;\"\"", "words(b)1"},
        {"no row with two cells", "a\r\nb\r\n", "** znMEM-z **"},
        {"invalid UTF-8", "a;\xC3", ""},
    };
    for (const Case& c : cases) {
        // A good table is loaded first, so the checks below prove that a failed load also removes
        // the words from before.
        ASSERT_TRUE(load("x;y"));
        errorClear();
        EXPECT_FALSE(load(c.text)) << c.what;
        EXPECT_EQ(recordedError(), c.error) << c.what;
        EXPECT_FALSE(gWordTable.ready) << c.what;
        EXPECT_EQ(gWordTable.count, 0) << c.what;
        EXPECT_STREQ(wordGet(0), "-?-") << c.what;
    }
    EXPECT_FALSE(wordsLoad(nullptr));
}

} // namespace
