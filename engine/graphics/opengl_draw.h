#pragma once
// The OpenGL renderer: fixed-function GL with one vertex buffer. Quads and rectangles of a frame
// collect in one batch that is drawn whenever the bound texture or the filter changes, and at the
// end of the frame. Pixels are premultiplied, and so is the blend.
//
// Offscreen frames go into a framebuffer object; where the context has none, frames are drawn
// straight into the window, and "drw-dir" is logged once. Each target made logs "drw-off:%dx%d"; at
// scale 1 the window is the frame's own size and takes it without one. The target reaches the
// window as one textured quad (on a software GL a framebuffer copy cost more), and keeps the last
// frame, which presentAgain shows again.
// Clears wait until something is drawn over them, so that only the last of several reaches GL.

#include "engine/graphics/draw.h"
#include "engine/graphics/quad_batch.h"

class zniGlContext;
struct znGlFunctions;
struct znGlFramebufferFunctions;

struct rynGlVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(rynGlVertex) == 20);

class rynOpenGLDraw : public zniDraw {
public:
    // `context` (not owned) replaces the real SDL context, as tests do; null uses the real one.
    explicit rynOpenGLDraw(zniGlContext* context = nullptr);
    ~rynOpenGLDraw() override;
    rynOpenGLDraw(const rynOpenGLDraw&) = delete;
    rynOpenGLDraw& operator=(const rynOpenGLDraw&) = delete;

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
    bool readTexture(int32_t slot, uint8_t* out, int32_t width, int32_t height) override;
    bool readsTextures() const override { return true; }

    // Draws and empties the batch.
    void flush();
    // Draws what is pending and reads what the window shows (before the swap) into `out`, `width`
    // x `height` RGBA pixels at (x, y), rows top first.
    bool readPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);

    struct Slot {
        uint32_t texture;
        int32_t width, height;
        uint8_t nearest;
    };

private:
    bool append(const znRectF& position, const znRectF& texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void releaseAll();
    void pendClear(float r, float g, float b, float a);
    void applyClear();
    bool makeTarget(int32_t width, int32_t height);
    void releaseTarget();
    void project(bool intoTarget);
    // The target scaled up into the window.
    void compose();
    void present(bool noVerticalSync);

    zniGlContext* context_;
    zniGlContext* ownContext_ = nullptr;
    const znGlFunctions* gl_ = nullptr;
    znQuadBatch<rynGlVertex> batch_;
    uint32_t buffer_ = 0;
    uint32_t boundTexture_ = 0;
    Slot* slots_ = nullptr;
    int32_t swapInterval_ = -1; // last interval set; -2 once the driver refused one
    const znGlFramebufferFunctions* fb_ = nullptr;
    uint32_t framebuffer_ = 0, target_ = 0;
    bool clearPending_ = false;
    float clearColour_[4] = {};
    float lastClear_[4] = {};
    bool frameKept_ = false; // the target holds the last frame ended, as it was shown
};
