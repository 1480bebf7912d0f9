/*
 * Checks the little-endian readers and writers against byte arrays written out in full, so that a
 * reader and a writer wrong in the same way cannot hide each other. One case table drives the
 * 32-bit forms, signed and unsigned, and the unsigned 16-bit ones; the signed 16-bit forms and the
 * floats get arrays of their own.
 */
#include "engine/data/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Expected bytes from the byte order itself: lowest byte first.
TEST(LittleEndian, ValuesAndTheirBytes) {
    struct Case {
        uint32_t value;
        uint8_t bytes[4];
    };
    const Case cases[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}}, {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000000u, {0x00, 0x00, 0x00, 0x80}}, // INT32_MIN
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}}, // -1
        {0x000000FFu, {0xFF, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // Filled with 0xAA, a byte no case holds, so a byte the writer skips shows up in the
        // comparison.
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        lePutU32(out, c.value);
        EXPECT_EQ(0, std::memcmp(out, c.bytes, 4)) << std::hex << c.value;
        EXPECT_EQ(leGetU32(c.bytes), c.value);
        EXPECT_EQ(leGetI32(c.bytes), static_cast<int32_t>(c.value));

        uint8_t signedOut[4] = {};
        lePutI32(signedOut, static_cast<int32_t>(c.value));
        EXPECT_EQ(0, std::memcmp(signedOut, c.bytes, 4)) << std::hex << c.value;

        // The 16-bit forms read and write the low half only, and leave the bytes after alone.
        uint8_t half[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        lePutU16(half, static_cast<uint16_t>(c.value));
        EXPECT_EQ(half[0], c.bytes[0]);
        EXPECT_EQ(half[1], c.bytes[1]);
        EXPECT_EQ(half[2], 0xAA);
        EXPECT_EQ(leGetU16(c.bytes), static_cast<uint16_t>(c.value));
    }
    // 0xFFFE is 65534 unsigned; read as signed it must be 65534 - 65536 = -2.
    const uint8_t minus2[2] = {0xFE, 0xFF};
    EXPECT_EQ(leGetI16(minus2), -2);
    uint8_t out[2] = {};
    lePutI16(out, -32768);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x80);
}

TEST(LittleEndian, FloatsAsTheirSingleBits) {
    // 1.0f is 0x3F800000, -2.5f is 0xC0200000.
    const uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
    const uint8_t minusTwoAndAHalf[4] = {0x00, 0x00, 0x20, 0xC0};
    EXPECT_EQ(leGetF32(one), 1.0f);
    EXPECT_EQ(leGetF32(minusTwoAndAHalf), -2.5f);
    uint8_t out[4] = {};
    lePutF32(out, -2.5f);
    EXPECT_EQ(0, std::memcmp(out, minusTwoAndAHalf, 4));
}

} // namespace
