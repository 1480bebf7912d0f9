#pragma once
// The crash tests' side of the helper program: it is started on a save folder, tells each round it
// completes on its standard output, and is killed at a moment the test picks.

#include "engine/data/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

inline int64_t envNumber(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 10) : fallback;
}

// A running helper and the lines it has written.
class CrashHelper {
public:
    // `what` is the helper's third argument, none for the records of the save storage's own test.
    bool start(const char* mode, const std::string& folder, const char* what = nullptr) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const char* helper = ZN_PROGRAM_PATH;
        char* const args[] = {const_cast<char*>(helper), const_cast<char*>(mode),
                              const_cast<char*>(folder.c_str()), const_cast<char*>(what), nullptr};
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

inline int32_t temporaryFiles(const std::vector<std::string>& names) {
    int32_t count = 0;
    std::string target;
    for (const std::string& name : names) count += replaceTempTarget(name.c_str(), target) ? 1 : 0;
    return count;
}

// Starts the helper and kills it: mostly while it saves, one kill in eight anywhere in its
// start-up.
inline void runAndKill(CrashHelper& helper, std::mt19937_64& random, const char* mode,
                       const std::string& folder, const char* what) {
    ASSERT_TRUE(helper.start(mode, folder, what)) << std::strerror(helper.spawnError);
    if (random() % 8 == 0) {
        helper.pump(int32_t(random() % 6));
    } else {
        for (int i = 0; i < 1000 && !helper.ready; ++i) ASSERT_TRUE(helper.pump(10)) << "the helper ended";
        ASSERT_TRUE(helper.ready);
        helper.pump(int32_t(random() % 40));
    }
    helper.kill();
    ASSERT_TRUE(helper.exitedByKill) << "the helper stopped on its own, code " << helper.exitCode;
}
