#pragma once
// The test host: a temporary program folder, a clock the test sets, silenced debugger output and a
// message box that records what it was asked and answers as told. Install one per test (RAII).
// It also starts each test with an empty error record and closes the day log when it goes.

#include "engine/platform/host.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class znFakeClock : public zniHostClock {
public:
    znLocalTime now{2026, 1, 15, 12, 0, 0, 0};
    uint32_t ticks = 0;
    uint64_t hundredNs = 0;
    znLocalTime localTime() override { return now; }
    uint32_t tickMs() override { return ticks; }
    uint64_t time100ns() override { return hundredNs; }
};

class znRecordingMessageBox : public zniHostMessageBox {
public:
    struct Shown {
        std::string caption, text;
        znBoxKind kind;
    };
    std::vector<Shown> shown;
    znBoxResult answer = znBoxResult::ok;
    znBoxResult show(const char* caption, const char* text, znBoxKind kind) override {
        shown.push_back({caption ? caption : "", text ? text : "", kind});
        return answer;
    }
};

// Stop signals the test raises itself: `raised` is what received() gives.
class znFakeStopSignals : public zniHostStopSignals {
public:
    std::atomic<int> raised{0};
    int installs = 0;
    bool install() override {
        ++installs;
        return true;
    }
    int received() override { return raised; }
};

// File steps that pass through to the real ones until a countdown reaches its step: the write, sync
// or rename that brings its count to 0 fails with `error` (ENOSPC: a full disk); with
// `failEveryWrite` every write fails so (a lasting fault). Safe on workers; `error` is set while no
// job runs.
class znFailingFileSteps : public zniHostFileSteps {
public:
    std::atomic<int32_t> failWriteIn{0}, failSyncIn{0}, failRenameIn{0};
    std::atomic<bool> failEveryWrite{false};
    std::atomic<int32_t> calls{0};
    int error = ENOSPC;
    ssize_t write(int fd, const void* data, size_t size) override;
    int sync(int fd) override;
    int rename(const char* from, const char* to) override;

private:
    bool strikes(std::atomic<int32_t>& countdown);
};

class znTestHost {
public:
    znTestHost();  // fresh temporary program folder, fake clock, silent debugger, recording boxes,
                   // empty error record, real file steps, stop signals that only the test raises
    ~znTestHost(); // closes the log, removes the folder and restores the real seams
    znTestHost(const znTestHost&) = delete;
    znTestHost& operator=(const znTestHost&) = delete;

    const std::string& folder() const { return folder_; }
    std::string path(const std::string& relative) const { return folder_ + "/" + relative; }
    void writeFile(const std::string& relative, const std::string& bytes) const; // makes parent folders
    std::string readFile(const std::string& relative) const;                     // "" when missing
    bool fileExists(const std::string& relative) const;
    std::vector<std::string> entries(const std::string& relative) const; // names, sorted; none if missing

    znFakeClock clock;
    znRecordingMessageBox boxes;
    znFakeStopSignals stopSignals;
    std::vector<std::string> debugLines;

private:
    class Debug : public zniHostDebugOut {
    public:
        explicit Debug(std::vector<std::string>& lines) : lines_(lines) {}
        // Workers write here too (their end marks, their log lines).
        void write(const char* text) override {
            std::lock_guard<std::mutex> hold(mutex_);
            lines_.emplace_back(text ? text : "");
        }

    private:
        std::mutex mutex_;
        std::vector<std::string>& lines_;
    };
    Debug debug_{debugLines};
    std::string folder_;
};

// Sets an environment variable (null: unsets it) for one scope and puts the old value back.
class znScopedEnv {
public:
    znScopedEnv(const char* name, const char* value);
    ~znScopedEnv();
    znScopedEnv(const znScopedEnv&) = delete;
    znScopedEnv& operator=(const znScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Source tree root (for fixtures), from ZN_SOURCE_DIR set by the build.
std::string testSourceDir();

// Runs `write` in a child process whose files may not grow past `limit` bytes, so that a write
// fails halfway as on a full disk; gives 1 when `write` returned true, 0 when false, -1 when the
// child did not end by itself.
int runWithFileSizeLimit(size_t limit, const std::function<bool()>& write);

// True where the test command provides a display and says so (ZN_REQUIRE_DISPLAY set): a real
// window that does not open is then a failure, not a skip.
bool displayRequired();
