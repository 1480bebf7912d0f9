#pragma once
// The parts of a loaded project: master (tempo and measures), texts, units with their tone states,
// delays and overdrives.

#include "music/detail/evelist.h"
#include "music/detail/woice.h"
#include "music/service.h"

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

    static constexpr int32_t spanFrames = znmlService::spanFrames;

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
