#pragma once
// Records kept in memory, by name: the record interface for tests, fuzzers and scratch reads.
// Names are checked as the save storage checks them; records are listed by name. Faults can be
// injected: the n-th open (for reading or writing), write or close from now fails.

#include "game/save/buffered_records.h"

#include <cstdint>
#include <map>
#include <string>

class vqMemoryRecords : public vqBufferedRecords {
public:
    bool isOpen() const { return recordOpen(); }
    // What the storage does once it has loaded what was saved.
    void reloadSaved() { runReloadHooks(); }

    // Committed records by name.
    std::map<std::string, std::string> records;
    // When above 0, the write (or close) that brings the count to 0 fails.
    int32_t failOpenIn = 0;
    int32_t failWriteIn = 0;
    int32_t failCloseIn = 0;

protected:
    Load loadRecord(const char* name, std::vector<uint8_t>& out) override;
    bool storeRecord(const std::string& name, const std::vector<uint8_t>& data) override;
    bool listStored(std::vector<std::string>& out) override;
    bool removeStored(const char* name) override;
    bool writeFails() override;
    bool openFails() override;
};
