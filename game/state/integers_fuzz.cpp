// Reads the input as the stored form of a fixed set of named integers. Every value stays inside
// its limits, whatever the record says, and an accepted record writes back with the same values.
#include "game/state/fuzz_fixtures.h"

#include <cstdint>

namespace {
void check(bool condition) {
    if (!condition) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    vqIntegers integers;
    check(vqFuzzFixtures::loadIntegers(integers));
    vqMemoryRecords io;
    io.records["in"] = std::string(reinterpret_cast<const char*>(data), size);
    check(io.openRead("in"));
    const bool read = integers.readSlot(io);
    io.close();
    for (const auto& item : integers.items)
        check(item->value >= item->minimum && item->value <= item->maximum);
    if (!read) return 0;
    const std::string back = vqFuzzFixtures::written(integers);
    vqIntegers again;
    check(vqFuzzFixtures::loadIntegers(again));
    vqMemoryRecords other;
    other.records["in"] = back;
    check(other.openRead("in") && again.readSlot(other));
    for (int32_t i = 0; i < integers.count(); ++i) check(again.items[i]->value == integers.items[i]->value);
    if (size > 0) integers.addTo("wide", data[0] & 1 ? INT32_MAX : INT32_MIN);
    return 0;
}
