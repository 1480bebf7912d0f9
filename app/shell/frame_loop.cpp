#include "app/shell/frame_loop.h"

#include "app/shell/game.h"
#include "app/shell/main_window.h"
#include "app/shell/services.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/little_endian.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/input/pad_input.h"
#include "engine/input/pointer_set.h"
#include "engine/platform/host.h"
#include "engine/platform/single_instance.h"
#include "ui/draw/draw_context.h"
#include "ui/input/input.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

bool openOptionIni(znTextTable& out) {
    znFolder program;
    if (!program.setBase(nullptr)) return false;
    znStream* stream = nullptr;
    if (!program.openRead(stream, nullptr, "option", "ini")) return false;
    out.setConfigForm();
    bool ok = out.setName("option.ini") && out.load(stream);
    deleteStream(stream);
    if (!ok) out.release();
    return ok;
}

bool writeDefaultOptions() {
    znFolder program;
    std::string path;
    if (!program.setBase(nullptr) || !program.buildPath(path, nullptr, "option", "ini")) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (errno != ENOENT) return false;
    return replaceFileAtPath(path, defaultOptionText, sizeof defaultOptionText - 1);
}

void applyFrameOptions(vqFrameTimer& timer, const znTextTable& options) {
    // Quiet lookups: every key of the options is optional, and a missing one records nothing.
    if (const char* flip = iniGetOptional(options, "instflip"))
        timer.instflip = std::strcmp(flip, "yes") == 0;
    if (const char* text = iniGetOptional(options, "speedmode")) {
        const float speed = static_cast<float>(std::strtod(text, nullptr));
        if (std::isfinite(speed)) {
            // Anything below 10 is never taken, so a negative product can stand as 0.
            const float fast = 60.0f * std::fmin(speed, 16.0f);
            timer.fastRate = fast > 0 ? static_cast<int32_t>(fast) : 0;
        }
    }
}

namespace {
constexpr char refrateTag[10] = {'r', 'f', 'r', '2', '1', '0', '3', '3', '0', 'b'};
}

bool readRefreshRate(znStream& stream, vqFrameTimer& timer) {
    timer.accumulator = 0;
    uint8_t bytes[14] = {};
    if (!stream.read(bytes, 1, sizeof bytes)) {
        timer.currentRate = timer.baseRate;
        timer.displayRate = 60;
        timer.accumulator = 0;
        return false;
    }
    // The tag is skipped, not compared.
    const int32_t rate = leGetI32(bytes + 10);
    timer.currentRate = rate >= minimumRate && rate <= maximumRate ? rate : timer.baseRate;
    return true;
}

void refreshRateBytes(const vqFrameTimer& timer, uint8_t (&out)[14]) {
    std::memcpy(out, refrateTag, sizeof refrateTag);
    lePutI32(out + 10, timer.currentRate);
}

bool writeRefreshRate(znStream& stream, const vqFrameTimer& timer) {
    uint8_t bytes[14];
    refreshRateBytes(timer, bytes);
    return stream.write(bytes, 1, sizeof bytes);
}

int32_t toggledRate(const vqFrameTimer& timer) {
    int32_t rate = timer.currentRate == timer.baseRate ? timer.fastRate : timer.baseRate;
    if (rate < minimumRate) rate = timer.baseRate;
    return rate;
}

void vqFramePacer::afterPresent(zniLoopClock& clock, int32_t displayRate) {
    const uint64_t now = clock.microseconds();
    if (displayRate <= 0 || last_ == 0 || now < last_) {
        last_ = now;
        return;
    }
    const uint64_t period = 1000000u / static_cast<uint64_t>(displayRate);
    const uint64_t elapsed = now - last_;
    const uint64_t target = last_ + period;
    if (elapsed + period / 8 < period) {
        // Back well before the vertical blank could have come: not paced, so sleep it out.
        clock.sleepMicroseconds(target - now);
        last_ = target;
    } else if (elapsed <= period + period / 8) {
        last_ = now; // paced by the vertical blank, or just on time
    } else {
        // Late: the following frames run without sleeping until the lost time is made good, so a
        // hitch costs no logic time; a long stall is not made up.
        last_ = now - target < 8 * period ? target : now;
    }
}

// ---- the loop clock

namespace {

class RealLoopClock : public zniLoopClock {
public:
    uint64_t microseconds() override {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
    }
    void sleepMicroseconds(uint64_t us) override {
        timespec t{static_cast<time_t>(us / 1000000u), static_cast<long>((us % 1000000u) * 1000u)};
        while (nanosleep(&t, &t) != 0) {
        }
    }
};
RealLoopClock realLoopClock;
zniLoopClock* loopClockInUse = nullptr;

void sleepMs(int32_t ms) {
    if (ms > 0) loopClock().sleepMicroseconds(static_cast<uint64_t>(ms) * 1000u);
}

} // namespace

zniLoopClock& loopClock() {
    return loopClockInUse ? *loopClockInUse : realLoopClock;
}
void loopSetClock(zniLoopClock* clock) {
    loopClockInUse = clock;
}

// ---- the loop

bool vqMainWindow::setupFrameTimer() {
    timer = std::make_unique<vqFrameTimer>();
    znTextTable options;
    if (openOptionIni(options)) applyFrameOptions(*timer, options);
    options.release();
    znStream* stream = nullptr;
    if (gProfileFolder && gProfileFolder->openRead(stream, nullptr, "refrate", "bin")) {
        readRefreshRate(*stream, *timer);
        deleteStream(stream);
    }
    // The toolbar's button 5 shows and switches this flag.
    if (gToolbar) gToolbar->instflip = &timer->instflip;
    if (game) {
        game->speedOverlayRate = timer->currentRate;
        game->speedOverlayStart = timer->currentRate == 60 ? 0 : hostClock().tickMs();
    }
    return true;
}

bool vqMainWindow::pumpMessages() {
    // The system asks for the end (a logout, a service stop): the loop ends as after a quit.
    if (!quitPosted && hostStopSignals().received() != 0) {
        logPrintf("stop signal:%d", hostStopSignals().received());
        quitPosted = true;
    }
    znWindowEvent event;
    while (!quitPosted && host.pollEvent(event)) {
        if (event.kind == znWindowEventKind::quit)
            quitPosted = true;
        else
            handleMessage(event);
    }
    return !quitPosted;
}

// F3 switches between the base and the fast rate, keeps the choice in "refrate.bin" and shows it.
void vqMainWindow::serveRateKey() {
    if (!gKeyPressed[0x72]) return;
    const int32_t rate = toggledRate(*timer);
    if (rate == timer->currentRate) return;
    timer->currentRate = rate;
    uint8_t bytes[14];
    refreshRateBytes(*timer, bytes);
    // A failing write is ignored; the old file stays whole.
    if (gProfileFolder) gProfileFolder->replaceFile(nullptr, "refrate", "bin", bytes, sizeof bytes);
    if (game) {
        game->speedOverlayStart = rate == 60 ? 0 : hostClock().tickMs();
        game->speedOverlayRate = rate;
    }
    serviceMarkSoundEffect(seDlgOk);
}

// The mouse's edges and wheel of this update, then the pads and the pointers.
void vqMainWindow::latchPointerInput() {
    latchMouseButtons(mouse);
    mouse.wheelDirection = mouse.wheel < mouse.previousWheel ? -1 : mouse.wheel > mouse.previousWheel ? 1 : 0;
    mouse.previousWheel = mouse.wheel;

    if (pads) pads->poll();
    if (pointers) {
        znPointerMouse m;
        m.x = mouse.x;
        m.y = mouse.y;
        m.held = (mouse.held & 1) != 0;
        m.pressed = (mouse.pressed & 1) != 0;
        m.released = (mouse.released & 1) != 0;
        pointers->onMouse(m, static_cast<float>(magnification));
    }
}

// The update of the current game state; a failing one shows "game error" and stops in state 5.
void vqMainWindow::runGameState() {
    if (!game || gameState < 1 || gameState > 4) return;
    bool done = false;
    bool ok = true;
    switch (gameState) {
    case 1:
        ok = game->updateLanguageList(done, pads.get(), mouse, request);
        break;
    case 2:
        ok = game->updateSavePrepare(done);
        break;
    case 3:
        ok = game->updateLoading(done);
        break;
    case 4:
        ok = game->updateRunning(pads.get(), mouse, request);
        break;
    }
    if (ok) {
        lastUpdatedState = gameState;
        if (done && gameState <= 3) ++gameState;
    } else {
        char text[1024] = "unknown";
        if (errorRecorded()) errorText(text, sizeof text);
        hostMessageBox().show("game error", text, znBoxKind::ok);
        gameState = 5;
    }
}

// The per-second counters roll over once a second has passed.
void vqMainWindow::countUpdate() {
    if (!game) return;
    ++game->updatesThisSecond;
    const uint32_t now = hostClock().tickMs();
    if (now - game->rollOverTime >= 1000u) {
        game->rollOverTime = now;
        game->drawsLastSecond = game->drawsThisSecond;
        game->updatesLastSecond = game->updatesThisSecond;
        game->drawsThisSecond = 0;
        game->updatesThisSecond = 0;
    }
}

bool vqMainWindow::runUpdate() {
    ++updateCount;
    latchInputEdges();
    serveRateKey();
    latchPointerInput();
    runGameState();
    for (float& p : phase) p += 0.052359868f;
    countUpdate();
    return true;
}

bool vqMainWindow::runFrame(bool& quit) {
    const float baseWidth = gScreenMetrics ? gScreenMetrics->baseWidth : 0;
    const float baseHeight = gScreenMetrics ? gScreenMetrics->baseHeight : 0;
    if (pointers)
        pointers->setArea(static_cast<int32_t>(baseWidth * static_cast<float>(magnification)),
                          static_cast<int32_t>(baseHeight * static_cast<float>(magnification)));
    if (!serveRequest(quit)) return false;
    if (quit) return true;

    const int32_t rate = host.refreshRate();
    if (rate > 0) timer->displayRate = rate;

    // A scripted input counts its time in updates: while it plays, every frame runs one.
    const bool oneUpdate = timer->instflip || inputButtonSource().oneUpdatePerFrame();
    while (oneUpdate || timer->accumulator >= timer->displayRate) {
        runUpdate();
        if (oneUpdate) break;
        timer->accumulator -= timer->displayRate;
    }
    if (!oneUpdate) timer->accumulator += timer->currentRate;

    if (game) {
        game->resetQueues();
        const znRectF view{0, 0, baseWidth, baseHeight};
        switch (lastUpdatedState) {
        case 1:
            game->drawLanguageList(view);
            break;
        case 2:
            game->drawSavePrepare();
            break;
        case 3:
            game->drawLoading();
            break;
        case 4:
            if (pointers) game->drawRunning(view, *pointers);
            break;
        }
        if (errorRecorded()) game->drawError();
        if (gDebugFlags.showInfo) game->drawInfoOverlay(timer->currentRate);
        if (game->testFps) game->drawFps(game->updatesLastSecond);
        ++game->drawsThisSecond;
        game->present(timer->instflip);
    }
    ++frameCount;
    if (!timer->instflip) pacer.afterPresent(loopClock(), timer->displayRate);
    return true;
}

bool vqMainWindow::runMainLoop() {
    if (!timer) setupFrameTimer();
    const uint64_t started = loopClock().microseconds();
    // Time spent in passes that began active: the rate of logic is owed only then.
    uint64_t activeMicros = 0, passStart = started;
    bool passActive = false;
    const auto finish = [&](bool result) {
        const uint64_t now = loopClock().microseconds();
        if (passActive) activeMicros += now - passStart;
        logPrintf("main loop: %u updates, %u frames, %u ms, %u ms active, %u frames shown again", updateCount,
                  frameCount, static_cast<uint32_t>((now - started) / 1000u),
                  static_cast<uint32_t>(activeMicros / 1000u), gDraw ? gDraw->table.framesShownAgain : 0u);
        return result;
    };
    for (;;) {
        const uint64_t now = loopClock().microseconds();
        if (passActive) activeMicros += now - passStart;
        passStart = now;
        passActive = active;
        const bool flip = timer->instflip;
        // Taken every time, so instflip switched on during a frame never paces from a stale start.
        loopStart = hostClock().tickMs();
        if (!pumpMessages()) return finish(true);
        if (flip) sleepMs(1);
        // A second start waits for its window to come up: ten times a second is soon enough.
        if (instance && loopStart - instancePolled >= 100u) {
            instance->poll();
            instancePolled = loopStart;
        }
        if (active) {
            bool quit = false;
            if (!runFrame(quit)) return finish(false);
            if (quit) return finish(true);
        } else {
            sleepMs(1);
        }
        if (timer->instflip) {
            const int32_t left = static_cast<int32_t>(loopStart + 16u - hostClock().tickMs());
            sleepMs(left > 16 ? 16 : left);
        }
    }
}
