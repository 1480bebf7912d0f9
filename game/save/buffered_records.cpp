/*
 * Holds one save record at a time in memory: reads, writes and seeks work on data_ and position_,
 * and the record is loaded whole on opening for reading and stored whole by close(). A failed
 * write spoils the record, and close() then stores nothing and returns false. Opening, listing and
 * removing all need the previous record closed.
 */
#include "game/save/buffered_records.h"

#include <cstring>

bool vqBufferedRecords::openWrite(const char* name) {
    missing_ = false;
    if (!available() || mode_ != Mode::closed || !isSaveRecordName(name) || openFails()) return false;
    mode_ = Mode::writing;
    spoiled_ = false;
    name_ = name;
    data_.clear();
    position_ = 0;
    return true;
}

bool vqBufferedRecords::openRead(const char* name) {
    return openReading(name, false);
}

bool vqBufferedRecords::openReadOnDisk(const char* name) {
    return openReading(name, true);
}

bool vqBufferedRecords::openReading(const char* name, bool onDisk) {
    missing_ = false;
    if (!available() || mode_ != Mode::closed || !isSaveRecordName(name) || openFails()) return false;
    data_.clear();
    const Load loaded = onDisk ? loadRecordOnDisk(name, data_) : loadRecord(name, data_);
    // Tells an absent record from one that failed to load; either way the object stays closed.
    missing_ = loaded == Load::missing;
    if (loaded != Load::done) return false;
    mode_ = Mode::reading;
    name_ = name;
    position_ = 0;
    return true;
}

bool vqBufferedRecords::close() {
    const Mode was = mode_;
    // Closed before storing, so a failed store still leaves the object ready for another open.
    mode_ = Mode::closed;
    if (was != Mode::writing) return true;
    const bool ok = !spoiled_ && storeRecord(name_, data_);
    data_.clear();
    return ok;
}

bool vqBufferedRecords::listRecords(std::vector<std::string>& out) {
    out.clear();
    return available() && mode_ == Mode::closed && listStored(out);
}

bool vqBufferedRecords::removeRecord(const char* name) {
    return available() && mode_ == Mode::closed && isSaveRecordName(name) && removeStored(name);
}

// Abandons the record without storing it.
void vqBufferedRecords::dropRecord() {
    mode_ = Mode::closed;
    data_.clear();
    data_.shrink_to_fit();
}

bool vqBufferedRecords::spoil() {
    if (mode_ == Mode::writing) spoiled_ = true;
    return false;
}

bool vqBufferedRecords::write(const void* data, int32_t itemSize, int32_t count) {
    if (!available() || mode_ != Mode::writing || spoiled_) return false;
    if (itemSize < 0 || count < 0 || writeFails()) return spoil();
    // Widened first, as the product of two 32-bit values can overflow.
    const int64_t length = int64_t(itemSize) * count;
    // Tested before the pointer, so an empty write may pass null, as writeShortString does for a
    // null text.
    if (length == 0) return true;
    if (!data) return spoil();
    // What could not be read back is never written.
    const int64_t end = position_ + length;
    if (end > recordLimit(name_)) return spoil();
    // Grows only past the old end: 4 bytes at position 2 of a 10-byte record overwrite in place.
    if (end > int64_t(data_.size())) data_.resize(size_t(end));
    std::memcpy(data_.data() + position_, data, size_t(length));
    position_ = end;
    return true;
}

bool vqBufferedRecords::read(void* buffer, int32_t itemSize, int32_t count) {
    if (!available() || mode_ != Mode::reading || itemSize < 0 || count < 0) return false;
    const int64_t length = int64_t(itemSize) * count;
    // All or nothing: a read past the end copies nothing and leaves the position alone.
    if (length > int64_t(data_.size()) - position_) return false;
    if (length == 0) return true;
    if (!buffer) return false;
    std::memcpy(buffer, data_.data() + position_, size_t(length));
    position_ += length;
    return true;
}

// Moves relative to the current position, backwards for a negative count. The end itself is
// allowed, but nothing beyond it, so a write never leaves a gap.
bool vqBufferedRecords::seek(int32_t count, int32_t itemSize) {
    if (!available() || mode_ == Mode::closed) return false;
    const int64_t target = position_ + int64_t(count) * itemSize;
    if (target < 0 || target > int64_t(data_.size())) return false;
    position_ = target;
    return true;
}

bool vqBufferedRecords::size(int32_t& out) {
    if (!available() || mode_ == Mode::closed) return false;
    out = int32_t(data_.size());
    return true;
}

bool vqBufferedRecords::writeShortString(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    // A length byte of 16 or more is never read back.
    if (length >= 16) return spoil();
    const uint8_t lengthByte = uint8_t(length);
    return write(&lengthByte, 1, 1) && write(text, 1, int32_t(length));
}

// The buffer needs 16 bytes, for up to 15 characters and the terminator.
bool vqBufferedRecords::readShortString(char* buffer) {
    uint8_t length = 0;
    if (!buffer || !read(&length, 1, 1) || length >= 16) return false;
    if (!read(buffer, 1, length)) return false;
    buffer[length] = '\0';
    return true;
}
