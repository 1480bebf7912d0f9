#pragma once
// The record interface over one record held whole in memory while it is open: read whole when it
// is opened, composed whole and handed over when it is closed, so a record is either replaced
// whole or not at all. Subclasses say where records come from and where they go.

#include "game/save/record_io.h"

#include <cstdint>
#include <string>
#include <vector>

class vqBufferedRecords : public vqRecordIo {
public:
    bool openWrite(const char* name) final;
    bool openRead(const char* name) final;
    bool openReadOnDisk(const char* name) final;
    bool close() final;
    bool write(const void* data, int32_t itemSize, int32_t count) final;
    bool read(void* buffer, int32_t itemSize, int32_t count) override;
    bool seek(int32_t count, int32_t itemSize) final;
    bool size(int32_t& out) final;
    bool writeShortString(const char* text) final;
    bool readShortString(char* buffer) final;
    bool missingRecord() const final { return missing_; }
    bool listRecords(std::vector<std::string>& out) final;
    bool removeRecord(const char* name) final;

    bool recordOpen() const { return mode_ != Mode::closed; }

protected:
    enum class Load { done, missing, failed };
    // False refuses every operation (a storage that is not ready).
    virtual bool available() const { return true; }
    virtual Load loadRecord(const char* name, std::vector<uint8_t>& out) = 0;
    // The record as the disk holds it (openReadOnDisk); the same as loadRecord unless records reach
    // the disk later than they are stored.
    virtual Load loadRecordOnDisk(const char* name, std::vector<uint8_t>& out) { return loadRecord(name, out); }
    // Puts the record in place; true only once it is.
    virtual bool storeRecord(const std::string& name, const std::vector<uint8_t>& data) = 0;
    // Every record's name; and one record taken away (none there is success).
    virtual bool listStored(std::vector<std::string>& out) = 0;
    virtual bool removeStored(const char* name) = 0;
    // The largest record that could be read back.
    virtual int64_t recordLimit(const std::string& name) const {
        (void)name;
        return INT32_MAX;
    }
    // Injected faults for the next write and the next open (tests).
    virtual bool writeFails() { return false; }
    virtual bool openFails() { return false; }
    // Forgets the open record without storing it.
    void dropRecord();

private:
    enum class Mode { closed, writing, reading };
    bool spoil();
    bool openReading(const char* name, bool onDisk);

    Mode mode_ = Mode::closed;
    bool spoiled_ = false;
    bool missing_ = false;
    std::string name_;
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};
