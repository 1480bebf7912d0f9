#pragma once
// The play time in updates (60 a second), saved inside the profile record, and the date of the
// last save or exit, kept in its own record "lasttime.bin":
//   u16 year (little-endian), month 1..12, day, hour, minute, second, one zero byte.

#include "game/save/record_io.h"

#include <cstdint>

struct vqPlayTime {
    int32_t step = 1;   // added by every running update
    int32_t frames = 0; // the only part saved
};

// Reads the int32 play frames at the open record's position; false on a short read.
bool readPlayTime(vqRecordIo& io, vqPlayTime& playTime);

// The date layout of a slot header and of "lasttime.bin".
struct vqSaveDate {
    uint16_t year = 2000;
    uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class vqLastTime {
public:
    static constexpr const char* recordName = "lasttime.bin";

    vqLastTime() = default;
    ~vqLastTime();
    vqLastTime(const vqLastTime&) = delete;
    vqLastTime& operator=(const vqLastTime&) = delete;

    // Keeps the storage (false without one), unfreezes and reads the date: a missing, unreadable
    // or short record gives 2000-01-01 00:00:00. Registers to read it again once the storage has
    // loaded what was saved.
    bool load(vqRecordIo* storage);
    // The local time now, stored and written; frozen: true without writing.
    bool save();
    // Script command skLT freezes it, entering a room clears it.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }
    const vqSaveDate& date() const { return date_; }

private:
    void readDate();

    vqRecordIo* storage_ = nullptr;
    vqSaveDate date_;
    bool frozen_ = false;
};
