// Rendering speed: realtime factor (frames rendered per CPU second / rate) of the demo tune and of
// a stress project, reading and building tones, and building a noise design.

#include "engine/data/stream.h"
#include "music/noise.h"
#include "music/service.h"
#include "music/write/demo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Setup shared by the rendering benchmarks. The order matters: a format set before init is
// ignored, and tones are built for the output rate, so the format comes before buildTones. Results
// are not looked at here; when a step fails, prepare refuses in renderTune.
struct Loaded {
    zmw::Bytes bytes;
    znmlService service;
    explicit Loaded(const zmw::Tune& t) : bytes(zmw::writeProject(t, 5)) {
        service.init();
        service.setOutputFormat(2, 44100);
        znStream s;
        s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
        service.read(&s);
        service.buildTones();
    }
};

void renderTune(benchmark::State& state, const zmw::Tune& tune) {
    Loaded l(tune);
    znmlPrepare p;
    // Looping keeps the music going for however many passes the benchmark runs. Without it,
    // playback would end and later passes would measure the filling with zeros.
    p.flags = 1;
    if (!l.service.prepare(&p)) {
        state.SkipWithError("prepare failed");
        return;
    }
    std::vector<int16_t> buffer(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        // The size is in bytes: 4096 frames of two 16-bit samples are 8192 values or 16384 bytes.
        l.service.render(buffer.data(), static_cast<int32_t>(buffer.size() * 2));
        benchmark::DoNotOptimize(buffer.data());
        frames += 4096;
    }
    state.SetItemsProcessed(frames);
    // Frames per second of CPU over the rate: the realtime factor.
    state.counters["realtime"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_RenderDemoTune(benchmark::State& state) {
    renderTune(state, zmw::demoTune());
}
void BM_RenderStress50Units(benchmark::State& state) {
    renderTune(state, zmw::stressTune());
}

// One service serves all passes, so from the second pass on the time includes clearing the project
// loaded before.
void readAndBuild(benchmark::State& state, const zmw::Bytes& bytes) {
    znmlService service;
    service.init();
    service.setOutputFormat(2, 44100);
    for (auto _ : state) {
        // A read leaves its stream at the end of the file, so each pass opens a new one.
        znStream s;
        s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (service.read(&s) != znmlOk || service.buildTones() != znmlOk) state.SkipWithError("load failed");
    }
}

void BM_ReadAndBuildDemoTune(benchmark::State& state) {
    readAndBuild(state, zmw::writeProject(zmw::demoTune(), 5));
}

void BM_ReadAndBuildStress(benchmark::State& state) {
    readAndBuild(state, zmw::writeProject(zmw::stressTune(), 5));
}

// 200000 events of one unit in order, then 20000 of another whose clocks jump back and forth
// across the middle of them: the cost of placing events that arrive out of order.
void BM_ReadOutOfOrderEvents(benchmark::State& state) {
    const int inOrder = 200000, jumping = 20000;
    zmw::Writer w;
    w.raw("ZMTUNE--20060930", 16);
    w.u16(0), w.u16(0);
    zmw::Writer a;
    a.u16(0), a.u16(4), a.u16(2), a.u16(0), a.i32(inOrder);
    for (int i = 0; i < inOrder; ++i) a.varint(1), a.varint(100);
    w.chunk("evenUNIT", a.out);
    zmw::Writer b;
    b.u16(1), b.u16(4), b.u16(2), b.u16(0), b.i32(jumping);
    int32_t clock = 0;
    for (int i = 0; i < jumping; ++i) {
        // Even i goes to 100000 + i and odd i to 50000 + i, giving 100000, 50001, 100002 and so
        // on. Adding i keeps the clocks distinct, so no event replaces another.
        const int32_t to = (i % 2 ? inOrder / 4 : inOrder / 2) + i;
        // A step back is negative and wraps in the cast: from 100000 to 50001 it is -49999, stored
        // as 4294917297 in five varint bytes.
        b.varint(static_cast<uint32_t>(to - clock)), b.varint(100);
        clock = to;
    }
    w.chunk("evenUNIT", b.out);
    w.raw("znmeloND", 8);
    znmlService service;
    service.init();
    for (auto _ : state) {
        znStream s;
        s.openMemory(w.out.data(), static_cast<int32_t>(w.out.size()));
        if (service.read(&s) != znmlOk) state.SkipWithError("read failed");
    }
}

void BM_NoiseBuildOneSecondFourUnits(benchmark::State& state) {
    zmw::NoiseDesign d;
    d.samples = 44100;
    // The units differ so that the build does not repeat the same work: the first wave runs
    // through 8, 2, 3, 4 and 220, 440, 660, 880, and the number before it through -30, -10, 10,
    // 30.
    for (int u = 0; u < 4; ++u)
        d.units.push_back(zmw::NoiseUnit{{{0, 100}, {300, 60}, {700, 0}},
                                         u * 20 - 30,
                                         zmw::NoiseWave{u == 0 ? 8 : 1 + u, false, 220.0 * (u + 1), 80, 10},
                                         zmw::NoiseWave{1, false, 6, 20, 0},
                                         zmw::NoiseWave{4, false, 30, 50, 0}});
    const zmw::Bytes bytes = zmw::writeNoise(d);
    znmeloNoise noise;
    noise.init();
    for (auto _ : state) {
        znStream s;
        s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
        void* out = nullptr;
        int32_t size = 0;
        if (!noise.build(&s, &out, &size)) state.SkipWithError("build failed");
        // The buffer belongs to the caller and is freed in each pass. out starts as null, which
        // free accepts, in case a failed build leaves it alone.
        std::free(out);
    }
}

} // namespace

BENCHMARK(BM_RenderDemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderStress50Units)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndBuildDemoTune)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndBuildStress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOutOfOrderEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseBuildOneSecondFourUnits)->Unit(benchmark::kMillisecond);
