// Reads the input as a flag set's sections and its stored form: "flgU", NUL, "flgU_ext", NUL, the
// record (vqFuzzFixtures::flagInput). A set that loads keeps flag 0 off and flag 1 on; a refused
// read of the record leaves the bits as they were, an accepted one writes back the bytes it read.
// The record is then the set's own record in a storage, read at load and rewritten by a change, and
// every name of the sections is looked up as the scripts do.
#include "game/state/test_fuzz_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vqFuzzFixtures::FlagInput input = vqFuzzFixtures::splitFlagInput(data, size);
    znCatalog catalog;
    if (!vqFuzzFixtures::sectionCatalog(catalog, {{"flgU", input.section}, {"flgU_ext", input.extension}}))
        return 0;
    const auto* record = reinterpret_cast<const uint8_t*>(input.record.data());
    const size_t recordSize = input.record.size();

    vqRecordingStateLog log;
    vqFlags flags;
    if (!flags.load(catalog, "flgU", nullptr, &log)) {
        check(flags.flagCount() == 0 && flags.bits().empty());
        return 0;
    }
    flags.loadExtension(catalog);
    check(flags.flagCount() >= 2 && !flags.isSet(0) && flags.isSet(1));
    flags.set(flags.flagCount() / 2);
    const std::vector<uint8_t> before = flags.bits();
    const bool checked = vqFuzzFixtures::checkRecord(flags, record, recordSize);
    check(flags.bits() == before);
    const bool read = vqFuzzFixtures::readRecord(flags, record, recordSize);
    check(read == checked);
    if (!read) {
        check(flags.bits() == before);
    } else {
        check(!flags.isSet(0) && flags.isSet(1));
        const std::string back = writtenSlot(flags);
        const size_t n = size_t(flags.byteCount());
        check(back.size() == 8 + n && recordSize >= back.size());
        check(std::memcmp(back.data(), record, 8) == 0 &&
              std::memcmp(back.data() + 9, record + 9, n - 1) == 0);
        check(static_cast<uint8_t>(back[8]) == ((record[8] & ~1) | 2));
    }

    // Names as the scripts give them: each finds a number that has a name, and a name that is not
    // all digits parses to the same number (digits, the empty text too, are a number).
    for (const vqFlagName& entry : flags.names()) {
        int32_t number = -1;
        check(flags.idOf(entry.name.c_str(), number));
        const char* name = nullptr;
        check(flags.nameOf(number, name));
        int32_t parsed = -1;
        const bool digits =
            std::all_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) check(flags.parseName(entry.name.c_str(), parsed) && parsed == number);
        flags.pour(entry.name.c_str(), 3);
        isGlobalFlagSet(flags, entry.name.c_str());
    }
    int32_t parsed = -1;
    check(flags.parseName("7", parsed) && parsed == 7);
    setGlobalFlag(flags, "3");
    clearGlobalFlag(flags, "3");
    const int32_t last = std::min(flags.flagCount(), 300);
    for (int32_t n = -1; n <= last; ++n) flags.toggle(n);
    flags.clearAll();
    check(!flags.isSet(0) && flags.isSet(1));

    // The record as the set's own: read at load, and a change writes what the set holds.
    vqMemoryRecords storage;
    storage.records["flgU"] = input.record;
    vqFlags own;
    check(own.load(catalog, "flgU", &storage, &log));
    check(!own.isSet(0) && own.isSet(1));
    const int32_t changed = own.flagCount() - 1;
    if (changed >= 2 && !own.isSet(changed)) {
        check(own.set(changed));
        check(storage.records["flgU"] == writtenSlot(own));
        vqFlags again;
        check(again.load(catalog, "flgU", &storage, &log) && again.bits() == own.bits());
    }
    return 0;
}
