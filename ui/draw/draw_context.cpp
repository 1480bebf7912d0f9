/*
 * Owns the renderer, the texture table and the surfaces behind the texture slots, and turns
 * drawing requests in image-area coordinates into sprites. Creation has to succeed first; then
 * slots get their textures and areas are laid over the slots. A put call goes from area to slot to
 * texture and returns false when a link is missing. Pixels live in a surface or, after upload,
 * perhaps only in the renderer, so code that edits them asks for them back first and marks the
 * surface as touched afterwards.
 */
#include "ui/draw/draw_context.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/sdl_draw.h"
#include "engine/graphics/surface.h"
#include "ui/draw/texture_slots.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

const vqDrawLayer drawLayerTable[drawLayerCount] = {
    {textureBack, "FIL_back"},    {textureMap2, "TEX_map_2"},    {textureMap1, "TEX_map_1"},
    {textureWall, "TEX_wall"},    {textureCity, "TEX_city"},     {textureFuMap, "TEX_fu_map"},
    {textureFuReg, "TEX_fu_reg"}, {texturePtcl, "TEX_ptcl"},     {textureMap0, "TEX_map_0"},
    {textureMapA, "TEX_map_a"},   {textureNotify, "TEX_notify"}, {textureField, "FIL_field"},
    {textureMpc2, "TEX_mpc2"},    {textureDialog, "TEX_dialog"}, {textureItem2, "TEX_item2"},
    {textureLocal, "TEX_local"},  {textureSystem, "FIL_system"}, {textureDebug, "FIL_debug"},
    {textureFont1, "TEX_font_1"},
};

namespace {

// Gives null when memory runs out, which create treats like a renderer that would not open.
zniDraw* makeRealRenderer(vqRendererKind kind) {
    if (kind == vqRendererKind::openGl) return new (std::nothrow) rynOpenGLDraw();
    return makeSecondRenderer();
}

// One maker for the whole program, read by create each time it tries a renderer.
vqRendererMaker rendererMaker = makeRealRenderer;

// Rounds towards zero, so 1.5 becomes 1 and -1.5 becomes -1. Sprites are placed on whole pixels
// this way.
float truncated(float v) {
    return std::trunc(v);
}

// Moves a rectangle from area to texture coordinates: 0 to 16 in an area at x 256 becomes 256 to
// 272.
znRectF offset(const znRectF& r, const vqImageArea& a) {
    return {r.left + a.x, r.top + a.y, r.right + a.x, r.bottom + a.y};
}

} // namespace

// Null brings the real renderers back. A renderer already open is not replaced; the maker counts
// from the next create.
void drawSetRendererMaker(vqRendererMaker maker) {
    rendererMaker = maker ? maker : makeRealRenderer;
}

zniDraw* makeSecondRenderer() {
    return new (std::nothrow) znSdlDraw();
}

// Refuses to run twice without a release between. Every failure after a renderer was opened goes
// through release, so no half-made state is left.
bool vqDraw::create(znWindowHandle window, const char* rendererName, int32_t baseWidth, int32_t baseHeight,
                    float m) {
    if (ready) return false;
    const char* name = rendererName ? rendererName : "";
    logPrintf("drwplt:%s", name);
    vqRendererKind asked;
    // The names are compared exactly, case included. "DirectX11" selects the second kind, which
    // the real maker builds as the SDL renderer; a null name counts as "" and is refused.
    if (std::strcmp(name, "DirectX11") == 0) {
        asked = vqRendererKind::second;
    } else if (std::strcmp(name, "OpenGL") == 0) {
        asked = vqRendererKind::openGl;
    } else {
        errorSet("drwplt:%s", name);
        return false;
    }
    // Keeps what was asked for, while openGlInUse tells what was opened. The two differ after a
    // fallback.
    openGlAsked = asked == vqRendererKind::openGl;
    // The renderer opens at the magnified size: a base of 640 x 480 at 1.5 gives 960 x 720.
    const int32_t w = static_cast<int32_t>(static_cast<float>(baseWidth) * m);
    const int32_t h = static_cast<int32_t>(static_cast<float>(baseHeight) * m);
    // The asked kind is tried first and the other one only if it fails.
    const vqRendererKind kinds[2] = {asked, asked == vqRendererKind::openGl ? vqRendererKind::second
                                                                            : vqRendererKind::openGl};
    for (const vqRendererKind kind : kinds) {
        zniDraw* candidate = rendererMaker(kind);
        if (candidate && candidate->open(window, w, h, drawSlotCount)) {
            renderer = candidate;
            openGlInUse = kind == vqRendererKind::openGl;
            break;
        }
        // Reached only when the candidate is null or did not open; deleting null does nothing.
        delete candidate;
    }
    if (!renderer) {
        release();
        return false;
    }
    logPrintf("drw-slct:%s", openGlInUse ? "GL" : "DX");

    znTextureSettings settings;
    settings.width = baseWidth;
    settings.height = baseHeight;
    settings.magnification = m;
    settings.background[0] = 0;
    settings.background[1] = 0;
    settings.background[2] = 8;
    settings.background[3] = 255;
    settings.slotCount = drawSlotCount;
    // Surfaces and textures go together here, so the renderer may hold the only copy of a surface.
    settings.dropUploadedPixels = true;
    // The table is given the open renderer, so it comes after the choice above.
    if (!table.init(settings, renderer)) {
        release();
        return false;
    }
    renderer->setNearestFilter(false);
    viewWidth = static_cast<float>(baseWidth);
    viewHeight = static_cast<float>(baseHeight);
    magnification = m;
    // Reads the view size and the magnification, so it has to follow their assignment.
    estimateMemory();
    table.view = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    renderer->viewWidth = static_cast<float>(w);
    renderer->viewHeight = static_cast<float>(h);

    slotCount = drawSlotCount;
    // Each slot starts out mapped to the table entry of the same number. Table accesses by slot go
    // through this map.
    for (int32_t i = 0; i < drawSlotCount; ++i) slotMap[i] = i;
    areaCount = drawAreaCount;
    for (vqImageArea& a : areas) a = vqImageArea{};
    ready = true;
    return true;
}

// Also cleans up after a failed create, so it has to cope with a null renderer and empty slots.
// Afterwards create may be called again.
void vqDraw::release() {
    for (vqImageArea& a : areas) a = vqImageArea{};
    areaCount = 0;
    for (int32_t i = 0; i < drawSlotCount; ++i) {
        delete surfaces[i];
        surfaces[i] = nullptr;
        slotMap[i] = 0;
    }
    slotCount = 0;
    // The textures give their renderer slots back, so they go before the renderer.
    table.release();
    delete renderer;
    renderer = nullptr;
    ready = false;
    openGlInUse = false;
}

// The magnification loses its fraction here: 640 x 480 gives 2457600 at 1.5 just as at 1, and
// 9830400 at 2.
void vqDraw::estimateMemory() {
    const float m = static_cast<float>(static_cast<int32_t>(magnification));
    memoryEstimate = static_cast<int32_t>(viewWidth * viewHeight * m * m * 8);
}

bool vqDraw::resize(int32_t width, int32_t height, float m, bool& changed) {
    changed = false;
    if (!ready) return false;
    // Nothing to do for the same size and magnification: this succeeds and changed stays false.
    if (static_cast<float>(width) == viewWidth && static_cast<float>(height) == viewHeight &&
        m == magnification)
        return true;
    // On failure the old size and magnification stay in force, since they are replaced only after
    // this line.
    if (!table.resize(width, height, m, changed)) return false;
    viewWidth = static_cast<float>(width);
    viewHeight = static_cast<float>(height);
    magnification = m;
    table.view = {0, 0, viewWidth, viewHeight};
    renderer->viewWidth = viewWidth;
    renderer->viewHeight = viewHeight;
    estimateMemory();
    return true;
}

// Summed in 64 bits and capped at INT32_MAX. A surface counts when its pixels are in memory or in
// the renderer: 1024 x 1024 at magnification 2 adds 1024 x 1024 x 4 x 4 = 16777216.
int32_t vqDraw::memoryUse() const {
    int64_t total = memoryEstimate;
    for (int32_t slot = 0; slot < drawSlotCount; ++slot)
        if (const znSurface* s = surfaceHoldsPixels(slot) ? surfaces[slot] : nullptr)
            total += static_cast<int64_t>(static_cast<float>(s->width) * static_cast<float>(s->height) * 4 *
                                          magnification * magnification);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Makes a slot's texture and lays a fresh area over it. The area has to be unused, and it is
// marked as used only once the texture exists.
bool vqDraw::createTexture(int32_t slot, int32_t queueSize, int32_t area) {
    if (!ready || slot < 0 || slot >= slotCount || area < 0 || area >= areaCount || areas[area].used)
        return false;
    if (!createTextureSized(slot, queueSize, 0, 0)) return false;
    areas[area] = vqImageArea{};
    areas[area].used = true;
    areas[area].slot = slot;
    return true;
}

bool vqDraw::createTextureSized(int32_t slot, int32_t queueSize, int32_t width, int32_t height) {
    if (!ready || slot < 0 || slot >= slotCount) return false;
    auto* s = new (std::nothrow) znSurface;
    if (!s) {
        errorSet("** znMEM **");
        return false;
    }
    char name[16];
    // Slot 7 is named "tex07".
    std::snprintf(name, sizeof name, "tex%02d", slot);
    // If either side is not positive both are passed as 0, so 256 x 0 is created as 0 x 0.
    const bool made = width > 0 && height > 0 ? s->create(width, height, name) : s->create(0, 0, name);
    if (!made || !table.loadTexture(slotMap[slot], queueSize, s)) {
        delete s;
        return false;
    }
    // The old surface is deleted only after the table has accepted the new one; on failure it
    // stays in its slot.
    delete surfaces[slot];
    surfaces[slot] = s;
    return true;
}

// A texture without a surface, enough for the coloured rectangles of fill. loadTexture and
// releaseTexture need a surface too and refuse a slot that has none.
bool vqDraw::createFillTexture(int32_t slot, int32_t queueSize) {
    if (!ready || slot < 0 || slot >= slotCount) return false;
    return table.loadTexture(slotMap[slot], queueSize, nullptr);
}

// The single test for whether a slot can be drawn: null if the context is not ready, the slot is
// out of range or its texture is not open.
znwTexture* vqDraw::texture(int32_t slot) const {
    if (!ready || !table.initialised || slot < 0 || slot >= slotCount) return nullptr;
    znwTexture* t = table.texture(slotMap[slot]);
    return t && t->isOpen ? t : nullptr;
}

znSurface* vqDraw::surface(int32_t slot) const {
    return slot >= 0 && slot < drawSlotCount ? surfaces[slot] : nullptr;
}

// Returns the surface with its pixels in memory, fetching them from the texture if they were
// dropped after upload. The texture must still belong to this very surface, and the pixels are
// tested again because fetching may fail.
znSurface* vqDraw::surfacePixels(int32_t slot) {
    znSurface* s = surface(slot);
    if (!s) return nullptr;
    znwTexture* t = s->pixels ? nullptr : texture(slot);
    if (t && t->surface == s) t->restorePixels();
    return s->pixels ? s : nullptr;
}

// Answers whether the pixels exist in memory or in the renderer, without fetching them.
bool vqDraw::surfaceHoldsPixels(int32_t slot) const {
    const znSurface* s = surface(slot);
    if (!s || s->pixels) return s != nullptr;
    const znwTexture* t = texture(slot);
    return t && t->surface == s && t->pixelsInRenderer();
}

const vqImageArea* vqDraw::area(int32_t index) const {
    return index >= 0 && index < areaCount ? &areas[index] : nullptr;
}

bool vqDraw::areaHasTexture(int32_t index) const {
    const vqImageArea* a = area(index);
    return a && a->used && texture(a->slot) != nullptr;
}

// Frees the pixels and the renderer's slot but keeps the surface and the texture object, so that
// loadTexture can fill them again.
bool vqDraw::releaseTexture(int32_t slot) {
    znSurface* s = surface(slot);
    znwTexture* t = texture(slot);
    if (!s || !t) return false;
    s->releasePixels();
    if (t->slot >= 0 && renderer) renderer->releaseTexture(t->slot);
    // Marks that no renderer slot is held, so a second call does not release it twice.
    t->slot = -1;
    return true;
}

bool vqDraw::loadTexture(znCatalog& catalog, int32_t slot, const char* image, float scale) {
    // The old image goes first, so it is already lost if the new one cannot be loaded.
    if (!releaseTexture(slot)) return false;
    znSurface* s = surfaces[slot];
    if (!catalog.loadImage(*s, image)) return false;
    // A scale of 0 means unscaled, the same as 1.
    if (scale != 0 && scale != 1 && !s->scale(scale)) return false;
    s->touch(); // uploaded again at the next present
    return true;
}

bool vqDraw::loadImageToArea(znCatalog& catalog, int32_t index, const char* image, float scale, bool masked) {
    const vqImageArea* a = area(index);
    if (!ready || !a || !a->used || !surfaceHoldsPixels(a->slot)) return false;
    // The image is loaded, masked and scaled in a surface of its own, so a failure in any of these
    // steps leaves the area's pixels untouched.
    znSurface loaded;
    if (!catalog.loadImage(loaded, image)) return false;
    if (masked) {
        for (int32_t y = 0; y < loaded.height; ++y)
            for (int32_t x = 0; x < loaded.width; ++x) {
                uint8_t* p = loaded.pixel(x, y);
                const uint8_t alpha = p[0]; // the lowest-order byte of the pixel as a 32-bit word
                // The value goes into all four bytes: a pixel of 200, 10, 20, 255 becomes four
                // times 200.
                p[0] = p[1] = p[2] = p[3] = alpha;
            }
    }
    if (scale != 0 && scale != 1 && !loaded.scale(scale)) return false;
    // Measured after scaling, so the limit applies to the size that is really copied.
    if (masked &&
        (static_cast<float>(loaded.width) > a->width || static_cast<float>(loaded.height) > a->height)) {
        errorSet("ldar-ov:%s", image ? image : "");
        return false;
    }
    // Fetched only now, because bringing pixels back from the renderer is wasted work if the image
    // turns out unusable.
    znSurface* target = surfacePixels(a->slot);
    if (!target) return false;
    // Depends on the renderer in use, not the one asked for, so a fallback changes how masked
    // images are copied.
    const int32_t mode = masked && !openGlInUse ? 3 : 0;
    target->blit(loaded, 0, 0, loaded.width, loaded.height, static_cast<int32_t>(a->x),
                 static_cast<int32_t>(a->y), mode);
    // Marks the surface as changed, as loadTexture does, so that it is uploaded again.
    target->touch();
    return true;
}

bool vqDraw::loadToArea(znCatalog& catalog, int32_t index, const char* image, float scale) {
    return loadImageToArea(catalog, index, image, scale, false);
}

bool vqDraw::loadToAreaMasked(znCatalog& catalog, int32_t index, const char* image, float scale) {
    return loadImageToArea(catalog, index, image, scale, true);
}

// The cell size serves the putCell methods only and is independent of the area's rectangle; set it
// before drawing cells.
bool vqDraw::setAreaSize(float cellWidth, float cellHeight, int32_t index) {
    if (index < 0 || index >= areaCount) return false;
    areas[index].cellWidth = cellWidth;
    areas[index].cellHeight = cellHeight;
    return true;
}

// Unlike createTexture it accepts an area already in use and moves it, keeping the cell size.
// Several areas may share a slot, and the slot need not have a texture yet: drawing just fails
// until it does.
bool vqDraw::setAreaRect(int32_t index, int32_t slot, float x, float y, float width, float height) {
    if (!ready || index < 0 || index >= areaCount || slot < 0 || slot >= slotCount) return false;
    vqImageArea& a = areas[index];
    a.used = true;
    a.slot = slot;
    a.x = x;
    a.y = y;
    a.width = width;
    a.height = height;
    return true;
}

// The common first step of the put methods. The area is handed out even when its slot has no
// texture, so only a true result makes both outputs usable.
bool vqDraw::areaTexture(int32_t index, const vqImageArea*& outArea, znwTexture*& outTexture) const {
    if (index < 0 || index >= drawAreaCount || !ready) return false;
    outArea = &areas[index];
    outTexture = texture(outArea->slot);
    return outTexture != nullptr;
}

bool vqDraw::put(float x, float y, int32_t index, const znRectF& source) {
    return putAlpha(x, y, index, source, 1.0f);
}

// The source is relative to the area, the position is not: offset is applied to the source alone.
bool vqDraw::putAlpha(float x, float y, int32_t index, const znRectF& source, float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    return t->putSprite(truncated(x), truncated(y), offset(source, *a), alpha, nullptr);
}

bool vqDraw::putClipped(float x, float y, int32_t index, const znRectF& source, const znRectF& clip) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    return t->putSprite(truncated(x), truncated(y), offset(source, *a), 1.0f, &clip);
}

bool vqDraw::putClippedAlpha(float x, float y, int32_t index, const znRectF& source, const znRectF& clip,
                             float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    // A rectangle with neither width nor height, such as all zeros, means no clipping here,
    // whereas putClipped passes its clip on as it is.
    const bool clipped = clip.right > clip.left || clip.bottom > clip.top;
    return t->putSprite(truncated(x), truncated(y), offset(source, *a), alpha, clipped ? &clip : nullptr);
}

bool vqDraw::putCentred(float x, float y, int32_t index, const znRectF& source) {
    return putCentredClippedAlpha(x, y, index, source, nullptr, 1.0f);
}

bool vqDraw::putCentredClipped(float x, float y, int32_t index, const znRectF& source, const znRectF& clip) {
    return putCentredClippedAlpha(x, y, index, source, &clip, 1.0f);
}

// Half the size is taken off before truncating: a sprite 15 wide centred at 100 starts at 92.5, so
// at 92. A null clip means none.
bool vqDraw::putCentredClippedAlpha(float x, float y, int32_t index, const znRectF& source,
                                    const znRectF* clip, float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    return t->putSprite(truncated(x - source.width() / 2), truncated(y - source.height() / 2),
                        offset(source, *a), alpha, clip);
}

bool vqDraw::putCell(float x, float y, int32_t index, int32_t column, int32_t row) {
    return putCellClippedAlpha(x, y, index, column, row, nullptr, 1.0f);
}

bool vqDraw::putCellClippedAlpha(float x, float y, int32_t index, int32_t column, int32_t row,
                                 const znRectF* clip, float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    // The area's origin is added here, so offset is not needed. In an area at 256, 0 with cells of
    // 16 x 16, column 3 of row 1 spans 304 to 320 across and 16 to 32 down.
    const float left = a->x + static_cast<float>(column) * a->cellWidth;
    const float top = a->y + static_cast<float>(row) * a->cellHeight;
    return t->putSprite(truncated(x), truncated(y), {left, top, left + a->cellWidth, top + a->cellHeight},
                        alpha, clip);
}

bool vqDraw::putFrame(int32_t index, const znRectF& outer, const znRectF& inner, const znRectF& destination,
                      float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    // Both source rectangles are relative to the area and move by the same amount, so the inner
    // one keeps its place in the outer.
    const znRectF o = offset(outer, *a), i = offset(inner, *a);
    const znRectF d{truncated(destination.left), truncated(destination.top), truncated(destination.right),
                    truncated(destination.bottom)};
    t->putFrame(o, &i, d, alpha);
    return true;
}

bool vqDraw::putBar(float capWidth, int32_t index, const znRectF& source, float left, float y, float right,
                    const znRectF* clip, float alpha) {
    const vqImageArea* a = nullptr;
    znwTexture* t = nullptr;
    if (!areaTexture(index, a, t)) return false;
    const znRectF s = offset(source, *a);
    // Both ends get the same cap width. The bottom is the truncated top plus the source's height,
    // so the bar stretches only sideways.
    t->putBar(capWidth, capWidth, s,
              {truncated(left), truncated(y), truncated(right), truncated(y) + s.height()}, alpha, clip);
    return true;
}

// Takes a slot, not an area, and the rectangle goes on untruncated, unlike the sprite positions
// above.
bool vqDraw::fill(int32_t slot, const znRectF& rect, float r, float g, float b, float a) {
    znwTexture* t = texture(slot);
    if (!t) return false;
    return t->putColorRect(rect, r, g, b, a);
}
