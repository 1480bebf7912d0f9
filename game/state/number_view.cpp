/*
 * Works out where a signed number and its icon go on the screen, without drawing anything. A view
 * is initialised first, then switched to text or digit mode; the planning calls after that read
 * this state and return boxes and positions. Both plans size a box, let the anchor place it and
 * align the value to its right edge. In digit mode the counter's width and layout rest on the same
 * split into decimal places, so box and sprites agree.
 */
#include "game/state/number_view.h"

#include <cstdio>

namespace {

znRectF shifted(const znRectF& rect, float dx) {
    return {rect.left + dx, rect.top, rect.right + dx, rect.bottom};
}

} // namespace

void vqDigitCounter::setup(const znRectF& cell, float advanceWidth) {
    digitCell = cell;
    signCell = shifted(cell, 11 * cell.width());
    advance = advanceWidth;
}

int32_t vqDigitCounter::digits(int32_t value, int32_t (&out)[places]) const {
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    if (magnitude > largest) magnitude = largest;
    int32_t count = 0;
    int64_t place = highestPlace;
    for (int32_t i = 0; i < places; ++i, place /= 10) {
        const int32_t digit = static_cast<int32_t>(magnitude / place % 10);
        // Leading zeros are skipped until a digit is stored; the units place is exempt, so 0 still
        // gives one digit. For 1000, five places are skipped, then 1, 0, 0, 0 are stored.
        if (count == 0 && digit == 0 && place > 1) continue;
        out[count++] = digit;
    }
    return count;
}

float vqDigitCounter::width(int32_t value) const {
    int32_t drawn[places];
    return static_cast<float>(digits(value, drawn) + (value < 0 ? 1 : 0)) * advance;
}

int32_t vqDigitCounter::layout(vqDigitSprite (&out)[places + 1], float rightX, float y, int32_t value) const {
    int32_t drawn[places];
    const int32_t count = digits(value, drawn);
    // x keeps its fraction and only the stored copies are truncated, so rounding does not add up:
    // -7 with advance 8 ending at 100.7 starts at 84.7, giving sprites at 84 and 92.
    float x = rightX - width(value);
    const float top = static_cast<float>(static_cast<int32_t>(y));
    int32_t n = 0;
    if (value < 0) {
        out[n++] = {signCell, static_cast<float>(static_cast<int32_t>(x)), top};
        x += advance;
    }
    for (int32_t i = 0; i < count; ++i) {
        out[n++] = {shifted(digitCell, static_cast<float>(drawn[i]) * digitCell.width()),
                    static_cast<float>(static_cast<int32_t>(x)), top};
        x += advance;
    }
    return n;
}

void vqNumberView::init(float screenWidth, float screenHeight) {
    kind = none;
    layer = 0;
    counter.reset();
    icon.clear();
    anchor = vqAnchor{};
    anchor.containerWidth = screenWidth;
    anchor.containerHeight = screenHeight;
}

void vqNumberView::setTextMode(int32_t layerIndex, const znRectF& iconRect) {
    kind = text;
    layer = layerIndex;
    icon = iconRect;
}

void vqNumberView::setDigitMode(int32_t layerIndex, const znRectF& iconRect, const znRectF& digitCell) {
    kind = digitSprites;
    layer = layerIndex;
    icon = iconRect;
    counter = std::make_unique<vqDigitCounter>();
    counter->setup(digitCell, digitCell.width());
}

znRectF vqNumberView::placeBox(float width, float height) const {
    float x = 0, y = 0;
    resolveAnchor(anchor, width, x, y, height);
    return {x, y, x + width, y + height};
}

vqNumberTextPlan vqNumberView::planText(int32_t value, int32_t maximum,
                                        const std::function<float(const char*)>& textWidth,
                                        float framePaddingX) const {
    vqNumberTextPlan plan;
    // The longest int32, -2147483648, takes 11 characters, and the terminator takes the twelfth.
    char widest[12];
    std::snprintf(widest, sizeof widest, "%d", maximum);
    plan.box = placeBox(icon.width() + textWidth(widest) + framePaddingX, icon.height());
    std::snprintf(plan.text, sizeof plan.text, "%d", value);
    plan.textX = plan.box.right - textWidth(plan.text);
    plan.textY = plan.box.top;
    return plan;
}

vqNumberDigitPlan vqNumberView::planDigits(int32_t value) const {
    vqNumberDigitPlan plan;
    // The counter is made by setDigitMode and dropped by init; without one the plan stays empty
    // with 0 sprites.
    if (!counter) return plan;
    plan.box = placeBox(icon.width() + counter->width(value), icon.height());
    plan.spriteCount = counter->layout(plan.sprites, plan.box.right, plan.box.top, value);
    return plan;
}
