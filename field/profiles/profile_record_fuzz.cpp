// Reads the input as a save slot of the profile fixture's game: its header for the slot screens,
// then a load. A refused record leaves the game as it was; an accepted one is written back, and
// that record loads into the same game again.
#include "engine/data/error.h"
#include "engine/platform/host.h"
#include "field/profiles/fixture/profile_fixture.h"

#include <cstdint>
#include <string>

namespace {
void check(bool condition) {
    if (!condition) __builtin_trap();
}

// One moment for every header, so that records written back compare byte for byte.
class FixedClock : public zniHostClock {
public:
    znLocalTime localTime() override { return {2026, 5, 30, 7, 8, 9, 0}; }
    uint32_t tickMs() override { return 0; }
    uint64_t time100ns() override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FixedClock clock;
    static const bool once = (hostSetClock(&clock), errorInit());
    (void)once;
    static vqProfileFixture game;
    check(game.ready);
    errorClear();
    game.items.clearBag();
    game.play(uint32_t(size));
    const std::string input(reinterpret_cast<const char*>(data), size);
    game.memory.records = {{"profile0", input}};

    vqSlotHeader header;
    const bool tagged = game.profiles.checkTag(0);
    if (game.profiles.readHeader(0, header)) {
        check(tagged && size >= 8 + 156);
        char text[32];
        vqSlotHeader::formatPlayTime(header.playFrames, text, sizeof text);
        header.formatDate(text, sizeof text);
        check(header.areaName[63] == '\0');
        header.displayName();
    } else {
        check(header.flags == 0 && header.areaName[0] == '\0');
    }

    const std::string before = game.snapshot();
    const bool checked = game.profiles.checkSlot(0);
    check(game.snapshot() == before);
    if (!game.profiles.load(0)) {
        check(!checked && game.snapshot() == before);
        check(game.memory.records.size() == 1 && game.memory.records["profile0"] == input);
        return 0;
    }
    check(checked && tagged);
    // A restart point marked invalid is set at the player by the save.
    if (!game.field.hasRestartPoint()) game.field.setRestartPointAtPlayer();
    const std::string loaded = game.snapshot();
    check(game.profiles.save(1, false));
    const std::string back = game.memory.records["profile1"];
    game.play(uint32_t(size) + 1);
    check(game.profiles.load(1));
    check(game.snapshot() == loaded);
    check(game.profiles.save(2, false) && game.memory.records["profile2"] == back);
    return 0;
}
