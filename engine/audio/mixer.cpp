/*
 * Voices are resampled, scaled and summed in 32 bits, then clamped to 16-bit output. The mixer
 * keeps its voices in a doubly linked list and walks it for each block, either through mixInto or
 * through render, which feeds mixInto piece by piece. Voice setters, list changes and render share
 * one device lock, while mix, mixInto and unlink take none themselves and rely on the caller
 * holding it. A voice needs both a submitted buffer and a start before it sounds, in either order.
 */
#include "engine/audio/mixer.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float minRatio = 1.0f / 1024.0f;
constexpr float maxRatioLimit = 1024.0f;

} // namespace

// ---- znMixVoice

znMixVoice::~znMixVoice() {
    if (!mixer_) return;
    znAudioDeviceGuard device;
    mixer_->unlink(this);
}

void znMixVoice::updateStep() {
    // The step is the ratio of source rate to output rate in 32.32: 22050 Hz at ratio 1 gives 0.5,
    // stored as 2147483648. The floor of 1 keeps the position moving.
    const double s = static_cast<double>(rate_) * ratio_ / audioRate;
    step_ = static_cast<uint64_t>(s * 4294967296.0);
    if (step_ == 0) step_ = 1;
}

bool znMixVoice::submit(const int16_t* samples, int32_t frames, int32_t loopCount) {
    if (!samples || frames <= 0 || loopCount < 0 || loopCount > mixLoopEndless) return false;
    znAudioDeviceGuard device;
    if (samples_) return false; // one buffer at a time: flush first
    samples_ = samples;
    frames_ = frames;
    loopsLeft_ = loopCount;
    position_ = 0;
    return true;
}

bool znMixVoice::start() {
    znAudioDeviceGuard device;
    started_ = true;
    return true;
}

bool znMixVoice::stop() {
    znAudioDeviceGuard device;
    started_ = false;
    return true;
}

bool znMixVoice::flush() {
    znAudioDeviceGuard device;
    // started_ is left alone, so a voice flushed while started plays the next submitted buffer
    // without another start.
    samples_ = nullptr;
    frames_ = 0;
    loopsLeft_ = 0;
    position_ = 0;
    return true;
}

bool znMixVoice::exitLoop() {
    znAudioDeviceGuard device;
    // Only the count changes. mix carries on from the same position and ends the buffer when this
    // pass runs out.
    loopsLeft_ = 0;
    return true;
}

bool znMixVoice::setVolume(float volume) {
    // NaN would slip through both limits below, since comparisons with it are false.
    if (std::isnan(volume)) return false;
    if (volume > mixMaxVolume) volume = mixMaxVolume;
    if (volume < -mixMaxVolume) volume = -mixMaxVolume;
    znAudioDeviceGuard device;
    volume_ = volume;
    // 0.5 becomes 32768. The limit of 256 becomes 16777216, which still fits 32 bits; a negative
    // volume inverts the wave.
    gain_ = static_cast<int32_t>(std::lround(volume * 65536.0f));
    return true;
}

bool znMixVoice::setFrequencyRatio(float ratio) {
    if (std::isnan(ratio)) return false;
    if (ratio < minRatio) ratio = minRatio;
    if (ratio > maxRatio_) ratio = maxRatio_;
    znAudioDeviceGuard device;
    ratio_ = ratio;
    updateStep();
    return true;
}

bool znMixVoice::isPlaying() const {
    znAudioDeviceGuard device;
    return started_ && samples_;
}

bool znMixVoice::hasBuffer() const {
    znAudioDeviceGuard device;
    return samples_ != nullptr;
}

int32_t znMixVoice::loopsLeft() const {
    znAudioDeviceGuard device;
    return loopsLeft_;
}

void znMixVoice::mix(int32_t* sum, int32_t frames) {
    if (!started_ || !samples_) return;
    const uint64_t end = static_cast<uint64_t>(frames_) << 32;
    const int16_t* s = samples_;
    for (int32_t f = 0; f < frames; ++f) {
        // The end is noticed only when a further output frame is wanted, so a buffer rendered
        // exactly to its last frame is still held until the next call.
        if (position_ >= end) {
            if (loopsLeft_ == 0) { // the last pass is over: the buffer is done
                samples_ = nullptr;
                frames_ = 0;
                position_ = 0;
                return;
            }
            if (loopsLeft_ != mixLoopEndless) --loopsLeft_;
            // The remainder keeps the overshoot, so pitch stays even across the seam: with 3
            // frames and a step of 2, positions run 0, 2, then 4 wraps to 1.
            position_ %= end;
        }
        const int32_t i = static_cast<int32_t>(position_ >> 32);
        // The top 16 bits of the fraction are enough for blending. They are 64-bit because a
        // sample difference of 65535 times the fraction overflows 32 bits.
        const int64_t frac = static_cast<int64_t>((position_ >> 16) & 0xFFFF);
        int32_t n = i + 1;
        if (n >= frames_) n = loopsLeft_ != 0 ? 0 : i; // a loop blends into its start
        int32_t l, r;
        if (channels_ == 1) {
            const int32_t a = s[i], b = s[n];
            l = r = a + static_cast<int32_t>(((b - a) * frac) >> 16);
        } else {
            const int32_t al = s[2 * i], bl = s[2 * n], ar = s[2 * i + 1], br = s[2 * n + 1];
            l = al + static_cast<int32_t>(((bl - al) * frac) >> 16);
            r = ar + static_cast<int32_t>(((br - ar) * frac) >> 16);
        }
        sum[2 * f] += static_cast<int32_t>((static_cast<int64_t>(l) * gain_) >> 16);
        sum[2 * f + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gain_) >> 16);
        position_ += step_;
    }
}

// ---- znMixer

znMixer::~znMixer() {
    // Leaving the device comes first, so it has stopped calling mixInto before the list is taken
    // apart.
    detach();
    znAudioDeviceGuard device;
    while (first_) {
        znMixVoice* v = first_;
        first_ = v->next_;
        // Voices are not deleted here; their holders still own them. A null mixer_ makes a later
        // voice destructor return at once.
        v->mixer_ = nullptr;
        v->prev_ = v->next_ = nullptr;
    }
}

znMixVoice* znMixer::createVoice(int32_t channels, int32_t rate, float maxFrequencyRatio) {
    if (channels != 1 && channels != 2) return nullptr;
    if (rate < 1000 || rate > 200000) return nullptr;
    if (std::isnan(maxFrequencyRatio) || maxFrequencyRatio < minRatio || maxFrequencyRatio > maxRatioLimit)
        return nullptr;
    znMixVoice* v = new (std::nothrow) znMixVoice;
    if (!v) return nullptr;
    v->channels_ = channels;
    v->rate_ = rate;
    v->maxRatio_ = maxFrequencyRatio;
    v->ratio_ = 1.0f;
    v->updateStep();
    v->mixer_ = this;
    znAudioDeviceGuard device;
    // The voice is fully set up before it is linked, because from here on a mixing pass can reach
    // it.
    v->next_ = first_;
    if (first_) first_->prev_ = v;
    first_ = v;
    return v;
}

void znMixer::unlink(znMixVoice* v) {
    // No previous voice means this one is the head, so first_ has to move on.
    if (v->prev_)
        v->prev_->next_ = v->next_;
    else
        first_ = v->next_;
    if (v->next_) v->next_->prev_ = v->prev_;
    v->prev_ = v->next_ = nullptr;
    v->mixer_ = nullptr;
}

bool znMixer::attach() {
    if (attached_) return true;
    // A failed attach leaves attached_ false, so it can be tried again and detach does nothing.
    attached_ = audioDeviceAttach(this);
    return attached_;
}

void znMixer::detach() {
    if (!attached_) return;
    audioDeviceDetach(this);
    attached_ = false;
}

void znMixer::mixInto(int32_t* sum, int32_t frames) {
    for (znMixVoice* v = first_; v; v = v->next_) v->mix(sum, frames);
}

void znMixer::render(int16_t* out, int32_t frames) {
    int32_t sum[audioDeviceFrames * audioChannels];
    // Held across all pieces, so a voice change from another thread lands before or after the
    // whole render, not between two pieces.
    znAudioDeviceGuard device;
    while (frames > 0) {
        // The sum buffer on the stack holds one device block, so longer requests are split; voices
        // carry their positions from piece to piece.
        const int32_t n = frames < audioDeviceFrames ? frames : audioDeviceFrames;
        std::memset(sum, 0, sizeof(int32_t) * audioChannels * n);
        mixInto(sum, n);
        audioClampInto(out, sum, n * audioChannels);
        out += n * audioChannels;
        frames -= n;
    }
}

int32_t znMixer::voiceCount() const {
    znAudioDeviceGuard device;
    int32_t n = 0;
    for (const znMixVoice* v = first_; v; v = v->next_) ++n;
    return n;
}
