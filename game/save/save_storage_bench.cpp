// The cost of one record write in each mode (open, 4 KB, close), and in "on_mem" of the image save
// the worker then does. Files go to a folder under the system's temporary folder, so an
// "im_disk" write pays for the disk's sync as the game does.
#include "game/save/test_bench_storage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

bool writeRecord(vqSaveStorage& storage, const std::string& bytes) {
    if (!storage.openWrite("profile0")) return false;
    const bool written = storage.write(bytes.data(), 1, int32_t(bytes.size()));
    return storage.close() && written;
}

void recordWrite(benchmark::State& state, int32_t mode) {
    BenchStorage b(mode);
    const std::string bytes(4096, 'r');
    if (!b.ready) {
        state.SkipWithError("no storage");
        return;
    }
    for (auto _ : state)
        if (!writeRecord(b.storage, bytes)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_RecordWriteDisk(benchmark::State& state) {
    recordWrite(state, vqSaveStorage::modeDisk);
}
void BM_RecordWriteMemory(benchmark::State& state) {
    recordWrite(state, vqSaveStorage::modeMemory);
}

// Image of a few records (about 20 KB) written by the worker: request, then wait for the job.
void BM_ImageSaveJob(benchmark::State& state) {
    BenchStorage b(vqSaveStorage::modeMemory);
    const std::string bytes(4096, 'r');
    for (const char* name : {"profile0", "profile1", "profile2", "profileR", "flgG"}) {
        b.storage.openWrite(name);
        b.storage.write(bytes.data(), 1, int32_t(bytes.size()));
        b.storage.close();
    }
    for (auto _ : state) {
        int32_t result = -1;
        if (!b.storage.requestSave() || !b.storage.waitJob(-1, result) || result != 0)
            state.SkipWithError("save failed");
    }
}

BENCHMARK(BM_RecordWriteDisk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordWriteMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageSaveJob)->Unit(benchmark::kMicrosecond);

} // namespace
