// CPU time of the effect mixer per second of output, with 32 voices looping at mixed rates.
#include "engine/audio/mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void mixThirtyTwoVoices(benchmark::State& state) {
    const int32_t rates[] = {11025, 22050, 32000, 44100, 48000, 8000, 16000, 96000};
    znMixer mixer;
    std::vector<std::vector<int16_t>> sounds;
    std::vector<znMixVoice*> voices;
    for (int i = 0; i < 32; ++i) {
        const int32_t channels = 1 + (i & 1);
        const int32_t rate = rates[i % 8];
        const int32_t frames = rate / 3 + 17 * i; // about a third of a second, all different
        std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
        for (size_t k = 0; k < s.size(); ++k)
            s[k] = static_cast<int16_t>(8000 * std::sin(0.01 * static_cast<double>(k) * (i + 1)));
        sounds.push_back(std::move(s));
        znMixVoice* v = mixer.createVoice(channels, rate, 2.0f);
        v->setVolume(0.25f);
        v->setFrequencyRatio(0.75f + 0.05f * static_cast<float>(i % 10));
        v->submit(sounds.back().data(), frames, mixLoopEndless);
        v->start();
        voices.push_back(v);
    }
    std::vector<int16_t> out(static_cast<size_t>(audioRate) * audioChannels);
    for (auto _ : state) {
        mixer.render(out.data(), audioRate); // one second of output
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per second of output");
    for (znMixVoice* v : voices) delete v;
}
BENCHMARK(mixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

} // namespace
