#pragma once
// The save storage's worker jobs: what a job shares with the storage, and the one writer of the
// image file. Local to the storage's sources.

#include "engine/data/memory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class vqSaveJobGate;

// Orders the writers of the image file: a job and the last save of the teardown may both hold
// an image, and only a newer one may replace what is on disk.
struct vqSaveFileGuard {
    std::mutex lock;
    uint64_t written = 0; // the sequence number of the image on disk
};

struct vqSaveJob {
    enum Kind : int32_t { setup, clean, restore, load, save };

    ~vqSaveJob() { freeAndNull(buffer); }

    // Set by the main thread before the job starts.
    int32_t kind = setup;
    const char* name = "";
    uint8_t* buffer = nullptr; // capacity bytes
    int32_t capacity = 0;
    std::string path;
    uint64_t sequence = 0; // of the image a save job writes
    std::shared_ptr<vqSaveFileGuard> guard;
    std::shared_ptr<vqSaveJobGate> gate;
    // The running job's own share of this record, taken over by the job when it starts.
    std::shared_ptr<vqSaveJob> self;

    // Written by the job, read after its thread has ended. The byte count is set by the main
    // thread for a save.
    int32_t byteCount = 0;
    int32_t result = 0;
    int error = 0;        // errno of a failed read or write
    int64_t fileSize = 0; // of the image file a load found
};

// The result of a save whose write failed with `error` (errno): no space for ENOSPC and EDQUOT,
// else a failed write.
int32_t saveFailureResult(int error);

// The worker's function: runs the job given as argument.
uint8_t runSaveJob(void* argument);

// Writes an image as the file at `path` in one replace, unless a newer image is there already.
// With `wait` off, gives up (false, `busy` set) while another writer holds the file.
bool writeImageFile(vqSaveFileGuard& guard, const std::string& path, const uint8_t* bytes, int32_t count,
                    uint64_t sequence, bool wait, bool& busy, int& error);
