#include "engine/data/log.h"

#include "engine/data/folder.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/data/utility.h"
#include "engine/platform/host.h"
#include "engine/platform/lock.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* logGroup = "dlog";
constexpr const char* logExtension = "txt";
constexpr size_t lineLimit = 259; // bytes of one file line, its line feed included
constexpr int purgeAgeDays = 10;

std::atomic<bool> logIsOpen{false};
std::atomic<bool> logEcho{true};
znFolder* logFolder = nullptr;       // guarded by the log lock
zniLogWatcher* logWatcher = nullptr; // guarded by the log lock

// Made on first use and kept for the life of the process: a worker that is writing a line while
// shut-down closes the log must still find its lock, and closing waits for that line.
znwLock& logLock() {
    static znwLock* lock = [] {
        znwLock* made = new znwLock;
        made->create();
        return made;
    }();
    return *lock;
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character.
size_t cutOnCharacter(const char* text, size_t limit) {
    size_t n = std::strlen(text);
    if (n <= limit) return n;
    n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

struct PurgeContext {
    int ageLimit;
    int deleted;
};

bool purgeLogFile(void* context, const char* fullPath) {
    PurgeContext& purge = *static_cast<PurgeContext*>(context);
    const char* slash = std::strrchr(fullPath, '/');
    const char* name = slash ? slash + 1 : fullPath;
    const int age = logFileAgeDays(name);
    if (age >= purge.ageLimit && std::remove(fullPath) == 0) ++purge.deleted;
    return true;
}

} // namespace

bool logOpen() {
    znwLock& lock = logLock();
    lock.enter();
    bool opened = false;
    if (!logIsOpen.load()) {
        logFolder = new znFolder;
        opened = logFolder->setBase(nullptr);
        if (opened) {
            logIsOpen.store(true);
        } else {
            delete logFolder;
            logFolder = nullptr;
        }
    }
    lock.leave();
    return opened;
}

void logClose() {
    znwLock& lock = logLock();
    lock.enter();
    logIsOpen.store(false);
    delete logFolder;
    logFolder = nullptr;
    lock.leave();
}

bool logOpenDayFile(znStream*& out, const char* dayName) {
    znFolder day;
    if (!day.setBase(logGroup)) return false; // makes the log folder when it is missing
    std::string path;
    if (!day.buildPath(path, nullptr, dayName, logExtension)) return false;
    znStream* s = new znStream;
    if (!s->openAppend(path.c_str(), playerFileMode)) {
        deleteStream(s);
        return false;
    }
    out = s;
    return true;
}

void logPrintf(const char* format, ...) {
    if (!logIsOpen.load() || !format) return;
    znwLock& lock = logLock();
    lock.enter();
    // Closed while this thread waited for the lock.
    if (!logIsOpen.load() || !logFolder) {
        lock.leave();
        return;
    }
    const znLocalTime t = hostClock().localTime();
    char dayName[32];
    std::snprintf(dayName, sizeof dayName, "%04d%02d%02d", t.year, t.month, t.day);
    znStream* stream = nullptr;
    if (logOpenDayFile(stream, dayName)) {
        char text[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (n < 0) text[0] = '\0';
        // "hhmmss," takes 7 bytes and the line feed one: the text is cut so that the line keeps
        // its line feed and never runs into the next entry.
        const int kept = static_cast<int>(cutOnCharacter(text, lineLimit - 8));
        stream->printf("%02d%02d%02d,%.*s\n", t.hour, t.minute, t.second, kept, text);
        if (logEcho.load()) {
            char echo[sizeof text + 2];
            std::snprintf(echo, sizeof echo, "%s\r\n", text);
            hostDebugOut(echo);
        }
        if (logWatcher) {
            text[kept] = '\0';
            logWatcher->line(text);
        }
        deleteStream(stream);
    }
    lock.leave();
}

void logSetEcho(bool on) {
    logEcho.store(on);
}

bool logEchoes() {
    return logEcho.load();
}

void logSetWatcher(zniLogWatcher* watcher) {
    znwLock& lock = logLock();
    lock.enter();
    logWatcher = watcher;
    lock.leave();
}

void logPrintAreaName(const znWChar* text) {
    char* utf8 = nullptr;
    if (!wideToUtf8(text, utf8)) return;
    if (std::strlen(utf8) + 1 < 512) logPrintf("areana%s", utf8);
    freeAndNull(utf8);
}

int logFileAgeDays(const char* fileName) {
    if (!fileName || std::strlen(fileName) < std::strlen(logExtension) + 9) return -1;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') return -1;
        digits[i] = fileName[i] - '0';
    }
    znDateTime file;
    file.year = uint16_t(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]);
    file.month = uint8_t(digits[4] * 10 + digits[5]);
    file.day = uint8_t(digits[6] * 10 + digits[7]);
    const znLocalTime now = hostClock().localTime();
    znDateTime today;
    today.year = uint16_t(now.year);
    today.month = uint8_t(now.month);
    today.day = uint8_t(now.day);
    today.hour = uint8_t(now.hour);
    today.minute = uint8_t(now.minute);
    today.second = uint8_t(now.second);
    const double seconds = dateDiffSeconds(today, file);
    return static_cast<int>(seconds / 86400);
}

int logPurgeOld() {
    const std::string program = hostWritableFolder();
    if (program.empty()) return -1;
    const std::string folder = program + "/" + logGroup;
    PurgeContext purge{purgeAgeDays, 0};
    walkDirectory(folder.c_str(), logExtension, false, purgeLogFile, &purge);
    return purge.deleted;
}
