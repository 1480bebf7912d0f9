/*
 * Keeps named records in memory behind open, read, write, seek and close calls, and can make a
 * chosen write or close fail. One record is open at a time, worked on as a private copy that
 * shares one position for all calls. Written bytes reach the stored map only when close succeeds,
 * so a failed write or close leaves the former record in place.
 */
#include "game/state/memory_records.h"

#include <cstring>

namespace {
// Counts a fault down; true when this call is the one that fails.
bool strikes(int32_t& countdown) {
    // A countdown of 3 fails the third call; 0 never fails, and a spent countdown stays at 0.
    return countdown > 0 && --countdown == 0;
}
} // namespace

bool vqMemoryRecords::openWrite(const char* name) {
    missing_ = false;
    if (mode_ != Mode::closed || !isSaveRecordName(name)) return false;
    mode_ = Mode::writing;
    spoiled_ = false;
    name_ = name;
    data_.clear();
    position_ = 0;
    return true;
}

bool vqMemoryRecords::openRead(const char* name) {
    missing_ = false;
    if (mode_ != Mode::closed || !isSaveRecordName(name)) return false;
    const auto found = records.find(name);
    if (found == records.end()) {
        // Tells a record that does not exist from an open refused for its name or mode.
        missing_ = true;
        return false;
    }
    mode_ = Mode::reading;
    name_ = name;
    data_ = found->second;
    position_ = 0;
    return true;
}

bool vqMemoryRecords::close() {
    const Mode was = mode_;
    // Closed even when the result is false, so another record can be opened afterwards.
    mode_ = Mode::closed;
    if (was != Mode::writing) return true;
    if (spoiled_ || strikes(failCloseIn)) return false;
    records[name_] = data_;
    return true;
}

bool vqMemoryRecords::write(const void* data, int32_t itemSize, int32_t count) {
    if (mode_ != Mode::writing || spoiled_ || itemSize < 0 || count < 0) return false;
    if (strikes(failWriteIn)) {
        spoiled_ = true;
        return false;
    }
    const int64_t length = static_cast<int64_t>(itemSize) * count;
    if (length == 0) return true;
    if (!data) {
        spoiled_ = true;
        return false;
    }
    const size_t end = static_cast<size_t>(position_ + length);
    // Grows only past the end; after a seek back, bytes are overwritten in place.
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, data, static_cast<size_t>(length));
    position_ += length;
    return true;
}

bool vqMemoryRecords::read(void* buffer, int32_t itemSize, int32_t count) {
    if (mode_ != Mode::reading || itemSize < 0 || count < 0) return false;
    const int64_t length = static_cast<int64_t>(itemSize) * count;
    // A read that asks for too much fails whole, without moving the position.
    if (length > static_cast<int64_t>(data_.size()) - position_) return false;
    if (length > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(length));
    position_ += length;
    return true;
}

bool vqMemoryRecords::seek(int32_t count, int32_t itemSize) {
    if (mode_ == Mode::closed) return false;
    // Relative to the current position; landing exactly on the end is allowed.
    const int64_t target = position_ + static_cast<int64_t>(count) * itemSize;
    if (target < 0 || target > static_cast<int64_t>(data_.size())) return false;
    position_ = target;
    return true;
}

bool vqMemoryRecords::size(int32_t& out) {
    if (mode_ == Mode::closed) return false;
    out = static_cast<int32_t>(data_.size());
    return true;
}

bool vqMemoryRecords::writeShortString(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= 16) {
        if (mode_ == Mode::writing) spoiled_ = true;
        return false;
    }
    const uint8_t lengthByte = static_cast<uint8_t>(length);
    return write(&lengthByte, 1, 1) && write(text, 1, static_cast<int32_t>(length));
}

bool vqMemoryRecords::readShortString(char* buffer) {
    uint8_t length = 0;
    // The buffer needs 16 bytes: up to 15 characters and the closing zero.
    if (!read(&length, 1, 1) || length >= 16) return false;
    if (!read(buffer, 1, length)) return false;
    buffer[length] = '\0';
    return true;
}
