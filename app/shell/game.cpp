#include "app/shell/game.h"

#include "app/ui/game_rand.h"
#include "app/shell/main_window.h"
#include "app/ui/screen_metrics.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/words.h"
#include "engine/graphics/opengl_draw.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

vqGame::vqGame() = default;

vqGame::~vqGame() {
    // The load stopwatch and the achievements go first.
    logPrintf("end1000.");
    freeGameRand();
    logPrintf("end1010."); // the music is shut down here (then 100 ms for it to stop)
    logPrintf("end1020."); // the sound-effect bank
    logPrintf("end1030."); // scenes, event reader, world, field, flags, fonts, words, input, generator
    gWordTable.clear();
    delete gGameRand;
    gGameRand = nullptr;
    logPrintf("end1040."); // the music service itself
    logPrintf("end1050."); // pop-up, screen log, profiles, registry, frames, toolbar, draw context
    draw_.reset();
    // Then the save worker is waited for with waitForSaveWorker, and the save storage released.
}

bool vqGame::init(vqMainWindow& window, znCatalog& catalog, float magnification, znPointerSet&, vqCloud*) {
    logPrintf("game init");
    window_ = &window;
    if (window.host.handle()) {
        auto draw = std::make_unique<rynOpenGLDraw>();
        if (!draw->open(window.host.handle(), window.clientWidth, window.clientHeight, 32)) {
            errorSet("game-ini");
            return false;
        }
        draw_ = std::move(draw);
    }
    (void)magnification;
    znStream* words = nullptr;
    if (catalog.open(words, "text", "words", "txt")) {
        wordsLoad(words);
        deleteStream(words);
    }
    if (!gGameRand) gGameRand = new znRand16;
    return true;
}

bool vqGame::restart() {
    return true;
}

bool vqGame::updateLanguageList(bool& done, znPadInput*, vqMouseState&, vqSysRequest&) {
    done = false; // waits for the language list
    return true;
}

bool vqGame::updateSavePrepare(bool& done) {
    done = true;
    return true;
}

bool vqGame::updateLoading(bool& done) {
    createGameRand();
    done = true;
    return true;
}

bool vqGame::updateRunning(znPadInput*, vqMouseState&, vqSysRequest&) {
    if (gGameRand) gGameRand->next(1);
    ++playTimeFrames;
    return true;
}

void vqGame::resetQueues() {}
void vqGame::drawLanguageList(const znRectF&) {}
void vqGame::drawSavePrepare() {}
void vqGame::drawLoading() {}
void vqGame::drawRunning(const znRectF&, znPointerSet&) {}
void vqGame::drawError() {}
void vqGame::drawInfoOverlay(int32_t) {}
void vqGame::drawFps(int32_t) {}

bool vqGame::present(bool noVerticalSync) {
    if (!draw_) return false;
    if (!draw_->beginFrame()) return false;
    return draw_->endFrame(noVerticalSync);
}

bool vqGame::presentBlankFrame() {
    if (!draw_) return false;
    if (!draw_->beginFrame()) return false;
    draw_->fillRect({0, 0, static_cast<float>(draw_->width), static_cast<float>(draw_->height)}, 0, 0, 0, 1);
    return draw_->endFrame(false);
}

bool vqGame::resizeDraw(int32_t width, int32_t height, int32_t) {
    if (!draw_) return false;
    bool changed = false;
    return draw_->setWindowSize(width, height, changed);
}

bool vqGame::buildReport(char* buffer, size_t size) {
    vqReportFacts facts;
    if (window_) {
        facts.refreshRate = window_->host.refreshRate();
        facts.screenKnown = window_->host.screenSize(facts.screenWidth, facts.screenHeight);
        facts.magnification = static_cast<float>(window_->magnification);
    }
    utsname name{};
    if (uname(&name) == 0) {
        char* end = nullptr;
        facts.osMajor = static_cast<int32_t>(std::strtol(name.release, &end, 10));
        facts.osMinor = end && *end == '.' ? static_cast<int32_t>(std::strtol(end + 1, nullptr, 10)) : 0;
        facts.osKnown = true;
    }
    facts.lastDevice = lastDevice;
    facts.playTimeFrames = playTimeFrames;
    if (gRegion && gRegion->index >= 0 && gRegion->index < languageCount)
        facts.languageCode = languageTable[gRegion->index].code;
    return formatReport(buffer, size, facts);
}

bool vqGame::isDragArea(float, float y) {
    const float stretch = gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
    return y >= 0 && y < 16.0f * stretch;
}

bool reportAppend(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return false;
    const size_t used = strnlen(buffer, size - 1);
    buffer[used] = '\0';
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
    return n >= 0 && static_cast<size_t>(n) < size - used;
}

bool formatReport(char* buffer, size_t size, const vqReportFacts& f) {
    bool ok = reportAppend(buffer, size, "v%03d,", 100);
    int32_t rate = f.refreshRate;
    if (f.screenKnown)
        ok &= reportAppend(buffer, size, "%d,%d,%d,", f.refreshRate, f.screenWidth, f.screenHeight);
    else
        ok &= reportAppend(buffer, size, "-,-,-,");
    if (!f.screenKnown || rate <= 1) rate = 60; // never divide by an unknown rate
    if (f.osKnown)
        ok &= reportAppend(buffer, size, "%d.%d,", f.osMajor, f.osMinor);
    else
        ok &= reportAppend(buffer, size, "-.-,");
    ok &= reportAppend(buffer, size, "%s(%s),", f.renderer, f.rendererAsked);
    ok &= reportAppend(buffer, size, "%0.1f,", static_cast<double>(f.magnification));
    ok &= reportAppend(buffer, size, "%c,", f.lastDevice);
    ok &= reportAppend(buffer, size, "%u,", f.playTimeFrames / static_cast<uint32_t>(rate));
    char flags[11] = {};
    for (int i = 0; i < 10; ++i) flags[i] = f.flags[i] ? 'o' : 'x';
    ok &= reportAppend(buffer, size, "%s,", flags);
    ok &= reportAppend(buffer, size, "%s,", f.languageCode ? f.languageCode : "");
    return ok;
}

void waitForSaveWorker(vqSaveWorkerProbe& worker) {
    bool timedOut = false;
    int32_t sleeps = 0;
    while (worker.running()) {
        if (worker.idle()) break;
        worker.sleepMs(100);
        if (++sleeps >= 30) {
            timedOut = true;
            break;
        }
    }
    logPrintf("svto:%d", timedOut ? 1 : 0);
    int32_t result = 0;
    const bool joined = worker.join(3.0, result);
    logPrintf("svend:%s,%s,%d", timedOut ? "timeout" : "ok", joined ? "joined" : "joinerr", result);
}
