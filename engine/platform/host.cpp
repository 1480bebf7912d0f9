/*
 * Joins the engine to the machine it runs on. For a seam such as the clock or the message box, one
 * static real object stands beside an atomic pointer: the setter stores a replacement there, and
 * the real object serves while the pointer is null. The folders go another way: hostChooseRoots
 * decides, hostSettleRoots makes the writable folder, and rootsInForce keeps the result under a
 * mutex, with roots set by a test going first. Stop signals are noted only after install() has
 * run.
 */
#include "engine/platform/host.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class RealClock : public zniHostClock {
public:
    znLocalTime localTime() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm parts{};
        localtime_r(&now.tv_sec, &parts);
        znLocalTime t;
        // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec;
        t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
        return t;
    }
    // Milliseconds of the monotonic clock, which setting the system time does not move. The count
    // is cut to 32 bits and wraps after about 49.7 days, so two readings are compared by unsigned
    // subtraction: from 4294967290 to 4 is 10 ms.
    uint32_t tickMs() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t ms =
            static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    // Counts from 1970 on the realtime clock: 1 s and 500000000 ns give 10000000 + 5000000 =
    // 15000000 units.
    uint64_t time100ns() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100u;
    }
};

// A box needs a display; without one (headless runs, dummy video drivers) the call returns at once,
// so nothing can hang waiting for a button. The text goes to stderr either way: a player who
// started the game from a terminal reads it there too.
bool displayAvailable() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    }
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

class RealMessageBox : public zniHostMessageBox {
public:
    // With no display, or when SDL reports that the box failed, control falls to the last line: ok
    // for a notice, no for a question, so nothing is agreed to without a pressed button.
    znBoxResult show(const char* caption, const char* text, znBoxKind kind) override {
        if (!caption) caption = "";
        if (!text) text = "";
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        if (displayAvailable()) {
            if (kind == znBoxKind::ok) {
                if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0)
                    return znBoxResult::ok;
            } else {
                const SDL_MessageBoxButtonData buttons[] = {
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
                    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                };
                SDL_MessageBoxData data{};
                data.flags = SDL_MESSAGEBOX_INFORMATION;
                data.title = caption;
                data.message = text;
                data.numbuttons = 2;
                data.buttons = buttons;
                // Starts at -1, which matches neither button id, so only Yes, id 1, yields yes.
                int pressed = -1;
                if (SDL_ShowMessageBox(&data, &pressed) == 0)
                    return pressed == 1 ? znBoxResult::yes : znBoxResult::no;
            }
        }
        return kind == znBoxKind::ok ? znBoxResult::ok : znBoxResult::no;
    }
};

class RealDebugOut : public zniHostDebugOut {
public:
    void write(const char* text) override {
        if (text) std::fputs(text, stderr);
    }
};

class RealFileSteps : public zniHostFileSteps {
public:
    // The leading :: picks the system call; a plain write here would name this method itself.
    ssize_t write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    int sync(int fd) override { return ::fsync(fd); }
    int rename(const char* from, const char* to) override { return std::rename(from, to); }
};

constexpr int stopSignalKinds[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t stopSignal = 0;

// Runs as a signal handler, so it may use async-signal-safe calls only: no allocation, locks or
// logging.
void onStopSignal(int signal) {
    if (stopSignal == 0) stopSignal = signal;
    // The next one is not waited for: the process ends as the system asks (sigaction is safe here).
    struct sigaction fallBack {};
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    for (int kind : stopSignalKinds) sigaction(kind, &fallBack, nullptr);
}

class RealStopSignals : public zniHostStopSignals {
public:
    bool install() override {
        // Left to SDL, they would become a window's quit, which is the player's own choice.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // Holds back the other kinds in this thread while the handler runs. One that arrives in
        // that time is delivered after the return, when the default action is in place, and ends
        // the process.
        for (int kind : stopSignalKinds) sigaddset(&action.sa_mask, kind);
        action.sa_flags = SA_RESTART;
        bool ok = true;
        // sigaction stands before && ok so that the remaining kinds are still installed after one
        // fails.
        for (int kind : stopSignalKinds) ok = sigaction(kind, &action, nullptr) == 0 && ok;
        return ok;
    }
    int received() override { return stopSignal; }
};

RealClock realClock;
RealStopSignals realStopSignals;
RealMessageBox realBox;
RealDebugOut realDebug;
RealFileSteps realFileSteps;
// Null means the real object is in use. The pointers are not owned: a replacement must outlive its
// time in force.
std::atomic<zniHostClock*> clockInUse{nullptr};
std::atomic<zniHostMessageBox*> boxInUse{nullptr};
std::atomic<zniHostDebugOut*> debugInUse{nullptr};
std::atomic<zniHostFileSteps*> fileStepsInUse{nullptr};
std::atomic<zniHostStopSignals*> stopSignalsInUse{nullptr};

// Cuts the file name off the path of the running program: /usr/bin/kix gives /usr/bin, and /kix
// gives /. An unreadable link gives the current folder.
std::string readProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

class RealPlaces : public zniHostPlaces {
public:
    std::string executableFolder() override { return readProgramFolder(); }
    bool isFile(const std::string& path) override {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool isWritableFolder(const std::string& path) override {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
    }
    const char* environment(const char* name) override { return std::getenv(name); }
    std::string accountHome() override {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry is reported by a zero result with found left null, so both are
        // checked.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
            return "";
        // pw_dir points into buffer, which ends with this call; the returned std::string is a
        // copy.
        return found->pw_dir;
    }
};

// The install's names (dist/CMakeLists.txt): the folder of the package relative to the folder of
// the executable, in the layout of `cmake --install` and then in that of the Debian package, and
// the name of the player's data folder.
constexpr const char* packageFromProgram[] = {ZN_PREFIX_PACKAGE_FROM_BIN, ZN_GAMES_PACKAGE_FROM_BIN};
constexpr const char* installName = ZN_INSTALL_NAME;

// Lexically normal, without a trailing '/' (but "/" itself).
std::string normalFolder(const std::string& path) {
    std::string out = std::filesystem::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool absolute(const char* path) {
    return path && path[0] == '/';
}

// Every missing level of an absolute path, each 0700.
bool makeFolders(const std::string& path, int& error) {
    // The search starts at 1 to pass the leading slash. For /a/b the levels are /a and then, with
    // no slash left, /a/b itself, after which the loop ends.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string level = at == std::string::npos ? path : path.substr(0, at);
        struct stat st {};
        if (stat(level.c_str(), &st) != 0) {
            // EEXIST is let through because another process may have made the level since the
            // stat.
            if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
                error = errno;
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
            return false;
        }
        if (at == std::string::npos) break;
    }
    struct stat st {};
    // What EEXIST let through could be something other than a folder, so the end result is checked
    // once more.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

RealPlaces realPlaces;
std::mutex rootsLock;
std::optional<znHostRoots> realRoots; // settled at the first call
std::optional<znHostRoots> testRoots;

// Returns a copy, made under the lock. Settling also runs with rootsLock held, so nothing it
// calls, the debugger output included, may ask for the roots: the mutex is not recursive.
znHostRoots rootsInForce() {
    std::lock_guard<std::mutex> hold(rootsLock);
    if (testRoots) return *testRoots;
    if (!realRoots) realRoots = hostSettleRoots(realPlaces);
    return *realRoots;
}

} // namespace

zniHostClock& hostClock() {
    zniHostClock* c = clockInUse.load();
    return c ? *c : realClock;
}
void hostSetClock(zniHostClock* clock) {
    clockInUse.store(clock);
}

zniHostMessageBox& hostMessageBox() {
    zniHostMessageBox* b = boxInUse.load();
    return b ? *b : realBox;
}
void hostSetMessageBox(zniHostMessageBox* box) {
    boxInUse.store(box);
}

zniHostFileSteps& hostFileSteps() {
    zniHostFileSteps* f = fileStepsInUse.load();
    return f ? *f : realFileSteps;
}
void hostSetFileSteps(zniHostFileSteps* steps) {
    fileStepsInUse.store(steps);
}

void hostDebugOut(const char* text) {
    zniHostDebugOut* d = debugInUse.load();
    (d ? *d : static_cast<zniHostDebugOut&>(realDebug)).write(text);
}
void hostSetDebugOut(zniHostDebugOut* out) {
    debugInUse.store(out);
}

zniHostStopSignals& hostStopSignals() {
    zniHostStopSignals* s = stopSignalsInUse.load();
    return s ? *s : realStopSignals;
}
void hostSetStopSignals(zniHostStopSignals* signals) {
    stopSignalsInUse.store(signals);
}

znHostRoots hostChooseRoots(zniHostPlaces& places) {
    znHostRoots roots;
    const std::string program = places.executableFolder();
    // Where it looks, in order: beside the executable, then the folder of each install layout until
    // one holds the package.
    std::string installData;
    std::vector<std::string> looked;
    // A package beside the executable skips the search and leaves looked empty.
    if (!places.isFile(program + "/data.bin"))
        for (const char* relative : packageFromProgram) {
            const std::string folder = normalFolder(program + "/" + relative);
            // The program's own folder is already the first place named, so it is not listed
            // twice.
            if (folder != program) looked.push_back(folder + "/data.bin");
            if (places.isFile(folder + "/data.bin")) {
                installData = folder;
                break;
            }
        }
    const bool installedLayout = !installData.empty();
    roots.readOnly = installedLayout ? installData : program;
    roots.packagePlaces = {program + "/data.bin"};
    // A writable /usr/local/bin whose package was found in the install's folder does not pass
    // here, so root's files go to the data folder too. On this return looked is dropped, and
    // packagePlaces names the executable's folder alone.
    if (!installedLayout && places.isWritableFolder(program)) {
        roots.writable = program;
        return roots;
    }
    roots.installed = true;
    roots.packagePlaces.insert(roots.packagePlaces.end(), looked.begin(), looked.end());
    // The XDG rules: an unset, empty or relative XDG_DATA_HOME is ignored, for ~/.local/share.
    const char* dataHome = places.environment("XDG_DATA_HOME");
    std::string base;
    if (absolute(dataHome)) {
        base = dataHome;
    } else {
        const char* homeVariable = places.environment("HOME");
        const std::string home = absolute(homeVariable) ? std::string(homeVariable) : places.accountHome();
        if (absolute(home.c_str())) base = home + "/.local/share";
    }
    // An empty base leaves the writable root empty, which hostSettleRoots reports.
    if (!base.empty()) roots.writable = normalFolder(base + "/" + installName);
    return roots;
}

znHostRoots hostSettleRoots(zniHostPlaces& places) {
    znHostRoots roots = hostChooseRoots(places);
    if (!roots.installed) return roots;
    std::string why;
    int error = 0;
    if (roots.writable.empty())
        why = std::string(installName) + ": no data folder to write in: neither XDG_DATA_HOME nor HOME names an "
                                         "absolute folder\n";
    else if (!makeFolders(roots.writable, error))
        why = std::string(installName) + ": " + roots.writable + ": " + std::strerror(error) + "\n";
    if (!why.empty()) {
        hostDebugOut(why.c_str());
        // The read-only root stays as chosen, so the package can still be read. Levels made before
        // the failure remain on disk.
        roots.writable.clear();
    }
    return roots;
}

std::string hostPackageFolder() {
    return rootsInForce().readOnly;
}

std::string hostWritableFolder() {
    return rootsInForce().writable;
}

std::vector<std::string> hostPackagePlaces() {
    return rootsInForce().packagePlaces;
}

int hostReadError(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    // Opening a folder read-only succeeds, so a folder is told by its mode. The value is taken
    // before close, which may change errno.
    const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

void hostSetProgramFolder(const std::string& folder) {
    hostSetRoots(folder, folder);
}

void hostSetRoots(const std::string& readOnly, const std::string& writable) {
    if (readOnly.empty() && writable.empty()) {
        // Locked in this branch only: the overload called below takes the same mutex itself.
        std::lock_guard<std::mutex> hold(rootsLock);
        testRoots.reset();
        return;
    }
    // Two different folders count as installed; the same one twice is the plain run from a
    // writable folder.
    hostSetRoots(znHostRoots{readOnly, writable, readOnly != writable, {readOnly + "/data.bin"}});
}

void hostSetRoots(const znHostRoots& roots) {
    std::lock_guard<std::mutex> hold(rootsLock);
    testRoots = roots;
}
