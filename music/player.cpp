// The player: walks the event list in step with the sample position, mixes every unit's tones,
// sums the groups through overdrives and delays, applies fade and master volume.

#include "music/service.h"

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
    int64_t budget = znmlMaxProjectToneFrames;
    for (int i = 0; i < woiceCount_; ++i) {
        int code = woices_[i]->buildTones(noiseBuilder_, budget);
        if (code == znmlOk) code = woices_[i]->buildEnvelopes(rate_);
        if (code != znmlOk) return code;
    }
    tonesRate_ = rate_;
    return znmlOk;
}

// ---- units ----

void znmlUnit::stepEnvelope() {
    for (int i = 0; i < toneCount; ++i) {
        znmlToneState& ts = tones[i];
        const znmlTone& tone = *ts.tone;
        if (ts.life <= 0 || !tone.envelopeLength) continue;
        if (ts.onCount > 0) {
            if (ts.envelopeCounter < tone.envelopeLength)
                ts.envelopeVolume = tone.envelope[ts.envelopeCounter++];
        } else {
            ts.envelopeVolume =
                ts.envelopeCounter < tone.release
                    ? static_cast<int32_t>(ts.releaseStart -
                                           int64_t(ts.releaseStart) * ts.envelopeCounter / tone.release)
                    : 0;
            if (ts.envelopeCounter < INT32_MAX) ++ts.envelopeCounter;
        }
    }
}

namespace {
// Within this bound velocity, volume and pan volume cannot overflow the 64-bit chain, so the
// saturating steps are not needed.
constexpr int32_t plainBound = 4096;
bool plain(int32_t v) {
    return v >= -plainBound && v <= plainBound;
}

inline int64_t scaleSaturating(int64_t s, int32_t velocity, int32_t volume, int32_t pan) {
    // Every step is saturated to 32 bits so that no stored value can overflow the next.
    int64_t e = znmlSat32(s * velocity / 128);
    e = znmlSat32(e * volume / 128);
    return znmlSat32(e * pan / 64);
}
} // namespace

void znmlUnit::mixTones(int32_t ringPosition, int32_t channels, int32_t smoothing) {
    int64_t sum[2] = {0, 0};
    const bool fast = plain(velocity) && plain(volume) && plain(panVolume[0]) && plain(panVolume[1]);
    for (int i = 0; i < toneCount; ++i) {
        const znmlToneState& ts = tones[i];
        if (ts.life <= 0) continue;
        const znmlTone& tone = *ts.tone;
        const int64_t frame = static_cast<int64_t>(ts.position);
        if (frame < 0 || size_t(frame) * 2 + 1 >= tone.samples.size()) continue;
        int64_t s[2] = {tone.samples[size_t(frame) * 2], tone.samples[size_t(frame) * 2 + 1]};
        if (channels == 1) s[0] = s[1] = (s[0] + s[1]) / 2;
        const bool smooth = (ts.voiceFlags & znmlVoiceSmoothEnd) && ts.life < smoothing;
        const bool envelope = tone.envelopeLength != 0;
        for (int k = 0; k < channels; ++k) {
            int64_t e = fast ? s[k] * velocity / 128 * volume / 128 * panVolume[k] / 64
                             : scaleSaturating(s[k], velocity, volume, panVolume[k]);
            if (envelope) e = e * ts.envelopeVolume / 128;
            if (smooth) e = ts.life * e / smoothing;
            sum[k] += e;
        }
    }
    ring[0][ringPosition] = znmlSat32(sum[0]);
    ring[1][ringPosition] = znmlSat32(sum[1]);
}

void znmlUnit::advanceTones(float pitch) {
    for (int i = 0; i < toneCount; ++i) {
        znmlToneState& ts = tones[i];
        if (ts.life <= 0) continue;
        --ts.life;
        if (ts.life <= 0) continue;
        --ts.onCount;
        const znmlTone& tone = *ts.tone;
        ts.position += double(ts.step) * tuning * pitch;
        // Bad tunings make positions no sample can be read at: the tone ends.
        if (!(ts.position >= 0 && ts.position < 1e300)) {
            ts.life = 0;
            continue;
        }
        if (ts.position >= tone.body) {
            if (ts.voiceFlags & znmlVoiceLoop) {
                ts.position -= tone.body;
                if (ts.position >= tone.body) ts.position = 0;
            } else {
                ts.life = 0;
                continue;
            }
        }
        if (ts.onCount == 0 && tone.envelopeLength) {
            ts.releaseStart = ts.envelopeVolume;
            ts.envelopeCounter = 0;
        }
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
        ts.releaseClocks = znmlTrunc32(tone.release / samplesPerClock_);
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
    return std::clamp<int64_t>(znmlTrunc64(clocks * samplesPerClock_), -limit, limit);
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
    samplesPerClock_ = double(rate_) * 60.0 / (double(tempo_) * beatClock_);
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
        u.glideLength = znmlTrunc32(e.value * samplesPerClock_);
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

bool znmlService::renderFrame(int32_t* out) {
    if (!initialised_) return false;
    for (int i = 0; i < unitCount_; ++i) units_[i]->stepEnvelope();

    const int64_t clock = znmlTrunc64(double(position_) / samplesPerClock_);
    while (currentEvent_ != znmlEvelist::none) {
        const znmlEvent& e = events_->at(currentEvent_);
        if (e.clock > clock) break;
        applyEvent(e, clock);
        currentEvent_ = e.next;
    }

    for (int i = 0; i < unitCount_; ++i) units_[i]->mixTones(ringPosition_, channels_, smoothing_);

    for (int k = 0; k < channels_; ++k) {
        int64_t* groups = groupSums_;
        for (int g = 0; g < groupCount; ++g) groups[g] = 0;
        for (int i = 0; i < unitCount_; ++i) {
            const znmlUnit& u = *units_[i];
            groups[u.group] += u.ring[k][(ringPosition_ - u.panDelay[k]) & 63];
        }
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
        out[k] = static_cast<int32_t>(scaled);
    }

    ++position_;
    ringPosition_ = (ringPosition_ + 1) & 63;

    for (int i = 0; i < unitCount_; ++i) {
        znmlUnit& u = *units_[i];
        if (u.glideLength > 0 && u.glideDelta != 0) {
            if (u.glideCounter < u.glideLength) {
                ++u.glideCounter;
                u.keyNow = znmlTrunc64(double(u.glideCounter) * double(u.glideDelta) / u.glideLength +
                                       double(u.keyStart));
            }
            if (u.glideCounter >= u.glideLength) {
                u.keyStart += u.glideDelta;
                u.glideDelta = 0;
                u.keyNow = u.keyStart;
            }
        } else {
            u.keyNow = u.keyStart + u.glideDelta;
        }
        u.advanceTones(pitch_->forKey(u.keyNow) * rateFactor_);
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

    if (position_ < endSample_) return true;
    if (!loop_) return false;
    position_ = repeatSample_;
    currentEvent_ = events_->head();
    resetUnits();
    return true;
}

bool znmlService::render(void* destination, int32_t bytes) {
    if (!initialised_ || !loaded_ || stopped_ || !frameBytes_ || bytes < 0 || bytes % frameBytes_ != 0)
        return false;
    if (!destination && bytes) return false;
    auto* out = static_cast<int16_t*>(destination);
    const int32_t frames = bytes / frameBytes_;
    for (int32_t f = 0; f < frames; ++f) {
        int32_t v[2] = {0, 0};
        const bool more = renderFrame(v);
        for (int k = 0; k < channels_; ++k) out[f * channels_ + k] = static_cast<int16_t>(v[k]);
        if (!more) {
            stopped_ = true;
            std::memset(out + (f + 1) * channels_, 0, size_t(frames - f - 1) * frameBytes_);
            break;
        }
    }
    return true;
}
