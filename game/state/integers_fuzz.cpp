// Reads the input as the stored form of a fixed set of named integers. Every value stays inside
// its limits, whatever the record says, and an accepted record writes back with the same values.
#include "game/state/test_fuzz_fixtures.h"

#include <cstdint>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqIntegers integers;
    check(vqFuzzFixtures::loadIntegers(integers));
    integers.set("coins", 77);
    const bool checked = vqFuzzFixtures::checkRecord(integers, data, size);
    check(integers.items[0]->value == 77);
    const bool read = vqFuzzFixtures::readRecord(integers, data, size);
    check(read == checked);
    for (const auto& item : integers.items)
        check(item->value >= item->minimum && item->value <= item->maximum);
    if (!read) return 0;
    const std::string back = writtenSlot(integers);
    vqIntegers again;
    check(vqFuzzFixtures::loadIntegers(again));
    check(vqFuzzFixtures::readRecord(again, reinterpret_cast<const uint8_t*>(back.data()), back.size()));
    for (int32_t i = 0; i < integers.count(); ++i) check(again.items[i]->value == integers.items[i]->value);
    if (size > 0) integers.addTo("wide", data[0] & 1 ? INT32_MAX : INT32_MIN);
    return 0;
}
