/*
 * Renders a noise design from a stream into a PCM block that the caller frees. A successful init
 * comes first, because its builder serves the builds that follow. Each build reads the design,
 * renders it and hands over the bare samples.
 */
#include "music/noise.h"

#include "music/detail/noise_design.h"

#include <cstdlib>
#include <cstring>

znmeloNoise::~znmeloNoise() {
    delete builder_;
}

bool znmeloNoise::init() {
    delete builder_;
    builder_ = new (std::nothrow) znmlPulse_NoiseBuilder;
    if (!builder_) return false;
    builder_->io = io;
    if (!builder_->init()) {
        delete builder_;
        builder_ = nullptr;
        return false;
    }
    return true;
}

bool znmeloNoise::build(void* stream, void** outBuffer, int32_t* outBytes) {
    lastResult_ = znmlErrNoiseRender;
    if (!outBuffer || !outBytes) return false;
    *outBuffer = nullptr;
    *outBytes = 0;
    if (!builder_) {
        lastResult_ = znmlErrNoiseBuilder;
        return false;
    }
    znmlPulse_Noise design(io);
    lastResult_ = design.read(stream);
    if (lastResult_ != znmlOk) return false;
    // A good read left znmlOk here, so the render error goes back in until the block is ready.
    lastResult_ = znmlErrNoiseRender;
    znmlPulse_PCM* pcm = builder_->build(design, channels, sampleRate, bitsPerSample);
    if (!pcm) return false;
    const int64_t bytes = pcm->totalFrames() * bitsPerSample * channels / 8;
    // Taken out first, so that deleting pcm does not free the caller's block.
    void* block = pcm->data.take();
    delete pcm;
    if (!block) {
        // An empty design still hands out a block the caller can free.
        block = std::malloc(1);
        if (!block) return false;
    }
    *outBuffer = block;
    *outBytes = static_cast<int32_t>(bytes);
    lastResult_ = znmlOk;
    return true;
}
