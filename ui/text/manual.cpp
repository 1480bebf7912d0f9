/*
 * Turns a text table into a fixed array of pages and draws those near the current one. create
 * comes first, because loadTable refuses while made is false. load fetches the file and passes its
 * table to loadTable, which fills the pages and sets pageCount. The caller then chooses
 * currentPage and runs snapPages or slidePages, both steering by targetX. draw uses the centres
 * they stored, so one of them has to run before it.
 */
#include "ui/text/manual.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool same(const char* cell, const char* text) {
    return cell && std::strcmp(cell, text) == 0;
}

// A row too short for the index gives null, which same treats as no match.
const char* cellOf(const znTextTableRow& row, int32_t index) {
    return index < row.cellCount ? row.cells[index] : nullptr;
}

} // namespace

// ---- pages

bool vqManualPage::create(int32_t pageNumber) {
    release();
    number = pageNumber;
    pictureArea = areaFuMap;
    for (vqMsgLine& line : lines)
        if (!line.allocate(lineLength)) {
            errorSet("** znMEM **");
            release();
            return false;
        }
    return true;
}

void vqManualPage::release() {
    for (vqMsgLine& line : lines) line.release();
    lineCount = 0;
    picture.clear();
}

bool vqManualPage::addLine(const char* text) {
    if (lineCount >= lineLimit) {
        errorSet("man-code ovr");
        return false;
    }
    // A text of 56 characters or more fills the line and is cut there; the line counts either way.
    lines[lineCount++].setText(text);
    return true;
}

// ---- the manual

bool vqManual::create() {
    release();
    for (int32_t i = 0; i < pageLimit; ++i)
        if (!pages[i].create(i)) {
            release();
            return false;
        }
    // The frame is measured with the stretch of this moment, while placing and drawing ask for it
    // again, so a change of stretch calls for another create and load.
    const float s = metricsStretch();
    frame.area = areaMap1;
    frame.outer = {0, 0, 104 * s, 96 * s};
    frame.inner = {8 * s, 8 * s, 96 * s, 88 * s};
    frame.padX = frame.padY = 8 * s;
    made = true;
    return true;
}

void vqManual::release() {
    for (vqManualPage& page : pages) page.release();
    pageCount = 0;
    currentPage = 0;
    made = false;
}

// Empties a page but keeps its line buffers, unlike release, so a new read allocates no lines.
void vqManual::clearPage(vqManualPage& page) {
    for (vqMsgLine& line : page.lines) line.clear();
    page.lineCount = 0;
    page.picture.clear();
}

void vqManual::setTableForm(znTextTable& table) {
    table.setForm(';');
    table.trim = 0;
}

bool vqManual::load(const znCatalog& catalog) {
    // Cleared before the file is opened, so a failed load leaves no pages rather than the earlier
    // manual.
    for (vqManualPage& page : pages) clearPage(page);
    pageCount = 0;
    znStream* stream = nullptr;
    if (!catalog.open(stream, "text", "manual", "txt")) {
        errorSet("no %s", "manual.txt");
        return false;
    }
    znTextTable table;
    setTableForm(table);
    const bool read = table.load(stream);
    deleteStream(stream);
    if (!read) {
        errorSet("%s.txt", "manual");
        return false;
    }
    return loadTable(table);
}

bool vqManual::loadTable(const znTextTable& table) {
    if (!made) return false;
    for (vqManualPage& page : pages) clearPage(page);
    // Stays 0 if a row below is refused, so draw shows nothing even though some pages already hold
    // lines.
    pageCount = 0;
    const float s = metricsStretch();
    int32_t page = 0;
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        const char* key = cellOf(row, 0);
        const char* value = cellOf(row, 1);
        if (same(key, "//")) continue;
        if (same(key, "/")) {
            // At page 15 the sixteenth page is being filled; 15 + 1 reaches the limit and a
            // further break is refused.
            if (page + 1 >= pageLimit) {
                errorSet("page-ov");
                return false;
            }
            ++page;
            continue;
        }
        // Tested ahead of the cell count below, so an "img" row of one cell is an error instead of
        // being ignored.
        if (same(key, "img")) {
            if (!value) {
                errorSet("man-img");
                return false;
            }
            // Braces checked here, so that the value's own error is the one recorded.
            const size_t n = std::strlen(value);
            float v[4] = {};
            if (n < 2 || value[0] != '{' || value[n - 1] != '}' || !parseRectValue(v, value)) {
                errorSet("man-img:%s", value);
                return false;
            }
            pages[page].picture = {v[0] * s, v[1] * s, v[2] * s, v[3] * s};
            continue;
        }
        if (row.cellCount < 2) continue;
        // An empty second cell still uses up a line, which is how a page gets a blank row.
        if (!pages[page].addLine(value ? value : "")) return false;
    }
    // Only the pages the rows made: a row that merely begins with a slash starts none.
    pageCount = page + 1;
    return true;
}

// With a width of 320 and a stretch of 1, the current page rests at 160, the next at 160 + 296 =
// 456 and the previous at -136.
float vqManual::targetX(const vqManualPage& page) const {
    const float w = metricsWidth(), s = metricsStretch();
    return w / 2 + static_cast<float>(page.number - currentPage) * (w - 24 * s);
}

void vqManual::snapPages() {
    const float s = metricsStretch();
    for (vqManualPage& page : pages) {
        page.centreX = targetX(page);
        page.centreY = 8 * s + metricsHeight() / 2;
    }
}

void vqManual::slidePages() {
    const float s = metricsStretch(), most = 32 * s;
    for (vqManualPage& page : pages) {
        page.centreY = 8 * s + metricsHeight() / 2;
        // After a snap the distance is the same for every page, so they keep their spacing. The
        // last step is the remainder and lands exactly on the target: 296 is nine steps of 32 and
        // one of 8.
        const float d = targetX(page) - page.centreX;
        page.centreX += std::clamp(d, -most, most);
    }
}

void vqManual::draw(vqDraw& context) const {
    const float s = metricsStretch();
    // At 320 by 240 and a stretch of 1 the text area is 272 by 176, so the current page at rest
    // has its left at 160 - 136 = 24 and its top at 128 - 88 = 40.
    const float width = metricsWidth() - 48 * s, height = metricsHeight() - 64 * s;
    for (const vqManualPage& page : pages) {
        // Pages past the last the file made are empty; they are not drawn.
        if (page.number >= pageCount || std::abs(page.number - currentPage) > 1) continue;
        const float left = page.centreX - width / 2, top = page.centreY - height / 2;
        const float right = left + width, bottom = top + height;
        context.putFrame(frame.area, frame.outer, frame.inner,
                         {left - frame.padX, top - frame.padY, right + frame.padX, bottom + frame.padY},
                         1.0f);
        const float pw = page.picture.width(), ph = page.picture.height();
        if (pw > 0 && ph > 0) context.put(right - pw, bottom - ph, page.pictureArea, page.picture);
        if (gFont0) {
            const float step = static_cast<float>(gFont0->cellHeight + gFont0->spacingY);
            for (int32_t j = 0; j < page.lineCount; ++j)
                page.lines[j].draw(left, top + static_cast<float>(j) * step, *gFont0, alignLeft);
        }
        if (gFont1) gFont1->drawfAligned(alignRight, right, top, "%d / %d", page.number + 1, pageCount);
    }
}
