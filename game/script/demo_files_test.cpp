// The demo event files: the resident files load in every language and the save storage takes its
// status lines from them (demo_intro_test.cpp runs the boot room's INTRO).
#include "engine/data/region.h"
#include "game/save/save_storage.h"
#include "game/script/test_script.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace scripttest;

// The order matters inside the test: the English lines are collected in this order and compared by
// index with those of the other languages.
const char* const statusSections[] = {
    "sv_prep_start",        "sv_prep_setup",       "sv_prep_load",       "sv_prep_brkn_bkup_ok",
    "sv_prep_brkn_bkup_no", "sv_prep_rstr_start",  "sv_prep_rstr_wait",  "sv_prep_rstr_result",
    "sv_prep_complete",     "sv_prep_clean_start", "sv_prep_clean_wait", "sv_prep_clean_end",
    "sv_prep_no_space",     "sv_prep_error",       "sv_stat_saving",     "sv_stat_broken",
    "sv_stat_no_space",     "sv_stat_clean",       "sv_stat_setup",      "sv_stat_error",
    "sv_sub_pushkey",
};

// Packs the source tree's data directory in memory and imports it, so the tests see the demo files
// as they are in the tree, without a package built beforehand.
class DemoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dpPackage package;
        std::string error;
        // A failed assertion leaves SetUp at once, with the reason the tree could not be read in
        // the message.
        ASSERT_TRUE(dpReadTree(testSourceDir() + "/data", package, error)) << error;
        const std::string bytes = dpEncode(package);
        znStream stream;
        ASSERT_TRUE(stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) &&
                    catalog.importStream(stream));
        // The catalog is given the address of the region, which lets a test choose the language by
        // writing region.index before it makes a reader.
        catalog.setRegion(&region);
    }
    // Attaches the rig, then initialises the reader and loads the resident files; the && skips the
    // loading when init fails.
    bool makeReader(vqScriptRig& rig) {
        rig.attach();
        return rig.reader.init(catalog, false) && rig.reader.loadResidentFiles();
    }

    znTestHost host;
    znCatalog catalog;
    znRegion region;
};

TEST_F(DemoFiles, ResidentFilesHoldEveryStatusLineInEveryLanguage) {
    std::vector<std::string> english;
    for (int32_t language = 0; language < languageCount; ++language) {
        // The language must be set before makeReader, since that is where the language's files are
        // loaded. The rig is new in each round, so nothing loaded for the previous language
        // remains.
        region.index = language;
        vqScriptRig rig;
        ASSERT_TRUE(makeReader(rig)) << languageTable[language].code << " " << recordedError();
        EXPECT_EQ(rig.reader.capacity(), 131072);
        vqSaveStorage storage;
        storage.setTexts(&rig.reader);
        for (size_t i = 0; i < std::size(statusSections); ++i) {
            char line[64];
            // The line must fit the 64-byte buffer, and a section missing in one language ends the
            // test with the language's code and the section's name.
            ASSERT_TRUE(rig.reader.copySectionText(statusSections[i], line, sizeof line, true))
                << languageTable[language].code << " " << statusSections[i] << " " << recordedError();
            EXPECT_GT(std::strlen(line), 0u);
            if (language == 0)
                english.emplace_back(line);
            else
                EXPECT_NE(english[i], line) << languageTable[language].code << " " << statusSections[i];
        }
        // The storage was given the reader as its source of texts, so its two lines are compared
        // with what the same reader returns for the sections, in the language of this round.
        ASSERT_TRUE(storage.setStatus(vqSaveStatus::broken));
        char expected[64];
        rig.reader.copySectionText("sv_stat_broken", expected, sizeof expected, true);
        EXPECT_STREQ(storage.line1(), expected);
        rig.reader.copySectionText("sv_sub_pushkey", expected, sizeof expected, true);
        EXPECT_STREQ(storage.line2(), expected);
    }
    EXPECT_EQ(recordedError(), "");
}

// Every room's event file and the world map's pass the load check beside the resident files.
TEST_F(DemoFiles, TheRoomAndMapFilesLoad) {
    vqScriptRig rig;
    ASSERT_TRUE(makeReader(rig)) << recordedError();
    // A file that does not load is recorded and the loop goes on, so one run reports each bad file
    // by name.
    for (const char* name : {"00boot", "00title", "r01", "r02", "island"})
        EXPECT_TRUE(rig.reader.switchFile(name)) << name << " " << recordedError();
    char text[33] = {};
    ASSERT_TRUE(rig.reader.copySectionText("rm-r01", text, sizeof text, true));
    EXPECT_STREQ(text, "The meadow");
}

TEST(DemoFileSeeds, AreTheDemoFiles) {
    // The fuzz entry's seeds include the demo files as they stand.
    const auto read = [](const std::string& path) {
        // A file that cannot be opened reads as an empty string. That is why the seed is checked
        // for being non-empty first: two missing files would otherwise compare equal. Binary mode
        // keeps line ends as they are in the comparison.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const char* name : {"00boot.zneve", "showoff.zneve", "fix.zneve", "explain.zneve", "explain@ja.zneve"}) {
        const std::string seed = read(testSourceDir() + "/game/script/corpus/event_file/" + name);
        EXPECT_FALSE(seed.empty()) << name;
        EXPECT_EQ(seed, read(testSourceDir() + "/data/text/" + name)) << name;
    }
}

} // namespace
