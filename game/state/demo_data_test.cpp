/*
 * Loads the demo package's game state from its source tree and checks the numbers and names the
 * rest of the game counts on. The tree is read, encoded and imported from memory as a catalog, and
 * each part of the state is then loaded from that one catalog. The integers come before the
 * achievements, whose conditions refer to them. A failed load prints the recorded error.
 */
#include "game/save/memory_records.h"
#include "game/state/achievements.h"
#include "game/state/cloud_doubles.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

namespace {

// The demo package's sections of the game state load as the game loads them.
TEST(StateDemoData, GameStateSectionsLoad) {
    znTestHost host;
    dpPackage package;
    std::string error;
    ASSERT_TRUE(dpReadTree(testSourceDir() + "/data", package, error)) << error;
    const std::string bytes = dpEncode(package);
    znStream stream;
    znCatalog catalog;
    ASSERT_TRUE(stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())) &&
                catalog.importStream(stream));

    vqRecordingStateLog log;
    std::unique_ptr<vqFlags> user;
    ASSERT_TRUE(loadUserFlags(user, catalog, &log)) << recordedError();
    // More than 112 flags are needed for number 112 to exist, since numbering starts at 0.
    EXPECT_GT(user->flagCount(), 112) << "the report reads flags 103 to 112";
    int32_t n = 0;
    for (int32_t used : {41, 43, 46}) {
        const char* name = nullptr;
        EXPECT_TRUE(user->nameOf(used, name)) << used;
    }
    // Found only if loadUserFlags has also added the extension's names to those of the main
    // section.
    EXPECT_TRUE(user->idOf("got_potion", n)) << "a name of the extension";

    vqMemoryRecords storage;
    vqFlags global;
    // The storage holds no records yet. The load succeeds all the same, because it does not depend
    // on the set's own record.
    ASSERT_TRUE(global.load(catalog, "flgG", &storage, &log)) << recordedError();
    EXPECT_EQ(global.flagCount(), 32);
    EXPECT_EQ(global.names().size(), 32u);

    vqIntegers integers;
    ASSERT_TRUE(integers.load(catalog, vqStateScreen{})) << recordedError();
    EXPECT_EQ(integers.items[0]->name, "coins");
    EXPECT_EQ(integers.items[0]->view.kind, vqNumberView::digitSprites);
    EXPECT_EQ(integers.items[0]->view.layer, vqIntegers::layerStatus);
    EXPECT_EQ(integers.items[1]->view.kind, vqNumberView::text);
    EXPECT_TRUE(integers.linkMaximum("mpc_life", "mpc_lifm"));

    const struct {
        const char* kind;
        int32_t layout;
    } lists[] = {
        {"item", vqGoodsList::listbox}, {"equip", vqGoodsList::listbox}, {"artifact", vqGoodsList::hidden}};
    for (const auto& l : lists) {
        vqGoodsList goods;
        ASSERT_TRUE(goods.load(catalog, l.kind, vqStateScreen{})) << l.kind << " " << recordedError();
        EXPECT_EQ(goods.layout, l.layout) << l.kind;
    }

    vqRecordingCloud cloud;
    vqAchievements achievements;
    ASSERT_TRUE(achievements.load(catalog, &cloud, integers)) << recordedError();
    ASSERT_EQ(achievements.count(), 4);
    // Nine added coins report nothing and one more unlocks coin_collector, which pins the
    // threshold from both sides.
    integers.addTo("coins", 9);
    achievements.update();
    EXPECT_TRUE(cloud.calls.empty());
    integers.addTo("coins", 1);
    achievements.update();
    EXPECT_EQ(cloud.calls, std::vector<std::string>{"setOn coin_collector"});
    EXPECT_TRUE(achievements.unlockByName("first_steps"));
    // Catches an error that some step above recorded while still returning success.
    EXPECT_FALSE(errorRecorded()) << recordedError();
}

} // namespace
