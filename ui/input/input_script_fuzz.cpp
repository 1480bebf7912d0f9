// Fuzz entry: an input script read, and when it reads, played for a few hundred updates as the
// button source while lines are logged for its waits.
#include "ui/input/input_script.h"

#include "engine/data/error.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorClear();
    vqInputScript script;
    if (!script.parse(reinterpret_cast<const char*>(data), size)) return 0;
    vqScriptPlayer player;
    player.start(script, "fuzz");
    vqInput input;
    input.init();
    for (int32_t i = 0; i < 300 && player.state() == vqScriptPlayer::playing; ++i) {
        uint8_t device = 0;
        player.heldButtons(input, nullptr, device);
        if (i % 7 == 0) player.line(i % 14 ? "fld:r01[ph:-]" : "*[IN]");
    }
    return 0;
}
