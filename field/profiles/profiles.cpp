/*
 * Keeps the game's progress as named records in the save storage and brings it back. A save
 * composes the header from the clock and the field, writes one record and then the last-played
 * time; a load copies the record into memory, checks that copy whole, resets the game and only
 * then takes the sections and enters the room. The storage is driven as one open record at a time,
 * so each method closes what it opened before another record is touched. init must come first:
 * until it succeeds, ready_ makes the slot operations refuse.
 */
#include "field/profiles/profiles.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/platform/host.h"
#include "field/world/world.h"
#include "field/world/world_link.h"
#include "game/save/memory_records.h"
#include "game/sound/bgm.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "game/state/state_reset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Slots, the resume record and backups share this prefix; the next byte tells them apart: a digit,
// 'R' or a space.
constexpr const char* recordPrefix = "profile";
constexpr const char* scratchName = "record";

// Plain ASCII ranges, so the answer does not hang on the locale, and each byte of a UTF-8
// character is replaced on its own.
bool keptInName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// The bytes of a record as a memory record open for reading.
bool openScratch(vqMemoryRecords& scratch, const std::string& bytes) {
    scratch.records[scratchName] = bytes;
    return scratch.openRead(scratchName);
}

} // namespace

// The reload hook holds this object's address, so it must go before the object does; the storage
// therefore has to outlive the profiles.
vqProfiles::~vqProfiles() {
    if (storage_) storage_->removeReloadHooks(this);
}

std::string vqProfiles::recordName(int32_t slot) {
    // Tested before the range check, which would refuse -1.
    if (slot == resumeSlot) return std::string(recordPrefix) + "R";
    if (slot < 0 || slot >= slotCount) return "";
    return recordPrefix + std::to_string(slot);
}

std::string vqProfiles::backupName(const znLocalTime& now, const char* room) {
    char name[64];
    // The remainders keep each field at two digits, so the stamp has a fixed length: "profile
    // 0530-070809 " is 20 bytes, well inside the buffer.
    const int stamp =
        std::snprintf(name, sizeof name, "%s %02d%02d-%02d%02d%02d ", recordPrefix, now.month % 100,
                      now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    std::string out(name, size_t(stamp));
    // Room names stay below 16 bytes; a longer text is cut there, so the name stays a record name.
    for (const char* p = room; p && *p && p - room < 15; ++p) out.push_back(keptInName(*p) ? *p : '_');
    // Nothing was appended for a null or empty room; without the "-" the name would end in a
    // space.
    if (out.size() == size_t(stamp)) out.push_back('-');
    return out;
}

// May be called again: the hook on the former storage is taken off first, and ready_ stays false
// until the new storage is in place.
bool vqProfiles::init(vqRecordIo* storage, bool backup, const vqProfileParts& parts) {
    if (storage_) storage_->removeReloadHooks(this);
    storage_ = storage;
    parts_ = parts;
    ready_ = false;
    if (!storage_) return false;
    readIndex();
    // The memory image arrives after init: what was read then came from the empty image.
    storage_->addReloadHook(this, [this] { readIndex(); });
    backup_ = backup;
    ready_ = true;
    return true;
}

// The slot falls back to -1 before anything is read, so each early way out leaves no slot chosen;
// a stored 3 or -2 fails the range test and does the same.
void vqProfiles::readIndex() {
    currentSlot_ = -1;
    if (!storage_->openRead(indexRecord)) return;
    int32_t slot = -1;
    if (recordReadI32(*storage_, slot) && slot >= -1 && slot < slotCount) currentSlot_ = slot;
    storage_->close();
}

bool vqProfiles::writeIndex() {
    if (!ready_) return false;
    if (!storage_->openWrite(indexRecord)) {
        errorSet("prof set idx:wb");
        return false;
    }
    const bool written = recordWriteI32(*storage_, currentSlot_);
    // The close stands first in the && so that it runs after a failed write too; both must
    // succeed.
    return storage_->close() && written;
}

// Slot -1 is refused, so the resume record cannot be cleared this way. The single byte left behind
// is too short for a tag, which makes checkTag, readHeader and load refuse the slot.
bool vqProfiles::clearSlot() {
    if (!ready_ || currentSlot_ < 0) return false;
    const std::string name = recordName(currentSlot_);
    bool ok = storage_->openWrite(name.c_str());
    if (ok) {
        ok = recordWriteU8(*storage_, clearedByte);
        ok = storage_->close() && ok;
    }
    if (!ok) errorSet("prof clear()");
    return ok;
}

bool vqProfiles::save(int32_t slot, bool backup) {
    if (!ready_ || !parts_.complete()) return false;
    // One reading of the clock serves both the backup's name and the header, so the two agree.
    const znLocalTime now = hostClock().localTime();
    // With `backup` the slot number plays no part: only the dated record is written, not the
    // slot's own.
    const std::string name = backup ? backupName(now, parts_.world->getCurrentRoomName()) : recordName(slot);
    if (name.empty()) return false;
    vqProfileField& field = *parts_.field;
    // A record without a restart point could never be loaded.
    if (!field.hasRestartPoint()) field.setRestartPointAtPlayer();

    vqSlotHeader header;
    header.year = uint16_t(now.year);
    header.month = uint8_t(now.month);
    header.day = uint8_t(now.day);
    header.hour = uint8_t(now.hour);
    header.minute = uint8_t(now.minute);
    header.second = uint8_t(now.second);
    header.flags = vqSlotHeader::flagInUse;
    header.playFrames = parts_.playTime->frames;
    int32_t life = 0, maximum = 0;
    field.playerLife(life, maximum);
    header.life = uint16_t(life);
    header.maxLife = uint16_t(maximum);
    const std::string area = field.areaName();
    header.setName(area.empty() ? nullptr : area.c_str());

    bool ok = storage_->openWrite(name.c_str());
    if (ok) {
        ok = vqProfileRecord::write(*storage_, parts_, header);
        // Closed even when the write failed, or the record would stay open for the next call; the
        // close can still turn a good write into a failure.
        ok = storage_->close() && ok;
    }
    // The name is captured by value because the tell may run after this method has returned.
    if (ok)
        // Said once the record is on disk, which in the memory image's mode comes with its save job.
        storage_->tellWhenWritten([name](bool written) {
            if (written) logPrintf("prof saved:%s", name.c_str());
        });
    else
        errorSet("prof save(%s)", name.c_str());
    // After a good write the new backup is named so that it is spared; after a failed one there is
    // nothing to spare, and the full number of older ones may stay.
    if (backup) pruneBackups(ok ? name : "");
    if (parts_.lastTime) parts_.lastTime->save();
    return ok;
}

// The order carries the guarantee: the resume record is written only after the slot went in, so it
// is never newer than the slot. With no current slot, the first save already writes the resume
// record and the last one writes it again.
bool vqProfiles::saveCurrent() {
    if (backup_) pruneBackups("");
    if (!save(currentSlot_, false)) return false;
    // The result is dropped on purpose of the && logic here: a backup that fails neither stops the
    // resume record nor makes the save count as failed.
    if (backup_) save(currentSlot_, true);
    return save(resumeSlot, false);
}

// The length test asks for at least one byte behind the space, and the space itself keeps
// "profile0" and "profileR" out, so pruning cannot pick a slot or the resume record.
bool vqProfiles::isBackupName(const std::string& name) {
    return name.size() > std::strlen(recordPrefix) + 1 &&
           name.compare(0, std::strlen(recordPrefix), recordPrefix) == 0 &&
           name[std::strlen(recordPrefix)] == ' ';
}

uint64_t vqProfiles::backupTime(const std::string& name) {
    if (!storage_->openRead(name.c_str())) return 0;
    bool shortName = false;
    vqSlotHeader header;
    const bool ok = vqProfileRecord::readTag(*storage_, shortName) && header.read(*storage_);
    storage_->close();
    if (!ok) return 0;
    // The year sits above the month, the month above the day and so on, each in bits of its own,
    // so comparing two numbers compares the dates: 2027-01-01 is larger than 2026-12-31 although
    // its name sorts first.
    return uint64_t(header.year) << 40 | uint64_t(header.month) << 32 | uint64_t(header.day) << 24 |
           uint64_t(header.hour) << 16 | uint64_t(header.minute) << 8 | uint64_t(header.second);
}

void vqProfiles::pruneBackups(const std::string& newest) {
    std::vector<std::string> names;
    if (!storage_->listRecords(names)) return; // tried again at the next save
    struct Backup {
        std::string name;
        uint64_t time;
        size_t order; // the storage's; a later write is later in the memory image
    };
    std::vector<Backup> backups;
    for (size_t i = 0; i < names.size(); ++i)
        if (isBackupName(names[i]) && names[i] != newest)
            backups.push_back({names[i], backupTime(names[i]), i});
    // The spared record takes one of the nine places, so 8 others stay beside it; without one, 9
    // stay.
    const size_t keep = size_t(keptBackups) - (newest.empty() ? 0 : 1);
    if (backups.size() <= keep) return;
    // Newest first; an unreadable backup counts as the oldest.
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
        // Saves of the same second have equal times; the one listed later then counts as newer.
        return a.time != b.time ? a.time > b.time : a.order > b.order;
    });
    // After the sort the surplus is the tail: with 10 candidates and 8 to keep, entries 8 and 9
    // go.
    for (size_t i = keep; i < backups.size(); ++i) storage_->removeRecord(backups[i].name.c_str());
}

// The record is closed before returning, so callers work on the bytes alone and are free to open
// another record.
bool vqProfiles::readRecord(const std::string& name, std::string& out) {
    out.clear();
    if (name.empty() || !storage_->openRead(name.c_str())) return false;
    int32_t size = 0;
    bool ok = storage_->size(size) && size >= 0;
    if (ok) {
        out.resize(size_t(size));
        ok = storage_->read(out.data(), 1, size);
    }
    storage_->close();
    return ok;
}

bool vqProfiles::checkSlot(int32_t slot) {
    std::string bytes;
    if (!ready_ || !parts_.complete() || !readRecord(recordName(slot), bytes)) return false;
    vqMemoryRecords scratch;
    vqSlotHeader header;
    vqSavedPlace place;
    return openScratch(scratch, bytes) && vqProfileRecord::check(scratch, parts_, header, place);
}

// Up to the reset a failure leaves the game as it was. After it, a failure while entering the room
// returns false with the game already reset and the record's state taken in.
bool vqProfiles::load(int32_t slot) {
    std::string bytes;
    if (!ready_ || !parts_.complete() || !readRecord(recordName(slot), bytes)) return false;
    // The whole record first, against scratch copies: a damaged one changes nothing.
    {
        vqMemoryRecords scratch;
        vqSlotHeader header;
        vqSavedPlace place;
        if (!openScratch(scratch, bytes) || !vqProfileRecord::check(scratch, parts_, header, place))
            return false;
    }
    clearGameState();
    // The check used up its own scratch copy, so a fresh one is opened to start again at the tag.
    vqMemoryRecords record;
    vqSlotHeader header;
    vqSavedPlace place;
    bool shortName = false;
    if (!openScratch(record, bytes) || !vqProfileRecord::readTag(record, shortName) || !header.read(record) ||
        !vqProfileRecord::readSections(record, parts_, shortName, place))
        return false;
    vqProfileField& field = *parts_.field;
    // The world must have the room selected before the field loads it.
    if (!parts_.world->selectRoomByName(place.room.c_str()) || !field.loadRoom(place.room.c_str()))
        return false;
    // readSections stopped right before the area key, and the record is still open there. The key
    // passed the check above, so the result is not asked for.
    field.readAreaKey(record);
    field.placePlayerAfterLoad();
    // Done after the sections are in, since the record's own flags would otherwise bring these
    // back.
    for (int32_t flag : loadClearedFlags) parts_.userFlags->clear(flag);
    if (!field.switchEventFile(place.room.c_str())) return false;
    logPrintf("prof loaded:%s,%s", recordName(slot).c_str(), place.room.c_str());
    return true;
}

void vqProfiles::tellWhenWritten(vqRecordIo::WriteTell tell) {
    // Without a storage nothing can reach the disk, so the caller is told false at once instead of
    // waiting for ever.
    if (storage_)
        storage_->tellWhenWritten(std::move(tell));
    else if (tell)
        tell(false);
}

bool vqProfiles::reloadCurrent() {
    // The && keeps a failed load from overwriting the resume record with a half-entered game.
    return load(currentSlot_) && save(resumeSlot, false);
}

// Reads just the tag, so true does not promise that the rest of the record can be loaded. The
// resume record is outside the range accepted here.
bool vqProfiles::checkTag(int32_t slot) {
    if (!ready_ || slot < 0 || slot >= slotCount) return false;
    const std::string name = recordName(slot);
    if (!storage_->openRead(name.c_str())) return false;
    bool shortName = false;
    const bool ok = vqProfileRecord::readTag(*storage_, shortName);
    storage_->close();
    return ok;
}

bool vqProfiles::readHeader(int32_t slot, vqSlotHeader& out) {
    out.clear();
    if (!ready_ || slot < 0 || slot >= slotCount) return false;
    const std::string name = recordName(slot);
    // As the disk holds it: a save still on its way, or one that did not go in, is not shown as made.
    if (!storage_->openReadOnDisk(name.c_str())) return false;
    bool shortName = false;
    const bool ok = vqProfileRecord::readTag(*storage_, shortName) && out.read(*storage_);
    // The stored name is in the language the game was saved in: the box shows the name of the
    // record's area key (its last 16 bytes) in the language of now, or the stored one when the
    // key has none.
    char key[vqProfileRecord::areaKeyBytes] = {};
    // Tag and header take 8 + 156 = 164 bytes, and that is where the stream stands after a good
    // read.
    const int32_t read = vqProfileRecord::tagBytes + vqSlotHeader::storedBytes, last = int32_t(sizeof key);
    int32_t size = 0;
    // The seek counts from the current position: in a record of 1000 bytes it skips 1000 - 16 -
    // 164 = 820 and lands on byte 984. A record too short to hold a key behind its header fails
    // the size test and keeps its stored name.
    if (ok && parts_.field && storage_->size(size) && size - last >= read && storage_->seek(size - last - read, 1) &&
        storage_->read(key, 1, last)) {
        // A key that fills all 16 bytes has no NUL of its own.
        key[last - 1] = '\0';
        const std::string shown = key[0] ? parts_.field->areaNameOfKey(key) : "";
        if (!shown.empty()) out.setName(shown.c_str());
    }
    storage_->close();
    if (!ok) out.clear();
    return ok;
}

// The source is read whole before the target is opened, so a source that cannot be read leaves the
// target alone. The bytes are not checked: a cleared slot copies as cleared.
bool vqProfiles::copySlot(int32_t from, int32_t to) {
    if (!ready_ || from == to || from < 0 || from >= slotCount || to < 0 || to >= slotCount) return false;
    std::string bytes;
    // An empty record is no save to copy.
    if (!readRecord(recordName(from), bytes) || bytes.empty()) return false;
    const std::string target = recordName(to);
    if (!storage_->openWrite(target.c_str())) return false;
    const bool written = storage_->write(bytes.data(), 1, int32_t(bytes.size()));
    return storage_->close() && written;
}

void vqProfiles::clearGameState() {
    if (!parts_.complete()) return;
    parts_.field->resetPlayState();
    // The item list is not handed over, so the bag of items outlives a reset; a load replaces it
    // afterwards with the record's.
    clearStateForNewGame(parts_.userFlags, parts_.equip, parts_.artifacts, nullptr);
    parts_.playTime->frames = 0;
    parts_.link->clear();
    // Set after the clear, so that it stands at 1 whatever the clear left.
    parts_.link->inField = 1;
    parts_.world->resetWorld();
    parts_.bgm->clearSlotState();
    parts_.integers->resetToInitial();
    parts_.field->clearAreaKey();
}
