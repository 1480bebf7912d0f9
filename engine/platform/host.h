#pragma once
// Depends on: nothing of ours (engine_core: engine/platform and engine/data, one module).
// Seams between the engine and the machine it runs on. The real program fills each with the
// real thing (SDL2, POSIX); tests replace them with fakes that they control.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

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

// Message boxes: the real one is an SDL box; with no display the text goes to stderr.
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

// The folder of the executable, UTF-8 with no trailing '/'. Tests point it at a temporary folder;
// an empty argument restores the real one.
const std::string& hostProgramFolder();
void hostSetProgramFolder(const std::string& folder);
