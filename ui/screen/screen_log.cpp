/*
 * Keeps a fixed array of formatted lines and draws them with a slide and a scroll. create() must
 * succeed before push() accepts anything; push() fills the slot at `current`, update() steps the
 * animation, and draw() only reads the state. Used slots form an unbroken run from index 0, so the
 * loops may stop at the first unused one.
 */
#include "ui/screen/screen_log.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"

#include <cstdarg>
#include <cstdio>
#include <new>

bool vqScreenLog::create(float height, bool echoToDayLog, vqFont* useFont) {
    release();
    const int32_t row = useFont ? useFont->cellHeight + useFont->spacingY : 0;
    // Only whole rows count: height 100 with cell height 8 and spacing 2 gives (100 - 2) / 10 = 9
    // slots. A null font or a row below 1 gives 0 without dividing and ends in the error below.
    const int32_t n = row >= 1 ? (static_cast<int32_t>(height) - useFont->spacingY) / row : 0;
    if (n <= 0) {
        errorSet("** znMEM-z **");
        return false;
    }
    lines = new (std::nothrow) Line[static_cast<size_t>(n)];
    if (!lines) {
        errorSet("** znMEM **");
        return false;
    }
    capacity = n;
    echo = echoToDayLog;
    font = useFont;
    backgroundSlot = textureDebug;
    return true;
}

void vqScreenLog::release() {
    delete[] lines;
    lines = nullptr;
    capacity = 0;
    current = 0;
    scroll = 0;
}

void vqScreenLog::clear() {
    for (int32_t i = 0; i < capacity; ++i) lines[i] = Line{};
    current = 0;
    scroll = 0;
}

bool vqScreenLog::push(const char* format, ...) {
    if (!lines || capacity <= 0) return false;
    char text[lineBytes + 1] = {};
    va_list args;
    va_start(args, format);
    const int n = format ? std::vsnprintf(text, sizeof text, format, args) : -1;
    va_end(args);
    if (n < 0) {
        errorSet("lgpsh");
        return false;
    }
    // The formatting above limits the text by bytes and may split a multi-byte character at the
    // end.
    cutUtf8Bytes(text, lineBytes);
    // The current slot is unused only while the log is empty, so the first line takes slot 0
    // without advancing.
    if (lines[current].used) {
        if (current < capacity - 1) {
            ++current;
        } else {
            for (int32_t i = 0; i + 1 < capacity; ++i) lines[i] = lines[i + 1];
            lines[capacity - 1] = Line{};
            // The shifted lines start one row lower, where they stood before, and rise to their
            // places over ten updates: with a row of 10 pixels, scroll 7 draws them 7 pixels low.
            scroll = 10;
        }
    }
    Line& line = lines[current];
    line.used = true;
    std::snprintf(line.text, sizeof line.text, "%s", text);
    line.slide = 32;
    // The text is already formatted; passing it through "%s" keeps a percent sign in it from being
    // read as a format.
    if (echo) logPrintf("%s", text);
    return true;
}

void vqScreenLog::update() {
    if (scroll > 0) --scroll;
    for (int32_t i = 0; i < capacity && lines[i].used; ++i)
        if (lines[i].slide > 0) --lines[i].slide;
}

void vqScreenLog::draw(float x, float y, vqDraw& context) {
    if (!lines || !font) return;
    const float row = static_cast<float>(font->cellHeight + font->spacingY);
    const float column = static_cast<float>(font->cellWidth + font->spacingX);
    context.fill(backgroundSlot,
                 {x - 8, y - 8, x + 32 * column + 8, y + static_cast<float>(capacity) * row + 8}, 0, 0, 0,
                 0.3f);
    float lineY = y + static_cast<float>(scroll) * row / 10;
    for (int32_t i = 0; i < capacity && lines[i].used; ++i, lineY += row)
        font->drawText(x + static_cast<float>(lines[i].slide), lineY, alignLeft, 1.0f, nullptr,
                       lines[i].text);
}
