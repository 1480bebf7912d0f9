/*
 * Parses a RIFF WAVE header from a stream and then hands out its samples in whole frames. open()
 * checks the format, walks past other chunks and leaves the stream at the first sample byte,
 * keeping the frame size and frame count in the reader. readFrames() continues from there, so it
 * needs the same stream, unmoved between calls, and counts what it has given until no frames are
 * left. Samples come out as stored, with no conversion.
 */
#include "engine/audio/wav_reader.h"

#include "engine/data/little_endian.h"
#include "engine/data/stream.h"

#include <cstring>

namespace {

// The GUID tail shared by the extensible sub-formats; PCM is sub-format 1.
constexpr uint8_t subFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool readChunkHeader(znStream& s, char id[4], uint32_t& size) {
    uint8_t h[8];
    if (!s.read(h, 1, 8)) return false;
    std::memcpy(id, h, 4);
    size = leGetU32(h + 4);
    return true;
}

// Skips `size` bytes and the pad byte of an odd size. The pad of a last chunk may be missing.
bool skipChunk(znStream& s, uint32_t size) {
    int32_t total = 0;
    if (!s.getSize(&total)) return false;
    // Worked in 64 bits, since a stated size can reach 0xFFFFFFFF and the sum would not fit an
    // int32. The bound check below also keeps the cast for seek() lossless.
    const int64_t target = static_cast<int64_t>(s.position()) + size;
    if (target > total) return false;
    if (!s.seek(0, static_cast<int32_t>(target))) return false;
    if ((size & 1) && target < total) return s.seek(1, 1);
    return true;
}

} // namespace

bool znWavReader::open(znStream& s, int32_t& outChannels, int32_t& outRate, int32_t& outBits,
                       int32_t& outFrames) {
    open_ = false;
    end_ = false;
    uint8_t head[12];
    if (!s.read(head, 1, 12)) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;

    char id[4];
    uint32_t size = 0;
    if (!readChunkHeader(s, id, size) || std::memcmp(id, "fmt ", 4) != 0 || size < 16) return false;
    uint8_t fmt[40] = {};
    // A size of 18 reads 16 bytes here and skips 2; the rest of `fmt` stays zero.
    const uint32_t fmtRead = size >= 40 ? 40 : 16;
    if (!s.read(fmt, 1, fmtRead)) return false;
    if (!skipChunk(s, size - fmtRead)) return false; // fmtRead is even: the pad follows `size`
    const uint16_t tag = leGetU16(fmt);
    const int32_t channels = leGetU16(fmt + 2);
    const uint32_t rawRate = leGetU32(fmt + 4);
    if (rawRate > 0x7FFFFFFF) return false;
    const int32_t rate = static_cast<int32_t>(rawRate);
    const int32_t bits = leGetU16(fmt + 14);
    if (tag == 0xFFFE) {
        // Extensible: the sub-format GUID at offset 24 names the real format.
        if (size < 40 || leGetU16(fmt + 24) != 1 || std::memcmp(fmt + 26, subFormatTail, 14) != 0)
            return false;
    } else if (tag != 1) {
        return false;
    }
    if (channels != 1 && channels != 2) return false;
    if (bits != 8 && bits != 16) return false;

    for (;;) {
        if (!readChunkHeader(s, id, size)) return false;
        if (std::memcmp(id, "data", 4) == 0) break;
        if (!skipChunk(s, size)) return false;
    }
    int32_t total = 0;
    if (!s.getSize(&total)) return false;
    const int64_t present = static_cast<int64_t>(total) - s.position();
    // A stated size beyond the end, such as 0xFFFFFFFF, falls back to the bytes present.
    const int64_t dataBytes = size < present ? static_cast<int64_t>(size) : present;

    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
    frameBytes_ = channels * (bits / 8);
    // Rounds down: 5 bytes of 16-bit mono make 2 frames, and the odd byte is not read.
    frames_ = static_cast<int32_t>(dataBytes / frameBytes_);
    framesRead_ = 0;
    open_ = true;
    outChannels = channels_;
    outRate = rate_;
    outBits = bits_;
    outFrames = frames_;
    return true;
}

bool znWavReader::readFrames(znStream& s, void* buffer, int32_t n, int32_t& outCount) {
    if (!open_ || n < 0) return false;
    const int32_t left = frames_ - framesRead_;
    // Once the last frame has been given this is 0, which succeeds without touching the stream or
    // needing a buffer.
    const int32_t count = n < left ? n : left;
    if (count > 0 &&
        (!buffer || !s.read(buffer, static_cast<size_t>(frameBytes_), static_cast<size_t>(count))))
        return false;
    framesRead_ += count;
    if (framesRead_ >= frames_) end_ = true;
    outCount = count;
    return true;
}
