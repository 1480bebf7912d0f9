#pragma once
// The music player: reads one project, builds its tones and renders it into 16-bit frames.

#include "music/evelist.h"
#include "music/woice.h"

class znmlMaster : public znmlData {
public:
    int32_t beatNum = 4;
    float tempo = 120.0f;
    int32_t beatClock = 480;
    int32_t measureCount = 1;
    int32_t repeatMeasure = 0;
    int32_t lastMeasure = 0; // 0: the end of the last measure

    void reset() { *this = znmlMaster(io); }
    explicit znmlMaster(const znmlIoCallbacks& callbacks = znmlDefaultIo()) : znmlData(callbacks) {}
    znmlMaster& operator=(const znmlMaster& o) {
        beatNum = o.beatNum;
        tempo = o.tempo;
        beatClock = o.beatClock;
        measureCount = o.measureCount;
        repeatMeasure = o.repeatMeasure;
        lastMeasure = o.lastMeasure;
        return *this;
    }
    void fitMeasures(int64_t clock);
};

class znmlText : public znmlData {
public:
    znmlBuffer<char> name, comment; // NUL-terminated when set
    int32_t nameLength = 0, commentLength = 0;
    void release() {
        name.release();
        comment.release();
        nameLength = commentLength = 0;
    }
};

struct znmlToneState {
    double position = 0;
    float step = 0;
    int32_t envelopeVolume = 0;
    int32_t life = 0;
    int32_t onCount = 0;
    int32_t releaseStart = 0;
    int32_t envelopeCounter = 0;
    int32_t releaseClocks = 0;
    // Of the bound woice, kept here so that the frame loop reads one place.
    const znmlTone* tone = nullptr;
    uint32_t voiceFlags = 0;
};

// What a unit's frames need from the service while it renders them.
struct znmlMixContext {
    int32_t channels = 2;
    int32_t smoothing = 0; // samples of the smooth end
    float rateFactor = 1.0f;
    const znmlPulse_Frequency* pitch = nullptr;
};

class znmlUnit : public znmlData {
public:
    char name[17] = "no name";
    bool play = true;

    int64_t keyNow = 0x6000, keyStart = 0x6000, glideDelta = 0;
    int32_t glideCounter = 0, glideLength = 0;
    int32_t panVolume[2] = {64, 64};
    int32_t panDelay[2] = {0, 0};
    int32_t ring[2][64] = {};
    int32_t volume = 104, velocity = 104, group = 0;
    float tuning = 1.0f;
    const znmlWoice* woice = nullptr;
    int32_t toneCount = 0; // tone states of the bound woice
    znmlToneState tones[znmlWoice::maxVoices];

    // Frames rendered at most in one go: between two looks at the event list.
    static constexpr int32_t spanFrames = 64;

    // One envelope step of every tone state (the step of a span's first frame, before its events).
    void stepEnvelope();
    // Renders `frames` (1..spanFrames) frames from ring slot `ringPosition` on: each frame mixes the
    // tones into the pan ring and adds the pan-delayed ring values to groupSums[channel][frame] (the
    // rows of this unit's group), then moves the key and the tones on; the envelopes step before
    // every frame but the first.
    void renderSpan(const znmlMixContext& mix, int32_t ringPosition, int32_t frames,
                    int64_t (*groupSums)[spanFrames]);
    void setPanTime(int32_t value, int32_t rate);

private:
    void moveKeys(const znmlMixContext& mix, int32_t frames, float* pitch);
    bool mixTones(const znmlMixContext& mix, int32_t frames, const float* pitch, int64_t (*sums)[spanFrames]);
};

class znmlDelay : public znmlData {
public:
    int32_t unit = 0; // 0 beat, 1 measure, 2 second
    int32_t group = 0;
    float rate = 33.0f; // percent
    float frequency = 3.0f;
    znmlBuffer<int32_t> buffers[2];
    int32_t length = 0, index = 0, rateInt = 0;

    int buildBuffers(float tempo, int32_t beatNum, int32_t outputRate);
};

class znmlOverDrive : public znmlData {
public:
    int32_t group = 0;
    float cut = 90.0f, amplification = 1.0f;
    int32_t clip = 0;
    bool on = true;
};

struct znmlPrepare {
    int32_t startMeasure = 0;
    int32_t startSample = 0;
    float startFraction = 0;
    int32_t lastMeasure = 0;
    int32_t repeatMeasure = 0;
    float fadeInSeconds = 0;
    int32_t flags = 0; // bit 0: loop at the end
    float masterVolume = 1.0f;
    int32_t reserved = 0;
};

class znmlService : public znmlData {
public:
    static constexpr int maxDelays = 4, maxOverDrives = 2, maxWoices = 100, maxUnits = 50, groupCount = 7;
    // Group sums of one span: [group][channel][frame].
    static constexpr int groupSumCount = 2 * groupCount * znmlUnit::spanFrames;

    znmlService();
    ~znmlService() override;
    znmlService(const znmlService&) = delete;
    znmlService& operator=(const znmlService&) = delete;

    int init();
    void setOutputFormat(int32_t channels, int32_t rate);
    bool setMasterVolume(float volume);
    int read(void* stream);
    int buildTones();
    bool prepare(const znmlPrepare* p = nullptr);
    void setLoop(bool loop);
    void fadeOut(float seconds);
    bool render(void* destination, int32_t bytes);
    bool isStopped() const { return stopped_; }
    int32_t totalSamples() const;
    bool release();

    // One frame into out[channels]; false when playback has ended.
    bool renderFrame(int32_t* out);
    // Up to `frames` frames (1..spanFrames) into out[frame * channels + channel], stopping before
    // the next event's frame, at the end and at the end of a fade-out; gives the frames rendered,
    // `more` false when playback has ended with the last of them.
    int32_t renderSpan(int32_t* out, int32_t frames, bool& more);

    // What the loaded project holds, for tools and tests.
    bool initialised() const { return initialised_; }
    bool loaded() const { return loaded_; }
    int32_t channels() const { return channels_; }
    int32_t sampleRate() const { return rate_; }
    int32_t frameBytes() const { return frameBytes_; }
    float masterVolume() const { return masterVolume_; }
    bool loop() const { return loop_; }
    int formatVersion() const { return version_; }
    const znmlMaster& master() const { return *master_; }
    const znmlText& text() const { return *text_; }
    const znmlEvelist& events() const { return *events_; }
    int32_t unitCount() const { return unitCount_; }
    const znmlUnit& unit(int i) const { return *units_[i]; }
    int32_t woiceCount() const { return woiceCount_; }
    const znmlWoice& woice(int i) const { return *woices_[i]; }
    int32_t delayCount() const { return delayCount_; }
    const znmlDelay& delay(int i) const { return *delays_[i]; }
    int32_t overDriveCount() const { return overDriveCount_; }
    const znmlOverDrive& overDrive(int i) const { return *overDrives_[i]; }
    int64_t position() const { return position_; }
    int64_t endSample() const { return endSample_; }
    int64_t repeatSample() const { return repeatSample_; }
    float samplesPerClock() const { return samplesPerClock_; }
    int32_t fadeLength() const { return fadeLength_; }

private:
    void clearProject();
    int countEvents(void* stream, int64_t& count);
    int readVersion(void* stream);
    int readChunks(void* stream);
    int readProject(void* stream);
    int readUnit(void* stream, bool old);
    int readUnitEvents(void* stream, bool old);
    int readMasterEvents(void* stream);
    int readMasterV5(void* stream, uint32_t size);
    int readEventV5(void* stream);
    int readProjectV1(void* stream);
    int readNumUnit(void* stream, uint32_t size);
    int readWoice(void* stream, int kind);
    int readDelay(void* stream);
    int readOverDrive(void* stream);
    int readText(void* stream, uint32_t size, bool comment);
    int readAssign(void* stream, uint32_t size, bool woice);
    int fixOldWoiceKeys();
    int fixOldTuning();
    void nameOldWoices();
    int setMaster(int32_t beatClock, int32_t beatNum, float tempo, int64_t repeatClock, int64_t lastClock);
    bool addUnit(znmlUnit*& out);

    void setUnitWoice(znmlUnit& u, int32_t index);
    void resetUnits();
    void clearEffectBuffers();
    void applyEvent(const znmlEvent& e, int64_t clock);
    int64_t clockToSample(double clocks) const;
    int64_t clockAt(int64_t sample) const;
    int32_t spanLength(int32_t frames) const;
    bool outputSpan(int32_t* out, int32_t frames);

    bool initialised_ = false;
    bool loaded_ = false;
    int version_ = 0;
    int32_t channels_ = 0, rate_ = 0, frameBytes_ = 0;
    int32_t tonesRate_ = 0; // output rate the tones were last built for; 0 when not built

    znmlText* text_ = nullptr;
    znmlMaster* master_ = nullptr;
    znmlEvelist* events_ = nullptr;
    znmlPulse_NoiseBuilder* noiseBuilder_ = nullptr;
    znmlPulse_Frequency* pitch_ = nullptr;
    znmlDelay** delays_ = nullptr;
    znmlOverDrive** overDrives_ = nullptr;
    znmlWoice** woices_ = nullptr;
    znmlUnit** units_ = nullptr;
    int64_t* groupSums_ = nullptr; // groupSumCount values
    int32_t delayCount_ = 0, overDriveCount_ = 0, woiceCount_ = 0, unitCount_ = 0;

    // Playback.
    bool stopped_ = true;
    bool loop_ = true;
    float masterVolume_ = 1.0f;
    float samplesPerClock_ = 0;
    float rateFactor_ = 1.0f;
    int64_t position_ = 0, startSample_ = 0, endSample_ = 0, repeatSample_ = 0;
    int32_t smoothing_ = 0;
    int32_t fadeDirection_ = 0, fadeCounter_ = 0, fadeLength_ = 0;
    int32_t clipLimit_ = 32767;
    int32_t ringPosition_ = 0;
    float tempo_ = 120.0f;
    int32_t beatClock_ = 480, beatNum_ = 4;
    int32_t currentEvent_ = znmlEvelist::none;
};
