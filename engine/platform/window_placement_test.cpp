/*
 * Checks the placement arithmetic on plain rectangles and the saved record through files under a
 * test host. The arithmetic tests are tables of named cases, each aimed at one limit or rounding
 * step. The file tests share a fixture with a profile folder and one set of window facts; they
 * save, read back and restore, then damage or block the file to see that restoring falls back to
 * centring and that a failed save is reported.
 */
#include "engine/platform/window_placement.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const znRect desktop{0, 0, 1920, 1040};

TEST(CenterWindow, CentresThenKeepsInsideTheWorkArea) {
    struct Case {
        const char* what;
        znRect window, reference, workArea;
        znPoint expected;
    };
    // Worked through: on the desktop, (1920 - 200) / 2 = 860 and (1040 - 100) / 2 = 470. The
    // parent off the bottom right first gives 1850, 1050, which the work area pulls back to 1720,
    // 940. Below the top panel, (60 - 100) / 2 = -20 is raised to 40.
    const Case cases[] = {
        {"on the desktop", {0, 0, 200, 100}, desktop, desktop, {860, 470}},
        {"on a parent", {0, 0, 200, 100}, {100, 100, 500, 400}, desktop, {200, 200}},
        {"odd difference truncates", {0, 0, 100, 100}, {0, 0, 301, 301}, desktop, {100, 100}},
        {"negative half truncates toward zero", {0, 0, 200, 100}, {500, 500, 601, 551}, desktop, {451, 476}},
        {"parent off the left", {0, 0, 200, 100}, {-400, 100, -100, 300}, desktop, {0, 150}},
        {"parent off the bottom right", {0, 0, 200, 100}, {1800, 1000, 2100, 1200}, desktop, {1720, 940}},
        {"work area below a top panel", {0, 0, 200, 100}, {0, 0, 300, 60}, {0, 40, 1920, 1080}, {50, 40}},
        {"larger than the work area", {0, 0, 2000, 1200}, desktop, desktop, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centerWindowPosition(c.window, c.reference, c.workArea), c.expected) << c.what;
    }
}

TEST(CenterWindow, UsesTheParentOnlyWhenThereIsOne) {
    znWindowFacts facts;
    facts.window = {0, 0, 200, 100};
    facts.workArea = desktop;
    facts.parent = {100, 100, 500, 400};
    // The parent rectangle is already filled in, yet it is ignored until hasParent is set.
    EXPECT_EQ(centerWindow(facts).position, (znPoint{860, 470}));
    facts.hasParent = true;
    const znWindowPlan plan = centerWindow(facts);
    EXPECT_EQ(plan.position, (znPoint{200, 200}));
    EXPECT_FALSE(plan.maximised);
    EXPECT_FALSE(plan.restored);
}

TEST(RestorePlacement, PullsTheStoredPlaceIntoTheWorkArea) {
    struct Case {
        const char* what;
        znRect stored;
        int32_t w, h;
        znPoint expected;
    };
    // The limit is the work area's far edge less the client size: 1920 - 640 = 1280 across and
    // 1040 - 480 = 560 down.
    const Case cases[] = {
        {"inside", {100, 50, 740, 530}, 640, 480, {100, 50}},
        {"left edge off the right side", {1900, 50, 2540, 530}, 640, 480, {1280, 50}},
        {"above and left of the work area", {-500, -300, 140, 180}, 640, 480, {0, 0}},
        {"below the bottom", {10, 5000, 650, 5480}, 640, 480, {10, 560}},
        {"wider than the work area", {300, 0, 2300, 480}, 2000, 480, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restoreWindowPosition(c.stored, c.w, c.h, desktop), c.expected) << c.what;
    }
    const znRect offset{-1920, 100, 0, 1100}; // a monitor left of the main one
    // Here the left limit is itself negative: -3000 is raised to -1920, not to 0, and the top from
    // 0 to 100.
    EXPECT_EQ(restoreWindowPosition({-3000, 0, 0, 0}, 640, 480, offset), (znPoint{-1920, 100}));
}

// The host is declared before the folder, so it is made first and destroyed last. The facts hold
// an outer size of 656 by 519 round a client of 640 by 480, which lets the tests tell which of the
// two a calculation used.
class PlacementFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        // A fatal failure here keeps the test body from running against a folder without a base.
        ASSERT_TRUE(profile.setBase("prof"));
    }
    znTestHost host;
    znFolder profile;
    znWindowFacts facts{{0, 0, 656, 519}, 640, 480, desktop, false, {}};
};

TEST_F(PlacementFileTest, RecordRoundTripsAsTwentyLittleEndianBytes) {
    // The folder does not exist yet, so the save has to create it.
    ASSERT_FALSE(host.fileExists("prof/frame"));
    ASSERT_TRUE(saveMainWindowPlacement(profile, {-8, 20, 0x01020304, 700}, znShowMaximised));
    const std::string bytes = host.readFile("prof/frame/main.rect");
    // The length is given because the text holds zero bytes. -8 shows the sign (f8 ff ff ff),
    // 0x01020304 the byte order, and 700 is 0x2bc, stored as bc 02.
    const std::string expected("\xf8\xff\xff\xff\x14\0\0\0\x04\x03\x02\x01\xbc\x02\0\0\x03\0\0\0", 20);
    EXPECT_EQ(bytes, expected);
    znWindowPlacement back;
    ASSERT_TRUE(readWindowPlacement(profile, back));
    EXPECT_EQ(back.rect, (znRect{-8, 20, 0x01020304, 700}));
    EXPECT_EQ(back.showState, znShowMaximised);

    ASSERT_TRUE(saveMainWindowPlacement(profile, {1, 2, 3, 4}, 2)); // a minimised window's state
    ASSERT_TRUE(readWindowPlacement(profile, back));
    EXPECT_EQ(back.rect, (znRect{1, 2, 3, 4}));
    EXPECT_EQ(back.showState, 2);
}

TEST_F(PlacementFileTest, RestoreUsesTheRecordAndItsShowState) {
    struct Case {
        znRect stored;
        int32_t show;
        znPoint position;
        bool maximised;
    };
    // The second case is both moved and maximised: 1900 becomes 1920 - 640 = 1280 while state 3
    // sets the flag. State 2 restores the place but is not taken as maximised.
    const Case cases[] = {
        {{100, 60, 756, 579}, znShowNormal, {100, 60}, false},
        {{1900, 60, 2556, 579}, znShowMaximised, {1280, 60}, true},
        {{100, 60, 756, 579}, 2, {100, 60}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(saveMainWindowPlacement(profile, c.stored, c.show));
        znWindowPlan plan;
        EXPECT_TRUE(restoreMainWindowPlacement(profile, facts, plan));
        EXPECT_TRUE(plan.restored);
        EXPECT_EQ(plan.position, c.position);
        EXPECT_EQ(plan.maximised, c.maximised);
    }
}

TEST_F(PlacementFileTest, MissingOrShortRecordCentresTheWindow) {
    znWindowPlan plan;
    // Set beforehand to show that centring clears a flag left in the plan.
    plan.maximised = true;
    EXPECT_TRUE(restoreMainWindowPlacement(profile, facts, plan));
    EXPECT_FALSE(plan.restored);
    EXPECT_FALSE(plan.maximised);
    // Centring uses the outer size: (1920 - 656) / 2 = 632 and (1040 - 519) / 2 = 260.
    EXPECT_EQ(plan.position, (znPoint{632, 260}));

    // One byte short of the record, so the read fails and the file counts as missing.
    host.writeFile("prof/frame/main.rect", std::string(19, '\x01'));
    plan = {};
    EXPECT_TRUE(restoreMainWindowPlacement(profile, facts, plan));
    EXPECT_FALSE(plan.restored);

    // Only the first 20 bytes are read, so a longer file still restores; the show state of 0 does
    // not prevent it either.
    host.writeFile("prof/frame/main.rect", std::string(20, '\0') + "longer");
    EXPECT_TRUE(restoreMainWindowPlacement(profile, facts, plan));
    EXPECT_TRUE(plan.restored);
}

TEST_F(PlacementFileTest, ASaveThatFailsHalfwayKeepsTheRecordBefore) {
    ASSERT_TRUE(saveMainWindowPlacement(profile, {100, 60, 756, 579}, znShowNormal));
    const std::string before = host.readFile("prof/frame/main.rect");
    // The limit of 10 bytes is half a record, so the new one cannot be written in full.
    EXPECT_EQ(runWithFileSizeLimit(10,
                                   [&] {
                                       return saveMainWindowPlacement(profile, {1, 2, 3, 4}, znShowMaximised);
                                   }),
              0);
    // Holds only if the old file stays untouched until the new record is complete; writing in
    // place would have cut it short.
    EXPECT_EQ(host.readFile("prof/frame/main.rect"), before);
    EXPECT_EQ(host.entries("prof/frame"), std::vector<std::string>{"main.rect"}) << "no temporary left";
}

TEST_F(PlacementFileTest, SaveFailsWhereTheRecordCannotBeWritten) {
    // A plain file takes the folder's name, so there is nowhere to put the record, and the save
    // must return false.
    host.writeFile("prof/frame", "a file where the folder should be");
    EXPECT_FALSE(saveMainWindowPlacement(profile, {1, 2, 3, 4}, znShowNormal));
}

} // namespace
