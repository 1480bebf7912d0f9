#include "game/state/record_io.h"

#include "engine/data/little_endian.h"

namespace {
// One field through the shared little-endian byte order.
template <size_t N, class T> bool writeField(vqRecordIo& io, void (*put)(uint8_t*, T), T value) {
    uint8_t bytes[N];
    put(bytes, value);
    return io.write(bytes, 1, N);
}
template <size_t N, class T> bool readField(vqRecordIo& io, T (*get)(const uint8_t*), T& value) {
    uint8_t bytes[N];
    if (!io.read(bytes, 1, N)) return false;
    value = get(bytes);
    return true;
}
} // namespace

bool recordWriteU8(vqRecordIo& io, uint8_t value) {
    return io.write(&value, 1, 1);
}
bool recordWriteI16(vqRecordIo& io, int16_t value) {
    return writeField<2>(io, lePutI16, value);
}
bool recordWriteI32(vqRecordIo& io, int32_t value) {
    return writeField<4>(io, lePutI32, value);
}
bool recordWriteF32(vqRecordIo& io, float value) {
    return writeField<4>(io, lePutF32, value);
}
bool recordReadU8(vqRecordIo& io, uint8_t& value) {
    return io.read(&value, 1, 1);
}
bool recordReadI16(vqRecordIo& io, int16_t& value) {
    return readField<2>(io, leGetI16, value);
}
bool recordReadI32(vqRecordIo& io, int32_t& value) {
    return readField<4>(io, leGetI32, value);
}
bool recordReadF32(vqRecordIo& io, float& value) {
    return readField<4>(io, leGetF32, value);
}
