// Loads the input as the current event file over two small resident files, then starts each of
// its sections and runs the runner for a while with buttons taken from the input, through the
// doubles. Whatever the bytes, the cursor stays inside the text and the runner in a known state.
#include "engine/data/utility.h"
#include "game/script/test_script.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace scripttest;

// Aborts instead of using assert, so the checks also work in builds that define NDEBUG.
void check(bool condition) {
    if (!condition) std::abort();
}

// These limits bound the time spent on one input, since a script may loop for ever.
constexpr int32_t maxSections = 8;
constexpr int32_t updatesPerSection = 90;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorInit();
    errorClear();
    const std::string room(reinterpret_cast<const char*>(data), size);
    vqScriptRig rig(1 << 15);
    znRand16 rand;
    rig.services.rand = &rand;
    rig.seam.addUnit(1, "guard");
    rig.seam.facts(rig.seam.addUnit(2, "bee")).flagId = 40;
    rig.seam.flagNames["seen"] = 41;
    rig.seam.integers["coins"] = -12;
    rig.seam.goods["key"] = "Old key";
    rig.seam.npcTypes["owl"] = {12, 11};
    rig.seam.globals["gone"] = true;
    rig.talk.setPage(8, 2);
    if (!rig.make({{"fix", "*[F]\n<lump[1]fix<exit\n*[S]\nshared<nodE"},
                   {"explain", "*[sv_prep_start]\nStarting"},
                   {"room", room}}))
        return 0;
    // The resident files are fixed and valid, so a failure here cannot be the input's doing.
    if (!rig.reader.loadResidentFiles()) std::abort();
    // The result is ignored on purpose: a refused file can leave the sections found before the
    // failure, and they are run too.
    rig.reader.switchFile("room");
    check(rig.reader.usedLength() <= rig.reader.capacity());

    const int32_t count = rig.reader.sectionCount();
    size_t next = 0;
    // Reads the input over again from the start when it runs out. An empty input gives zeros,
    // which also avoids a remainder by zero.
    const auto byte = [&]() -> uint8_t { return size ? data[next++ % size] : 0; };
    // The three resident sections come first in the list, so up to 3 + 8 = 11 sections are
    // started.
    for (int32_t s = 0; s < count && s < maxSections + rig.reader.residentSectionCount(); ++s) {
        char line[64];
        const std::string name = rig.reader.section(s).name;
        rig.reader.copySectionText(name.c_str(), line, sizeof line, false);
        rig.reader.startSection(name.c_str(), 2 + (byte() & 3), byte() & 1 ? fakeUnit(1) : nullptr);
        for (int32_t u = 0; u < updatesPerSection && rig.reader.state() != eventIdle; ++u) {
            const uint8_t b = byte();
            // One byte steers one update. For 0x51 the held buttons are bit 0 and OK, OK and menu
            // are newly pressed, no choice is decided (-1) and the seam is not settled.
            rig.input.held =
                (b & 0x0F) | (b & 0x10 ? buttonOk : 0u) | (b & 0x20 ? buttonJump | buttonShot : 0u);
            rig.input.pressed = b & 0x40 ? buttonOk | buttonMenu : 0u;
            rig.talk.decided = b & 0x80 ? (b & 1) : -1;
            rig.seam.settled = b & 2;
            rig.update();
            check(rig.reader.cursor() >= 0 && rig.reader.cursor() <= rig.reader.usedLength());
            check(rig.reader.state() >= eventIdle && rig.reader.state() <= eventError &&
                  rig.reader.state() != 1);
            check(rig.reader.callDepth() >= 0 && rig.reader.callDepth() <= 4);
            // The doubles record what they are asked to do; emptying the records each update keeps
            // a looping script from filling memory.
            rig.seam.calls.clear();
            rig.talk.calls.clear();
            if (rig.talk.typed.size() > 4096) rig.talk.typed.clear();
        }
    }
    rig.reader.stopEvent();
    return 0;
}
