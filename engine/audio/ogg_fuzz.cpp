// Ogg Vorbis sound effects from any bytes, through the sound bank as the game loads them: the bank
// refuses or makes a unit of at most the frames the stream announced, never overruns.
#include "engine/audio/ogg_reader.h"
#include "engine/audio/sound_bank.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
    if (!condition) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znwXAudio2Bank bank;
    static znOggReader reader;
    // The bank opens the audio device; the silent driver does, whatever the machine has.
    static const bool ready =
        (setenv("SDL_AUDIODRIVER", "dummy", 0), errorInit(), bank.init() && reader.init());
    check(ready);
    bank.attachReaders(nullptr, nullptr, &reader);
    if (size == 0 || size > (1u << 24)) return 0;
    znStream s;
    if (!s.openMemory(data, static_cast<int32_t>(size))) return 0;
    znAudioUnit* unit = nullptr;
    if (bank.loadSound(unit, s, soundOgg)) {
        check(unit != nullptr && unit->store() != nullptr);
        const int32_t channels = unit->store()->channels();
        check(channels == 1 || channels == 2);
        check(unit->store()->frameCount() > 0 && unit->store()->frameCount() <= (1 << 24));
        delete unit;
    }
    errorClear();
    return 0;
}
