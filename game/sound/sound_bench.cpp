// The sound services' cost as the game runs them: the real music service and sound-effect bank on
// SDL's dummy driver, which takes the device's buffers at the pace of real time. Each case plays
// for ten seconds while the main thread runs the services' updates at 60 a second, and reports the
// CPU time of all the process's threads per second played, as a share of one core (cpu_share, %).
#include "engine/data/error.h"
#include "engine/platform/audio_device.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"
#include "game/sound/test_sound.h"
#include "music/write/sound_demo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

enum class Load { idle, music, musicAndEffects };

const char* const loopedEffects[] = {"stream", "dlg_quest", "dlg_error", "chime"};

void play(benchmark::State& state, Load load) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    errorInit();
    std::map<std::string, std::string> files = {
        {"system/bgm.ini", soundtest::bgmIni},
        {"system/se.ini", "csv_mode = keyed\nstream = ogg\ndlg_quest = zmn\ndlg_error = zmn\n"},
    };
    for (const zmw::DemoFile& f : zmw::demoMusic())
        files[f.group + "/" + f.name + "." + f.extension] = soundtest::bytesOf(f.bytes);
    for (const zmw::DemoFile& f : zmw::demoSoundEffects())
        files[f.group + "/" + f.name + "." + f.extension] = soundtest::bytesOf(f.bytes);
    znCatalog catalog;
    vqSe se;
    vqBgm bgm;
    if (!soundtest::makeCatalog(catalog, files) || !se.init() || !bgm.init(catalog) ||
        !se.readList(catalog)) {
        state.SkipWithError("the services did not start");
        return;
    }
    int32_t total = 0, done = 0;
    while (done < total || total == 0)
        if (!se.loadStep(total, done)) {
            state.SkipWithError("the effects did not load");
            return;
        }
    if (load != Load::idle) {
        bgm.requestName("demo");
        bgm.requestLoad();
        while (bgm.update() && !bgm.loaded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bgm.requestPlay(0, true);
    }
    if (load == Load::musicAndEffects) {
        se.loadExtra("chime");
        for (const char* name : loopedEffects) se.loop(name);
    }
    // Settle: the piece starts and the first refills are past.
    for (int i = 0; i < 30; ++i) {
        bgm.update();
        se.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processSeconds();
        const uint64_t callbacks = audioDeviceCallbacks();
        const uint64_t refills = bgm.output()->refills();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            bgm.update();
            se.update();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_share"] = 100.0 * (processSeconds() - cpu) / wall;
        // The pace: 44100 / 1024 callbacks and 44100 / 4096 refills a second in real time.
        state.counters["callbacks_per_s"] = double(audioDeviceCallbacks() - callbacks) / wall;
        state.counters["refills_per_s"] = double(bgm.output()->refills() - refills) / wall;
        state.SetIterationTime(wall);
    }
    if (load != Load::idle && bgm.outputState() != vqBgm::outputPlaying)
        state.SkipWithError("the music stopped");
    bgm.shutdown();
    bgm.release();
    se.release();
}

void BM_IdleDevice(benchmark::State& state) {
    play(state, Load::idle);
}
void BM_MusicAlone(benchmark::State& state) {
    play(state, Load::music);
}
void BM_MusicAndFourLoopingEffects(benchmark::State& state) {
    play(state, Load::musicAndEffects);
}

BENCHMARK(BM_IdleDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MusicAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MusicAndFourLoopingEffects)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

