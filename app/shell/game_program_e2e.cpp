// The real program under a real X server: it opens its window, keeps its rate without vertical
// sync, hands over to a second start, takes Alt+Enter, and closes on the window's close with the
// shut-down steps in its day log. It shows the splash, the loading boxes and the first scene, and
// the error screen when loading fails; screenshots of each are kept in ZN_SCREENSHOT_DIR.

#include "app/shell/test_shell.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string int32Bytes(int32_t v) {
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
    // The demo package with a section "app" of its own: a caption and a guard name no other test
    // uses, so that programs of tests running side by side never take each other for a first
    // instance and their windows are told apart. Entries named in `without` are left out (group
    // and name). Gives the caption.
    std::string writePackage(const char* test, const char* languageInit,
                             const std::vector<std::pair<std::string, std::string>>& without = {}) const {
        const std::string caption = std::string("Kix ") + test + " " + std::to_string(getpid());
        const std::string app = "name = " + caption + "\nmutex = kix." + test + "." +
                                std::to_string(getpid()) +
                                "\nmapping = kix.window\nmod = kix\nprof = profile\nsave = save\n"
                                "screenw = 320\nscreenh = 240\ndef_mag = min\ncatrihex = 1a2b\nlang_init = " +
                                languageInit + "\n";
        dpPackage package, generated;
        std::string error;
        if (!dpReadTree(std::string(std::getenv("ZN_SOURCE_DIR") ? std::getenv("ZN_SOURCE_DIR") : ".") +
                            "/data",
                        package, error) ||
            !dpReadTree(ZN_GENDATA_DIR, generated, error) ||
            !dpMergeTree(package, std::move(generated), error))
            return "";
        for (dpGroup& g : package.groups) {
            auto& entries = g.entries;
            for (auto it = entries.begin(); it != entries.end();) {
                bool drop = g.name == "system" && it->name == "app";
                for (const auto& w : without) drop = drop || (g.name == w.first && it->name == w.second);
                it = drop ? entries.erase(it) : it + 1;
            }
            if (g.name == "system") g.entries.push_back({"app", "ini", -1, app, "test"});
        }
        std::ofstream(folder / "data.bin", std::ios::binary) << dpEncode(package);
        return caption;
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
// without a display: no DISPLAY, no WAYLAND_DISPLAY and no video driver named.
Child start(const ProgramFolder& program, const char* errorsName, bool withoutDisplay = false) {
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
    for (char** e = environ; *e; ++e)
        if (!withoutDisplay || !displayEntry(*e)) env.emplace_back(*e);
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
int finish(Child& child, std::chrono::milliseconds limit, double* cpuSeconds = nullptr,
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

class Display {
public:
    Display() : display_(XOpenDisplay(nullptr)) {
        // Windows of other tests come and go while this one looks at them: a request about one
        // already gone fails, and is answered here as a failed call rather than ending the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Display() {
        if (display_) XCloseDisplay(display_);
    }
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
    // A mapped top-level window by its title, 0 when none.
    Window windowNamed(const char* title, std::chrono::seconds limit) {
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
                    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                        XGetWMName(display_, children[i], &name) && name.value &&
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
    // Gives the window the keyboard focus until the time given, as a window manager keeps it on the
    // window in use: without one, every window that shows (other tests run beside this one) takes
    // the focus, and an inactive game runs no frames.
    void keepFocus(Window w, std::chrono::steady_clock::time_point until) {
        do {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display_, &focused, &revert);
            if (focused != w) XSetInputFocus(display_, w, RevertToParent, CurrentTime);
            XSync(display_, False);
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
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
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

private:
    ::Display* display_;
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

Shot take(Display& x, Window w) {
    Shot s;
    s.rgba = x.capture(w, s.width, s.height);
    return s;
}

// Keeps a screenshot where the build keeps them, for a person to look at.
void keep(const Shot& shot, const char* name) {
    fs::create_directories(ZN_SCREENSHOT_DIR);
    znSurface surface;
    if (shot.rgba.empty() || !surface.create(shot.width, shot.height, name)) return;
    std::memcpy(surface.pixels, shot.rgba.data(), shot.rgba.size());
    znStream out;
    if (out.openWrite((fs::path(ZN_SCREENSHOT_DIR) / (std::string(name) + ".png")).string().c_str()))
        surface.savePng(out);
}

bool windowTestsRequired() {
    return std::getenv("CI") != nullptr;
}

// Without an X display a window test is skipped, except under CI, where it fails.
#define ZN_REQUIRE_DISPLAY(display)                                                                          \
    do {                                                                                                     \
        if (!(display)) {                                                                                    \
            if (windowTestsRequired()) FAIL() << "no X display, and CI needs the window tests";              \
            GTEST_SKIP() << "no X display";                                                                  \
        }                                                                                                    \
    } while (0)

int runTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One test, run in order: every step uses the one single-instance name of the demo package.
TEST(GameProgram, RunsInARealWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(true);
    // Start at 2 (a stored magnification is used): software GL pays for every pixel, and the
    // loop's own cost is what is measured here.
    const fs::path screensize = program.storeMagnification(2);
    Child first = start(program, "first.err");
    ASSERT_GT(first.pid, 0);
    const Window window = x.waitForWindow(first.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(first.errors);
    const auto opened = std::chrono::steady_clock::now();

    // A window of someone else's on top; a second start must bring the game back over it.
    Window cover = XCreateSimpleWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 1280, 1024, 0, 0, 0);
    XMapRaised(x.get(), cover);
    XSync(x.get(), False);
    ASSERT_GT(x.stackIndex(cover), x.stackIndex(window));
    Child second = start(program, "second.err");
    EXPECT_EQ(finish(second, 20s), 0) << readAll(second.errors);
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(x.stackIndex(window), x.stackIndex(cover)) << "the first window came to the front";
    XDestroyWindow(x.get(), cover);
    XSync(x.get(), False);
    EXPECT_EQ(x.windowsOf(first.pid).size(), 1u) << "and the second made none of its own";

    // Alt+Enter: one step smaller.
    XWindowAttributes before{};
    XGetWindowAttributes(x.get(), window, &before);
    EXPECT_EQ(before.width, 640);
    x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
    for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readAll(screensize), int32Bytes(1));
    std::this_thread::sleep_for(200ms);
    XWindowAttributes after{};
    XGetWindowAttributes(x.get(), window, &after);
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.height, 240);

    x.keepFocus(window, opened + 3s);
    x.askToClose(window);
    double cpu = 0;
    EXPECT_EQ(finish(first, 20s, &cpu), 0) << readAll(first.errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();

    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line : {",start\n", ",ignr cloud:init\n", ",- game init end\n",
                             ",main loop: ", ",end1000.\n", ",end1010.\n", ",end1020.\n", ",end1030.\n",
                             ",end1040.\n", ",end1050.\n", ",destroy window\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    unsigned updates = 0, frames = 0, ms = 0, activeMs = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find(",main loop: ") + 12,
                          "%u updates, %u frames, %u ms, %u ms active", &updates, &frames, &ms, &activeMs),
              4);
    ASSERT_GT(ms, 2500u);
    // Windows of tests running beside this one can take the focus for a moment; logic runs only
    // while the window is active, so the rate is counted over that time.
    ASSERT_GT(activeMs, 1500u) << log;
    const double rate = updates * 1000.0 / activeMs;
    EXPECT_NEAR(rate, 60.0, 4.0) << updates << " updates in " << activeMs << " ms active\n" << log;
    EXPECT_LT(cpu / seconds, 0.5) << cpu << " s of CPU in " << seconds << " s";
    std::printf("%u updates, %u frames in %u ms, %u active (%.1f per second); %.2f s CPU over %.2f s\n",
                updates, frames, ms, activeMs, rate, cpu, seconds);

    // Without a display the same program says why and ends instead of waiting on a box.
    Child headless = start(program, "headless.err", true);
    EXPECT_EQ(finish(headless, 20s), 1);
    EXPECT_NE(readAll(headless.errors).find("[Kix] "), std::string::npos) << readAll(headless.errors);
}

TEST(GameProgram, FirstStartAsksForTheLanguageBeforeTheWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    const std::string caption = program.writePackage("language", "dialog");
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    // The choice comes up as a box of its own, before the game's window.
    const Window box = x.windowNamed(caption.c_str(), 20s);
    ASSERT_NE(box, 0u) << readAll(child.errors);
    EXPECT_TRUE(x.windowsOf(child.pid).empty()) << "no game window yet";
    // Cancel: the program ends quietly. The box may not read keys yet when it first shows.
    int code = -1;
    for (int i = 0; i < 40 && code < 0; ++i) {
        x.sendKey(box, XK_Escape);
        code = finish(child, 250ms, nullptr, false);
    }
    EXPECT_EQ(code, 0) << "a cancelled choice ends normally";
    EXPECT_EQ(readAll(child.errors).find("[" + caption + "]"), std::string::npos) << readAll(child.errors);
    EXPECT_FALSE(fs::exists(program.folder / "profile" / "region"));
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",- lang begin\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(",mag and center:"), std::string::npos) << log;
}

TEST(GameProgram, AWindowDestroyedFromOutsideShutsDownInOrder) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    program.writePackage("destroyed", "en");
    // Placed in the top-left corner, clear of the middle of the screen where another test types.
    const fs::path placement = program.folder / "profile" / "frame" / "main.rect";
    fs::create_directories(placement.parent_path());
    std::ofstream(placement, std::ios::binary)
        << int32Bytes(0) + int32Bytes(0) + int32Bytes(320) + int32Bytes(240) + int32Bytes(1);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    std::this_thread::sleep_for(300ms);
    XDestroyWindow(x.get(), window); // as xdotool windowclose does
    XSync(x.get(), False);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line :
         {",main loop: ", ",end1000.\n", ",end1050.\n", ",end1400.\n", ",destroy window\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log << readAll(child.errors);
        at = found;
    }
}

TEST(GameProgram, WithoutPackageOrDisplayItPrintsAndExits) {
    ProgramFolder program(false);
    Child child = start(program, "errors.txt", true);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(finish(child, 20s), 1);
    const std::string errors = readAll(child.errors);
    const size_t prep = errors.find("[ERROR] prep-path");
    ASSERT_NE(prep, std::string::npos) << errors;
    EXPECT_NE(errors.find("[] ", prep), std::string::npos) << "then the failure box: " << errors;
}

// The first second shows the splash on its background (state 2), then the loading boxes on
// black, then scene 8 with the first room, "00boot", fading in: its fill colour (40, 70, 120), the
// grass of its floor and the player at "pos1". Alt+Enter keeps the picture at the new size.
TEST(GameProgram, SplashLoadingAndTheFirstRoom) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("scenes", "en").empty());
    const fs::path screensize = program.storeMagnification(2);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    // The room at magnification 2: sky at (620, 20), grass on the floor's top row (base y 208),
    // the player's suit at base (72, 197).
    const auto room = [](const Shot& shot, int m) {
        return shot.near(310 * m, 10 * m, 40, 70, 120) && shot.near(150 * m, 210 * m, 60, 170, 60) &&
               shot.near(72 * m, 197 * m, 60, 90, 200);
    };
    // The splash background is {0.125, 0.25, 0.5}; the splash (200 x 100) lies in the middle.
    bool splash = false, loading = false, scene = false;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!scene && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        const Shot shot = take(x, window);
        if (shot.width != 640 || shot.height != 480) continue;
        if (!splash && shot.near(10, 10, 32, 64, 128) && !shot.near(320, 240, 32, 64, 128)) {
            splash = true;
            keep(shot, "1_splash");
        } else if (!loading && shot.near(10, 200, 0, 0, 0, 0) && shot.near(32, 30, 220, 150, 40)) {
            // Black around the splash, and box 0 lit (amber) at (16, 15) x 2.
            loading = true;
            keep(shot, "2_loading");
        } else if (room(shot, 2)) {
            keep(shot, "3_room_00boot");
            scene = true;
            EXPECT_EQ(shot.whiteIn(0, 0, 640, 480), 0) << "no caption over the room";
        }
    }
    EXPECT_TRUE(splash) << "the splash over its background";
    EXPECT_TRUE(loading) << "the loading boxes";
    ASSERT_TRUE(scene) << "scene 8 with room 00boot";

    // Alt+Enter: one step smaller, and the same picture at the new size.
    x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
    for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i) std::this_thread::sleep_for(50ms);
    x.keepFocus(window, std::chrono::steady_clock::now() + 700ms);
    const Shot smaller = take(x, window);
    keep(smaller, "4_room_smaller");
    ASSERT_EQ(smaller.width, 320);
    ASSERT_EQ(smaller.height, 240);
    EXPECT_TRUE(room(smaller, 1));

    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",fld:00boot[ph:-]\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",fld-ent:INTRO\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",scene[field]\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",npc:   3/256\n"), std::string::npos) << "the field's high-water lines at the end";
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

// Without the image "attribute" loading fails: the "game error" box, then the error screen of
// state 5 over the splash until the window closes.
TEST(GameProgram, AFailedLoadShowsTheErrorScreenUntilTheWindowCloses) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("error", "en", {{"img", "attribute"}}).empty());
    const fs::path screensize = program.storeMagnification(2);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    // The window runs frames only while it has the focus; the box comes once loading fails.
    Window box = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!box && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now() + 200ms);
        box = x.windowNamed("game error", 0s);
    }
    ASSERT_NE(box, 0u) << "the game error box\n" << readAll(child.errors);
    for (int i = 0; i < 40 && x.windowNamed("game error", 0s); ++i) {
        x.sendKey(box, XK_Return);
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_EQ(x.windowNamed("game error", 0s), 0u) << "the box closed";
    x.keepFocus(window, std::chrono::steady_clock::now() + 800ms);
    const Shot shot = take(x, window);
    keep(shot, "5_error_screen");
    ASSERT_EQ(shot.width, 640);
    // The panel, red 0.9, 0.1, 0.1 at half over black, from 8 to 312 and 100 to 140 (base pixels).
    EXPECT_TRUE(shot.near(2 * 12, 2 * 101, 115, 13, 13, 3)) << static_cast<int>(shot.at(24, 202)[0]);
    EXPECT_TRUE(shot.near(2 * 5, 2 * 101, 0, 0, 0, 0)) << "outside the panel";
    // Word 14 ("An error occurred") at y 104, the time at 116, the text at 128, centred in font1.
    EXPECT_GT(shot.whiteIn(2 * 90, 2 * 104, 2 * 230, 2 * 112), 100);
    EXPECT_GT(shot.whiteIn(2 * 80, 2 * 116, 2 * 240, 2 * 124), 100);
    EXPECT_GT(shot.whiteIn(2 * 100, 2 * 128, 2 * 220, 2 * 136), 50);
    // The splash of the loading state under it.
    EXPECT_FALSE(shot.near(2 * 100, 2 * 80, 0, 0, 0, 0));
    std::this_thread::sleep_for(300ms);
    x.keepFocus(window, std::chrono::steady_clock::now() + 300ms);
    const Shot later = take(x, window);
    EXPECT_TRUE(later.near(2 * 12, 2 * 101, 115, 13, 13, 3)) << "it stays";
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",Err:pngld:attribute\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",end\n"), std::string::npos) << log;
}

} // namespace
