// Reads the input as the stored form of a fixed flag set. A refused read leaves the bits as they
// were; an accepted one keeps flag 0 off and flag 1 on, and writes back the bytes it read.
#include "game/state/test_fuzz_fixtures.h"

#include <cstdint>
#include <cstring>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqRecordingStateLog log;
    vqFlags flags;
    check(vqFuzzFixtures::loadFlags(flags, log));
    flags.set(5);
    const std::vector<uint8_t> before = flags.bits();
    const bool checked = vqFuzzFixtures::checkRecord(flags, data, size);
    check(flags.bits() == before);
    const bool read = vqFuzzFixtures::readRecord(flags, data, size);
    check(read == checked);
    if (!read) {
        check(flags.bits() == before);
        return 0;
    }
    check(!flags.isSet(0) && flags.isSet(1));
    const std::string back = writtenSlot(flags);
    check(back.size() == 8 + 3 && size >= back.size());
    check(std::memcmp(back.data(), data, 8) == 0 && std::memcmp(back.data() + 9, data + 9, 2) == 0);
    check(static_cast<uint8_t>(back[8]) == ((data[8] & ~1) | 2));
    for (int32_t n = -1; n <= flags.flagCount(); ++n) flags.toggle(n);
    return 0;
}
