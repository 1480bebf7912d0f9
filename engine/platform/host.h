#pragma once
// Depends on: nothing of ours (engine_core: engine/platform and engine/data, one module).
// Seams between the engine and the machine it runs on. The real program fills each with the
// real thing (SDL2, POSIX); tests replace them with fakes that they control.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct znLocalTime {
    int year = 0, month = 0, day = 0; // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Local time and the two monotonic counters the engine reads.
class zniHostClock {
public:
    virtual ~zniHostClock() = default;
    virtual znLocalTime localTime() = 0;
    virtual uint32_t tickMs() = 0;    // milliseconds, wraps
    virtual uint64_t time100ns() = 0; // 100-nanosecond units of the system clock
};

// Message boxes: the real one is an SDL box, its text also written to stderr; with no display only
// to stderr.
enum class znBoxKind { ok, yesNo };
enum class znBoxResult { ok, yes, no };
class zniHostMessageBox {
public:
    virtual ~zniHostMessageBox() = default;
    virtual znBoxResult show(const char* caption, const char* text, znBoxKind kind) = 0;
};

// Debugger output: stderr in the real program.
class zniHostDebugOut {
public:
    virtual ~zniHostDebugOut() = default;
    virtual void write(const char* text) = 0;
};

// The steps of an atomic file replace, as the system calls of the same names behave (-1 with
// errno on failure). Tests put in steps that fail the write, the sync or the rename; the save
// worker runs them on its own thread.
class zniHostFileSteps {
public:
    virtual ~zniHostFileSteps() = default;
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
};

// The signals by which the system asks the program to end (SIGTERM, SIGINT, SIGHUP: a logout, a
// service stop, a closed terminal). The real one notes the first and lets the next one end the
// process at once, so the program ends in order and asks no person anything on the way (the main
// loop polls it); SDL is kept from turning them into a window's quit. Tests raise their own.
class zniHostStopSignals {
public:
    virtual ~zniHostStopSignals() = default;
    virtual bool install() = 0;
    // The signal that asked for the end, 0 while none did.
    virtual int received() = 0;
};

// The clock in force; hostSetClock(nullptr) restores the real one.
zniHostClock& hostClock();
void hostSetClock(zniHostClock* clock);

zniHostMessageBox& hostMessageBox();
void hostSetMessageBox(zniHostMessageBox* box);

// The file steps in force; hostSetFileSteps(nullptr) restores the real ones.
zniHostFileSteps& hostFileSteps();
void hostSetFileSteps(zniHostFileSteps* steps);

void hostDebugOut(const char* text);
void hostSetDebugOut(zniHostDebugOut* out);

// The stop signals in force; hostSetStopSignals(nullptr) restores the real ones.
zniHostStopSignals& hostStopSignals();
void hostSetStopSignals(zniHostStopSignals* signals);

// Where the game's files lie, UTF-8 with no trailing '/'. The read-only root holds the data
// package; the writable root every file and folder the game writes (log, profile, saves, options).
// Run from a folder the player can write, both are the executable's folder. Installed (that folder
// not writable, or the package found in the install's data folder rather than beside the
// executable), the package is read from the install's data folder (<prefix>/share/kix beside
// <prefix>/bin, or the Debian package's /usr/share/games/kix beside /usr/games, the first of the
// two that holds it) and the rest goes to the player's data folder of the XDG rules
// ($XDG_DATA_HOME/kix, by default ~/.local/share/kix).
struct znHostRoots {
    std::string readOnly;
    std::string writable; // empty when the player has no data folder
    bool installed = false;
    // The paths the package was looked for at, in order: beside the executable and, installed,
    // in the install's data folder. A start-up that cannot read it names them all.
    std::vector<std::string> packagePlaces;
};

// What the choice of the roots asks of the machine; tests answer it themselves.
class zniHostPlaces {
public:
    virtual ~zniHostPlaces() = default;
    virtual std::string executableFolder() = 0; // no trailing '/'
    virtual bool isFile(const std::string& path) = 0;
    virtual bool isWritableFolder(const std::string& path) = 0;
    virtual const char* environment(const char* name) = 0; // null when unset
    virtual std::string accountHome() = 0;                 // the account's home folder; "" when none
};

// The choice alone: nothing is made.
znHostRoots hostChooseRoots(zniHostPlaces& places);
// The choice, with the writable root made when it is missing (missing levels 0700, as the XDG
// rules ask); when it cannot be had, the writable root is empty and the debugger output says why.
znHostRoots hostSettleRoots(zniHostPlaces& places);

// The roots in force: the machine's, settled once at the first call, unless a test set its own.
std::string hostPackageFolder();
std::string hostWritableFolder();
std::vector<std::string> hostPackagePlaces();
// The errno that opening `path` for reading gives (EISDIR for a folder); 0 when it can be read.
int hostReadError(const std::string& path);
// Tests: both roots at one folder, as a run from a writable folder has them; "" restores the real.
void hostSetProgramFolder(const std::string& folder);
// Tests: two roots of their own, the package looked for in the first; two empty strings restore the
// real ones.
void hostSetRoots(const std::string& readOnly, const std::string& writable);
// Tests: roots of their own with the places of the package.
void hostSetRoots(const znHostRoots& roots);
