/*
 * Turns single values into little-endian bytes for whichever record storage is passed in, checks
 * record names, and keeps the reload hooks. The field helpers hold no state: each takes its place
 * from the open record's position, so reads must follow the order of the writes.
 */
#include "game/save/record_io.h"

#include "engine/data/little_endian.h"

#include <algorithm>

namespace {
// One field through the shared little-endian byte order.
template <size_t N, class T> bool writeField(vqRecordIo& io, void (*put)(uint8_t*, T), T value) {
    // N must be the exact width that `put` fills, as nothing here checks one against the other.
    uint8_t bytes[N];
    put(bytes, value);
    return io.write(bytes, 1, N);
}
template <size_t N, class T> bool readField(vqRecordIo& io, T (*get)(const uint8_t*), T& value) {
    uint8_t bytes[N];
    // A failed read leaves `value` as the caller set it.
    if (!io.read(bytes, 1, N)) return false;
    value = get(bytes);
    return true;
}
} // namespace

bool isSaveRecordName(const char* name) {
    if (!name || !*name || name[0] == '.' || name[0] == ' ') return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '-' || c == '.';
        // The 63rd character still passes and the 64th is refused, which also stops the scan of an
        // overlong name.
        if (!ok || ++length > 63) return false;
    }
    return true;
}

void vqRecordIo::addReloadHook(const void* owner, std::function<void()> hook) {
    // An empty hook is dropped here, since calling an empty std::function throws.
    if (hook) reloadHooks_.push_back({owner, std::move(hook)});
}

void vqRecordIo::removeReloadHooks(const void* owner) {
    std::erase_if(reloadHooks_, [owner](const ReloadHook& h) { return h.owner == owner; });
}

void vqRecordIo::runReloadHooks() {
    // A hook may register or remove hooks; it runs on a list taken out first.
    std::vector<ReloadHook> hooks = std::move(reloadHooks_);
    // A moved-from vector has no promised content; clearing it makes sure that just the hooks
    // added during this run wait for the next.
    reloadHooks_.clear();
    for (ReloadHook& h : hooks) h.hook();
}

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
