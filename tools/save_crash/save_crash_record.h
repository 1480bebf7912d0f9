#pragma once
// The records of the crash test: rec0..rec3, a few kilobytes each, of
//   u32 round, u32 index, u32 size (of the whole record), bytes made from both, u32 FNV-1a sum
// of everything before it. Shared by the helper that saves them and the test that checks them.

#include <cstdint>
#include <string>

inline constexpr int32_t crashRecordCount = 4;

inline uint32_t crashChecksum(const std::string& bytes, size_t length) {
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < length; ++i) sum = (sum ^ uint8_t(bytes[i])) * 16777619u;
    return sum;
}

inline void crashPut32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

inline uint32_t crashGet32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return v;
}

inline std::string crashRecord(uint32_t round, uint32_t index) {
    // Sizes change from round to round, so a cut or mixed record cannot pass for a whole one.
    const uint32_t size = 1000 + (round * 7919u + index * 104729u) % 3000u;
    std::string out;
    crashPut32(out, round);
    crashPut32(out, index);
    crashPut32(out, size);
    while (out.size() < size - 4) out += char(round * 31u + index * 17u + uint32_t(out.size()));
    crashPut32(out, crashChecksum(out, out.size()));
    return out;
}

// The round of a whole record of that index, or -1.
inline int64_t crashRound(const std::string& bytes, uint32_t index) {
    if (bytes.size() < 16) return -1;
    const uint32_t round = crashGet32(bytes, 0);
    if (crashGet32(bytes, 4) != index || crashGet32(bytes, 8) != bytes.size()) return -1;
    if (crashGet32(bytes, bytes.size() - 4) != crashChecksum(bytes, bytes.size() - 4)) return -1;
    return bytes == crashRecord(round, index) ? int64_t(round) : -1;
}
