#pragma once
// A test renderer: keeps every call as a line of text and paints a small RGBA frame in memory
// (nearest sampling, premultiplied blending), so contracts of the renderer interface can be
// checked by pixels as on a real back end. With `offersOffscreen` it takes offscreen frames: it
// paints a frame of the window size over the scale, which the window shows scaled up, and keeps
// the last one to show again ("again") as the real back ends keep their targets. With `readsBack`
// it gives textures back as the OpenGL back end does.

#include "engine/graphics/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

class znRecordingDraw : public zniDraw {
public:
    struct Texture {
        bool used = false;
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };

    bool open(znWindowHandle handle, int32_t w, int32_t h, int32_t slots) override {
        if (isOpen || slots <= 0) return false;
        window = handle;
        width = w;
        height = h;
        viewWidth = static_cast<float>(w);
        viewHeight = static_cast<float>(h);
        slotCount = slots;
        textures.assign(slots, Texture{});
        isOpen = true;
        makeFrame();
        return true;
    }
    bool setWindowSize(int32_t w, int32_t h, bool& changed) override {
        changed = false;
        if (!isOpen) return false;
        log("size %dx%d", w, h);
        if (!fullscreen && w == width && h == height) return true;
        width = w;
        height = h;
        makeFrame();
        frameKept_ = false;
        changed = true;
        return true;
    }
    bool setOffscreen(int32_t scale) override {
        if (offersOffscreen) log("offscreen %d", scale);
        offscreenScale = offersOffscreen && isOpen && scale > 0 ? scale : 0;
        makeFrame();
        frameKept_ = false;
        return offscreenScale == scale;
    }
    bool keepsTextures() const override { return offersOffscreen; }
    bool setFullscreen(bool& changed) override {
        changed = false;
        return false;
    }
    void setNearestFilter(bool on) override {
        if (on != nearestFilter) frameKept_ = false;
        nearestFilter = on;
        log("filter %d", on ? 1 : 0);
    }
    bool beginFrame() override {
        if (!isOpen) return false;
        log("begin");
        frameKept_ = false;
        fill(0, 0, frameWidth_ * scale(), frameHeight_ * scale(), 51, 51, 51, 255, false);
        return true;
    }
    bool endFrame(bool noVerticalSync) override {
        if (!isOpen) return false;
        log("end %d", noVerticalSync ? 1 : 0);
        frameKept_ = offscreenScale > 1;
        return true;
    }
    bool readTexture(int32_t slot, uint8_t* out, int32_t w, int32_t h) override {
        if (!readsBack || !isOpen || slot < 0 || slot >= slotCount || !textures[slot].used ||
            textures[slot].width != w || textures[slot].height != h)
            return false;
        log("read %d", slot);
        std::copy(textures[slot].pixels.begin(), textures[slot].pixels.end(), out);
        return true;
    }
    bool readsTextures() const override { return readsBack; }
    bool presentAgain(bool noVerticalSync) override {
        if (!isOpen || !frameKept_) return false;
        log("again %d", noVerticalSync ? 1 : 0);
        return true;
    }
    bool clear(float r, float g, float b, float a) override {
        if (!isOpen) return false;
        log("clear %.3f %.3f %.3f %.3f", r, g, b, a);
        fill(0, 0, frameWidth_ * scale(), frameHeight_ * scale(), byte(r), byte(g), byte(b), byte(a), false);
        return true;
    }
    bool fillRect(const znRectF& rc, float r, float g, float b, float a) override {
        if (!isOpen) return false;
        log("fill %g %g %g %g", rc.left, rc.top, rc.right, rc.bottom);
        const float alpha = drawUnit(a);
        fill(rc.left, rc.top, rc.right, rc.bottom, byte(drawUnit(r) * alpha), byte(drawUnit(g) * alpha),
             byte(drawUnit(b) * alpha), byte(alpha), true);
        return true;
    }
    void releaseTexture(int32_t slot) override {
        if (slot < 0 || slot >= slotCount || !textures[slot].used) return;
        log("release %d", slot);
        textures[slot] = Texture{};
    }
    int32_t uploadTexture(int32_t slot, const uint8_t* pixels, int32_t w, int32_t h) override {
        if (!isOpen || slot < -1 || slot >= slotCount || !pixels || w <= 0 || h <= 0) return -1;
        for (int32_t i = 0; i < slotCount && slot == -1; ++i)
            if (!textures[i].used) slot = i;
        if (slot == -1) return -1;
        log("upload %d %dx%d", slot, w, h);
        textures[slot].used = true;
        textures[slot].width = w;
        textures[slot].height = h;
        textures[slot].pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
        return slot;
    }
    bool drawTexture(int32_t slot, const znRectF& s, const znRectF& d, float opacity) override {
        if (!isOpen || slot < 0 || slot >= slotCount || !textures[slot].used) return false;
        log("draw %d %g %g %g %g -> %g %g %g %g %.3f", slot, s.left, s.top, s.right, s.bottom, d.left, d.top,
            d.right, d.bottom, opacity);
        const Texture& t = textures[slot];
        const float o = drawUnit(opacity);
        const float k = scale();
        forPixels(d.left, d.top, d.right, d.bottom, [&](int x, int y) {
            const float u = s.left + ((x + 0.5f) * k - d.left) / (d.right - d.left) * (s.right - s.left);
            const float v = s.top + ((y + 0.5f) * k - d.top) / (d.bottom - d.top) * (s.bottom - s.top);
            const int tx = std::min(std::max(static_cast<int>(std::floor(u)), 0), t.width - 1);
            const int ty = std::min(std::max(static_cast<int>(std::floor(v)), 0), t.height - 1);
            const uint8_t* p = &t.pixels[(static_cast<size_t>(ty) * t.width + tx) * 4];
            blend(x, y, p[0] * o, p[1] * o, p[2] * o, p[3] * o);
        });
        return true;
    }

    // The window pixel at (x, y), rows top first.
    const uint8_t* pixel(int x, int y) const {
        const int s = offscreenScale > 0 ? offscreenScale : 1;
        return &frame[(static_cast<size_t>(y / s) * frameWidth_ + x / s) * 4];
    }

    bool offersOffscreen = false;
    // On, textures are read back as the OpenGL back end reads them, and the table frees the
    // surfaces' own copies after upload.
    bool readsBack = false;
    std::vector<std::string> calls;
    std::vector<Texture> textures;
    std::vector<uint8_t> frame;
    // Off, the calls are kept but no pixel is painted: long runs that look at pixels only now and
    // then (a playthrough) go several times faster.
    bool painting = true;

private:
    float scale() const { return static_cast<float>(offscreenScale > 0 ? offscreenScale : 1); }
    void makeFrame() {
        const int s = offscreenScale > 0 ? offscreenScale : 1;
        frameWidth_ = (width + s - 1) / s;
        frameHeight_ = (height + s - 1) / s;
        frame.assign(static_cast<size_t>(frameWidth_) * frameHeight_ * 4, 0);
    }
    static uint8_t byte(float v) { return drawUnitByte(v); }

    void log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        calls.emplace_back(text);
    }
    // `f` (x, y) for the frame pixels of a rectangle of view units whose centres lie inside, as GL
    // rasterises; the position of each centre in view units is (x + 0.5, y + 0.5) times the scale.
    template <class F> void forPixels(float l, float t, float r, float b, F&& f) {
        if (!painting) return;
        const float s = scale();
        l /= s, t /= s, r /= s, b /= s;
        const int x0 = std::max(0, static_cast<int>(std::ceil(l - 0.5f))),
                  x1 = std::min(frameWidth_, static_cast<int>(std::ceil(r - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(t - 0.5f))),
                  y1 = std::min(frameHeight_, static_cast<int>(std::ceil(b - 0.5f)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(x, y);
    }
    void blend(int x, int y, float r, float g, float b, float a) {
        uint8_t* d = &frame[(static_cast<size_t>(y) * frameWidth_ + x) * 4];
        const float keep = 1.0f - a / 255.0f;
        d[0] = static_cast<uint8_t>(std::lround(std::min(255.0f, r + d[0] * keep)));
        d[1] = static_cast<uint8_t>(std::lround(std::min(255.0f, g + d[1] * keep)));
        d[2] = static_cast<uint8_t>(std::lround(std::min(255.0f, b + d[2] * keep)));
        d[3] = static_cast<uint8_t>(std::lround(std::min(255.0f, a)));
    }
    void fill(float l, float t, float r, float b, uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ca,
              bool blended) {
        forPixels(l, t, r, b, [&](int x, int y) {
            if (blended) {
                blend(x, y, cr, cg, cb, ca);
            } else {
                uint8_t* d = &frame[(static_cast<size_t>(y) * frameWidth_ + x) * 4];
                d[0] = cr, d[1] = cg, d[2] = cb, d[3] = ca;
            }
        });
    }

    int frameWidth_ = 0, frameHeight_ = 0;
    bool frameKept_ = false;
};
