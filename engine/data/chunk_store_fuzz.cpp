// Treats the input as a saved chunk image and runs every walk and edit over it. The store must
// never read or write outside its buffers, and a record it accepts must read back as written.
#include "engine/data/chunk_store.h"

#include "engine/data/error.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The first chunk's name as the image claims it, cut to what beginChunk takes.
std::string firstName(const uint8_t* data, size_t size) {
    if (size < 16) return "a";
    uint32_t length = 0;
    std::memcpy(&length, data + 12, 4);
    const size_t n = length < 64 && 16 + size_t(length) <= size ? length : 0;
    std::string name(reinterpret_cast<const char*>(data + 16), n);
    return name.substr(0, std::strlen(name.c_str()));
}

// Chunks of the name up to the end of the list; only called once findEnd accepted the image.
int countNamed(const znChunkStore& store, const std::string& name, int32_t end) {
    int count = 0;
    const uint8_t* image = store.image();
    for (int32_t p = 0; p < end;) {
        uint32_t rest = 0, length = 0;
        std::memcpy(&rest, image + p + 4, 4);
        std::memcpy(&length, image + p + 12, 4);
        if (length == name.size() && std::memcmp(image + p + 16, name.data(), length) == 0) ++count;
        p += int32_t(8 + rest);
    }
    return count;
}

void readAll(znChunkStore& store, const char* name) {
    if (!store.openChunk(name)) return;
    const uint32_t size = store.openDataSize();
    check(size <= uint32_t(store.storeSize()));
    std::string bytes(size, '\0');
    check(store.read(bytes.data(), 1, bytes.size()));
    uint8_t extra = 0;
    check(!store.read(&extra, 1, 1));
    check(store.closeChunk());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    if (size == 0 || size > (1u << 20)) return 0;
    znChunkStore store;
    if (!store.allocate(int32_t(size))) return 0;
    check(store.writeStore(data, int32_t(size)));

    const std::string first = firstName(data, size);
    const char* names[] = {first.c_str(), "flgG", "a", ""};
    int32_t end = 0;
    const bool listed = store.findEnd(&end);
    if (listed) check(end >= 0 && end <= store.storeSize());
    // The list of names walks as far as the end does, and every name on it is found.
    std::vector<std::string> chunkNames;
    check(store.listChunks(chunkNames) == listed);
    if (listed)
        for (const std::string& name : chunkNames)
            if (!name.empty() && name.find('\0') == std::string::npos)
                check(store.findChunk(name.c_str(), nullptr, nullptr));
    for (const char* name : names) {
        int32_t at = 0, total = 0;
        if (store.findChunk(name, &at, &total)) {
            check(at >= 0 && total >= 24 && int64_t(at) + total <= store.storeSize());
            if (listed) check(at + total <= end);
        }
        readAll(store, name);
    }

    // Rewrite a record: accepted only on a sound image, and then it reads back as written.
    const std::string payload(size % 97, 'p');
    const std::string before(reinterpret_cast<const char*>(store.image()), size);
    const bool repeats = listed && countNamed(store, first, end) > 1;
    if (store.beginChunk(first.c_str())) {
        if (!payload.empty()) store.write(payload.data(), 1, payload.size());
        if (store.closeChunk()) {
            check(listed);
            if (repeats) return 0; // a forged image may hold a name twice; only the first is replaced
            int32_t at = 0, total = 0, newEnd = 0;
            check(store.findChunk(first.c_str(), &at, &total) && store.findEnd(&newEnd));
            check(at + total == newEnd);
            check(store.openChunk(first.c_str()));
            std::string back(store.openDataSize(), '\0');
            check(back.size() == payload.size() && store.read(back.data(), 1, back.size()) &&
                  back == payload);
            check(store.closeChunk());
        } else {
            check(std::memcmp(store.image(), before.data(), size) == 0);
        }
    }
    const bool single = store.findEnd(&end) && countNamed(store, "a", end) == 1;
    if (store.removeChunk("a") && single) check(!store.findChunk("a", nullptr, nullptr));
    return 0;
}
