// The crash test: a helper program saves rounds of records in a loop and reports each completed
// round; it is killed (SIGKILL) at random moments, and after every kill a fresh storage is
// prepared on the same folder as the game does and every record is checked: whole, and holding
// the last complete round or the next (in "on_mem" all the same one). ctest runs a few
// dozen kills per mode; a long run (the seed picks the kill moments; give a failing run's seed to
// try them again):
//   ZN_SAVE_CRASH_KILLS=5000 [ZN_SAVE_CRASH_SEED=n] build/bin/test_game_lib --gtest_filter='*SaveCrash*'
#include "engine/data/folder.h"
#include "tools/save_crash/save_crash_record.h"
#include "game/state/test_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int64_t envNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// A running helper and the lines it has written.
class Helper {
public:
    bool start(const char* mode, const std::string& folder) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const char* helper = ZN_PROGRAM_PATH;
        char* const args[] = {const_cast<char*>(helper), const_cast<char*>(mode),
                              const_cast<char*>(folder.c_str()), nullptr};
        spawnError = posix_spawn(&pid_, helper, &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        return spawnError == 0;
    }
    // Reads what has come within `ms` (negative: until the pipe closes); false once it closed.
    bool pump(int32_t ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        while (true) {
            int32_t wait = -1;
            if (ms >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                wait = int32_t(std::max<int64_t>(0, left.count()));
            }
            pollfd p{out_, POLLIN, 0};
            const int n = poll(&p, 1, wait);
            if (n == 0) return true;
            if (n < 0) continue;
            char buffer[512];
            const ssize_t got = read(out_, buffer, sizeof buffer);
            if (got <= 0) return false;
            take(std::string(buffer, size_t(got)));
        }
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        exitedByKill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pump(-1);
        ::close(out_);
    }

    bool ready = false;
    int spawnError = 0;
    int64_t lastRound = -1;
    bool exitedByKill = false;
    int exitCode = -1;

private:
    void take(const std::string& bytes) {
        pending_ += bytes;
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            const std::string line = pending_.substr(0, end);
            if (line == "ready")
                ready = true;
            else
                lastRound = std::max<int64_t>(lastRound, std::strtoll(line.c_str(), nullptr, 10));
        }
    }
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

int32_t temporaryFiles(const std::vector<std::string>& names) {
    int32_t count = 0;
    std::string target;
    for (const std::string& name : names) count += replaceTempTarget(name.c_str(), target) ? 1 : 0;
    return count;
}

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
        Helper helper;
        ASSERT_TRUE(helper.start(mode, host.folder())) << std::strerror(helper.spawnError);
        // Mostly while saving; one kill in eight anywhere in the start-up.
        const bool early = random() % 8 == 0;
        if (early) {
            helper.pump(int32_t(random() % 6));
        } else {
            for (int i = 0; i < 1000 && !helper.ready; ++i)
                ASSERT_TRUE(helper.pump(10)) << "the helper ended";
            ASSERT_TRUE(helper.ready);
            helper.pump(int32_t(random() % 40));
        }
        helper.kill();
        ASSERT_TRUE(helper.exitedByKill) << "the helper stopped on its own, code " << helper.exitCode;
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
