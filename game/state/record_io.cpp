/*
 * Turns numbers into little-endian bytes and back for any record interface, checks record names
 * and keeps the list of reload hooks. The typed read and write functions all go through two
 * templates, so signed values and floats are stored by bit pattern.
 */
#include "game/state/record_io.h"

#include <algorithm>
#include <cstring>

namespace {
template <typename T> bool writeLittle(vqRecordIo& io, T value) {
    uint8_t bytes[sizeof(T)];
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    // Lowest byte first: the int32 5000000 is 0x004C4B40 and is written as 40 4B 4C 00.
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return io.write(bytes, 1, sizeof(T));
}

template <typename T> bool readLittle(vqRecordIo& io, T& value) {
    uint8_t bytes[sizeof(T)];
    // A failed read returns before value is touched.
    if (!io.read(bytes, 1, sizeof(T))) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
    return true;
}
} // namespace

bool isSaveRecordName(const char* name) {
    // Null, empty, and names starting with a dot or blank are refused, so "." and ".." never pass.
    if (!name || !*name || name[0] == '.' || name[0] == ' ') return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '-' || c == '.';
        // At most 63 characters; a slash is not in the allowed set, so a name stays one path
        // component.
        if (!ok || ++length > 63) return false;
    }
    return true;
}

void vqRecordIo::addReloadHook(const void* owner, std::function<void()> hook) {
    if (hook) reloadHooks_.push_back({owner, std::move(hook)});
}

void vqRecordIo::removeReloadHooks(const void* owner) {
    std::erase_if(reloadHooks_, [owner](const ReloadHook& h) { return h.owner == owner; });
}

void vqRecordIo::runReloadHooks() {
    // A hook may register or remove hooks; it runs on a list taken out first.
    std::vector<ReloadHook> hooks = std::move(reloadHooks_);
    // A moved-from vector has no promised content, so it is emptied explicitly. Each hook runs
    // once per registration; the list then holds only what the hooks added.
    reloadHooks_.clear();
    for (ReloadHook& h : hooks) h.hook();
}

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
