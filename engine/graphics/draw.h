#pragma once
// Depends on: engine_core.
// The renderer: texture slots filled from RGBA pixel buffers (premultiplied alpha) and, per frame,
// textured quads and filled rectangles drawn in submission order.

#include "engine/data/log.h"
#include "engine/graphics/rect.h"

#include <cstdint>

struct SDL_Window;
using znWindowHandle = SDL_Window*;

// A colour channel or an opacity within 0..1: callers pass any number (script values among them),
// and the byte conversions of the back ends are defined only inside. NaN counts as 0.
inline float drawUnit(float value) {
    return value > 0 ? (value < 1 ? value : 1) : 0;
}
// As a byte, truncated.
inline uint8_t drawUnitByte(float value) {
    return static_cast<uint8_t>(drawUnit(value) * 255);
}

class zniDraw {
public:
    virtual ~zniDraw() = default;

    // Refused when already open; a slot count of 0 fails ("** znMEM-z **").
    virtual bool open(znWindowHandle window, int32_t width, int32_t height, int32_t slotCount) = 0;
    // When `changed` comes back true every texture must be uploaded again.
    virtual bool setWindowSize(int32_t width, int32_t height, bool& changed) = 0;
    virtual bool setFullscreen(bool& changed) = 0;
    virtual void setNearestFilter(bool on) = 0;
    // Starts a frame and clears to grey (0.2, 0.2, 0.2, 1).
    virtual bool beginFrame() = 0;
    virtual bool endFrame(bool noVerticalSync) = 0;
    virtual bool clear(float r, float g, float b, float a) = 0;
    // Colours are straight (not premultiplied) and blended over the target by their alpha. Colours
    // and opacities count as clamped to 0..1.
    virtual bool fillRect(const znRectF& rect, float r, float g, float b, float a) = 0;
    virtual void releaseTexture(int32_t slot) = 0;
    // Fills `slot`, or with -1 the first empty slot; the slot used, or -1.
    virtual int32_t uploadTexture(int32_t slot, const uint8_t* pixels, int32_t width, int32_t height) = 0;
    // Source in texels; the texture's alpha is multiplied by the opacity (0..1).
    virtual bool drawTexture(int32_t slot, const znRectF& source, const znRectF& destination,
                             float opacity) = 0;

    // Frames at the size of the window over `scale`: with 2 or more, every frame is drawn into an
    // offscreen target of that size (one target pixel for scale x scale view units) and reaches the
    // window in one copy scaled up with nearest filtering; at 1 the window is that size and takes the
    // frame; with 0 frames are drawn straight into the window at its size. False, drawing straight,
    // where the back end has no offscreen targets. Between frames.
    virtual bool setOffscreen(int32_t scale) {
        offscreenScale = 0;
        return scale == 0;
    }
    // Whether textures outlive size changes and offscreen switches, so that a change needs no
    // upload of its own.
    virtual bool keepsTextures() const { return false; }
    // Reads the texels of `slot` back into `out`, RGBA rows top first, as they were uploaded; false
    // where the back end cannot, or for a slot of another size.
    virtual bool readTexture(int32_t slot, uint8_t* out, int32_t texelsWide, int32_t texelsHigh) {
        (void)slot, (void)out, (void)texelsWide, (void)texelsHigh;
        return false;
    }
    virtual bool readsTextures() const { return false; }
    // Shows the last frame once more without drawing it, as endFrame does (the same pacing), where
    // the back end still holds that frame whole: in its offscreen target, untouched since the frame
    // ended. False, showing nothing, where it does not; the caller then draws the frame.
    virtual bool presentAgain(bool noVerticalSync) {
        (void)noVerticalSync;
        return false;
    }

    znWindowHandle window = nullptr;
    bool isOpen = false;
    bool fullscreen = false;
    bool nearestFilter = false;
    int32_t width = 0, height = 0;
    float viewWidth = 0, viewHeight = 0;
    int32_t slotCount = 0;
    float viewOffsetX = 0, viewOffsetY = 0;
    int32_t offscreenScale = 0; // 0 while frames are drawn straight into the window

protected:
    // setWindowSize for back ends whose textures outlive a size change: nothing changes when the
    // size is the same outside fullscreen; otherwise the new size is taken and fullscreen left.
    bool takeWindowSize(int32_t w, int32_t h, bool& changed) {
        changed = false;
        if (!isOpen) return false;
        if (!fullscreen && w == width && h == height) return true;
        width = w;
        height = h;
        fullscreen = false;
        changed = true;
        return true;
    }

    // setOffscreen for back ends with targets. At scale 1 the window is the frame's own size and
    // takes it; above, `make` (width, height) -> bool makes a target of the window size over the
    // scale ("drw-off:%dx%d" logged), and where none can be made frames go straight to the window
    // ("drw-dir" logged once). `release` () drops the target there is.
    template <class Make, class Release>
    bool takeOffscreen(int32_t scale, bool haveTarget, Make&& make, Release&& release) {
        const int32_t s = isOpen && scale > 0 ? scale : 0;
        const int32_t w = s ? (width + s - 1) / s : 0, h = s ? (height + s - 1) / s : 0;
        if (s && s == offscreenScale && (s == 1 || haveTarget) && w == targetWidth && h == targetHeight) return true;
        release();
        offscreenScale = 0;
        targetWidth = targetHeight = 0;
        if (s == 0) return scale == 0;
        if (s > 1 && !make(w, h)) {
            release();
            if (!directLogged_) logPrintf("drw-dir");
            directLogged_ = true;
            return false;
        }
        offscreenScale = s;
        targetWidth = w;
        targetHeight = h;
        if (s > 1) logPrintf("drw-off:%dx%d", w, h);
        return true;
    }
    // Frames go into a target (above scale 1; at 1 into the window).
    bool intoTarget() const { return offscreenScale > 1; }
    // Whether a rectangle of view units covers all that a clear fills: the target, or the window
    // where the view covers it (a clear fills the whole window, the view only a part of a larger one).
    bool coversClear(const znRectF& r) const {
        if (intoTarget())
            return r.left <= 0 && r.top <= 0 && r.right >= static_cast<float>(targetWidth * offscreenScale) &&
                   r.bottom >= static_cast<float>(targetHeight * offscreenScale);
        return r.left <= 0 && r.top <= 0 && r.right >= viewWidth && r.bottom >= viewHeight &&
               static_cast<float>(width) <= viewWidth && static_cast<float>(height) <= viewHeight;
    }

    int32_t targetWidth = 0, targetHeight = 0; // the frame's size while offscreenScale > 0

private:
    bool directLogged_ = false;
};
