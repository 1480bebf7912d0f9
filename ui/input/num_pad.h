#pragma once
// The pointer-run keypad of the development scenes: a framed box with the number typed so far and
// thirteen push buttons (the digits, "Clear", " OK!" and "exit") run by a button panel. It holds up
// to eight decimal digits; no number starts with 0.

#include "ui/input/button_panel.h"
#include "ui/screen/sound_slots.h"

#include <cstdint>

class vqDraw;
struct vqFrame;
class znPointerSet;

extern const char* const numPadLabelTable[13];

class vqNumPad {
public:
    static constexpr int32_t buttonCount = 13;
    static constexpr int32_t digitLimit = 8;
    enum Result : int32_t {
        resultNone = 0,
        resultDigit = 1,
        resultOk = 2,
        resultClear = 3,
        resultExit = 4,
        resultRefused = 5,
    };

    vqNumPad(znPointerSet* pointerSet, const vqFrame* frameDefinition);
    vqNumPad(const vqNumPad&) = delete;
    vqNumPad& operator=(const vqNumPad&) = delete;

    // The box from (x, y) and the thirteen buttons, three a row.
    void layout(float x, float y);
    // Refused when eight digits are held, or for a 0 before any digit.
    bool pushDigit(int32_t digit);
    void clear();
    int32_t value() const;
    // The eight places from the value; the count becomes 1.
    void setValue(int32_t newValue);
    int32_t update();
    // `shownValue` is not used: the pad shows its own value.
    void draw(vqDraw& context, int32_t shownValue, int32_t debugTexture);

    vqPanelButton buttons[buttonCount];
    vqButtonPanel panel;
    const vqFrame* frame = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;
    int32_t digitCount = 0;
    int32_t digits[digitLimit] = {}; // units first
    uint8_t accepted = 0;
    uint8_t fresh = 0; // the next digit key starts a new number
    int32_t acceptedSound = seDlgPi0, refusedSound = seDlgPi1;
};
