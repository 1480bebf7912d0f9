#pragma once
// What the program tests share: the program copied into a folder of its own with a package,
// started and finished as a child, the X display it runs on, its window's pictures and the
// glyphs a text should draw.
//
// How a program test waits. The game runs in real time on a machine that may be slow (the
// sanitizer build, other jobs beside): a test waits for what it is waiting for, never for the time
// it expects that to take, and gives every wait a generous limit that serves only as a time-out.
// - A picture: waitForPicture, waitForSettledPicture, waitForSmallPicture, waitForText,
//   waitForWords, waitForTheScene poll the window until it shows what the test looks for.
// - A moment of the game's: waitForLog waits for a day-log line. The log has a line for every
//   scene entered (",scene[sysmenu]"), room loaded (",fld:r01[ph:-]"), event section started
//   (",*[KeyCfg_AftSure]"), error (",Err:..."); holdKeyUntil holds a key until one shows (a walk
//   into the next room), openSystemMenu taps the menu key until the menu's shows.
// - The talk: waitForOkAwaited waits until a page awaits ok (its page icon blinks only then),
//   framesBeforeOk gives the updates ok needs after that, okUntil oks page by page until a picture
//   shows, okThroughTalk through a talk until its window closed. endIntro ends only after 3 s
//   without talk: use it only where nothing better tells the event's end.
// - Game time: x.waitFrames(w, n) waits until the game has shown n more frames, about n updates,
//   for what the game does after a count of updates (a question taking F1 after 30 updates).
//   Keys and clicks are held for frames too: tapKey, click, playKeys' "frames N".
// - The program's end: finish(child, limit).
// A fixed time stays only where the time is what the test checks: a rate or a duration it
// measures, or that something does not happen within it (say so beside it, and count it in frames
// where the game's updates are meant). Every test runs under an X server of its own (the first
// Display starts it), so that no other window takes its focus. A test runs alone unless
// CMakeLists.txt names it in E2E_BESIDE: name it there when it waits as above and checks no rate
// or duration of the clock.

#include "app/shell/test_shell.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "game/sound/test_sound.h"
#include "tests/support/test_chunk_bytes.h"

// Before Xlib, whose macros (None) would break it.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace programtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string int32Bytes(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

// The program copied into a fresh folder, with or without the demo package beside it.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withPackage) {
        std::string tmpl = (fs::temp_directory_path() / "zn-game-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) folder = made;
        fs::copy_file(ZN_PROGRAM_PATH, folder / "game");
        if (withPackage) fs::copy_file(ZN_DATA_PACKAGE, folder / "data.bin");
        std::ofstream(folder / "option.ini") << "draw = OpenGL\nquicktalk = no\n";
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // writePackage keeps the game's own boot room events (its start) instead of the show-off.
    bool gameBoot = false;
    // The demo package with a section "app" of its own: a caption and a guard name no other test
    // uses, so that programs of tests running side by side never take each other for a first
    // instance and their windows are told apart. Entries named in `without` are left out (group
    // and name); entries of `with` replace the demo's of the same group, name and extension. Gives the
    // caption.
    struct Added {
        std::string group, name, extension, data;
    };
    std::string writePackage(const char* test, const char* languageInit,
                             const std::vector<std::pair<std::string, std::string>>& without = {},
                             const std::vector<Added>& with = {}) const {
        const std::string caption = std::string("Kix ") + test + " " + std::to_string(getpid());
        const std::string app = "name = " + caption + "\nmutex = kix." + test + "." +
                                std::to_string(getpid()) +
                                "\nmapping = kix.window\nmod = kix\nprof = profile\nsave = save\n"
                                "screenw = 320\nscreenh = 240\ndef_mag = min\ncatrihex = 1a2b\nlang_init = " +
                                languageInit + "\n";
        dpPackage package;
        if (!readDemoTree(package)) return "";
        // The program tests play the show-off of the event commands as the boot room's event file
        // (every language) unless they bring their own or ask for the game's own start.
        std::string showOff;
        for (const dpGroup& g : package.groups)
            for (const dpEntry& e : g.entries)
                if (g.name == "text" && e.name == "showoff" && e.extension == "zneve" && e.language < 0)
                    showOff = e.data;
        bool ownBoot = gameBoot;
        for (const Added& a : with) ownBoot = ownBoot || (a.group == "text" && a.name == "00boot");
        for (dpGroup& g : package.groups) {
            auto& entries = g.entries;
            for (auto it = entries.begin(); it != entries.end();) {
                if (!ownBoot && g.name == "text" && it->name == "00boot" && it->extension == "zneve") {
                    if (it->language >= 0) {
                        it = entries.erase(it);
                        continue;
                    }
                    it->data = showOff;
                }
                bool drop = g.name == "system" && it->name == "app";
                for (const auto& w : without) drop = drop || (g.name == w.first && it->name == w.second);
                for (const Added& a : with)
                    drop = drop || (g.name == a.group && it->name == a.name && it->extension == a.extension);
                it = drop ? entries.erase(it) : it + 1;
            }
            if (g.name == "system") g.entries.push_back({"app", "ini", -1, app, "test"});
            for (const Added& a : with)
                if (g.name == a.group) g.entries.push_back({a.name, a.extension, -1, a.data, "test"});
        }
        std::ofstream(folder / "data.bin", std::ios::binary) << dpEncode(package);
        return caption;
    }
    // The demo package as the build packs it, but for the guard name of its section "app": the
    // test's own, so that a demo game running elsewhere for the same user (a player's) is not
    // taken for the first instance. English is kept in the profile's "region", as after a first
    // start, so that the demo asks no language. False when the tree could not be read.
    bool writeDemoPackage(const char* test) const {
        fs::create_directories(folder / "profile");
        std::ofstream(folder / "profile" / "region", std::ios::binary) << int32Bytes(0);
        dpPackage package;
        if (!readDemoTree(package)) return false;
        bool renamed = false;
        for (dpGroup& g : package.groups)
            for (dpEntry& e : g.entries) {
                const size_t at = e.data.find("mutex = ");
                const size_t end = at == std::string::npos ? at : e.data.find('\n', at);
                if (g.name != "system" || e.name != "app" || end == std::string::npos) continue;
                e.data.replace(at, end - at,
                               "mutex = kix." + std::string(test) + "." + std::to_string(getpid()));
                renamed = true;
            }
        std::ofstream(folder / "data.bin", std::ios::binary) << dpEncode(package);
        return renamed;
    }
    // The tree the build packs into the demo package: data/ with the generated files beside it.
    static bool readDemoTree(dpPackage& out) {
        dpPackage generated;
        std::string error;
        const char* source = std::getenv("ZN_SOURCE_DIR");
        return dpReadTree(std::string(source ? source : ".") + "/data", out, error) &&
               dpReadTree(ZN_GENDATA_DIR, generated, error) && dpMergeTree(out, std::move(generated), error);
    }
    // A stored magnification in the profile, which the program starts at; gives the file.
    fs::path storeMagnification(int32_t m) const {
        const fs::path file = folder / "profile" / "screensize.bin";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << int32Bytes(m);
        return file;
    }
    std::string dayLog() const {
        for (const auto& e : fs::directory_iterator(folder / "dlog")) return readAll(e.path());
        return "";
    }
    fs::path folder;
};

// A started program in a process group of its own; one still running when the test leaves (a
// failed assertion) is killed with whatever it started (message boxes run in a child process), so
// nothing outlives its test.
struct Child {
    Child() = default;
    Child(Child&& other) noexcept : pid(other.pid), errors(std::move(other.errors)) { other.pid = -1; }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid <= 0) return;
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    fs::path errors;
};

// Starts the program with stderr into a file; `withoutDisplay` gives it the environment of a machine
// without a display: no DISPLAY, no WAYLAND_DISPLAY and no video driver named. `extra` entries
// ("NAME=value") replace those of the same name.
inline Child start(const ProgramFolder& program, const char* errorsName, bool withoutDisplay = false,
            const std::vector<std::string>& extra = {}) {
    Child child;
    child.errors = program.folder / errorsName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, child.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    const auto displayEntry = [](const char* entry) {
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="})
            if (std::strncmp(entry, name, std::strlen(name)) == 0) return true;
        return false;
    };
    const auto replaced = [&extra](const char* entry) {
        for (const std::string& e : extra)
            if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if ((!withoutDisplay || !displayEntry(*e)) && !replaced(*e)) env.emplace_back(*e);
    for (const std::string& e : extra) env.push_back(e);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string path = (program.folder / "game").string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&child.pid, path.c_str(), &actions, &attributes, argv, envp.data()) != 0) child.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits for the child to end: its exit code (-1 on a timeout, after which it is killed, unless
// `killLate` is off) and the CPU it used.
inline int finish(Child& child, std::chrono::milliseconds limit, double* cpuSeconds = nullptr,
           bool killLate = true) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t r = wait4(child.pid, &status, WNOHANG, &usage);
        if (r == child.pid) {
            if (cpuSeconds)
                *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > until) {
            if (!killLate) return -1;
            kill(-child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// An Xvfb of the test's own, on a display number the server picks (-displayfd), at 1280 x 1024 x 24
// with the options given; it ends with the object, or with the test's process however that ends
// (it is told to die with its parent).
class XServer {
public:
    explicit XServer(const std::vector<std::string>& options = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // -noreset: a server that resets when its last client leaves (a game that ended) can lose
        // a connection made during the reset, and the next client waits for its answer for ever.
        std::vector<std::string> args = {"Xvfb",   "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                         "-noreset", "-screen",  "0",                    "1280x1024x24"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            close(fds[0]);
            // Nothing of the server's holds the test's output: a runner waits for it to close.
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        ssize_t got = 0;
        for (ssize_t n;
             pid_ > 0 && got < 15 && (n = read(fds[0], number + got, 1)) == 1 && number[got] != '\n';)
            got += n;
        close(fds[0]);
        if (got > 0) name = std::string(":") + std::string(number, static_cast<size_t>(got));
    }
    // A server that does not end within five seconds of SIGTERM is killed: the test's process ends
    // with its tests, never waiting on the server.
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(50000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    std::string name; // ":N", empty when it did not start

private:
    pid_t pid_ = -1;
};

// The window tests of a process run under an X server of their own, started with the first
// Display and named by DISPLAY from then on (for the program and the tools the test starts): no
// window of a test running beside takes their focus, and the pointer starts in the middle of the
// screen. Without Xvfb, DISPLAY's server is used as it is.
inline const char* useOwnServer(const char* unlessNamed = nullptr) {
    if (unlessNamed) return unlessNamed;
    static XServer* server = [] {
        auto* own = new XServer;
        if (!own->name.empty()) setenv("DISPLAY", own->name.c_str(), 1);
        return own;
    }();
    static const struct Ender {
        ~Ender() { delete server; }
    } ender;
    return nullptr;
}

// An X server of the test's own without the GLX extension, where no window is made for OpenGL;
// DISPLAY names it while it stands, for the tools the test runs.
class ServerWithoutGl {
    XServer server_{{"-extension", "GLX"}};

public:
    ServerWithoutGl() {
        if (name.empty()) return;
        if (const char* old = std::getenv("DISPLAY")) previous_ = old;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~ServerWithoutGl() {
        if (!previous_.empty()) setenv("DISPLAY", previous_.c_str(), 1);
    }
    const std::string name = server_.name; // empty when it did not start

private:
    std::string previous_;
};

class Display {
public:
    // The display named, or DISPLAY's (the test's own server once it runs).
    explicit Display(const char* name = nullptr) : display_(XOpenDisplay(useOwnServer(name))) {
        // DISPLAY's server, when it is not the test's own, resets when its last client leaves: it
        // takes a moment before it takes connections again.
        for (int i = 0; i < 40 && !display_ && (name || std::getenv("DISPLAY")); ++i) {
            std::this_thread::sleep_for(50ms);
            display_ = XOpenDisplay(name);
        }
        // Windows come and go while the test looks at them (the program's boxes, the program
        // itself): a request about one already gone fails, and is answered here as a failed call
        // rather than ending the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Display() {
        if (display_) XCloseDisplay(display_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    explicit operator bool() const { return display_ != nullptr; }
    ::Display* get() const { return display_; }

    // The mapped top-level windows of a process, in stacking order (bottom first).
    std::vector<Window> windowsOf(pid_t pid) {
        std::vector<Window> out;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return out;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &after, &data) == Success &&
                data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid)
                out.push_back(children[i]);
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return out;
    }
    Window waitForWindow(pid_t pid, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const auto w = windowsOf(pid);
            if (!w.empty()) return w.front();
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }
    // The first picture of a window's _NET_WM_ICON, the icon desktops show for it: its side and its
    // pixels as 0xAARRGGBB, straight alpha; empty when it has none.
    std::vector<uint32_t> windowIcon(Window w, int& width, int& height) {
        std::vector<uint32_t> out;
        width = height = 0;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_WM_ICON", False), 0, 1L << 20, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data && format == 32 && items >= 2) {
            // Xlib hands 32-bit items over as longs.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            const unsigned long w0 = values[0], h0 = values[1];
            if (w0 > 0 && h0 > 0 && w0 <= 1024 && h0 <= 1024 && items >= 2 + w0 * h0) {
                width = static_cast<int>(w0);
                height = static_cast<int>(h0);
                for (unsigned long i = 0; i < w0 * h0; ++i) out.push_back(static_cast<uint32_t>(values[2 + i]));
            }
        }
        if (data) XFree(data);
        return out;
    }
    // Where a window lies among the root's children (higher is nearer the top), -1 when absent.
    int stackIndex(Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int found = -1;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == w) found = static_cast<int>(i);
        if (children) XFree(children);
        return found;
    }
    // A mapped top-level window by its title other than `except`, 0 when none.
    Window windowNamed(const char* title, std::chrono::seconds limit, Window except = 0) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (bool first = true; first || std::chrono::steady_clock::now() < until; first = false) {
            Window found = 0;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    XWindowAttributes a{};
                    XTextProperty name{};
                    // The title may be UTF-8 text, which XFetchName does not give.
                    if (children[i] != except && XGetWindowAttributes(display_, children[i], &a) &&
                        a.map_state == IsViewable && XGetWMName(display_, children[i], &name) && name.value &&
                        std::strcmp(reinterpret_cast<const char*>(name.value), title) == 0)
                        found = children[i];
                    if (name.value) XFree(name.value);
                }
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }
    // A key press and release sent to one window, leaving the pointer where it is.
    void sendKey(Window w, KeySym key) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.display = display_;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(display_);
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, w, True, KeyPressMask, &e);
        e.xkey.type = KeyRelease;
        XSendEvent(display_, w, True, KeyReleaseMask, &e);
        XFlush(display_);
    }
    // Gives the window the keyboard focus, as a window manager keeps it on the window in use:
    // without one, every window that shows takes the focus, and an inactive game runs no frames.
    void takeFocus(Window w) {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display_, &focused, &revert);
        if (focused != w) XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    // Keeps it there until the time given (at least 50 ms).
    void keepFocus(Window w, std::chrono::steady_clock::time_point until) {
        do {
            takeFocus(w);
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
    }
    // The window's pixels, R, G, B and 255 each, rows top first; empty when it cannot be read.
    std::vector<uint8_t> capture(Window w, int& width, int& height) {
        XWindowAttributes a{};
        std::vector<uint8_t> out;
        if (!XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) return out;
        XImage* image = XGetImage(display_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return out;
        width = a.width;
        height = a.height;
        out.resize(static_cast<size_t>(width) * height * 4);
        // The server's usual 24-bit layout is read straight from the rows (the tests take a picture
        // every few frames); any other through Xlib.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                            image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                            image->blue_mask == 0xFF;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t word = 0;
                if (direct) std::memcpy(&word, image->data + y * image->bytes_per_line + x * 4, 4);
                const unsigned long p = direct ? word : XGetPixel(image, x, y);
                uint8_t* d = &out[(static_cast<size_t>(y) * width + x) * 4];
                d[0] = static_cast<uint8_t>(p >> 16), d[1] = static_cast<uint8_t>(p >> 8),
                d[2] = static_cast<uint8_t>(p);
                d[3] = 255;
            }
        XDestroyImage(image);
        return out;
    }
    // What a window manager sends when the user closes a window.
    void askToClose(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
        XFlush(display_);
    }

    // Waits, keeping the focus, until the window has shown `frames` more frames; false when the
    // limit passes first or the window is gone. Each present of the game draws into its window,
    // which the server's DAMAGE extension reports: a frame shown is a frame the game ran, so this
    // counts game time (about one update a frame) however slowly the machine runs it. A key
    // event sent before the call has been read by the second frame (the first may have read its
    // input before the event came).
    bool waitFrames(Window w, int frames, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        if (!damageReported()) {
            // A server without the extension: the base rate's time, three times over.
            keepFocus(w, std::min(until, std::chrono::steady_clock::now() + frames * 50ms));
            return windowShown(w);
        }
        // A record of its own each time: a window of a later program may have the same number.
        // What was drawn before it counts for nothing.
        const ::Damage damage = XDamageCreate(display_, w, XDamageReportNonEmpty);
        XSync(display_, False);
        takeDamage(damage);
        int shown = 0;
        auto focusedAt = std::chrono::steady_clock::time_point{};
        bool gone = false;
        while (shown < frames && !gone && std::chrono::steady_clock::now() < until) {
            const auto now = std::chrono::steady_clock::now();
            if (now - focusedAt > 50ms) {
                gone = !windowShown(w);
                takeFocus(w);
                focusedAt = now;
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            if (!XPending(display_)) poll(&connection, 1, 10);
            shown += takeDamage(damage);
        }
        XDamageDestroy(display_, damage);
        XSync(display_, False);
        takeDamage(damage, false);
        return shown >= frames;
    }
    bool windowShown(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }

private:
    bool damageReported() {
        if (damageEvent_ < 0) {
            int error = 0;
            if (!display_ || !XDamageQueryExtension(display_, &damageEvent_, &error)) damageEvent_ = 0;
        }
        return damageEvent_ > 0;
    }
    // The reports of `damage` in the queue, each emptied again (while it stands) so that the next
    // draw reports anew; how many there were.
    int takeDamage(::Damage damage, bool standing = true) {
        int n = 0;
        while (XPending(display_)) {
            XEvent e{};
            XNextEvent(display_, &e);
            if (e.type != damageEvent_ + XDamageNotify ||
                reinterpret_cast<const XDamageNotifyEvent&>(e).damage != damage)
                continue;
            if (standing) XDamageSubtract(display_, damage, 0, 0);
            ++n;
        }
        return n;
    }

    ::Display* display_;
    int damageEvent_ = -1;
};

// A picture of the window: its pixels with their size.
struct Shot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    bool near(int x, int y, int r, int g, int b, int tolerance = 2) const {
        const uint8_t* p = at(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }
    bool white(int x, int y) const { return near(x, y, 255, 255, 255, 0); }
    int whiteIn(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = left; x < right && x < width; ++x) n += white(x, y) ? 1 : 0;
        return n;
    }
};

inline Shot take(Display& x, Window w) {
    Shot s;
    s.rgba = x.capture(w, s.width, s.height);
    return s;
}

// Scene 8 with the first room, "00boot", at magnification m: sky at base (240, 10) (left of the
// coin counter in the top-right corner), grass on the floor's top row (base y 210), the player's
// suit at base (72, 197).
inline bool roomShown(const Shot& shot, int m) {
    return shot.near(240 * m, 10 * m, 40, 70, 120) && shot.near(150 * m, 210 * m, 60, 170, 60) &&
           shot.near(72 * m, 197 * m, 60, 90, 200);
}

// Keeps a screenshot where the build keeps them, for a person to look at.
inline void keep(const Shot& shot, const char* name) {
    fs::create_directories(ZN_SCREENSHOT_DIR);
    znSurface surface;
    if (shot.rgba.empty() || !surface.create(shot.width, shot.height, name)) return;
    std::memcpy(surface.pixels, shot.rgba.data(), shot.rgba.size());
    znStream out;
    if (out.openWrite((fs::path(ZN_SCREENSHOT_DIR) / (std::string(name) + ".png")).string().c_str()))
        surface.savePng(out);
}

// The code points of UTF-8 text (the tests' own, well formed).
inline std::vector<uint32_t> codePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < text.size(); ++k)
            cp = cp << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// The glyphs of a text in the demo font0 as the game draws it at (x, y) in base pixels, magnified:
// the window pixels that are white exactly. Byte-wide characters (and blanks, which draw nothing) advance 8,
// the wide ones (CJK and kana) the whole cell of 16.
struct Caption {
    std::vector<std::pair<int, int>> white;
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline Caption expectedText(const std::string& text, int x, int y, int magnification) {
    Caption c;
    znSurface image;
    FILE* file = std::fopen((fs::path(ZN_GENDATA_DIR) / "img/font0.png").string().c_str(), "rb");
    znStream stream;
    if (!file || !stream.attachRead(file) || !image.loadPngAt(stream, 1, "1")) return c;
    // The table's cells by code point, row by row.
    const std::vector<uint32_t> table = codePoints(readAll(fs::path(ZN_GENDATA_DIR) / "img/font0.fntbl"));
    c.left = x * magnification;
    c.top = y * magnification;
    int at = x;
    for (const uint32_t code : codePoints(text)) {
        int row = 0, column = 0;
        for (const uint32_t t : table) {
            if (t == '\n') {
                ++row, column = 0;
                continue;
            }
            if (t == code) break;
            ++column;
        }
        const int advance = code < 0x1E9F || (code >= 0xFF61 && code <= 0xFF9F) ? 8 : 16;
        // A blank only advances: the font draws no cell for it.
        for (int gy = 0; gy < 16 && code != ' '; ++gy)
            for (int gx = 0; gx < advance; ++gx)
                if (image.pixel(column * 16 + gx, row * 16 + gy)[3] == 255)
                    for (int dy = 0; dy < magnification; ++dy)
                        for (int dx = 0; dx < magnification; ++dx)
                            c.white.emplace_back((at + gx) * magnification + dx,
                                                 (y + gy) * magnification + dy);
        at += advance;
    }
    c.right = at * magnification;
    c.bottom = (y + 16) * magnification;
    return c;
}

// The white pixels of the caption's box are exactly those of its word's glyphs.
inline int pixelsNotOfCaption(const Shot& shot, const Caption& c) {
    std::set<std::pair<int, int>> expected(c.white.begin(), c.white.end());
    int wrong = 0;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            if (shot.white(x, y) != (expected.count({x, y}) != 0)) ++wrong;
    return wrong;
}

inline void expectCaption(const Shot& shot, const Caption& c, int line = __builtin_LINE()) {
    SCOPED_TRACE(line);
    ASSERT_GT(c.white.size(), 20u);
    EXPECT_EQ(pixelsNotOfCaption(shot, c), 0) << "pixels that differ from the glyphs of the caption";
}

// Without an X display a window test is skipped, except where the test command provides the
// display (ZN_REQUIRE_DISPLAY in the environment): there it fails.
#define ZN_REQUIRE_DISPLAY(display)                                                                          \
    do {                                                                                                     \
        if (!(display)) {                                                                                    \
            if (displayRequired()) FAIL() << "no X display, and the test command needs the window tests";    \
            GTEST_SKIP() << "no X display";                                                                  \
        }                                                                                                    \
    } while (0)

inline int runTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sends a key to a message box until it closes (it may not read keys yet when it first shows);
// false when it still stands after 40 tries, each given 250 ms.
inline bool closeBox(Display& x, Window box, KeySym key) {
    for (int i = 0; i < 40 && x.windowShown(box); ++i) {
        x.sendKey(box, key);
        for (int wait = 0; wait < 10 && x.windowShown(box); ++wait) std::this_thread::sleep_for(25ms);
    }
    return !x.windowShown(box);
}

// Without the image "attribute" loading fails: the "game error" box, then the error screen of
// state 5 over the splash until the window closes.
// The window runs frames only while it has the focus; the "game error" box comes once loading
// fails, and Return closes it. False when it never came or stayed.
inline bool closeGameErrorBox(Display& x, Window window) {
    Window box = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!box && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        box = x.windowNamed("game error", 0s);
    }
    if (!box) return false;
    return closeBox(x, box, XK_Return);
}

// What a save folder holds: each entry's name with its size (-1 for a folder), inode and time.
struct SaveEntry {
    std::string name;
    int64_t size = 0;
    ino_t inode = 0;
    int64_t modified = 0;
    bool operator==(const SaveEntry&) const = default;
};
inline std::vector<SaveEntry> saveFolder(const fs::path& folder) {
    std::vector<SaveEntry> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        struct stat st {};
        stat(e.path().c_str(), &st);
        out.push_back({e.path().filename().string(),
                       S_ISDIR(st.st_mode) ? -1 : static_cast<int64_t>(st.st_size), st.st_ino,
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    std::sort(out.begin(), out.end(), [](const SaveEntry& a, const SaveEntry& b) { return a.name < b.name; });
    return out;
}

// The error panel of the error screen over the splash background {0.125, 0.25, 0.5}: red 0.9,
// 0.1, 0.1 at half, in base pixels (12, 101) at magnification 2.
inline bool errorPanel(const Shot& shot) {
    return shot.near(2 * 12, 2 * 101, 131, 45, 77, 3);
}
inline bool splashBackground(const Shot& shot) {
    return shot.near(10, 10, 32, 64, 128);
}

// The demo "flgG" record (version 1, 32 flags) with flag 5 set, as one chunk of the image.
inline const std::string validImage = chunk("flgG", std::string("\x01\0\0\0\x04\0\0\0\x22\0\0\0", 12));

// xdotool commands on the game's window, positions in window pixels.
inline int pointer(Window w, const std::string& commands) {
    std::vector<std::string> args = {"xdotool"};
    std::istringstream words(commands);
    for (std::string word; words >> word;) {
        args.push_back(word);
        if (word == "mousemove") {
            args.push_back("--window");
            args.push_back(std::to_string(w));
        }
    }
    return runTool(args);
}

// A click held about 100 ms, so that an update sees the button down and a later one up.
inline std::string clickAt(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.1 mouseup 1";
}

// A click at a place of the window (window pixels): the button held while the game shows three
// frames, then up for three, as tapKey holds a key (clickAt holds it a fixed 100 ms).
inline void click(Display& x, Window w, int px, int py) {
    x.takeFocus(w);
    pointer(w, "mousemove " + std::to_string(px) + " " + std::to_string(py) + " mousedown 1");
    x.waitFrames(w, 3, 3s);
    runTool({"xdotool", "mouseup", "1"});
    x.waitFrames(w, 3, 3s);
}

// Waits, keeping the focus, until scene 8 shows the first room at magnification 1 and its fade is
// over: its colours within 2 levels of their own are within 2 percent of the fade's end (and no
// toolbar covers the sky's corner). The picture six frames later is kept.
inline bool waitForTheScene(Display& x, Window w, const char* keepAs) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        const Shot shot = take(x, w);
        if (shot.width == 320 && roomShown(shot, 1)) {
            x.waitFrames(w, 6);
            keep(take(x, w), keepAs);
            return true;
        }
    }
    return false;
}

// ---- the language list and the bindings

// A key held while the game shows three frames, then left up for three: an update of each sees
// it down and one after sees it up (a press and release within one update would reach none),
// and what the press does has been drawn. A tap that closes the window ends with it.
inline void tapKey(Display& x, Window w, const char* key) {
    x.takeFocus(w);
    runTool({"xdotool", "keydown", key});
    x.waitFrames(w, 3, 3s);
    runTool({"xdotool", "keyup", key});
    x.waitFrames(w, 3, 3s);
}

// Pixels of the lists' underline in a box: its amber over the splash colour, not the text's white.
inline int amberIn(const Shot& shot, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom && y < shot.height; ++y)
        for (int x = left; x < right && x < shot.width; ++x) {
            const uint8_t* p = shot.at(x, y);
            n += p[0] > 150 && p[0] < 250 && p[2] < 90 ? 1 : 0;
        }
    return n;
}

// State 1 at magnification 2: the splash colour everywhere the list is not, and the list's text.
inline bool isLanguageList(const Shot& shot) {
    return shot.width == 640 && shot.near(10, 10, 32, 64, 128) && shot.near(140, 160, 32, 64, 128) &&
           shot.whiteIn(200, 180, 460, 300) > 100;
}

inline bool waitForLanguageList(Display& x, Window w, Shot& out) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        out = take(x, w);
        if (isLanguageList(out)) return true;
    }
    return false;
}

// Waits until scene 8 has faded in with its caption settled; false past the limit. Tells whether
// any picture before it was the language list.
inline bool waitForFirstScene(Display& x, Window w, Shot& out, bool& sawList) {
    const auto until = std::chrono::steady_clock::now() + 25s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        const Shot shot = take(x, w);
        if (shot.width != 640) continue;
        sawList = sawList || isLanguageList(shot);
        // A new window under the pointer shows the toolbar across the top for two seconds: the
        // room's sky shows in its corner once the bar has gone.
        if (roomShown(shot, 2)) {
            x.waitFrames(w, 6);
            out = take(x, w);
            return true;
        }
    }
    return false;
}

// The bar's navy, drawn opaque while the pointer is over it.
constexpr int navy[3] = {20, 30, 70};

// How far the strip under the title (y 13 and 14, x 180 to 260) is from the bar's navy: the mean
// of the channel sums' distance. 0 while the bar shows at full opacity.
inline double distanceFromTheBar(const Shot& shot) {
    double total = 0;
    int n = 0;
    for (int y = 13; y < 15; ++y)
        for (int x = 180; x < 260; ++x, ++n) {
            const uint8_t* p = shot.at(x, y);
            total += std::abs(p[0] - navy[0]) + std::abs(p[1] - navy[1]) + std::abs(p[2] - navy[2]);
        }
    return total / n;
}

inline std::string regionOf(const ProgramFolder& program) {
    return readAll(program.folder / "profile" / "region");
}

// Waits, keeping the focus, until `seen` holds for a picture of the window; false past the limit.
template <typename Seen>
inline bool waitForPicture(Display& x, Window w, Shot& out, Seen seen, std::chrono::seconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        out = take(x, w);
        if (out.width == 640 && seen(out)) return true;
    }
    return false;
}

// Waits, keeping the focus, until `seen` holds for a picture of the window at any size, then
// lets ten frames more pass, for what was fading (the toolbar) to be gone: `out` is the picture
// after them. False when `seen` never held within the limit.
template <typename Seen>
inline bool waitForSettledPicture(Display& x, Window w, Shot& out, Seen seen,
                                  std::chrono::seconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        out = take(x, w);
        held = seen(out);
    }
    if (held) {
        x.waitFrames(w, 10);
        out = take(x, w);
    }
    return held;
}

// Whether a text in font0 shows at base x, at some base y of a range, at magnification 1. Its
// words are matched one by one: a blank is no glyph of the font table.
inline bool textAt(const Shot& shot, const std::string& text, int x, int top, int bottom) {
    std::vector<std::pair<std::string, int>> words; // each with its x
    int at = x;
    std::string word;
    int wordX = x;
    const std::vector<uint32_t> codes = codePoints(text);
    size_t byte = 0;
    for (const uint32_t code : codes) {
        const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (code == ' ') {
            if (!word.empty()) words.emplace_back(word, wordX);
            word.clear();
            wordX = at + 8;
        } else {
            if (word.empty()) wordX = at;
            word += text.substr(byte, length);
        }
        at += code < 0x1E9F || (code >= 0xFF61 && code <= 0xFF9F) ? 8 : 16;
        byte += length;
    }
    if (!word.empty()) words.emplace_back(word, wordX);
    for (int y = top; y <= bottom; ++y) {
        bool all = !words.empty();
        for (const auto& [w, wx] : words) {
            const Caption c = expectedText(w, wx, y, 1);
            if (c.white.size() < 4 || c.bottom > shot.height || c.right > shot.width) {
                all = false;
                break;
            }
            const std::set<std::pair<int, int>> expected(c.white.begin(), c.white.end());
            for (int py = c.top; py < c.bottom && all; ++py)
                for (int px = c.left; px < c.right && all; ++px)
                    all = shot.white(px, py) == (expected.count({px, py}) != 0);
            if (!all) break;
        }
        if (all) return true;
    }
    return false;
}

// Waits, keeping the focus, until a text shows; keeps the screenshot under the name given.
inline bool waitForText(Display& x, Window w, const std::string& text, int left, int top, int bottom,
                 const char* keepAs) {
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        const Shot shot = take(x, w);
        if (shot.width == 320 && textAt(shot, text, left, top, bottom)) {
            // White to the level is drawn under no fade: the scene's fade-in is over. Twelve
            // frames more let a list that has just been reset take its keys (it waits 8 updates).
            x.waitFrames(w, 12);
            keep(take(x, w), keepAs);
            return true;
        }
    }
    return false;
}

// The demo's section "game" with no least time of the splash (its splash_sec 0), for tests of what
// comes after it: the game spends the demo's 2 s on the splash at every start otherwise.
inline ProgramFolder::Added shortSplash() {
    std::string text = readAll(fs::path(std::getenv("ZN_SOURCE_DIR") ? std::getenv("ZN_SOURCE_DIR") : ".") /
                               "data/system/game.ini");
    const size_t at = text.find("splash_sec");
    const size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos) text.replace(at, end - at, "splash_sec = 0");
    return {"system", "game", "ini", text};
}

// The demo's boot room with an INTRO that only fades in, for tests of what room play leads to
// rather than of the first event (which ends in the save slots).
inline ProgramFolder::Added quietBoot() {
    std::string text = readAll(fs::path(std::getenv("ZN_SOURCE_DIR") ? std::getenv("ZN_SOURCE_DIR") : ".") /
                               "data/text/00boot.zneve");
    const size_t intro = text.find("*[INTRO]\n");
    const size_t next = intro == std::string::npos ? intro : text.find("\n*[", intro + 1);
    if (next != std::string::npos) text.replace(intro, next + 1 - intro, "*[INTRO]\n<fadI <exit\n");
    return {"text", "00boot", "zneve", text};
}

inline void tapKeys(Display& x, Window w, std::initializer_list<const char*> keys) {
    for (const char* k : keys) tapKey(x, w, k);
}

// Item 0 of the system menu, centred on the screen.
inline bool waitForSystemMenu(Display& x, Window w, const char* keepAs, bool japanese = false) {
    return japanese
               ? waitForText(
                     x, w,
                     "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x81\xAB\xE3\x82\x82\xE3\x81\xA9\xE3\x82\x8B",
                     160 - 56, 55, 80, keepAs)
               : waitForText(x, w, "Back to the game", 160 - 64, 55, 80, keepAs);
}

inline std::string keyUserOf(const ProgramFolder& program) {
    return readAll(program.folder / "profile" / "key-user.ini");
}

inline size_t captureFrames(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<size_t>(size / 4);
}

// The frames [from, from + count) of a capture of SDL's disk driver (stereo, 16 bits), or none
// when it is shorter.
inline std::vector<int16_t> framesOf(const std::vector<int16_t>& capture, size_t from, size_t count) {
    if ((from + count) * 2 > capture.size()) return {};
    return std::vector<int16_t>(capture.begin() + long(from * 2), capture.begin() + long((from + count) * 2));
}

inline bool silent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; });
}

// The library's render of `piece` (a project of the generated data), looped, at master volume
// `volume`, over its first `seconds`; whether a stretch of frames is somewhere in it.
class PieceRender {
public:
    PieceRender(const char* piece, float volume, float fadeIn, int seconds) {
        soundtest::Reference ref(readAll(fs::path(ZN_GENDATA_DIR) / "bgm" / (std::string(piece) + ".zmmop")),
                                 fadeIn, true);
        if (!ref.ok()) return;
        ref.service().setMasterVolume(volume);
        while (render_.size() < size_t(seconds) * 44100 * 2) {
            const soundtest::Samples b = ref.next();
            render_.insert(render_.end(), b.begin(), b.end());
        }
    }
    bool holds(const std::vector<int16_t>& window) const {
        if (window.size() < 2) return false;
        for (size_t at = 0; at + window.size() <= render_.size(); at += 2)
            if (render_[at] == window[0] && render_[at + 1] == window[1] &&
                std::equal(window.begin(), window.end(), render_.begin() + long(at)))
                return true;
        return false;
    }

private:
    std::vector<int16_t> render_;
};

inline void playKeys(Display& x, Window w, const std::string& commands);

// One visit of a zoo room: the game starts on a package whose boot event moves into the room
// (`<trns[room;entry;INTRO]` in 00boot's events), at magnification 1. Once the room's fill colour
// shows at base (100, 5) and (200, 5) (row 0 of every zoo room is open sky) the picture is kept as
// <room>_1_shown; then each key step plays its xdotool commands, waits until the day log shows its
// section (if it names one), plays its closing commands and keeps a picture. The program is closed
// and its day log must hold no "Err:" and every section of `ran`.
struct ZooKeys {
    std::string keys;         // xdotool commands, e.g. "keydown Right"
    std::string untilSection; // a section of the room's events whose start the step waits for
    std::string after;        // commands once it ran, e.g. "keyup Right"
    const char* keepAs;       // the picture after the step: <room>_<n>_<keepAs>
};
struct ZooVisit {
    const char* room;
    const char* entry;
    int red, green, blue; // the room's fill
    std::vector<ZooKeys> steps;
    std::vector<std::string> ran;
};
struct ZooPictures {
    Shot shown;
    std::vector<Shot> steps;
    std::string log;
};

inline void visitZooRoom(const ZooVisit& v, ZooPictures& out) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ProgramFolder::Added boot = quietBoot();
    const std::string intro = "*[INTRO]\n<fadI <exit\n";
    const size_t at = boot.data.find(intro);
    ASSERT_NE(at, std::string::npos);
    boot.data.replace(at, intro.size(),
                      "*[INTRO]\n<trns[" + std::string(v.room) + ";" + v.entry + ";INTRO]\n");
    ASSERT_FALSE(program.writePackage((std::string("zoo_") + v.room).c_str(), "en", {}, {boot, shortSplash()})
                     .empty());
    program.storeMagnification(1);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    const auto shown = [&](const Shot& s) {
        return s.width == 320 && s.near(100, 5, v.red, v.green, v.blue) &&
               s.near(200, 5, v.red, v.green, v.blue);
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    do {
        x.keepFocus(w, std::chrono::steady_clock::now());
        out.shown = take(x, w);
    } while (!shown(out.shown) && std::chrono::steady_clock::now() < until);
    keep(out.shown, (std::string(v.room) + "_1_shown").c_str());
    ASSERT_TRUE(shown(out.shown)) << "the room's fill " << readAll(child.errors);
    // The room's fade-in, and the player come to rest where the room placed it.
    x.waitFrames(w, 30);
    out.shown = take(x, w);
    for (size_t i = 0; i < v.steps.size(); ++i) {
        const ZooKeys& k = v.steps[i];
        if (!k.keys.empty()) playKeys(x, w, k.keys);
        const std::string line = ",*[" + k.untilSection + "]\n";
        const auto limit = std::chrono::steady_clock::now() + 8s;
        while (!k.untilSection.empty() && program.dayLog().find(line) == std::string::npos &&
               std::chrono::steady_clock::now() < limit)
            x.keepFocus(w, std::chrono::steady_clock::now());
        if (!k.after.empty()) playKeys(x, w, k.after);
        x.waitFrames(w, 18);
        out.steps.push_back(take(x, w));
        keep(out.steps.back(), (std::string(v.room) + "_" + std::to_string(i + 2) + "_" + k.keepAs).c_str());
    }
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    out.log = program.dayLog();
    for (const std::string& section : v.ran)
        EXPECT_NE(out.log.find(",*[" + section + "]\n"), std::string::npos) << section << " ran\n" << out.log;
    EXPECT_EQ(out.log.find("Err:"), std::string::npos) << out.log;
}

// Pixels of a colour in a box of the window.
inline int pixelsNear(const Shot& shot, int r, int g, int b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom && y < shot.height; ++y)
        for (int px = left; px < right && px < shot.width; ++px) n += shot.near(px, y, r, g, b) ? 1 : 0;
    return n;
}

// Pixels that differ between two pictures in a box of base pixels.
inline int changedIn(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int px = left; px < right; ++px) n += std::memcmp(a.at(px, y), b.at(px, y), 3) != 0 ? 1 : 0;
    return n;
}

// xdotool's key commands run while the window keeps the focus, and "frames N" between them waits
// until the game has shown N frames: "keydown Right frames 21 keydown c frames 6 keyup c" times
// the jump by the game's updates, where xdotool's "sleep 0.35" would time it by a clock the game
// may fall behind.
inline void playKeys(Display& x, Window w, const std::string& commands) {
    const auto play = [&](const std::vector<std::string>& args) {
        if (args.size() < 2) return;
        std::atomic<bool> done{false};
        std::thread keys([&] {
            runTool(args);
            done = true;
        });
        while (!done) x.keepFocus(w, std::chrono::steady_clock::now());
        keys.join();
    };
    std::vector<std::string> args = {"xdotool"};
    std::istringstream words(commands);
    for (std::string word; words >> word;) {
        if (word != "frames") {
            args.push_back(word);
            continue;
        }
        play(args);
        args.resize(1);
        int frames = 0;
        words >> frames;
        x.waitFrames(w, frames);
    }
    play(args);
}

// How often a line stands in the day log.
inline size_t linesInLog(const ProgramFolder& program, const std::string& line) {
    const std::string log = program.dayLog();
    size_t n = 0;
    for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
    return n;
}

// Keeps the focus until the day log holds the line `count` times; false past the limit.
inline bool waitForLog(Display& x, Window w, const ProgramFolder& program, const std::string& line, size_t count,
                std::chrono::seconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (linesInLog(program, line) < count)
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            x.keepFocus(w, std::chrono::steady_clock::now());
    return true;
}

// Taps the menu key (xdotool's name) until the command menu opens, the day log's ",fld-com" once
// more: room play refuses it while an event runs, a fade lasts or the player lands. Each refused
// tap is given 30 frames to show before the next. Then the menu's last item (right, down, down)
// opens the system menu, the day log's ",scene[sysmenu]" once more. False past the limit.
inline bool openSystemMenu(Display& x, Window w, const ProgramFolder& program, const char* key,
                           std::chrono::seconds limit = 20s) {
    const std::string opened = ",fld-com\n", shown = ",scene[sysmenu]\n";
    const size_t before = linesInLog(program, opened), menus = linesInLog(program, shown);
    const auto until = std::chrono::steady_clock::now() + limit;
    bool open = false;
    while (!open && std::chrono::steady_clock::now() < until) {
        tapKey(x, w, key);
        for (int frames = 0; frames < 30 && !open; frames += 3)
            if (linesInLog(program, opened) > before)
                open = true;
            else if (!x.waitFrames(w, 3, 3s))
                break;
    }
    if (!open) return false;
    tapKeys(x, w, {"Right", "Down", "Down", "z"});
    return waitForLog(x, w, program, shown, menus + 1, limit);
}

// Holds a key (xdotool's name) until the day log holds `line` `count` times (a walk into the
// next room: ",fld:r01[ph:-]\n"), then lets it go; false past the limit.
inline bool holdKeyUntil(Display& x, Window w, const ProgramFolder& program, const char* key,
                         const std::string& line, size_t count, std::chrono::seconds limit = 10s) {
    x.takeFocus(w);
    runTool({"xdotool", "keydown", key});
    const bool seen = waitForLog(x, w, program, line, count, limit);
    runTool({"xdotool", "keyup", key});
    x.waitFrames(w, 3, 3s);
    return seen;
}

// Waits, keeping the focus, until `seen` holds for a picture of the window at magnification 1;
// false past the limit (the last picture kept under the name given).
template <typename Seen>
inline bool waitForSmallPicture(Display& x, Window w, Shot& out, Seen seen, const char* keepAs) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now());
        out = take(x, w);
        if (out.width == 320 && seen(out)) break;
    }
    keep(out, keepAs);
    return out.width == 320 && seen(out);
}

// The player's suit, as in the first room.
inline int suitPixels(const Shot& shot) {
    return pixelsNear(shot, 60, 90, 200, 0, 0, shot.width, shot.height);
}

// The room file's header: its magic, the room's and the backdrop's names, the fill colour, then
// each of the three layers' image name, parameter and scroll type; its length in the bytes given
// (0 when they are shorter).
inline size_t roomHeaderLength(const std::string& bytes) {
    size_t at = 8;
    const auto shortString = [&] {
        if (at < bytes.size()) at += 1 + static_cast<uint8_t>(bytes[at]);
    };
    shortString();
    shortString();
    at += 3;
    for (int layer = 0; layer < 3; ++layer) {
        shortString();
        at += 2;
    }
    return at <= bytes.size() ? at : 0;
}

// ---- the talk window of room play's events: the balloon in the middle of the screen, base
// (28, 90) to (292, 150) at the window's magnification (its width over 320), its text from
// (72, 94), the speaker's face left of it and the list of answers above its right end.

// The frame's top line, (230, 220, 190), a row or two below the balloon's top edge.
inline bool talkWindowShown(const Shot& s) {
    const int m = s.width / 320;
    for (int y = 86 * m; m > 0 && y < 96 * m; ++y)
        if (pixelsNear(s, 230, 220, 190, 40 * m, y, 280 * m, y + 1) > 200 * m) return true;
    return false;
}
// The page icon, amber after the text.
inline bool pageIconShown(const Shot& s) {
    const int m = s.width / 320;
    return m > 0 && pixelsNear(s, 220, 150, 40, 72 * m, 92 * m, 300 * m, 150 * m) > 10 * m * m;
}
// Where the text area's white and the page icon's amber lie, each as one number.
struct TalkPixels {
    uint64_t text = 0, icon = 0;
    bool operator==(const TalkPixels&) const = default;
};
inline TalkPixels talkPixels(const Shot& s) {
    const int m = s.width / 320;
    TalkPixels out;
    for (int y = 92 * m; m > 0 && y < 150 * m && y < s.height; ++y)
        for (int px = 72 * m; px < 300 * m && px < s.width; ++px) {
            const uint64_t at = static_cast<uint64_t>(y) * 4096 + static_cast<uint64_t>(px);
            if (s.white(px, y)) out.text = (out.text ^ at) * 1099511628211u;
            if (s.near(px, y, 220, 150, 40, 0)) out.icon = (out.icon ^ at) * 1099511628211u;
        }
    return out;
}
// The answers' list above the balloon's right end: its words, white in its box (nothing else is
// drawn white there while a talk types).
inline bool answersShown(const Shot& s) {
    const int m = s.width / 320;
    return m > 0 && s.whiteIn(232 * m, 50 * m, 312 * m, 94 * m) > 20 * m * m;
}
// While the text types, the icon stands after it; once the page awaits ok the icon blinks between
// its two pictures every 8 updates over a text that no longer changes. So a page awaits ok when,
// between two pictures, its icon changed and its text did not; the answers await it once shown.
inline bool talkAwaitsOk(const Shot& before, const Shot& now) {
    if (answersShown(now)) return true;
    if (before.width != now.width || !pageIconShown(now) || !pageIconShown(before)) return false;
    const TalkPixels a = talkPixels(before), b = talkPixels(now);
    return a.text == b.text && a.icon != b.icon;
}

// Frames to let pass before ok once the talk awaits it: its icon first blinks 8 updates into the
// wait (its counter runs from the wait's first update), and ok counts from the tenth; a list of
// answers takes ok 8 updates after it is reset.
inline int framesBeforeOk(const Shot& awaiting) {
    return answersShown(awaiting) ? 12 : 4;
}

// Waits, keeping the focus, until the talk awaits ok or `seen` holds, looking every two frames;
// `out` is the last picture. With `typeFast`, ok is tapped while a page types (ok held makes it
// type fast; a wait that began within the tap is too young to take it). True when the talk awaits
// ok and `seen` does not hold; false past the limit, when the window has gone or `seen` held.
template <typename Seen>
inline bool waitForOkAwaited(Display& x, Window w, Shot& out, Seen seen, std::chrono::seconds limit = 20s,
                             bool typeFast = false) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Shot before;
    while (std::chrono::steady_clock::now() < until && x.windowShown(w)) {
        x.waitFrames(w, 2, 1s);
        out = take(x, w);
        if (out.width >= 320 && seen(out)) return false;
        if (talkAwaitsOk(before, out)) return true;
        const bool typing = before.width == out.width && talkWindowShown(out) &&
                            talkPixels(before).text != talkPixels(out).text;
        before = out;
        if (!typeFast || !typing) continue;
        tapKey(x, w, "z");
        before = Shot();
    }
    return false;
}
inline bool waitForOkAwaited(Display& x, Window w, Shot& out, std::chrono::seconds limit = 20s) {
    return waitForOkAwaited(
        x, w, out, [](const Shot&) { return false; }, limit);
}

// Ok (z) through the talk, page by page and typing fast, until `seen` holds for a picture of the
// window: a page is answered once it awaits ok (framesBeforeOk), one that waits for something
// else (the music, a delay) is waited out, one whose ok the game did not take is answered again.
// False past the limit or when the window has gone.
template <typename Seen>
inline bool okUntil(Display& x, Window w, Shot& out, Seen seen, std::chrono::seconds limit = 30s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && x.windowShown(w)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
        if (!waitForOkAwaited(x, w, out, seen, std::max(left, 1s), true))
            return out.width >= 320 && seen(out);
        x.waitFrames(w, framesBeforeOk(out));
        tapKey(x, w, "z");
    }
    return false;
}

// Waits for the talk window, then oks through it until it has closed and stayed closed for ten
// frames; false when it never showed or never closed within the limit.
inline bool okThroughTalk(Display& x, Window w, std::chrono::seconds limit = 30s) {
    Shot shot;
    const auto until = std::chrono::steady_clock::now() + limit;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < until && x.windowShown(w)) {
        x.waitFrames(w, 2, 1s);
        shown = talkWindowShown(take(x, w));
    }
    const auto closed = [](const Shot& s) { return s.width >= 320 && !talkWindowShown(s); };
    while (shown && std::chrono::steady_clock::now() < until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
        if (!okUntil(x, w, shot, closed, std::max(left, 1s))) return false;
        x.waitFrames(w, 10);
        if (closed(take(x, w))) return true;
    }
    return false;
}

// The demo's first event talks until ok has been pressed through it (its first answer taken): ok
// on each page once it awaits ok, while the talk window's text area (base (72, 96) to (288, 144),
// magnification 1) shows text, until it has stayed empty for 3 s (the event waits for the music
// with its window empty). Those 3 s are spent at every call: where the test knows what comes
// next, okThroughTalk, okUntil or openSystemMenu wait for that instead.
inline void endIntro(Display& x, Window w) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    auto quietSince = std::chrono::steady_clock::now();
    Shot before;
    for (int taps = 0; taps < 40 && std::chrono::steady_clock::now() - quietSince < 3s &&
                       std::chrono::steady_clock::now() < until;) {
        x.waitFrames(w, 2, 1s);
        Shot shot = take(x, w);
        if (shot.whiteIn(72, 96, 288, 144) == 0) continue;
        quietSince = std::chrono::steady_clock::now();
        const bool awaits = talkAwaitsOk(before, shot);
        if (!awaits) {
            before = std::move(shot);
            continue;
        }
        x.waitFrames(w, framesBeforeOk(shot));
        tapKey(x, w, "z");
        before = Shot();
        ++taps;
    }
}

// The room's floor and the player in the real window at magnification 2.
inline bool inTheRoom(const Shot& s) {
    return s.near(300, 420, 60, 170, 60) && s.near(144, 394, 60, 90, 200);
}

// Ok through the first room's INTRO while the room shows (the first answer taken), until the
// event leads away from it; false when the room still shows past the limit. The room is told by
// its floor and the player (the coin counter covers the sky's corner for a while).
inline bool throughTheIntro(Display& x, Window w) {
    Shot shot;
    if (!waitForPicture(
            x, w, shot, [](const Shot& s) { return roomShown(s, 2); }, 20s))
        return false;
    return okUntil(
        x, w, shot, [](const Shot& s) { return s.width == 640 && !inTheRoom(s); }, 60s);
}

// The records of the save image ("on_mem"), by name: its chunks, each "QIFF" u32 rest, "NAME"
// u32 length, the name, "DATA" u32 size, the bytes; empty from the first chunk that is not whole.
inline std::map<std::string, std::string> imageRecords(const std::string& image) {
    std::map<std::string, std::string> out;
    const auto u32At = [&image](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(image[at + static_cast<size_t>(i)]);
        return size_t(v);
    };
    for (size_t at = 0; at + 24 <= image.size();) {
        if (image.compare(at, 4, "QIFF") != 0 || image.compare(at + 8, 4, "NAME") != 0) return {};
        const size_t rest = u32At(at + 4), length = u32At(at + 12);
        const size_t data = at + 16 + length;
        if (data + 8 > image.size() || image.compare(data, 4, "DATA") != 0) return {};
        const size_t size = u32At(data + 4);
        if (data + 8 + size > image.size() || rest != 16 + length + size) return {};
        out[image.substr(at + 16, length)] = image.substr(data + 8, size);
        at = data + 8 + size;
    }
    return out;
}

// Waits, keeping the focus, until a text of font0 shows at base x and some base y of a range at
// magnification 2; keeps the screenshot.
inline bool waitForWords(Display& x, Window w, const std::string& text, int left, int top, int bottom,
                  const char* keepAs) {
    std::vector<Caption> places;
    for (int y = top; y <= bottom; ++y) places.push_back(expectedText(text, left, y, 2));
    Shot shot;
    const bool shown = waitForPicture(x, w, shot, [&](const Shot& s) {
        return std::any_of(places.begin(), places.end(),
                           [&](const Caption& c) { return pixelsNotOfCaption(s, c) == 0; });
    });
    keep(shot, keepAs);
    return shown;
}

// ---- room play's command menu

// The Menu key opens the command menu over room play; its last item, System (the second column's
// third row), opens the system menu.
inline void toSystemMenu(Display& x, Window w, const char* menuKey = "a") {
    tapKey(x, w, menuKey);
    tapKeys(x, w, {"Right", "Down", "Down", "z"});
}

// ---- the lists' cursor bar

// Pixels of the lists' cursor in a box over a plain ground: its bar behind the chosen item's text
// and the bar's caps, what is neither the ground's colour nor the text's white.
inline int cursorBarIn(const Shot& shot, int left, int top, int right, int bottom, const int (&ground)[3]) {
    int n = 0;
    for (int y = top; y < bottom && y < shot.height; ++y)
        for (int x = left; x < right && x < shot.width; ++x)
            n += !shot.near(x, y, ground[0], ground[1], ground[2]) && !shot.white(x, y) ? 1 : 0;
    return n;
}

// ---- The game's own rooms (demo-game).

// Sola Harbour at magnification 2, where a new game begins: its sand and the sky's fill.
inline bool inTheHarbour(const Shot& s) {
    return s.near(300, 420, 232, 205, 140) && s.near(320, 4, 120, 180, 225);
}

// ---- the player's death

// A picture of the generated demo data ("img/dialo2.png"), read once and kept for the tests' run;
// without pixels when it cannot be read.
inline const znSurface& demoPicture(const char* name) {
    static std::map<std::string, std::unique_ptr<znSurface>> pictures;
    std::unique_ptr<znSurface>& picture = pictures[name];
    if (!picture) {
        picture = std::make_unique<znSurface>();
        FILE* file = std::fopen((fs::path(ZN_GENDATA_DIR) / name).string().c_str(), "rb");
        znStream stream;
        if (file && stream.attachRead(file)) picture->loadPngAt(stream, 1, "1");
    }
    return *picture;
}

// The game-over menu: its two items centred under each other (on x 168), the first 40 below the
// top, the next a row of 18 lower.
inline bool gameOverMenuShown(const Shot& s) {
    return s.width == 320 && textAt(s, "Continue", 168 - 4 * 8, 38, 42) &&
           textAt(s, "Back to title", 168 - 4 * 13, 56, 60);
}

} // namespace programtest
