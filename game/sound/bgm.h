#pragma once
// The background music service: pieces load by name from the catalog's group "bgm" on a worker
// (job "bgm-ld") into one music player, which the streaming thread renders in its refills.
//
// Three threads meet here. The main thread makes every request, runs the per-frame update and the
// busy tests. The loader reads into the player only while the output is idle: a job starts from
// loader state 0, which the update enters only when no play is posted and the output is in state
// 0 or 4, and leaves for state 2 whenever it posts a play. The output thread takes the command
// block over under the command lock in each refill. Lock order: streamer lock, then command lock;
// the main thread never holds both.

#include "engine/platform/lock.h"
#include "engine/platform/thread.h"
#include "game/sound/wave_streamer.h"

#include <atomic>
#include <cstdint>
#include <memory>

class znCatalog;
class znStream;
class znmlService;
class vqRecordIo;

// Where the loader finds a piece: the catalog's "bgm"/<name>.zmmop unless a test puts another here.
using vqBgmOpenPiece = bool (*)(void* context, znStream*& out, const char* name);

class vqBgm {
public:
    static constexpr int32_t nameBytes = 16;     // names of at most 15 characters
    static constexpr int32_t slotNameBytes = 65; // the name field of the profile record
    static constexpr int32_t oldSlotNameBytes = 16;

    enum LoaderState : int32_t { loaderIdle = 0, loaderLoading = 1, loaderPlayPosted = 2, loaderFailed = 3 };
    enum OutputState : int32_t { outputIdle = 0, outputPlaying = 1, outputFading = 2, outputFailed = 4 };

    vqBgm();
    ~vqBgm();
    vqBgm(const vqBgm&) = delete;
    vqBgm& operator=(const vqBgm&) = delete;

    // Before init: the queue of the output (null: the audio device) and where pieces come from.
    void setQueue(vqWaveQueue* queue) { queue_ = queue; }
    void setPieceOpener(vqBgmOpenPiece open, void* context);

    // Section "bgm" (volume, channel, bps, sps, all required; 44100 Hz, 1 or 2 channels, 16 bits
    // only), the player and the output; "prep-bgm" on any failure.
    bool init(const znCatalog& catalog);

    // Every request is refused with false while the service is not ready.
    bool isCurrent(const char* name);
    bool isLoadPending() const;
    bool requestName(const char* name);
    bool requestLoad();
    bool requestPlay(float fadeInSeconds, bool loop);
    bool requestStop(float seconds);
    bool setVolume(float volume);
    // The per-frame step; false in the failed state.
    bool update();
    bool isPlayPending();
    bool isBusy();

    // The restart's stop: a 0.1 s fade, the loader collected, then at most 2 s for the output to go
    // idle; an output that never does is set idle ("bgmrst:idle").
    void stopForRestart();
    // Program exit: an immediate stop, then up to five rounds of update ("bgmexit(%d).").
    void shutdown();
    // Collects a running load, closes the output (joining its thread), frees the player.
    void release();

    // The profile record's part: name (65 bytes, or 16 in records of the older tag), resume, volume.
    bool writeSlot(vqRecordIo& io) const;
    bool readSlot(vqRecordIo& io, bool shortName);
    // What readSlot would accept, without taking it.
    static bool checkSlot(vqRecordIo& io, bool shortName);
    // The game-state reset: no piece named, not loaded, not resuming, volume 1.
    void clearSlotState();

    // The window's activation pauses and resumes the output.
    void setPaused(bool paused);

    bool ready() const { return ready_.load(); }
    bool loaded() const { return loaded_; }
    bool resume() const { return resume_; }
    float volumeRequest() const { return volumeRequest_; }
    float configuredVolume() const { return configuredVolume_; }
    const char* requestedName() const { return requestedName_; }
    int32_t loaderState() const { return loaderState_; }
    int32_t outputState(); // under the command lock
    vqWaveOut* output() { return output_.get(); }

private:
    static uint8_t loadJobEntry(void* self);
    bool loadJob();
    static bool sampleCallback(void* owner, void* buffer, uint32_t& written, uint32_t length);
    bool render(void* buffer, uint32_t& written, uint32_t length);
    void startPlay();                 // command lock held
    void startFadeOut(float seconds); // command lock held
    bool collectLoad(double seconds);
    void postStop(float seconds);

    std::atomic<bool> ready_{false};
    const znCatalog* catalog_ = nullptr;
    vqBgmOpenPiece openPiece_ = nullptr;
    void* openContext_ = nullptr;
    int32_t loaderState_ = loaderIdle;
    std::unique_ptr<znwThread> loader_;
    znwLock commandLock_;
    // Under the command lock.
    int32_t command_ = 0; // 0 none, 1 stop, 2 play
    float commandArgument_ = 0;
    bool commandLoop_ = false;
    int32_t commandStartSample_ = 0;
    bool volumeChangePending_ = false;
    float volumeFactor_ = 1.0f;
    int32_t outputState_ = outputIdle;
    // Set by init before the output starts; read by the output thread.
    float configuredVolume_ = 1.0f;
    std::unique_ptr<znmlService> service_;
    vqWaveQueue* queue_ = nullptr;
    std::unique_ptr<vqWaveOut> output_;
    // The main thread's.
    bool playRequest_ = false;
    float playArgument_ = 0;
    bool playLoop_ = false;
    bool loadRequest_ = false;
    bool loading_ = false;
    char loadingName_[nameBytes] = {};
    char requestedName_[nameBytes] = {};
    bool loaded_ = false;
    bool resume_ = false;
    float volumeRequest_ = 1.0f;
};
