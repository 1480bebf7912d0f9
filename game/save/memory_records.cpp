/*
 * Keeps records in a map of byte strings: opening copies one out, and a close that succeeds copies
 * the composed bytes back in.
 */
#include "game/save/memory_records.h"

namespace {
// Counts a fault down; true when this call is the one that fails.
bool strikes(int32_t& countdown) {
    // A countdown of 2 lets the first call pass and fails the second, then rests at 0, where
    // nothing fails.
    return countdown > 0 && --countdown == 0;
}
} // namespace

vqBufferedRecords::Load vqMemoryRecords::loadRecord(const char* name, std::vector<uint8_t>& out) {
    const auto found = records.find(name);
    if (found == records.end()) return Load::missing;
    out.assign(found->second.begin(), found->second.end());
    return Load::done;
}

bool vqMemoryRecords::storeRecord(const std::string& name, const std::vector<uint8_t>& data) {
    // The fault comes before the map is touched, so the older record stays whole.
    if (strikes(failCloseIn)) return false;
    records[name].assign(data.begin(), data.end());
    return true;
}

bool vqMemoryRecords::writeFails() {
    return strikes(failWriteIn);
}

bool vqMemoryRecords::openFails() {
    return strikes(failOpenIn);
}

bool vqMemoryRecords::listStored(std::vector<std::string>& out) {
    for (const auto& record : records) out.push_back(record.first);
    return true;
}

bool vqMemoryRecords::removeStored(const char* name) {
    records.erase(name);
    return true;
}
