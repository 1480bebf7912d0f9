/*
 * Turns ini rows into a table of optional frames and draws them by index. load walks the name
 * table in order, so a name's place there is its index, and carries the last row's result forward
 * for "same". The screen stretch is read once per load, so it must be set beforehand, and a later
 * change needs another load. Drawing goes through the bounds-checked lookup.
 */
#include "ui/draw/frames.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"

#include <cstring>
#include <new>

const char* const frameNameTable[frameCount] = {"normal",  "noexpand", "selected", "subject",
                                                "integer", "blur0",    "blur1"};

namespace {

float screenStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}

znRectF stretched(const float (&v)[4], float s) {
    return {v[0] * s, v[1] * s, v[2] * s, v[3] * s};
}

// One row's cell, recording the lookup error of a missing one.
bool cellOf(const znTextTable& table, const char* key, int32_t index, const char*& out) {
    return table.getCell(out, index, key);
}

} // namespace

// Each filled entry is its own allocation, copies made for "same" included, so each is deleted
// once. Nulling them lets load and the destructor both call this.
void vqFrames::release() {
    for (vqFrame*& f : frames) {
        delete f;
        f = nullptr;
    }
    count = 0;
}

bool vqFrames::load(const znCatalog& catalog) {
    release();
    znTextTable table;
    int32_t number = 0;
    bool ok = catalog.loadIni(table, "frames", true) && iniGetInt(table, "frame_num", number) &&
              number == frameCount;
    const float s = screenStretch();
    vqFrame previous;
    bool previousMade = false;
    for (int32_t i = 0; ok && i < frameCount; ++i) {
        const char* key = frameNameTable[i];
        const char* first = nullptr;
        ok = cellOf(table, key, 1, first);
        if (!ok) break;
        if (std::strcmp(first, "-") == 0) {
            // A following "same" repeats the absence: of the rows rectangle, "-", "same", just the
            // first gets a frame.
            previousMade = false;
            previous = vqFrame{};
            continue;
        }
        vqFrame made;
        bool make = false;
        if (std::strcmp(first, "same") == 0) {
            made = previous;
            make = previousMade;
        } else {
            float outer[4] = {}, inner[4] = {};
            const char *second = nullptr, *third = nullptr, *fourth = nullptr;
            ok = parseRectValue(outer, first) && cellOf(table, key, 2, second) &&
                 cellOf(table, key, 3, third) && cellOf(table, key, 4, fourth);
            if (ok && std::strcmp(second, "-") != 0) ok = parseRectValue(inner, second);
            if (!ok) break;
            made.outer = stretched(outer, s);
            made.inner = std::strcmp(second, "-") == 0 ? made.outer : stretched(inner, s);
            made.padX = static_cast<float>(parseIntValue(third)) * s;
            made.padY = static_cast<float>(parseIntValue(fourth)) * s;
            // An outer rectangle without positive width and height is accepted but makes no frame,
            // and "same" after it makes none either.
            make = made.outer.width() > 0 && made.outer.height() > 0;
        }
        previous = made;
        previousMade = make;
        if (make) {
            frames[i] = new (std::nothrow) vqFrame(made);
            if (!frames[i]) {
                errorSet("** znMEM **");
                ok = false;
            }
        }
    }
    if (!ok) {
        // Rows before the failing one may already be allocated, so the whole table is dropped.
        release();
        errorSet("%s.ini", "frames");
        return false;
    }
    // This counts rows, not frames: entries can still be null after a successful load.
    count = frameCount;
    return true;
}

const vqFrame* vqFrames::frame(int32_t index) const {
    return index >= 0 && index < frameCount ? frames[index] : nullptr;
}

bool vqFrames::draw(vqDraw& context, int32_t index, const znRectF& destination, float alpha) const {
    const vqFrame* f = frame(index);
    if (!f) return false;
    return context.putFrame(f->area, f->outer, f->inner, destination, alpha);
}
