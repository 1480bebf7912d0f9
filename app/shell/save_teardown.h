#pragma once
// The save storage's part of the teardown: the shell's bounded waits for its worker, then one
// more save of a change made after the last one (or that the last one failed to write), then the
// storage is released.

#include "app/shell/game.h"

#include <cstdint>
#include <string>

class vqSaveStorage;
struct znLocalTime;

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
// When something is left unsaved, "svlast:<cause>" is recorded, the day log tells the loss
// ("svlost:<minutes>,<save folder>") and the player is told in words what was lost and where the
// save folder is: in the failure box with the caption after a quit of the player's, on stderr
// (the debugger output) when a stop signal ended the game, since then nobody may be there to
// answer a box. The result is false then, and takeSaveLoss() gives true once.
bool finishSaveStorage(vqSaveStorage& storage, vqSaveWorkerProbe& probe, const char* caption);
bool takeSaveLoss();

// The words of a loss: the play since `since` (`minutes` ago) is lost, the save folder, the cause
// (the "svlast:" cause, which ends the text).
std::string describeSaveLoss(const std::string& why, const std::string& folder, const znLocalTime& since,
                             uint32_t minutes);
