/*
 * Keeps named records one behind another in a memory image of fixed size. A record is composed in
 * a second buffer by beginChunk() and write(), and enters the image only in closeChunk(),
 * replacing an older one of the same name. Reading goes through openChunk(), which copies the
 * record into that same buffer, so one record can be open at a time. There is no index: walk()
 * finds positions from the sizes in the image, and the list ends where no "QIFF" tag follows.
 * writeStore() and readStore() move raw image bytes with a cursor of their own.
 */
#include "engine/data/chunk_store.h"

#include "engine/data/little_endian.h"
#include "engine/data/memory.h"

#include <cstring>

namespace {

// The fixed parts are "QIFF", rest size, "NAME", name length, "DATA" and data size, four bytes
// each. The name stands before "DATA" and the data comes last.
constexpr int64_t headerSize = 24; // a chunk with an empty name and no data

bool hasTag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Byte count of size x count, false when it overflows.
bool byteCount(size_t elementSize, size_t count, int64_t* out) {
    size_t n = 0;
    if (__builtin_mul_overflow(elementSize, count, &n) || n > size_t(INT64_MAX)) return false;
    *out = int64_t(n);
    return true;
}

} // namespace

// Earlier content is lost even when this fails. Both buffers get the same size, so any chunk in
// the image fits the compose buffer.
bool znChunkStore::allocate(int32_t size) {
    release();
    const size_t bytes = size > 0 ? size_t(size) : 0;
    if (!zeroAlloc(store_, bytes) || !zeroAlloc(compose_, bytes)) {
        release();
        return false;
    }
    storeSize_ = size;
    ready_ = true;
    return true;
}

void znChunkStore::release() {
    freeAndNull(store_);
    freeAndNull(compose_);
    storeSize_ = 0;
    storeCursor_ = 0;
    composeCursor_ = 0;
    ready_ = open_ = reading_ = false;
    clearHeader();
}

// Leaves the buffers, the compose cursor and the open flags alone; the callers set those
// themselves.
void znChunkStore::clearHeader() {
    restSize_ = 0;
    std::memset(name_, 0, sizeof name_);
    nameLength_ = 0;
    dataOffset_ = 0;
    dataSize_ = 0;
    spoiled_ = false;
}

// Walks the chunks from offset 0. With a name, stops at the chunk of that name (found); otherwise,
// or when the name is not there, stops at the end of the list (end) with its offset. Any chunk
// whose sizes run outside the image or disagree stops the walk (corrupt, its offset in `offset`).
znChunkStore::Walk znChunkStore::walk(const char* name, size_t nameLength, int64_t* offset,
                                      int64_t* totalSize, std::vector<std::string>* names) const {
    // Offsets are 64-bit, so adding 8 to a stored 32-bit size cannot overflow before it is
    // compared with the space left.
    const int64_t size = storeSize_;
    int64_t p = 0;
    while (true) {
        if (size - p < 4 || !hasTag(store_ + p, "QIFF")) {
            *offset = p;
            *totalSize = 0;
            return Walk::end;
        }
        *offset = p;
        *totalSize = 0;
        if (size - p < headerSize) return Walk::corrupt;
        const uint8_t* c = store_ + p;
        const int64_t rest = leGetU32(c + 4);
        const int64_t total = 8 + rest;
        if (total > size - p || !hasTag(c + 8, "NAME")) return Walk::corrupt;
        const int64_t length = leGetU32(c + 12);
        // This has to come before the data size is read: a rest of at least 16 + length guarantees
        // that the field at 20 + length lies inside the chunk.
        if (length > maxNameLength || rest < 16 + length) return Walk::corrupt;
        const int64_t data = leGetU32(c + 20 + length);
        // For the name "save" and 10 data bytes the rest is 16 + 4 + 10 = 30 and the whole chunk
        // 38 bytes.
        if (rest != 16 + length + data) return Walk::corrupt;
        if (name && length == int64_t(nameLength) && std::memcmp(c + 16, name, nameLength) == 0) {
            *offset = p;
            *totalSize = total;
            return Walk::found;
        }
        if (names) names->emplace_back(reinterpret_cast<const char*>(c + 16), size_t(length));
        // An accepted chunk is at least 24 bytes long, so the walk moves forward and must end.
        p += total;
    }
}

// The walk stops at the match, so damage behind the wanted chunk does not make this fail.
bool znChunkStore::findChunk(const char* name, int32_t* offset, int32_t* totalSize) const {
    if (!ready_ || !name) return false;
    const size_t length = std::strlen(name);
    if (length > size_t(maxNameLength)) return false;
    int64_t at = 0, total = 0;
    if (walk(name, length, &at, &total) != Walk::found) return false;
    if (offset) *offset = int32_t(at);
    if (totalSize) *totalSize = int32_t(total);
    return true;
}

// Fails on a damaged list and then gives the offset of the bad chunk; when nothing is allocated
// neither result is set.
bool znChunkStore::findEnd(int32_t* offset, int32_t* badOffset) const {
    if (!ready_) return false;
    int64_t at = 0, total = 0;
    if (walk(nullptr, 0, &at, &total) != Walk::end) {
        if (badOffset) *badOffset = int32_t(at);
        return false;
    }
    if (offset) *offset = int32_t(at);
    return true;
}

// On a damaged list this returns false, but the names read before the damage stay in the vector.
bool znChunkStore::listChunks(std::vector<std::string>& names) const {
    names.clear();
    if (!ready_) return false;
    int64_t at = 0, total = 0;
    return walk(nullptr, 0, &at, &total, &names) == Walk::end;
}

// Needs an intact list up to its end, or nothing is moved. With chunks of 38 and 30 bytes,
// removing the first moves the second to offset 0 and clears from offset 30; otherwise leftovers
// there could be taken for another chunk.
bool znChunkStore::removeChunk(const char* name) {
    int32_t at = 0, total = 0, end = 0;
    if (!findChunk(name, &at, &total) || !findEnd(&end)) return false;
    std::memmove(store_ + at, store_ + at + total, size_t(end - (at + total)));
    std::memset(store_ + (end - total), 0, size_t(storeSize_ - (end - total)));
    return true;
}

bool znChunkStore::beginChunk(const char* name) {
    if (!ready_ || open_ || !name) return false;
    const size_t length = std::strlen(name);
    if (length > size_t(maxNameLength) || headerSize + int64_t(length) > storeSize_) return false;
    std::memset(compose_, 0, size_t(storeSize_));
    clearHeader();
    std::memcpy(name_, name, length);
    nameLength_ = int32_t(length);
    uint8_t* c = compose_;
    std::memcpy(c, "QIFF", 4);
    // Both size fields stay 0 until closeChunk() knows how much was written.
    lePutU32(c + 4, 0);
    std::memcpy(c + 8, "NAME", 4);
    lePutU32(c + 12, uint32_t(length));
    std::memcpy(c + 16, name, length);
    std::memcpy(c + 16 + length, "DATA", 4);
    lePutU32(c + 20 + length, 0);
    dataOffset_ = int32_t(headerSize + int64_t(length));
    composeCursor_ = dataOffset_;
    restSize_ = uint32_t(composeCursor_ - 8);
    open_ = true;
    reading_ = false;
    return true;
}

// A failed write marks the whole record as spoiled, so savers may check closeChunk() alone. After
// setComposeCursor() a write overwrites, and the record then ends where that write ends.
bool znChunkStore::write(const void* data, size_t elementSize, size_t count) {
    if (!ready_ || !open_ || reading_) return false;
    int64_t n = 0;
    if (!byteCount(elementSize, count, &n)) {
        spoiled_ = true;
        return false;
    }
    if (n == 0) return true; // savers write empty strings; nothing is appended
    if (!data || composeCursor_ < dataOffset_ || n > int64_t(storeSize_) - composeCursor_) {
        // Some of the record is lost: it must not replace the good one.
        spoiled_ = true;
        return false;
    }
    std::memcpy(compose_ + composeCursor_, data, size_t(n));
    composeCursor_ += int32_t(n);
    restSize_ = uint32_t(composeCursor_ - 8);
    dataSize_ = uint32_t(composeCursor_ - dataOffset_);
    return true;
}

bool znChunkStore::closeChunk() {
    if (!ready_ || !open_) return false;
    const bool reading = reading_;
    const bool spoiled = spoiled_;
    // The chunk counts as closed whatever follows, so after a failure a new one can be begun.
    open_ = reading_ = false;
    if (reading) return true;
    if (spoiled || composeCursor_ < dataOffset_) return false;

    const int64_t total = composeCursor_;
    lePutU32(compose_ + 4, uint32_t(total - 8));
    lePutU32(compose_ + 20 + nameLength_, uint32_t(total - dataOffset_));

    int64_t end = 0, unused = 0;
    if (walk(nullptr, 0, &end, &unused) != Walk::end) return false;
    // The older total stays 0 when the name is new. In a store of 100 bytes with the end at 80,
    // replacing 38 bytes by 50 needs 80 - 38 + 50 = 92 and fits, though 80 + 50 would not.
    int64_t older = 0, olderTotal = 0;
    const Walk found = walk(name_, size_t(nameLength_), &older, &olderTotal);
    if (found == Walk::corrupt) return false;
    // Room is checked before the older record goes, so a rewrite that does not fit keeps it.
    if (end - olderTotal + total > storeSize_) return false;
    if (found == Walk::found) {
        if (!removeChunk(name_)) return false;
        // Removing the older chunk moved the end forward, so it is looked up again. A rewritten
        // record therefore goes to the end of the list.
        if (walk(nullptr, 0, &end, &unused) != Walk::end) return false;
    }
    std::memcpy(store_ + end, compose_, size_t(total));
    // What lay past the old end was never part of the list; left there it could join it now.
    std::memset(store_ + end + total, 0, size_t(storeSize_ - (end + total)));
    return true;
}

// The sizes copied here were already checked by the walk, so they are used without further tests.
bool znChunkStore::openChunk(const char* name) {
    if (!ready_ || open_) return false;
    int32_t at = 0, total = 0;
    if (!findChunk(name, &at, &total)) return false;
    clearHeader();
    std::memcpy(compose_, store_ + at, size_t(total));
    restSize_ = leGetU32(compose_ + 4);
    nameLength_ = int32_t(leGetU32(compose_ + 12));
    std::memcpy(name_, compose_ + 16, size_t(nameLength_));
    dataOffset_ = int32_t(headerSize) + nameLength_;
    dataSize_ = leGetU32(compose_ + 20 + nameLength_);
    composeCursor_ = dataOffset_;
    open_ = reading_ = true;
    return true;
}

bool znChunkStore::read(void* buffer, size_t elementSize, size_t count) {
    if (!ready_ || !open_) return false;
    int64_t n = 0;
    if (!byteCount(elementSize, count, &n)) return false;
    if (n == 0) return true;
    // The limit is the end of the chunk, not of the buffer, which may still hold bytes of an
    // earlier record behind it. A read that does not fit copies nothing and leaves the cursor in
    // place.
    const int64_t chunkEnd = 8 + int64_t(restSize_);
    if (!buffer || composeCursor_ < 0 || n > chunkEnd - composeCursor_) return false;
    std::memcpy(buffer, compose_ + composeCursor_, size_t(n));
    composeCursor_ += int32_t(n);
    return true;
}

// The position counts from the start of the chunk, header included: the data of a chunk named
// "save" begins at 28.
bool znChunkStore::setComposeCursor(int32_t position) {
    if (!ready_ || !open_ || position < 0 || position > storeSize_) return false;
    composeCursor_ = position;
    return true;
}

// Shares its cursor with readStore(), so calls continue where the last one of either kind ended.
// The bytes are taken as they are; damage shows up when the chunks are walked.
bool znChunkStore::writeStore(const void* data, int32_t length) {
    if (!ready_ || !data || length < 0 || int64_t(length) > int64_t(storeSize_) - storeCursor_) return false;
    std::memcpy(store_ + storeCursor_, data, size_t(length));
    storeCursor_ += length;
    return true;
}

bool znChunkStore::readStore(void* buffer, size_t elementSize, size_t count) {
    if (!ready_ || !buffer) return false;
    int64_t n = 0;
    if (!byteCount(elementSize, count, &n) || n > int64_t(storeSize_) - storeCursor_) return false;
    std::memcpy(buffer, store_ + storeCursor_, size_t(n));
    storeCursor_ += int32_t(n);
    return true;
}
