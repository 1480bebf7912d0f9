/*
 * Reassigns the keys or pad buttons of game actions, and draws the rows being edited beside
 * pictures of the keyboard and the pad. bindingsOf copies the binding bytes out of the input,
 * build turns the bound ones into rows, and captureKey or capturePadButton hands at most one code
 * per call to take, which stores it in the current row. writeBindings and applyBindings carry the
 * result back. create must come before build, and build before startCapture. currentRow ties the
 * steps together: it decides which row gets the next code, which way the list slides and which cap
 * blinks.
 */
#include "ui/input/key_config_list.h"

#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "engine/data/words.h"
#include "engine/input/pad_input.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input_latch.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The cursor image: the lit key cap and the pad lamp.
constexpr znRectF litCap{224, 0, 240, 8};
constexpr znRectF lampPicture{240, 0, 256, 16};
// In the key font's image, beside its glyphs: the key cap, and below it the cap of the current row
// while it blinks.
constexpr znRectF keyCap{104, 0, 128, 8};

// The picture rectangles are written for a stretch of 1, so drawing multiplies them: at 1.5,
// litCap {224, 0, 240, 8} becomes {336, 0, 360, 12}.
znRectF scaled(const znRectF& r, float s) {
    return {r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// The rows of each mode: binding index and word.
struct RowDef {
    int32_t binding, word;
};
// The order is also the order of capture and decides each row's column and group. Binding 9 has no
// row here, nor has 5 in padRows, so writeBindings leaves them unbound. A longer table must still
// fit rowCapacity.
constexpr RowDef keyRows[] = {{0, 51}, {1, 52}, {2, 41}, {3, 42},  {4, 43}, {5, 44},
                              {6, 45}, {7, 46}, {8, 50}, {10, 47}, {11, 48}};
constexpr RowDef padRows[] = {{0, 51}, {1, 52}, {2, 45}, {3, 46}, {4, 50}, {6, 47}, {7, 48}};

// The five lines of the keyboard picture: keys, y and the x of the first key.
struct PictureLine {
    int32_t keys;
    float y, x;
};
// The key counts add up to 61 and must not pass keyNameCount. The order has to match keyNameTable,
// because drawKeyboardPicture uses one index for both place and label.
constexpr PictureLine pictureLines[] = {{13, 0, 0}, {13, 8, 7}, {12, 16, 14}, {12, 24, 21}, {11, 32, 28}};
constexpr float pictureKeyStep = 14;

} // namespace

// The set is a copy, and changes to it reach the input when applyBindings copies it back. Both
// functions take the size from the destination, so the arrays must match in length.
vqBindingSet bindingsOf(const vqInput& input) {
    vqBindingSet out;
    std::memcpy(out.keys, input.keys, sizeof out.keys);
    std::memcpy(out.pads, input.padButtons, sizeof out.pads);
    return out;
}

void applyBindings(vqInput& input, const vqBindingSet& bindings) {
    std::memcpy(input.keys, bindings.keys, sizeof input.keys);
    std::memcpy(input.padButtons, bindings.pads, sizeof input.padButtons);
}

// ---- the keyboard picture

void layoutKeyboardPicture(vqKeyboardPicture& picture) {
    const float k = std::trunc(metricsStretch());
    int32_t row = 0;
    for (const PictureLine& line : pictureLines)
        for (int32_t i = 0; i < line.keys; ++i, ++row) {
            // With a stretch of 2.5, k is 2, and the third key of the last line gets x = (28 + 14
            // * 2) * 2 = 112.
            picture.x[row] = (line.x + pictureKeyStep * static_cast<float>(i)) * k;
            picture.y[row] = line.y * k;
        }
    for (; row < keyNameCount; ++row) {
        picture.x[row] = keyNameTable[row].x * k;
        picture.y[row] = keyNameTable[row].y * k;
    }
}

void drawKeyboardPicture(const vqKeyboardPicture& picture, float originX, vqDraw& context, vqFont& font,
                         float originY) {
    const float s = metricsStretch();
    const bool caps = context.areaHasTexture(areaCursor);
    for (int32_t i = 0; i < keyNameCount; ++i) {
        const vqKeyName& key = keyNameTable[i];
        const float x = originX + picture.x[i], y = originY + picture.y[i];
        // The test against 256 must come before the lookup, since the code indexes gKeyDown.
        // Without the cursor image the labels are still drawn.
        if (caps && key.code < 256 && gKeyDown[key.code])
            context.put(std::trunc(x - 8 * s),
                        std::trunc(y + static_cast<float>(font.cellHeight / 2) - 4 * s), areaCursor,
                        scaled(litCap, s));
        int32_t length = 0;
        if (font.loaded && key.label && utf8Length(key.label, &length, false))
            font.drawText(x, y, alignCentre, 1.0f, nullptr, key.label);
    }
}

// ---- the pad lamps

void latchPadButtons(vqPadLamps& lamps, const znPadInput* pads) {
    std::memset(lamps.lit, 0, sizeof lamps.lit);
    // The order of the tests matters: the pointer, then the open state, then the count, before pad
    // 0 is asked for.
    const znPadState* pad = pads && pads->isOpen() && pads->padCount() > 0 ? pads->pad(0) : nullptr;
    if (!pad) return;
    for (int32_t i = 0; i < vqPadLamps::count; ++i) lamps.lit[i] = (pad->buttons >> i) & 1u;
}

void drawPadButtons(const vqPadLamps& lamps, float x, vqDraw& context, vqFont& font, float y) {
    const float s = metricsStretch();
    const bool pictures = context.areaHasTexture(areaCursor);
    for (int32_t i = 0; i < vqPadLamps::count; ++i) {
        if (lamps.lit[i] && pictures) context.put(x, y, areaCursor, scaled(lampPicture, s));
        // Button 8 gives '9', button 9 gives 'a' and button 15 gives 'g', so each label stays one
        // character wide.
        const char label[2] = {static_cast<char>(i < 9 ? '1' + i : 'a' + (i - 9)), '\0'};
        font.drawText(x + 8 * s, y + 8 * s - static_cast<float>(font.cellHeight / 2), alignCentre, 1.0f,
                      nullptr, label);
        x += 16 * s + static_cast<float>(font.columnPad);
    }
}

// ---- the list

vqKeyConfigList::vqKeyConfigList() : baseX(28 * metricsStretch()), baseY(58 * metricsStretch()) {}

bool vqKeyConfigList::create(float x, float y, float columnStride) {
    // Frees the rows of an earlier create, so calling it again does not leak. If the allocation
    // fails, rows stays null, and build and draw then return at once.
    release();
    rows = new (std::nothrow) vqKeyConfigRow[rowCapacity];
    if (!rows) {
        errorSet("** znMEM **");
        return false;
    }
    baseX = x;
    baseY = y;
    stride = columnStride;
    wordFont = gFont0;
    keyFont = gFont1;
    rowStep = wordFont ? static_cast<float>(wordFont->cellHeight + wordFont->spacingY) : 0;
    layoutKeyboardPicture(picture);
    return true;
}

void vqKeyConfigList::release() {
    delete[] rows;
    rows = nullptr;
    rowCount = 0;
    currentRow = -1;
    capturing = false;
}

void vqKeyConfigList::build(bool pad, const vqBindingSet& bindings) {
    if (!rows) return;
    padMode = pad;
    const RowDef* defs = pad ? padRows : keyRows;
    const int32_t defCount = pad ? static_cast<int32_t>(sizeof padRows / sizeof padRows[0])
                                 : static_cast<int32_t>(sizeof keyRows / sizeof keyRows[0]);
    const uint8_t* codes = pad ? bindings.pads : bindings.keys;
    rowCount = 0;
    for (int32_t i = 0; i < defCount; ++i) {
        // An unbound action takes no row and leaves no gap: column and place follow rowCount, not
        // the index in the table.
        if (codes[defs[i].binding] == inputUnused) continue;
        vqKeyConfigRow& row = rows[rowCount];
        row.word = defs[i].word;
        row.binding = defs[i].binding;
        row.code = codes[defs[i].binding];
        // Column 0: the first group; column 1: rows 2 to 5; column 2: the rest.
        const int32_t column = rowCount < 2 ? 0 : rowCount < 6 ? 1 : 2;
        // The eighth listed row has rowCount 7 here, so it lands in column 2 at place 1.
        const int32_t place = column == 0 ? rowCount : column == 1 ? rowCount - 2 : rowCount - 6;
        row.x = static_cast<float>(column) * stride;
        row.y = static_cast<float>(place) * rowStep;
        ++rowCount;
    }
    currentRow = -1;
    firstGroup = 2;
    // One column to the left, taken from the stride given to create, so a new stride needs another
    // build.
    slideTarget = -stride;
    slideX = 0;
    firstGroupOpacity = 1;
}

// Refreshes the codes of the rows already listed. It neither adds nor drops rows, so a change in
// which actions are bound needs build.
void vqKeyConfigList::readBindings(const vqBindingSet& bindings) {
    const uint8_t* codes = padMode ? bindings.pads : bindings.keys;
    const int32_t range = padMode ? inputPadCount : inputKeyCount;
    for (int32_t i = 0; i < rowCount; ++i)
        if (rows[i].binding >= 0 && rows[i].binding < range) rows[i].code = codes[rows[i].binding];
}

bool vqKeyConfigList::writeBindings(vqBindingSet& bindings) const {
    uint8_t* codes = padMode ? bindings.pads : bindings.keys;
    const int32_t range = padMode ? inputPadCount : inputKeyCount;
    std::memset(codes, inputUnused, static_cast<size_t>(range));
    for (int32_t i = 0; i < rowCount; ++i) {
        // A failure here comes after the clearing above, so on false the set is only partly filled
        // and should not be applied.
        if (rows[i].binding < 0 || rows[i].binding >= range) return false;
        codes[rows[i].binding] = rows[i].code;
    }
    return true;
}

void vqKeyConfigList::startCapture() {
    currentRow = 0;
    capturing = true;
}

// Only earlier rows of the same group are compared, so a code may serve once in each group, and
// old codes in later rows do not block it. With firstGroup 2 and row 4 current, a code held by row
// 3 sends currentRow back to 2.
int32_t vqKeyConfigList::take(int32_t code, int32_t refusal) {
    if (code < 0) {
        slide();
        return captureNothing;
    }
    if (!hasCurrentRow()) return captureNothing;
    const int32_t r = currentRow;
    const int32_t groupStart = r < firstGroup ? 0 : firstGroup;
    for (int32_t i = groupStart; i < r; ++i)
        if (rows[i].code == code) {
            currentRow = groupStart;
            return refusal;
        }
    rows[r].code = static_cast<uint8_t>(code);
    currentRow = r + 1;
    // With fewer rows than the first group holds, the last row ends the assignment all the same.
    if (currentRow == rowCount) return captureAll;
    // With exactly two rows both tests would match, and the one for captureAll wins because it
    // comes first.
    if (currentRow == firstGroup) return captureFirstGroup;
    return captureTaken;
}

void vqKeyConfigList::slide() {
    const float step = 8 * metricsStretch();
    // After the last row currentRow equals rowCount, so with more than two rows the list keeps
    // sliding left until it reaches the target. Going back to row 0 brings it right again.
    if (currentRow >= firstGroup) {
        if (slideX > slideTarget) slideX -= step;
        if (!(slideX > slideTarget)) slideX = slideTarget;
    } else {
        if (slideX < 0) slideX += step;
        if (slideX >= 0) slideX = 0;
    }
    // The share of the way still to go: with a target of -120 and slideX at -30 it is 0.75, and
    // draw gives the second group 0.25. A zero target would divide by zero, hence the test.
    firstGroupOpacity = slideTarget != 0 ? 1 - slideX / slideTarget : 1;
}

int32_t vqKeyConfigList::captureKey() {
    // 0 is the host's code of a key it does not know, 255 the code of none: neither names a key.
    int32_t code = -1;
    for (int32_t k = 1; k < 255 && code < 0; ++k)
        if (gKeyPressed[k]) code = k;
    return take(code, captureKeyUsed);
}

int32_t vqKeyConfigList::capturePadButton(const vqInput& input) {
    const znPadInput* pads = input.pads;
    const znPadState* pad = pads && pads->isOpen() && pads->padCount() > 0 ? pads->pad(0) : nullptr;
    // Returns before take, so the list does not slide while there is no pad.
    if (!pad) return captureNoPad;
    int32_t code = -1;
    for (int32_t b = 0; b < 32 && code < 0; ++b)
        if (pad->buttonsPressed & (1u << b)) code = b;
    return take(code, capturePadUsed);
}

void vqKeyConfigList::keyText(const vqKeyConfigRow& row, char (&out)[16]) const {
    // An unbound pad row reads "no-use" as a keyboard row does, not the number after 255.
    if (padMode && row.code != inputUnused) {
        std::snprintf(out, sizeof out, "%d", row.code + 1);
        return;
    }
    const char* label = keyLabelOfCode(row.code);
    // snprintf cuts a label longer than 15 characters, so the text always ends inside the buffer.
    std::snprintf(out, sizeof out, "%s", label ? label : "-?-");
}

void vqKeyConfigList::draw(vqDraw& context) const {
    if (!rows || !wordFont || !keyFont) return;
    const float s = metricsStretch();
    const float originX = baseX + slideX, originY = baseY;
    const float halfWord = static_cast<float>(wordFont->cellHeight / 2);
    const float halfKey = static_cast<float>(keyFont->cellHeight / 2);
    for (int32_t i = 0; i < rowCount; ++i) {
        const vqKeyConfigRow& row = rows[i];
        // Outside capture both groups show fully; during it they fade against each other as the
        // list slides.
        const float opacity = !capturing       ? 1.0f
                              : i < firstGroup ? firstGroupOpacity
                                               : 1.0f - firstGroupOpacity;
        char text[16];
        keyText(row, text);
        const float x = originX + row.x, y = originY + row.y;
        const float m = y + halfWord;
        znRectF cap = keyCap;
        // Bit 3 swaps the cap every eight updates, and the wrap from 255 to 0 keeps the rhythm.
        // The height is read from keyCap because cap's own would be 0 once its top has moved.
        if (i == currentRow && (counter & 0x8)) cap.top += keyCap.height(), cap.bottom += keyCap.height();
        context.putAlpha(std::trunc(x), std::trunc(m - 4 * s), keyFont->area, scaled(cap, s), opacity);
        keyFont->drawText(x + 12 * s, m - halfKey, alignCentre, opacity, nullptr, text);
        wordFont->drawfAlpha(x + 24 * s + static_cast<float>(wordFont->framePadX), m - halfWord, opacity,
                             "%s", wordGet(row.word));
    }
}
