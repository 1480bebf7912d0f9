#pragma once
// Little-endian fields and short strings read from a stream, for the room and grid readers.
// Every read is exact: a stream that ends early fails it.

#include "engine/data/little_endian.h"
#include "engine/data/stream.h"

#include <cstddef>
#include <cstdint>

inline bool streamReadU8(znStream& s, uint8_t& out) {
    return s.read(&out, 1, 1);
}
inline bool streamReadU16(znStream& s, uint16_t& out) {
    uint8_t b[2];
    if (!s.read(b, 1, 2)) return false;
    out = leGetU16(b);
    return true;
}
inline bool streamReadI16(znStream& s, int16_t& out) {
    uint16_t v = 0;
    if (!streamReadU16(s, v)) return false;
    out = static_cast<int16_t>(v);
    return true;
}
inline bool streamReadU32(znStream& s, uint32_t& out) {
    uint8_t b[4];
    if (!s.read(b, 1, 4)) return false;
    out = leGetU32(b);
    return true;
}
// A u8 length n, then n bytes into a field of `fieldSize` bytes; n must stay below the field's
// size, so the NUL always fits.
inline bool streamReadShortString(znStream& s, char* out, size_t fieldSize) {
    uint8_t n = 0;
    if (!streamReadU8(s, n) || n >= fieldSize) return false;
    if (n && !s.read(out, 1, n)) return false;
    out[n] = '\0';
    return true;
}
