#pragma once
// 32-bit pixel surfaces (R, G, B, A, premultiplied by alpha) with a change stamp and one named
// area, loaded from and written to PNG.

#include "engine/graphics/rect.h"

#include <cstdint>

class znStream;

// Largest side a surface or an image may have; bigger sizes are refused before any allocation.
constexpr int32_t kSurfaceMaxSide = 16384;

// A fresh value of the process-wide change counter.
int32_t surfaceNextStamp();

class znPalette {
public:
    znPalette() = default;
    ~znPalette() { release(); }
    znPalette(const znPalette&) = delete;
    znPalette& operator=(const znPalette&) = delete;

    bool allocate(int32_t n);
    bool setRgb(int32_t index, uint8_t r, uint8_t g, uint8_t b);
    bool setAlpha(int32_t index, uint8_t a);
    void release();

    uint32_t* colors = nullptr; // bytes R, G, B, A in memory order
    int32_t capacity = 0;
    int32_t used = 0;
};

struct znArea {
    int32_t key = 0;
    char* name = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class znAreaList {
public:
    znAreaList() = default;
    ~znAreaList() { release(); }
    znAreaList(const znAreaList&) = delete;
    znAreaList& operator=(const znAreaList&) = delete;

    bool init();
    bool place(znArea*& out, int32_t key, const char* name, int32_t width, int32_t height);
    bool isFree(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool find(znArea*& out, int32_t key, const char* name) const;
    void sort();
    void dropAll();
    void release();
    void setBounds(int32_t width, int32_t height) {
        boundWidth = width;
        boundHeight = height;
    }

    bool ready = false;
    znArea** areas = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t sortBound = 0;
    int32_t boundWidth = 0, boundHeight = 0;
};

// Copies `source` (width x height pixels) scaled into `destination`: a factor >= 1 repeats every
// row and pixel (int)factor times, exactly 0.5 keeps every second pixel of every second row.
// Any other factor fails. The caller sizes the destination from scaledSize.
bool scalePixels(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, float factor);

class znSurface {
public:
    znSurface() = default;
    ~znSurface() { release(); }
    znSurface(const znSurface&) = delete;
    znSurface& operator=(const znSurface&) = delete;

    bool create(int32_t width, int32_t height, const char* name);
    bool resize(int32_t width, int32_t height);
    void releasePixels();
    void release();
    bool clearPixels();
    bool getSize(int32_t& width, int32_t& height) const;

    // A new buffer (free with freeAndNull) of the pixels scaled by the factor.
    bool scaledCopy(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, float factor) const;
    bool scale(float factor);

    // Modes: 0 copy, 1 copy where alpha is not 0, 2 add, 3 blend.
    bool blit(const znSurface& source, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x,
              int32_t y, int32_t mode);

    bool loadPngAt(znStream& stream, int32_t key, const char* areaName);
    bool applyAlphaPng(znStream& stream);
    bool savePng(znStream& stream) const;

    // Marks the pixels changed by hand (callers that write `pixels` directly).
    void touch() { stamp = surfaceNextStamp(); }

    uint8_t* pixel(int32_t x, int32_t y) const { return pixels + (static_cast<int64_t>(y) * pitch + x * 4); }
    const char* displayName() const { return name ? name : ""; }

    int32_t stamp = 0;
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, pitch = 0;
    int32_t bits = 0;
    znPalette* palette = nullptr;
    znAreaList* areaList = nullptr;
    char* name = nullptr;
};
