// The credits roll: its layout from a text, the scroll to the stop marker, a group shown still,
// and the limits of its slots and groups. The roll is laid out with font1 standing in as font0
// without line spacing: rows of 8 pixels on a 240-pixel screen.
#include "ui/text/credits.h"

#include "engine/data/stream.h"
#include "tests/support/test_error.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.ready) << ui.failure;
        ui.font1.spacingY = 0;
        gFont0 = &ui.font1;
        credits.init();
        ASSERT_TRUE(credits.create());
    }
    void TearDown() override { ui.font1.spacingY = 1; }
    bool load(const std::string& text) {
        znStream stream;
        return stream.openMemory(text.data(), static_cast<int32_t>(text.size())) &&
               credits.loadStream(&stream);
    }
    // The stored lines as kind@y#index.
    std::vector<std::string> stored() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < credits.nextFree; ++i) {
            const vqCreditsLine& l = credits.lines[i];
            out.push_back(std::to_string(l.kind) + "@" + std::to_string(static_cast<int>(l.y)) + "#" +
                          std::to_string(l.index));
        }
        return out;
    }
    // What one drawing queues from an image area (38: font1 standing in as font0).
    std::vector<znQueueItem> drawn(int32_t area, bool showInfo = false) {
        ui.resetQueues();
        credits.draw(ui.draw, showInfo);
        return ui.queueFromArea(area);
    }
    znUiFixture ui;
    vqCredits credits;
};

TEST_F(Credits, LayoutOfTheRows) {
    const std::string long128(128, 'x'), long127(127, 'y');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        float total;
        std::vector<int32_t> groupCounts;
    } cases[] = {
        {"two lines and the marker", "a;One\na;Two\na;*stop", {"1@248#0", "1@256#1", "4@264#2"}, 272, {2}},
        {"a comment takes no row, an empty row one, an empty text an index",
         "// note\n\na;One\n;\na;Two",
         {"1@256#0", "1@272#2"},
         280,
         {2}},
        {"three cells are ignored", "a;b;c\na;One", {"1@248#0"}, 256, {1}},
        {"groups and the title",
         "a;One\na;*group\na;Two\na;*title\na;Three",
         {"1@248#0", "1@264#0", "5@272#1", "1@280#2"},
         288,
         {1, 3}},
        {"a line of 128 bytes keeps its row", "a;" + long128 + "\na;One", {"1@256#1"}, 264, {1}},
        {"127 bytes are stored", "a;" + long127, {"1@248#0"}, 256, {1}},
        {"the marker joins no group", "a;*stop\na;One", {"4@248#0", "1@256#0"}, 264, {1}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.text)) << c.name;
        EXPECT_TRUE(credits.loaded) << c.name;
        EXPECT_EQ(stored(), c.lines) << c.name;
        EXPECT_FLOAT_EQ(credits.totalHeight, c.total) << c.name;
        for (size_t g = 0; g < c.groupCounts.size(); ++g)
            EXPECT_EQ(credits.groups[g].count, c.groupCounts[g]) << c.name << " group " << g;
    }
    ASSERT_TRUE(load("a;*title"));
    EXPECT_EQ(credits.lines[0].width, 192);
    EXPECT_EQ(credits.lines[0].height, 32);
    EXPECT_EQ(credits.lines[0].x, 160) << "centred";
}

// Two text rows and a marker on a 240-pixel screen: lines at 248 and 256, the marker at 264; the
// roll halts when the position reaches 24, after 48 updates at half a pixel.
TEST_F(Credits, ScrollsUntilTheMarkerIsInView) {
    ASSERT_TRUE(load("a;One\na;Two\na;*stop"));
    credits.update();
    EXPECT_EQ(credits.position, 0) << "off until started";
    restartFieldCredits(credits);
    ASSERT_EQ(credits.state, vqCredits::creditsScrolling);
    for (int i = 0; i < 47; ++i) credits.update();
    EXPECT_FLOAT_EQ(credits.position, 23.5f);
    EXPECT_EQ(credits.state, vqCredits::creditsScrolling);
    credits.update();
    EXPECT_FLOAT_EQ(credits.position, 24);
    EXPECT_EQ(credits.state, vqCredits::creditsStopped);
    for (int i = 0; i < 10; ++i) credits.update();
    EXPECT_FLOAT_EQ(credits.position, 24) << "it stays halted";
    // Drawn where they stand: "One" at 248 - 24 with its top half a cell higher.
    const auto glyphs = drawn(38);
    ASSERT_EQ(glyphs.size(), 6u) << "One and Two; the marker only with show info";
    EXPECT_EQ(glyphs[0].destination.top, 220);
    EXPECT_EQ(glyphs[0].destination.left, 160 - 12);
    EXPECT_EQ(glyphs[3].destination.top, 228);
    EXPECT_EQ(drawn(38, true).size(), 6u + 6u + 8u) << "and -stop- and pos:24.0";
    // Restarted from the top.
    restartFieldCredits(credits);
    EXPECT_EQ(credits.position, 0);
    EXPECT_EQ(credits.state, vqCredits::creditsScrolling);
    credits.stop();
    EXPECT_EQ(credits.state, vqCredits::creditsOff);
}

TEST_F(Credits, FastScrollsEightTimesFasterAndNeverPastTheEnd) {
    ASSERT_TRUE(load("a;One\na;Two"));
    restartFieldCredits(credits);
    credits.fast = true;
    credits.update();
    EXPECT_FLOAT_EQ(credits.position, 4);
    EXPECT_FLOAT_EQ(credits.lastSpeed, 4);
    credits.fast = false;
    credits.update();
    EXPECT_FLOAT_EQ(credits.position, 4.5f);
    for (int i = 0; i < 1000; ++i) credits.update();
    EXPECT_FLOAT_EQ(credits.position, credits.totalHeight) << "held at the total height";
    EXPECT_EQ(credits.state, vqCredits::creditsScrolling) << "without a marker it never halts";
}

TEST_F(Credits, AGroupShownStill) {
    std::string text = "a;*title\na;Zero\na;*group\n";
    for (int i = 0; i < 25; ++i) text += "a;Line " + std::to_string(i) + "\n";
    text += "a;*group\na;One\n;\na;Two";
    ASSERT_TRUE(load(text));
    EXPECT_EQ(credits.groups[0].count, 2) << "lines before the first *group form group 0";
    EXPECT_EQ(credits.groups[1].count, 24) << "a group holds 24";
    EXPECT_EQ(credits.nextFree, 2 + 25 + 2) << "all 25 scroll";
    ASSERT_TRUE(credits.start("2"));
    EXPECT_EQ(credits.state, vqCredits::creditsGroup);
    // Indices 0 and 2 (an empty row between): the block is centred on 120, rows 8 apart.
    const auto glyphs = drawn(38);
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_EQ(glyphs[0].destination.top, 112 - 4);
    EXPECT_EQ(glyphs[3].destination.top, 128 - 4);
    ASSERT_TRUE(credits.start("0"));
    // The title picture, centred, its top half its height above its row: row 0 of two at 116.
    drawn(38);
    const auto title = ui.queue(textureLocal); // area 35 addresses the whole of texture 16
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].destination.left, 160 - 96);
    EXPECT_EQ(title[0].destination.top, 116 - 16);
    EXPECT_EQ(title[0].source.top, 928);
    ASSERT_TRUE(credits.start("-"));
    EXPECT_EQ(credits.state, vqCredits::creditsOff);
    EXPECT_EQ(credits.shownGroup, -1);
}

TEST_F(Credits, GroupsThatDoNotExistAreRefused) {
    ASSERT_TRUE(load("a;One"));
    const struct {
        const char* text;
        bool ok;
        int32_t group;
    } cases[] = {
        {"0", true, 0},   {"31", true, 31},    {"abc", true, 0}, // read as atoi reads it
        {"32", false, 5}, {"-1", false, 5},    {"99999999999999999999", false, 5},
        {"-", true, -1},  {nullptr, false, 5},
    };
    for (const auto& c : cases) {
        credits.state = vqCredits::creditsGroup;
        credits.shownGroup = 5;
        credits.position = 7;
        EXPECT_EQ(credits.start(c.text), c.ok) << (c.text ? c.text : "none");
        EXPECT_EQ(credits.shownGroup, c.group) << (c.text ? c.text : "none");
        EXPECT_EQ(credits.position, c.ok ? 0 : 7) << "a refused group changes nothing";
    }
}

TEST_F(Credits, SlotsAndGroupsRunOut) {
    std::string many;
    for (int i = 0; i < 130; ++i) many += "a;L" + std::to_string(i) + "\n";
    many += "a;*stop";
    ASSERT_TRUE(load(many)) << "lines beyond the slots do not fail the load";
    EXPECT_EQ(credits.nextFree, vqCredits::lineCount);
    EXPECT_FLOAT_EQ(credits.totalHeight, 248 + 131 * 8) << "their rows take space";
    restartFieldCredits(credits);
    for (int i = 0; i < 5000; ++i) credits.update();
    EXPECT_EQ(credits.state, vqCredits::creditsScrolling) << "the marker found no slot";

    std::string groups;
    for (int i = 0; i < 31; ++i) groups += "a;*group\na;G" + std::to_string(i) + "\n";
    ASSERT_TRUE(load(groups));
    EXPECT_EQ(credits.groups[31].count, 1);
    EXPECT_FALSE(load(groups + "a;*group\na;more"));
    EXPECT_EQ(recordedError(), "crdt: over g");
    EXPECT_FALSE(credits.loaded);
    EXPECT_FALSE(credits.start("0")) << "a group needs a loaded text";
}

TEST_F(Credits, CreatedOnceAndUpdatedOnlyWhenLoaded) {
    EXPECT_FALSE(credits.create()) << "once";
    credits.state = vqCredits::creditsScrolling;
    credits.update();
    EXPECT_EQ(recordedError(), "invcrd");
    vqCredits fresh;
    fresh.init();
    EXPECT_FALSE(fresh.load(ui.catalog, "credits")) << "not created";
    ASSERT_TRUE(fresh.create());
    EXPECT_FALSE(fresh.load(ui.catalog, "nothing")) << "no such text";
    EXPECT_FALSE(fresh.loaded);
    gFont0 = &ui.font0;
    ASSERT_TRUE(fresh.load(ui.catalog, "credits"));
    // The demo text: the title, a blank row, two lines, then groups of 2, 4 and 2 (a line too long
    // for its slot is in LayoutOfTheRows: the data check refuses one in the package).
    EXPECT_EQ(fresh.lines[0].kind, vqCreditsLine::lineTitle);
    EXPECT_EQ(fresh.groups[0].count, 3);
    EXPECT_EQ(fresh.groups[1].count, 2);
    EXPECT_EQ(fresh.groups[2].count, 4);
    EXPECT_EQ(fresh.groups[3].count, 2);
    EXPECT_EQ(fresh.lines[fresh.nextFree - 1].kind, vqCreditsLine::lineStop);
}

} // namespace
