/*
 * Runs a thirteen-button keypad that builds a decimal number from clicks. layout() places the box
 * and buttons at the current stretch, and update() then turns one click at a time into a result
 * code, a change to the digit array and a sound to mark. The digits lie units first, so value()
 * and setValue() convert between that array and an integer, and draw() shows the converted number
 * above the panel.
 */
#include "ui/input/num_pad.h"

#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <cstring>

const char* const numPadLabelTable[13] = {"  1", "  2", "  3",   "  4", "  5",  "  6", "  7",
                                          "  8", "  9", "Clear", "  0", " OK!", "exit"};

namespace {

constexpr int32_t buttonClear = 9, buttonZero = 10, buttonOk = 11, buttonExit = 12;

} // namespace

vqNumPad::vqNumPad(znPointerSet* pointerSet, const vqFrame* frameDefinition)
    : panel(buttons, buttonCount, pointerSet, 0, 0), frame(frameDefinition) {}

void vqNumPad::layout(float x, float y) {
    const float s = currentStretch();
    left = x;
    top = y;
    right = x + 64 * s;
    bottom = y + 112 * s;
    for (int32_t i = 0; i < buttonCount; ++i) {
        vqPanelButton& b = buttons[i];
        b.kind = panelPush;
        // Index 12 stands alone on a fifth row: its centre is 28 + 4 * 18 = 100 below the top,
        // inside the box height of 112.
        b.x = x + 12 * s + static_cast<float>(i % 3) * 20 * s;
        b.y = y + 28 * s + static_cast<float>(i / 3) * 18 * s;
        b.left = b.top = b.right = b.bottom = 8 * s;
        b.label = numPadLabelTable[i];
    }
    panel.updateRects();
}

bool vqNumPad::pushDigit(int32_t digit) {
    if (fresh) clear();
    if (digitCount >= digitLimit || (digit == 0 && digitCount == 0)) return false;
    // Each digit moves up one place to free the units: 1 then 2 gives {2, 1}, which value() reads
    // as 12.
    for (int32_t i = digitLimit - 1; i > 0; --i) digits[i] = digits[i - 1];
    digits[0] = digit;
    ++digitCount;
    return true;
}

void vqNumPad::clear() {
    accepted = 0;
    fresh = 0;
    digitCount = 0;
    std::memset(digits, 0, sizeof digits);
}

int32_t vqNumPad::value() const {
    int64_t total = 0, place = 1;
    for (int32_t d : digits) {
        total += place * d;
        place *= 10;
    }
    // Only a value set from outside can lie beyond the pad's eight digits.
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : static_cast<int32_t>(total);
}

void vqNumPad::setValue(int32_t newValue) {
    int32_t rest = newValue, place = 10000000;
    for (int32_t i = digitLimit - 1; i >= 0; --i, place /= 10) {
        // 2147483647 leaves 214 in the top place, and value() still adds it back exactly.
        digits[i] = rest / place;
        rest %= place;
    }
    digitCount = 1;
}

int32_t vqNumPad::update() {
    panel.update();
    int32_t result = resultNone;
    // The loop ends at the first clicked digit, even a refused one, so an update takes in one
    // digit at most.
    for (int32_t d = 0; d <= 9 && result == resultNone; ++d)
        if (panel.isClicked(d == 0 ? buttonZero : d - 1)) result = pushDigit(d) ? resultDigit : resultRefused;
    if (result == resultNone) {
        if (panel.isClicked(buttonClear)) {
            clear();
            result = resultClear;
        } else if (panel.isClicked(buttonOk)) {
            accepted = 1;
            // The digits stay, so value() can still be read after OK; the next digit clears them
            // first.
            fresh = 1;
            result = resultOk;
        } else if (panel.isClicked(buttonExit)) {
            result = resultExit;
        }
    }
    if (result == resultDigit || result == resultOk) uiMarkSound(acceptedSound);
    if (result == resultClear || result == resultExit || result == resultRefused) uiMarkSound(refusedSound);
    return result;
}

void vqNumPad::draw(vqDraw& context, int32_t, int32_t debugTexture) {
    const float s = currentStretch();
    if (frame)
        context.putFrame(frame->area, frame->outer, frame->inner,
                         {left - frame->padX, top - frame->padY, right + frame->padX, bottom + frame->padY},
                         1.0f);
    if (!gFont1) return;
    gFont1->drawNumber(left + 8 * s, top + 8 * s, value(), alignLeft, true);
    panel.draw(context, *gFont1, debugTexture);
}
