/*
 * Tests script these fakes by setting public fields beforehand, and read the counters and recorded
 * calls afterwards. The fixture installs the fakes through the program's global hooks, builds a
 * main window that owns the fake game, and runs it one frame at a time. Time comes from a single
 * microsecond count, mirrored in milliseconds to the test host's clock, so both readings move
 * together. The hooks are global, so only one fixture can be in effect at a time. The functions at
 * the end build the bytes of a data package and of a bindings file in memory.
 */
#pragma once
// Fakes for the shell's tests: a window host that takes scripted events and answers boxes as told,
// a loop clock that only moves when slept on (or when a fake present takes time), and a game
// whose state updates are counted and scripted.

#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "engine/input/pointer_set.h"
#include "engine/platform/window_host.h"
#include "tests/support/test_host.h"
#include "ui/screen/screen_metrics.h"

#include <atomic>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

class znFakeWindowHost : public zniWindowHost {
public:
    int32_t screenWidth = 1920, screenHeight = 1080;
    // When false, screenSize and workArea both fail and leave their outputs untouched, and so does
    // windowRect for a maximised window.
    bool screenKnown = true;
    int32_t rate = 60;
    bool createFails = false;
    std::string createFailureText = "no display here";
    int32_t createCount = 0;
    bool created = false, shown = false, maximised = false;
    int32_t showCount = 0, minimiseCount = 0, raiseCount = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool captured = false;
    znDragTest drag = nullptr;
    void* dragContext = nullptr;
    std::deque<znWindowEvent> events;
    struct Box {
        std::string caption, text;
        std::vector<std::string> labels;
    };
    std::vector<Box> boxes;
    std::deque<int32_t> answers; // -1 once they run out
    std::vector<std::string> clipboard;
    bool clipboardWorks = true;
    std::set<std::string> installed;
    std::vector<std::string> startTried;
    std::vector<uint8_t> icon; // the last one set, straight RGBA
    int32_t iconWidth = 0, iconHeight = 0;

    bool screenSize(int32_t& w, int32_t& h) override {
        if (!screenKnown) return false;
        w = screenWidth;
        h = screenHeight;
        return true;
    }
    bool workArea(int32_t& l, int32_t& t, int32_t& r, int32_t& b) override {
        if (!screenKnown) return false;
        l = 0, t = 0, r = screenWidth, b = screenHeight;
        return true;
    }
    int32_t refreshRate() override { return rate; }
    bool create(const char*, int32_t w, int32_t h) override {
        // Counted before the failure check, so failed attempts show too; a failure leaves created,
        // width and height as they were.
        ++createCount;
        if (createFails) return false;
        created = true;
        width = w, height = h;
        return true;
    }
    const char* createFailure() override { return createFails ? createFailureText.c_str() : ""; }
    // Only created is cleared: the size, the shown state and the counters stay readable after the
    // window is gone.
    void destroy() override { created = false; }
    SDL_Window* handle() override { return nullptr; }
    bool setIcon(const uint8_t* rgba, int32_t w, int32_t h) override {
        if (!created) return false;
        // Copies the pixels, so the caller may free its own; rgba must hold w * h * 4 bytes. The
        // casts come before the product so that it is worked out in size_t, not in 32 bits.
        icon.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        iconWidth = w, iconHeight = h;
        return true;
    }
    void setClientSize(int32_t w, int32_t h) override { width = w, height = h; }
    void moveTo(int32_t nx, int32_t ny) override { x = nx, y = ny; }
    // A maximised window covers the work area, as it does on a desktop.
    bool windowRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) override {
        if (!created) return false;
        if (maximised) return workArea(l, t, r, b);
        // Right and bottom are exclusive edges: x = 100 with width = 640 gives r = 740.
        l = x, t = y, r = x + width, b = y + height;
        return true;
    }
    void show() override { shown = true, maximised = false, ++showCount; }
    void showMaximised() override { shown = true, maximised = true, ++showCount; }
    bool isShown() override { return shown; }
    bool isMaximised() override { return maximised; }
    void minimise() override { ++minimiseCount; }
    void raise() override { ++raiseCount; }
    void setDragTest(znDragTest test, void* context) override { drag = test, dragContext = context; }
    void captureMouse(bool on) override { captured = on; }
    void stopTextInput() override {}
    int32_t pollsUntilQuit = -1; // an empty queue gives quits after this many polls; -1 never
    // Atomic because a test may set it from another thread while the loop polls.
    std::atomic<bool> closeFromAnotherThread{false};
    bool pollEvent(znWindowEvent& out) override {
        // The exchange reads and clears in one step, so one request gives one close event. It is
        // looked at before the queue, so a close overtakes events already waiting there.
        if (closeFromAnotherThread.exchange(false)) {
            out = {znWindowEventKind::close};
            return true;
        }
        // Only polls that find the queue empty count down. With pollsUntilQuit = 2, two such polls
        // return false and the third gives quit; the count then stays at 0, so later ones give
        // quit as well.
        if (events.empty()) {
            if (pollsUntilQuit < 0) return false;
            if (pollsUntilQuit > 0) {
                --pollsUntilQuit;
                return false;
            }
            out = {znWindowEventKind::quit}; // and every time after
            return true;
        }
        out = events.front();
        events.pop_front();
        return true;
    }
    int32_t chooseButton(const char* caption, const char* text, const char* const* labels, int32_t count,
                         int32_t, int32_t) override {
        Box box{caption ? caption : "", text ? text : "", {}};
        for (int32_t i = 0; i < count; ++i) box.labels.emplace_back(labels[i]);
        // Recorded before an answer is taken, so a box shows up here even when the answers have
        // run out.
        boxes.push_back(box);
        if (answers.empty()) return -1;
        const int32_t a = answers.front();
        answers.pop_front();
        return a;
    }
    bool setClipboard(const char* text) override {
        if (!clipboardWorks) return false;
        clipboard.emplace_back(text);
        return true;
    }
    bool startProgram(const char* program) override {
        // Noted whether or not the program is in installed, so a test can check the order in which
        // programs were tried.
        startTried.emplace_back(program);
        return installed.count(program) != 0;
    }
};

class znFakeLoopClock : public zniLoopClock {
public:
    // The member initialisers run before this body, so sync already sees the starting time and the
    // host begins at 1000 ticks.
    explicit znFakeLoopClock(znFakeClock& host) : host_(host) { sync(); }
    uint64_t now = 1000000;
    std::vector<uint64_t> sleeps;
    uint64_t microseconds() override { return now; }
    void sleepMicroseconds(uint64_t us) override {
        sleeps.push_back(us);
        advance(us);
    }
    void advance(uint64_t us) {
        now += us;
        sync();
    }

private:
    // Whole milliseconds, rounded down: now = 1016667 gives 1016 ticks. The remainder stays in
    // now, so many short sleeps add up without drift.
    void sync() { host_.ticks = static_cast<uint32_t>(now / 1000); }
    znFakeClock& host_;
};

class znFakeGame : public vqGame {
public:
    explicit znFakeGame(znFakeLoopClock* clock = nullptr) : clock_(clock) {}
    int32_t updates[5] = {}; // by state 1..4
    bool failState[5] = {};
    // When false, a failing update returns false without setting an error.
    bool recordOnFail = true;
    bool doneState[5] = {};
    std::vector<int32_t> drawn; // the state drawn each frame (0: none)
    int32_t presents = 0, blankPresents = 0, errorDraws = 0;
    std::vector<bool> presentNoVsync;
    uint64_t presentCost = 0; // microseconds a present takes
    int32_t resizes = 0, restarts = 0;
    bool restartResult = true;
    std::string report = "v100,report";

    bool updateLanguageList(bool& done, znPadInput*, vqMouseState&, vqSysRequest&) override {
        return run(1, done);
    }
    bool updateSavePrepare(bool& done) override { return run(2, done); }
    bool updateLoading(bool& done) override { return run(3, done); }
    bool updateRunning(znPadInput*, vqMouseState&, vqSysRequest&) override {
        bool done = false;
        return run(4, done);
    }
    // Opens the frame's entry in drawn, which the state draws below overwrite. It must come before
    // them, since back() needs an entry; if two states draw in one frame, the last one stays.
    void resetQueues() override { drawn.push_back(0); }
    void drawLanguageList(const znRectF&) override { drawn.back() = 1; }
    void drawSavePrepare() override { drawn.back() = 2; }
    void drawLoading() override { drawn.back() = 3; }
    void drawRunning(const znRectF&, znPointerSet&) override { drawn.back() = 4; }
    void drawError() override { ++errorDraws; }
    bool present(bool noVsync) override {
        ++presents;
        presentNoVsync.push_back(noVsync);
        // Moves the loop clock and the host's ticks without adding to sleeps, so time spent
        // presenting can be told from time slept.
        if (clock_ && presentCost) clock_->advance(presentCost);
        return true;
    }
    bool presentBlankFrame() override {
        ++blankPresents;
        return true;
    }
    bool resizeDraw(int32_t, int32_t, int32_t) override {
        ++resizes;
        return true;
    }
    bool restart() override {
        ++restarts;
        return restartResult;
    }
    bool buildReport(char* buffer, size_t size) override {
        // The report goes through "%s" so that a percent sign in it is copied as text and not read
        // as a format.
        return reportAppend(buffer, size, "%s", report.c_str());
    }
    int32_t totalUpdates() const { return updates[1] + updates[2] + updates[3] + updates[4]; }

private:
    bool run(int32_t state, bool& done) {
        // Counted before the outcome is decided, so a failing update counts as one that ran; done
        // is filled in on failure too.
        ++updates[state];
        done = doneState[state];
        if (failState[state]) {
            if (recordOnFail) errorSet("state %d failed", state);
            return false;
        }
        return true;
    }
    znFakeLoopClock* clock_;
};

// A main window on the fake host with a fake game, the screen metrics of a 320 x 240 game, a frame
// timer, the profile folder "profile" and empty key tables, without opening pads or a real window.
class znShellFixture {
public:
    znShellFixture() : clock(host.clock) {
        clearKeyTables();
        // A constructor cannot return the result, so it is kept for the test to check.
        profileMade = profile.setBase("profile");
        gProfileFolder = &profile;
        windowSetHost(&windowHostFake);
        loopSetClock(&clock);
        gScreenMetrics = &metrics;
        window = std::make_unique<vqMainWindow>();
        auto g = std::make_unique<znFakeGame>(&clock);
        // The plain pointer is taken before the move empties g; the window owns the game from then
        // on.
        game = g.get();
        window->game = std::move(g);
        window->timer = std::make_unique<vqFrameTimer>();
        window->pointers = std::make_unique<znPointerSet>();
        window->pointers->init(8);
        window->active = true;
        // State 4 is the one the fake counts in updateRunning, so frames start in the running game
        // without passing through the earlier states.
        window->gameState = 4;
        window->lastUpdatedState = 4;
    }
    ~znShellFixture() {
        // Destroyed by hand while the hooks are still in place; left to the members' own
        // destruction, it would go after they had been cleared.
        window.reset();
        gScreenMetrics = nullptr;
        loopSetClock(nullptr);
        windowSetHost(nullptr);
        gProfileFolder = nullptr;
    }
    // Runs one frame and gives the updates it ran.
    int32_t frame() {
        // The difference of the totals tells how many updates this frame ran, 0 if none. The quit
        // result is dropped.
        const int32_t before = game->totalUpdates();
        bool quit = false;
        window->runFrame(quit);
        return game->totalUpdates() - before;
    }

    // Declared before clock, which keeps a reference into it: members are built in this order and
    // destroyed in reverse.
    znTestHost host;
    znFakeWindowHost windowHostFake;
    znFakeLoopClock clock;
    vqScreenMetrics metrics{320, 240, 1.0f};
    znFolder profile;
    bool profileMade = false;
    std::unique_ptr<vqMainWindow> window;
    // Not owned: valid only while window holds the game.
    znFakeGame* game = nullptr;
};

// A data package of plain groups: group -> entries of (name, extension, bytes), every language.
struct znTestPackEntry {
    std::string group, name, extension, data;
};
inline std::string znTestPackage(const std::vector<znTestPackEntry>& entries) {
    // A vector and not a map, so groups keep the order in which they first appear, and entries
    // their order within a group. The pointers refer to the caller's entries, which outlive the
    // call.
    std::vector<std::pair<std::string, std::vector<const znTestPackEntry*>>> groups;
    for (const znTestPackEntry& e : entries) {
        auto it = groups.begin();
        while (it != groups.end() && it->first != e.group) ++it;
        // The insertion may move the storage, so the iterator it returns replaces the old one.
        if (it == groups.end()) it = groups.insert(groups.end(), {e.group, {}});
        it->second.push_back(&e);
    }
    std::string out;
    const auto int32 = [&out](uint32_t v) {
        // Lowest byte first, whatever the machine's own order: 258 is written as 02 01 00 00.
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    };
    const auto text = [&](const std::string& s) {
        // The length is in bytes and no terminator follows, so data may hold zero bytes.
        int32(static_cast<uint32_t>(s.size()));
        out += s;
    };
    // One group "text" with one entry "a", "txt", "hi" takes 43 bytes: 4 for the group count, 8
    // for the tag, 8 for the group name, 4 for the entry count, 1 for the marker byte, then 5, 7
    // and 6 for the three strings.
    int32(static_cast<uint32_t>(groups.size()));
    for (const auto& g : groups) {
        out += "plaingrp";
        text(g.first);
        int32(static_cast<uint32_t>(g.second.size()));
        for (const znTestPackEntry* e : g.second) {
            out += static_cast<char>(-1);
            text(e->name);
            text(e->extension);
            text(e->data);
        }
    }
    return out;
}

// The player's bindings file as the game saves it: ok on the key labelled `ok`, the rest as the
// package's defaults.
inline std::string keyUserFile(const char* ok, const char* code = "210119a") {
    // The UTF-8 byte order mark is a literal of its own because the c of "code" is a hex digit and
    // would be read as part of the last escape. Making it a std::string first lets + join the
    // pieces.
    return std::string("\xEF\xBB\xBF") + "code=" + code + "\r\nkeyOk=" + ok +
           "\r\nkeyCancel=x\r\nkeyL=\xE2\x86\x90\r\nkeyU=\xE2\x86\x91\r\nkeyR=\xE2\x86\x92\r\nkeyD="
           "\xE2\x86\x93"
           "\r\nkeyJump=c\r\nkeyShot=v\r\nkeyMenu=a\r\nkeyStop=no-use\r\nkeyArmL=q\r\nkeyArmR=w\r\nbtnOk=0"
           "\r\nbtnCancel=1\r\nbtnJump=2\r\nbtnShot=3\r\nbtnMenu=7\r\nbtnStop=no-use\r\nbtnArmL=4\r\nbtnArmR="
           "5";
}
