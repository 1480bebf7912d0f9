// CPU time per frame for 10,000 sprites from a few textures: queueing alone, and queueing plus
// drawing through the OpenGL renderer in a real window (with the number of draw calls a frame).
#include "engine/data/error.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/platform/gl_window.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSprites = 10000, kTextures = 4;

// The real context with glDrawArrays counted.
class CountingContext : public zniGlContext {
public:
    bool create(SDL_Window* window) override {
        if (!real.create(window)) return false;
        table = real.functions();
        realDrawArrays = table.DrawArrays;
        table.DrawArrays = countedDrawArrays;
        return true;
    }
    void destroy() override { real.destroy(); }
    const znGlFunctions& functions() const override { return table; }
    bool setSwapInterval(int32_t interval) override { return real.setSwapInterval(interval); }
    void swap() override { real.swap(); }

    static inline int64_t drawCalls = 0;

private:
    static void APIENTRY countedDrawArrays(GLenum mode, GLint first, GLsizei count) {
        ++drawCalls;
        realDrawArrays(mode, first, count);
    }
    static inline decltype(znGlFunctions::DrawArrays) realDrawArrays = nullptr;
    znSdlGlContext real;
    znGlFunctions table{};
};

struct Scene {
    znSurface sheets[kTextures];
    znTextureTable table;

    bool init(zniDraw* draw) {
        znTextureSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.magnification = 2;
        settings.slotCount = kTextures;
        if (!table.init(settings, draw)) return false;
        for (int i = 0; i < kTextures; ++i) {
            if (!sheets[i].create(64, 64, "sheet")) return false;
            for (int p = 0; p < 64 * 64; ++p) {
                uint8_t* px = sheets[i].pixels + p * 4;
                const uint8_t a = static_cast<uint8_t>(p % 2 ? 255 : 128);
                px[0] = static_cast<uint8_t>(a * (i + 1) / 4),
                px[1] = static_cast<uint8_t>(p % 251 * a / 255);
                px[2] = 0, px[3] = a;
            }
            if (!table.loadTexture(i, kSprites / kTextures, &sheets[i])) return false;
        }
        return true;
    }
    void queue() {
        table.resetQueues();
        for (int n = 0; n < kSprites; ++n) {
            const float x = static_cast<float>(n * 37 % 304), y = static_cast<float>(n * 53 % 224);
            const float u = static_cast<float>(n % 4 * 16);
            table.texture(n % kTextures)->putSprite(x, y, {u, 0, u + 16, 16}, n % 3 ? 1.0f : 0.5f, nullptr);
        }
    }
};

void BM_QueueSprites(benchmark::State& state) {
    errorInit();
    Scene scene;
    if (!scene.init(nullptr)) {
        state.SkipWithError("no texture table");
        return;
    }
    for (auto _ : state) {
        scene.queue();
        benchmark::DoNotOptimize(scene.table.texture(0)->queue);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_QueueSprites);

void BM_QueueAndDrawOpenGL(benchmark::State& state) {
    errorInit();
    znGlWindow window;
    CountingContext context;
    rynOpenGLDraw draw(&context);
    Scene scene;
    if (!window.create("bench", 640, 480) || !draw.open(window.handle(), 640, 480, kTextures) ||
        !scene.init(&draw)) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    CountingContext::drawCalls = 0;
    for (auto _ : state) {
        scene.queue();
        scene.table.uploadSurfaces(false);
        scene.table.beginFrame();
        for (int i = 0; i < kTextures; ++i) scene.table.texture(i)->drawQueue();
        draw.endFrame(true);
    }
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(CountingContext::drawCalls),
                                                      benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
// CPU: the main thread alone, then the whole process (Mesa's software rasteriser runs threads).
BENCHMARK(BM_QueueAndDrawOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueAndDrawOpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
