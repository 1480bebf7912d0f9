/*
 * Picks a meter's kind from its catalog section, times a flash whenever its bound number changes,
 * and saves or restores a stopwatch's two words. A meter reads through its bound pointers at every
 * update, so the bound variables must outlive the binding.
 */
#include "field/play/meters_stand_in.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "game/state/record_io.h"

#include <cstring>

bool vqMeter::load(const znCatalog& catalog, const char* section) {
    znTextTable table;
    const char* type = nullptr;
    bool ok = catalog.loadIni(table, section, true) && table.getCell(type, 1, "type");
    if (ok) {
        static const char* const kinds[] = {"none", "capcell", "meter", "unique"};
        ok = false;
        for (int32_t i = 0; i < 4; ++i) {
            // The index becomes the kind, so the order of the table matters: "capcell" gives 1. An
            // unknown word leaves kind as it was.
            if (std::strcmp(type, kinds[i]) == 0) {
                kind = i;
                ok = true;
            }
        }
    }
    if (!ok) errorSet("%s", section ? section : "");
    return ok;
}

void vqMeter::bindShort(const int16_t* value, const int16_t* maximum) {
    value32 = nullptr;
    maximum32 = nullptr;
    value16 = value;
    maximum16 = maximum;
    resync();
}

void vqMeter::bindInt(const int32_t* value, const int32_t* maximum) {
    value16 = nullptr;
    maximum16 = nullptr;
    value32 = value;
    maximum32 = maximum;
    resync();
}

int32_t vqMeter::boundValue() const {
    return value16 ? *value16 : value32 ? *value32 : 0;
}

int32_t vqMeter::boundMaximum() const {
    return maximum16 ? *maximum16 : maximum32 ? *maximum32 : 0;
}

void vqMeter::resync() {
    // A newly bound value must not count as a rise or fall at the next update.
    lastValue = previousValue = boundValue();
    flashCounter = 0;
}

void vqMeter::update() {
    const int32_t v = boundValue();
    // A zero period would divide by zero in the remainders below.
    const int16_t period = flashPeriod ? flashPeriod : 1;
    // With flashUp 6 and period 2, a rise at counter 0 sets 6, and the same call counts it down to
    // 5. Another rise then gives 5 % 2 + 6 = 7. previousValue keeps the old number until the
    // counter is back at 0.
    if (v > lastValue) flashCounter = flashUp ? int16_t(flashCounter % period + flashUp) : 0;
    if (v < lastValue) flashCounter = flashDown ? int16_t(flashCounter % period - flashDown) : 0;
    lastValue = v;
    if (flashCounter > 0) --flashCounter;
    if (flashCounter < 0) ++flashCounter;
    if (flashCounter == 0) previousValue = v;
}

void vqStopwatch::reset() {
    running = 0;
    secondWord = 0;
    ticks = 0;
    value = 0;
}

bool vqStopwatch::writeSlot(vqRecordIo& io) const {
    return recordWriteI32(io, firstWord) && recordWriteI32(io, secondWord);
}

bool vqStopwatch::readSlot(vqRecordIo& io) {
    // Locals keep a half-finished read out of the fields.
    int32_t first = 0, second = 0;
    if (recordReadI32(io, first) && recordReadI32(io, second)) {
        firstWord = first;
        secondWord = second;
        return true;
    }
    firstWord = defaultWord;
    secondWord = 0;
    return false;
}
