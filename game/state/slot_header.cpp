/*
 * Turns a save slot's header into its 156 stored bytes and back, and draws it as a box for the
 * slot screens. The box size comes from loadLayout, not from the record, so it has to be set
 * before draw, and clear carries it over a failed read. The name is checked as UTF-8 twice: in
 * setName on the way in, and in displayName on the way out, because read accepts whatever bytes
 * the record holds.
 */
#include "game/state/slot_header.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "engine/data/words.h"
#include "game/save/record_io.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/screen/screen_metrics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool validUtf8(const char* text, int32_t& length) {
    return utf8Length(text, &length, false);
}

bool readFloat(const znTextTable& table, const char* key, float& out) {
    const char* text = nullptr;
    if (!table.getCell(text, 1, key)) return false;
    out = std::strtof(text, nullptr);
    return true;
}

// An icon of area 31 at (128 + 8 column, 112) x stretch, 8 x 8.
void putIcon(const vqStatePainter& painter, float x, float y, int32_t column) {
    // Without the area or its texture the icon is left out; the callers still draw their text.
    const vqImageArea* area = painter.draw.area(vqSlotHeader::iconArea);
    if (!area || !painter.draw.texture(area->slot)) return;
    const float s = metricsStretch();
    // The source scales with the stretch: column 1 at stretch 2 starts at (128 + 8) x 2 = 272
    // across and 224 down, 16 x 16 in size.
    const float left = (128 + 8 * float(column)) * s;
    painter.draw.put(std::trunc(x), std::trunc(y + 4), vqSlotHeader::iconArea,
                     {left, 112 * s, left + 8 * s, 120 * s});
}

} // namespace

// Assigning a fresh header resets every member, so the box size is saved first and put back.
void vqSlotHeader::clear() {
    const float w = boxWidth, h = boxHeight;
    *this = vqSlotHeader();
    boxWidth = w;
    boxHeight = h;
}

bool vqSlotHeader::loadLayout(const znCatalog& catalog, float stretch) {
    znTextTable section;
    float w = 0, h = 0;
    // Both sizes go to locals first: if either key is missing, the box keeps its earlier size. The
    // section is released on both paths.
    const bool ok = catalog.loadIni(section, "slothead", true) && readFloat(section, "frame_w", w) &&
                    readFloat(section, "frame_h", h);
    section.release();
    if (!ok) return false;
    boxWidth = w * stretch;
    boxHeight = h * stretch;
    return true;
}

// The whole array is zeroed before anything else, so a shorter name leaves no bytes of the
// previous one in the padding that write stores.
void vqSlotHeader::setName(const char* text) {
    std::memset(areaName, 0, sizeof areaName);
    if (!text) return;
    int32_t length = 0;
    // A length below 64 leaves at least one zero byte as the terminator. An empty text fails the
    // lower bound and takes the logging path below.
    if (validUtf8(text, length) && length >= 1 && length < nameBytes) {
        std::memcpy(areaName, text, size_t(length));
        return;
    }
    znWChar* wide = nullptr;
    if (utf8ToWide(text, wide)) logPrintAreaName(wide);
    freeAndNull(wide);
}

bool vqSlotHeader::write(vqRecordIo& io) const {
    // The year goes low byte first: 2026 is 0x07EA, stored as EA 07. The eighth byte is written as
    // 0 whatever `zero` holds.
    const uint8_t date[8] = {uint8_t(year), uint8_t(year >> 8), month, day, hour, minute, second, 0};
    // The chain stops at the first failed field, so a false result can leave part of the header
    // written.
    return io.write(date, 1, 8) && recordWriteI32(io, flags) && recordWriteI32(io, playFrames) &&
           recordWriteI16(io, int16_t(life)) && recordWriteI16(io, int16_t(maxLife)) &&
           io.write(areaName, 1, nameBytes) && io.write(reserved, 1, sizeof reserved) &&
           io.write(reservedEnd, 1, sizeof reservedEnd);
}

bool vqSlotHeader::read(vqRecordIo& io) {
    uint8_t date[8] = {};
    int16_t readLife = 0, readMax = 0;
    const bool ok = io.read(date, 1, 8) && recordReadI32(io, flags) && recordReadI32(io, playFrames) &&
                    recordReadI16(io, readLife) && recordReadI16(io, readMax) &&
                    io.read(areaName, 1, nameBytes) && io.read(reserved, 1, sizeof reserved) &&
                    io.read(reservedEnd, 1, sizeof reservedEnd);
    // Fields before the failing one have already been overwritten, so the header is emptied rather
    // than left half old and half new.
    if (!ok) {
        clear();
        return false;
    }
    year = uint16_t(date[0] | date[1] << 8);
    month = date[2];
    day = date[3];
    hour = date[4];
    minute = date[5];
    second = date[6];
    zero = date[7];
    // The signed 16-bit value is cast back to unsigned: a stored 0xFFFF arrives as -1 and becomes
    // 65535 again.
    life = uint16_t(readLife);
    maxLife = uint16_t(readMax);
    // A stored name may fill all 64 bytes without a NUL; displayName reads it as a C string.
    areaName[nameBytes - 1] = '\0';
    return true;
}

// The result points into this header, so it lasts no longer than the header and changes with the
// next setName, read or clear.
const char* vqSlotHeader::displayName() const {
    int32_t length = 0;
    return validUtf8(areaName, length) ? areaName : "";
}

// 216000 frames make an hour and 3600 a minute: 223380 gives 1 hour, a rest of 7380 gives 2
// minutes, and the last 180 give 3 seconds, "01:02:03".
void vqSlotHeader::formatPlayTime(int32_t frames, char* out, size_t size) {
    // A damaged header may hold a negative count; it shows as zero.
    const int64_t f = frames < 0 ? 0 : frames;
    std::snprintf(out, size, "%02lld:%02lld:%02lld", (long long)(f / 216000), (long long)(f % 216000 / 3600),
                  (long long)(f % 3600 / 60));
}

void vqSlotHeader::formatDate(char* out, size_t size) const {
    std::snprintf(out, size, "%4d/%2d/%2d %02d:%02d", year, month, day, hour, minute);
}

void vqSlotHeader::drawPlayTime(const vqStatePainter& painter, float x, float y) const {
    putIcon(painter, x, y, 0);
    char text[40];
    formatPlayTime(playFrames, text, sizeof text);
    painter.font0.drawText(x + 12 * metricsStretch(), y, alignLeft, 1, nullptr, text);
}

void vqSlotHeader::drawDate(const vqStatePainter& painter, float x, float y) const {
    putIcon(painter, x, y, 1);
    char text[40];
    formatDate(text, sizeof text);
    painter.font0.drawText(x + 12 * metricsStretch(), y, alignLeft, 1, nullptr, text);
}

void vqSlotHeader::draw(const vqStatePainter& painter, float centreX, float topY, int32_t slot,
                        bool highlighted) const {
    const float s = metricsStretch();
    const znRectF box{centreX - boxWidth / 2, topY, centreX + boxWidth / 2, topY + boxHeight};
    const int32_t frameIndex = highlighted ? frameSelected : frameNoExpand;
    // The frame is widened by its own padding, so the box measures the inside and the text offsets
    // don't depend on which frame is used.
    if (painter.frames) {
        if (const vqFrame* f = painter.frames->frame(frameIndex))
            painter.frames->draw(
                painter.draw, frameIndex,
                {box.left - f->padX, box.top - f->padY, box.right + f->padX, box.bottom + f->padY}, 1);
    }
    vqFont& font = painter.font0;
    // The top of a text line centred in the box: for a box from 40 to 72 and a cell height of 16
    // it is 56 - 8 = 48.
    const float middle = (box.top + box.bottom) / 2 - float(font.cellHeight) / 2;
    char number[16];
    // Slots count from 0 but are shown from 1.
    std::snprintf(number, sizeof number, "%d.", slot + 1);
    font.drawText(box.left + 4 * s, middle, alignLeft, 1, nullptr, number);
    // An empty slot ends here with its number and the word, so leftover name or date fields stay
    // off the screen.
    if (!inUse()) {
        font.drawText(centreX, middle, alignCentre, 1, nullptr, wordGet(emptySlotWord));
        return;
    }
    font.drawText(box.right - 8 * s, box.top + 4 * s, alignRight, 1, nullptr, displayName());
    drawPlayTime(painter, box.left + 20 * s, box.top + 4 * s);
    drawDate(painter, box.left + 20 * s, box.top + 16 * s);
}
