#pragma once
// The game's draw context over the renderer: numbered textures with their pixel surfaces, and 39
// named image areas (rectangles inside the surfaces) into which the images of the data package
// are loaded. Everything the game draws is queued into the queue of a texture by naming an area
// and a source rectangle within it; present draws the queues in the layer order.
//
// Coordinates: areas are in surface pixels (base pixels x stretch); drawing takes base pixels;
// the texture table multiplies both by the magnification.

#include "engine/graphics/draw.h"
#include "engine/graphics/rect.h"
#include "engine/graphics/texture.h"

#include <cstdint>

class znCatalog;
class znSurface;

struct vqImageArea {
    bool used = false;
    int32_t slot = 0;
    float x = 0, y = 0, width = 0, height = 0;
    float cellWidth = 0, cellHeight = 0;
};

constexpr int32_t drawSlotCount = 20;
constexpr int32_t drawAreaCount = 39;

// The draw layers: a texture slot and a name each, in the "straight" order.
struct vqDrawLayer {
    int32_t slot;
    const char* name;
};
constexpr int32_t drawLayerCount = 19;
extern const vqDrawLayer drawLayerTable[drawLayerCount];

// Which renderer a name asks for: "OpenGL" is rynOpenGLDraw; "DirectX11" the second renderer,
// znSdlDraw on SDL's own 2D renderer.
enum class vqRendererKind { openGl, second };
// Makes an unopened renderer of a kind, or null when there is none of that kind here.
using vqRendererMaker = zniDraw* (*)(vqRendererKind kind);
// Replaces the maker (tests put the recording renderer in); null restores the real one.
void drawSetRendererMaker(vqRendererMaker maker);
// The second renderer, unopened.
zniDraw* makeSecondRenderer();

class vqDraw {
public:
    vqDraw() = default;
    ~vqDraw() { release(); }
    vqDraw(const vqDraw&) = delete;
    vqDraw& operator=(const vqDraw&) = delete;

    // Opens the renderer named (falling back to the other), the texture table and the areas.
    bool create(znWindowHandle window, const char* rendererName, int32_t baseWidth, int32_t baseHeight,
                float magnification);
    void release();
    bool resize(int32_t width, int32_t height, float magnification, bool& changed);

    // Texture `slot` on an empty surface, claiming `area` with a zero rectangle.
    bool createTexture(int32_t slot, int32_t queueSize, int32_t area);
    // Texture `slot` on a zeroed surface of the size.
    bool createTextureSized(int32_t slot, int32_t queueSize, int32_t width, int32_t height);
    // Texture `slot` without a surface: it only takes colour fills.
    bool createFillTexture(int32_t slot, int32_t queueSize);
    bool releaseTexture(int32_t slot);
    // The image into surface `slot` (its pixels replaced), scaled by `scale` unless 0 or 1.
    bool loadTexture(znCatalog& catalog, int32_t slot, const char* image, float scale);
    bool loadToArea(znCatalog& catalog, int32_t area, const char* image, float scale);
    // White pixels with the alpha of the image's lowest-order byte; refused ("ldar-ov:%s") when
    // larger than the area.
    bool loadToAreaMasked(znCatalog& catalog, int32_t area, const char* image, float scale);
    bool setAreaSize(float cellWidth, float cellHeight, int32_t area);
    // Places a used area's rectangle within its surface.
    bool setAreaRect(int32_t area, int32_t slot, float x, float y, float width, float height);
    int32_t memoryUse() const;

    // Drawing: false and nothing queued for a bad area, a slot without a texture or a table that
    // is not ready. Positions in base pixels, truncated; sources within the area.
    bool put(float x, float y, int32_t area, const znRectF& source);
    bool putClipped(float x, float y, int32_t area, const znRectF& source, const znRectF& clip);
    bool putClippedAlpha(float x, float y, int32_t area, const znRectF& source, const znRectF& clip,
                         float alpha);
    bool putAlpha(float x, float y, int32_t area, const znRectF& source, float alpha);
    bool putCentred(float x, float y, int32_t area, const znRectF& source);
    bool putCentredClipped(float x, float y, int32_t area, const znRectF& source, const znRectF& clip);
    bool putCentredClippedAlpha(float x, float y, int32_t area, const znRectF& source, const znRectF* clip,
                                float alpha);
    bool putCell(float x, float y, int32_t area, int32_t column, int32_t row);
    bool putCellClippedAlpha(float x, float y, int32_t area, int32_t column, int32_t row, const znRectF* clip,
                             float alpha);
    bool putFrame(int32_t area, const znRectF& outer, const znRectF& inner, const znRectF& destination,
                  float alpha);
    bool putBar(float capWidth, int32_t area, const znRectF& source, float left, float y, float right,
                const znRectF* clip, float alpha);
    // A filled rectangle on a texture without a surface (straight colour).
    bool fill(int32_t slot, const znRectF& rect, float r, float g, float b, float a);

    // The texture of a slot, null when there is none.
    znwTexture* texture(int32_t slot) const;
    znSurface* surface(int32_t slot) const;
    // The surface of a slot with its pixels at hand, for whoever reads or writes them: the renderer
    // gives back those it holds alone (engine/graphics/texture.h). Null when there are none.
    znSurface* surfacePixels(int32_t slot);
    // Whether the surface of a slot has pixels, here or held by the renderer alone.
    bool surfaceHoldsPixels(int32_t slot) const;
    const vqImageArea* area(int32_t index) const;
    // Area `index` exists (the context has more areas than that) and its slot has a texture.
    bool areaHasTexture(int32_t index) const;

    bool ready = false;
    bool openGlInUse = false;
    bool openGlAsked = false;
    zniDraw* renderer = nullptr; // owned
    znTextureTable table;
    float viewWidth = 0, viewHeight = 0, magnification = 1;
    int32_t slotCount = 0;
    int32_t slotMap[drawSlotCount] = {};
    znSurface* surfaces[drawSlotCount] = {};
    int32_t areaCount = 0;
    vqImageArea areas[drawAreaCount];
    int32_t memoryEstimate = 0;

private:
    bool areaTexture(int32_t area, const vqImageArea*& outArea, znwTexture*& outTexture) const;
    bool loadImageToArea(znCatalog& catalog, int32_t area, const char* image, float scale, bool masked);
    void estimateMemory();
};
