// Fuzz entry: an input script read, and when it reads, played as the button source while lines
// are logged for its waits: the lines it waits for come, in order, every few updates (with a
// wrong line between, and the first wait's line twice), so that a script goes past its waits to
// its end as a playthrough does, or fails where a wait runs out. The updates are at most 6000.
#include "ui/input/input_script.h"

#include "engine/data/error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorClear();
    vqInputScript script;
    if (!script.parse(reinterpret_cast<const char*>(data), size)) return 0;
    std::vector<std::string> awaited;
    for (const vqScriptStatement& s : script.statements)
        if (s.kind == vqScriptStatement::until) awaited.push_back(s.prefix ? s.line + "-and-more" : s.line);
    if (!awaited.empty()) awaited.insert(awaited.begin(), awaited.front());
    vqScriptPlayer player;
    player.start(script, "fuzz");
    vqInput input;
    input.init();
    const int32_t every = 1 + int32_t(size % 5);
    size_t next = 0;
    for (int32_t i = 0; i < 6000 && player.state() == vqScriptPlayer::playing; ++i) {
        uint8_t device = 0;
        player.heldButtons(input, nullptr, device);
        if (i % every == 0) player.line(i % 14 ? "fld:r01[ph:-]" : "*[IN]");
        if (i % every == 1 % every && next < awaited.size()) player.line(awaited[next++].c_str());
    }
    if (player.state() == vqScriptPlayer::failed && player.failure().empty()) __builtin_trap();
    return 0;
}
