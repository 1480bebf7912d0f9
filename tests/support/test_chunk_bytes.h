#pragma once
// Chunk-image bytes worked out from the format, for tests: a chunk is
//   "QIFF" u32 rest  "NAME" u32 L  name[L]  "DATA" u32 D  data[D],  rest = 16 + L + D.

#include <cstdint>
#include <string>

inline std::string u32(uint32_t v) {
    return {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
}

// One chunk's bytes; the sizes can be forced to build corrupt images.
inline std::string chunk(const std::string& name, const std::string& data, int64_t rest = -1,
                         int64_t length = -1, int64_t dataSize = -1) {
    return "QIFF" + u32(rest >= 0 ? uint32_t(rest) : uint32_t(16 + name.size() + data.size())) + "NAME" +
           u32(length >= 0 ? uint32_t(length) : uint32_t(name.size())) + name + "DATA" +
           u32(dataSize >= 0 ? uint32_t(dataSize) : uint32_t(data.size())) + data;
}
