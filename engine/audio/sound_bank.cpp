/*
 * Turns a WAV, noise or Ogg stream into a playable unit. loadSound has decode pick the reader for
 * the kind, widens 8-bit samples to 16, folds identical stereo to mono and lets the unit copy the
 * result into its store and make a voice on the bank's mixer. Raw blocks change hands along this
 * path, and a step that fails frees what it holds. The bank must be initialised first, because
 * voices need its mixer, and the reader of the kind must be attached.
 */
#include "engine/audio/sound_bank.h"

#include "engine/audio/ogg_reader.h"
#include "engine/audio/wav_reader.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "music/noise.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The longest sound decoded whole (about six minutes at 44100 Hz): an Ogg file whose stated
// length is beyond it is refused instead of being given a buffer of that size.
constexpr int64_t maxSoundFrames = int64_t(1) << 24;
// Frames in the first Ogg buffer, or fewer for a shorter sound: 65536 stereo frames take 262144
// bytes.
constexpr int32_t oggFirstFrames = 1 << 16;

// Makes the new block before freeing the old one, so on failure the caller still owns the old
// buffer with its samples. newFrames must be at least oldFrames, or the copy would run past the
// new block. A null buffer is the first allocation.
bool growBuffer(int16_t*& buffer, int64_t oldFrames, int64_t newFrames, int32_t channels) {
    int16_t* bigger = nullptr;
    if (!zeroAlloc(bigger, static_cast<size_t>(newFrames) * channels * sizeof(int16_t))) return false;
    if (buffer) std::memcpy(bigger, buffer, static_cast<size_t>(oldFrames) * channels * sizeof(int16_t));
    freeAndNull(buffer);
    buffer = bigger;
    return true;
}

// What a decoder gives: interleaved 8- or 16-bit samples in a block of ours.
struct RawSound {
    // Has no destructor to free it: each path must either free the block or pass it on.
    void* data = nullptr;
    int32_t channels = 0, rate = 0, bits = 0, frames = 0;
};

bool decodeWav(znWavReader& wav, znStream& stream, RawSound& out) {
    if (!wav.open(stream, out.channels, out.rate, out.bits, out.frames)) return false;
    const size_t bytes = static_cast<size_t>(out.channels) * (out.bits / 8) * static_cast<size_t>(out.frames);
    if (!zeroAllocBytes(out.data, bytes)) return false;
    int32_t got = 0;
    // Fewer frames than the header announced count as a failure, so no sound ends in a silent
    // remainder of the block.
    if (!wav.readFrames(stream, out.data, out.frames, got) || got != out.frames) {
        freeBytes(out.data);
        return false;
    }
    return true;
}

bool decodeNoise(znmeloNoise& noise, znStream& stream, RawSound& out) {
    void* block = nullptr;
    int32_t bytes = 0;
    if (!noise.build(&stream, &block, &bytes)) return false;
    out.channels = noise.channels;
    out.rate = noise.sampleRate;
    out.bits = noise.bitsPerSample;
    const int32_t frameBytes = out.channels * (out.bits / 8);
    // A trailing part of a frame is dropped: 4003 bytes of 16-bit stereo give 1000 frames. The
    // test on frameBytes also keeps the division from a zero divisor.
    out.frames = frameBytes > 0 && bytes > 0 ? bytes / frameBytes : 0;
    // The library's block is freed by its own rule; the samples move to one of ours.
    const size_t size = static_cast<size_t>(out.frames) * frameBytes;
    const bool ok = zeroAllocBytes(out.data, size); // none: "znMEM-z"
    if (ok) std::memcpy(out.data, block, size);
    std::free(block);
    return ok;
}

// Decodes in steps, the buffer doubling from oggFirstFrames up to the stated length, so that a
// stream that states a longer length than it holds costs about what it really holds.
bool decodeOgg(znOggReader& ogg, znStream& stream, RawSound& out) {
    int64_t total = 0;
    if (!ogg.open(stream, out.channels, out.rate, out.bits, total)) return false;
    // Checked before any sample buffer exists. From here on each way out releases the reader,
    // which closes the stream and lets the reader serve the next load.
    if (out.channels > 2 || total > maxSoundFrames) {
        ogg.release();
        return false;
    }
    int16_t* buffer = nullptr;
    // For a total of 150000 frames the room goes 65536, 131072, 150000: doubled while that stays
    // below the total, then exactly the total.
    int64_t room = total < oggFirstFrames ? total : oggFirstFrames;
    int64_t decoded = 0;
    if (!growBuffer(buffer, 0, room, out.channels)) {
        ogg.release();
        return false;
    }
    while (decoded < total) {
        if (decoded == room) {
            const int64_t bigger = room * 2 < total ? room * 2 : total;
            // Leaves decoded below total, so the check after the loop frees the old buffer and
            // refuses the sound.
            if (!growBuffer(buffer, decoded, bigger, out.channels)) break;
            room = bigger;
        }
        int32_t got = 0;
        if (!ogg.readFrames(buffer + decoded * out.channels, static_cast<int32_t>(room - decoded), got)) {
            decoded = 0;
            break;
        }
        decoded += got;
        // An empty read must end the loop, since decoded would otherwise stand still and the loop
        // never finish.
        if (got == 0 || ogg.atEnd()) break;
    }
    ogg.release();
    if (decoded < total) { // damaged, cut short or out of memory
        freeAndNull(buffer);
        return false;
    }
    out.data = buffer;
    out.frames = static_cast<int32_t>(decoded);
    return true;
}

// Hands 16-bit samples over as they are and widens 8-bit ones; the raw block is the caller's no more.
bool toSixteenBits(RawSound& raw, int16_t*& samples) {
    // No copy for 16 bits: samples takes over the raw block itself. In the other cases the raw
    // block is freed here, also on failure, so the caller has nothing of it to free.
    if (raw.bits == 16) {
        samples = static_cast<int16_t*>(raw.data);
        return true;
    }
    if (raw.bits == 8) {
        const size_t values = static_cast<size_t>(raw.channels) * static_cast<size_t>(raw.frames);
        int16_t* wide = nullptr;
        if (!zeroAlloc(wide, values * sizeof(int16_t))) {
            freeBytes(raw.data);
            return false;
        }
        const uint8_t* narrow = static_cast<const uint8_t*>(raw.data);
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t i = 0; i < values; ++i) wide[i] = static_cast<int16_t>((narrow[i] - 128) * 256);
        freeBytes(raw.data);
        samples = wide;
        return true;
    }
    freeBytes(raw.data);
    return false;
}

// Stereo whose two channels are the same throughout kept as mono: the mixer plays a mono sound
// into both sides alike, so what is heard is the same for half the memory.
void keepOneChannelWhereBothAreTheSame(int16_t* samples, int32_t& channels, int32_t frames) {
    if (channels != 2 || !samples) return;
    // The whole sound is compared before anything moves, because packing overwrites the samples in
    // place; one differing frame leaves it stereo and unchanged.
    for (int32_t f = 0; f < frames; ++f)
        if (samples[2 * f] != samples[2 * f + 1]) return;
    // Going upwards, the write at f never passes the read at 2f: 5 5 7 7 becomes 5 7, with old
    // values behind it. The block keeps its size, and the new channel count makes later code
    // ignore the rest.
    for (int32_t f = 0; f < frames; ++f) samples[f] = samples[2 * f];
    channels = 1;
}

} // namespace

// ---- znPlayPCM

bool znPlayPCM::init() {
    // A second init is refused, not repeated.
    if (initialised_) return false;
    initialised_ = true;
    kind_ = kindPcm;
    return true;
}

bool znPlayPCM::setPcm(int32_t channels, int32_t rate, const int16_t* samples, int32_t frames) {
    // The old samples go before the arguments are checked, so a refused call leaves the store
    // empty, and samples must not point into this store's own block.
    releasePcm();
    if (channels < 1 || frames < 0 || !samples) return false;
    // Worked out in 64 bits because the byte counts are kept in 32: 2^24 stereo frames give
    // 67108864 bytes and fit, while 2^30 mono frames give 2^31 and are refused.
    const int64_t bytes = int64_t(channels) * 2 * frames;
    if (bytes > INT32_MAX) {
        errorSet("** znMEM **");
        return false;
    }
    if (!zeroAlloc(samples_, static_cast<size_t>(bytes))) return false;
    std::memcpy(samples_, samples, static_cast<size_t>(bytes));
    kind_ = kindPcm;
    sourceChannels_ = channels;
    sourceRate_ = rate;
    sourceFrameBytes_ = channels * 2;
    frameCount_ = framesLoaded_ = frames;
    sampleBytes_ = bytesLoaded_ = static_cast<int32_t>(bytes);
    loopStart_ = loopRestart_ = 0;
    loopEnd_ = frames;
    position_ = 0;
    flags_ = 0;
    return true;
}

void znPlayPCM::releasePcm() {
    freeAndNull(samples_);
    frameCount_ = framesLoaded_ = sampleBytes_ = bytesLoaded_ = 0;
    loopEnd_ = 0;
    position_ = 0;
}

// ---- znAudioUnit

znAudioUnit::~znAudioUnit() {
    release();
}

void znAudioUnit::release() {
    // The voice goes first: once it has left the mixer nothing reads the samples any more.
    delete voice_;
    voice_ = nullptr;
    delete store_;
    store_ = nullptr;
    freeAndNull(name_);
}

bool znAudioUnit::createVoice(znMixer* engine, int32_t channels, int32_t rate) {
    // One voice per unit: a second would overwrite the pointer and lose the first.
    if (!engine || voice_) return false;
    voice_ = engine->createVoice(channels, rate, znwXAudio2Bank::maxFrequencyRatio);
    return voice_ != nullptr;
}

bool znAudioUnit::create(znMixer* engine, int32_t channels, int32_t rate, const int16_t* samples,
                         int32_t frames) {
    if (store_ || voice_) return false;
    store_ = new (std::nothrow) znPlayPCM;
    // Store first, voice last. If a step fails, release takes back the earlier ones and the unit
    // is empty again, so create can be retried; a unit already made is refused above without being
    // touched.
    if (!store_ || !store_->init() || !store_->setPcm(channels, rate, samples, frames) ||
        !createVoice(engine, channels, rate)) {
        release();
        return false;
    }
    return true;
}

bool znAudioUnit::play(bool loop) {
    if (!voice_ || !store_ || store_->kind() != znPlayPCM::kindPcm || !store_->samples()) return false;
    // Stop and flush come before submit so that the sound starts over instead of following what an
    // earlier play queued.
    voice_->stop();
    voice_->flush();
    if (!voice_->submit(store_->samples(), store_->frameCount(), loop ? mixLoopEndless : 0)) return false;
    return voice_->start();
}

bool znAudioUnit::setName(const char* name) {
    freeAndNull(name_);
    return strDup(name_, name);
}

// ---- znwXAudio2Bank

bool znwXAudio2Bank::init() {
    if (open_) return false;
    // release undoes whatever part of the start succeeded, which is why startEngine just returns
    // on its errors.
    if (!startEngine() || !zeroAlloc(units_, sizeof(znAudioUnit*) * unitCapacity)) {
        release();
        return false;
    }
    capacity_ = unitCapacity;
    count_ = 0;
    open_ = true;
    return true;
}

bool znwXAudio2Bank::startEngine() {
    switch (audioDeviceOpen()) {
    case znAudioOpen::ok:
        break;
    case znAudioOpen::noSubsystem:
        errorSet("xa-err[cre]");
        return false;
    case znAudioOpen::noDevice:
        errorSet("xa-err[mv]");
        return false;
    }
    // Noted at once, before the mixer is made, so that release closes the device even when a later
    // step fails.
    deviceOpen_ = true;
    mixer_ = new (std::nothrow) znMixer;
    if (!mixer_ || !mixer_->attach()) {
        errorSet("xa-err[mv]");
        return false;
    }
    if (!*audioDeviceDriver()) {
        errorSet("xa-err[dtl]");
        return false;
    }
    logPrintf("xa-ok");
    return true;
}

void znwXAudio2Bank::release() {
    // Taken down in the reverse of the order of use: units with their voices, then the mixer, then
    // the device.
    if (units_) {
        for (int32_t i = 0; i < count_; ++i) delete units_[i];
        freeAndNull(units_);
    }
    count_ = capacity_ = 0;
    delete mixer_; // voices of units still held elsewhere stop mixing
    mixer_ = nullptr;
    if (deviceOpen_) audioDeviceClose();
    deviceOpen_ = false;
    open_ = false;
}

void znwXAudio2Bank::stopAll(bool flush) {
    for (int32_t i = 0; i < count_; ++i) {
        znMixVoice* v = units_[i] ? units_[i]->voice() : nullptr;
        if (!v) continue;
        // With flush the voice stops and drops its queue at once; without it the voice is just
        // told to leave its loop.
        if (flush) {
            v->stop();
            v->flush();
        } else {
            v->exitLoop();
        }
    }
}

bool znwXAudio2Bank::decode(znStream& stream, int32_t kind, int16_t*& samples, int32_t& channels,
                            int32_t& rate, int32_t& frames) {
    RawSound raw;
    bool ok = false;
    switch (kind) {
    case soundWav:
        // A kind whose reader is not attached fails here like a damaged stream, and so does an
        // unknown kind.
        ok = wav_ && decodeWav(*wav_, stream, raw);
        break;
    case soundNoise:
        if (!noise_) logPrintf("se-noise: no noise builder");
        ok = noise_ && decodeNoise(*noise_, stream, raw);
        break;
    case soundOgg:
        ok = ogg_ && decodeOgg(*ogg_, stream, raw);
        break;
    default:
        break;
    }
    // Nothing to free on failure: the decoders and toSixteenBits have already freed their blocks.
    // The out parameters are set on success alone.
    if (!ok || !toSixteenBits(raw, samples)) return false;
    channels = raw.channels;
    rate = raw.rate;
    frames = raw.frames;
    return true;
}

bool znwXAudio2Bank::loadSound(znAudioUnit*& out, znStream& stream, int32_t kind) {
    znAudioUnit* unit = new (std::nothrow) znAudioUnit;
    if (!unit) {
        errorSet("** znMEM **");
        return false;
    }
    int16_t* samples = nullptr;
    int32_t channels = 0, rate = 0, frames = 0;
    bool ok = decode(stream, kind, samples, channels, rate, frames);
    // Before create, so that the stored copy and the voice are both made with the reduced channel
    // count.
    if (ok) keepOneChannelWhereBothAreTheSame(samples, channels, frames);
    if (ok) ok = unit->create(mixer_, channels, rate, samples, frames);
    // The store has its own copy by now, so this block goes whether create succeeded or not.
    freeAndNull(samples);
    // On failure out keeps its earlier value; on success the caller must delete the unit.
    if (!ok) {
        delete unit;
        return false;
    }
    out = unit;
    return true;
}
