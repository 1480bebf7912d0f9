/*
 * Turns UTF-8 text into queued image cells. A font is loaded from its section first, which fixes
 * the metrics and allocates the format buffer, and then gets a character table, which becomes an
 * array of cells plus an index sorted by code. Drawing decodes one character at a time, looks up
 * its cell, queues it and moves x on by the width of the character's class plus the spacing. The
 * drawing calls return the x reached, so that calls can be chained, or 0 while nothing is loaded.
 */
#include "ui/draw/font.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/screen/config_values.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Counts the terminator too, so formatted text holds at most 127 bytes.
constexpr int32_t textBufferSize = 128;
// Metrics beyond this could not be drawn on any surface, and their products would overflow.
constexpr int64_t largestMetric = 16384;

// Gives the byte count that a lead byte announces. A continuation byte or an invalid lead counts
// as 1, so cutUtf8Bytes keeps it rather than waiting for bytes that cannot follow.
int32_t sequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

} // namespace

// Steps back over continuation bytes to the last lead byte and drops that character if its
// announced length runs past the cut. For "ab" and a three-byte kana with limit 4, the lead is at
// offset 2 and 2 + 3 > 4, so "ab" remains. The check also runs on text shorter than the limit,
// which removes a character that an earlier cut had split.
void cutUtf8Bytes(char* text, int32_t limit) {
    if (!text || limit < 0) return;
    const int32_t length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(limit) + 1));
    int32_t n = std::min(length, limit);
    int32_t k = n;
    while (k > 0 && (static_cast<uint8_t>(text[k - 1]) & 0xC0) == 0x80) --k;
    if (k > 0 && (k - 1) + sequenceLength(static_cast<uint8_t>(text[k - 1])) > n) n = k - 1;
    text[n] = '\0';
}

// Reads and checks everything in locals and sets the font's fields only once nothing more can
// fail, so a refused load leaves the font unloaded with no buffer. The character table is loaded
// separately afterwards.
bool vqFont::load(const znCatalog& catalog, const char* name, vqDraw* context, int32_t areaIndex) {
    if (loaded) return false;
    znTextTable table;
    bool ok = name && catalog.loadIni(table, name, true);
    // The order of the keys fixes the indices used below: 0 and 1 are the cell size, 2 to 5 the
    // class advances, 6 and 7 the spacings, 8 and 9 the paddings.
    static const char* const keys[10] = {"grid_w", "grid_h", "w_byte", "w_ilI",    "w_mwMW",
                                         "w_nmbr", "intvlx", "intvly", "clmn_pad", "frm_padx"};
    int32_t v[10] = {};
    for (int32_t i = 0; ok && i < 10; ++i) ok = iniGetInt(table, keys[i], v[i]);
    const char* alpha = ok ? iniGetOptional(table, "vqAlpha") : nullptr;
    int32_t fontStretch = 0, pngWidth = 0;
    ok = ok && iniGetInt(table, "stretch", fontStretch) && iniGetInt(table, "png-w", pngWidth);
    // Sizes that would divide by zero or by a negative later (columns per row, the line capacity
    // of text boxes and of the screen log), or overflow, are refused here.
    int64_t scaled[10] = {};
    if (ok) ok = fontStretch >= 1 && fontStretch <= 16;
    for (int32_t i = 0; ok && i < 10; ++i) {
        // Multiplied in 64 bits, since a key may hold any int32 value and the range is tested only
        // afterwards.
        scaled[i] = static_cast<int64_t>(v[i]) * fontStretch;
        ok = scaled[i] >= -largestMetric && scaled[i] <= largestMetric;
    }
    if (ok) ok = scaled[0] >= 1 && scaled[1] >= 1 && pngWidth / scaled[0] >= 1 && scaled[1] + scaled[7] >= 1;
    // Each class advance must stay positive with the spacing added: a narrow advance of 2 with a
    // spacing of -2 is refused.
    for (int32_t i = 2; ok && i < 6; ++i) ok = scaled[i] + scaled[6] >= 1;
    if (ok)
        ok = context &&
             context->setAreaSize(static_cast<float>(scaled[0]), static_cast<float>(scaled[1]), areaIndex);
    if (ok) ok = zeroAlloc(buffer, textBufferSize);
    if (!ok) {
        freeAndNull(buffer);
        errorSet("font:%s.ini", name ? name : "");
        return false;
    }
    area = areaIndex;
    cellWidth = static_cast<int32_t>(scaled[0]);
    cellHeight = static_cast<int32_t>(scaled[1]);
    byteWidth = static_cast<int32_t>(scaled[2]);
    narrowWidth = static_cast<int32_t>(scaled[3]);
    wideWidth = static_cast<int32_t>(scaled[4]);
    digitWidth = static_cast<int32_t>(scaled[5]);
    spacingX = static_cast<int32_t>(scaled[6]);
    spacingY = static_cast<int32_t>(scaled[7]);
    columnPad = static_cast<int32_t>(scaled[8]);
    framePadX = static_cast<int32_t>(scaled[9]);
    columnsPerRow = static_cast<int32_t>(pngWidth / scaled[0]);
    stretch = fontStretch;
    alphaMask = alpha && std::strcmp(alpha, "on") == 0;
    draw = context;
    bufferSize = textBufferSize;
    loaded = true;
    return true;
}

// Gives false when there is nothing to release, so the destructor may call it after an explicit
// release. The metrics keep their old values, and loaded is what tells whether they count.
bool vqFont::release() {
    if (!loaded) return false;
    freeTable();
    freeAndNull(buffer);
    bufferSize = 0;
    loaded = false;
    return true;
}

void vqFont::freeTable() {
    freeAndNull(cells);
    freeAndNull(order);
    cellCount = 0;
}

// A failed lookup also drops the table held before, after which every character but the blank
// draws as cell (0, 0).
bool vqFont::loadTable(const znCatalog& catalog, const char* name) {
    if (!loaded || !name) return false;
    const znCatalogEntry* entry = nullptr;
    if (!catalog.findEntry(&entry, "img", name, "fntbl") || !entry || !entry->data) {
        freeTable();
        return false;
    }
    return parseTable(reinterpret_cast<const char*>(entry->data), entry->size);
}

// Works in two passes over the copy: the first counts the cells and the second fills an array of
// exactly that size. The old table goes first, so any failure leaves the font with an empty one.
bool vqFont::parseTable(const char* text, int32_t length) {
    freeTable();
    if (!text || length < 0) return false;
    int32_t start = 0;
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) start = 3;
    // The text may not be terminated; a copy that is keeps every decode inside it.
    char* copy = nullptr;
    if (!zeroAlloc(copy, static_cast<size_t>(length - start) + 1)) return false;
    std::memcpy(copy, text + start, static_cast<size_t>(length - start));
    // This pass also proves that every character decodes, which is why the second may ignore the
    // result of utf8Char. Its test for what counts as a cell must match the branches below, or the
    // array would be overrun.
    int32_t counted = 0;
    bool ok = true;
    for (const char* p = copy; *p;) {
        uint32_t code = 0;
        int32_t n = 0;
        if (!utf8Char(p, &code, &n)) {
            ok = false;
            break;
        }
        if (code != '\n' && code != '\r' && code != ' ') ++counted;
        p += n;
    }
    // A table with no characters is valid and leaves the array null.
    if (ok && counted > 0) ok = zeroAlloc(cells, sizeof(vqFontCell) * static_cast<size_t>(counted));
    if (ok) {
        int32_t column = 0, row = 0, at = 0;
        uint32_t previous = 0;
        for (const char* p = copy; *p;) {
            uint32_t code = 0;
            int32_t n = 0;
            utf8Char(p, &code, &n);
            p += n;
            if (code == ' ') {
                ++column;
            } else if (code == '\n') {
                // The row already moved on at the CR of a CR LF pair, so in "A", CR, LF, "B" the B
                // lands in row 1, not 2.
                if (previous != '\r') ++row, column = 0;
            } else if (code == '\r') {
                ++row, column = 0;
            } else {
                // The column is stored as counted, even beyond the image's width; drawChar wraps
                // it.
                cells[at++] = {code, column++, row};
            }
            previous = code;
        }
        cellCount = counted;
        ok = buildOrder();
    }
    freeAndNull(copy);
    if (!ok) freeTable();
    return ok;
}

// Sorts indices rather than the cells, which stay in table order. An empty table gets no index,
// and find takes the null as no match.
bool vqFont::buildOrder() {
    if (cellCount == 0) return true;
    if (!zeroAlloc(order, sizeof(int32_t) * static_cast<size_t>(cellCount))) return false;
    for (int32_t i = 0; i < cellCount; ++i) order[i] = i;
    // By code, and among equal codes by position, so a search finds the first entry as a walk would.
    std::sort(order, order + cellCount, [this](int32_t a, int32_t b) {
        return cells[a].code != cells[b].code ? cells[a].code < cells[b].code : a < b;
    });
    return true;
}

// For the table "QxQ" the index is 0, 2, 1, and a search for Q stops at entry 0, the earlier of
// the two.
const vqFontCell* vqFont::find(uint32_t code) const {
    if (!order) return nullptr;
    const int32_t* begin = order;
    const int32_t* end = order + cellCount;
    const int32_t* at = std::lower_bound(begin, end, code,
                                         [this](int32_t index, uint32_t c) { return cells[index].code < c; });
    return at != end && cells[*at].code == code ? &cells[*at] : nullptr;
}

// Codes are packed UTF-8 bytes, not code points: U+00E9 arrives as 0xC3A9. Packing keeps code
// point order, so plain comparisons work as ranges. The order of the tests matters, since the
// single characters at the top and 0xC397 also lie inside later, wider ranges.
int32_t vqFont::charWidth(uint32_t code) const {
    if (code == '$') return cellWidth;
    if (code == 'I' || code == 'i' || code == 'l') return narrowWidth;
    if (code == 'M' || code == 'W' || code == 'm' || code == 'w') return wideWidth;
    if (code >= '0' && code <= '9') return digitWidth;
    if (code >= 0x20 && code <= 0x7F) return byteWidth;
    if (code == 0xC397) return cellWidth;                       // U+00D7
    if (code < 0xD090) return byteWidth;                        // below U+0410
    if (code < 0xE1BA9F) return wideWidth;                      // U+0410 to U+1E9E
    if (code >= 0xEFBDA1 && code <= 0xEFBE9F) return byteWidth; // halfwidth forms
    return cellWidth;
}

// Counts the spacing after the last character too, just as drawText advances. With advances of 9,
// 2 and 6 and a spacing of 1, "Wi1" measures 20. Null text gives -1 like undecodable text.
int32_t vqFont::textWidth(const char* text) const {
    if (!text) return -1;
    int64_t width = 0;
    for (const char* p = text; *p;) {
        uint32_t code = 0;
        int32_t n = 0;
        if (!utf8Char(p, &code, &n)) return -1;
        width += charWidth(code) + spacingX;
        p += n;
    }
    return width > INT32_MAX ? INT32_MAX : width < INT32_MIN ? INT32_MIN : static_cast<int32_t>(width);
}

// Returns x moved by the character's own width; adding the spacing is left to the caller.
float vqFont::drawChar(float x, float y, uint32_t code, float opacity, const znRectF* clip) {
    if (!loaded) return 0;
    if (code == ' ') return x + static_cast<float>(byteWidth);
    const vqFontCell* cell = find(code);
    if (!cell) {
        if (draw) draw->putCellClippedAlpha(x, y, area, 0, 0, clip, opacity);
        return x + static_cast<float>(byteWidth);
    }
    // Wraps only the column: with 4 columns per row, column 5 is drawn from column 1 of the same
    // row.
    if (draw) draw->putCellClippedAlpha(x, y, area, cell->column % columnsPerRow, cell->row, clip, opacity);
    return x + static_cast<float>(charWidth(code));
}

float vqFont::drawText(float x, float y, int32_t align, float opacity, const znRectF* clip,
                       const char* text) {
    if (!loaded) return 0;
    // Measuring first also validates the whole text, so bad text queues nothing instead of a part,
    // and the loop below can decode unchecked.
    const int32_t width = textWidth(text);
    if (width < 0) return x;
    // From x 100 and a width of 12, right alignment starts at 88 and centred at 94.
    if (align == alignRight) x -= static_cast<float>(width);
    if (align == alignCentre) x -= static_cast<float>(width / 2);
    for (const char* p = text; *p;) {
        uint32_t code = 0;
        int32_t n = 0;
        utf8Char(p, &code, &n);
        x = drawChar(x, y, code, opacity, clip) + static_cast<float>(spacingX);
        p += n;
    }
    return x;
}

// Every call overwrites the font's one buffer, so the arguments must not point into it.
float vqFont::drawFormatted(int32_t align, float x, float y, float opacity, const char* format,
                            va_list args) {
    if (!loaded || !format) return 0;
    std::vsnprintf(buffer, static_cast<size_t>(bufferSize), format, args);
    // vsnprintf cuts at a byte count and may split the last character, which would make drawText
    // refuse the whole string.
    cutUtf8Bytes(buffer, bufferSize - 1);
    return drawText(x, y, align, opacity, nullptr, buffer);
}

float vqFont::drawfAligned(int32_t align, float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const float end = drawFormatted(align, x, y, 1.0f, format, args);
    va_end(args);
    return end;
}

float vqFont::drawfAlpha(float x, float y, float opacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const float end = drawFormatted(alignLeft, x, y, opacity, format, args);
    va_end(args);
    return end;
}

float vqFont::drawf(float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const float end = drawFormatted(alignLeft, x, y, 1.0f, format, args);
    va_end(args);
    return end;
}

// Splits the value into decimal places, lowest first, and draws from the highest nonzero place
// down: 1234 fills places 0 to 3 with 4, 3, 2, 1.
float vqFont::drawNumber(float x, float y, int32_t value, int32_t align, bool showPlus) {
    if (!loaded) return 0;
    const bool negative = value < 0;
    // Widened before negating, because the lowest int32 has no positive counterpart in 32 bits.
    int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
    // The clamp makes the value fit the nine places of the array; 2000000000 draws as nine 9s.
    if (magnitude > numberLimit) magnitude = numberLimit;
    int32_t digits[numberPlaces] = {};
    int64_t rest = magnitude;
    for (int32_t place = 0; place < numberPlaces; ++place, rest /= 10)
        digits[place] = static_cast<int32_t>(rest % 10);
    int32_t highest = 0;
    // Stops short of place 0, so a value of zero still draws one digit.
    for (int32_t place = numberPlaces - 1; place > 0 && highest == 0; --place)
        if (digits[place] != 0) highest = place;
    const bool mark = negative || showPlus;
    const int32_t step = byteWidth + 1;
    const int32_t width = (mark ? step : 0) + step * (highest + 1);
    if (align == alignRight) x -= static_cast<float>(width);
    if (align == alignCentre) x -= static_cast<float>(width / 2);
    if (mark) x = drawChar(x, y, negative ? 0xAD : '+', 1.0f, nullptr) + 1;
    for (int32_t place = highest; place >= 0; --place) {
        const uint32_t code = static_cast<uint32_t>((negative ? 0xB0 : 0x30) + digits[place]);
        x = drawChar(x, y, code, 1.0f, nullptr) + static_cast<float>(spacingX);
    }
    return x;
}
