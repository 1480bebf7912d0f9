#pragma once
// The on-screen display of a named integer: an icon followed by the value, either as font0 text
// in a frame (kind 1) or as digit sprites (kind 2), and the digit counter that lays out a signed
// number right-aligned from cells of one image strip (image area 31: the digit d lies d cell
// widths right of the 0, the minus sign 11 cell widths right of it).
//
// What is drawn is worked out here as plain boxes and sprite positions; the drawing pass queues
// them through the draw context, the frames and font0.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"

#include <cstdint>
#include <functional>
#include <memory>

// One cell of the strip placed on the screen.
struct vqDigitSprite {
    znRectF source; // within the counter's image area
    float x = 0, y = 0;
};

class vqDigitCounter {
public:
    static constexpr int32_t largest = 999999999;
    static constexpr int32_t highestPlace = 100000000;
    static constexpr int32_t places = 9;
    static constexpr int32_t area = areaDialo2;

    void setup(const znRectF& digitCell, float advanceWidth);
    // The places drawn for `value` (the magnitude clamped to `largest`, taken in 64 bits so the
    // most negative int32 has one), highest first; the count, 1 for 0.
    int32_t digits(int32_t value, int32_t (&out)[places]) const;
    float width(int32_t value) const;
    // The sign (when negative) and the digits, ending at `rightX`, positions truncated to whole
    // pixels; the number of sprites.
    int32_t layout(vqDigitSprite (&out)[places + 1], float rightX, float y, int32_t value) const;

    znRectF digitCell; // the cell of the 0
    znRectF signCell;
    float advance = 0;
};

// A value drawn as text: the box (its width from the maximum, so it keeps still while the value
// changes), the icon at its corner and the text ending at its right edge.
struct vqNumberTextPlan {
    znRectF box;
    char text[12] = {};
    float textX = 0, textY = 0;
};

// A value drawn as digits: the box, the icon at its corner, the sprites after the icon.
struct vqNumberDigitPlan {
    znRectF box;
    vqDigitSprite sprites[vqDigitCounter::places + 1];
    int32_t spriteCount = 0;
};

class vqNumberView {
public:
    enum Kind : int32_t { none = 0, text = 1, digitSprites = 2 };

    // Kind none, layer 0, no counter, an empty icon, an anchor of kind 0 on the given screen.
    void init(float screenWidth, float screenHeight);
    void setTextMode(int32_t layerIndex, const znRectF& iconRect);
    void setDigitMode(int32_t layerIndex, const znRectF& iconRect, const znRectF& digitCell);

    // `textWidth` measures a text in font0.
    vqNumberTextPlan planText(int32_t value, int32_t maximum,
                              const std::function<float(const char*)>& textWidth, float framePaddingX) const;
    vqNumberDigitPlan planDigits(int32_t value) const;

    int32_t kind = none;
    int32_t layer = 0;
    std::unique_ptr<vqDigitCounter> counter;
    znRectF icon;
    vqAnchor anchor;

private:
    znRectF placeBox(float width, float height) const;
};
