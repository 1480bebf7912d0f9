#pragma once
// Pitch table, oscillators and the PCM and Ogg Vorbis holders.

#include "music/base.h"
#include "music/detail/core.h"

// 3072 pitch multipliers, 192 a octave: entry i = 2^(i / 192 - 8).
class znmlPulse_Frequency : public znmlData {
public:
    static constexpr int size = 3072;
    bool init();
    bool ready() const { return !table_.empty(); }
    float at(int index) const { return table_[index < 0 ? 0 : index >= size ? size - 1 : index]; }
    // The key 0..0xBFFF reads entry key / 16; keys outside read the end entries.
    float forKey(int64_t key) const {
        return at(key < 0 ? 0 : key > 0xBFFF ? size - 1 : static_cast<int>(key / 16));
    }
    static double octaveRoot();

private:
    znmlBuffer<float> table_;
};

struct znmlPoint {
    int32_t x, y;
};

// A one-cycle oscillator over a set of points (coordinates or harmonics).
class znmlPulse_Oscillator : public znmlData {
public:
    const znmlPoint* points = nullptr;
    int32_t pointCount = 0;
    int32_t resolution = 0;
    int32_t volume = 128;
    int32_t sampleCount = 400;

    double overtoneSample(int32_t index) const;
    double coordinateSample(int32_t index) const;
};

// PCM: 8-bit unsigned or 16-bit signed, interleaved.
class znmlPulse_PCM : public znmlData {
public:
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t head = 0, body = 0, tail = 0;
    znmlBuffer<uint8_t> data;

    int32_t frameBytes() const { return channels * bitsPerSample / 8; }
    int64_t totalFrames() const { return int64_t(head) + body + tail; }
    int create(int32_t channels, int32_t rate, int32_t bits, int32_t bodyFrames);
    bool copyFrom(const znmlPulse_PCM& source);
    bool toStereo();
    bool to16Bit();
    bool to44100();
    void release();
};

class znmlPulse_Oggv : public znmlData {
public:
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t sampleCount = 0;
    int32_t byteSize = 0;
    znmlBuffer<uint8_t> bytes;

    // i32 channels, rate, sample count, byte size (0 refused), then the bytes. A size beyond the
    // bytes left is short (7); every other failure gives 1.
    int read(void* stream);
    // Decodes into 16-bit PCM: 15 when the stream cannot be opened or is not 1 or 2 channels with
    // frames, 13 for memory, 1 for a decoder error.
    int decode(znmlPulse_PCM& out) const;
    void release();
};
