#pragma once
// The music's streaming thread: two buffers of 4096 frames alternate on a PCM queue; each one that
// comes back is refilled through the owner's fill function and written again. The thread takes
// the queue's messages (opened, done, closed) and ends on the closed one.
//
// A buffer the queue refuses to take is kept and written again before the next refill, and every
// second while none comes back, so the music never stops for good on a refusal.
//
// Locks: the streamer lock is held for a whole refill (the fill function takes the music's command
// lock inside it). Close clears the open flag under the streamer lock and lets go of it before the
// queue is reset and closed, so that a refill in progress finishes; returned buffers are then only
// counted, and the thread is joined before the buffers are freed.

#include "engine/platform/lock.h"
#include "engine/platform/wave_out.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// The queue under the streamer. The real one is the audio device's; tests put their own here to
// hand buffers back one at a time.
class vqWaveQueue {
public:
    virtual ~vqWaveQueue() = default;
    virtual bool supports(int32_t rate, int32_t channels, int32_t bits) = 0;
    // Posts the opened message; every written buffer comes back once with a done message.
    virtual bool open(int32_t rate, int32_t channels, int32_t bits, znWaveNotify* notify) = 0;
    virtual bool prepare(znWaveHeader* header) = 0;
    virtual bool unprepare(znWaveHeader* header) = 0;
    virtual bool write(znWaveHeader* header) = 0;
    // Returns every queued buffer at once.
    virtual bool reset() = 0;
    // Posts the closed message.
    virtual bool close() = 0;
};

// The audio device's queue.
class vqDeviceWaveQueue : public vqWaveQueue {
public:
    bool supports(int32_t rate, int32_t channels, int32_t bits) override;
    bool open(int32_t rate, int32_t channels, int32_t bits, znWaveNotify* notify) override;
    bool prepare(znWaveHeader* header) override { return out_.prepare(header); }
    bool unprepare(znWaveHeader* header) override { return out_.unprepare(header); }
    bool write(znWaveHeader* header) override { return out_.write(header); }
    bool reset() override { return out_.reset(); }
    bool close() override { return out_.close(); }

private:
    znWaveOut out_;
};

// Fills `length` bytes of `buffer` and sets `written`; false sends silence instead.
using vqWaveFill = bool (*)(void* owner, void* buffer, uint32_t& written, uint32_t length);

class vqWaveOut {
public:
    static constexpr int32_t bufferFrames = 4096;

    // A null queue is the audio device's.
    explicit vqWaveOut(vqWaveQueue* queue = nullptr);
    ~vqWaveOut();
    vqWaveOut(const vqWaveOut&) = delete;
    vqWaveOut& operator=(const vqWaveOut&) = delete;

    // Refused while open, for a format the queue refuses, or without a fill function.
    bool open(int32_t rate, int32_t channels, int32_t bits, vqWaveFill fill, void* owner);
    // Stops the queue and joins the thread, which always ends on the closed message.
    bool close();
    // While paused, returned buffers are refilled with silence without calling the fill function,
    // so the music's position stands still.
    void setPaused(bool paused) { paused_.store(paused); }
    bool paused() const { return paused_.load(); }
    // Waits until no refill is in progress (the streamer lock taken once and let go).
    void sync();

    bool isOpen() const { return open_; }
    // Buffers written back by the thread since open; tests wait on it.
    uint64_t refills() const { return refills_.load(); }

private:
    void threadLoop();
    // Streamer lock held for these three: a returned buffer refilled and sent, a buffer written to
    // the queue (kept aside when refused), the kept ones written again.
    void refill(znWaveHeader& header);
    bool send(znWaveHeader& header);
    void resendStranded();
    void silence(void* data, uint32_t bytes) const;
    void freeBuffers();

    std::unique_ptr<vqDeviceWaveQueue> deviceQueue_;
    vqWaveQueue* queue_ = nullptr;
    bool open_ = false; // written under the lock; the thread reads it under the lock
    std::thread thread_;
    znwLock lock_;
    int32_t channels_ = 2, rate_ = 44100, bits_ = 16;
    std::atomic<bool> paused_{false};
    vqWaveFill fill_ = nullptr;
    void* owner_ = nullptr;
    znWaveHeader headers_[2];
    std::vector<uint8_t> buffers_[2];
    znWaveNotify notify_;
    int32_t returnedAfterStop_ = 0; // the thread's own
    bool stranded_[2] = {};         // under the lock: refilled, refused by the queue, not yet sent
    std::atomic<uint64_t> refills_{0};
};
