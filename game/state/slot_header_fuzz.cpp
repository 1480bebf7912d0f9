// Reads the input as a slot header, then uses its bytes as an area name: a refused read clears the
// header, an accepted one writes back what it read (its name cut at the last byte), and a name
// is taken only when it is UTF-8 below 64 bytes.
#include "game/state/slot_header.h"
#include "game/state/test_fuzz_fixtures.h"

#include <cstdint>
#include <cstring>
#include <string>

using vqFuzzFixtures::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = errorInit();
    (void)once;
    vqSlotHeader header;
    header.flags = 9;
    vqMemoryRecords io;
    io.records["h"] = std::string(reinterpret_cast<const char*>(data), size);
    check(io.openRead("h"));
    if (!header.read(io)) {
        check(size < size_t(vqSlotHeader::storedBytes) && header.flags == 0 && header.areaName[0] == '\0');
    } else {
        check(header.areaName[63] == '\0');
        vqMemoryRecords out;
        check(out.openWrite("h") && header.write(out) && out.close());
        std::string expected(reinterpret_cast<const char*>(data), vqSlotHeader::storedBytes);
        expected[7] = '\0';
        expected[20 + 63] = '\0';
        check(out.records["h"] == expected);
        char text[32];
        vqSlotHeader::formatPlayTime(header.playFrames, text, sizeof text);
        header.formatDate(text, sizeof text);
    }
    const std::string name(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    header.setName(name.c_str());
    const size_t kept = std::strlen(header.areaName);
    check(kept == 0 ||
          (kept == name.size() && kept < 64 && std::strcmp(header.displayName(), name.c_str()) == 0));
    return 0;
}
