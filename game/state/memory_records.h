#pragma once
// Records kept in memory, by name: the record interface for tests, fuzzers and scratch reads.
// Names are checked as the save storage checks them.
// Faults can be injected: the n-th write or close from now fails.

#include "game/state/record_io.h"

#include <cstdint>
#include <map>
#include <string>

class vqMemoryRecords : public vqRecordIo {
public:
    bool openWrite(const char* name) override;
    bool openRead(const char* name) override;
    bool close() override;
    bool write(const void* data, int32_t itemSize, int32_t count) override;
    bool read(void* buffer, int32_t itemSize, int32_t count) override;
    bool seek(int32_t count, int32_t itemSize) override;
    bool size(int32_t& out) override;
    bool writeShortString(const char* text) override;
    bool readShortString(char* buffer) override;
    bool missingRecord() const override { return missing_; }

    bool isOpen() const { return mode_ != Mode::closed; }
    // What the storage does once it has loaded what was saved.
    void reloadSaved() { runReloadHooks(); }

    // Committed records by name.
    std::map<std::string, std::string> records;
    // When above 0, the write (or close) that brings the count to 0 fails.
    int32_t failWriteIn = 0;
    int32_t failCloseIn = 0;

private:
    enum class Mode { closed, writing, reading };
    Mode mode_ = Mode::closed;
    bool spoiled_ = false;
    bool missing_ = false;
    std::string name_;
    std::string data_;
    int64_t position_ = 0;
};
