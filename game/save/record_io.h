#pragma once
// Depends on: engine_core.
// The record operations every saver uses: one named record open at a time, written or read front
// to back. The save storage implements them over files or a memory image; tests and fuzzers use
// the memory records below. Savers write their fields one by one, little-endian, at the record's
// current position, so that the sections of a profile record follow each other.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Record names, alike in every storage: 1 to 63 bytes of letters, digits, blank, '_', '-' and '.',
// not starting with '.' or a blank (a file name of the save folder that no temporary file takes).
bool isSaveRecordName(const char* name);

class vqRecordIo {
public:
    virtual ~vqRecordIo() = default;

    // Opens the record for writing, empty; refused while a record is open.
    virtual bool openWrite(const char* name) = 0;
    // Opens an existing record for reading from its start; a missing record fails and leaves
    // missingRecord() true until the next open.
    virtual bool openRead(const char* name) = 0;
    // Closes the open record. Closing a written record is its commit: true only once the record is
    // in place; a record spoiled by a failed write is discarded and the older one stays. Closing a
    // read record, or nothing, is true.
    virtual bool close() = 0;
    // Appends size x count bytes; a zero-length write succeeds and appends nothing. A failed write
    // spoils the open record.
    virtual bool write(const void* data, int32_t itemSize, int32_t count) = 0;
    // Reads exactly size x count bytes.
    virtual bool read(void* buffer, int32_t itemSize, int32_t count) = 0;
    // Moves the position by count x size bytes (negative moves back), within the record.
    virtual bool seek(int32_t count, int32_t itemSize) = 0;
    // The byte size of the open record's data.
    virtual bool size(int32_t& out) = 0;
    // One length byte, then the characters; strings of 16 bytes or more are refused (and spoil a
    // written record), since they could never be read back.
    virtual bool writeShortString(const char* text) = 0;
    // One length byte below 16, then the characters into `buffer` (16 bytes), NUL-terminated.
    virtual bool readShortString(char* buffer) = 0;
    // True when the last openRead failed because no record of that name exists.
    virtual bool missingRecord() const = 0;
    // The names of the records in place, in the storage's order; false when they cannot all be
    // listed. Refused while a record is open.
    virtual bool listRecords(std::vector<std::string>& out) = 0;
    // Removes a record; true when no record of the name is left (also when there was none).
    // Refused while a record is open.
    virtual bool removeRecord(const char* name) = 0;

    // What a saver tells the player ("saved") waits for the disk. The tell hears `true` once a save
    // holding every record written so far has gone in, and `false` the first time one failed (true
    // may follow, once a later save puts it there). Where a closed record is in place at once, it is
    // told at once. A storage released first tells nothing more.
    using WriteTell = std::function<void(bool written)>;
    virtual void tellWhenWritten(WriteTell tell) {
        if (tell) tell(true);
    }
    // Opens a record for reading as the disk holds it, for what shows the player what was saved (a
    // slot's header): where records reach the disk through a memory image, as the last save that
    // went in wrote it. Elsewhere the same as openRead.
    virtual bool openReadOnDisk(const char* name) { return openRead(name); }

    // A saver that reads its records at game init registers a hook that reads them again: the
    // memory image is loaded only after init, so what init read was the empty image. The storage
    // runs every hook once, in the order added, when it has loaded what was saved. An owner's hooks
    // go with removeReloadHooks (its destructor).
    void addReloadHook(const void* owner, std::function<void()> hook);
    void removeReloadHooks(const void* owner);

protected:
    // Runs the hooks once and forgets them.
    void runReloadHooks();

private:
    struct ReloadHook {
        const void* owner;
        std::function<void()> hook;
    };
    std::vector<ReloadHook> reloadHooks_;
};

// Little-endian field helpers on an open record.
bool recordWriteU8(vqRecordIo& io, uint8_t value);
bool recordWriteI16(vqRecordIo& io, int16_t value);
bool recordWriteI32(vqRecordIo& io, int32_t value);
bool recordWriteF32(vqRecordIo& io, float value);
bool recordReadU8(vqRecordIo& io, uint8_t& value);
bool recordReadI16(vqRecordIo& io, int16_t& value);
bool recordReadI32(vqRecordIo& io, int32_t& value);
bool recordReadF32(vqRecordIo& io, float& value);
