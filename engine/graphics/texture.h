#pragma once
// Deferred drawing: numbered textures, each with a queue of sprites (from its surface) or filled
// rectangles (without one), drawn through the renderer in queue order and emptied every frame.
// Queue coordinates are base-screen pixels times the table's magnification.
//
// At a whole magnification the renderer draws each frame at the base size and scales it up once
// (where it can): surfaces are then uploaded as they are, and sprites are drawn from them texel
// for pixel of that frame, the same pixels as from copies magnified texel for pixel of the window.

#include "engine/graphics/rect.h"

#include <cstddef>
#include <cstdint>

class zniDraw;
class znSurface;

struct znQueueItem {
    znRectF source;      // surface pixels x magnification (sprites)
    znRectF destination; // back-buffer pixels
    float r, g, b;       // fill colour (rectangles)
    float a;             // fill alpha (rectangles) or opacity (sprites)
};
static_assert(sizeof(znQueueItem) == 48);

class znTexture2 {
public:
    virtual bool drawQueue() = 0;
    virtual bool allocQueue(int32_t capacity) = 0;
    virtual bool queueFill(const znRectF& rect, float r, float g, float b, float a) = 0;
    virtual bool queueSprite(const znRectF& source, const znRectF& destination, float opacity) = 0;
    virtual bool queueSpriteAt(const znRectF& source, float x, float y, float opacity) = 0;
    virtual void resetQueue(bool keepColors) = 0;
    virtual ~znTexture2() { isOpen = false; }

    bool isOpen = false;
};

class znwTexture : public znTexture2 {
public:
    znwTexture() = default;
    ~znwTexture() override;
    znwTexture(const znwTexture&) = delete;
    znwTexture& operator=(const znwTexture&) = delete;

    bool bind(int32_t capacity, zniDraw* renderer, znSurface* surface, const float* magnification,
              int32_t index);

    bool drawQueue() override;
    bool allocQueue(int32_t capacity) override;
    bool queueFill(const znRectF& rect, float r, float g, float b, float a) override;
    bool queueSprite(const znRectF& source, const znRectF& destination, float opacity) override;
    bool queueSpriteAt(const znRectF& source, float x, float y, float opacity) override;
    void resetQueue(bool keepColors) override;

    // Arguments in base-screen pixels; the clip, when given, too.
    bool putSprite(float x, float y, const znRectF& source, float opacity, const znRectF* clip);
    bool putColorRect(const znRectF& rect, float r, float g, float b, float a);
    void putBar(float leftCap, float rightCap, const znRectF& source, const znRectF& destination,
                float opacity, const znRectF* clip);
    void putFrame(const znRectF& outer, const znRectF* inner, const znRectF& destination, float opacity);

    float magnification() const { return magnificationSource ? *magnificationSource : 1.0f; }

    // A surface uploaded as it is to a renderer that reads textures back needs no copy of its own
    // until something writes into it: its pixels may be freed after the upload (dropPixels), and
    // restorePixels reads them back. Whoever writes into a surface, or reads it, restores first.
    bool pixelsInRenderer() const;
    void dropPixels();
    // True when the surface holds its pixels afterwards.
    bool restorePixels();

    zniDraw* renderer = nullptr;
    znSurface* surface = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t slot = -1;
    float uploadMagnification = 0; // what the uploaded texels were scaled by: 1 or the magnification
    int32_t uploadStamp = 0;
    const float* magnificationSource = nullptr;
    int32_t index = 0;
    znQueueItem* queue = nullptr;

private:
    bool dropped_ = false;
    int32_t droppedStamp_ = 0; // the surface's stamp when its pixels went
};

struct znTextureSettings {
    int32_t width = 0, height = 0;
    float magnification = 1.0f;
    uint8_t background[4] = {0, 0, 0, 255};
    int32_t slotCount = 0;
    // False draws every frame straight into the window, as renderers without offscreen targets do.
    bool offscreen = true;
    // True frees a surface's pixels once uploaded as they are to a renderer that reads textures
    // back (znwTexture::dropPixels). A surface whose texture goes then goes without pixels, but
    // for one whose texture loadTexture replaces, which takes them back.
    bool dropUploadedPixels = false;
};

class znTextureTable {
public:
    znTextureTable() = default;
    ~znTextureTable() { release(); }
    znTextureTable(const znTextureTable&) = delete;
    znTextureTable& operator=(const znTextureTable&) = delete;

    bool init(const znTextureSettings& settings, zniDraw* renderer);
    bool loadTexture(int32_t index, int32_t queueCapacity, znSurface* surface);
    bool uploadSurfaces(bool force);
    bool beginFrame();
    bool resetQueues();
    bool resize(int32_t width, int32_t height, float magnification, bool& changed);
    void release();

    // One displayed frame: the changed surfaces uploaded, the frame begun over the background, the
    // queues of the textures `layers` names (indices, in order; missing ones are skipped) drawn, and
    // the frame ended. A frame that would draw what the last one drawn here drew (the same layers,
    // every queue the same item for item, the same background, magnification and renderer slots,
    // and nothing uploaded, loaded, resized or begun elsewhere since) is not drawn again: the
    // renderer shows its last frame once more where it still holds it (counted in
    // `framesShownAgain`), and draws it where it does not.
    bool presentFrame(const int32_t* layers, int32_t count, bool noVerticalSync);

    znwTexture* texture(int32_t index) const {
        return textures && index >= 0 && index < slotCount ? textures[index] : nullptr;
    }

    bool initialised = false;
    zniDraw* renderer = nullptr;
    uint8_t background[4] = {0, 0, 0, 255};
    int32_t slotCount = 0;
    znwTexture** textures = nullptr;
    int32_t width = 0, height = 0;
    znRectF view;
    float viewExtra[2] = {0, 0};
    float magnification = 1.0f;
    bool offscreenAllowed = true;
    bool dropUploadedPixels = false;
    uint32_t framesShownAgain = 0;

private:
    // What a frame hands the renderer, as bytes: equal records draw equal frames on equal textures.
    struct FrameRecord {
        uint8_t* bytes = nullptr;
        size_t size = 0, capacity = 0;
        bool whole = false; // false when it could not be held
    };
    void recordFrame(FrameRecord& out, const int32_t* layers, int32_t count) const;
    static bool append(FrameRecord& out, const void* data, size_t size);
    void forgetFrame() { kept_.whole = false; }
    void releaseRecords();

    // Asks the renderer for offscreen frames at the magnification when it is whole, else for direct
    // ones; asks again only when that changes, or when `always`.
    void followMagnification(bool always);
    int32_t offscreenAsked_ = -1;
    FrameRecord kept_, next_; // the last frame drawn by presentFrame; the one being made
};
