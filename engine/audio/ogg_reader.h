#pragma once
// Ogg Vorbis decoded to 16-bit signed little-endian interleaved samples through vorbisfile, over a
// znStream.

#include <cstddef>
#include <cstdint>

class znStream;
struct OggVorbis_File;

// The stream callbacks handed to vorbisfile (`stream` is a znStream).
size_t oggStreamRead(void* buffer, size_t size, size_t count, void* stream);
int oggStreamSeek(void* stream, int64_t offset, int origin);
int oggStreamClose(void* stream);
long oggStreamTell(void* stream);

class znOggReader {
public:
    static constexpr int32_t bufferBytes = 4096;

    znOggReader() = default;
    ~znOggReader() { destroy(); }
    znOggReader(const znOggReader&) = delete;
    znOggReader& operator=(const znOggReader&) = delete;

    bool init();
    // Opens the stream (which vorbisfile closes when the decoder is cleared). A total of 0 frames
    // or less fails.
    bool open(znStream& stream, int32_t& outChannels, int32_t& outRate, int32_t& outBits, int64_t& outFrames);
    // Decodes until n frames were delivered or the stream ended, never past n frames; what a last
    // piece holds beyond them is kept for the next call.
    bool readFrames(void* buffer, int32_t n, int32_t& outCount);
    void release();
    void destroy();

    bool isOpen() const { return open_; }
    bool atEnd() const { return end_; }

private:
    void clearDecoder();

    bool initialised_ = false;
    bool open_ = false;
    bool end_ = false;
    int64_t framesDecoded_ = 0;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int32_t bits_ = 16;
    int64_t totalFrames_ = 0;
    char* buffer_ = nullptr;
    int32_t pendingOffset_ = 0;
    int32_t pendingBytes_ = 0;
    OggVorbis_File* decoder_ = nullptr;
    int bitstream_ = 0;
    int32_t frameBytes_ = 0;
    int64_t totalBytes_ = 0;
};
