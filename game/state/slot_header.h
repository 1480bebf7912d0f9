#pragma once
#include "ui/draw/texture_slots.h"
// The header at the front of every profile record, kept in the box the title and slot scenes draw
// for a save slot: slot number, area name, play time and save date.
//
// Stored form (156 bytes, little-endian), read and written field by field in this order:
//   u16 year  u8 month  u8 day  u8 hour  u8 minute  u8 second  u8 0
//   i32 flags (bit 0: in use)  i32 play frames (60 a second)  u16 player life  u16 maximum life
//   64 bytes area name (UTF-8, NUL-padded)  64 bytes reserved  8 bytes reserved
// A name read back that fills all 64 bytes is cut at its last byte; a name that is not UTF-8 is
// kept but never drawn.

#include <cstddef>
#include <cstdint>

class vqRecordIo;
class znCatalog;
struct vqStatePainter;

struct vqSlotHeader {
    static constexpr int32_t storedBytes = 156;
    static constexpr int32_t nameBytes = 64;
    static constexpr int32_t flagInUse = 1;
    // Word of the word table shown in an empty slot.
    static constexpr int32_t emptySlotWord = 13;
    static constexpr int32_t iconArea = areaDialo2;

    // The stored fields back to zero (an empty slot); the box size stays.
    void clear();
    // Section "slothead": "frame_w" and "frame_h", both required, times the stretch.
    bool loadLayout(const znCatalog& catalog, float stretch);
    // Valid UTF-8 of 1 to 63 bytes is taken. Any other text leaves the name empty and goes to the
    // day log as "areana..."; a missing one leaves it empty.
    void setName(const char* text);
    bool write(vqRecordIo& io) const;
    // Any failed field clears the whole header.
    bool read(vqRecordIo& io);
    bool inUse() const { return flags != 0; }
    // The area name when it is UTF-8, else "".
    const char* displayName() const;

    // "%02d:%02d:%02d" of hours (no upper limit), minutes and whole seconds.
    static void formatPlayTime(int32_t frames, char* out, size_t size);
    // "%4d/%2d/%2d %02d:%02d".
    void formatDate(char* out, size_t size) const;

    // The box with its top centre at (centreX, topY): its frame (2 highlighted, else 1), the slot
    // number, and the name, play time and date, or the empty-slot word.
    void draw(const vqStatePainter& painter, float centreX, float topY, int32_t slot, bool highlighted) const;
    // The clock (or calendar) icon from area 31 when it has a texture, then the text in font0.
    void drawPlayTime(const vqStatePainter& painter, float x, float y) const;
    void drawDate(const vqStatePainter& painter, float x, float y) const;

    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0, zero = 0;
    int32_t flags = 0;
    int32_t playFrames = 0;
    uint16_t life = 0, maxLife = 0;
    char areaName[nameBytes] = {};
    uint8_t reserved[64] = {};
    uint8_t reservedEnd[8] = {};
    float boxWidth = 0, boxHeight = 0;
};
