// CPU time to queue 1000 characters of the demo texts in font0, half of them CJK, as 25 lines of
// 40 characters: the character lookup and the queueing of their cells. Goal: under 0.2 ms.
#include "ui/draw/font.h"
#include "ui/fixture/ui_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void BM_QueueDemoText(benchmark::State& state) {
    znUiFixture ui;
    if (!ui.ready) {
        state.SkipWithError(ui.failure.c_str());
        return;
    }
    // Characters of the demo words: Latin of the English and French texts, CJK of the Chinese and
    // Japanese ones, alternating in runs.
    const std::string latin = "Back to the field Equipment Regarder autour Retour au titre ";
    const std::string cjk = "返回场地说明书按键设置进度已记录游戏已保存セーブスロット編集言語決定";
    std::vector<std::string> lines;
    size_t l = 0, c = 0;
    int32_t total = 0, wide = 0;
    for (int line = 0; line < 25; ++line) {
        std::string text;
        for (int k = 0; k < 40; ++k, ++total) {
            if (k % 2 == 0) {
                text += latin[l++ % latin.size()];
            } else {
                const size_t at = (c++ * 3) % cjk.size();
                text += cjk.substr(at, 3);
                ++wide;
            }
        }
        lines.push_back(text);
    }
    for (auto _ : state) {
        ui.resetQueues();
        float y = 0;
        for (const std::string& text : lines)
            ui.font0.drawText(0, y += 18, alignLeft, 1.0f, nullptr, text.c_str());
        benchmark::DoNotOptimize(ui.queued(14));
    }
    state.counters["characters"] = total;
    state.counters["cjk"] = wide;
    state.counters["queued"] = ui.queued(14);
}
BENCHMARK(BM_QueueDemoText)->Unit(benchmark::kMicrosecond);

} // namespace

