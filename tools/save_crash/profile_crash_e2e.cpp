// The profiles' crash test: the helper plays rounds of saveCurrent, copySlot, clearSlot and
// writeIndex on the profile fixture's game (tools/save_crash/profile_crash_round.h) and is killed
// (SIGKILL) at random moments. After every kill a fresh storage is prepared on the same folder as
// the game does, and each slot, "profileR" and "profidx" holds what it held after the last
// complete round or after the next one; every slot that holds a round passes the load's check and
// loads into exactly that round's state. ctest runs a few dozen kills per mode; a long run (the
// seed picks the kill moments; give a failing run's seed to try them again):
//   ZN_SAVE_CRASH_KILLS=2000 [ZN_SAVE_CRASH_SEED=n] build/bin/test_save_crash_program
//       --gtest_filter='*ProfileCrash*'   (one command line)
#include "game/save/test_save.h"
#include "tools/save_crash/profile_crash_round.h"
#include "tools/save_crash/test_crash_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

class ProfileCrash : public ::testing::TestWithParam<int32_t>, protected SaveFixture {};

// "profidx" naming a slot.
std::string le32Text(int32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

std::string text(int64_t held) {
    return held == crashRecordMissing   ? "nothing"
           : held == crashRecordCleared ? "a cleared slot"
           : held == crashRecordBad     ? "a record that fails the check"
                                        : "round " + std::to_string(held);
}

TEST_P(ProfileCrash, KilledAtRandomEverySlotHoldsAWholeRound) {
    const bool memory = GetParam() == vqSaveStorage::modeMemory;
    const char* mode = memory ? "on_mem" : "im_disk";
    const int64_t kills = envNumber("ZN_SAVE_CRASH_KILLS", 20);
    const uint64_t seed = uint64_t(envNumber("ZN_SAVE_CRASH_SEED", int64_t(std::random_device()())));
    std::printf("profile crash %s: seed %llu (ZN_SAVE_CRASH_SEED)\n", mode, (unsigned long long)seed);
    std::mt19937_64 random(seed);

    int64_t known = 0;         // the last round a helper reported complete
    int64_t nextSeen = 0;      // kills after which some record already held the next round
    int64_t duringStartUp = 0; // kills before the helper was ready
    for (int64_t kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " kill " << kill);
        CrashHelper helper;
        ASSERT_NO_FATAL_FAILURE(runAndKill(helper, random, mode, host.folder(), "profiles"));
        duringStartUp += helper.ready ? 0 : 1;
        known = std::max(known, helper.lastRound);

        auto storage = make(GetParam(), 64 * 1024);
        ASSERT_TRUE(storage);
        runPrepare(*storage);
        ASSERT_TRUE(storage->preparationFinished()) << "status " << storage->status();
        bool sawNext = false;
        for (int32_t slot = -1; slot < vqProfiles::slotCount; ++slot) {
            const std::string name = vqProfiles::recordName(slot);
            const std::string bytes = getRecord(*storage, name.c_str());
            const int64_t held = crashProfileRound(bytes == "<none>" ? nullptr : &bytes, slot);
            const int64_t before = crashProfileExpected(slot, known),
                          after = crashProfileExpected(slot, known + 1);
            EXPECT_TRUE(held == before || held == after)
                << name << " holds " << text(held) << "; after round " << known << " it held " << text(before)
                << ", after the next " << text(after);
            sawNext = sawNext || (held == after && held != before);
        }
        const std::string index = getRecord(*storage, "profidx");
        const std::string before = known ? le32Text(int32_t((known + 2) % 3)) : "<none>";
        EXPECT_TRUE(index == before || index == le32Text(int32_t((known + 3) % 3))) << "profidx";
        nextSeen += sawNext ? 1 : 0;
        if (HasFailure()) return;
    }
    std::printf(
        "profile crash %s: %lld kills (%lld in start-up), %lld rounds, %lld kills found a record of the "
        "next round in place\n",
        mode, (long long)kills, (long long)duringStartUp, (long long)known, (long long)nextSeen);
}

INSTANTIATE_TEST_SUITE_P(Modes, ProfileCrash,
                         ::testing::Values(vqSaveStorage::modeDisk, vqSaveStorage::modeMemory),
                         [](const auto& test) { return test.param == 1 ? "im_disk" : "on_mem"; });

} // namespace
