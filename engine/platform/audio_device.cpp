/*
 * Opens one shared SDL output device and mixes the attached sources into it. On SDL's audio thread
 * the callback clears a 32-bit sum, lets each source in the table add to it and clamps the result
 * into the 16-bit stream. Attach and detach take stateMutex first and the device lock second; the
 * callback itself does not take the mutex. Sources can attach only while the device is open, and
 * the last close empties the table.
 */
#include "engine/platform/audio_device.h"

#include "engine/data/log.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

std::mutex stateMutex; // open count and the source table's writers
int openCount = 0;
std::atomic<uint32_t> deviceId{0};
std::atomic<uint64_t> callbackCount{0};
zniAudioSource* sources[audioMaxSources] = {};
int32_t sum[audioDeviceFrames * audioChannels];

// SDL gives the length in bytes, 4 to a stereo frame. The sum holds 1024 frames, so a longer
// request is mixed in pieces: 10000 bytes are 2500 frames, done as 1024, 1024 and 452.
void deviceCallback(void*, Uint8* stream, int length) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int32_t frames = length / static_cast<int32_t>(sizeof(int16_t) * audioChannels);
    while (frames > 0) {
        const int32_t n = frames < audioDeviceFrames ? frames : audioDeviceFrames;
        std::memset(sum, 0, sizeof(int32_t) * audioChannels * n);
        for (zniAudioSource* s : sources)
            if (s) s->mixInto(sum, n);
        audioClampInto(out, sum, n * audioChannels);
        out += n * audioChannels;
        frames -= n;
    }
    callbackCount.fetch_add(1);
}

SDL_AudioDeviceID openDevice() {
    SDL_AudioSpec want{};
    want.freq = audioRate;
    want.format = AUDIO_S16SYS;
    want.channels = audioChannels;
    want.samples = audioDeviceFrames;
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    // The last 0 allows no format changes: SDL converts for the hardware itself, so the callback
    // can count on the wanted format.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

} // namespace

void audioClampInto(int16_t* out, const int32_t* in, int32_t values) {
    for (int32_t i = 0; i < values; ++i) {
        // 30000 + 10000 from two sources gives 32767 here, where a plain cast would wrap to
        // -25536.
        const int32_t v = in[i];
        out[i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
}

znAudioOpen audioDeviceOpen() {
    std::lock_guard<std::mutex> hold(stateMutex);
    if (openCount > 0) {
        ++openCount;
        return znAudioOpen::ok;
    }
    bool fellBack = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrintf("snd-dev:no device (%s), dummy driver", SDL_GetError());
        // The override priority beats a driver named in the environment; the reset after the retry
        // lets a later open try the real driver again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const int r = SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (r != 0) return znAudioOpen::noSubsystem;
        fellBack = true;
    }
    SDL_AudioDeviceID id = openDevice();
    if (!id && !fellBack) {
        // A driver that loads but has no device to open (ALSA with no sound card).
        logPrintf("snd-dev:no device (%s), dummy driver", SDL_GetError());
        if (SDL_AudioInit("dummy") == 0) id = openDevice();
    }
    if (!id) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return znAudioOpen::noDevice;
    }
    // SDL opens a device paused, so the counter and id are in place before the first callback.
    callbackCount.store(0);
    deviceId.store(id);
    openCount = 1;
    logPrintf("snd-dev:%s", SDL_GetCurrentAudioDriver());
    SDL_PauseAudioDevice(id, 0);
    return znAudioOpen::ok;
}

void audioDeviceClose() {
    std::lock_guard<std::mutex> hold(stateMutex);
    if (openCount == 0 || --openCount > 0) return;
    const SDL_AudioDeviceID id = deviceId.exchange(0);
    SDL_CloseAudioDevice(id);
    for (zniAudioSource*& s : sources) s = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool audioDeviceIsOpen() {
    return deviceId.load() != 0;
}

const char* audioDeviceDriver() {
    if (!audioDeviceIsOpen()) return "";
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

uint64_t audioDeviceCallbacks() {
    return callbackCount.load();
}

void audioDeviceSetPaused(bool paused) {
    std::lock_guard<std::mutex> hold(stateMutex);
    if (const SDL_AudioDeviceID id = deviceId.load()) SDL_PauseAudioDevice(id, paused ? 1 : 0);
}

bool audioDeviceAttach(zniAudioSource* source) {
    std::lock_guard<std::mutex> hold(stateMutex);
    if (!source || openCount == 0) return false;
    znAudioDeviceGuard device;
    // A source already in the table is not entered twice, or each callback would mix it twice.
    for (zniAudioSource* s : sources)
        if (s == source) return true;
    for (zniAudioSource*& s : sources)
        if (!s) {
            s = source;
            return true;
        }
    return false;
}

void audioDeviceDetach(zniAudioSource* source) {
    std::lock_guard<std::mutex> hold(stateMutex);
    znAudioDeviceGuard device;
    for (zniAudioSource*& s : sources)
        if (s == source) s = nullptr;
}

// The id is kept so that the destructor unlocks the very device locked here.
znAudioDeviceGuard::znAudioDeviceGuard() : id_(deviceId.load()) {
    if (id_) SDL_LockAudioDevice(id_);
}

znAudioDeviceGuard::~znAudioDeviceGuard() {
    if (id_) SDL_UnlockAudioDevice(id_);
}
