#pragma once
// Depends on: engine_core, music (the noise front end, in sound_bank.cpp alone).
// Sound effects decoded whole into 16-bit PCM at load time and played through voices of our own
// mixer on the audio device: the bank makes units from WAV, noise-design or Ogg Vorbis streams;
// every unit holds its samples and one voice that restarts it once or looping.

#include "engine/audio/mixer.h"

#include <cstdint>

class znStream;
class znWavReader;
class znOggReader;
class znmeloNoise;

enum znSoundKind : int32_t { soundWav = 1, soundNoise = 2, soundOgg = 3 };

// Sample source queries shared by the stores of the units.
class znPlaySampler {
public:
    virtual ~znPlaySampler() = default;
    virtual int32_t frameCount() const = 0;
    virtual int32_t framesLoaded() const = 0;
    virtual double position() const = 0;
    virtual bool isFinished() const = 0;
};

// The samples of one unit: 16-bit interleaved PCM held in memory.
class znPlayPCM : public znPlaySampler {
public:
    enum : int32_t { kindNone = 0, kindPcm = 1, kindOgg = 2 };
    enum : uint32_t { flagLoop = 1, flagFinished = 2 };

    ~znPlayPCM() override { releasePcm(); }

    bool init();
    // Copies channels x 2 x frames bytes; "** znMEM-z **" for none.
    bool setPcm(int32_t channels, int32_t rate, const int16_t* samples, int32_t frames);
    void releasePcm();

    int32_t frameCount() const override { return frameCount_; }
    int32_t framesLoaded() const override { return framesLoaded_; }
    double position() const override { return position_; }
    bool isFinished() const override { return (flags_ & flagFinished) != 0; }

    int32_t kind() const { return kind_; }
    const int16_t* samples() const { return samples_; }
    int32_t channels() const { return sourceChannels_; }
    int32_t rate() const { return sourceRate_; }

private:
    int32_t kind_ = kindNone;
    uint32_t flags_ = 0;
    bool initialised_ = false;
    int16_t* samples_ = nullptr;
    int32_t frameCount_ = 0;
    int32_t sampleBytes_ = 0;
    int32_t bytesLoaded_ = 0;
    int32_t framesLoaded_ = 0;
    int32_t sourceChannels_ = 0, sourceRate_ = 0, sourceFrameBytes_ = 0;
    double position_ = 0;
    int32_t loopStart_ = 0, loopEnd_ = 0, loopRestart_ = 0;
};

class znAudioUnit {
public:
    znAudioUnit() = default;
    virtual ~znAudioUnit();
    znAudioUnit(const znAudioUnit&) = delete;
    znAudioUnit& operator=(const znAudioUnit&) = delete;

    bool create(znMixer* engine, int32_t channels, int32_t rate, const int16_t* samples, int32_t frames);
    bool createVoice(znMixer* engine, int32_t channels, int32_t rate);
    // Restarts from the beginning: once, or endlessly when looping.
    bool play(bool loop);
    bool setName(const char* name);
    void release();

    const char* name() const { return name_; }
    // The voice, for volume, stop with flush and loop exit; null until created.
    znMixVoice* voice() { return voice_; }
    const znPlayPCM* store() const { return store_; }

private:
    char* name_ = nullptr;
    znMixVoice* voice_ = nullptr;
    znPlayPCM* store_ = nullptr;
};

class znwXAudio2Bank {
public:
    static constexpr int32_t unitCapacity = 171;
    static constexpr float maxFrequencyRatio = 2.0f;

    znwXAudio2Bank() = default;
    ~znwXAudio2Bank() { release(); }
    znwXAudio2Bank(const znwXAudio2Bank&) = delete;
    znwXAudio2Bank& operator=(const znwXAudio2Bank&) = delete;

    bool init();
    bool startEngine();
    void release();
    void stopAll(bool flush);
    // The decoders the sound-effect bank made; any may be null (its kind then fails).
    void attachReaders(znWavReader* wav, znmeloNoise* noise, znOggReader* ogg) {
        wav_ = wav;
        noise_ = noise;
        ogg_ = ogg;
    }
    // A new unit from the stream, given to the caller (not entered into the table).
    bool loadSound(znAudioUnit*& out, znStream& stream, int32_t kind);

    bool isOpen() const { return open_; }
    znMixer* mixer() { return mixer_; }

private:
    bool decode(znStream& stream, int32_t kind, int16_t*& samples, int32_t& channels, int32_t& rate,
                int32_t& frames);

    bool open_ = false;
    bool deviceOpen_ = false;
    znMixer* mixer_ = nullptr;
    znWavReader* wav_ = nullptr;
    znmeloNoise* noise_ = nullptr;
    znOggReader* ogg_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    znAudioUnit** units_ = nullptr;
};
