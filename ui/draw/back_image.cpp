/*
 * Keeps the rectangles of a scene background and tiles the current one over a destination. The
 * list comes either from a text table or from a single given rectangle; both ways release the old
 * list first, so one replaces the other. Drawing picks the rectangle by the current index and
 * passes it on with the image area chosen when the list was made. The image itself is not loaded
 * here: only its file name is kept.
 */
#include "ui/draw/back_image.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"

#include <cmath>
#include <cstring>

const char* const backImageNameTable[backImageCount] = {"normal",  "manual", "delete",  "govaer",  "copy",
                                                        "sysmenu", "red",    "reverse", "special", "sound"};

// With a count of 0 draw returns at once, so a released object can still be drawn and filled
// again.
void vqBackImage::release() {
    freeAndNull(imageFile);
    freeAndNull(rects);
    count = 0;
    current = 0;
}

bool vqBackImage::load(const znCatalog& catalog) {
    release();
    znTextTable table;
    const char* file = nullptr;
    int32_t number = 0;
    // The chain stops at the first step that fails, and the loop below then does not run.
    bool ok = catalog.loadIni(table, "backimg", true) && table.getCell(file, 1, "img_file") &&
              strDup(imageFile, file) && iniGetInt(table, "rect_num", number) && number == backImageCount &&
              zeroAlloc(rects, sizeof(znRectF) * backImageCount);
    // Table values are in base pixels; without screen metrics they are used unstretched.
    const float s = gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
    znRectF last;
    for (int32_t i = 0; ok && i < backImageCount; ++i) {
        const char* value = nullptr;
        ok = table.getCell(value, 1, backImageNameTable[i]);
        if (!ok) break;
        if (std::strcmp(value, "-") == 0) {
            // An empty rectangle leaves last alone, so the values A, "-", "same" give A, nothing,
            // A.
            rects[i] = {};
        } else if (std::strcmp(value, "same") == 0) {
            rects[i] = last;
        } else {
            float v[4] = {};
            ok = parseRectValue(v, value);
            // last is kept already stretched, so "same" does not stretch it a second time.
            last = {v[0] * s, v[1] * s, v[2] * s, v[3] * s};
            rects[i] = last;
        }
    }
    // One bad value drops the whole list, including the rectangles already read.
    if (!ok) {
        release();
        errorSet("%s.ini", "backimg");
        return false;
    }
    count = backImageCount;
    area = areaMap2;
    return true;
}

bool vqBackImage::setSingle(const znRectF& rect) {
    release();
    if (!zeroAlloc(rects, sizeof(znRectF))) {
        errorSet("** znMEM **");
        return false;
    }
    rects[0] = rect;
    count = 1;
    area = areaMap1;
    current = 0;
    return true;
}

void vqBackImage::draw(vqDraw& context, const znRectF& d, float scrollX, float scrollY) const {
    if (current < 0 || current >= count || !rects) return;
    const znRectF& s = rects[current];
    const float w = s.width(), h = s.height();
    // Tiles under a pixel would take millions of pieces to cover a screen and show nothing.
    if (w < 1 || h < 1) return;
    // A rectangle of exactly the destination's size is put once, and the scroll has no effect on
    // it.
    if (d.width() == w && d.height() == h) {
        context.putClipped(d.left, d.top, area, s, d);
        return;
    }
    // Offsets within one tile, whatever the sign of the scroll.
    const float ox = std::fmod(std::fmod(std::trunc(scrollX), w) + w, w);
    const float oy = std::fmod(std::fmod(std::trunc(scrollY), h) + h, h);
    float top = s.top + oy;
    for (float y = d.top; y < d.bottom;) {
        // The first piece of a row starts inside the tile. With a width of 64 and an offset of 54
        // it is 10 wide, and the pieces after it are whole.
        float left = s.left + ox;
        for (float x = d.left; x < d.right;) {
            context.putClippedAlpha(std::trunc(x), std::trunc(y), area, {left, top, s.right, s.bottom}, d,
                                    1.0f);
            // Advancing by the width of the piece just drawn makes the next one start where it
            // ended; the destination as clip cuts the last.
            x += s.right - left;
            left = s.left;
        }
        y += s.bottom - top;
        top = s.top;
    }
}
