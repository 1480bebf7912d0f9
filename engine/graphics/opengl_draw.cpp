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

rynOpenGLDraw::~rynOpenGLDraw() {
    releaseAll();
    delete ownContext_;
}

void rynOpenGLDraw::releaseAll() {
    if (slots_) {
        for (int32_t i = 0; i < slotCount; ++i) releaseTexture(i);
        freeAndNull(slots_);
    }
    if (gl_ && buffer_) gl_->DeleteBuffers(1, &buffer_);
    buffer_ = 0;
    boundTexture_ = 0;
    batch_.clear();
    if (context_) context_->destroy();
    gl_ = nullptr;
    isOpen = false;
}

bool rynOpenGLDraw::open(znWindowHandle handle, int32_t w, int32_t h, int32_t slots) {
    if (isOpen) return false;
    if (!zeroAlloc(slots_, sizeof(Slot) * static_cast<size_t>(slots > 0 ? slots : 0))) return false;
    slotCount = slots;
    width = w;
    height = h;
    window = handle;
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
    gl_->BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    gl_->Disable(GL_CULL_FACE);
    gl_->Disable(GL_DEPTH_TEST);
    gl_->GenBuffers(1, &buffer_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    viewWidth = static_cast<float>(w);
    viewHeight = static_cast<float>(h);
    swapInterval_ = -1;
    isOpen = true;
    return true;
}

bool rynOpenGLDraw::setWindowSize(int32_t w, int32_t h, bool& changed) {
    return takeWindowSize(w, h, changed);
}

bool rynOpenGLDraw::setFullscreen(bool& changed) {
    changed = false;
    return false;
}

void rynOpenGLDraw::setNearestFilter(bool on) {
    flush();
    nearestFilter = on;
}

void rynOpenGLDraw::flush() {
    if (!isOpen || batch_.count() == 0) return;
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
    gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(rynGlVertex)) * batch_.count(),
                    batch_.data(), GL_STREAM_DRAW);
    gl_->DrawArrays(GL_TRIANGLES, 0, batch_.count());
    batch_.clear();
}

bool rynOpenGLDraw::beginFrame() {
    if (!isOpen) return false;
    gl_->MatrixMode(GL_PROJECTION);
    gl_->LoadIdentity();
    gl_->MatrixMode(GL_MODELVIEW);
    gl_->LoadIdentity();
    gl_->Viewport(0, 0, static_cast<GLsizei>(viewWidth), static_cast<GLsizei>(viewHeight));
    gl_->Ortho(0, viewWidth, viewHeight, 0, -1000, 1000);
    gl_->ClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool rynOpenGLDraw::endFrame(bool noVerticalSync) {
    if (!isOpen) return false;
    flush();
    gl_->Flush();
    const int32_t interval = noVerticalSync ? 0 : 1;
    if (swapInterval_ != -2 && swapInterval_ != interval)
        swapInterval_ = context_->setSwapInterval(interval) ? interval : -2;
    context_->swap();
    return true;
}

bool rynOpenGLDraw::clear(float r, float g, float b, float a) {
    if (!isOpen) return false;
    // What was queued before the clear must land before it.
    flush();
    gl_->ClearColor(drawUnit(r), drawUnit(g), drawUnit(b), drawUnit(a));
    gl_->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool rynOpenGLDraw::append(const znRectF& p, const znRectF& t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return batch_.add(
        p, t, [=](float x, float y, float u, float v) { return rynGlVertex{x, y, u, v, r, g, b, a}; });
}

bool rynOpenGLDraw::fillRect(const znRectF& rect, float r, float g, float b, float a) {
    if (!isOpen) return false;
    if (boundTexture_) {
        flush();
        boundTexture_ = 0;
        gl_->Disable(GL_TEXTURE_2D);
    }
    // Premultiplied like every texel, so the blend treats fills and sprites alike.
    const float alpha = drawUnit(a);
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
    if (s.nearest != static_cast<uint8_t>(nearestFilter)) {
        const GLint filter = nearestFilter ? GL_NEAREST : GL_LINEAR;
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        s.nearest = static_cast<uint8_t>(nearestFilter);
    }
    const znRectF uv{source.left / s.width, source.top / s.height, source.right / s.width,
                     source.bottom / s.height};
    // The texels are premultiplied, so opacity scales all four channels.
    const uint8_t o = drawUnitByte(opacity);
    return append(destination, uv, o, o, o, o);
}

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
    if (failed) {
        releaseTexture(slot);
        return -1;
    }
    return slot;
}

void rynOpenGLDraw::releaseTexture(int32_t slot) {
    if (!slots_ || slot < 0 || slot >= slotCount || !slots_[slot].texture) return;
    if (slots_[slot].texture == boundTexture_) {
        flush();
        boundTexture_ = 0;
        if (gl_) gl_->Disable(GL_TEXTURE_2D);
    }
    if (gl_) gl_->DeleteTextures(1, &slots_[slot].texture);
    slots_[slot] = Slot{};
}

bool rynOpenGLDraw::readPixels(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) {
    if (!isOpen || !out || w <= 0 || h <= 0) return false;
    flush();
    uint8_t* rows = nullptr;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (!zeroAlloc(rows, rowBytes * static_cast<size_t>(h))) return false;
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run bottom-up from the lower-left corner.
    gl_->ReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    for (int32_t r = 0; r < h; ++r) std::memcpy(out + rowBytes * r, rows + rowBytes * (h - 1 - r), rowBytes);
    freeAndNull(rows);
    return gl_->GetError() == GL_NO_ERROR;
}
