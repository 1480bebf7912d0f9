#pragma once
// Named records ("chunks") back to back in one fixed-size memory image. A chunk is
//   "QIFF" u32 rest  "NAME" u32 L  name[L]  "DATA" u32 D  data[D]
// with rest = 16 + L + D, L at most 63, integers little-endian, no padding. The list ends at the
// first offset without "QIFF", at the end of the image, or where fewer than 4 bytes remain.
// Records are written by beginChunk/write/closeChunk (replacing any older chunk of the name, the
// new one goes last) and read by openChunk/read/closeChunk. The image may come from a save file,
// so every walk checks each chunk's sizes before trusting them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class znChunkStore {
public:
    static constexpr int32_t maxNameLength = 63;

    znChunkStore() = default;
    ~znChunkStore() { release(); }
    znChunkStore(const znChunkStore&) = delete;
    znChunkStore& operator=(const znChunkStore&) = delete;

    bool allocate(int32_t size);
    void release();

    bool beginChunk(const char* name);
    // A write that does not fit spoils the open chunk: its closeChunk fails and keeps the old record.
    // A zero-length write succeeds and appends nothing.
    bool write(const void* data, size_t elementSize, size_t count);
    // A written chunk is stored only when it fits once any older chunk of its name is gone; the
    // chunk is closed whether or not it was stored.
    bool closeChunk();
    bool openChunk(const char* name);
    bool read(void* buffer, size_t elementSize, size_t count);

    bool findChunk(const char* name, int32_t* offset, int32_t* totalSize) const;
    // The offset just after the last chunk; when a chunk's sizes are bad, false with its offset in
    // `badOffset`.
    bool findEnd(int32_t* offset, int32_t* badOffset = nullptr) const;
    bool removeChunk(const char* name);
    // The names of the chunks in their order (the oldest write first); false when a chunk's sizes
    // are bad (the names before it are given).
    bool listChunks(std::vector<std::string>& names) const;

    // Raw copies at the store cursor.
    bool writeStore(const void* data, int32_t length);
    bool readStore(void* buffer, size_t elementSize, size_t count);

    bool ready() const { return ready_; }
    bool chunkOpen() const { return open_; }
    bool openForReading() const { return open_ && reading_; }
    int32_t storeSize() const { return storeSize_; }
    // The whole image, for the save storage to write out or fill.
    uint8_t* image() { return store_; }
    const uint8_t* image() const { return store_; }
    int32_t storeCursor() const { return storeCursor_; }
    void rewindStore() { storeCursor_ = 0; }

    // The open chunk: its data length, and the position counted from the chunk's first byte.
    uint32_t openDataSize() const { return open_ ? dataSize_ : 0; }
    int32_t composeCursor() const { return composeCursor_; }
    bool setComposeCursor(int32_t position); // 0 .. store size

private:
    enum class Walk { found, end, corrupt };
    // With `names`, the name of every chunk passed is added to it.
    Walk walk(const char* name, size_t nameLength, int64_t* offset, int64_t* totalSize,
              std::vector<std::string>* names = nullptr) const;
    void clearHeader();

    bool ready_ = false;
    bool open_ = false;
    bool reading_ = false;
    bool spoiled_ = false;
    int32_t storeSize_ = 0;
    uint8_t* store_ = nullptr;
    int32_t storeCursor_ = 0;
    uint8_t* compose_ = nullptr;
    int32_t composeCursor_ = 0;
    uint32_t restSize_ = 0;
    char name_[64] = {};
    int32_t nameLength_ = 0;
    int32_t dataOffset_ = 0;
    uint32_t dataSize_ = 0;
};
