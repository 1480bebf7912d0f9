// The player: walks the event list in step with the sample position, mixes every unit's tones,
// sums the groups through overdrives and delays, applies fade and master volume.

#include "music/service.h"

#include "music/detail/project.h"

#include <algorithm>
#include <cmath>

namespace {
// Delays longer than this many seconds of output stay silent.
constexpr int32_t maxDelaySeconds = 20;
} // namespace

// ---- effects ----

int znmlDelay::buildBuffers(float tempo, int32_t beatNum, int32_t outputRate) {
    buffers[0].release();
    buffers[1].release();
    length = index = rateInt = 0;
    if (!(frequency > 0) || !std::isfinite(frequency) || rate == 0 || !std::isfinite(rate)) return znmlOk;
    if (!(tempo > 0) || outputRate <= 0) return znmlOk;
    double samples;
    switch (unit) {
    case 0:
        samples = double(outputRate) * 60.0 / tempo / frequency;
        break;
    case 1:
        samples = double(beatNum) * outputRate * 60.0 / tempo / frequency;
        break;
    default:
        samples = double(outputRate) / frequency;
        break;
    }
    if (!(samples >= 1.0) || samples > double(outputRate) * maxDelaySeconds || samples > double(1 << 26))
        return znmlOk;
    const int32_t n = static_cast<int32_t>(samples);
    if (!buffers[0].alloc(n) || !buffers[1].alloc(n)) {
        buffers[0].release();
        buffers[1].release();
        return znmlErrMemory;
    }
    length = n;
    rateInt = znmlTrunc32(rate);
    return znmlOk;
}

int znmlService::buildTones() {
    if (!initialised_) return znmlErrNotInit;
    stopped_ = true;
    tonesRate_ = 0;
    for (int i = 0; i < delayCount_; ++i) {
        const int code = delays_[i]->buildBuffers(master_->tempo, master_->beatNum, rate_);
        if (code != znmlOk) return code;
    }
    for (int i = 0; i < overDriveCount_; ++i)
        overDrives_[i]->clip = znmlTrunc32((100.0 - overDrives_[i]->cut) * 32767 / 100);
    // Both budgets are the project's, so that many woices cannot add up to a giant allocation.
    int64_t budget = znmlMaxProjectToneFrames;
    int64_t envelopeBudget = znmlMaxProjectEnvelopeEntries;
    for (int i = 0; i < woiceCount_; ++i) {
        int code = woices_[i]->buildTones(noiseBuilder_, budget);
        if (code == znmlOk) code = woices_[i]->buildEnvelopes(rate_, &envelopeBudget);
        if (code != znmlOk) return code;
    }
    tonesRate_ = rate_;
    return znmlOk;
}

// ---- units ----
//
// Every frame takes these steps for each sounding tone state: its envelope step, its mix and its
// advance (life, on count, position, release start). The envelope and life steps depend on counters
// only and the position steps on the position only, so a unit renders a span tone by tone in three
// passes: the position pass finds the sample each frame reads and the frame where the tone ends, the
// envelope pass the envelope volume of each of those frames, and the mix pass scales and adds them.

namespace {

inline void stepToneEnvelope(znmlToneState& ts, const znmlTone& tone) {
    if (ts.life <= 0 || !tone.envelopeLength) return;
    if (ts.onCount > 0) {
        if (ts.envelopeCounter < tone.envelopeLength) ts.envelopeVolume = tone.envelope[ts.envelopeCounter++];
    } else {
        ts.envelopeVolume =
            ts.envelopeCounter < tone.release
                ? static_cast<int32_t>(ts.releaseStart -
                                       int64_t(ts.releaseStart) * ts.envelopeCounter / tone.release)
                : 0;
        if (ts.envelopeCounter < INT32_MAX) ++ts.envelopeCounter;
    }
}

// What one tone state sounds in each frame of a span.
struct ToneFrames {
    int32_t samples[2][znmlUnit::spanFrames]; // the sample read (mono: in [0] only)
    int32_t envelope[znmlUnit::spanFrames];   // the envelope volume, 0..255
    int32_t count = 0;                        // frames the tone sounds in
    int32_t smoothFrom = 0;                   // the first of them with a smoothed end
};

// The position pass over up to `frames` frames: the sample of each frame, then the position moved by
// step x tuning x pitch (multiplied in that order), wrapped at the body's end when looping. Stops with
// the tone's last frame of life (which does not move), or when the position ends the tone (`ended`).
// `Inside`: every position the walk can reach, [0, body), reads within the samples.
template <int Channels, bool Inside>
int32_t walkPositions(znmlToneState& ts, double stepTuning, const float* pitch, int32_t frames,
                      ToneFrames& out, bool& ended) {
    const znmlTone& tone = *ts.tone;
    const int16_t* samples = tone.samples.data();
    // A position outside the samples reads nothing (negative ones too, as size_t).
    const size_t sampleFrames = tone.samples.size() / 2;
    const double body = tone.body;
    const bool loop = (ts.voiceFlags & znmlVoiceLoop) != 0;
    // Frames that move on after their sample; in the last frame of life the tone does not move.
    const bool lifeEnds = ts.life <= frames;
    const int32_t moving = lifeEnds ? ts.life - 1 : frames;
    double position = ts.position;
    ended = false;
    auto read = [&](int32_t f) {
        const int64_t frame = static_cast<int64_t>(position);
        int32_t s[2] = {0, 0};
        if (Inside || size_t(frame) < sampleFrames) {
            s[0] = samples[size_t(frame) * 2];
            s[1] = samples[size_t(frame) * 2 + 1];
        }
        if (Channels == 1) {
            out.samples[0][f] = (s[0] + s[1]) / 2;
        } else {
            out.samples[0][f] = s[0];
            out.samples[1][f] = s[1];
        }
    };
    int32_t f = 0;
    while (f < moving) {
        read(f++);
        position += stepTuning * pitch[f - 1];
        // Within the body nothing more to do (this also passes the finite test below).
        if (position >= 0 && position < body) continue;
        // Bad tunings make positions no sample can be read at: the tone ends.
        if (!(position >= 0 && position < 1e300) || !loop) {
            ended = true;
            break;
        }
        position -= body;
        if (position >= body) position = 0;
    }
    if (!ended && lifeEnds) read(f++);
    ts.position = position;
    return f;
}

template <int Channels>
int32_t walkPosition(znmlToneState& ts, double stepTuning, const float* pitch, int32_t frames,
                     ToneFrames& out, bool& ended) {
    const znmlTone& tone = *ts.tone;
    const bool inside =
        ts.position >= 0 && ts.position < tone.body && size_t(tone.body) <= tone.samples.size() / 2;
    return inside ? walkPositions<Channels, true>(ts, stepTuning, pitch, frames, out, ended)
                  : walkPositions<Channels, false>(ts, stepTuning, pitch, frames, out, ended);
}

// The envelope pass over the `count` frames of the position pass, with the counters each frame's
// advance keeps: life and on count fall by one a frame (not in a last frame that life ends), and the
// advance that brings the on count to 0 starts the release. The steps of frames whose on count is
// still above 0 read the table (holding its last value), those after it fall off the release.
void walkEnvelope(znmlToneState& ts, int32_t count, bool ended, int32_t* envelope) {
    const znmlTone& tone = *ts.tone;
    const int32_t onCount = ts.onCount;
    const bool lifeEnds = ts.life == count;
    ts.onCount -= lifeEnds ? count - 1 : count;
    ts.life = ended ? 0 : ts.life - count;
    if (!tone.envelopeLength) {
        // Without an envelope the mix takes 128, which x / 128 leaves as it is.
        std::fill(envelope, envelope + count, 128);
        return;
    }

    // Frame 0 stepped before the span's events; frames [1, onEnd) step with the on count above 0.
    envelope[0] = ts.envelopeVolume;
    // They read on along the table, then hold its last value.
    const int32_t onEnd = std::clamp(onCount, 1, count);
    int32_t f = 1;
    if (ts.envelopeCounter < tone.envelopeLength) {
        const int32_t read = std::min(onEnd - f, tone.envelopeLength - ts.envelopeCounter);
        const uint8_t* table = tone.envelope.data() + ts.envelopeCounter;
        for (int32_t i = 0; i < read; ++i) envelope[f + i] = table[i];
        if (read > 0) ts.envelopeVolume = table[read - 1];
        ts.envelopeCounter += read;
        f += read;
    }
    std::fill(envelope + f, envelope + onEnd, ts.envelopeVolume);
    f = std::max(f, onEnd);
    // The release starts after frame onCount - 1, unless that frame ends the tone.
    const int32_t releaseFrame = onCount - 1;
    if (releaseFrame >= 0 && releaseFrame < count && (releaseFrame < count - 1 || (!ended && !lifeEnds))) {
        ts.releaseStart = ts.envelopeVolume;
        ts.envelopeCounter = 0;
    }
    if (f >= count) return;

    // Release: start - start x counter / release. Counting the quotient up as the counter grows gives
    // the values of the division (start and counter are never negative).
    const int32_t release = tone.release;
    const int64_t start = ts.releaseStart;
    int32_t counter = ts.envelopeCounter;
    if (counter < release && counter >= 0 && start >= 0) {
        int64_t quotient = start * counter / release, remainder = start * counter % release;
        const int64_t quotientStep = start / release, remainderStep = start % release;
        for (; f < count && counter < release; ++f, ++counter) {
            envelope[f] = static_cast<int32_t>(start - quotient);
            quotient += quotientStep;
            remainder += remainderStep;
            if (remainder >= release) {
                remainder -= release;
                ++quotient;
            }
        }
        ts.envelopeVolume = envelope[f - 1];
        ts.envelopeCounter = counter;
    }
    // Past the release (and for counters no frame makes), one division a frame.
    for (; f < count; ++f) {
        const int32_t c = ts.envelopeCounter;
        ts.envelopeVolume = c < release ? static_cast<int32_t>(start - start * c / release) : 0;
        if (c < INT32_MAX) ++ts.envelopeCounter;
        envelope[f] = ts.envelopeVolume;
    }
}

// Within this bound velocity, volume and pan volume cannot overflow the 64-bit chain, so the
// saturating steps are not needed.
constexpr int32_t plainBound = 4096;
bool plain(int32_t v) {
    return v >= -plainBound && v <= plainBound;
}

// A sample's mix is sample x velocity / 128 x volume / 128 x pan / 64 x envelope / 128, then over a
// smoothed end x life / smoothing, every division truncating toward zero. With none of the factors
// negative each step keeps the sign, so the chain may run on the magnitude; with small levels
// (velocity and volume up to 2048, pan up to 128, envelope volumes never above 255) no step of it
// reaches 2^32, so it runs in 32 bits, which the compiler can do for several frames at once.
enum class Levels { small, plain, saturating };

Levels levelsOf(const znmlUnit& u) {
    auto within = [](int32_t v, int32_t bound) { return v >= 0 && v <= bound; };
    if (within(u.velocity, 2048) && within(u.volume, 2048) && within(u.panVolume[0], 128) &&
        within(u.panVolume[1], 128))
        return Levels::small;
    if (plain(u.velocity) && plain(u.volume) && plain(u.panVolume[0]) && plain(u.panVolume[1]))
        return Levels::plain;
    return Levels::saturating;
}

// Frames [0, count) of one channel with small levels and no smoothed end. The loop is written for
// the compiler to take several frames a step; with AVX2 it multiplies eight 32-bit lanes at once,
// where the baseline x86-64 set must piece each product together, so an AVX2 clone is built too and
// the loader picks the one the processor runs. Not under ThreadSanitizer: the loader runs the
// clone's resolver before the sanitizer's runtime is up.
#if defined(__x86_64__) && defined(__ELF__) && !defined(ZN_TSAN)
__attribute__((target_clones("avx2", "default")))
#endif
void mixSmall(const int32_t* samples, const int32_t* envelope, int32_t count, uint32_t velocity,
              uint32_t volume, uint32_t pan, int64_t* sums) {
    for (int32_t f = 0; f < count; ++f) {
        const uint32_t sign = uint32_t(samples[f] >> 31);
        uint32_t m = (uint32_t(samples[f]) ^ sign) - sign;
        m = m * velocity >> 7;
        m = m * volume >> 7;
        m = m * pan >> 6;
        m = m * uint32_t(envelope[f]) >> 7;
        sums[f] += int32_t((m ^ sign) - sign);
    }
}

// Frames [from, count) of one channel, one by one in 64 bits; `life` is the tone's life in frame 0.
template <bool Saturating>
void mixFrames(const ToneFrames& t, int k, int32_t from, int32_t life, int32_t smoothing, int32_t velocity,
               int32_t volume, int32_t pan, int64_t* sums) {
    for (int32_t f = from; f < t.count; ++f) {
        const int64_t s = t.samples[k][f];
        int64_t e;
        if (Saturating) {
            // Every step is saturated to 32 bits so that no stored value can overflow the next.
            e = znmlSat32(s * velocity / 128);
            e = znmlSat32(e * volume / 128);
            e = znmlSat32(e * pan / 64);
        } else {
            e = s * velocity / 128 * volume / 128 * pan / 64;
        }
        e = e * t.envelope[f] / 128;
        if (f >= t.smoothFrom) e = (life - f) * e / smoothing;
        sums[f] += e;
    }
}

// The mix pass of one tone state.
void mixTone(const ToneFrames& t, Levels levels, const znmlUnit& u, int32_t channels, int32_t life,
             int32_t smoothing, int64_t (*sums)[znmlUnit::spanFrames]) {
    for (int k = 0; k < channels; ++k) {
        const int32_t pan = u.panVolume[k];
        if (levels == Levels::saturating) {
            mixFrames<true>(t, k, 0, life, smoothing, u.velocity, u.volume, pan, sums[k]);
            continue;
        }
        int32_t from = 0;
        if (levels == Levels::small) {
            mixSmall(t.samples[k], t.envelope, t.smoothFrom, u.velocity, u.volume, pan, sums[k]);
            from = t.smoothFrom;
        }
        mixFrames<false>(t, k, from, life, smoothing, u.velocity, u.volume, pan, sums[k]);
    }
}
} // namespace

void znmlUnit::stepEnvelope() {
    for (int i = 0; i < toneCount; ++i) stepToneEnvelope(tones[i], *tones[i].tone);
}

// The key of every frame after its glide step, as the pitch the tones move by in that frame.
void znmlUnit::moveKeys(const znmlMixContext& mix, int32_t frames, float* pitch) {
    if (glideLength <= 0 || glideDelta == 0) {
        // No glide: one key for the whole span.
        keyNow = keyStart + glideDelta;
        std::fill(pitch, pitch + frames, mix.pitch->forKey(keyNow) * mix.rateFactor);
        return;
    }
    for (int32_t f = 0; f < frames; ++f) {
        if (glideLength > 0 && glideDelta != 0) {
            if (glideCounter < glideLength) {
                ++glideCounter;
                keyNow =
                    znmlTrunc64(double(glideCounter) * double(glideDelta) / glideLength + double(keyStart));
            }
            if (glideCounter >= glideLength) {
                keyStart += glideDelta;
                glideDelta = 0;
                keyNow = keyStart;
            }
        } else {
            keyNow = keyStart + glideDelta;
        }
        pitch[f] = mix.pitch->forKey(keyNow) * mix.rateFactor;
    }
}

// Every sounding tone state's span: the position pass, the envelope pass and the mix pass. True when
// the levels are small, so that no sum can leave 32 bits.
bool znmlUnit::mixTones(const znmlMixContext& mix, int32_t frames, const float* pitch,
                        int64_t (*sums)[spanFrames]) {
    for (int k = 0; k < 2; ++k) std::memset(sums[k], 0, sizeof(int64_t) * size_t(frames));
    const Levels levels = levelsOf(*this);
    ToneFrames t;
    for (int i = 0; i < toneCount; ++i) {
        znmlToneState& ts = tones[i];
        if (ts.life <= 0) continue;
        const int32_t life = ts.life;
        const double stepTuning = double(ts.step) * tuning;
        bool ended = false;
        t.count = mix.channels == 1 ? walkPosition<1>(ts, stepTuning, pitch, frames, t, ended)
                                    : walkPosition<2>(ts, stepTuning, pitch, frames, t, ended);
        walkEnvelope(ts, t.count, ended, t.envelope);
        // Life falls by one a frame: the frames where it is below the smoothing length end the tone.
        t.smoothFrom = t.count;
        if (ts.voiceFlags & znmlVoiceSmoothEnd)
            t.smoothFrom =
                static_cast<int32_t>(std::clamp<int64_t>(int64_t(life) - mix.smoothing + 1, 0, t.count));
        mixTone(t, levels, *this, mix.channels, life, mix.smoothing, sums);
    }
    return levels == Levels::small;
}

void znmlUnit::renderSpan(const znmlMixContext& mix, int32_t ringPosition, int32_t frames,
                          int64_t (*groupSums)[spanFrames]) {
    // Keys do not depend on the tones: all the span's pitches first.
    float pitch[spanFrames];
    moveKeys(mix, frames, pitch);

    int64_t sums[2][spanFrames];
    const bool fits = mixTones(mix, frames, pitch, sums);

    // The pan ring: each frame's value goes into its slot, and the group takes the value of the slot
    // `delay` frames back. For the span's first `delay` frames that slot holds an earlier span's value
    // (read before this span overwrites it); for the others it is this span's own.
    for (int k = 0; k < 2; ++k) {
        int32_t values[spanFrames];
        // With small levels each tone adds less than 2^25 a frame: no sum needs saturating.
        if (fits)
            for (int32_t f = 0; f < frames; ++f) values[f] = static_cast<int32_t>(sums[k][f]);
        else
            for (int32_t f = 0; f < frames; ++f) values[f] = znmlSat32(sums[k][f]);
        // setPanTime keeps delays within 0..63; the mask is the ring's slot arithmetic.
        const int32_t delay = panDelay[k] & 63;
        const int32_t early = std::min(delay, frames);
        int64_t* groupRow = groupSums[k];
        for (int32_t f = 0; f < early; ++f) groupRow[f] += ring[k][(ringPosition + f - delay) & 63];
        for (int32_t f = early; f < frames; ++f) groupRow[f] += values[f - delay];
        // The span's slots, in at most two runs round the ring.
        const int32_t run = std::min(frames, 64 - ringPosition);
        std::memcpy(ring[k] + ringPosition, values, sizeof(int32_t) * size_t(run));
        std::memcpy(ring[k], values + run, sizeof(int32_t) * size_t(frames - run));
    }
}

void znmlUnit::setPanTime(int32_t value, int32_t rate) {
    // The ring holds 64 slots: no delay may reach past it, whatever the rate.
    auto scaled = [rate](int64_t v) {
        const int64_t d = std::min<int64_t>(v, 63) * 44100 / rate;
        return static_cast<int32_t>(std::min<int64_t>(d, 63));
    };
    if (value >= 64)
        panDelay[0] = scaled(int64_t(value) - 64);
    else
        panDelay[1] = scaled(64 - int64_t(value));
}

// ---- service ----

void znmlService::setUnitWoice(znmlUnit& u, int32_t index) {
    if (index < 0 || index >= woiceCount_) return;
    const znmlWoice* w = woices_[index];
    u.woice = w;
    u.keyNow = u.keyStart = 0x6000;
    u.glideDelta = 0;
    // Both tone states start silent: a woice of one voice must not leave the second one sounding.
    for (auto& ts : u.tones) ts = znmlToneState{};
    u.toneCount = std::min<int32_t>(w->voiceCount, znmlWoice::maxVoices);
    for (int i = 0; i < u.toneCount; ++i) {
        const znmlVoiceUnit& v = w->voices[i];
        const znmlTone& tone = w->tones[i];
        znmlToneState& ts = u.tones[i];
        ts.tone = &tone;
        ts.voiceFlags = v.voiceFlags;
        ts.releaseClocks = znmlTrunc32(double(tone.release) / samplesPerClock_);
        if (v.voiceFlags & znmlVoiceBeatFit) {
            ts.step = static_cast<float>(tone.body * double(tempo_) / (2646000.0 * v.tuning));
        } else {
            int64_t entry = (int64_t(0xA500) - v.basicKey) / 16;
            entry = std::clamp<int64_t>(entry, 0, znmlPulse_Frequency::size - 1);
            ts.step = pitch_->at(static_cast<int>(entry)) * v.tuning;
        }
    }
}

void znmlService::resetUnits() {
    for (int i = 0; i < unitCount_; ++i) {
        znmlUnit& u = *units_[i];
        u.group = 0;
        u.velocity = 104;
        u.volume = 104;
        u.tuning = 1.0f;
        u.glideLength = u.glideCounter = 0;
        u.panVolume[0] = u.panVolume[1] = 64;
        u.panDelay[0] = u.panDelay[1] = 0;
        u.woice = nullptr;
        u.toneCount = 0;
        setUnitWoice(u, 0);
    }
}

void znmlService::clearEffectBuffers() {
    for (int i = 0; i < delayCount_; ++i) {
        delays_[i]->buffers[0].zero();
        delays_[i]->buffers[1].zero();
        delays_[i]->index = 0;
    }
    for (int i = 0; i < unitCount_; ++i) std::memset(units_[i]->ring, 0, sizeof units_[i]->ring);
}

// Sample counts stay within 2^62, so that sums and differences of two of them cannot overflow.
int64_t znmlService::clockToSample(double clocks) const {
    constexpr int64_t limit = int64_t(1) << 62;
    return std::clamp<int64_t>(znmlTrunc64(clocks * double(samplesPerClock_)), -limit, limit);
}

bool znmlService::prepare(const znmlPrepare* p) {
    // Tones, delays and envelopes are made for one rate: they must have been built for this one.
    if (!initialised_ || !loaded_ || !channels_ || !rate_ || !frameBytes_ || tonesRate_ != rate_) {
        stopped_ = true;
        return false;
    }
    int64_t endMeasure = master_->lastMeasure ? master_->lastMeasure : master_->measureCount;
    int64_t repeatMeasure = master_->repeatMeasure;
    float fadeSeconds = 0;
    if (p) {
        if (p->lastMeasure) endMeasure = p->lastMeasure;
        if (p->repeatMeasure) repeatMeasure = p->repeatMeasure;
        loop_ = (p->flags & 1) != 0;
        masterVolume_ = p->masterVolume;
        fadeSeconds = p->fadeInSeconds;
    }
    beatClock_ = master_->beatClock;
    beatNum_ = master_->beatNum;
    tempo_ = master_->tempo;
    clipLimit_ = 32767;
    ringPosition_ = 0;
    // Held as a float, and events land where that value puts them: at tempos such as 130 it lies a
    // little above the exact quotient. Products and quotients with it are taken in double.
    samplesPerClock_ = static_cast<float>(double(rate_) * 60.0 / (double(tempo_) * beatClock_));
    rateFactor_ = static_cast<float>(44100.0 / rate_);
    const double measureClocks = double(beatNum_) * beatClock_;
    endSample_ = clockToSample(double(endMeasure) * measureClocks);
    repeatSample_ = clockToSample(double(repeatMeasure) * measureClocks);
    if (p && p->startFraction != 0)
        startSample_ = znmlTrunc64(double(totalSamples()) * p->startFraction);
    else if (p && p->startSample)
        startSample_ = p->startSample;
    else
        startSample_ = clockToSample(double(p ? p->startMeasure : 0) * measureClocks);
    position_ = startSample_;
    smoothing_ = rate_ / 250;
    fadeDirection_ = 0;
    fadeCounter_ = 0;
    fadeLength_ = 0;
    if (fadeSeconds > 0) {
        fadeLength_ = znmlTrunc32(double(rate_) * fadeSeconds) >> 8;
        // A fade shorter than 256 samples is no fade.
        if (fadeLength_ > 0) fadeDirection_ = 1;
    }
    clearEffectBuffers();
    currentEvent_ = events_->head();
    resetUnits();
    stopped_ = false;
    return true;
}

void znmlService::fadeOut(float seconds) {
    if (!initialised_ || !(seconds > 0)) return;
    fadeDirection_ = -1;
    fadeLength_ = znmlTrunc32(double(rate_) * seconds) >> 8;
    // A length of 0 leaves the counter at 0: the next frame ends playback.
    fadeCounter_ = fadeLength_ << 8;
}

void znmlService::applyEvent(const znmlEvent& e, int64_t clock) {
    if (e.unit >= unitCount_) return;
    znmlUnit& u = *units_[e.unit];
    switch (e.kind) {
    case znmlEventNoteOn: {
        const int64_t endClock = int64_t(e.clock) + e.value;
        const int64_t on = clockToSample(double(endClock - clock));
        if (on <= 0) {
            for (auto& ts : u.tones) ts.life = 0;
            break;
        }
        u.keyStart += u.glideDelta;
        u.keyNow = u.keyStart;
        u.glideDelta = 0;
        for (int i = 0; i < u.toneCount; ++i) {
            const znmlTone& tone = u.woice->tones[i];
            znmlToneState& ts = u.tones[i];
            // A tone without body frames never sounds.
            if (tone.body <= 0 || tone.samples.empty()) {
                ts.life = 0;
                continue;
            }
            int64_t life = on;
            if (tone.release > 0) {
                const int64_t limit = endClock + ts.releaseClocks;
                int64_t until = endSample_ - clockToSample(double(clock));
                for (int32_t j = e.next; j != znmlEvelist::none; j = events_->at(j).next) {
                    const znmlEvent& n = events_->at(j);
                    if (n.clock > limit) break;
                    if (n.kind == znmlEventNoteOn && n.unit == e.unit) {
                        until = clockToSample(double(int64_t(n.clock) - clock));
                        break;
                    }
                }
                life = std::min<int64_t>(tone.release + on, until);
            }
            if (life > 0) {
                ts.life = znmlSat32(life);
                ts.onCount = znmlSat32(on);
                ts.position = 0;
                ts.envelopeCounter = 0;
                ts.envelopeVolume = ts.releaseStart = tone.envelope.empty() ? 128 : 0;
            }
        }
        break;
    }
    case znmlEventKey:
        u.keyStart = u.keyNow;
        u.glideDelta = int64_t(e.value) - u.keyNow;
        u.glideCounter = 0;
        break;
    case znmlEventPanVolume:
        u.panVolume[0] = u.panVolume[1] = 64;
        if (channels_ == 2) {
            if (e.value < 64)
                u.panVolume[1] = e.value;
            else
                u.panVolume[0] = znmlSat32(128 - int64_t(e.value));
        }
        break;
    case znmlEventVelocity:
        u.velocity = e.value;
        break;
    case znmlEventVolume:
        u.volume = e.value;
        break;
    case znmlEventPortamento:
        u.glideLength = znmlTrunc32(double(e.value) * samplesPerClock_);
        break;
    case znmlEventWoice:
        setUnitWoice(u, e.value);
        break;
    case znmlEventGroup:
        // Groups index the group sums; another value leaves the group as it is.
        if (e.value >= 0 && e.value < groupCount) u.group = e.value;
        break;
    case znmlEventTuning:
        std::memcpy(&u.tuning, &e.value, 4);
        break;
    case znmlEventPanTime:
        u.panDelay[0] = u.panDelay[1] = 0;
        if (channels_ == 2) u.setPanTime(e.value, rate_);
        break;
    default:
        break;
    }
}

int64_t znmlService::clockAt(int64_t sample) const {
    return znmlTrunc64(double(sample) / samplesPerClock_);
}

// Frames from the position on (at most `frames`) that can be rendered as one span: no event falls due
// after its first frame, and the end and the end of a fade-out can only come with its last.
int32_t znmlService::spanLength(int32_t frames) const {
    int32_t n = std::min(frames, znmlUnit::spanFrames);
    // The frame that reaches the end sample ends the span (with a position past it, the first).
    if (position_ >= endSample_)
        n = 1;
    else if (position_ > endSample_ - n)
        n = static_cast<int32_t>(endSample_ - position_);
    // A fade-out ends playback with the frame that finds its counter at 0.
    if (fadeDirection_ < 0)
        n = static_cast<int32_t>(std::min<int64_t>(n, std::max(fadeCounter_, 0) + int64_t(1)));
    if (currentEvent_ != znmlEvelist::none) {
        const int32_t next = events_->at(currentEvent_).clock;
        for (int32_t f = 1; f < n; ++f)
            if (clockAt(position_ + f) >= next) {
                n = f;
                break;
            }
    }
    return n;
}

// Turns the span's group sums into output frames through overdrives, delays, fade and master volume;
// false when a fade-out has run down with the last frame.
bool znmlService::outputSpan(int32_t* out, int32_t frames) {
    const auto* sums = reinterpret_cast<const int64_t(*)[2][znmlUnit::spanFrames]>(groupSums_);
    for (int32_t f = 0; f < frames; ++f) {
        for (int k = 0; k < channels_; ++k) {
            int64_t groups[groupCount];
            for (int g = 0; g < groupCount; ++g) groups[g] = sums[g][k][f];
            for (int i = 0; i < overDriveCount_; ++i) {
                const znmlOverDrive& od = *overDrives_[i];
                if (!od.on) continue;
                int64_t v = std::clamp<int64_t>(groups[od.group], -od.clip, od.clip);
                groups[od.group] = znmlTrunc64(double(v) * od.amplification);
            }
            for (int i = 0; i < delayCount_; ++i) {
                znmlDelay& d = *delays_[i];
                if (!d.length) continue;
                int32_t& slot = d.buffers[k][d.index];
                groups[d.group] += int64_t(slot) * d.rateInt / 100;
                groups[d.group] = znmlSat32(groups[d.group]);
                slot = static_cast<int32_t>(groups[d.group]);
            }
            int64_t sample = 0;
            for (int g = 0; g < groupCount; ++g) sample += groups[g];
            if (fadeDirection_ != 0)
                sample = fadeLength_ > 0 ? znmlSat32(sample) * int64_t(fadeCounter_ >> 8) / fadeLength_ : 0;
            double scaled = double(sample) * masterVolume_;
            if (!(scaled == scaled)) scaled = 0;
            scaled = std::clamp(scaled, double(-clipLimit_), double(clipLimit_));
            out[f * channels_ + k] = static_cast<int32_t>(scaled);
        }

        for (int i = 0; i < delayCount_; ++i) {
            znmlDelay& d = *delays_[i];
            if (d.length && ++d.index >= d.length) d.index = 0;
        }

        if (fadeDirection_ < 0) {
            if (fadeCounter_ <= 0) return false;
            --fadeCounter_;
        } else if (fadeDirection_ > 0) {
            if (++fadeCounter_ >= (fadeLength_ << 8)) fadeDirection_ = 0;
        }
    }
    return true;
}

// A span takes each frame's steps in the same order as frames one by one would: envelopes, due
// events, mixing into the pan rings, groups and effects, then keys and tones move on. Only the
// first frame can have events, so every unit renders its whole span in one loop.
int32_t znmlService::renderSpan(int32_t* out, int32_t frames, bool& more) {
    more = false;
    if (!initialised_ || frames <= 0) return 0;
    for (int i = 0; i < unitCount_; ++i) units_[i]->stepEnvelope();

    const int64_t clock = clockAt(position_);
    while (currentEvent_ != znmlEvelist::none) {
        const znmlEvent& e = events_->at(currentEvent_);
        if (e.clock > clock) break;
        applyEvent(e, clock);
        currentEvent_ = e.next;
    }

    const int32_t n = spanLength(frames);
    auto* sums = reinterpret_cast<int64_t(*)[2][znmlUnit::spanFrames]>(groupSums_);
    std::memset(groupSums_, 0, sizeof(int64_t) * groupSumCount);
    const znmlMixContext mix{channels_, smoothing_, rateFactor_, pitch_};
    for (int i = 0; i < unitCount_; ++i) units_[i]->renderSpan(mix, ringPosition_, n, sums[units_[i]->group]);
    const bool faded = !outputSpan(out, n);

    position_ += n;
    ringPosition_ = (ringPosition_ + n) & 63;
    if (faded) return n;
    more = true;
    if (position_ < endSample_) return n;
    // A repeat point at or past the end has nothing to loop over: the song ends there.
    if (!loop_ || repeatSample_ >= endSample_) {
        more = false;
        return n;
    }
    position_ = repeatSample_;
    currentEvent_ = events_->head();
    resetUnits();
    return n;
}

bool znmlService::renderFrame(int32_t* out) {
    bool more = false;
    return renderSpan(out, 1, more) == 1 && more;
}

bool znmlService::render(void* destination, int32_t bytes) {
    if (!initialised_ || !loaded_ || stopped_ || !frameBytes_ || bytes < 0 || bytes % frameBytes_ != 0)
        return false;
    if (!destination && bytes) return false;
    auto* out = static_cast<int16_t*>(destination);
    const int32_t frames = bytes / frameBytes_;
    int32_t span[znmlUnit::spanFrames * 2];
    for (int32_t f = 0; f < frames;) {
        bool more = false;
        const int32_t n = renderSpan(span, std::min(frames - f, znmlUnit::spanFrames), more);
        for (int32_t i = 0; i < n * channels_; ++i) out[f * channels_ + i] = static_cast<int16_t>(span[i]);
        f += n;
        if (!more) {
            stopped_ = true;
            std::memset(out + f * channels_, 0, size_t(frames - f) * frameBytes_);
            break;
        }
    }
    return true;
}
