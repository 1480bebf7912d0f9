#include "app/shell/save_teardown.h"

#include "game/state/save_storage.h"

#include <chrono>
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

void finishSaveStorage(vqSaveStorage& storage, vqSaveWorkerProbe& probe) {
    waitForSaveWorker(probe);
    storage.saveBeforeRelease();
    storage.release();
}
