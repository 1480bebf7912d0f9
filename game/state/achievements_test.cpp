/*
 * Checks the achievement list against a small catalog with two integers and three achievements,
 * using a service that records its calls. The fixture loads the integers first, because a
 * condition's name is turned into an index among them, and then the list. The tests go from
 * parsing one condition, through loading whole sections, to unlocking by update and by name, where
 * the recorded call texts show what was reported and in what order. The last test leaves the list
 * aside and checks the default service and the swapping of its maker.
 */
#include "game/state/achievements.h"

#include "engine/data/log.h"
#include "game/state/cloud.h"
#include "game/state/cloud_doubles.h"
#include "game/state/integers.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The row order fixes the indexes the tests compare with: coins is 0 and hp is 1.
const char* const integerSection = "int_num = 2\nint00 = coins = 0 = 0 = 9999\nint00type = hide\n"
                                   "int01 = hp = 0 = 5 = 10\nint01type = hide\n";
// The first condition is quoted because it contains '=', which also separates the values of a row.
// The third is written hp<03 because hp<3 would leave one character after the operator's first and
// be refused.
const char* const achieveSection = "achinum = 3\n"
                                   "achi00 = rich = int = \"coins>=100\"\n"
                                   "achi01 = hero = flg = -\n"
                                   "achi02 = low = int = hp<03\n";

class Achievements : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stateCatalog(catalog, {{"integer", integerSection}, {"achieve", achieveSection}}));
        ASSERT_TRUE(integers.load(catalog, vqStateScreen{}));
        // The conditions name coins and hp, so the integers must be loaded by now.
        ASSERT_TRUE(list.load(catalog, &cloud, integers));
    }

    znTestHost host;
    znCatalog catalog;
    vqIntegers integers;
    vqRecordingCloud cloud;
    vqAchievements list;
};

// Each text is parsed into a new achievement. The table pairs every accepted operator with its
// comparison, and covers the refusals: too short a number, a single '=', a missing or overlong
// name, and a name that is no integer.
TEST_F(Achievements, ConditionsParse) {
    const struct {
        const char* condition;
        bool ok;
        int32_t integer, comparison, threshold;
        const char* recorded;
    } cases[] = {
        {"coins>=100", true, 0, vqAchievement::atLeast, 100, ""},
        {"coins>05", true, 0, vqAchievement::greater, 5, ""},
        {"coins>5", false, 0, 0, 0, "achiu:coins>5"}, // one character after a one-character operator
        {"hp<=7", true, 1, vqAchievement::atMost, 7, ""},
        {"hp<12", true, 1, vqAchievement::less, 12, ""},
        {"hp==5", true, 1, vqAchievement::equal, 5, ""},
        {"hp>=-4", true, 1, vqAchievement::atLeast, -4, ""},
        {"hp =50", false, 0, 0, 0, "achiu:hp =50"}, // a single '='
        {"coins=5", false, 0, 0, 0, "achiu:coins=5"},
        {"coins=50", false, 0, 0, 0, "achiu:coins=50"},
        {"coins >=3", true, 0, vqAchievement::atLeast, 3, ""}, // blanks end the name
        {" coins>=3", false, 0, 0, 0, "intget:"},
        {">=5", false, 0, 0, 0, "achiu:>=5"},
        {"coins", false, 0, 0, 0, "achiu:coins"},
        {"abcdefghijklmnop>=1", false, 0, 0, 0, "achiu:abcdefghijklmnop>=1"}, // a 16-character name
        {"ghost>=1", false, 0, 0, 0, "intget:ghost"},
        {"", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so an error left by the row before cannot pass for this one's.
        errorClear();
        vqAchievement a;
        const bool expected = c.ok;
        EXPECT_EQ(a.parseCompare(c.condition, integers), expected) << c.condition;
        EXPECT_EQ(recordedError(), c.recorded) << c.condition;
        // A refused condition promises nothing about the fields, so the zeros in those rows are
        // never compared.
        if (expected) {
            EXPECT_EQ(a.integer, c.integer) << c.condition;
            EXPECT_EQ(a.comparison, c.comparison) << c.condition;
            EXPECT_EQ(a.threshold, c.threshold) << c.condition;
        }
    }
    // The threshold is 5 throughout, and each comparison is tried on both sides of its edge: 2
    // (greater) fails at 5 and holds at 6, while 3 (atMost) holds at 5 and fails at 6.
    const struct {
        int32_t comparison, value;
        bool holds;
    } compare[] = {{1, 5, true},  {1, 4, false}, {2, 5, false}, {2, 6, true}, {3, 5, true},
                   {3, 6, false}, {4, 4, true},  {4, 5, false}, {5, 5, true}, {5, 6, false}};
    for (const auto& c : compare) {
        vqAchievement a;
        a.comparison = c.comparison;
        a.threshold = 5;
        EXPECT_EQ(a.holds(c.value), c.holds) << c.comparison << " " << c.value;
    }
}

TEST_F(Achievements, LoadingNeedsEveryRowAndAService) {
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.items[1]->kind, vqAchievement::byName);
    // Freshly loaded means enabled and nothing else, with neither unlock bit set.
    EXPECT_EQ(list.items[0]->flags, vqAchievement::enabled);
    const struct {
        const char* text;
        const char* recorded;
    } cases[] = {
        {"achinum = 3\nachi00 = a = flg = -\nachi01 = b = set = -\n", "achieve.ini(achi02)"},
        {"achinum = 1\nachi00 = a = flg\n", "achieve.ini(achi00)3"}, // a flg row still has three values
        {"achinum = 1\nachi00 = a = star = -\n", "achi-miji"},
        {"achinum = 1\nachi00 = a = int = coins>5\n", "achiu:coins>5"},
        {"achi00 = a = flg = -\n", "achieve.ini(achinum)"},
    };
    // Every case fails into a list of its own. The first one has two good rows before the absent
    // achi02, so its count of 0 shows that rows already read are dropped again.
    for (const auto& c : cases) {
        znCatalog other;
        ASSERT_TRUE(stateCatalog(other, {{"achieve", c.text}}));
        errorClear();
        vqAchievements own;
        EXPECT_FALSE(own.load(other, &cloud, integers)) << c.text;
        EXPECT_EQ(recordedError(), c.recorded);
        EXPECT_EQ(own.count(), 0);
    }
    vqAchievements own;
    // The catalog is the good one here, so only the null service can make the load fail.
    EXPECT_FALSE(own.load(catalog, nullptr, integers));
    EXPECT_EQ(own.count(), 0);
    EXPECT_FALSE(own.applyToService());

    // The section announced three achievements and all three are loaded, so a fourth finds the
    // list full.
    errorClear();
    EXPECT_FALSE(list.add("extra", "flg", "-"));
    EXPECT_EQ(recordedError(), "achov");
}

// Follows coins over its threshold of 100: 99 reports nothing and 100 reports once. Neither a
// second update nor a fall to 0 and a rise to 200 reports again.
TEST_F(Achievements, EachUnlockIsReportedOnce) {
    integers.set("coins", 99);
    integers.set("hp", 5);
    list.update();
    EXPECT_TRUE(cloud.calls.empty());
    integers.set("coins", 100);
    list.update();
    list.update();
    integers.set("coins", 0);
    integers.set("coins", 200);
    list.update();
    EXPECT_EQ(cloud.calls, std::vector<std::string>{"setOn rich"});
    // 0x13 is enabled (0x01), unlocked (0x02) and newlyUnlocked (0x10); the later updates have not
    // taken the last bit away.
    EXPECT_EQ(list.items[0]->flags, 0x13u);
    EXPECT_TRUE(list.isUnlocked(0));
    EXPECT_FALSE(list.isUnlocked(1));

    EXPECT_FALSE(list.unlockByName("rich")) << "already unlocked by its comparison";
    EXPECT_TRUE(list.unlockByName("hero"));
    EXPECT_FALSE(list.unlockByName("hero"));
    errorClear();
    EXPECT_FALSE(list.unlockByName("ghost"));
    EXPECT_EQ(recordedError(), "achon:x");
    // 2 is below the 3 of hp<03, whereas the 5 set at the start was not.
    integers.set("hp", 2);
    list.update();
    EXPECT_EQ(cloud.calls, (std::vector<std::string>{"setOn rich", "setOn hero", "setOn low"}));

    EXPECT_TRUE(list.applyToService());
    // Three items, the limit of 3000 and the names in row order; being unlocked does not remove an
    // item from the list handed over.
    EXPECT_EQ(cloud.calls.back(), "applyUnits 3 3000 rich hero low");
    vqRefusingCloud refusing;
    list.cloud = &refusing;
    EXPECT_FALSE(list.applyToService());
}

TEST_F(Achievements, AFlgRowNeverUnlocksByItself) {
    // With coins at 9999 this comparison would hold, so only the kind keeps the item locked.
    list.items[1]->integer = 0; // even pointing at an integer
    list.items[1]->comparison = vqAchievement::atLeast;
    // Only indexes 0 and 1 exist. hp is set to 1, which would meet the condition if the index were
    // right.
    list.items[2]->integer = 7; // no such integer: skipped
    integers.set("coins", 9999);
    integers.set("hp", 1);
    list.update();
    EXPECT_FALSE(list.isUnlocked(1));
    EXPECT_FALSE(list.isUnlocked(2));
    EXPECT_TRUE(list.isUnlocked(0));
}

TEST(Cloud, ThisBuildsServiceAcceptsAndLogsEveryCall) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    vqCloud* cloud = cloudCreate();
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(cloud->init());
    EXPECT_TRUE(cloud->applyUnits(nullptr, 0, 3000));
    EXPECT_TRUE(cloud->setOn("a"));
    EXPECT_TRUE(cloud->setOff("a"));
    EXPECT_FALSE(cloud->queryFlag(1, 2));
    EXPECT_FALSE(cloud->queryFlagAlt(1, 2));
    EXPECT_EQ(cloud->queryValue(), 0);
    EXPECT_STREQ(cloud->serviceName(), "unknown");
    delete cloud;
    // Closed before the file is read back, so the lines are looked for in a finished log.
    logClose();
    const std::string log = host.readFile("dlog/20260115.txt");
    size_t at = 0;
    for (const char* line : {",ignr cloud:init\n", ",ignr cloud:aply-units\n", ",ignr cloud:set_on\n",
                             ",ignr cloud:set_off\n"}) {
        // Each search starts where the last one matched, so the lines must appear in the order of
        // the calls.
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << log;
    }

    // The maker is a plain function pointer, which a lambda without captures converts to.
    cloudSetMaker([]() -> vqCloud* { return new vqRefusingCloud; });
    cloud = cloudCreate();
    EXPECT_FALSE(cloud->init());
    delete cloud;
    // The maker is shared by the whole program, so it is put back for whatever test runs next.
    cloudSetMaker(nullptr);
    cloud = cloudCreate();
    EXPECT_TRUE(dynamic_cast<vqIgnoringCloud*>(cloud));
    delete cloud;
}

} // namespace
