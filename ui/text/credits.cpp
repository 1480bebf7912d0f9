/*
 * Turns a credits text into a column of positioned lines, then either scrolls the column or shows
 * one group of it still. The order is init, create, a load, then restartFieldCredits or start,
 * with update and draw called repeatedly after that. Loading fills the line slots, and the groups
 * point into those same slots, so reset and release clear both together. Scrolling changes only
 * position: the stored y values stay fixed and draw subtracts position from them. What update and
 * draw do depends on state, and neither works without a loaded text.
 */
#include "ui/text/credits.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

float fontHeight() {
    return gFont0 ? static_cast<float>(gFont0->cellHeight) : 0;
}

constexpr znRectF titleSource{0, 928, 192, 960};

} // namespace

// Leaves the two arrays alone, so it belongs before create: clearing created afterwards would let
// create overwrite pointers still owned here.
void vqCredits::init() {
    created = loaded = fast = false;
    state = creditsOff;
    shownGroup = -1;
}

bool vqCredits::create() {
    if (created) return false;
    lines = new (std::nothrow) vqCreditsLine[lineCount];
    groups = new (std::nothrow) vqCreditsGroup[groupCount];
    // Either allocation may have failed alone; release frees whichever succeeded, since delete[]
    // accepts null.
    if (!lines || !groups) {
        errorSet("** znMEM **");
        release();
        return false;
    }
    created = true;
    reset();
    return true;
}

// Frees nothing and keeps state and position, so a roll that is scrolling when a new text loads
// goes on from where it was.
void vqCredits::reset() {
    for (int32_t i = 0; lines && i < lineCount; ++i) lines[i] = vqCreditsLine{};
    for (int32_t i = 0; groups && i < groupCount; ++i) groups[i] = vqCreditsGroup{};
    nextFree = 0;
    totalHeight = 0;
    loaded = false;
}

void vqCredits::release() {
    delete[] lines;
    lines = nullptr;
    delete[] groups;
    groups = nullptr;
    created = loaded = false;
    state = creditsOff;
    shownGroup = -1;
    nextFree = 0;
}

float vqCredits::rowStep() const {
    return gFont0 ? static_cast<float>(gFont0->cellHeight + gFont0->spacingY) : 0;
}

bool vqCredits::setLine(int32_t slot, int32_t lineKind, float lineX, float lineY, int32_t index,
                        const char* lineText) {
    if (!lines || slot < 0 || slot >= lineCount || lines[slot].kind != vqCreditsLine::lineFree || !lineText)
        return false;
    // The length is checked before the slot is touched, so a refused text leaves the slot free for
    // the next line. 127 bytes fit, with the terminator as the 128th.
    const size_t length = std::strlen(lineText);
    vqCreditsLine& line = lines[slot];
    if (length >= sizeof line.text) return false;
    line = vqCreditsLine{};
    line.kind = lineKind;
    line.x = lineX;
    line.y = lineY;
    line.index = index;
    std::memcpy(line.text, lineText, length + 1);
    if (lineKind == vqCreditsLine::lineTitle) {
        line.width = titleSource.width();
        line.height = titleSource.height();
    } else {
        line.width = gFont0 ? static_cast<float>(std::max(0, gFont0->textWidth(line.text))) : 0;
        line.height = fontHeight();
    }
    return true;
}

bool vqCredits::pushGroupLine(int32_t groupIndex, vqCreditsLine* line) {
    if (!groups || groupIndex < 0 || groupIndex >= groupCount || !line) return false;
    vqCreditsGroup& g = groups[groupIndex];
    if (g.count >= vqCreditsGroup::capacity) return false;
    // The group borrows the pointer; the slot stays owned by lines.
    g.lines[g.count++] = line;
    return true;
}

bool vqCredits::load(const znCatalog& catalog, const char* name) {
    if (!created) return false;
    // Cleared before the open, so a text that can't be opened leaves an empty, unloaded roll, not
    // the previous one.
    reset();
    znStream* stream = nullptr;
    if (!name || !catalog.open(stream, "text", name, "txt")) return false;
    const bool ok = loadStream(stream);
    deleteStream(stream);
    return ok;
}

bool vqCredits::loadStream(znStream* stream) {
    if (!created) return false;
    reset();
    znTextTable table;
    table.setListForm();
    if (!table.load(stream)) return false;
    // The row step is fixed into the y values here. A font set later changes the spacing of a
    // group shown still, but not of the roll until the next load.
    const float x = baseScreenWidth() / 2, step = rowStep();
    // The first row lies one cell height below the screen: 240 + 8 = 248 with a cell of 8.
    float y = fontHeight() + baseScreenHeight();
    int32_t groupIndex = 0, counter = 0;
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        if (row.cellCount >= 3) continue;
        if (row.cellCount <= 1) {
            const char* only = row.cellCount == 1 ? row.cells[0] : nullptr;
            if (!(only && std::strncmp(only, "//", 2) == 0)) y += step;
            continue;
        }
        const char* cell = row.cells[1];
        if (!cell || cell[0] == '\0') {
            // Unlike a one-cell empty row, this one also advances the index, so the gap survives
            // when the group is shown still: One, empty, Two get indices 0, 2 - 2 only because the
            // empty row took 1.
            ++counter;
            y += step;
            continue;
        }
        if (std::strcmp(cell, "*group") == 0) {
            // Group 0 needs no marker, so 31 markers use up all 32 groups. One more discards
            // everything laid out so far.
            if (groupIndex >= groupCount - 1) {
                errorSet("crdt: over g");
                reset();
                return false;
            }
            ++groupIndex;
            counter = 0;
            y += step;
            continue;
        }
        const int32_t kind = std::strcmp(cell, "*stop") == 0    ? vqCreditsLine::lineStop
                             : std::strcmp(cell, "*title") == 0 ? vqCreditsLine::lineTitle
                                                                : vqCreditsLine::lineText;
        // A line that finds no free slot or is too long is not stored; its row is kept.
        if (nextFree < lineCount && setLine(nextFree, kind, x, y, counter, cell)) {
            // nextFree advances only after a successful store, which keeps the used slots
            // contiguous from 0. A full group is no failure: the line still scrolls.
            vqCreditsLine* line = &lines[nextFree++];
            if (kind != vqCreditsLine::lineStop) pushGroupLine(groupIndex, line);
        }
        if (kind != vqCreditsLine::lineStop) ++counter;
        y += step;
    }
    totalHeight = y;
    loaded = true;
    return true;
}

bool vqCredits::start(const char* groupText) {
    if (!groupText) return false;
    const bool end = std::strcmp(groupText, "-") == 0;
    long number = 0;
    if (!end) {
        // A number as atoi reads it, but never past the 32 groups.
        errno = 0;
        // Text without digits gives 0 and so selects group 0. errno is cleared first because
        // strtol sets it only on overflow.
        number = std::strtol(groupText, nullptr, 10);
        if (errno == ERANGE || number < 0 || number >= groupCount) return false;
    }
    offsetX = offsetStep = position = lastSpeed = 0;
    shownGroup = -1;
    // Handled before the loaded check, so the display can be ended without a text.
    if (end) {
        state = creditsOff;
        return true;
    }
    if (!loaded) return false;
    state = creditsGroup;
    shownGroup = static_cast<int32_t>(number);
    return true;
}

void vqCredits::stop() {
    state = creditsOff;
    shownGroup = -1;
}

void restartFieldCredits(vqCredits& credits) {
    if (!credits.loaded) return;
    credits.state = vqCredits::creditsScrolling;
    credits.position = 0;
    credits.shownGroup = -1;
}

void vqCredits::update() {
    if (state == creditsOff) return;
    if (!created || !loaded) {
        errorSet("invcrd");
        return;
    }
    if (state != creditsScrolling) return;
    const float speed = fast ? 4.0f : 0.5f;
    // The inner max keeps the upper bound from falling below the lower one, which clamp requires.
    // Without a stored marker the position rests at totalHeight and the state stays scrolling.
    position = std::clamp(position + speed, 0.0f, std::max(0.0f, totalHeight));
    lastSpeed = speed;
    for (int32_t i = 0; i < nextFree; ++i)
        if (lines[i].kind == vqCreditsLine::lineStop && lines[i].y - position <= baseScreenHeight()) {
            state = creditsStopped;
            break;
        }
}

void vqCredits::drawLine(vqDraw& context, const vqCreditsLine& line, float x, float y, bool showInfo) const {
    // Like a text line, the picture's top lies half its height above its row, so a roll that
    // starts with the title starts wholly below the screen.
    if (line.kind == vqCreditsLine::lineTitle) {
        context.put(x - line.width / 2, y - line.height / 2, line.area, titleSource);
        return;
    }
    const char* shown = line.kind == vqCreditsLine::lineText               ? line.text
                        : line.kind == vqCreditsLine::lineStop && showInfo ? "-stop-"
                                                                           : nullptr;
    if (shown && gFont0) gFont0->drawText(x, y - line.height / 2, alignCentre, 1.0f, nullptr, shown);
}

void vqCredits::draw(vqDraw& context, bool showInfo) const {
    if (!created || !loaded) return;
    const float w = baseScreenWidth(), h = baseScreenHeight(), margin = 8 * currentStretch();
    if (state == creditsScrolling || state == creditsStopped) {
        for (int32_t i = 0; i < nextFree; ++i) {
            const vqCreditsLine& line = lines[i];
            const float y = line.y - position;
            // Rows beyond the margin are skipped, but not the title: it reaches 16 either side of
            // its row, so it can still show when a text line no longer would.
            if (line.kind != vqCreditsLine::lineTitle && (y < -margin || y > h + margin)) continue;
            drawLine(context, line, line.x + offsetX, y, showInfo);
        }
        if (showInfo && gFont0) gFont0->drawf(32, 100, "pos:%0.1f", static_cast<double>(position));
    } else if (state == creditsGroup && shownGroup >= 0 && shownGroup < groupCount) {
        const vqCreditsGroup& g = groups[shownGroup];
        int32_t last = 0;
        // The highest index, not the count, sets the block's height, so empty lines between stored
        // ones are included.
        for (int32_t i = 0; i < g.count; ++i) last = std::max(last, g.lines[i]->index);
        const float step = rowStep();
        // Centres the block: indices 0 and 2 with a step of 8 on a 240 screen give 120 - 8 = 112,
        // so the rows lie at 112 and 128.
        const float top = h / 2 - static_cast<float>(last) * step / 2;
        for (int32_t i = 0; i < g.count; ++i)
            drawLine(context, *g.lines[i], w / 2, top + static_cast<float>(g.lines[i]->index) * step,
                     showInfo);
    }
}
