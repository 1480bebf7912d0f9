/*
 * Stores named records either as single files in the save folder or as chunks of one memory image.
 * Setup takes a mode from the catalog or a given config, builds what that mode needs and clears
 * temporary files left in the folder. After that one record at a time is open: reading loads it
 * whole into a buffer, writing composes it there, and closing commits it. Reads, writes and seeks
 * share the buffer and one position, and an invalid write spoils the record so that closing stores
 * nothing.
 */
#include "game/state/save_storage.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/text_table.h"
#include "engine/platform/thread.h"
#include "game/state/save_job.h"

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
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
        // 2147483648 is refused at its last digit.
        if (value > INT32_MAX) return false;
    }
    if (value <= 0) return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

bool readSaveConfig(const znCatalog& catalog, vqSaveConfig& out) {
    // Starts from the defaults, so disk mode returns without a size or name from an earlier call.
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
    // A storage in use must be released before it can be set up again.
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
    // The folder is borrowed, not copied, and is used by later loads and stores, so it must
    // outlive them.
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
        // The job gets a buffer as large as the image. The chain stops at the first failure, and
        // release below undoes whatever was already made.
        ok = worker_->init() && image_.allocate(capacity_) && zeroAlloc(job_->buffer, size_t(capacity_));
        job_->capacity = capacity_;
    }
    if (!ok) {
        release();
        return false;
    }
    ready_ = true;
    changed_ = false;
    imageLoaded_ = false;
    // Runs after the mode is set up, because the image's name decides which temporary files count
    // as ours.
    removeLeftovers();
    return true;
}

void vqSaveStorage::release() {
    ready_ = false;
    mode_ = modeNone;
    record_ = Record::closed;
    recordData_.clear();
    // clear alone keeps the memory; this asks for it to be given back.
    recordData_.shrink_to_fit();
    image_.release();
    // A job still running keeps its own share of what it touches; the worker lets it finish.
    worker_.reset();
    job_.reset();
    fileGuard_.reset();
    memName_.clear();
    imagePath_.clear();
    capacity_ = 0;
    folder_ = nullptr;
    changed_ = false;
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
    // The target must be a valid record name or the image's own name. In disk mode the image name
    // is empty, so only record names count.
    if (!isSaveRecordName(target.c_str()) && (walk.memName->empty() || target != *walk.memName)) return true;
    // A file that cannot be removed is just not counted, and the result is still true.
    if (unlink(fullPath) == 0) ++walk.removed;
    return true;
}

} // namespace

void vqSaveStorage::removeLeftovers() {
    LeftoverWalk walk{&memName_};
    walkDirectory(folder_->base().c_str(), nullptr, false, removeLeftover, &walk);
    if (walk.removed > 0) logPrintf("svtmp:%d", walk.removed);
}

// ---- the record interface: one record at a time, composed or read whole in memory

bool vqSaveStorage::openWrite(const char* name) {
    missing_ = false;
    // A refused open leaves a record that is already open untouched.
    if (!ready_ || record_ != Record::closed || !isSaveRecordName(name)) return false;
    record_ = Record::writing;
    spoiled_ = false;
    recordName_ = name;
    recordData_.clear();
    position_ = 0;
    return true;
}

bool vqSaveStorage::openRead(const char* name) {
    missing_ = false;
    if (!ready_ || record_ != Record::closed || !isSaveRecordName(name)) return false;
    recordData_.clear();
    if (!loadRecord(name, recordData_)) return false;
    // Set only after the whole record is loaded, so a failed open leaves the storage closed and
    // ready for the next one.
    record_ = Record::reading;
    recordName_ = name;
    position_ = 0;
    return true;
}

bool vqSaveStorage::loadRecord(const char* name, std::vector<uint8_t>& out) {
    if (mode_ == modeDisk) {
        const znWholeFile file = readWholeFile(folder_->base() + "/" + name, largestDiskRecord, out);
        // Other failed outcomes leave the flag false, so the caller can tell an absent record from
        // one that could not be read.
        missing_ = file.outcome == znFileRead::missing;
        return file.outcome == znFileRead::done;
    }
    if (image_.chunkOpen() || !image_.openChunk(name)) {
        // Missing means that no chunk was in the way and the name is not in the image; any other
        // failure is not reported as missing.
        missing_ = !image_.chunkOpen() && !image_.findChunk(name, nullptr, nullptr);
        return false;
    }
    out.resize(image_.openDataSize());
    const bool ok = out.empty() || image_.read(out.data(), 1, out.size());
    // Closed after a failed read too, or the open chunk would block the next load.
    image_.closeChunk();
    return ok;
}

bool vqSaveStorage::close() {
    const Record was = record_;
    // Set before storing, so a failed commit does not keep the next record from being opened.
    record_ = Record::closed;
    if (was != Record::writing) return true;
    // A spoiled record never reaches storeRecord, so the stored one stays as it was.
    const bool ok = !spoiled_ && storeRecord();
    recordData_.clear();
    return ok;
}

bool vqSaveStorage::storeRecord() {
    if (mode_ == modeDisk)
        return replaceFileAtPath(folder_->base() + "/" + recordName_, recordData_.data(), recordData_.size());
    if (!image_.beginChunk(recordName_.c_str())) return false;
    const bool written = recordData_.empty() || image_.write(recordData_.data(), 1, recordData_.size());
    // The chunk is closed before the write result is looked at, so it does not stay open after a
    // failure.
    if (!image_.closeChunk() || !written) return false;
    changed_ = true;
    return true;
}

bool vqSaveStorage::spoil() {
    // The mark holds until the next openWrite: later writes fail, and so does the close. Always
    // returns false, so callers can return it directly.
    if (record_ == Record::writing) spoiled_ = true;
    return false;
}

bool vqSaveStorage::write(const void* data, int32_t itemSize, int32_t count) {
    if (!ready_ || record_ != Record::writing || spoiled_) return false;
    if (itemSize < 0 || count < 0) return spoil();
    // Multiplied in 64 bits: 65536 items of 65536 bytes would overflow an int32.
    const int64_t length = int64_t(itemSize) * count;
    if (length == 0) return true;
    if (!data) return spoil();
    // What could not be read back is never written: a disk record up to the read limit, a chunk
    // up to what fits in the image beside its header.
    const int64_t limit = mode_ == modeDisk ? int64_t(largestDiskRecord)
                                            : int64_t(capacity_) - 24 - int64_t(recordName_.size());
    const int64_t end = position_ + length;
    if (end > limit) return spoil();
    // The buffer only grows: after 10 bytes, a seek back to 0 and a write of 4, it still holds 10.
    if (end > int64_t(recordData_.size())) recordData_.resize(size_t(end));
    std::memcpy(recordData_.data() + position_, data, size_t(length));
    position_ = end;
    return true;
}

bool vqSaveStorage::read(void* buffer, int32_t itemSize, int32_t count) {
    if (!ready_ || record_ != Record::reading || itemSize < 0 || count < 0) return false;
    const int64_t length = int64_t(itemSize) * count;
    // All or nothing: a read past the end copies nothing and leaves the position where it was.
    if (length > int64_t(recordData_.size()) - position_) return false;
    if (length == 0) return true;
    if (!buffer) return false;
    std::memcpy(buffer, recordData_.data() + position_, size_t(length));
    position_ += length;
    return true;
}

bool vqSaveStorage::seek(int32_t count, int32_t itemSize) {
    if (!ready_ || record_ == Record::closed) return false;
    // Relative to the current position, and a negative count goes back. The target may not pass
    // the end, so a later write cannot leave a gap.
    const int64_t target = position_ + int64_t(count) * itemSize;
    if (target < 0 || target > int64_t(recordData_.size())) return false;
    position_ = target;
    return true;
}

bool vqSaveStorage::size(int32_t& out) {
    if (!ready_ || record_ == Record::closed) return false;
    // While writing, this is the size composed so far, not the position.
    out = int32_t(recordData_.size());
    return true;
}

bool vqSaveStorage::writeShortString(const char* text) {
    // Null is stored like an empty text, as a single zero byte; the write of length 0 then
    // succeeds without looking at the pointer.
    const size_t length = text ? std::strlen(text) : 0;
    // A length byte of 16 or more is never read back.
    if (length >= 16) return spoil();
    const uint8_t lengthByte = uint8_t(length);
    // "abc" becomes four bytes, the length 3 and the letters; the terminator is not stored.
    return write(&lengthByte, 1, 1) && write(text, 1, int32_t(length));
}

bool vqSaveStorage::readShortString(char* buffer) {
    uint8_t length = 0;
    // The buffer needs room for 16 bytes, 15 characters and the terminator. A length that is too
    // large fails with its byte already consumed.
    if (!buffer || !read(&length, 1, 1) || length >= 16) return false;
    if (!read(buffer, 1, length)) return false;
    buffer[length] = '\0';
    return true;
}
