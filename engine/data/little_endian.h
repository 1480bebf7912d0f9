#pragma once
// Little-endian 16- and 32-bit values in byte buffers, whatever the machine's own order: every
// file and record the game reads or writes stores its numbers this way. Floats travel as the bits
// of their IEEE single.

#include <cstdint>
#include <cstring>

inline uint16_t leGetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t leGetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int16_t leGetI16(const uint8_t* p) {
    return static_cast<int16_t>(leGetU16(p));
}
inline int32_t leGetI32(const uint8_t* p) {
    return static_cast<int32_t>(leGetU32(p));
}
inline float leGetF32(const uint8_t* p) {
    const uint32_t bits = leGetU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void lePutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void lePutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void lePutI16(uint8_t* p, int16_t v) {
    lePutU16(p, static_cast<uint16_t>(v));
}
inline void lePutI32(uint8_t* p, int32_t v) {
    lePutU32(p, static_cast<uint32_t>(v));
}
inline void lePutF32(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    lePutU32(p, bits);
}
