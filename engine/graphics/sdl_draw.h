#pragma once
// The second renderer, on SDL's own 2D renderer: accelerated where a driver opens on the window,
// software where none does. Where the renderer takes a custom blend, pixels stay premultiplied as
// in OpenGL ("pm") and the sprites of one texture run go out as one geometry call; SDL's software
// renderer takes only the standard blend, so there textures hold straight-alpha copies ("str") and
// each sprite is one batched copy, the fastest call it has.
//
// Open logs each SDL step: "sdr-cr-acc" (accelerated renderer), "sdr-cr-soft" (software, only when
// no accelerated one opens), "sdr-drv:%s" (SDL's driver name), "sdr-blend:%s" ("pm" or "str"); a
// failure logs "sdr-fail:%s" with SDL's text, destroys what was made and leaves the window as it
// was, for the other back end. SDL_RENDER_DRIVER, SDL's own choice of driver, is honoured.
//
// Offscreen frames go into a render-target texture; where the renderer has none, frames are drawn
// straight into the window, and "drw-dir" is logged once. Each target made logs "drw-off:%dx%d"; at
// scale 1 the window is the frame's own size and takes it without one. The target keeps the last
// frame, which presentAgain shows again.
// Clears wait until something is drawn over them, so that only the last of several reaches SDL.

#include "engine/graphics/draw.h"
#include "engine/graphics/quad_batch.h"

#include <SDL2/SDL_render.h>

struct znSdlRenderFunctions;

class znSdlDraw : public zniDraw {
public:
    // `sdl` (not owned) replaces SDL's calls, as tests do; null uses the real ones.
    explicit znSdlDraw(const znSdlRenderFunctions* sdl = nullptr);
    ~znSdlDraw() override;
    znSdlDraw(const znSdlDraw&) = delete;
    znSdlDraw& operator=(const znSdlDraw&) = delete;

    bool open(znWindowHandle window, int32_t width, int32_t height, int32_t slotCount) override;
    bool setWindowSize(int32_t width, int32_t height, bool& changed) override;
    bool setFullscreen(bool& changed) override;
    void setNearestFilter(bool on) override;
    bool beginFrame() override;
    bool endFrame(bool noVerticalSync) override;
    bool clear(float r, float g, float b, float a) override;
    bool fillRect(const znRectF& rect, float r, float g, float b, float a) override;
    void releaseTexture(int32_t slot) override;
    int32_t uploadTexture(int32_t slot, const uint8_t* pixels, int32_t width, int32_t height) override;
    bool drawTexture(int32_t slot, const znRectF& source, const znRectF& destination, float opacity) override;
    bool setOffscreen(int32_t scale) override;
    bool keepsTextures() const override { return true; }
    bool presentAgain(bool noVerticalSync) override;

    // Hands the pending geometry to SDL.
    void flush();
    // Draws what is pending and reads what the window shows (before the present) into `out`,
    // `width` x `height` RGBA pixels at (x, y), rows top first.
    bool readPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);

    // SDL's name of the driver in use ("" when closed).
    const char* driverName() const { return driver_; }
    // True on the "pm" path, false on "str".
    bool premultiplied() const { return premultiplied_; }

    struct Slot {
        SDL_Texture* texture;
        int32_t width, height;
        uint8_t nearest; // the filter flag the texture's scale mode was last set with
        uint8_t alpha;   // its alpha modulation (copies only)
    };

private:
    bool createRenderer(znWindowHandle handle);
    bool failOpen();
    bool copy(Slot& slot, const znRectF& source, const znRectF& destination, uint8_t opacity);
    void releaseAll();
    void pendClear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void applyClear();
    // View units to pixels of what is drawn into.
    znRectF toPixels(const znRectF& rect) const;
    bool makeTarget(int32_t width, int32_t height);
    void releaseTarget();
    void drawInto(bool target);
    // The target scaled up into the window.
    void compose();
    void present(bool noVerticalSync);

    const znSdlRenderFunctions* sdl_;
    SDL_Renderer* renderer_ = nullptr;
    char driver_[32] = {};
    bool premultiplied_ = false;
    bool copies_ = false; // one copy per sprite instead of geometry per texture run
    SDL_BlendMode textureBlend_ = SDL_BLENDMODE_BLEND;
    Slot* slots_ = nullptr;
    znQuadBatch<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    int32_t vsync_ = -1; // last vertical sync set; -2 once the renderer refused one
    bool targets_ = false; // the renderer draws into textures
    SDL_Texture* target_ = nullptr;
    bool clearPending_ = false;
    uint8_t clearColour_[4] = {};
    uint8_t lastClear_[4] = {};
    bool frameKept_ = false; // the target holds the last frame ended, as it was shown
};
