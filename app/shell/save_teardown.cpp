/*
 * Shuts down the save storage and tells the player when the last progress did not reach the disk.
 * finishSaveStorage waits for the worker through the probe, makes a last save, releases the
 * storage and turns a failure into log lines and a readable text. The outcome also stays in a flag
 * that takeSaveLoss hands out once.
 */
#include "app/shell/save_teardown.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::atomic<bool> saveLost{false};

// What a cause of saveBeforeRelease means to the player.
std::string causeInWords(const std::string& why) {
    // "fail,No space left on device" loses its five-character prefix and keeps the rest; a cause
    // matched by no case here is returned unchanged.
    if (why.rfind("fail,", 0) == 0) return why.substr(5);
    if (why == "unloaded") return "the save data could not be read at the start, so it was left as it was";
    if (why == "open") return "a record was still being written";
    if (why == "busy") return "the save data was still being written";
    return why;
}

std::string minutesAgo(uint32_t minutes) {
    if (minutes == 0) return "less than a minute ago";
    if (minutes == 1) return "1 minute ago";
    return std::to_string(minutes) + " minutes ago";
}

} // namespace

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

std::string describeSaveLoss(const std::string& why, const std::string& folder, const znLocalTime& since,
                             uint32_t minutes) {
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d", since.hour % 100, since.minute % 100);
    return "The last minutes of play could not be saved: what was played since " + std::string(at) + " (" +
           minutesAgo(minutes) + ") is lost, and the save data holds the game as it was then.\nSave folder: " +
           folder + "\nCause: " + causeInWords(why) + " (svlast:" + why + ")";
}

bool finishSaveStorage(vqSaveStorage& storage, vqSaveWorkerProbe& probe, const char* caption) {
    waitForSaveWorker(probe);
    std::string why;
    const bool saved = storage.saveBeforeRelease(why);
    // Folder, time and tick are read before release(), because the report is put together after
    // it.
    const std::string folder = storage.folderPath();
    const znLocalTime since = storage.onDiskSince();
    // Whole minutes, rounded down: 119999 ms gives 1, and below 60000 ms the 0 reads as "less than
    // a minute ago".
    const uint32_t minutes = (hostClock().tickMs() - storage.onDiskTick()) / 60000u;
    storage.release();
    // Written on success too, so a good finish clears an earlier loss nobody has taken.
    saveLost = !saved;
    if (saved) return true;
    errorSet("svlast:%s", why.c_str());
    logPrintf("svlost:%u,%s", minutes, folder.c_str());
    const std::string text = describeSaveLoss(why, folder, since, minutes);
    if (hostStopSignals().received() != 0) {
        // Asked to end by the system: nobody may be there to answer a box.
        hostDebugOut((std::string(caption && *caption ? caption : "kix") + ": " + text + "\n").c_str());
        return false;
    }
    hostMessageBox().show(caption ? caption : "", text.c_str(), znBoxKind::ok);
    return false;
}

// Reads and clears in one atomic step, so a second call returns false until another finish fails.
bool takeSaveLoss() {
    return saveLost.exchange(false);
}
