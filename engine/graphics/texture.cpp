/*
 * Collects sprites and coloured rectangles into fixed-size queues in magnified units and sends
 * them to the renderer once per displayed frame. The put methods scale, clip or tile base-screen
 * arguments into queue items; drawQueue later turns the items into renderer calls, so nothing is
 * painted at the time of a put. The table owns the textures and shares its magnification with them
 * through a pointer, while surfaces and renderer belong to the caller. init comes first, then
 * loadTexture; for each frame the queues are filled, presentFrame uploads changed surfaces and
 * draws or reshows, and resetQueues empties the queues, which drawing leaves as they are.
 */
#include "engine/graphics/texture.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/surface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <utility>

// ---- znwTexture

znwTexture::~znwTexture() {
    // The slot goes back through the renderer, so the renderer must outlive its textures. The
    // surface is not freed here, and pixels that were dropped are not fetched back: restorePixels
    // has to run before this.
    freeAndNull(queue);
    if (renderer && slot >= 0) renderer->releaseTexture(slot);
    slot = -1;
    isOpen = false;
}

// Works once per texture: a second call is refused while it is open. The address of the
// magnification is kept rather than its value, so a resize of the table takes effect at the next
// put, and the float must live as long as the texture.
bool znwTexture::bind(int32_t queueCapacity, zniDraw* draw, znSurface* boundSurface,
                      const float* magnificationOf, int32_t textureIndex) {
    if (isOpen || queueCapacity <= 0) return false;
    renderer = draw;
    if (!allocQueue(queueCapacity)) return false;
    surface = boundSurface;
    magnificationSource = magnificationOf;
    index = textureIndex;
    isOpen = true;
    return true;
}

// The slot stands in for the surface's pixels only while the stamp is the one noted at the drop
// and the upload was unscaled; a magnified copy would have other dimensions than the surface and
// could not be read back into it.
bool znwTexture::pixelsInRenderer() const {
    return dropped_ && surface && !surface->pixels && surface->stamp == droppedStamp_ && slot >= 0 &&
           uploadMagnification == 1;
}

// Does not test the upload's scale itself: uploadSurfaces calls it only after an upload at scale
// 1, without which restorePixels would refuse to bring the pixels back.
void znwTexture::dropPixels() {
    if (!surface || !surface->pixels || slot < 0) return;
    freeAndNull(surface->pixels);
    dropped_ = true;
    droppedStamp_ = surface->stamp;
}

// The surface gets the buffer only after a complete read. On failure it stays without pixels and
// the dropped state stands, so a later call can try again. The stamp is not touched, so restoring
// alone causes no new upload.
bool znwTexture::restorePixels() {
    if (!surface) return false;
    if (surface->pixels) return true;
    if (!pixelsInRenderer()) return false;
    uint8_t* pixels = nullptr;
    const size_t bytes = static_cast<size_t>(surface->width) * static_cast<size_t>(surface->height) * 4;
    if (!zeroAlloc(pixels, bytes)) return false;
    if (!renderer || !renderer->readTexture(slot, pixels, surface->width, surface->height)) {
        freeAndNull(pixels);
        return false;
    }
    surface->pixels = pixels;
    dropped_ = false;
    return true;
}

// The new block is obtained before the old one goes, so a failed allocation leaves the former
// queue and its items usable. On success the queued items are lost, not copied over.
bool znwTexture::allocQueue(int32_t queueCapacity) {
    znQueueItem* items = nullptr;
    if (!zeroAlloc(items, sizeof(znQueueItem) * static_cast<size_t>(queueCapacity > 0 ? queueCapacity : 0)))
        return false;
    freeAndNull(queue);
    queue = items;
    capacity = queueCapacity;
    count = 0;
    return true;
}

// A full queue is refused without an error text, unlike the sprite methods. fillRect has no use
// for the source, but it is cleared because recordFrame compares whole items, and a leftover from
// an earlier sprite would make equal frames look different.
bool znwTexture::queueFill(const znRectF& rect, float r, float g, float b, float a) {
    if (!isOpen || count >= capacity) return false;
    znQueueItem& item = queue[count++];
    item.source.clear();
    item.destination = rect;
    item.r = r;
    item.g = g;
    item.b = b;
    item.a = a;
    return true;
}

// Fullness is tested before emptiness: a sprite with an empty source takes no item and counts as
// success, yet on a full queue it still fails and sets the error.
bool znwTexture::queueSprite(const znRectF& source, const znRectF& destination, float opacity) {
    if (!isOpen) return false;
    if (count >= capacity) {
        errorSet("vtx-fl:%d", index);
        return false;
    }
    if (source.width() <= 0 || source.height() <= 0) return true;
    znQueueItem& item = queue[count++];
    item.source = source;
    item.destination = destination;
    item.a = opacity;
    return true;
}

// The destination takes the size of the source, so the sprite is neither stretched nor shrunk in
// queue units. Both source and position are expected already magnified, as putSprite passes them.
bool znwTexture::queueSpriteAt(const znRectF& source, float x, float y, float opacity) {
    if (!isOpen) return false;
    if (count >= capacity) {
        errorSet("vtx-fl:%d(%d)", index, count);
        return false;
    }
    if (source.width() <= 0 || source.height() <= 0) return true;
    znQueueItem& item = queue[count++];
    item.source = source;
    item.destination = {x, y, x + source.width(), y + source.height()};
    item.a = opacity;
    return true;
}

// Without keepColors the whole capacity is recoloured, not just the items in use, to red at half
// opacity. With it only the count falls to zero and the old values stay in memory until they are
// overwritten.
void znwTexture::resetQueue(bool keepColors) {
    if (!keepColors)
        for (int32_t i = 0; i < capacity; ++i) {
            queue[i].r = 1;
            queue[i].g = 0;
            queue[i].b = 0;
            queue[i].a = 0.5f;
        }
    count = 0;
}

// True means that the queue was gone through, not that each call succeeded: the renderer's results
// are not looked at. The count is kept, so the same queue can be recorded and drawn again until
// resetQueue.
bool znwTexture::drawQueue() {
    if (!renderer) return false;
    if (surface) {
        if (slot < 0) return false;
        // Exact comparison of floats works here because uploadMagnification is either 1 or a plain
        // copy of the table's magnification, never a computed value.
        const float m = magnification(), texels = uploadMagnification;
        if (texels == m) {
            for (int32_t i = 0; i < count; ++i)
                renderer->drawTexture(slot, queue[i].source, queue[i].destination, queue[i].a);
        } else {
            // Sources are in magnified surface pixels; the texture holds texels of another scale.
            for (int32_t i = 0; i < count; ++i) {
                const znRectF& q = queue[i].source;
                // With magnification 2 and texels uploaded at 1, a queued source from 0 to 32
                // becomes 0 to 16 in the texture, while the destination keeps its 32 units.
                const znRectF s{q.left * texels / m, q.top * texels / m, q.right * texels / m,
                                q.bottom * texels / m};
                renderer->drawTexture(slot, s, queue[i].destination, queue[i].a);
            }
        }
    } else {
        for (int32_t i = 0; i < count; ++i)
            renderer->fillRect(queue[i].destination, queue[i].r, queue[i].g, queue[i].b, queue[i].a);
    }
    return true;
}

bool znwTexture::putSprite(float x, float y, const znRectF& source, float opacity, const znRectF* clip) {
    if (!isOpen) return false;
    const float m = magnification();
    znRectF s{source.left * m, source.top * m, source.right * m, source.bottom * m};
    x *= m;
    y *= m;
    if (clip) {
        const znRectF c{clip->left * m, clip->top * m, clip->right * m, clip->bottom * m};
        // Left and top cuts move the position and the source edge together, so the visible part
        // stays in place. At magnification 1, a sprite 20 wide at x 10, clipped to 15..25, first
        // gets x 15 and source left 5.
        float d = c.left - x;
        if (d > 0) x += d, s.left += d;
        d = c.top - y;
        if (d > 0) y += d, s.top += d;
        // Must follow the left cut, as it uses the new x and width: in the same example 15 + 15 -
        // 25 = 5 comes off the right, leaving 10. A sprite wholly outside ends with no width or a
        // negative one, which queueSpriteAt drops as a success.
        d = s.width() + x - c.right;
        if (d > 0) s.right -= d;
        d = s.height() + y - c.bottom;
        if (d > 0) s.bottom -= d;
    }
    return queueSpriteAt(s, x, y, opacity);
}

// An empty or inverted rectangle returns false here, where an empty sprite returns true. Use it on
// textures without a surface: drawQueue reads the colours only for those.
bool znwTexture::putColorRect(const znRectF& rect, float r, float g, float b, float a) {
    if (!isOpen) return false;
    const float m = magnification();
    const znRectF d{rect.left * m, rect.top * m, rect.right * m, rect.bottom * m};
    if (d.left >= d.right || d.top >= d.bottom) return false;
    return queueFill(d, r, g, b, a);
}

// Draws the left cap, the middle repeated and then cut to fit, and the right cap. Only the width
// of the destination counts; the height is the source's. A source 30 wide with caps of 10, put
// into 55, has room 35: three middles, a rest of 5, and 10 + 30 + 5 + 10 = 55.
void znwTexture::putBar(float leftCap, float rightCap, const znRectF& source, const znRectF& destination,
                        float opacity, const znRectF* clip) {
    if (!isOpen || destination.width() == 0) return;
    const float middleLeft = source.left + leftCap, middleRight = source.right - rightCap;
    const int32_t middle = static_cast<int32_t>(middleRight - middleLeft);
    // Cut to whole pixels: a width of 55.5 still gives room 35, and the bar ends half a pixel
    // early. Caps wider than the destination give no middle, but are themselves drawn in full.
    const int32_t room = static_cast<int32_t>(destination.width() - leftCap - rightCap);
    // A middle of no width gives no repetitions instead of a division by zero.
    const int32_t repeats = middle > 0 && room > 0 ? room / middle : 0;
    const int32_t rest = middle > 0 && room > 0 ? room % middle : 0;
    float x = destination.left;
    const float y = destination.top;
    putSprite(x, y, {source.left, source.top, middleLeft, source.bottom}, opacity, clip);
    x += leftCap;
    for (int32_t i = 0; i < repeats; ++i, x += middle)
        putSprite(x, y, {middleLeft, source.top, middleRight, source.bottom}, opacity, clip);
    if (rest > 0) {
        putSprite(x, y, {middleLeft, source.top, middleLeft + rest, source.bottom}, opacity, clip);
        x += rest;
    }
    putSprite(x, y, {middleRight, source.top, source.right, source.bottom}, opacity, clip);
}

// Tiles a frame from up to nine parts: corners once, edges along one direction, the centre along
// both. Without an inner rectangle all edges are 0 and the whole source is tiled. With outer
// 30x30, inner 10x10 and destination 55x40, the rooms are 35 and 20: three columns with a rest of
// 5, and two rows with none.
void znwTexture::putFrame(const znRectF& outer, const znRectF* innerOrNull, const znRectF& destination,
                          float opacity) {
    if (!isOpen) return;
    const znRectF inner = innerOrNull ? *innerOrNull : outer;
    const float leftEdge = inner.left - outer.left, rightEdge = outer.right - inner.right;
    const float topEdge = inner.top - outer.top, bottomEdge = outer.bottom - inner.bottom;
    const int32_t innerW = static_cast<int32_t>(inner.width()), innerH = static_cast<int32_t>(inner.height());
    const int32_t roomW = static_cast<int32_t>(destination.width() - (outer.width() - inner.width()));
    const int32_t roomH = static_cast<int32_t>(destination.height() - (outer.height() - inner.height()));
    // An inner side of no size gives no repetitions in that direction.
    const int32_t columns = innerW > 0 && roomW > 0 ? roomW / innerW : 0;
    const int32_t restW = innerW > 0 && roomW > 0 ? roomW % innerW : 0;
    const int32_t rows = innerH > 0 && roomH > 0 ? roomH / innerH : 0;
    const int32_t restH = innerH > 0 && roomH > 0 ? roomH % innerH : 0;

    float y = destination.top;
    // Puts one horizontal strip of the source, from top to bottom, across the full width. x starts
    // afresh on each call, but y is captured by reference, so the code below has to advance it
    // between strips.
    auto putRow = [&](float top, float bottom) {
        float x = destination.left;
        if (leftEdge > 0) {
            putSprite(x, y, {outer.left, top, inner.left, bottom}, opacity, nullptr);
            x += leftEdge;
        }
        for (int32_t i = 0; i < columns; ++i, x += innerW)
            putSprite(x, y, {inner.left, top, inner.right, bottom}, opacity, nullptr);
        if (restW > 0) {
            putSprite(x, y, {inner.left, top, inner.left + restW, bottom}, opacity, nullptr);
            x += restW;
        }
        if (rightEdge > 0) putSprite(x, y, {inner.right, top, outer.right, bottom}, opacity, nullptr);
    };
    if (topEdge > 0) {
        putRow(outer.top, inner.top);
        y += topEdge;
    }
    for (int32_t i = 0; i < rows; ++i, y += innerH) putRow(inner.top, inner.bottom);
    if (restH > 0) {
        putRow(inner.top, inner.top + restH);
        y += restH;
    }
    if (bottomEdge > 0) putRow(inner.bottom, outer.bottom);
}

// ---- znTextureTable

bool znTextureTable::init(const znTextureSettings& settings, zniDraw* draw) {
    // A second init is refused until release has run, since it would lose the textures of the
    // first.
    if (initialised) return false;
    znwTexture** table = nullptr;
    const int32_t n = settings.slotCount > 0 ? settings.slotCount : 0;
    // Allocated before any member changes, so a failure leaves the table as it was and init can be
    // called again.
    if (!zeroAlloc(table, sizeof(znwTexture*) * static_cast<size_t>(n))) return false;
    textures = table;
    slotCount = n;
    width = settings.width;
    height = settings.height;
    magnification = settings.magnification;
    for (int i = 0; i < 4; ++i) background[i] = settings.background[i];
    offscreenAllowed = settings.offscreen;
    dropUploadedPixels = settings.dropUploadedPixels;
    renderer = draw;
    offscreenAsked_ = -1;
    forgetFrame();
    // Comes after the renderer, the magnification and the offscreen permission are set, as it
    // reads all three.
    followMagnification(true);
    initialised = true;
    return true;
}

void znTextureTable::followMagnification(bool always) {
    if (!renderer) return;
    const float m = magnification;
    // Whole values from 1 to 64 ask for that scale and anything else for 0, direct drawing: 2
    // gives 2, while 1.5 and 65 give 0. The renderer may decline, so uploadSurfaces goes by the
    // renderer's offscreenScale and not by this wish.
    const int32_t wanted = offscreenAllowed && m >= 1 && m <= 64 && m == std::trunc(m) ? static_cast<int32_t>(m) : 0;
    if (!always && wanted == offscreenAsked_) return;
    offscreenAsked_ = wanted;
    forgetFrame();
    renderer->setOffscreen(wanted);
}

// Replaces whatever the index held. The old texture is gone before the new one is made, so a
// failure from there on leaves the index empty, which texture() reports as null. The surface stays
// the caller's and must outlive its texture.
bool znTextureTable::loadTexture(int32_t textureIndex, int32_t queueCapacity, znSurface* surface) {
    if (!textures || textureIndex < 0 || textureIndex >= slotCount) return false;
    forgetFrame();
    // The surface outlives its texture: it takes back the pixels that only the texture held.
    if (textures[textureIndex]) textures[textureIndex]->restorePixels();
    // The destructor gives up the renderer's slot, the only source restorePixels could read from,
    // hence the order.
    delete textures[textureIndex];
    textures[textureIndex] = nullptr;
    auto* t = new (std::nothrow) znwTexture();
    if (!t) {
        errorSet("** znMEM **");
        return false;
    }
    if (!t->bind(queueCapacity, renderer, surface, &magnification, textureIndex)) {
        delete t;
        return false;
    }
    textures[textureIndex] = t;
    return true;
}

// Goes through all textures even when one fails; the result is false if any did. Unless forced, a
// texture is skipped when its scale and its surface's stamp match those of the last upload.
bool znTextureTable::uploadSurfaces(bool force) {
    if (!textures) return false;
    // Has to precede the choice of scale below, which depends on the offscreen scale the renderer
    // has accepted.
    followMagnification(false);
    // Drawn at the base size, the frame takes the surfaces as they are.
    const float scale = renderer && renderer->offscreenScale > 0 ? 1.0f : magnification;
    bool ok = true, dropped = false;
    for (int32_t i = 0; i < slotCount; ++i) {
        znwTexture* t = textures[i];
        if (!t || !t->surface || (!t->surface->pixels && !t->pixelsInRenderer())) continue;
        if (magnification <= 0) {
            errorSet("inv-snmg");
            ok = false;
            continue;
        }
        if (!force && scale == t->uploadMagnification && t->slot >= 0 && t->surface->stamp == t->uploadStamp)
            continue;
        // The texture's texels change, and so would the same queue's pixels.
        forgetFrame();
        // Dropped pixels are needed again when the upload is forced or the scale has changed, so
        // they are read back from the slot before it is overwritten.
        if (!t->restorePixels()) {
            ok = false;
            continue;
        }
        // Where the frame is drawn at the window's size, a copy magnified texel for pixel; at the base
        // size, or at magnification 1, the surface itself.
        uint8_t* scaled = nullptr;
        int32_t w = t->surface->width, h = t->surface->height;
        if (scale != 1 && !t->surface->scaledCopy(scaled, w, h, scale)) {
            ok = false;
            continue;
        }
        // The old slot is passed so that its texture is replaced in place; -1 asks for a free one.
        // A failure leaves -1, which makes the next call try this surface again even with an
        // unchanged stamp.
        t->slot = renderer ? renderer->uploadTexture(t->slot, scaled ? scaled : t->surface->pixels, w, h) : -1;
        if (t->slot >= 0) {
            t->uploadMagnification = scale;
            t->uploadStamp = t->surface->stamp;
            // The renderer holds the surface as it is, and gives it back when it is written.
            if (dropUploadedPixels && scale == 1 && renderer->readsTextures()) {
                t->dropPixels();
                dropped = true;
            }
        } else {
            ok = false;
        }
        freeAndNull(scaled);
    }
    // The pixels freed lie among the heap's other blocks, as do the loads' passing buffers that
    // came before: their pages go back to the system.
    if (dropped) malloc_trim(0);
    return ok;
}

bool znTextureTable::beginFrame() {
    // Whatever this frame draws, the renderer holds no longer what presentFrame drew last.
    forgetFrame();
    if (!renderer || !renderer->beginFrame()) return false;
    // The background's bytes become fractions, 51 giving 0.2; its fourth byte is not used, and the
    // frame is cleared opaque.
    return renderer->clear(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 1.0f);
}

bool znTextureTable::resetQueues() {
    if (!textures) return false;
    for (int32_t i = 0; i < slotCount; ++i)
        if (textures[i] && textures[i]->isOpen) textures[i]->resetQueue(true);
    return true;
}

// A magnification of 0 keeps the present one. Size and magnification are stored only once the
// renderer has accepted the size, so a refusal leaves the table unchanged. Failed uploads do not
// change the result.
bool znTextureTable::resize(int32_t w, int32_t h, float m, bool& changed) {
    changed = false;
    if (!renderer) return false;
    const bool tableChanged = w != width || h != height || (m != 0 && m != magnification);
    bool drawChanged = false;
    if (!renderer->setWindowSize(w, h, drawChanged)) return false;
    width = w;
    height = h;
    if (m != 0) magnification = m;
    changed = drawChanged || tableChanged;
    if (changed) {
        forgetFrame();
        // The target follows the window and the magnification.
        followMagnification(true);
        // A renderer that keeps its textures needs only those whose scale changed.
        uploadSurfaces(drawChanged && !renderer->keepsTextures());
    }
    return true;
}

// Also run by the destructor, and each texture returns its slot here, so the renderer must still
// exist. Afterwards init is accepted again.
void znTextureTable::release() {
    releaseRecords();
    if (textures) {
        for (int32_t i = 0; i < slotCount; ++i) {
            delete textures[i];
            textures[i] = nullptr;
        }
        freeAndNull(textures);
    }
    slotCount = 0;
    initialised = false;
}

// ---- frames shown again

bool znTextureTable::append(FrameRecord& out, const void* data, size_t size) {
    // After one failed piece the rest are refused too, so a record with a gap can never pass for a
    // whole one.
    if (!out.whole) return false;
    if (out.size + size > out.capacity) {
        // Grows seldom: a frame holds about as many items as the last ones did. Where it cannot
        // grow, the frame is only drawn again; that is no error of the game's.
        size_t capacity = out.capacity ? out.capacity : 4096;
        while (capacity < out.size + size) capacity *= 2;
        auto* bytes = static_cast<uint8_t*>(std::malloc(capacity));
        if (!bytes) {
            out.whole = false;
            return false;
        }
        if (out.size) std::memcpy(bytes, out.bytes, out.size);
        std::free(out.bytes);
        out.bytes = bytes;
        out.capacity = capacity;
    }
    std::memcpy(out.bytes + out.size, data, size);
    out.size += size;
    return true;
}

// Reuses the buffer of an earlier record and only sets its size back. One texture with two sprites
// takes 4 + 4 + 16 + 4 + 2 * 48 = 124 bytes. Failures of append need no check here, as they show
// in `whole`.
void znTextureTable::recordFrame(FrameRecord& out, const int32_t* layers, int32_t count) const {
    out.size = 0;
    out.whole = true;
    append(out, background, sizeof background);
    append(out, &magnification, sizeof magnification);
    for (int32_t i = 0; i < count; ++i) {
        const znwTexture* t = texture(layers[i]);
        if (!t || !t->queue) continue;
        // Everything drawQueue reads: the texels come from the slot, which only an upload changes.
        const int32_t head[4] = {layers[i], t->slot, t->count, t->surface ? 1 : 0};
        append(out, head, sizeof head);
        append(out, &t->uploadMagnification, sizeof t->uploadMagnification);
        append(out, t->queue, sizeof(znQueueItem) * static_cast<size_t>(t->count));
    }
}

// The fresh records are not whole, so the next presentFrame cannot match against freed bytes.
void znTextureTable::releaseRecords() {
    for (FrameRecord* r : {&kept_, &next_}) {
        std::free(r->bytes);
        *r = FrameRecord{};
    }
}

bool znTextureTable::presentFrame(const int32_t* layers, int32_t count, bool noVerticalSync) {
    if (!renderer) return false;
    // Must run before the record is made: it settles the slots and scales recorded there, and
    // forgets the kept frame if any texels change. A failed upload does not stop the frame.
    uploadSurfaces(false);
    recordFrame(next_, layers, count);
    // presentAgain stands last because it has an effect: it may show the old frame only once both
    // records are known to be equal. If it declines, the frame is drawn normally below.
    if (kept_.whole && next_.whole && kept_.size == next_.size &&
        std::memcmp(kept_.bytes, next_.bytes, next_.size) == 0 && renderer->presentAgain(noVerticalSync)) {
        ++framesShownAgain;
        return true;
    }
    if (!beginFrame()) return false;
    for (int32_t i = 0; i < count; ++i)
        if (znwTexture* t = texture(layers[i])) t->drawQueue();
    const bool ended = renderer->endFrame(noVerticalSync);
    // The record just drawn becomes the one to compare with, and the older buffer is reused for
    // the next frame. When beginFrame fails, the swap is not reached and the kept record is
    // already forgotten, so the next frame is drawn in full.
    std::swap(kept_, next_);
    return ended;
}
