#pragma once
// The sound-effect mixer: voices that each play one 16-bit buffer once or endlessly, at their own
// rate (resampled to 44100 Hz by linear interpolation), mono or stereo, with a volume; summed in
// 32 bits and clamped once. It joins the audio device as a source; tests render it straight into
// a buffer.
//
// Voice changes from the main thread take the device lock, so the device thread never sees a voice
// half changed, and a voice that is flushed or destroyed no longer reads its samples.

#include "engine/platform/audio_device.h"

#include <cstdint>

constexpr int32_t mixLoopEndless = 255;
constexpr float mixMaxVolume = 256.0f;

class znMixer;

class znMixVoice {
public:
    ~znMixVoice(); // leaves its mixer first
    znMixVoice(const znMixVoice&) = delete;
    znMixVoice& operator=(const znMixVoice&) = delete;

    // The one buffer the voice plays, from its start: `loopCount` extra passes (mixLoopEndless for
    // no end). The samples stay the caller's and must live until a flush or the voice's end.
    bool submit(const int16_t* samples, int32_t frames, int32_t loopCount);
    bool start();
    bool stop();                         // halts where it is
    bool flush();                        // drops the buffer; the next one starts from its beginning
    bool exitLoop();                     // the pass in progress plays out, then the voice ends
    bool setVolume(float volume);        // limited to -mixMaxVolume..mixMaxVolume
    bool setFrequencyRatio(float ratio); // limited to 1/1024..the voice's maximum

    float volume() const { return volume_; }
    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    bool started() const { return started_; }
    // The device thread ends buffers and counts passes: these read under its lock.
    bool hasBuffer() const;
    bool isPlaying() const;
    int32_t loopsLeft() const;

private:
    friend class znMixer;
    znMixVoice() = default;
    void mix(int32_t* sum, int32_t frames); // device lock held
    void updateStep();

    znMixer* mixer_ = nullptr;
    znMixVoice* prev_ = nullptr;
    znMixVoice* next_ = nullptr;
    int32_t channels_ = 1;
    int32_t rate_ = audioRate;
    float maxRatio_ = 2.0f;
    float ratio_ = 1.0f;
    float volume_ = 1.0f;
    int32_t gain_ = 65536; // volume in 16.16
    bool started_ = false;
    const int16_t* samples_ = nullptr;
    int32_t frames_ = 0;
    int32_t loopsLeft_ = 0;
    uint64_t position_ = 0; // source frames in 32.32
    uint64_t step_ = 0;     // source frames per output frame in 32.32
};

class znMixer : public zniAudioSource {
public:
    znMixer() = default;
    ~znMixer() override; // leaves the device and lets go of every voice still made
    znMixer(const znMixer&) = delete;
    znMixer& operator=(const znMixer&) = delete;

    // A new voice for buffers of `channels` (1 or 2) at `rate` (1000..200000 Hz); null when refused.
    znMixVoice* createVoice(int32_t channels, int32_t rate, float maxFrequencyRatio);

    bool attach(); // joins the open audio device
    void detach();

    void mixInto(int32_t* sum, int32_t frames) override;
    // Renders `frames` stereo frames straight into `out`, clamped.
    void render(int16_t* out, int32_t frames);
    int32_t voiceCount() const;

private:
    friend class znMixVoice;
    void unlink(znMixVoice* voice); // device lock held

    znMixVoice* first_ = nullptr;
    bool attached_ = false;
};
