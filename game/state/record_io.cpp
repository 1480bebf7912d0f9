#include "game/state/record_io.h"

#include <cstring>

namespace {
template <typename T> bool writeLittle(vqRecordIo& io, T value) {
    uint8_t bytes[sizeof(T)];
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return io.write(bytes, 1, sizeof(T));
}

template <typename T> bool readLittle(vqRecordIo& io, T& value) {
    uint8_t bytes[sizeof(T)];
    if (!io.read(bytes, 1, sizeof(T))) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
    return true;
}
} // namespace

bool recordWriteU8(vqRecordIo& io, uint8_t value) {
    return writeLittle(io, value);
}
bool recordWriteI16(vqRecordIo& io, int16_t value) {
    return writeLittle(io, value);
}
bool recordWriteI32(vqRecordIo& io, int32_t value) {
    return writeLittle(io, value);
}
bool recordWriteF32(vqRecordIo& io, float value) {
    return writeLittle(io, value);
}
bool recordReadU8(vqRecordIo& io, uint8_t& value) {
    return readLittle(io, value);
}
bool recordReadI16(vqRecordIo& io, int16_t& value) {
    return readLittle(io, value);
}
bool recordReadI32(vqRecordIo& io, int32_t& value) {
    return readLittle(io, value);
}
bool recordReadF32(vqRecordIo& io, float& value) {
    return readLittle(io, value);
}
