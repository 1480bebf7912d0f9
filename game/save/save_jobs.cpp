#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/platform/thread.h"
#include "game/save/save_job.h"
#include "game/save/save_storage.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

std::string errorName(int error) {
    // strerror is not safe on the worker thread; this is.
    return std::generic_category().message(error);
}

void runLoad(vqSaveJob& job) {
    const znWholeFile file = readWholeFile(job.path, job.buffer, size_t(job.capacity));
    job.fileSize = file.fileSize;
    job.error = file.error;
    job.byteCount = 0;
    switch (file.outcome) {
    case znFileRead::done:
        job.byteCount = int32_t(file.fileSize);
        job.result = vqSaveResult::done;
        break;
    case znFileRead::missing:
        // Only a file that is not there is "nothing saved yet".
        job.result = vqSaveResult::nothingToLoad;
        break;
    case znFileRead::tooLarge:
        job.result = vqSaveResult::tooLarge;
        break;
    case znFileRead::failed:
        job.result = vqSaveResult::unreadable;
        break;
    }
}

void runSave(vqSaveJob& job) {
    if (job.path.empty() || !job.guard) {
        job.result = vqSaveResult::notReady;
        return;
    }
    bool busy = false;
    if (writeImageFile(*job.guard, job.path, job.buffer, job.byteCount, job.sequence, true, busy, job.error))
        job.result = vqSaveResult::done;
    else
        job.result = saveFailureResult(job.error);
}

} // namespace

int32_t saveFailureResult(int error) {
    // A full disk and a used-up quota are the same to the player: there is no room.
    return error == ENOSPC || error == EDQUOT ? vqSaveResult::noSpace : vqSaveResult::writeFailed;
}

uint8_t runSaveJob(void* argument) {
    // From here on the job keeps what it touches alive, whatever happens to the storage.
    const std::shared_ptr<vqSaveJob> hold = std::move(static_cast<vqSaveJob*>(argument)->self);
    vqSaveJob& job = *hold;
    if (job.gate) job.gate->enter(job.name);
    switch (job.kind) {
    case vqSaveJob::setup:
        job.result = vqSaveResult::done;
        break;
    case vqSaveJob::clean:
    case vqSaveJob::restore:
        job.result = vqSaveResult::unsupported;
        break;
    case vqSaveJob::load:
        runLoad(job);
        break;
    case vqSaveJob::save:
        runSave(job);
        break;
    }
    if (job.gate) job.gate->leave(job.name);
    return uint8_t(job.result);
}

bool writeImageFile(vqSaveFileGuard& guard, const std::string& path, const uint8_t* bytes, int32_t count,
                    uint64_t sequence, bool wait, bool& busy, int& error) {
    busy = false;
    std::unique_lock<std::mutex> hold(guard.lock, std::defer_lock);
    if (wait) {
        hold.lock();
    } else if (!hold.try_lock()) {
        busy = true;
        return false;
    }
    // A newer image is on disk already (the teardown saved past a job held up): nothing to do.
    if (sequence <= guard.written) return true;
    if (!replaceFileAtPath(path, bytes, size_t(count))) {
        error = errno;
        return false;
    }
    guard.written = sequence;
    return true;
}

// ---- requests, waits and the load check (main thread)

bool vqSaveStorage::jobAllowed() {
    // A held lock counts as busy: the request never waits for the worker.
    return ready_ && mode_ == modeMemory && worker_ && !worker_->isBusy();
}

bool vqSaveStorage::startJob(int32_t kind, const char* name) {
    vqSaveJob& job = *job_;
    job.kind = kind;
    job.name = name;
    job.result = vqSaveResult::done;
    job.error = 0;
    job.fileSize = 0;
    job.gate = gate_;
    job.self = job_;
    if (worker_->start(runSaveJob, &job, name)) return true;
    job.self.reset();
    return false;
}

bool vqSaveStorage::requestSetup() {
    return jobAllowed() && startJob(vqSaveJob::setup, "vq-setup");
}

bool vqSaveStorage::requestClean() {
    return jobAllowed() && startJob(vqSaveJob::clean, "vq-clean");
}

bool vqSaveStorage::requestRestore() {
    return jobAllowed() && startJob(vqSaveJob::restore, "vq-restore");
}

bool vqSaveStorage::requestLoad() {
    if (!jobAllowed()) return false;
    job_->byteCount = 0;
    return startJob(vqSaveJob::load, "vq-load");
}

bool vqSaveStorage::requestSave() {
    // An image that was never loaded would overwrite every slot with nothing.
    if (!jobAllowed() || !imageLoaded_ || !image_.ready() || image_.chunkOpen() || recordOpen()) return false;
    int32_t end = 0;
    if (!image_.findEnd(&end) || end > capacity_) return false;
    std::memcpy(job_->buffer, image_.image(), size_t(end));
    job_->byteCount = end;
    job_->sequence = ++saveSequence_;
    jobChange_ = changeSequence_;
    changed_ = false;
    freshChange_ = false;
    if (startJob(vqSaveJob::save, "vq-save")) {
        saveUncollected_ = true;
        return true;
    }
    changed_ = true;
    return false;
}

bool vqSaveStorage::isJobBusy() {
    if (!ready_ || mode_ != modeMemory || !worker_) return false;
    return worker_->isBusy();
}

bool vqSaveStorage::waitJob(float seconds, int32_t& result) {
    if (!ready_ || mode_ != modeMemory || !worker_ || !worker_->hasThread()) return false;
    uint8_t ended = 0;
    if (!worker_->wait(seconds < 0 ? -1.0 : double(seconds), &ended)) return false;
    result = job_->result;
    if (job_->kind == vqSaveJob::save && saveUncollected_) {
        saveUncollected_ = false;
        collectSave(result);
    }
    return true;
}

void vqSaveStorage::collectSave(int32_t result) {
    if (result == vqSaveResult::done) {
        markWritten(job_->buffer, job_->byteCount, jobChange_);
        return;
    }
    // What a failed save held is unsaved again, whoever collects it (the play machine or the
    // teardown's join).
    changed_ = true;
    failureCause_ = job_->error != 0 ? "fail," + errorName(job_->error) : "result " + std::to_string(result);
    // Each saver that waits hears of the failure once; the play machine shows it for them.
    saverTold_ = false;
    std::vector<WriteTell> told;
    for (PendingTell& t : tells_)
        if (t.change <= jobChange_ && !t.failureTold) {
            t.failureTold = true;
            told.push_back(t.tell);
        }
    saverTold_ = !told.empty();
    for (const WriteTell& tell : told) tell(false);
}

void vqSaveStorage::markWritten(const uint8_t* bytes, int32_t count, uint64_t change) {
    if (onDisk_.ready() && count >= 0 && count <= capacity_) {
        if (count > 0) std::memcpy(onDisk_.image(), bytes, size_t(count));
        std::memset(onDisk_.image() + count, 0, size_t(capacity_ - count));
    }
    onDiskSince_ = hostClock().localTime();
    onDiskTick_ = hostClock().tickMs();
    const bool again = faultShown_ != 0;
    faultShown_ = 0;
    saverTold_ = false;
    if (again) logPrintf("svagain:%d", count);
    // The fault is over: a notice still standing goes with its error (a 262 whose job was not
    // collected in time may have held this save).
    forgetRecordedFault();
    // Taken out first: a tell may write a record, which waits for the next save.
    std::vector<WriteTell> told;
    for (auto it = tells_.begin(); it != tells_.end();) {
        if (it->change > change) {
            ++it;
            continue;
        }
        told.push_back(std::move(it->tell));
        it = tells_.erase(it);
    }
    for (const WriteTell& tell : told) tell(true);
    if (again && told.empty() && savedAgainTell_) savedAgainTell_();
}

bool vqSaveStorage::waitLoadJob(float seconds, int32_t& result) {
    if (!waitJob(seconds, result)) return false;
    loadCause_.clear();
    if (result == vqSaveResult::tooLarge) {
        loadCause_ =
            "image of " + std::to_string(job_->fileSize) + " bytes, mem_size " + std::to_string(capacity_);
        return true;
    }
    if (result == vqSaveResult::unreadable) {
        loadCause_ = "image unreadable: " + errorName(job_->error);
        return true;
    }
    if (result != vqSaveResult::done && result != vqSaveResult::nothingToLoad) return true;
    if (!image_.ready() || image_.chunkOpen() || recordOpen() || job_->byteCount > capacity_) return false;
    // No file loads nothing: the image is emptied all the same, as a load replaces it.
    const int32_t count = result == vqSaveResult::done ? job_->byteCount : 0;
    if (!acceptImage(job_->buffer, count, loadCause_)) result = vqSaveResult::unreadable;
    return true;
}

bool vqSaveStorage::acceptImage(const uint8_t* bytes, int32_t count, std::string& why) {
    imageLoaded_ = false;
    if (!image_.ready() || count < 0 || count > capacity_ || (count > 0 && !bytes)) {
        why = "image of " + std::to_string(count) + " bytes";
        return false;
    }
    uint8_t* image = image_.image();
    if (count > 0) std::memcpy(image, bytes, size_t(count));
    // Old bytes beyond the file must not rejoin the list.
    std::memset(image + count, 0, size_t(capacity_ - count));
    int32_t end = 0, bad = 0;
    const bool walked = image_.findEnd(&end, &bad);
    if (walked && end == count) {
        imageLoaded_ = true;
        changed_ = false;
        freshChange_ = false;
        if (onDisk_.ready()) std::memcpy(onDisk_.image(), image, size_t(capacity_));
        onDiskSince_ = hostClock().localTime();
        onDiskTick_ = hostClock().tickMs();
        return true;
    }
    why = walked ? "image list ends at " + std::to_string(end) + " of " + std::to_string(count)
                 : "image chunk at " + std::to_string(bad);
    std::memset(image, 0, size_t(capacity_));
    return false;
}

// ---- the teardown

bool vqSaveStorage::workerRunning() const {
    return ready_ && mode_ == modeMemory && worker_ && worker_->hasThread();
}

bool vqSaveStorage::workerIdle() {
    return !isJobBusy();
}

bool vqSaveStorage::saveBeforeRelease() {
    std::string why;
    return saveBeforeRelease(why);
}

bool vqSaveStorage::saveBeforeRelease(std::string& why) {
    why.clear();
    // A save job never collected may still fail (or never end): its image counts as unsaved.
    if (!ready_ || mode_ != modeMemory || (!changed_ && !saveUncollected_)) return true;
    if (!imageLoaded_) {
        why = "unloaded";
        logPrintf("svlast:%s", why.c_str());
        return false;
    }
    int32_t end = 0;
    if (recordOpen() || image_.chunkOpen() || !image_.findEnd(&end)) {
        why = "open";
        logPrintf("svlast:%s", why.c_str());
        return false;
    }
    // A copy of its own: a job still running may hold the job buffer.
    const std::vector<uint8_t> bytes(image_.image(), image_.image() + end);
    bool busy = false;
    int error = 0;
    const bool saved =
        writeImageFile(*fileGuard_, imagePath_, bytes.data(), end, ++saveSequence_, false, busy, error);
    if (saved) {
        changed_ = false;
        saveUncollected_ = false;
        logPrintf("svlast:ok,%d", end);
        markWritten(bytes.data(), end, changeSequence_);
        return true;
    }
    why = busy ? "busy" : "fail," + errorName(error);
    logPrintf("svlast:%s", why.c_str());
    return false;
}
