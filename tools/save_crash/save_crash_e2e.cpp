// The crash test: a helper program saves rounds of records in a loop and reports each completed
// round; it is killed (SIGKILL) at random moments, and after every kill a fresh storage is
// prepared on the same folder as the game does and every record is checked: whole, and holding
// the last complete round or the next (in "on_mem" all the same one). ctest runs a few
// dozen kills per mode; a long run (the seed picks the kill moments; give a failing run's seed to
// try them again):
//   ZN_SAVE_CRASH_KILLS=5000 [ZN_SAVE_CRASH_SEED=n] build/bin/test_save_crash_program --gtest_filter='*SaveCrash*'
#include "engine/data/folder.h"
#include "game/save/test_save.h"
#include "tools/save_crash/save_crash_record.h"
#include "tools/save_crash/test_crash_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

class SaveCrash : public ::testing::TestWithParam<int32_t>, protected SaveFixture {};

TEST_P(SaveCrash, KilledAtRandomEveryRecordStaysWhole) {
    const bool memory = GetParam() == vqSaveStorage::modeMemory;
    const char* mode = memory ? "on_mem" : "im_disk";
    const int64_t kills = envNumber("ZN_SAVE_CRASH_KILLS", 25);
    const uint64_t seed = uint64_t(envNumber("ZN_SAVE_CRASH_SEED", int64_t(std::random_device()())));
    std::printf("save crash %s: seed %llu (ZN_SAVE_CRASH_SEED)\n", mode, (unsigned long long)seed);
    std::mt19937_64 random(seed);

    // The last round known to be complete: reported by a helper, or found in every record at a
    // restart (a helper may complete a round and be killed before it tells).
    int64_t known = 0;
    int64_t reported = 0;
    int64_t nextRoundFound = 0; // restarts that found the round after the reported one
    int64_t leftovers = 0;      // temporary files found after a kill
    int64_t duringStartUp = 0;  // kills before the helper was ready
    for (int64_t kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " kill " << kill);
        CrashHelper helper;
        ASSERT_NO_FATAL_FAILURE(runAndKill(helper, random, mode, host.folder(), nullptr));
        duringStartUp += helper.ready ? 0 : 1;
        reported = std::max(reported, helper.lastRound);
        known = std::max(known, reported);

        const std::vector<std::string> before = files();
        const int32_t temporary = temporaryFiles(before);
        EXPECT_LE(temporary, 1) << "temporary files pile up";
        leftovers += temporary;

        auto storage = make(GetParam(), 64 * 1024);
        ASSERT_TRUE(storage);
        EXPECT_EQ(temporaryFiles(files()), 0);
        runPrepare(*storage);
        ASSERT_TRUE(storage->preparationFinished()) << "status " << storage->status();
        int64_t rounds[crashRecordCount];
        for (int32_t i = 0; i < crashRecordCount; ++i) {
            const std::string name = "rec" + std::to_string(i);
            const std::string bytes = getRecord(*storage, name.c_str());
            rounds[i] = bytes == "<none>" ? 0 : crashRound(bytes, uint32_t(i));
            ASSERT_GE(rounds[i], 0) << name << " is not whole";
            EXPECT_TRUE(rounds[i] == known || rounds[i] == known + 1)
                << name << " holds round " << rounds[i] << ", the last complete one is " << known;
            if (memory) {
                EXPECT_EQ(rounds[i], rounds[0]) << "one image holds one round";
            }
        }
        nextRoundFound += rounds[crashRecordCount - 1] == known + 1 ? 1 : 0;
        if (HasFailure()) return;
        known = std::max(known, *std::min_element(rounds, rounds + crashRecordCount));
    }
    std::printf("save crash %s: %lld kills (%lld in start-up), %lld rounds, %lld kills found the next "
                "round in place, %lld temporary files left and removed\n",
                mode, (long long)kills, (long long)duringStartUp, (long long)reported,
                (long long)nextRoundFound, (long long)leftovers);
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveCrash,
                         ::testing::Values(vqSaveStorage::modeDisk, vqSaveStorage::modeMemory),
                         [](const auto& test) { return test.param == 1 ? "im_disk" : "on_mem"; });

} // namespace
