/*
 * Formats a count of updates as minutes, seconds and hundredths, draws it when visible, and moves
 * two words through a save record in one order that writing and reading share.
 */
#include "field/hud/stopwatch.h"

#include "game/save/record_io.h"
#include "ui/draw/font.h"

#include <cstdio>

void vqStopwatch::reset() {
    running = 0;
    secondWord = 0;
    ticks = 0;
    value = 0;
}

void vqStopwatch::text(char (&out)[textSize]) const {
    // The array comes by reference, so sizeof gives all 24 bytes; the longest text needs 14 with
    // its terminator.
    std::snprintf(out, sizeof out, "%02u'%02u\"%02u", value / 3600, value % 3600 / 60, value % 60 * 100 / 60);
}

void vqStopwatch::draw(vqFont* font, float x, float y) const {
    if (!font || !visible()) return;
    char shown[textSize];
    text(shown);
    font->drawfAligned(alignRight, x, y, "%s", shown);
}

bool vqStopwatch::writeSlot(vqRecordIo& io) const {
    return recordWriteI32(io, firstWord) && recordWriteI32(io, secondWord);
}

bool vqStopwatch::readSlot(vqRecordIo& io) {
    int32_t first = 0;
    if (recordReadI32(io, first) && recordReadI32(io, secondWord)) {
        firstWord = first;
        return true;
    }
    firstWord = defaultWord;
    secondWord = 0;
    return false;
}
