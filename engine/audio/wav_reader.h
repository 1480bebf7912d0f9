#pragma once
// RIFF WAVE files of 8 or 16-bit PCM, mono or stereo, read from a stream.

#include <cstdint>

class znStream;

class znWavReader {
public:
    // Reads the header up to the start of the samples. Only PCM is accepted (format tag 1, or the
    // extensible tag 0xFFFE with a PCM sub-format); chunks before "data" are skipped, with the pad
    // byte that follows an odd size; the sample count is limited to the bytes the stream holds.
    bool open(znStream& stream, int32_t& outChannels, int32_t& outRate, int32_t& outBits, int32_t& outFrames);
    // Reads min(n, frames left) frames exactly.
    bool readFrames(znStream& stream, void* buffer, int32_t n, int32_t& outCount);
    void close() { open_ = false; }

    bool isOpen() const { return open_; }

private:
    bool open_ = false;
    bool end_ = false;
    int32_t framesRead_ = 0;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int32_t bits_ = 0;
    int32_t frames_ = 0;
    int32_t frameBytes_ = 0;
};
