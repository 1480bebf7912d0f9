#pragma once
// The program's one sound output: an SDL2 audio device at signed 16-bit stereo 44100 Hz, never
// another format. Every source (the effect mixer, the music's buffer queue) adds its frames into a
// 32-bit sum on the device thread; the sum is clamped to 16 bits once.
//
// The device is counted: the first open opens it, the last close closes it. When no real device
// opens, SDL's dummy driver takes its place so that the game runs on, silent.

#include <cstdint>

constexpr int32_t audioRate = 44100;
constexpr int32_t audioChannels = 2;
constexpr int32_t audioDeviceFrames = 1024; // frames per device callback
constexpr int32_t audioMaxSources = 8;

class zniAudioSource {
public:
    virtual ~zniAudioSource() = default;
    // Adds `frames` stereo frames into `sum` (2 x frames values). Runs on the device thread with
    // the device lock held.
    virtual void mixInto(int32_t* sum, int32_t frames) = 0;
};

enum class znAudioOpen { ok, noSubsystem, noDevice };

znAudioOpen audioDeviceOpen();
void audioDeviceClose();
bool audioDeviceIsOpen();
// The SDL driver in use ("disk", "dummy", "alsa", ...), or "" when closed.
const char* audioDeviceDriver();
// Callbacks served since the device opened; tests wait on it instead of on time.
uint64_t audioDeviceCallbacks();

// Stops or resumes the device's callbacks while it stays open: tests stop the device underneath
// its sources.
void audioDeviceSetPaused(bool paused);

// Sources join and leave under the device lock, so a source that has left is never called again.
bool audioDeviceAttach(zniAudioSource* source);
void audioDeviceDetach(zniAudioSource* source);

// Holds the device lock (a no-op while no device is open): the device thread is outside every
// source's mixInto while it is held.
class znAudioDeviceGuard {
public:
    znAudioDeviceGuard();
    ~znAudioDeviceGuard();
    znAudioDeviceGuard(const znAudioDeviceGuard&) = delete;
    znAudioDeviceGuard& operator=(const znAudioDeviceGuard&) = delete;

private:
    uint32_t id_;
};

// 32-bit sums to 16-bit samples, clamped.
void audioClampInto(int16_t* out, const int32_t* sum, int32_t values);
