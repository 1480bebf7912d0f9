/*
 * Queues quads and rectangles as vertices and draws them with fixed-function OpenGL, either
 * straight into the window or into a smaller texture that is scaled up at the end of the frame.
 * Drawing calls append to one batch, and a change of texture or filter flushes it first, since a
 * batch is drawn with a single GL state. A clear is only recorded; the next flush, the end of the
 * frame or a pixel read carries it out. A frame runs from beginFrame through the drawing calls to
 * endFrame, and needs a successful open before it. The bound texture, the pending clear and the
 * kept-frame flag are shared by nearly every method, so each must leave them matching what GL
 * holds.
 */
#include "engine/graphics/opengl_draw.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/memory.h"
#include "engine/platform/gl_window.h"

#include <cstring>
#include <new>

namespace {
constexpr int32_t firstBatch = 6 * 1024;
} // namespace

rynOpenGLDraw::rynOpenGLDraw(zniGlContext* context) : context_(context) {}

// releaseAll still calls destroy on the context, so the owned one is deleted after it. With a
// borrowed context, ownContext_ is null and the delete does nothing.
rynOpenGLDraw::~rynOpenGLDraw() {
    releaseAll();
    delete ownContext_;
}

// Also cleans up after an open that failed halfway, so each step tests whether its object exists.
// GL objects go first, while the context and its function table are still usable; the pointers
// into it are dropped afterwards.
void rynOpenGLDraw::releaseAll() {
    if (slots_) {
        for (int32_t i = 0; i < slotCount; ++i) releaseTexture(i);
        freeAndNull(slots_);
    }
    releaseTarget();
    offscreenScale = 0;
    frameKept_ = false;
    if (gl_ && buffer_) gl_->DeleteBuffers(1, &buffer_);
    buffer_ = 0;
    boundTexture_ = 0;
    batch_.clear();
    clearPending_ = false;
    if (context_) context_->destroy();
    gl_ = nullptr;
    fb_ = nullptr;
    isOpen = false;
}

bool rynOpenGLDraw::open(znWindowHandle handle, int32_t w, int32_t h, int32_t slots) {
    if (isOpen) return false;
    // A negative count allocates as zero. The zero fill matters: texture 0 is what marks a slot as
    // free.
    if (!zeroAlloc(slots_, sizeof(Slot) * static_cast<size_t>(slots > 0 ? slots : 0))) return false;
    slotCount = slots;
    width = w;
    height = h;
    window = handle;
    // An owned context survives releaseAll, so a later open uses it again instead of making
    // another.
    if (!context_) {
        ownContext_ = new (std::nothrow) znSdlGlContext();
        context_ = ownContext_;
    }
    if (!batch_.reserve(firstBatch)) {
        releaseAll();
        return false;
    }
    logPrintf("GL-fmt-choose");
    logPrintf("GL-fmt-set.");
    if (!context_ || !context_->create(handle)) {
        releaseAll();
        return false;
    }
    logPrintf("GL-load.");
    gl_ = &context_->functions();
    if (!gl_->GetString(GL_VERSION)) {
        releaseAll();
        return false;
    }
    // Every surface holds premultiplied pixels, so the colour blend is premultiplied too.
    gl_->Enable(GL_BLEND);
    // Colour is source + destination * (1 - source alpha), while alpha is simply replaced.
    // Half-opaque red, stored as (0.5, 0, 0, 0.5), over white gives (1, 0.5, 0.5) with alpha 0.5.
    gl_->BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    gl_->Disable(GL_CULL_FACE);
    gl_->Disable(GL_DEPTH_TEST);
    gl_->GenBuffers(1, &buffer_);
    // The buffer stays bound from here on; flush relies on that for its upload and its attribute
    // offsets.
    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    // May be null, in which case makeTarget refuses and frames go to the window.
    fb_ = context_->framebuffers();
    viewWidth = static_cast<float>(w);
    viewHeight = static_cast<float>(h);
    // Equals neither 0 nor 1, so the first present has to set the interval.
    swapInterval_ = -1;
    isOpen = true;
    return true;
}

bool rynOpenGLDraw::setWindowSize(int32_t w, int32_t h, bool& changed) {
    // An offscreen target follows at the next setOffscreen or frame.
    const bool ok = takeWindowSize(w, h, changed);
    if (changed) frameKept_ = false;
    return ok;
}

bool rynOpenGLDraw::setOffscreen(int32_t scale) {
    return takeOffscreen(
        scale, target_ != 0, [this](int32_t w, int32_t h) { return makeTarget(w, h); }, [this] { releaseTarget(); });
}

// Existing texture and framebuffer names are reused, so a resize only replaces the storage. After
// a false return some of them may still exist; releaseTarget copes with either being missing.
bool rynOpenGLDraw::makeTarget(int32_t w, int32_t h) {
    // New storage has undefined contents, so the old frame can no longer be shown again.
    frameKept_ = false;
    if (!fb_ || w <= 0 || h <= 0) return false;
    flush();
    // Old errors are drained so that the check at the end reports only this call's. The limit of 8
    // keeps a driver that goes on returning errors from hanging the loop.
    for (int i = 0; i < 8 && gl_->GetError() != GL_NO_ERROR; ++i) {
    }
    if (!target_) gl_->GenTextures(1, &target_);
    if (!target_) return false;
    gl_->BindTexture(GL_TEXTURE_2D, target_);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter expects mipmaps; with only level 0 the texture would be
    // incomplete and could not be sampled.
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In the byte order of a window's pixels, which a software GL then need not convert.
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl_->BindTexture(GL_TEXTURE_2D, 0);
    // Between calls, GL_TEXTURE_2D is enabled exactly when boundTexture_ is nonzero. flush picks
    // its vertex arrays by that variable, so both change together.
    if (boundTexture_) gl_->Disable(GL_TEXTURE_2D);
    boundTexture_ = 0;
    if (!framebuffer_) fb_->GenFramebuffers(1, &framebuffer_);
    if (!framebuffer_) return false;
    fb_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    fb_->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    const bool complete = fb_->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    fb_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete || gl_->GetError() != GL_NO_ERROR) return false;
    return true;
}

void rynOpenGLDraw::releaseTarget() {
    if (fb_ && framebuffer_) {
        fb_->BindFramebuffer(GL_FRAMEBUFFER, 0);
        fb_->DeleteFramebuffers(1, &framebuffer_);
    }
    if (gl_ && target_) gl_->DeleteTextures(1, &target_);
    framebuffer_ = target_ = 0;
    targetWidth = targetHeight = 0;
    frameKept_ = false;
}

bool rynOpenGLDraw::setFullscreen(bool& changed) {
    changed = false;
    return false;
}

void rynOpenGLDraw::setNearestFilter(bool on) {
    // The filter belongs to the texture, not to the quad. Quads already queued must be drawn
    // before drawTexture changes it, because drawTexture does not flush when the texture stays the
    // same.
    flush();
    // The same queue would show other pixels now.
    if (on != nearestFilter) frameKept_ = false;
    nearestFilter = on;
}

// Only records the colour, so a clear right after beginFrame replaces the grey one and GL sees a
// single clear.
void rynOpenGLDraw::pendClear(float r, float g, float b, float a) {
    // Whatever was queued before is covered: it never needs drawing.
    batch_.clear();
    clearPending_ = true;
    clearColour_[0] = r, clearColour_[1] = g, clearColour_[2] = b, clearColour_[3] = a;
}

// flush calls this before drawing. endFrame and readPixels call it again for a frame that was
// cleared but had nothing drawn over it.
void rynOpenGLDraw::applyClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    gl_->ClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
    // The target has no depth buffer; the window's is cleared as ever.
    gl_->Clear(intoTarget() ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Kept for compose, which may need the colour after the pending one has been used, even frames
    // later through presentAgain.
    for (int i = 0; i < 4; ++i) lastClear_[i] = clearColour_[i];
}

// Callers draw in the same units with or without a target. With a 320 x 240 target at scale 2 the
// view is 640 x 480 over a 320 x 240 viewport, so x = 100 lands on target pixel 50.
void rynOpenGLDraw::project(bool intoTarget) {
    // View units are target pixels times the scale, or window pixels.
    const int32_t s = intoTarget ? offscreenScale : 1;
    const float w = intoTarget ? static_cast<float>(targetWidth * s) : viewWidth;
    const float h = intoTarget ? static_cast<float>(targetHeight * s) : viewHeight;
    gl_->MatrixMode(GL_PROJECTION);
    gl_->LoadIdentity();
    gl_->MatrixMode(GL_MODELVIEW);
    gl_->LoadIdentity();
    gl_->Viewport(0, 0, intoTarget ? targetWidth : static_cast<GLsizei>(viewWidth),
                  intoTarget ? targetHeight : static_cast<GLsizei>(viewHeight));
    // Bottom is h and top is 0, so y grows downwards. The product lands in the modelview matrix,
    // selected last; projection stays identity.
    gl_->Ortho(0, w, h, 0, -1000, 1000);
}

// Expects the batch drawn and the clear applied beforehand, since a flush in here would put them
// into the window instead of the target. It leaves the window bound, so a frame that continues
// must bind the target again.
void rynOpenGLDraw::compose() {
    fb_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    project(false);
    const float w = static_cast<float>(targetWidth * offscreenScale);
    const float h = static_cast<float>(targetHeight * offscreenScale);
    // A window larger than the picture shows the last clear around it, as a direct frame does.
    if (static_cast<float>(width) > w || static_cast<float>(height) > h) {
        gl_->ClearColor(lastClear_[0], lastClear_[1], lastClear_[2], lastClear_[3]);
        gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (boundTexture_ != target_) {
        flush();
        gl_->BindTexture(GL_TEXTURE_2D, target_);
        gl_->Enable(GL_TEXTURE_2D);
        boundTexture_ = target_;
    }
    // One copy of the texels alone, every pixel replaced; texture rows run bottom-up.
    gl_->Disable(GL_BLEND);
    gl_->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    append({0, 0, w, h}, {0, 1, 1, 0}, 255, 255, 255, 255);
    flush();
    gl_->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl_->Enable(GL_BLEND);
    // The target must not stay bound as a texture while the next frame draws into it.
    gl_->BindTexture(GL_TEXTURE_2D, 0);
    gl_->Disable(GL_TEXTURE_2D);
    boundTexture_ = 0;
}

void rynOpenGLDraw::flush() {
    // With nothing queued a pending clear stays pending, so a later one can still replace it.
    if (!isOpen || batch_.count() == 0) return;
    applyClear();
    // The pointers are byte offsets into the bound buffer: position at 0, texture coordinates at
    // 8, colour at 16, with 20 bytes per vertex.
    gl_->VertexPointer(2, GL_FLOAT, sizeof(rynGlVertex), reinterpret_cast<const void*>(0));
    gl_->ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(rynGlVertex), reinterpret_cast<const void*>(16));
    gl_->EnableClientState(GL_VERTEX_ARRAY);
    gl_->EnableClientState(GL_COLOR_ARRAY);
    if (boundTexture_) {
        gl_->TexCoordPointer(2, GL_FLOAT, sizeof(rynGlVertex), reinterpret_cast<const void*>(8));
        gl_->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        gl_->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for an
    // earlier draw to finish with the old.
    gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(rynGlVertex)) * batch_.count(),
                    batch_.data(), GL_STREAM_DRAW);
    gl_->DrawArrays(GL_TRIANGLES, 0, batch_.count());
    batch_.clear();
}

bool rynOpenGLDraw::beginFrame() {
    if (!isOpen) return false;
    frameKept_ = false;
    // The target follows the window; without a new one frames go straight to the window.
    if (offscreenScale > 0) setOffscreen(offscreenScale);
    const bool intoTarget = this->intoTarget();
    if (intoTarget) fb_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    project(intoTarget);
    pendClear(0.2f, 0.2f, 0.2f, 1.0f);
    return true;
}

bool rynOpenGLDraw::endFrame(bool noVerticalSync) {
    if (!isOpen) return false;
    flush();
    // Does nothing if the flush drew, as that already applied the clear.
    applyClear();
    if (intoTarget()) compose();
    present(noVerticalSync);
    // Set only after the target is complete and shown; a frame drawn straight into the window
    // leaves nothing to show again.
    frameKept_ = intoTarget();
    return true;
}

bool rynOpenGLDraw::presentAgain(bool noVerticalSync) {
    if (!isOpen || !frameKept_ || !intoTarget()) return false;
    compose();
    present(noVerticalSync);
    return true;
}

void rynOpenGLDraw::present(bool noVerticalSync) {
    // The swap flushes the command stream itself.
    const int32_t interval = noVerticalSync ? 0 : 1;
    // A refused interval is remembered as -2 and not requested again until the next open.
    // Otherwise the driver is asked only when the wish changes.
    if (swapInterval_ != -2 && swapInterval_ != interval)
        swapInterval_ = context_->setSwapInterval(interval) ? interval : -2;
    context_->swap();
}

bool rynOpenGLDraw::clear(float r, float g, float b, float a) {
    if (!isOpen) return false;
    pendClear(drawUnit(r), drawUnit(g), drawUnit(b), drawUnit(a));
    return true;
}

bool rynOpenGLDraw::append(const znRectF& p, const znRectF& t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return batch_.add(
        p, t, [=](float x, float y, float u, float v) { return rynGlVertex{x, y, u, v, r, g, b, a}; });
}

bool rynOpenGLDraw::fillRect(const znRectF& rect, float r, float g, float b, float a) {
    if (!isOpen) return false;
    // At alpha 1 the destination factor is 1 - 1 = 0, so nothing underneath shows through and the
    // queued quads can be dropped along with it.
    if (drawUnit(a) >= 1 && coversClear(rect)) {
        // The same pixels as the blended quad, its colour bytes as they would be, at the cost of a
        // clear where a software GL would blend every pixel.
        pendClear(drawUnitByte(r) / 255.0f, drawUnitByte(g) / 255.0f, drawUnitByte(b) / 255.0f, 1.0f);
        return true;
    }
    // Fills carry no texture, so texturing is turned off, after the quads that still need it are
    // drawn.
    if (boundTexture_) {
        flush();
        boundTexture_ = 0;
        gl_->Disable(GL_TEXTURE_2D);
    }
    // Premultiplied like every texel, so the blend treats fills and sprites alike.
    const float alpha = drawUnit(a);
    // Red 1 at alpha 0.5 is queued as the bytes for (0.5, 0, 0, 0.5).
    return append(rect, znRectF{}, drawUnitByte(drawUnit(r) * alpha), drawUnitByte(drawUnit(g) * alpha),
                  drawUnitByte(drawUnit(b) * alpha), drawUnitByte(alpha));
}

bool rynOpenGLDraw::drawTexture(int32_t slot, const znRectF& source, const znRectF& destination,
                                float opacity) {
    if (!isOpen || slot < 0 || slot >= slotCount || !slots_[slot].texture) return false;
    Slot& s = slots_[slot];
    if (s.texture != boundTexture_) {
        flush();
        gl_->BindTexture(GL_TEXTURE_2D, s.texture);
        gl_->Enable(GL_TEXTURE_2D);
        boundTexture_ = s.texture;
    }
    // Each slot remembers the filter its texture was last given, so a filter change reaches a
    // texture only when it is next drawn.
    if (s.nearest != static_cast<uint8_t>(nearestFilter)) {
        const GLint filter = nearestFilter ? GL_NEAREST : GL_LINEAR;
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        s.nearest = static_cast<uint8_t>(nearestFilter);
    }
    // The source is in texels: 16 to 32 of a 64 wide texture becomes u 0.25 to 0.5. uploadTexture
    // refuses empty sizes, so the divisors are not zero.
    const znRectF uv{source.left / s.width, source.top / s.height, source.right / s.width,
                     source.bottom / s.height};
    // The texels are premultiplied, so opacity scales all four channels.
    const uint8_t o = drawUnitByte(opacity);
    return append(destination, uv, o, o, o, o);
}

// Slot -1 takes the first free slot; any other valid slot is filled or replaced. Returns the slot
// used, or -1.
int32_t rynOpenGLDraw::uploadTexture(int32_t slot, const uint8_t* pixels, int32_t w, int32_t h) {
    if (!isOpen || slot < -1 || slot >= slotCount || !pixels || w <= 0 || h <= 0) return -1;
    if (slot == -1) {
        for (int32_t i = 0; i < slotCount && slot == -1; ++i)
            if (!slots_[i].texture) slot = i;
        if (slot == -1) return -1;
    }
    // The pending batch still needs the texture it was queued with.
    flush();
    Slot& s = slots_[slot];
    if (!s.texture) gl_->GenTextures(1, &s.texture);
    if (!s.texture) return -1;
    for (int i = 0; i < 8 && gl_->GetError() != GL_NO_ERROR; ++i) {
    }
    gl_->BindTexture(GL_TEXTURE_2D, s.texture);
    s.width = w;
    s.height = h;
    s.nearest = static_cast<uint8_t>(nearestFilter);
    const GLint filter = nearestFilter ? GL_NEAREST : GL_LINEAR;
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const bool failed = gl_->GetError() != GL_NO_ERROR;
    gl_->BindTexture(GL_TEXTURE_2D, 0);
    if (boundTexture_) gl_->Disable(GL_TEXTURE_2D);
    boundTexture_ = 0;
    // The slot ends up free, so a failed replacement loses the earlier picture too.
    if (failed) {
        releaseTexture(slot);
        return -1;
    }
    return slot;
}

bool rynOpenGLDraw::readTexture(int32_t slot, uint8_t* out, int32_t w, int32_t h) {
    if (!isOpen || !out || slot < 0 || slot >= slotCount || !slots_[slot].texture) return false;
    const Slot& s = slots_[slot];
    // GL writes the whole texture, w * h * 4 bytes, so a size that differs from the stored one
    // could overrun the caller's buffer.
    if (s.width != w || s.height != h) return false;
    // The pending batch may still draw from the texture bound now.
    flush();
    for (int i = 0; i < 8 && gl_->GetError() != GL_NO_ERROR; ++i) {
    }
    gl_->BindTexture(GL_TEXTURE_2D, s.texture);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    const bool read = gl_->GetError() == GL_NO_ERROR;
    gl_->BindTexture(GL_TEXTURE_2D, 0);
    if (boundTexture_) gl_->Disable(GL_TEXTURE_2D);
    boundTexture_ = 0;
    return read;
}

void rynOpenGLDraw::releaseTexture(int32_t slot) {
    if (!slots_ || slot < 0 || slot >= slotCount || !slots_[slot].texture) return;
    // Only the bound texture can have quads waiting, because every change of binding flushes
    // first.
    if (slots_[slot].texture == boundTexture_) {
        flush();
        boundTexture_ = 0;
        if (gl_) gl_->Disable(GL_TEXTURE_2D);
    }
    if (gl_) gl_->DeleteTextures(1, &slots_[slot].texture);
    // Resets texture to 0, which lets uploadTexture hand the slot out again.
    slots_[slot] = Slot{};
}

bool rynOpenGLDraw::readPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) {
    if (!isOpen || !out || w <= 0 || h <= 0) return false;
    flush();
    applyClear();
    uint8_t* rows = nullptr;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (!zeroAlloc(rows, rowBytes * static_cast<size_t>(h))) return false;
    const bool intoTarget = this->intoTarget();
    // The caller's coordinates are window pixels, so the target has to be scaled into the window
    // before reading.
    if (intoTarget) compose();
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run bottom-up from the lower-left corner.
    gl_->ReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    for (int32_t r = 0; r < h; ++r) std::memcpy(out + rowBytes * r, rows + rowBytes * (h - 1 - r), rowBytes);
    freeAndNull(rows);
    const bool read = gl_->GetError() == GL_NO_ERROR;
    // The frame goes on in the target.
    if (intoTarget) {
        // compose left the window bound with its own projection; without this the rest of the
        // frame would miss the target.
        fb_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        project(true);
    }
    return read;
}
