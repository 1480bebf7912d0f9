// Fuzz entry: any bytes as the player's "key-user.ini". A file that is accepted is saved as the
// game saves it and read again, and must give the same bindings.
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "ui/input/input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorInit();
        inputSetArrowLabels();
        return true;
    }();
    (void)ready;
    if (size > 1 << 20) return 0;
    znStream stream;
    vqInput input;
    input.init();
    if (!stream.openMemory(data, static_cast<int32_t>(size)) || !input.loadUserFrom(stream)) {
        errorClear();
        return 0;
    }
    char* bytes = nullptr;
    int32_t length = 0;
    // Every label that is accepted names a row with a label, so an accepted file always saves.
    if (!input.buildUserFile(bytes, length)) __builtin_trap();
    znStream saved;
    vqInput back;
    back.init();
    if (!saved.openMemory(bytes, length) || !back.loadUserFrom(saved)) __builtin_trap();
    if (std::memcmp(back.keys, input.keys, sizeof input.keys) != 0 ||
        std::memcmp(back.padButtons, input.padButtons, sizeof input.padButtons) != 0)
        __builtin_trap();
    freeAndNull(bytes);
    errorClear();
    return 0;
}
