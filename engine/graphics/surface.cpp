/*
 * Keeps images as zero-initialised buffers of four bytes a pixel and fills them from PNG streams,
 * by blitting or by scaling. A load reads the header through the codec, checks the sides, makes
 * the buffer if there is none, reserves an area and decodes at that area's corner; an alpha
 * companion later looks the same area up. The methods that change pixels take a new stamp from one
 * shared counter, so a holder of an old stamp can tell that they changed. A surface owns its
 * buffer, palette, area list and name, and release() frees them. Failure is a false return, in
 * many cases with an error text.
 */
#include "engine/graphics/surface.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"
#include "engine/graphics/png_codec.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// Starts at 1 while a new surface's stamp is 0, so the first value handed out already differs from
// it. Being atomic, it gives concurrent callers different values.
std::atomic<int32_t> nextStamp{1};

// Pixel buffer size in bytes, or 0 when a side is not in 1..kSurfaceMaxSide.
size_t pixelBytes(int64_t width, int64_t height) {
    // 0 can stand for refusal because the smallest valid size is 4 bytes. The largest, 16384 x
    // 16384 x 4, is 1,073,741,824 bytes.
    if (width <= 0 || height <= 0 || width > kSurfaceMaxSide || height > kSurfaceMaxSide) return 0;
    return static_cast<size_t>(width * height * 4);
}
} // namespace

int32_t surfaceNextStamp() {
    return nextStamp.fetch_add(1);
}

// ---- znPalette

bool znPalette::allocate(int32_t n) {
    if (n < 0) {
        errorSet("** znMEM **");
        return false;
    }
    // A table that is large enough is reused with its old capacity: after allocate(4), allocate(3)
    // clears all four entries and capacity stays 4.
    if (colors && capacity >= n && n > 0) {
        std::memset(colors, 0, sizeof(uint32_t) * static_cast<size_t>(capacity));
        used = 0;
        return true;
    }
    uint32_t* table = nullptr;
    // The new table is obtained before the old one is released, so a failed allocation leaves the
    // palette as it was.
    if (!zeroAlloc(table, sizeof(uint32_t) * static_cast<size_t>(n))) return false;
    release();
    colors = table;
    capacity = n;
    used = 0;
    return true;
}

bool znPalette::setRgb(int32_t index, uint8_t r, uint8_t g, uint8_t b) {
    if (!colors || index < 0 || index >= capacity) return false;
    uint8_t* c = reinterpret_cast<uint8_t*>(&colors[index]);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = 255;
    // used is one past the highest index set, not a count of calls: setRgb(2, ...) on a fresh
    // table makes it 3. setAlpha accepts only indices below it.
    if (used < index + 1) used = index + 1;
    return true;
}

bool znPalette::setAlpha(int32_t index, uint8_t a) {
    if (!colors || index < 0 || index >= used) return false;
    reinterpret_cast<uint8_t*>(&colors[index])[3] = a;
    return true;
}

void znPalette::release() {
    freeAndNull(colors);
    capacity = 0;
    used = 0;
}

// ---- znAreaList

bool znAreaList::init() {
    release();
    // Room for a single area pointer, so place() refuses a second name once one area is held.
    if (!zeroAlloc(areas, sizeof(znArea*))) return false;
    capacity = 1;
    count = 0;
    sortBound = 0;
    ready = true;
    return true;
}

void znAreaList::dropAll() {
    // The name is a separate allocation and has to go before the area that points to it. The
    // pointer array stays, so the list can take a new area afterwards.
    for (int32_t i = 0; i < count; ++i) {
        if (!areas[i]) continue;
        freeAndNull(areas[i]->name);
        freeAndNull(areas[i]);
    }
    count = 0;
}

void znAreaList::release() {
    dropAll();
    freeAndNull(areas);
    capacity = 0;
    ready = false;
}

bool znAreaList::find(znArea*& out, int32_t key, const char* name) const {
    if (!name) return false;
    for (int32_t i = 0; i < count; ++i) {
        znArea* a = areas[i];
        if (a && a->key == key && a->name && std::strcmp(a->name, name) == 0) {
            out = a;
            return true;
        }
    }
    return false;
}

bool znAreaList::isFree(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    // Right and bottom are exclusive: a rectangle may end exactly on the bound, and one starting
    // at x = 2 does not overlap an area ending at 2.
    if (right > boundWidth || bottom > boundHeight) return false;
    for (int32_t i = 0; i < count; ++i) {
        const znArea* a = areas[i];
        if (left < a->right && a->left < right && top < a->bottom && a->top < bottom) return false;
    }
    return true;
}

void znAreaList::sort() {
    std::sort(areas, areas + count, [](const znArea* a, const znArea* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
}

bool znAreaList::place(znArea*& out, int32_t key, const char* name, int32_t width, int32_t height) {
    if (!ready || !name) return false;
    // A known name is settled here and never gets a second area. It is reused under the same key
    // if the new image is no larger; another key or a larger side is an error.
    for (int32_t i = 0; i < count; ++i) {
        znArea* a = areas[i];
        if (!a->name || std::strcmp(a->name, name) != 0) continue;
        if (a->key == key && a->right - a->left >= width && a->bottom - a->top >= height) {
            out = a;
            return true;
        }
        errorSet("extareaov:%s", name);
        return false;
    }
    if (count >= capacity) {
        errorSet("sfareafl:%s", name);
        return false;
    }
    // A new area goes at (0, 0) or nowhere. This refusal records no error itself.
    if (!isFree(0, 0, width, height)) return false;
    znArea* area = nullptr;
    if (!zeroAlloc(area, sizeof(znArea))) return false;
    // The area is not in the list yet, so it must be freed here if its name cannot be copied.
    if (!strDup(area->name, name)) {
        freeAndNull(area);
        return false;
    }
    area->key = key;
    area->right = width;
    area->bottom = height;
    areas[count++] = area;
    sort();
    out = area;
    return true;
}

// ---- scaling

bool scalePixels(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, float factor) {
    if (!destination || !source || width <= 0 || height <= 0) return false;
    auto* out = reinterpret_cast<uint32_t*>(destination);
    const auto* in = reinterpret_cast<const uint32_t*>(source);
    if (factor >= 1.0f) {
        // The fraction is dropped, so 1.5 copies once. With 2, the row P Q becomes P P Q Q,
        // written twice.
        const int32_t k = static_cast<int32_t>(factor);
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* row = in + static_cast<int64_t>(y) * width;
            for (int32_t ry = 0; ry < k; ++ry)
                for (int32_t x = 0; x < width; ++x)
                    for (int32_t rx = 0; rx < k; ++rx) *out++ = row[x];
        }
        return true;
    }
    if (factor == 0.5f) {
        // Odd sides round down: a row of 5 pixels gives 2, taken from columns 0 and 2.
        const int32_t w = static_cast<int32_t>(width * 0.5f), h = static_cast<int32_t>(height * 0.5f);
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* row = in + static_cast<int64_t>(y) * 2 * width;
            for (int32_t x = 0; x < w; ++x) *out++ = row[x * 2];
        }
        return true;
    }
    return false;
}

// ---- znSurface

bool znSurface::create(int32_t w, int32_t h, const char* text) {
    release();
    bool ok = false;
    if (zeroAlloc(areaList, sizeof(znAreaList))) {
        // zeroAlloc gives raw memory, so the list is constructed in place; release() runs its
        // destructor by hand to match.
        new (areaList) znAreaList();
        ok = areaList->init();
    }
    // With a zero side the surface stays without pixels, and the first loadPngAt gives it the
    // PNG's size.
    if (ok && w != 0 && h != 0) ok = resize(w, h);
    if (ok && text) ok = strDup(name, text);
    if (!ok) release();
    return ok;
}

bool znSurface::resize(int32_t w, int32_t h) {
    if (w == 0 || h == 0) return false;
    const size_t bytes = pixelBytes(w, h);
    if (bytes == 0) {
        errorSet("** znMEM **");
        return false;
    }
    // The size is checked before this, so a refused size keeps the old pixels. A failed allocation
    // after it leaves the surface empty.
    releasePixels();
    if (!zeroAlloc(pixels, bytes)) return false;
    width = w;
    height = h;
    pitch = w * 4;
    bits = 8;
    if (areaList) areaList->setBounds(w, h);
    stamp = surfaceNextStamp();
    return true;
}

void znSurface::releasePixels() {
    freeAndNull(pixels);
    if (palette) {
        palette->~znPalette();
        freeAndNull(palette);
    }
    width = height = pitch = bits = 0;
    // Areas describe places in the buffer just freed, so they go with it; the list itself remains
    // usable.
    if (areaList) areaList->dropAll();
    stamp = surfaceNextStamp();
}

void znSurface::release() {
    releasePixels();
    if (areaList) {
        areaList->~znAreaList();
        freeAndNull(areaList);
    }
    freeAndNull(name);
}

bool znSurface::clearPixels() {
    if (!pixels) return false;
    std::memset(pixels, 0, static_cast<size_t>(pitch) * height);
    stamp = surfaceNextStamp();
    return true;
}

bool znSurface::getSize(int32_t& w, int32_t& h) const {
    if (!pixels) return false;
    w = width;
    h = height;
    return true;
}

bool znSurface::scaledCopy(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, float factor) const {
    if (!pixels) return false;
    const double fw = static_cast<double>(width) * factor, fh = static_cast<double>(height) * factor;
    // Sizes are computed wide: a huge factor must fail, not wrap into a small buffer.
    if (!(fw < kSurfaceMaxSide + 1.0) || !(fh < kSurfaceMaxSide + 1.0)) {
        errorSet("** znMEM **");
        return false;
    }
    const int32_t w = static_cast<int32_t>(width * factor), h = static_cast<int32_t>(height * factor);
    uint8_t* buffer = nullptr;
    // A zero or negative side becomes a request for 0 bytes, which zeroAlloc refuses, so such a
    // factor fails here.
    const size_t bytes = w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) * 4 : 0;
    if (!zeroAlloc(buffer, bytes)) return false;
    if (!scalePixels(buffer, pixels, width, height, factor)) {
        freeAndNull(buffer);
        return false;
    }
    out = buffer;
    outWidth = w;
    outHeight = h;
    return true;
}

bool znSurface::scale(float factor) {
    uint8_t* buffer = nullptr;
    int32_t w = 0, h = 0;
    if (!scaledCopy(buffer, w, h, factor)) return false;
    // The old buffer was the source of the copy and is freed only now, so a failed scale leaves
    // the surface unchanged.
    freeAndNull(pixels);
    pixels = buffer;
    width = w;
    height = h;
    pitch = w * 4;
    if (areaList) areaList->setBounds(w, h);
    stamp = surfaceNextStamp();
    return true;
}

bool znSurface::blit(const znSurface& source, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t x, int32_t y, int32_t mode) {
    if (!pixels || !source.pixels || x >= width || y >= height) return false;
    int64_t sl = left, st = top, sr = right, sb = bottom, dx = x, dy = y;
    // The source rectangle is clipped to the source surface too; reading past it would leave
    // the buffer.
    if (sl < 0) dx -= sl, sl = 0;
    if (st < 0) dy -= st, st = 0;
    if (sr > source.width) sr = source.width;
    if (sb > source.height) sb = source.height;
    if (dx < 0) sl -= dx, dx = 0;
    if (dy < 0) st -= dy, dy = 0;
    // Trims what passes the right edge: 5 columns at dx = 0 on a surface 4 wide lose 1.
    if (sr - sl + dx > width) sr -= sr - sl + dx - width;
    if (sb - st + dy > height) sb -= sb - st + dy - height;
    const int64_t w = sr - sl, h = sb - st;
    if (w <= 0 || h <= 0) return false;

    for (int64_t r = 0; r < h; ++r) {
        const uint8_t* s = source.pixels + (st + r) * source.pitch + sl * 4;
        uint8_t* d = pixels + (dy + r) * pitch + dx * 4;
        for (int64_t c = 0; c < w; ++c, s += 4, d += 4) {
            switch (mode) {
            case 0:
                std::memcpy(d, s, 4);
                break;
            case 1:
                if (s[3] != 0) std::memcpy(d, s, 4);
                break;
            case 2:
                // Adding 200 at alpha 128 to 100 gives 100 + 100 = 200. The sum is an int, so it
                // can be capped before it is narrowed to a byte; destination alpha stays.
                for (int i = 0; i < 3; ++i)
                    d[i] = static_cast<uint8_t>(std::min(255, d[i] + s[i] * s[3] / 255));
                break;
            case 3:
                if (s[3] == 255) {
                    std::memcpy(d, s, 4);
                } else if (s[3] != 0) {
                    // The difference may be negative and the division truncates toward zero: from
                    // 100 to 0 at alpha 128 is 100 - 50 = 50. The result lies between both values,
                    // so it needs no cap.
                    for (int i = 0; i < 3; ++i)
                        d[i] = static_cast<uint8_t>(d[i] + s[3] * (s[i] - d[i]) / 255);
                }
                break;
            default:
                // An unknown mode writes nothing, yet the call still succeeds and renews the
                // stamp.
                break;
            }
        }
    }
    stamp = surfaceNextStamp();
    return true;
}

// The PNG must fit into this surface at (x, y); the two messages name the side that does not.
static bool pngFits(const znSurface& surface, const znPngCodec& codec, int64_t x, int64_t y) {
    if (codec.width + x > surface.width) {
        errorSet("sf:%s, png-w: %d/%d", surface.displayName(), codec.width, surface.width);
        return false;
    }
    if (codec.height + y > surface.height) {
        errorSet("sf:%s, png-h: %d/%d", surface.displayName(), codec.height, surface.height);
        return false;
    }
    return true;
}

bool znSurface::loadPngAt(znStream& stream, int32_t key, const char* areaName) {
    znPngCodec codec;
    if (!codec.openRead(stream)) return false;
    if (codec.width > kSurfaceMaxSide) {
        errorSet("sf:%s, png-w: %d/%d", displayName(), codec.width, kSurfaceMaxSide);
        return false;
    }
    if (codec.height > kSurfaceMaxSide) {
        errorSet("sf:%s, png-h: %d/%d", displayName(), codec.height, kSurfaceMaxSide);
        return false;
    }
    if (!codec.dataCanHold()) return false;
    // Only a surface without pixels takes the PNG's size. resize() also sets the list's bounds,
    // which place() needs below.
    if (!pixels && !resize(codec.width, codec.height)) return false;
    if (!pngFits(*this, codec, 0, 0)) return false;
    int32_t x = 0, y = 0;
    if (areaList) {
        znArea* area = nullptr;
        if (!areaList->place(area, key, areaName, codec.width, codec.height)) {
            // If place() has already recorded a more exact message, that one is kept.
            errorSet("areaat %s, sf:%s", areaName ? areaName : "", displayName());
            return false;
        }
        x = area->left;
        y = area->top;
        if (!pngFits(*this, codec, x, y)) return false;
    }
    // A decode that fails part way may have stored pixels already, so the stamp is renewed
    // whatever the result.
    const bool ok = codec.readRgba(pixels, width, x, y);
    stamp = surfaceNextStamp();
    return ok;
}

bool znSurface::applyAlphaPng(znStream& stream) {
    if (!pixels) return false;
    znPngCodec codec;
    if (!codec.openRead(stream)) return false;
    if (!pngFits(*this, codec, 0, 0)) return false;
    int32_t x = 0, y = 0;
    if (areaList) {
        znArea* area = nullptr;
        // Only an image loaded under key 1 and name "1" can take a companion; a surface without a
        // list takes it at (0, 0).
        if (!areaList->find(area, 1, "1")) {
            errorSet("areaex %s, sf:%s", "1", displayName());
            return false;
        }
        x = area->left;
        y = area->top;
        if (!pngFits(*this, codec, x, y)) return false;
    }
    const bool ok = codec.readAlphaScale(pixels, width, x, y);
    stamp = surfaceNextStamp();
    return ok;
}

bool znSurface::savePng(znStream& stream) const {
    if (!pixels) return false;
    znPngCodec codec;
    if (!codec.openWrite(stream, width, height, bits)) return false;
    // Pixels go out premultiplied as stored, so loading the file again multiplies half-transparent
    // ones a second time.
    return codec.writePalette(pixels);
}
