#pragma once
// The sound-effect front of the noise designs: reads a design from a stream and renders it into
// a block of PCM at the format asked for.

#include "music/base.h"

class znmlPulse_NoiseBuilder;

class znmeloNoise : public znmlData {
public:
    znmeloNoise() = default;
    ~znmeloNoise() override;
    znmeloNoise(const znmeloNoise&) = delete;
    znmeloNoise& operator=(const znmeloNoise&) = delete;

    // The format build renders: 1 or 2 channels, 1..705600 Hz, 8 or 16 bits.
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    int32_t bitsPerSample = 16;

    // Makes the builder's wave tables (again, when called again); false when they cannot be made.
    bool init();
    // Reads one design from the stream and renders it. The buffer is a plain heap block
    // (std::malloc family): the caller owns it and frees it with std::free. Nothing to free on false.
    bool build(void* stream, void** outBuffer, int32_t* outBytes);
    // Why the last build failed: the design's read code, znmlErrNoiseBuilder without init,
    // znmlErrNoiseRender when the format or memory stopped the rendering; znmlOk after a success.
    int lastResult() const { return lastResult_; }

private:
    znmlPulse_NoiseBuilder* builder_ = nullptr;
    int lastResult_ = znmlOk;
};
