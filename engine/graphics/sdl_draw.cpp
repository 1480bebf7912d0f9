#include "engine/graphics/sdl_draw.h"

#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/platform/sdl_render.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int32_t firstBatch = 6 * 1024;

// Colour = source + destination x (1 - source alpha) on premultiplied texels; alpha = source.
SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDOPERATION_ADD);
}

// Premultiplied RGBA to straight BGRA (SDL's ARGB8888, what its software blits are fastest on),
// each channel rounded.
void toStraight(const uint8_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        const unsigned a = in[3];
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const auto straight = [a](unsigned c) {
            const unsigned v = (c * 255 + a / 2) / a;
            return static_cast<uint8_t>(v < 255 ? v : 255);
        };
        out[0] = straight(in[2]);
        out[1] = straight(in[1]);
        out[2] = straight(in[0]);
        out[3] = static_cast<uint8_t>(a);
    }
}

int roundToInt(float value) {
    return static_cast<int>(std::lround(value));
}
} // namespace

znSdlDraw::znSdlDraw(const znSdlRenderFunctions* sdl) : sdl_(sdl ? sdl : &sdlRenderFunctions()) {}

znSdlDraw::~znSdlDraw() {
    releaseAll();
}

void znSdlDraw::releaseAll() {
    if (slots_) {
        for (int32_t i = 0; i < slotCount; ++i) releaseTexture(i);
        freeAndNull(slots_);
    }
    releaseTarget();
    offscreenScale = 0;
    frameKept_ = false;
    clearPending_ = false;
    batch_.clear();
    batchTexture_ = nullptr;
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    renderer_ = nullptr;
    driver_[0] = '\0';
    isOpen = false;
}

bool znSdlDraw::failOpen() {
    const char* reason = sdl_->GetError();
    logPrintf("sdr-fail:%s", reason ? reason : "");
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    renderer_ = nullptr;
    return false;
}

bool znSdlDraw::createRenderer(znWindowHandle handle) {
    // Draws queue up inside SDL until the present, or until a texture they use changes.
    sdl_->SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // SDL's software renderer shows its pixels through the window system itself, not through a GL
    // texture the size of the window, which would cost a software GL a full-window draw a frame.
    sdl_->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Its GL driver draws these quads alike with GL's fixed functions, and a software GL then
    // holds no compiled shader programs (some 6 MB).
    sdl_->SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    logPrintf("sdr-cr-acc");
    renderer_ = sdl_->CreateRenderer(handle, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
        logPrintf("sdr-cr-soft");
        renderer_ = sdl_->CreateRenderer(handle, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) return failOpen();
    SDL_RendererInfo info{};
    if (sdl_->GetRendererInfo(renderer_, &info) != 0) return failOpen();
    std::snprintf(driver_, sizeof driver_, "%s", info.name ? info.name : "");
    logPrintf("sdr-drv:%s", driver_);
    // A renderer that refuses the custom mode says so when asked to draw with it.
    const SDL_BlendMode custom = premultipliedBlend();
    premultiplied_ = sdl_->SetRenderDrawBlendMode(renderer_, custom) == 0;
    logPrintf("sdr-blend:%s", premultiplied_ ? "pm" : "str");
    textureBlend_ = premultiplied_ ? custom : SDL_BLENDMODE_BLEND;
    // Geometry sends a texture run in one call; SDL's software renderer draws it five times slower
    // than copies, so there each sprite is a copy.
    copies_ = !premultiplied_ && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    // Fills are straight colours.
    if (sdl_->SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) return failOpen();
    return true;
}

bool znSdlDraw::open(znWindowHandle handle, int32_t w, int32_t h, int32_t slots) {
    if (isOpen) return false;
    if (!zeroAlloc(slots_, sizeof(Slot) * static_cast<size_t>(slots > 0 ? slots : 0))) return false;
    slotCount = slots;
    width = w;
    height = h;
    window = handle;
    if (!batch_.reserve(firstBatch)) {
        releaseAll();
        return false;
    }
    if (!createRenderer(handle)) {
        releaseAll();
        return false;
    }
    viewWidth = static_cast<float>(w);
    viewHeight = static_cast<float>(h);
    vsync_ = -1;
    isOpen = true;
    return true;
}

bool znSdlDraw::setWindowSize(int32_t w, int32_t h, bool& changed) {
    // SDL follows the window by itself and keeps every texture; an offscreen target follows at the
    // next setOffscreen or frame.
    const bool ok = takeWindowSize(w, h, changed);
    if (changed) frameKept_ = false;
    return ok;
}

bool znSdlDraw::setOffscreen(int32_t scale) {
    return takeOffscreen(
        scale, target_ != 0, [this](int32_t w, int32_t h) { return makeTarget(w, h); }, [this] { releaseTarget(); });
}

bool znSdlDraw::makeTarget(int32_t w, int32_t h) {
    frameKept_ = false;
    if (!targets_ || w <= 0 || h <= 0) return false;
    flush();
    releaseTarget();
    // SDL's software renderer draws into the target as into the window's own pixels, and copies
    // it out scaled fastest when the two share their format.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (copies_) {
        const Uint32 windows = window ? sdl_->GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        if (SDL_BYTESPERPIXEL(windows) == 4 && !SDL_ISPIXELFORMAT_INDEXED(windows)) format = windows;
    }
    target_ = sdl_->CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target_) return false;
    // Copied whole into the window: every pixel replaced, each one repeated.
    if (sdl_->SetTextureBlendMode(target_, SDL_BLENDMODE_NONE) != 0 ||
        sdl_->SetTextureScaleMode(target_, SDL_ScaleModeNearest) != 0) {
        releaseTarget();
        return false;
    }
    return true;
}

void znSdlDraw::releaseTarget() {
    if (target_) sdl_->DestroyTexture(target_);
    target_ = nullptr;
    targetWidth = targetHeight = 0;
    frameKept_ = false;
}

bool znSdlDraw::setFullscreen(bool& changed) {
    changed = false;
    return false;
}

void znSdlDraw::setNearestFilter(bool on) {
    flush();
    // The same queue would show other pixels now.
    if (on != nearestFilter) frameKept_ = false;
    nearestFilter = on;
}

void znSdlDraw::flush() {
    if (!isOpen || batch_.count() == 0) return;
    applyClear();
    sdl_->RenderGeometry(renderer_, batchTexture_, batch_.data(), batch_.count(), nullptr, 0);
    batch_.clear();
}

void znSdlDraw::pendClear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Whatever was queued before is covered: it never needs drawing.
    batch_.clear();
    clearPending_ = true;
    clearColour_[0] = r, clearColour_[1] = g, clearColour_[2] = b, clearColour_[3] = a;
}

void znSdlDraw::applyClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    sdl_->SetRenderDrawColor(renderer_, clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    sdl_->RenderClear(renderer_);
    for (int i = 0; i < 4; ++i) lastClear_[i] = clearColour_[i];
}

znRectF znSdlDraw::toPixels(const znRectF& r) const {
    if (!intoTarget()) return r;
    const float s = static_cast<float>(offscreenScale);
    return {r.left / s, r.top / s, r.right / s, r.bottom / s};
}

void znSdlDraw::drawInto(bool target) {
    if (intoTarget()) sdl_->SetRenderTarget(renderer_, target ? target_ : nullptr);
    // One unit is one output pixel; SDL resets the viewport when the window's size changes.
    const SDL_Rect view = target ? SDL_Rect{0, 0, targetWidth, targetHeight}
                                 : SDL_Rect{0, 0, static_cast<int>(viewWidth), static_cast<int>(viewHeight)};
    sdl_->RenderSetViewport(renderer_, &view);
}

void znSdlDraw::compose() {
    drawInto(false);
    const float w = static_cast<float>(targetWidth * offscreenScale);
    const float h = static_cast<float>(targetHeight * offscreenScale);
    // A window larger than the picture shows the last clear around it, as a direct frame does.
    if (static_cast<float>(width) > w || static_cast<float>(height) > h) {
        sdl_->SetRenderDrawColor(renderer_, lastClear_[0], lastClear_[1], lastClear_[2], lastClear_[3]);
        sdl_->RenderClear(renderer_);
    }
    const SDL_Rect from{0, 0, targetWidth, targetHeight};
    const SDL_FRect to{0, 0, w, h};
    sdl_->RenderCopyF(renderer_, target_, &from, &to);
}

bool znSdlDraw::beginFrame() {
    if (!isOpen) return false;
    frameKept_ = false;
    // The target follows the window; without a new one frames go straight to the window.
    if (offscreenScale > 0) setOffscreen(offscreenScale);
    drawInto(intoTarget());
    pendClear(51, 51, 51, 255);
    return true;
}

bool znSdlDraw::endFrame(bool noVerticalSync) {
    if (!isOpen) return false;
    flush();
    applyClear();
    if (intoTarget()) compose();
    present(noVerticalSync);
    frameKept_ = intoTarget();
    return true;
}

bool znSdlDraw::presentAgain(bool noVerticalSync) {
    if (!isOpen || !frameKept_ || !intoTarget()) return false;
    compose();
    present(noVerticalSync);
    return true;
}

void znSdlDraw::present(bool noVerticalSync) {
    const int32_t vsync = noVerticalSync ? 0 : 1;
    if (vsync_ != -2 && vsync_ != vsync) vsync_ = sdl_->RenderSetVSync(renderer_, vsync) == 0 ? vsync : -2;
    sdl_->RenderPresent(renderer_);
}

bool znSdlDraw::clear(float r, float g, float b, float a) {
    if (!isOpen) return false;
    pendClear(drawUnitByte(r), drawUnitByte(g), drawUnitByte(b), drawUnitByte(a));
    return true;
}

bool znSdlDraw::fillRect(const znRectF& rect, float r, float g, float b, float a) {
    if (!isOpen) return false;
    if (drawUnitByte(a) == 255 && coversClear(rect)) {
        // The same pixels as the blended fill, at the cost of a clear.
        pendClear(drawUnitByte(r), drawUnitByte(g), drawUnitByte(b), 255);
        return true;
    }
    flush();
    applyClear();
    sdl_->SetRenderDrawColor(renderer_, drawUnitByte(r), drawUnitByte(g), drawUnitByte(b), drawUnitByte(a));
    const znRectF p = toPixels(rect);
    const SDL_FRect area{p.left, p.top, p.width(), p.height()};
    return sdl_->RenderFillRectF(renderer_, &area) == 0;
}

bool znSdlDraw::copy(Slot& s, const znRectF& source, const znRectF& destination, uint8_t opacity) {
    applyClear();
    if (s.alpha != opacity) {
        if (sdl_->SetTextureAlphaMod(s.texture, opacity) != 0) return false;
        s.alpha = opacity;
    }
    // Copies take whole texels, and the software renderer samples nothing finer.
    const int left = roundToInt(source.left), top = roundToInt(source.top);
    const SDL_Rect from{left, top, roundToInt(source.right) - left, roundToInt(source.bottom) - top};
    if (from.w <= 0 || from.h <= 0) return true;
    const znRectF d = toPixels(destination);
    const SDL_FRect to{d.left, d.top, d.width(), d.height()};
    return sdl_->RenderCopyF(renderer_, s.texture, &from, &to) == 0;
}

bool znSdlDraw::drawTexture(int32_t slot, const znRectF& source, const znRectF& destination, float opacity) {
    if (!isOpen || slot < 0 || slot >= slotCount || !slots_[slot].texture) return false;
    Slot& s = slots_[slot];
    if (s.nearest != static_cast<uint8_t>(nearestFilter)) {
        // SDL applies a scale mode at once, also to draws still queued: they go first.
        flush();
        sdl_->RenderFlush(renderer_);
        sdl_->SetTextureScaleMode(s.texture, nearestFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        s.nearest = static_cast<uint8_t>(nearestFilter);
    }
    const uint8_t o = drawUnitByte(opacity);
    if (copies_) return copy(s, source, destination, o);
    if (s.texture != batchTexture_) {
        flush();
        batchTexture_ = s.texture;
    }
    const znRectF uv{source.left / s.width, source.top / s.height, source.right / s.width,
                     source.bottom / s.height};
    // Premultiplied texels take the opacity in all four channels, straight ones in alpha alone.
    const SDL_Color c = premultiplied_ ? SDL_Color{o, o, o, o} : SDL_Color{255, 255, 255, o};
    return batch_.add(toPixels(destination), uv, [c](float x, float y, float u, float v) {
        return SDL_Vertex{{x, y}, c, {u, v}};
    });
}

int32_t znSdlDraw::uploadTexture(int32_t slot, const uint8_t* pixels, int32_t w, int32_t h) {
    if (!isOpen || slot < -1 || slot >= slotCount || !pixels || w <= 0 || h <= 0) return -1;
    if (slot == -1) {
        for (int32_t i = 0; i < slotCount && slot == -1; ++i)
            if (!slots_[i].texture) slot = i;
        if (slot == -1) return -1;
    }
    // The pending geometry still needs the texture it was queued with.
    flush();
    Slot& s = slots_[slot];
    if (s.texture && (s.width != w || s.height != h)) releaseTexture(slot);
    if (!s.texture) {
        const Uint32 format = premultiplied_ ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_BGRA32;
        s.texture = sdl_->CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!s.texture) return -1;
        s.width = w;
        s.height = h;
        s.alpha = 255;
        s.nearest = static_cast<uint8_t>(nearestFilter);
        // New textures do not blend at all in SDL's software renderer.
        if (sdl_->SetTextureBlendMode(s.texture, textureBlend_) != 0 ||
            sdl_->SetTextureScaleMode(s.texture,
                                      nearestFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear) != 0) {
            releaseTexture(slot);
            return -1;
        }
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    uint8_t* straight = nullptr;
    if (!premultiplied_) {
        if (!zeroAlloc(straight, count * 4)) {
            releaseTexture(slot);
            return -1;
        }
        toStraight(pixels, straight, count);
    }
    const bool ok = sdl_->UpdateTexture(s.texture, nullptr, straight ? straight : pixels, w * 4) == 0;
    freeAndNull(straight);
    if (!ok) {
        releaseTexture(slot);
        return -1;
    }
    return slot;
}

void znSdlDraw::releaseTexture(int32_t slot) {
    if (!slots_ || slot < 0 || slot >= slotCount || !slots_[slot].texture) return;
    if (slots_[slot].texture == batchTexture_) {
        flush();
        batchTexture_ = nullptr;
    }
    sdl_->DestroyTexture(slots_[slot].texture);
    slots_[slot] = Slot{};
}

bool znSdlDraw::readPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) {
    if (!isOpen || !out || w <= 0 || h <= 0) return false;
    flush();
    applyClear();
    const bool intoTarget = this->intoTarget();
    if (intoTarget) compose();
    const SDL_Rect area{x, y, w, h};
    const bool read = sdl_->RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, out, w * 4) == 0;
    // The frame goes on in the target.
    if (intoTarget) drawInto(true);
    return read;
}
