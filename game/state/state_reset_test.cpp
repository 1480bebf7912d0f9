/*
 * Loads flags, three goods lists and one integer from catalog text, changes them all, then checks
 * what clearStateForNewGame resets and what it leaves alone.
 */
#include "game/state/state_reset.h"

#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

TEST(StateReset, ANewGameKeepsOnlyTheItemBag) {
    znTestHost host;
    // One text serves the three lists, so their different outcomes come from the reset and not
    // from their configuration.
    const char* goods = "table = 4\nbag = 2\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = hide\n";
    znCatalog catalog;
    ASSERT_TRUE(
        stateCatalog(catalog, {{"flgU", "version = 1\nflag_num = 16\nname_begin = 0\nname_num = 0\n"},
                               {"item", goods},
                               {"equip", goods},
                               {"artifact", goods},
                               {"integer", "int_num = 1\nint00 = hp = 5 = 2 = 9\nint00type = hide\n"}}));
    vqRecordingStateLog log;
    vqFlags user;
    vqGoodsList item, equip, artifact;
    vqIntegers integers;
    ASSERT_TRUE(user.load(catalog, "flgU", nullptr, &log));
    ASSERT_TRUE(item.load(catalog, "item", {}) && equip.load(catalog, "equip", {}) &&
                artifact.load(catalog, "artifact", {}));
    ASSERT_TRUE(integers.load(catalog, vqStateScreen{}));
    for (vqGoodsList* list : {&item, &equip, &artifact}) {
        ASSERT_TRUE(list->define(1, "thing", "Thing"));
        ASSERT_TRUE(list->addById(1));
        list->explanationShown = true;
    }
    user.set(9);
    // 8 lies within 5 to 9 and differs from the initial 2, so the value check below can't pass on
    // an integer left untouched.
    integers.set("hp", 8);
    // Drops anything logged during setup, so the comparison below sees the reset's output alone.
    log.lines.clear();

    clearStateForNewGame(&user, &equip, &artifact, &integers);
    EXPECT_FALSE(user.isSet(9));
    EXPECT_EQ(log.lines, std::vector<std::string>{"flgU:clear"});
    EXPECT_TRUE(item.has(1));
    EXPECT_TRUE(item.explanationShown);
    EXPECT_FALSE(equip.has(1) || artifact.has(1));
    EXPECT_FALSE(equip.explanationShown || artifact.explanationShown);
    EXPECT_EQ(integers.items[0]->value, 2) << "the initial value, below the minimum";
    // With all four parts null, the call only has to return without a crash.
    clearStateForNewGame(nullptr, nullptr, nullptr, nullptr);
}

} // namespace
