#include "app/shell/save_teardown.h"

#include "engine/data/error.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"

#include <chrono>
#include <string>
#include <thread>

bool vqStorageWorkerProbe::running() {
    return storage_.workerRunning();
}

bool vqStorageWorkerProbe::idle() {
    return storage_.workerIdle();
}

bool vqStorageWorkerProbe::join(double seconds, int32_t& result) {
    return storage_.waitJob(float(seconds), result);
}

void vqStorageWorkerProbe::sleepMs(int32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool finishSaveStorage(vqSaveStorage& storage, vqSaveWorkerProbe& probe, const char* caption) {
    waitForSaveWorker(probe);
    std::string why;
    const bool saved = storage.saveBeforeRelease(why);
    storage.release();
    if (saved) return true;
    // The last change is lost: the player is told, as a failed start-up is told.
    const std::string text = "svlast:" + why;
    errorSet("%s", text.c_str());
    hostMessageBox().show(caption ? caption : "", text.c_str(), znBoxKind::ok);
    return false;
}
