#include "engine/platform/host.h"

#include <SDL.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

class RealClock : public zniHostClock {
public:
    znLocalTime localTime() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm parts{};
        localtime_r(&now.tv_sec, &parts);
        znLocalTime t;
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec;
        t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
        return t;
    }
    uint32_t tickMs() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t ms =
            static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    uint64_t time100ns() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100u;
    }
};

// A box needs a display; without one (headless runs, dummy video drivers) the text goes to stderr
// and the call returns at once, so nothing can hang waiting for a button.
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
    znBoxResult show(const char* caption, const char* text, znBoxKind kind) override {
        if (!caption) caption = "";
        if (!text) text = "";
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
                int pressed = -1;
                if (SDL_ShowMessageBox(&data, &pressed) == 0)
                    return pressed == 1 ? znBoxResult::yes : znBoxResult::no;
            }
        }
        std::fprintf(stderr, "[%s] %s\n", caption, text);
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
    ssize_t write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    int sync(int fd) override { return ::fsync(fd); }
    int rename(const char* from, const char* to) override { return std::rename(from, to); }
};

RealClock realClock;
RealMessageBox realBox;
RealDebugOut realDebug;
RealFileSteps realFileSteps;
std::atomic<zniHostClock*> clockInUse{nullptr};
std::atomic<zniHostMessageBox*> boxInUse{nullptr};
std::atomic<zniHostDebugOut*> debugInUse{nullptr};
std::atomic<zniHostFileSteps*> fileStepsInUse{nullptr};
std::string folderOverride;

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

const std::string& hostProgramFolder() {
    static const std::string real = readProgramFolder();
    return folderOverride.empty() ? real : folderOverride;
}
void hostSetProgramFolder(const std::string& folder) {
    folderOverride = folder;
}
