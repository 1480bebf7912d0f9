#pragma once
// Depends on: engine_core (music/base.cpp alone, for the I/O callbacks over a znStream).
// The music player: reads one project, builds its tones and renders it into 16-bit frames.
// With znmeloNoise (music/noise.h) and the I/O callbacks (music/base.h) it is the library's whole
// front; everything else is music/detail/, the library's own.

#include "music/base.h"

class znmlText;
class znmlMaster;
class znmlEvelist;
struct znmlEvent;
class znmlPulse_NoiseBuilder;
class znmlPulse_Frequency;
class znmlDelay;
class znmlOverDrive;
class znmlWoice;
class znmlUnit;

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
    // Frames rendered at most in one go: between two looks at the event list.
    static constexpr int32_t spanFrames = 64;
    // Group sums of one span: [group][channel][frame].
    static constexpr int groupSumCount = 2 * groupCount * spanFrames;

    znmlService();
    ~znmlService() override;
    znmlService(const znmlService&) = delete;
    znmlService& operator=(const znmlService&) = delete;

    // Makes the player's tables and buffers; a result code when already initialised or when one
    // cannot be made.
    int init();
    // 1 or 2 channels at `rate` Hz, 16 bits; other values leave no format (prepare then fails).
    // Ignored before init.
    void setOutputFormat(int32_t channels, int32_t rate);
    // Clamped to 0..1; false before init.
    bool setMasterVolume(float volume);
    // Reads one project through the I/O callbacks, replacing the loaded one and stopping playback;
    // on failure its result code, and nothing is loaded.
    int read(void* stream);
    // Builds every instrument's tones and envelopes, and the effects, for the output rate; the
    // project's tones are capped in total, so no file can ask for a giant allocation.
    int buildTones();
    // Starts playback from `p` (or the project's own start, end and repeat); false when nothing is
    // loaded, there is no output format, or the tones were built for another rate.
    bool prepare(const znmlPrepare* p = nullptr);
    // Whether playback loops back to the repeat point at the end.
    void setLoop(bool loop);
    // Fades playback out over `seconds`, then stops; ignored for 0 and below.
    void fadeOut(float seconds);
    // Fills `bytes` (whole frames) with the next frames, zeros after the end; false when not
    // playing or `bytes` is not whole frames.
    bool render(void* destination, int32_t bytes);
    bool isStopped() const { return stopped_; }
    // The project's length at the output rate, in frames.
    int32_t totalSamples() const;
    // Frees the project and everything init made; false when not initialised.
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
    int32_t currentEvent_ = -1; // none
};
