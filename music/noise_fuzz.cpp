// Reads a noise design and renders it through the sound-effect front end.

#include "engine/data/stream.h"
#include "music/noise.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znmeloNoise* noise = [] {
        auto* n = new znmeloNoise;
        n->init();
        return n;
    }();
    if (size == 0 || size > (1 << 16)) return 0;
    znStream stream;
    if (!stream.openMemory(data, static_cast<int32_t>(size))) return 0;
    void* buffer = nullptr;
    int32_t bytes = 0;
    if (noise->build(&stream, &buffer, &bytes)) std::free(buffer);
    return 0;
}
