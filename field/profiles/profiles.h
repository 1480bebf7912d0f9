#pragma once
// The game's progress in profile records (field/profiles/profile_record.h) of the save storage:
//   "profidx"                 i32 current slot, -1..2
//   "profile0".."profile2"    the save slots; a cleared slot is the single byte 0xFF
//   "profileR"                the resume record, rewritten after every slot save and continue
//   "profile MMDD-hhmmss ROOM" dated backups (local time; the room's bytes other than letters,
//                             digits, '_', '-' and '.' become '_'; no room: "-"), the newest
//                             keptBackups of them: each new one takes the place of the oldest by
//                             the date of its header (the name has no year), so the backups never
//                             fill the storage and the slots and "profileR" always fit
// Every write counts only once its close has put the record in place. A load first checks the
// whole record against scratch copies; a record that fails changes nothing of the game.

#include "field/profiles/profile_record.h"
#include "game/save/record_io.h"

#include <cstdint>
#include <string>

struct znLocalTime;

class vqProfiles {
public:
    static constexpr int32_t slotCount = 3;
    static constexpr int32_t resumeSlot = -1;
    static constexpr const char* indexRecord = "profidx";
    static constexpr uint8_t clearedByte = 0xFF;
    // Dated backups kept, of every slot together (a backup's name does not tell its slot).
    static constexpr int32_t keptBackups = 9;
    // User flags cleared by every load.
    static constexpr int32_t loadClearedFlags[2] = {41, 46};

    vqProfiles() = default;
    ~vqProfiles();
    vqProfiles(const vqProfiles&) = delete;
    vqProfiles& operator=(const vqProfiles&) = delete;

    // Takes the storage (false without one) and reads "profidx": a missing, short or out-of-range
    // record gives -1. Reads it again when the storage has loaded what was saved.
    bool init(vqRecordIo* storage, bool backup, const vqProfileParts& parts);
    void setParts(const vqProfileParts& parts) { parts_ = parts; }
    const vqProfileParts& parts() const { return parts_; }

    // "prof set idx:wb" when it cannot be opened.
    bool writeIndex();
    // The current slot's record becomes the byte 0xFF; "prof clear()" on failure.
    bool clearSlot();
    // Slot -1 is the resume record; with `backup` a dated backup. "prof save(%s)" on failure;
    // the last-played time is written in every case. True once the record is stored; the day log's
    // "prof saved:%s" waits until it is on disk.
    bool save(int32_t slot, bool backup);
    // Told when what was saved so far is on disk, or that it did not get there (vqRecordIo's
    // tellWhenWritten): what tells the player "saved" waits for it.
    void tellWhenWritten(vqRecordIo::WriteTell tell);
    // Checks the record whole, then resets the game state, takes the record and enters its room.
    bool load(int32_t slot);
    // The current slot loaded, then the resume record written.
    bool reloadCurrent();
    // The current slot, then (only when that worked) a dated backup when backups are on, and the
    // resume record. True when the slot and the resume record are in place. With backups on, the
    // oldest backups beyond keptBackups go first (room for the slot in a storage they filled).
    bool saveCurrent();
    static bool isBackupName(const std::string& name);
    bool checkTag(int32_t slot);
    // The header of slot 0..2 for display, as the disk holds it, its area named as the record's
    // area key is named in the language of now (the stored name where the key has no text);
    // cleared and false on any failure.
    bool readHeader(int32_t slot, vqSlotHeader& out);
    // A slot record byte for byte; refused for equal slots, slots outside 0..2 and a source that
    // cannot be read or is empty.
    bool copySlot(int32_t from, int32_t to);
    // What a load of the slot would check, changing nothing.
    bool checkSlot(int32_t slot);
    // The reset before a new game and before every load.
    void clearGameState();

    bool ready() const { return ready_; }
    bool backupOn() const { return backup_; }
    int32_t currentSlot() const { return currentSlot_; }
    void setCurrentSlot(int32_t slot) { currentSlot_ = slot < -1 || slot >= slotCount ? -1 : slot; }

    // "profile0".."profile2" or "profileR"; "" for any other slot.
    static std::string recordName(int32_t slot);
    static std::string backupName(const znLocalTime& now, const char* room);

private:
    void readIndex();
    // Removes the oldest dated backups beyond keptBackups; `newest` (when given) always stays.
    void pruneBackups(const std::string& newest);
    // When a backup was saved, from its header: later is larger; 0 when it cannot be read.
    uint64_t backupTime(const std::string& name);
    // The whole record, read and closed; false when it cannot be.
    bool readRecord(const std::string& name, std::string& out);

    bool ready_ = false;
    vqRecordIo* storage_ = nullptr;
    bool backup_ = false;
    int32_t currentSlot_ = -1;
    vqProfileParts parts_;
};
