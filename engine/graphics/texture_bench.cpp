// CPU time per frame for 10,000 sprites from a few textures: queueing alone, and queueing plus
// drawing through the OpenGL renderer and SDL's renderer on both its driver paths in a real window
// (with the number of draw calls or SDL submissions a frame), beside plain SDL drawing the same
// sprites with one batched copy each.
#include "engine/data/error.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/sdl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/platform/gl_window.h"
#include "engine/platform/sdl_render.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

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

// SDL's calls with the submissions counted: geometry, copies and fills.
struct CountingSdl {
    static inline int64_t submissions = 0;
    static int geometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int n, const int* i, int ni) {
        ++submissions;
        return SDL_RenderGeometry(r, t, v, n, i, ni);
    }
    static int copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d) {
        ++submissions;
        return SDL_RenderCopyF(r, t, s, d);
    }
    static int fill(SDL_Renderer* r, const SDL_FRect* rect) {
        ++submissions;
        return SDL_RenderFillRectF(r, rect);
    }
    static const znSdlRenderFunctions* table() {
        static const znSdlRenderFunctions counted = [] {
            znSdlRenderFunctions t = sdlRenderFunctions();
            t.RenderGeometry = geometry;
            t.RenderCopyF = copy;
            t.RenderFillRectF = fill;
            return t;
        }();
        return &counted;
    }
};

// SDL's driver forced while a renderer opens: "opengl" (the accelerated path) or "software".
const char* const kSdlDrivers[] = {"opengl", "software"};
struct ForcedDriver {
    explicit ForcedDriver(const char* driver) { setenv("SDL_RENDER_DRIVER", driver, 1); }
    ~ForcedDriver() { unsetenv("SDL_RENDER_DRIVER"); }
};

// Where sprite n goes, in base pixels, and the texels it shows (of 16 x 16).
struct Placement {
    float x, y, u;
    float opacity;
};
Placement place(int n) {
    return {static_cast<float>(n * 37 % 304), static_cast<float>(n * 53 % 224),
            static_cast<float>(n % 4 * 16), n % 3 ? 1.0f : 0.5f};
}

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
    // One frame drawn: queued, uploaded where changed, drawn and shown without waiting.
    void frame(zniDraw& draw) {
        queue();
        table.uploadSurfaces(false);
        table.beginFrame();
        for (int i = 0; i < kTextures; ++i) table.texture(i)->drawQueue();
        draw.endFrame(true);
    }
    void queue() {
        table.resetQueues();
        for (int n = 0; n < kSprites; ++n) {
            const Placement p = place(n);
            table.texture(n % kTextures)->putSprite(p.x, p.y, {p.u, 0, p.u + 16, 16}, p.opacity, nullptr);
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
    for (auto _ : state) scene.frame(draw);
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(CountingContext::drawCalls),
                                                      benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
// CPU: the main thread alone, then the whole process (Mesa's software rasteriser runs threads).
BENCHMARK(BM_QueueAndDrawOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueAndDrawOpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_QueueAndDrawSdl(benchmark::State& state) {
    errorInit();
    const char* driver = kSdlDrivers[state.range(0)];
    znGlWindow window;
    znSdlDraw draw(CountingSdl::table());
    Scene scene;
    bool opened = window.create("bench", 640, 480);
    {
        ForcedDriver forced(driver);
        opened = opened && draw.open(window.handle(), 640, 480, kTextures);
    }
    if (!opened || std::string(draw.driverName()) != driver || !scene.init(&draw)) {
        state.SkipWithError("no SDL renderer on that driver");
        return;
    }
    state.SetLabel(std::string(driver) + (draw.premultiplied() ? " pm" : " str"));
    CountingSdl::submissions = 0;
    for (auto _ : state) scene.frame(draw);
    state.counters["submissions"] =
        benchmark::Counter(static_cast<double>(CountingSdl::submissions), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_QueueAndDrawSdl)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueueAndDrawSdl)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Plain SDL, the baseline: the same sprites from straight-alpha textures under the standard blend,
// one batched copy each, in the same order. Range 1 sets each sprite's alpha modulation where it
// changes, as the picture needs; with 0 every sprite keeps one (a picture without the half-opaque
// ones, the cheapest SDL can do).
void BM_PlainSdlCopies(benchmark::State& state) {
    const char* driver = kSdlDrivers[state.range(0)];
    const bool modulate = state.range(1) != 0;
    znGlWindow window;
    SDL_Renderer* renderer = nullptr;
    if (window.create("bench", 640, 480)) {
        ForcedDriver forced(driver);
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        renderer = SDL_CreateRenderer(window.handle(), -1, 0);
    }
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != driver) {
        if (renderer) SDL_DestroyRenderer(renderer);
        state.SkipWithError("no SDL renderer on that driver");
        return;
    }
    state.SetLabel(std::string(driver) + (modulate ? " modulated" : " one modulation"));
    SDL_Texture* textures[kTextures] = {};
    static uint32_t pixels[128 * 128];
    for (int i = 0; i < kTextures; ++i) {
        for (int p = 0; p < 128 * 128; ++p) {
            const uint32_t a = p % 2 ? 255 : 128;
            pixels[p] = a << 24 | 255u * (i + 1) / 4 << 16 | static_cast<uint32_t>(p % 251) << 8;
        }
        textures[i] =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 128, 128);
        SDL_UpdateTexture(textures[i], nullptr, pixels, 128 * 4);
        SDL_SetTextureBlendMode(textures[i], SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetVSync(renderer, 0);
    Uint8 alpha[kTextures] = {255, 255, 255, 255};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 8, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kTextures; ++i)
            for (int n = i; n < kSprites; n += kTextures) {
                const Placement p = place(n);
                const Uint8 a = modulate ? static_cast<Uint8>(p.opacity * 255) : 255;
                if (a != alpha[i]) SDL_SetTextureAlphaMod(textures[i], alpha[i] = a);
                const SDL_Rect from{static_cast<int>(p.u * 2), 0, 32, 32};
                const SDL_FRect to{p.x * 2, p.y * 2, 32, 32};
                SDL_RenderCopyF(renderer, textures[i], &from, &to);
            }
        SDL_RenderPresent(renderer);
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_PlainSdlCopies)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSdlCopies)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

namespace {
// The fixed cost of a frame at 1280 x 960 with nothing drawn but its clear: straight into the
// window (range 0 = 0), or at 320 x 240 into the target and scaled up once (range 0 = 4).
void BM_EmptyFrameOpenGL(benchmark::State& state) {
    errorInit();
    znGlWindow window;
    rynOpenGLDraw draw;
    if (!window.create("bench", 1280, 960) || !draw.open(window.handle(), 1280, 960, 1) ||
        (state.range(0) > 0 && !draw.setOffscreen(static_cast<int32_t>(state.range(0))))) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    for (auto _ : state) {
        draw.beginFrame();
        draw.clear(0, 0, 0.03f, 1);
        draw.endFrame(true);
    }
}
BENCHMARK(BM_EmptyFrameOpenGL)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
