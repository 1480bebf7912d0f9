#pragma once
// Noise designs: a few units of a wave bent by a pitch and a volume modulator under a short
// envelope. The builder renders them into PCM.

#include "music/detail/pulse.h"

struct znmlNoiseWave {
    int32_t type = 0;
    float frequency = 0; // Hz
    float volume = 0;    // percent
    float offset = 0;    // percent of a cycle
    uint8_t reverse = 0;
};

struct znmlNoiseUnit {
    bool on = false;
    int32_t envelopeCount = 0;
    znmlPoint envelope[3] = {}; // x milliseconds, y percent
    int32_t pan = 0;
    znmlNoiseWave main, frequencyModulator, volumeModulator;
};

class znmlPulse_Noise : public znmlData {
public:
    static constexpr int maxUnits = 4;
    static constexpr int32_t maxSamples = 480000;

    int32_t sampleCount = 0;
    int32_t unitCount = 0;
    znmlNoiseUnit units[maxUnits];

    znmlPulse_Noise() = default;
    explicit znmlPulse_Noise(const znmlIoCallbacks& callbacks) : znmlData(callbacks) {}

    int read(void* stream);
    int readWave(void* stream, znmlNoiseWave& wave);
    // Limits every value to its range; done before each build.
    void fix();
    void release();
};

class znmlPulse_NoiseBuilder : public znmlData {
public:
    static constexpr int tableSize = 441;
    static constexpr int randomSize = 44100;
    static constexpr int tableCount = 17;

    bool on = false;
    znmlBuffer<int16_t> tables[tableCount]; // 4 and 8 read the random table
    znmlBuffer<int16_t> random;
    znmlPulse_Frequency pitch;

    bool init();
    // A new PCM of the design (clamped in place first), or null: not initialised, memory, or a
    // channel count other than 1 or 2, a rate outside 1..44100 x 16 or a width other than 8 or 16.
    znmlPulse_PCM* build(znmlPulse_Noise& design, int32_t channels, int32_t rate, int32_t bits) const;
};
