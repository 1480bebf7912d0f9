// The system report.
#include "app/shell/game.h"

#include "app/shell/main_window.h"
#include "engine/data/region.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/input/input.h"
#include "ui/screen/ui_services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

// Gathers facts about the window, system, renderer, input, play time, flags and language, then
// writes them as one comma-separated line. Sources that are null or fail are skipped, so those
// facts keep their defaults or get a fallback value. The formatter adds each field through one
// append helper, which finds the end of the text already in the buffer; the buffer must therefore
// hold a terminated string on entry, and text in it stays in front of the report. The result is
// false if any field was cut short.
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
        // Release "5.15.0" gives 5 and 15; with no dot right after the first number the minor is
        // 0.
        facts.osMinor = end && *end == '.' ? static_cast<int32_t>(std::strtol(end + 1, nullptr, 10)) : 0;
        facts.osKnown = true;
    }
    if (gDraw) {
        facts.renderer = gDraw->openGlInUse ? "GL" : "DX";
        facts.rendererAsked = gDraw->openGlAsked ? "GL" : "DX";
    }
    facts.lastDevice = gInput && gInput->lastDevice == 1 ? 'p' : 'k';
    facts.playTimeFrames = gPlayTime ? static_cast<uint32_t>(gPlayTime->frames) : 0;
    userReportFlags(facts.flags);
    if (gRegion && gRegion->index >= 0 && gRegion->index < languageCount)
        facts.languageCode = languageTable[gRegion->index].code;
    return formatReport(buffer, size, facts);
}

bool reportAppend(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return false;
    // The search stops at size - 1, so there is always a byte for the terminator.
    const size_t used = strnlen(buffer, size - 1);
    buffer[used] = '\0';
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
    // vsnprintf returns the full length wanted, without the terminator: "v100," with 5 bytes left
    // returns 5, keeps "v100" and counts as cut.
    return n >= 0 && static_cast<size_t>(n) < size - used;
}

bool formatReport(char* buffer, size_t size, const vqReportFacts& f) {
    bool ok = reportAppend(buffer, size, "v%03d,", 100);
    int32_t rate = f.refreshRate;
    if (f.screenKnown)
        ok &= reportAppend(buffer, size, "%d,%d,%d,", f.refreshRate, f.screenWidth, f.screenHeight);
    else
        ok &= reportAppend(buffer, size, "-,-,-,");
    // Only the divisor changes; the field above shows the rate as reported.
    if (!f.screenKnown || rate <= 1) rate = 60; // never divide by an unknown rate
    if (f.osKnown)
        ok &= reportAppend(buffer, size, "%d.%d,", f.osMajor, f.osMinor);
    else
        ok &= reportAppend(buffer, size, "-.-,");
    ok &= reportAppend(buffer, size, "%s(%s),", f.renderer, f.rendererAsked);
    ok &= reportAppend(buffer, size, "%0.1f,", static_cast<double>(f.magnification));
    ok &= reportAppend(buffer, size, "%c,", f.lastDevice);
    // Whole units only: 7250 frames at rate 60 give 120.
    ok &= reportAppend(buffer, size, "%u,", f.playTimeFrames / static_cast<uint32_t>(rate));
    // The eleventh char stays zero and ends the string.
    char flags[11] = {};
    for (int i = 0; i < 10; ++i) flags[i] = f.flags[i] ? 'o' : 'x';
    ok &= reportAppend(buffer, size, "%s,", flags);
    ok &= reportAppend(buffer, size, "%s,", f.languageCode ? f.languageCode : "");
    return ok;
}
