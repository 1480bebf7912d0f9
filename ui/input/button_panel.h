#pragma once
// On-screen buttons run with the pointer set (the mouse, or the virtual pointer of the debug
// scenes): push buttons and toggles, each a 16 x 16 picture of the "cursor" image with a centred
// label. Every update works out which point hovers, presses, holds and releases which button and
// leaves the result in each button's edge bits. The buttons are an array the panel's user owns;
// the panel works on it in place.
//
// A point holds at most one button in an update: the first that takes it marks the point's flag
// byte 0 as consumed (cleared by the next update).

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqDraw;
class vqFont;
class znPointerSet;

enum vqPanelBit : uint8_t {
    panelHovered = 0x1,
    panelHeld = 0x2,
    panelPressed = 0x4,  // in this update
    panelReleased = 0x8, // in this update
    panelToggledOn = 0x10,
    panelToggleOffPending = 0x20,
    panelBlinking = 0x40,
    panelKept = 0x80, // kept by every reset
};
enum vqPanelKind : uint8_t { panelNoPicture = 0, panelPush = 1, panelToggle = 2 };
enum vqPanelEnable : int32_t { panelHidden = 0, panelDisabled = 1, panelEnabled = 2 };

struct vqPanelButton {
    float x = 0, y = 0;
    // Distances from the anchored position to the edges of the button's rectangle.
    float left = 0, top = 0, right = 0, bottom = 0;
    uint8_t kind = panelNoPicture;
    const char* label = nullptr; // not owned
    uint8_t bits = 0;
    uint8_t forcedHover = 0;
    int32_t enable = panelEnabled;
    znRectF rect;
    int32_t pointerId = 0; // the point that pressed it; 0 none
    float pressX = 0, pressY = 0, currentX = 0, currentY = 0;
    float anchoredX = 0, anchoredY = 0;
    // Offsets the button follows, when given (a moving element).
    const float* offsetX = nullptr;
    const float* offsetY = nullptr;
};

class vqButtonPanel {
public:
    enum Mode : int32_t { modeNormal = 0, modeRadio = 1 };

    vqButtonPanel(vqPanelButton* buttonArray, int32_t buttonCount, znPointerSet* pointerSet,
                  int32_t pressSound, int32_t toggleOffSound);

    void resetButtons();
    // Anchored positions and screen rectangles, clamped to the screen.
    void updateRects();
    void press(float x, float y, vqPanelButton& button, int32_t pointerId);
    void update();
    // Debug boxes on `debugTexture` unless 0.
    void draw(vqDraw& context, vqFont& font, int32_t debugTexture) const;
    bool isClicked(int32_t index) const { return hasBit(index, panelPressed); }
    bool isReleased(int32_t index) const { return hasBit(index, panelReleased); }
    bool isToggled(int32_t index) const { return hasBit(index, panelToggledOn); }

    int32_t mode = modeNormal;
    int32_t pressSound = 0, toggleOffSound = 0;
    int32_t selected = -1, previousSelected = -1;
    int32_t count = 0;
    vqPanelButton* buttons = nullptr;
    znPointerSet* pointers = nullptr;
    int32_t firstPointerX = 0, firstPointerY = 0;
    int32_t area = areaCursor;
    uint8_t counter = 0;

private:
    bool hasBit(int32_t index, uint8_t bit) const;
};
