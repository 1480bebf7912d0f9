// What saveCurrent costs the main thread in "on_mem": the slot, the resume record (and with
// backups a dated backup) composed and put into the memory image, and the last-played time after
// each; the worker writes the image later, off the main thread. It should stay within 0.5 ms.
#include "field/profiles/fixture/profile_fixture.h"
#include "game/save/test_bench_storage.h"

#include <benchmark/benchmark.h>

namespace {

void saveCurrent(benchmark::State& state, bool backups) {
    BenchStorage b(vqSaveStorage::modeMemory);
    vqProfileFixture game(&b.storage, backups);
    if (!b.ready || !game.ready) {
        state.SkipWithError("no storage");
        return;
    }
    game.play(12);
    game.profiles.setCurrentSlot(1);
    for (auto _ : state)
        if (!game.profiles.saveCurrent()) state.SkipWithError("save failed");
    state.counters["fixture records"] = double(game.memory.records.size()); // 0: all went to the image
}

void BM_SaveCurrentOnMem(benchmark::State& state) {
    saveCurrent(state, false);
}
void BM_SaveCurrentOnMemWithBackup(benchmark::State& state) {
    saveCurrent(state, true);
}

BENCHMARK(BM_SaveCurrentOnMem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCurrentOnMemWithBackup)->Unit(benchmark::kMicrosecond);

} // namespace
