#pragma once
// The save storage's part of the teardown: the shell's bounded waits for its worker, then one
// more save of a change made after the last one (or that the last one failed to write), then the
// storage is released.

#include "app/shell/game.h"

class vqSaveStorage;

class vqStorageWorkerProbe : public vqSaveWorkerProbe {
public:
    explicit vqStorageWorkerProbe(vqSaveStorage& storage) : storage_(storage) {}
    bool running() override;
    bool idle() override;
    bool join(double seconds, int32_t& result) override;
    void sleepMs(int32_t ms) override;

private:
    vqSaveStorage& storage_;
};

// Waits (waitForSaveWorker with the probe), saves what is still unsaved (a failed last save is
// tried once more) and releases the storage; a job that outlived the waits keeps what it touches.
// When something is left unsaved: "svlast:<cause>" is recorded and shown in the failure box with
// the caption, and the result is false.
bool finishSaveStorage(vqSaveStorage& storage, vqSaveWorkerProbe& probe, const char* caption);
