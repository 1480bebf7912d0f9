#pragma once
// A playthrough headless: the game object over the demo package on the recording renderer, inside
// a main window on the fake host, run frame by frame through the real frame loop with an input
// script as its button source and watching the day log. While the script plays every frame runs
// one update; the clocks move 1/60 s a frame and never wait on real time, and before each frame
// the save worker finishes what it started (a music load is collected by the update that asks for
// it), so that a script takes the same updates here on every run.

#include "app/shell/save_teardown.h"
#include "app/shell/test_game_run.h"
#include "engine/data/log.h"
#include "game/save/save_storage.h"
#include "game/state/game_state.h"
#include "tests/support/test_host.h"
#include "ui/input/input.h"
#include "ui/input/input_script.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The loop clock of a headless run: sleeping moves it and the host clock at once.
class vqHeadlessLoopClock : public zniLoopClock {
public:
    explicit vqHeadlessLoopClock(znFakeClock& host) : host_(host) { sync(); }
    uint64_t microseconds() override { return now_; }
    void sleepMicroseconds(uint64_t us) override {
        now_ += us;
        sync();
    }

private:
    void sync() {
        host_.ticks = static_cast<uint32_t>(now_ / 1000u);
        host_.hundredNs = now_ * 10u;
    }
    znFakeClock& host_;
    uint64_t now_ = 1000000;
};

// Looks at the game's own state when lines of the day log come (the first time each comes), and
// hands every line on to the script player, which watches the log too. Runs on the thread that
// logs, under the log's lock: a check only reads and never logs.
class vqRouteChecks : public zniLogWatcher {
public:
    struct Check {
        std::string line; // the line's beginning, without its time
        std::string what; // what must hold then, for the failure
        std::function<bool()> holds;
        bool came = false, held = false;
    };
    vqRouteChecks(zniLogWatcher& next, std::vector<Check> checks) : next_(next), checks_(std::move(checks)) {}
    void line(const char* text) override {
        for (Check& c : checks_)
            if (!c.came && std::strncmp(text, c.line.c_str(), c.line.size()) == 0) {
                c.came = true;
                c.held = c.holds();
            }
        next_.line(text);
    }
    // The first check whose line never came or that did not hold then; "" when all held.
    std::string failed() const {
        for (const Check& c : checks_)
            if (!c.came || !c.held)
                return c.what + (c.came ? "" : " (its line \"" + c.line + "\" never came)");
        return "";
    }

private:
    zniLogWatcher& next_;
    std::vector<Check> checks_;
};

class vqPlaythrough {
public:
    // The package's own save mode (the memory image and its worker), as the program has it, and the
    // game's own start in the boot room.
    explicit vqPlaythrough(std::vector<znUiFixtureOptions::Entry> entries = {})
        : run(std::move(entries), "draw = OpenGL\nquicktalk = no\n", true, true), clock(run.host.clock) {
        loopSetClock(&clock);
    }
    ~vqPlaythrough() {
        inputSetButtonSource(nullptr);
        logSetWatcher(nullptr);
        // The game's teardown runs with the window, while the renderer maker is still in place.
        run.window.reset();
        loopSetClock(nullptr);
    }

    // The game made and handed to the window, the frame timer set up, the script ready to play.
    bool start(const std::string& scriptPath) {
        vqInputScript script;
        if (!script.load(scriptPath.c_str()) || !run.init()) return false;
        const size_t slash = scriptPath.rfind('/');
        player.start(script, scriptPath.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        logSetWatcher(&player);
        inputSetButtonSource(&player);
        vqMainWindow& w = *run.window;
        w.game = std::move(run.game);
        w.pointers = std::make_unique<znPointerSet>();
        w.pointers->init(8);
        w.active = true;
        w.gameState = 2;
        // Pixels only when a test asks for them.
        run.renderer().painting = false;
        return w.setupFrameTimer();
    }
    // The day log's lines go through these checks on their way to the script player.
    void checkOnTheWay(vqRouteChecks& checks) { logSetWatcher(&checks); }
    // Called after every frame, to look at what lasts less than between two lines of the log.
    std::function<void()> afterFrame;

    // Frames until the script ends or fails, the game stops with an error (state 5) or the
    // window quits, at most `limit`; the frames run.
    int32_t play(int32_t limit) {
        int32_t frames = 0;
        vqMainWindow& w = *run.window;
        while (frames < limit && player.state() == vqScriptPlayer::playing && w.gameState != 5) {
            settle();
            // The calls of the last frame only.
            if (gDraw && gDraw->renderer) run.renderer().calls.clear();
            bool quit = false;
            if (!w.runFrame(quit) || quit) break;
            ++frames;
            if (afterFrame) afterFrame();
        }
        return frames;
    }
    std::string log() { return run.log(); }

    GameRun run;
    vqHeadlessLoopClock clock;
    vqScriptPlayer player;

private:
    // The workers' jobs end between two updates, never during a run of them.
    static void settle() {
        for (int32_t i = 0; i < 5000; ++i) {
            if (!gSaveStorage) return;
            vqStorageWorkerProbe worker(*gSaveStorage);
            if (!worker.running() || worker.idle()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};
