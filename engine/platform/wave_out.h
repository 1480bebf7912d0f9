#pragma once
// A queue of PCM buffers played on the audio device, shaped like a wave-out device: open, prepare,
// write, reset, close, with the device's messages (opened, buffer done, closed) posted to the
// thread that streams into it. A buffer is done once its last byte was mixed, or when a reset
// returns it; every written buffer comes back exactly once, in the order written.

#include "engine/platform/audio_device.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

enum : uint32_t {
    waveDone = 0x1,     // played out or returned by a reset
    wavePrepared = 0x2, // ready to be written
    waveInQueue = 0x10, // written and not yet returned
};

struct znWaveHeader {
    void* data = nullptr;
    uint32_t bytes = 0;
    uint32_t flags = 0;
    void* user = nullptr;

    // Owned by the device while queued.
    uint32_t played = 0;
    znWaveHeader* next = nullptr;
};

enum class znWaveMessageKind { opened, done, closed };

struct znWaveMessage {
    znWaveMessageKind kind = znWaveMessageKind::opened;
    znWaveHeader* header = nullptr;
};

// The streaming thread's message queue: any thread posts, the streaming thread takes.
class znWaveNotify {
public:
    void post(const znWaveMessage& message);
    // Waits at most `timeoutMs` for a message; false when none came.
    bool take(znWaveMessage& out, int32_t timeoutMs);
    size_t pending();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<znWaveMessage> messages_;
};

class znWaveOut : public zniAudioSource {
public:
    znWaveOut() = default;
    ~znWaveOut() override;
    znWaveOut(const znWaveOut&) = delete;
    znWaveOut& operator=(const znWaveOut&) = delete;

    // The device plays only 44100 Hz; 1 or 2 channels of 8 or 16 bits are widened as they mix.
    static bool formatSupported(int32_t rate, int32_t channels, int32_t bits);

    bool open(int32_t rate, int32_t channels, int32_t bits, znWaveNotify* notify);
    bool prepare(znWaveHeader* header);
    bool unprepare(znWaveHeader* header); // refused while the buffer is queued
    bool write(znWaveHeader* header);
    // Stops playback and returns every queued buffer, each with its done message.
    bool reset();
    // Refused while buffers are queued (reset first); posts the closed message.
    bool close();

    bool isOpen() const { return open_; }
    void mixInto(int32_t* sum, int32_t frames) override;

private:
    void finish(znWaveHeader* header); // device lock held

    bool open_ = false;
    int32_t channels_ = 2;
    int32_t bits_ = 16;
    znWaveNotify* notify_ = nullptr;
    znWaveHeader* head_ = nullptr;
    znWaveHeader* tail_ = nullptr;
};
