/*
 * Points the host hooks at a test's own members and a fresh temporary folder, then resets them and
 * deletes the folder when the test host is destroyed. File reads, writes and listings take paths
 * relative to that folder. Disk faults come either from countdowns inside the replacement file
 * steps or from a forked child under a file size limit, and environment changes last for one
 * scope.
 */
#include "tests/support/test_host.h"

#include "engine/data/error.h"
#include "engine/data/log.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

znTestHost::znTestHost() {
    std::string tmpl = (fs::temp_directory_path() / "zn-test-XXXXXX").string();
    // mkdtemp writes the finished name into the template's own buffer. On failure folder_ stays
    // empty, which the destructor checks before it removes anything.
    if (char* made = mkdtemp(tmpl.data())) folder_ = made;
    hostSetProgramFolder(folder_);
    hostSetClock(&clock);
    hostSetDebugOut(&debug_);
    hostSetMessageBox(&boxes);
    hostSetFileSteps(nullptr);
    hostSetStopSignals(&stopSignals);
    errorInit();
}

znTestHost::~znTestHost() {
    // A log left open would go on writing beside the real executable.
    logClose();
    hostSetMessageBox(nullptr);
    hostSetFileSteps(nullptr);
    hostSetStopSignals(nullptr);
    hostSetDebugOut(nullptr);
    hostSetClock(nullptr);
    hostSetProgramFolder("");
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void znTestHost::writeFile(const std::string& relative, const std::string& bytes) const {
    const fs::path p = fs::path(folder_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string znTestHost::readFile(const std::string& relative) const {
    std::ifstream in(fs::path(folder_) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool znTestHost::fileExists(const std::string& relative) const {
    return fs::exists(fs::path(folder_) / relative);
}

znScopedEnv::znScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied because setenv or unsetenv may invalidate what getenv returned. An empty
    // optional means the variable was unset, which differs from set but empty. Only the pointer to
    // the name is kept, so the name must outlive this object.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

znScopedEnv::~znScopedEnv() {
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

std::vector<std::string> znTestHost::entries(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty range instead of an exception.
    for (const auto& e : fs::directory_iterator(fs::path(folder_) / relative, ec))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string testSourceDir() {
    const char* dir = std::getenv("ZN_SOURCE_DIR");
    return dir ? dir : ZN_SOURCE_DIR_BUILT; // a test program run by hand still finds its fixtures
}

// A countdown of 3 lets two calls pass (3 to 2, 2 to 1) and fails the third (1 to 0); at 0 it
// stays idle. The exchange loop gives each decrement to one thread, so a single caller sees the 1
// even when workers race.
bool znFailingFileSteps::strikes(std::atomic<int32_t>& countdown) {
    ++calls;
    int32_t left = countdown.load();
    while (left > 0 && !countdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return false;
    errno = error;
    return true;
}

ssize_t znFailingFileSteps::write(int fd, const void* data, size_t size) {
    // Tested before the countdown, so a lasting fault leaves failWriteIn untouched.
    if (failEveryWrite) {
        ++calls;
        errno = error;
        return -1;
    }
    if (strikes(failWriteIn)) return -1;
    return ::write(fd, data, size);
}

int znFailingFileSteps::sync(int fd) {
    if (strikes(failSyncIn)) return -1;
    return ::fsync(fd);
}

int znFailingFileSteps::rename(const char* from, const char* to) {
    if (strikes(failRenameIn)) return -1;
    return std::rename(from, to);
}

bool displayRequired() {
    const char* v = std::getenv("ZN_REQUIRE_DISPLAY");
    return v && *v && std::strcmp(v, "0") != 0;
}

int runWithFileSizeLimit(size_t limit, const std::function<bool()>& write) {
    // Output still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        rlimit files{};
        getrlimit(RLIMIT_FSIZE, &files);
        // Only the soft limit changes, and only in the child, so the parent's own files are
        // unaffected.
        files.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &files);
        _exit(write() ? 1 : 0); // no destructors, no exit handlers of the parent's
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
