#include "engine/data/error.h"

#include "engine/data/log.h"
#include "engine/platform/host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Workers may record while the main thread reads every frame: one lock guards all of it.
std::mutex recordLock;
bool ready = false;
bool recorded = false;
char text[1024] = {};
char timeText[24] = "--/--/--";

void copyOut(const char* source, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    std::snprintf(out, outSize, "%s", source);
}

} // namespace

bool errorInit() {
    std::lock_guard<std::mutex> hold(recordLock);
    recorded = false;
    std::memset(text, 0, sizeof text);
    ready = true;
    return true;
}

void errorClear() {
    std::lock_guard<std::mutex> hold(recordLock);
    std::memset(text, 0, sizeof text);
    std::strcpy(text, "no error");
    recorded = false;
}

bool errorSet(const char* format, ...) {
    char message[sizeof text];
    va_list args;
    va_start(args, format);
    if (!format || std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);
    {
        // Testing the flag and storing time and text is one step, so the held text and time
        // always belong to the same error.
        std::lock_guard<std::mutex> hold(recordLock);
        if (!ready || recorded) return false;
        const znLocalTime t = hostClock().localTime();
        std::snprintf(timeText, sizeof timeText, "%04d/%02d/%02d,%02d:%02d:%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        std::memset(text, 0, sizeof text);
        std::memcpy(text, message, std::strlen(message));
        recorded = true;
    }
    // Logged outside the record lock: the log may itself record an error.
    logPrintf("Err:%s", message);
    return true;
}

bool errorRecorded() {
    std::lock_guard<std::mutex> hold(recordLock);
    return recorded;
}

void errorText(char* out, size_t outSize) {
    std::lock_guard<std::mutex> hold(recordLock);
    copyOut(text, out, outSize);
}

void errorTime(char* out, size_t outSize) {
    std::lock_guard<std::mutex> hold(recordLock);
    copyOut(timeText, out, outSize);
}

void errorBox(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    if (!format || std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    va_end(args);
    hostMessageBox().show("ERROR", message, znBoxKind::ok);
}
