#pragma once
// Instruments (woices): one or two voice units, each turned into a tone of 16-bit stereo 44100 Hz
// samples plus an envelope table at the output rate.

#include "music/detail/noise_design.h"

enum : uint32_t {
    znmlVoiceLoop = 1,      // loop the body
    znmlVoiceSmoothEnd = 2, // fade the last samples of a tone
    znmlVoiceBeatFit = 4,   // the body lasts one beat at key 0x6000
};
enum : uint32_t { znmlDataWave = 1, znmlDataEnvelope = 2 };
enum : int32_t {
    znmlKindCoordinate = 0,
    znmlKindOvertone = 1,
    znmlKindNoise = 2,
    znmlKindPcm = 3,
    znmlKindOgg = 4,
};
enum : int32_t { znmlWoicePcm = 1, znmlWoiceVoice = 2, znmlWoiceNoise = 3, znmlWoiceOgg = 4 };

struct znmlVoiceUnit {
    int32_t basicKey = 0x4500;
    int32_t volume = 128;
    int32_t pan = 64;
    float tuning = 1.0f;
    uint32_t voiceFlags = znmlVoiceSmoothEnd;
    uint32_t dataFlags = znmlDataWave;
    int32_t kind = znmlKindCoordinate;
    znmlPulse_PCM pcm;
    znmlPulse_Noise noise;
    znmlPulse_Oggv ogg;
    // Oscillator points: (x, y) coordinates or (harmonic, amplitude).
    int32_t pointCount = 0;
    int32_t resolution = 0;
    znmlBuffer<znmlPoint> points;
    // Envelope: head points, then one tail point.
    int32_t envelopeFps = 0;
    int32_t headCount = 0, bodyCount = 0, tailCount = 0;
    znmlBuffer<znmlPoint> envelope;
};

struct znmlTone {
    int32_t head = 0, body = 0, tail = 0;
    znmlBuffer<int16_t> samples; // interleaved stereo
    znmlBuffer<uint8_t> envelope;
    int32_t envelopeLength = 0;
    int32_t release = 0; // output samples
    bool clipped = false;

    void clearSamples() {
        samples.release();
        head = body = tail = 0;
        clipped = false;
    }
    void clearEnvelope() {
        envelope.release();
        envelopeLength = 0;
        release = 0;
    }
};

class znmlWoice : public znmlData {
public:
    static constexpr int maxVoices = 2;
    static constexpr int oscillatorFrames = 400;
    // Envelope tables longer than this hold their last value (about 24 s at 44100 Hz): a project
    // of 100 two-voice woices stays within 200 MB of tables.
    static constexpr int64_t maxEnvelopeLength = int64_t(1) << 20;

    char name[17] = {};
    int32_t nameLength = 0;
    int32_t type = 0;
    int32_t voiceCount = 0;
    znmlVoiceUnit* voices = nullptr;
    znmlTone tones[maxVoices];
    float oldTuning = 0;
    int32_t basicKey = 0;

    znmlWoice() = default;
    explicit znmlWoice(const znmlIoCallbacks& callbacks) : znmlData(callbacks) {}
    ~znmlWoice() override;

    bool allocVoices(int32_t count);
    void freeVoices();
    void setName(const char* text, size_t length);

    int readPcm(void* stream);
    int readVoice(void* stream);
    int readNoise(void* stream);
    int readOgg(void* stream);
    // Reads a voice file (magic "ZMVOICE-") into the voice units.
    int readVoiceFile(void* stream);

    // Builds every tone at 44100 Hz; `budget` is the frames the project may still make and shrinks.
    int buildTones(const znmlPulse_NoiseBuilder* builder, int64_t& budget);
    // `budget`, when given, is the table entries the project may still make and shrinks; a table
    // is cut to what is left (at least one entry) and holds its last value beyond.
    int buildEnvelopes(int32_t rate, int64_t* budget = nullptr);
    void renderOscillator(int index);
    void freeTones();
};
