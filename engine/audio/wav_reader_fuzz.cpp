// WAV headers and samples from any bytes: the reader refuses or reads, never overruns, and gives
// the frames it announced whole, in pieces.
#include "engine/audio/wav_reader.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 24)) return 0;
    znStream s;
    if (!s.openMemory(data, static_cast<int32_t>(size))) return 0;
    znWavReader r;
    int32_t channels = 0, rate = 0, bits = 0, frames = 0;
    if (!r.open(s, channels, rate, bits, frames)) return 0;
    // The sample bytes can never be more than the input holds.
    const size_t bytes = static_cast<size_t>(channels) * (bits / 8) * static_cast<size_t>(frames);
    if (bytes > size) __builtin_trap();
    if (bytes == 0) return 0;
    void* buffer = nullptr;
    if (!zeroAllocBytes(buffer, bytes)) return 0;
    // In pieces as a streaming reader takes them, the size set by the last byte; past the last
    // frame a read gives none.
    const int32_t piece = 1 + data[size - 1] % 64;
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    int32_t done = 0;
    while (done < frames) {
        int32_t got = 0;
        if (!r.readFrames(s, static_cast<uint8_t*>(buffer) + done * frameBytes, piece, got) || got < 1 ||
            got > piece)
            __builtin_trap();
        done += got;
    }
    int32_t none = -1;
    if (done != frames || !r.readFrames(s, buffer, piece, none) || none != 0) __builtin_trap();
    freeBytes(buffer);
    return 0;
}
