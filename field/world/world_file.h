#pragma once
// The world file: entry "world", extension "znwld", group "field". Little-endian, no padding; a
// short string is a u8 length n and n bytes.
//   "vq210518"  i32 header value A  i32 header value B  i32 room count
//   room count x room:
//     short string name (n < 16; none when n is 0)  u8 kept  u8 x  u8 y  u8 w  u8 h (w, h 1..32)
//     w x h cell bytes, row by row
//     i8 phase count  phase count x short string (n < 32, may be empty)
//     i16 unit-state count (at most 16)
//     unit-state count x { u8 flags  u8 symbol  u8 kept  u8 cell x  u8 cell y  i16 value
//                          short string name (n < 16) }
// Refused: another magic; a negative count, or one that the bytes left cannot hold; a name of 16
// bytes or more, a name with a NUL byte, two rooms of one name; a size outside 1..32; more than 16
// unit states ("fu-ov:%d"), or one whose cell lies outside its room; anything cut short. Sizes
// from the file are checked against the bytes left before anything is allocated for them.

#include "field/world/world.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr char worldFileMagic[9] = "vq210518";
inline constexpr int32_t worldPhaseNameBytes = 32;

struct vqWorldFileContent {
    uint32_t headerA = 0, headerB = 0;
    std::vector<vqRoom> rooms;
};

// Reads the whole file; on failure records a key ("wld:..." naming the room by index and the
// field, or "fu-ov:%d") and `out` holds nothing of it.
bool readWorldFileContent(const uint8_t* data, size_t size, vqWorldFileContent& out);
