/*
 * Reads the saved play frames, and keeps the date of the last save in step with its record.
 * Loading binds a storage, reads the date and leaves a hook there for a later reload; the
 * destructor takes that hook back, since it points at this object.
 */
#include "game/state/play_time.h"

#include "engine/platform/host.h"

bool readPlayTime(vqRecordIo& io, vqPlayTime& playTime) {
    // Read into a local first, so a short read leaves the old frames in place.
    int32_t frames = 0;
    if (!recordReadI32(io, frames)) return false;
    playTime.frames = frames;
    return true;
}

namespace {

constexpr int32_t dateBytes = 8;

void encodeDate(const vqSaveDate& d, uint8_t* out) {
    out[0] = uint8_t(d.year);
    out[1] = uint8_t(d.year >> 8);
    out[2] = d.month;
    out[3] = d.day;
    out[4] = d.hour;
    out[5] = d.minute;
    out[6] = d.second;
    out[7] = 0;
}

} // namespace

vqLastTime::~vqLastTime() {
    if (storage_) storage_->removeReloadHooks(this);
}

bool vqLastTime::load(vqRecordIo* storage) {
    // Must come before the storage is replaced, or the old one would keep a hook to this object.
    if (storage_) storage_->removeReloadHooks(this);
    storage_ = storage;
    frozen_ = false;
    if (!storage_) return false;
    readDate();
    storage_->addReloadHook(this, [this] { readDate(); });
    return true;
}

void vqLastTime::readDate() {
    // Defaults go in first, so each early return below leaves 2000-01-01.
    date_ = vqSaveDate();
    if (!storage_->openRead(recordName)) return;
    uint8_t b[dateBytes] = {};
    const bool whole = storage_->read(b, 1, dateBytes);
    storage_->close();
    if (!whole) return;
    date_.year = uint16_t(b[0] | b[1] << 8);
    date_.month = b[2];
    date_.day = b[3];
    date_.hour = b[4];
    date_.minute = b[5];
    date_.second = b[6];
}

bool vqLastTime::save() {
    if (frozen_) return true;
    if (!storage_) return false;
    const znLocalTime now = hostClock().localTime();
    date_.year = uint16_t(now.year);
    date_.month = uint8_t(now.month);
    date_.day = uint8_t(now.day);
    date_.hour = uint8_t(now.hour);
    date_.minute = uint8_t(now.minute);
    date_.second = uint8_t(now.second);
    uint8_t b[dateBytes];
    encodeDate(date_, b);
    if (!storage_->openWrite(recordName)) return false;
    const bool written = storage_->write(b, 1, dateBytes);
    // close runs first, so the record is closed even after a failed write.
    return storage_->close() && written;
}
