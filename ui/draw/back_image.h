#pragma once
// A scene background: one rectangle of a background image tiled over a destination and scrolled
// by an offset the scene advances. Section "backimg": img_file (the image), rect_num (10), then
// one rectangle per name of backImageNameTable in base pixels, "-" for none or "same" for the
// last one read.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class znCatalog;

constexpr int32_t backImageCount = 10;
extern const char* const backImageNameTable[backImageCount];

class vqBackImage {
public:
    vqBackImage() = default;
    ~vqBackImage() { release(); }
    vqBackImage(const vqBackImage&) = delete;
    vqBackImage& operator=(const vqBackImage&) = delete;

    // "%s.ini" with "backimg" on failure, and an empty list.
    bool load(const znCatalog& catalog);
    // One rectangle on image area 2.
    bool setSingle(const znRectF& rect);
    void release();
    // Tiles the current rectangle over `destination`; one of the destination's size is drawn once
    // at its corner. Nothing for a rectangle under one pixel, empty or inverted.
    void draw(vqDraw& context, const znRectF& destination, float scrollX, float scrollY) const;

    char* imageFile = nullptr;
    znRectF* rects = nullptr;
    int32_t count = 0;
    int32_t area = 0;
    int32_t current = 0;
};
