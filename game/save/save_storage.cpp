/*
 * Turns the "save" section into a configuration, sets the storage up from it and moves whole
 * records between byte vectors and the chosen place. The record methods branch on mode_: disk mode
 * works on files under the folder's base, memory mode on chunks of image_, with onDisk_ answering
 * reads of what was last written. A store or removal in memory mode alters image_ and marks the
 * change, and tellWhenWritten ties callbacks to the change count. A successful init must come
 * first and is refused again until release, which also undoes a half-finished init.
 */
#include "game/save/save_storage.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/text_table.h"
#include "engine/platform/thread.h"
#include "game/save/save_job.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A positive 32-bit decimal: digits only, no sign, no blanks.
bool parseMemSize(const char* text, int32_t& out) {
    if (!text || !*text) return false;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Tested after every digit, so value stays small enough for the 64-bit product however
        // long the text is: "2147483648" goes from 214748364 to 2147483648 and is refused there.
        if (value > INT32_MAX) return false;
    }
    // Zero in any spelling, such as "000", ends here; out is written only on success.
    if (value <= 0) return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

// The mode is set last in each branch, so a failed read leaves it at 0, which init refuses, even
// if memSize was already filled in.
bool readSaveConfig(const znCatalog& catalog, vqSaveConfig& out) {
    out = vqSaveConfig();
    znTextTable table;
    if (!catalog.loadIni(table, "save", true)) return false;
    const char* mode = nullptr;
    if (!table.getCell(mode, 1, "mode")) return false;
    if (std::strcmp(mode, "im_disk") == 0) {
        out.mode = vqSaveStorage::modeDisk;
        return true;
    }
    if (std::strcmp(mode, "on_mem") != 0) {
        errorSet("save(mode):%s", mode);
        return false;
    }
    const char* size = nullptr;
    const char* name = nullptr;
    if (!table.getCell(size, 1, "mem_size")) return false;
    if (!parseMemSize(size, out.memSize)) {
        errorSet("save(mem_size):%s", size);
        return false;
    }
    if (!table.getCell(name, 1, "mem_name")) return false;
    // The name becomes a path: one plain component, never a way out of the save folder.
    if (!isPlainPathComponent(name)) {
        errorSet("save(mem_name):%.64s", name);
        return false;
    }
    out.memName = name;
    out.mode = vqSaveStorage::modeMemory;
    return true;
}

vqSaveStorage::vqSaveStorage() = default;

vqSaveStorage::~vqSaveStorage() {
    release();
}

bool vqSaveStorage::init(const znCatalog& catalog, const znFolder* saveFolder) {
    // Tested before the catalog is read, so a refused second init leaves the running storage as it
    // is.
    if (ready_) return false;
    vqSaveConfig config;
    if (!readSaveConfig(catalog, config)) return false;
    return init(config, saveFolder);
}

bool vqSaveStorage::init(const vqSaveConfig& config, const znFolder* saveFolder) {
    if (ready_) return false;
    if (!saveFolder || saveFolder->base().empty()) {
        errorSet("save-folder");
        return false;
    }
    // From here on members change, so a later failure has to pass through release; the refusals
    // above leave them untouched.
    folder_ = saveFolder;
    bool ok = false;
    if (config.mode == modeDisk) {
        mode_ = modeDisk;
        ok = true;
    } else if (config.mode == modeMemory && config.memSize > 0 &&
               isPlainPathComponent(config.memName.c_str())) {
        mode_ = modeMemory;
        capacity_ = config.memSize;
        memName_ = config.memName;
        imagePath_ = folder_->base() + "/" + memName_;
        worker_ = std::make_unique<znwThread>();
        job_ = std::make_shared<vqSaveJob>();
        fileGuard_ = std::make_shared<vqSaveFileGuard>();
        job_->path = imagePath_;
        job_->guard = fileGuard_;
        // Both images get the same capacity, so whatever fits in image_ also fits in onDisk_.
        ok = worker_->init() && image_.allocate(capacity_) && onDisk_.allocate(capacity_) &&
             zeroAlloc(job_->buffer, size_t(capacity_));
        job_->capacity = capacity_;
    }
    if (!ok) {
        release();
        return false;
    }
    ready_ = true;
    changed_ = false;
    imageLoaded_ = false;
    onDiskSince_ = hostClock().localTime();
    onDiskTick_ = hostClock().tickMs();
    // Needs folder_ and memName_, and runs before a job can be requested, so no temporary file of
    // this storage's own save is in use yet.
    removeLeftovers();
    return true;
}

// Keeps what the setters gave (texts, job gate, saved-again tell) and the running change count, so
// these outlast a failed init as well.
void vqSaveStorage::release() {
    ready_ = false;
    mode_ = modeNone;
    dropRecord();
    image_.release();
    onDisk_.release();
    // Tells still waiting are dropped without being called.
    tells_.clear();
    faultShown_ = 0;
    saverTold_ = false;
    recordedKey_.clear();
    // A job still running keeps its own share of what it touches; the worker lets it finish.
    worker_.reset();
    job_.reset();
    fileGuard_.reset();
    memName_.clear();
    imagePath_.clear();
    capacity_ = 0;
    folder_ = nullptr;
    changed_ = false;
    freshChange_ = false;
    saveUncollected_ = false;
    retryWait_ = 0;
    imageLoaded_ = false;
}

namespace {

struct LeftoverWalk {
    const std::string* memName;
    int32_t removed = 0;
};

bool removeLeftover(void* context, const char* fullPath) {
    LeftoverWalk& walk = *static_cast<LeftoverWalk*>(context);
    const char* slash = std::strrchr(fullPath, '/');
    const char* name = slash ? slash + 1 : fullPath;
    std::string target;
    // Only what a replace of ours left: a record's or the image's temporary file.
    if (!replaceTempTarget(name, target)) return true;
    // In disk mode memName is empty and only record targets qualify; in memory mode the image's
    // own name counts too, whether or not it is a valid record name.
    if (!isSaveRecordName(target.c_str()) && (walk.memName->empty() || target != *walk.memName)) return true;
    if (unlink(fullPath) == 0) ++walk.removed;
    return true;
}

} // namespace

void vqSaveStorage::removeLeftovers() {
    LeftoverWalk walk{&memName_};
    walkDirectory(folder_->base().c_str(), nullptr, false, removeLeftover, &walk);
    if (walk.removed > 0) logPrintf("svtmp:%d", walk.removed);
}

// ---- where records come from and go

vqBufferedRecords::Load vqSaveStorage::loadRecord(const char* name, std::vector<uint8_t>& out) {
    if (mode_ == modeDisk) {
        const znWholeFile file = readWholeFile(folder_->base() + "/" + name, largestDiskRecord, out);
        if (file.outcome == znFileRead::done) return Load::done;
        return file.outcome == znFileRead::missing ? Load::missing : Load::failed;
    }
    if (image_.chunkOpen()) return Load::failed;
    // A failed open alone does not say why: a name the image still finds is a failure, one it does
    // not find is merely missing.
    if (!image_.openChunk(name))
        return image_.findChunk(name, nullptr, nullptr) ? Load::failed : Load::missing;
    out.resize(image_.openDataSize());
    // An empty record counts as loaded without a read. The chunk is closed whatever the read gave,
    // or the next load would be refused.
    const bool ok = out.empty() || image_.read(out.data(), 1, out.size());
    image_.closeChunk();
    return ok ? Load::done : Load::failed;
}

// In memory mode a record stored since the last save shows here in its older form, or as missing.
vqBufferedRecords::Load vqSaveStorage::loadRecordOnDisk(const char* name, std::vector<uint8_t>& out) {
    if (mode_ == modeDisk) return loadRecord(name, out);
    if (!onDisk_.openChunk(name))
        return onDisk_.findChunk(name, nullptr, nullptr) ? Load::failed : Load::missing;
    out.resize(onDisk_.openDataSize());
    const bool ok = out.empty() || onDisk_.read(out.data(), 1, out.size());
    onDisk_.closeChunk();
    return ok ? Load::done : Load::failed;
}

bool vqSaveStorage::storeRecord(const std::string& name, const std::vector<uint8_t>& data) {
    if (mode_ == modeDisk) return replaceFileAtPath(folder_->base() + "/" + name, data.data(), data.size());
    if (!image_.beginChunk(name.c_str())) return false;
    const bool written = data.empty() || image_.write(data.data(), 1, data.size());
    // closeChunk stands first so that it runs even after a failed write; a chunk left open would
    // block later loads, lists and removals.
    if (!image_.closeChunk() || !written) return false;
    changed_ = true;
    freshChange_ = true;
    ++changeSequence_;
    return true;
}

void vqSaveStorage::tellWhenWritten(WriteTell tell) {
    if (!tell) return;
    if (!ready_) {
        tell(false);
        return;
    }
    // Nothing waits for the disk: every record is there already.
    if (mode_ != modeMemory || (!changed_ && !saveUncollected_)) {
        tell(true);
        return;
    }
    // A save job not yet collected also leads here, since it may still fail. After a third change
    // the tell carries 3 and waits for a save that holds change 3.
    tells_.push_back({changeSequence_, std::move(tell), false});
}

std::string vqSaveStorage::folderPath() const {
    return folder_ ? folder_->base() : "";
}

namespace {

bool listRecordFile(void* context, const char* fullPath) {
    const char* slash = std::strrchr(fullPath, '/');
    const char* name = slash ? slash + 1 : fullPath;
    if (isSaveRecordName(name)) static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
}

} // namespace

bool vqSaveStorage::listStored(std::vector<std::string>& out) {
    if (mode_ == modeDisk) {
        if (!walkDirectory(folder_->base().c_str(), nullptr, false, listRecordFile, &out)) return false;
        // A folder's order is no order: by name.
        std::sort(out.begin(), out.end());
        return true;
    }
    // Chunks keep the image's order, and a name held by two chunks is listed twice.
    return !image_.chunkOpen() && image_.listChunks(out);
}

bool vqSaveStorage::removeStored(const char* name) {
    if (mode_ == modeDisk) {
        const std::string path = folder_->base() + "/" + name;
        // A file already gone counts as removed, matching the memory mode's answer for an unknown
        // name.
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    if (image_.chunkOpen()) return false;
    if (!image_.findChunk(name, nullptr, nullptr)) return true;
    if (!image_.removeChunk(name)) return false;
    changed_ = true;
    freshChange_ = true;
    ++changeSequence_;
    return true;
}

int64_t vqSaveStorage::recordLimit(const std::string& name) const {
    // A disk record up to the read limit, a chunk up to what fits in the image beside its header.
    if (mode_ == modeDisk) return largestDiskRecord;
    // A chunk has 24 fixed bytes besides its name and data: with 65536 bytes and "profile0" the
    // limit is 65504. Other records' room is not deducted, and signed arithmetic lets a tiny image
    // give a negative limit instead of wrapping.
    return int64_t(capacity_) - 24 - int64_t(name.size());
}
