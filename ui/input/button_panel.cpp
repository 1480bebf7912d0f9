/*
 * Runs the buttons of an array owned by the caller against the points of a pointer set, and draws
 * them. An update clears the hover bits, recomputes the rectangles, offers each point to the
 * buttons under it, applies forced hover and lets held buttons follow their points. Only then does
 * a last pass turn hover into the pressed, held and released bits, so every step that can change
 * hover has to come before it. The queries and the drawing read what the latest update left in the
 * buttons.
 */
#include "ui/input/button_panel.h"

#include "engine/input/pointer_set.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <algorithm>

namespace {

bool enabled(const vqPanelButton& b) {
    return b.enable == panelEnabled;
}

// The pictures in the image area, in units of the stretch: push buttons from x 0, toggles from
// x 48, each disabled, normal and lit side by side.
enum Picture : int32_t { pictureDisabled = 0, pictureNormal = 1, pictureLit = 2 };

} // namespace

// A null array or a negative count gives an empty panel. Offsets, enable state and forced hover
// are overwritten here, so the caller has to set them after construction; a toggle that is already
// on stays on.
vqButtonPanel::vqButtonPanel(vqPanelButton* buttonArray, int32_t buttonCount, znPointerSet* pointerSet,
                             int32_t pressSlot, int32_t toggleOffSlot)
    : pressSound(pressSlot), toggleOffSound(toggleOffSlot), count(buttonArray ? std::max(0, buttonCount) : 0),
      buttons(buttonArray), pointers(pointerSet) {
    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        b.offsetX = b.offsetY = nullptr;
        b.enable = panelEnabled;
        b.pointerId = 0;
        b.bits &= panelToggledOn | panelKept;
        b.forcedHover = 0;
    }
    updateRects();
}

// Unlike the constructor this keeps the offset pointers, so a button that follows a moving element
// goes on following it. The selection and the blink counter stay as they are.
void vqButtonPanel::resetButtons() {
    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        b.bits &= panelToggledOn | panelKept;
        b.pointerId = 0;
        b.enable = panelEnabled;
        b.forcedHover = 0;
    }
    updateRects();
}

void vqButtonPanel::updateRects() {
    const float w = baseScreenWidth(), h = baseScreenHeight();
    // The last valid coordinate is limit - 1: on a screen 320 wide, a right edge at 325 becomes
    // 319. The inner max keeps the bounds in order for std::clamp when the limit is below 1.
    const auto clampTo = [](float v, float limit) { return std::clamp(v, 0.0f, std::max(0.0f, limit - 1)); };
    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        b.anchoredX = b.x + (b.offsetX ? *b.offsetX : 0);
        b.anchoredY = b.y + (b.offsetY ? *b.offsetY : 0);
        b.rect = {clampTo(b.anchoredX - b.left, w), clampTo(b.anchoredY - b.top, h),
                  clampTo(b.anchoredX + b.right, w), clampTo(b.anchoredY + b.bottom, h)};
    }
}

void vqButtonPanel::press(float x, float y, vqPanelButton& b, int32_t pointerId) {
    znPointerPoint* point = pointers ? pointers->pointWithId(pointerId) : nullptr;
    // The point that already holds this button is recognised before the consumed flag is looked
    // at, so holding on only refreshes hover and position and does not count as a new press.
    if (pointerId != 0 && b.pointerId == pointerId) {
        b.bits |= panelHovered;
        b.currentX = x;
        b.currentY = y;
        if (point) point->flags[0] = 1;
        return;
    }
    // A point consumed in this update, or a button held by another point, changes nothing. With
    // overlapping buttons the one earlier in the array therefore wins.
    if ((point && point->flags[0]) || b.pointerId != 0) return;
    b.bits |= panelHovered;
    b.pointerId = pointerId;
    b.pressX = b.currentX = x;
    b.pressY = b.currentY = y;
    if (point) point->flags[0] = 1;
    if (b.kind != panelToggle) return;
    if (b.bits & panelToggledOn) {
        // The toggle stays on while it is held; the last pass of update clears both bits once the
        // hover ends.
        b.bits |= panelToggleOffPending;
        uiMarkSound(toggleOffSound);
    } else {
        b.bits |= panelToggledOn;
        uiMarkSound(pressSound);
    }
}

void vqButtonPanel::update() {
    previousSelected = selected;
    ++counter;
    for (int32_t i = 0; i < count; ++i)
        if (enabled(buttons[i])) buttons[i].bits &= static_cast<uint8_t>(~panelHovered);
    updateRects();

    const int32_t points = pointers ? pointers->count() : 0;
    // All flags are cleared before any point is tried, since press uses them to tell which points
    // are taken in this update.
    for (int32_t p = 0; p < points; ++p) pointers->point(p)->flags[0] = 0;
    for (int32_t p = 0; p < points; ++p) {
        const znPointerPoint point = *pointers->point(p);
        if (p == 0) {
            firstPointerX = static_cast<int32_t>(point.x);
            firstPointerY = static_cast<int32_t>(point.y);
        }
        for (int32_t i = 0; i < count; ++i) {
            vqPanelButton& b = buttons[i];
            // Right and bottom edges are exclusive: a button at x 40 reaching 10 to each side
            // takes 30 up to, but not including, 50.
            if (enabled(b) && point.x >= b.rect.left && point.x < b.rect.right && point.y >= b.rect.top &&
                point.y < b.rect.bottom)
                press(point.x, point.y, b, point.id);
        }
    }

    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        if (!b.forcedHover) continue;
        // Forced hover sets no pointer id, so the following pass skips the button. The last pass
        // treats it like any other hover: pressed in the first update, then held.
        b.bits |= panelHovered;
        b.pressX = b.currentX = b.anchoredX;
        b.pressY = b.currentY = b.anchoredY;
    }

    // A held button follows its point while it stays near; further away the press is abandoned.
    const float margin = 16 * currentStretch();
    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        if (!enabled(b) || b.pointerId == 0 || !pointers) continue;
        const znPointerPoint* point = pointers->pointWithId(b.pointerId);
        // A lifted point leaves hover clear and held set, which the last pass reads as a release.
        if (!point) continue;
        if (point->x >= b.anchoredX - b.left - margin && point->x < b.anchoredX + b.right + margin &&
            point->y >= b.anchoredY - b.top - margin && point->y < b.anchoredY + b.bottom + margin) {
            b.bits |= panelHovered;
            b.currentX = point->x;
            b.currentY = point->y;
        } else {
            // With held gone before the last pass, the button looks as if it had not been held, so
            // no release is reported. At stretch 1 a button at y 100 reaching 10 is abandoned from
            // y 126 on.
            b.bits &= static_cast<uint8_t>(~panelHeld);
        }
    }

    for (int32_t i = 0; i < count; ++i) {
        vqPanelButton& b = buttons[i];
        if (!enabled(b)) continue;
        if (b.bits & panelHovered) {
            b.bits &= static_cast<uint8_t>(~panelReleased);
            // When several buttons are hovered, the last one in the array ends up selected;
            // without hover the selection stays.
            if (mode == modeRadio) selected = i;
            if (b.bits & panelHeld) {
                b.bits &= static_cast<uint8_t>(~panelPressed);
            } else {
                b.bits |= panelPressed | panelHeld;
                if (b.kind == panelPush) uiMarkSound(pressSound);
            }
            continue;
        }
        b.pointerId = 0;
        if (b.bits & panelHeld)
            b.bits = static_cast<uint8_t>((b.bits & ~panelPressed) | panelReleased);
        else
            b.bits &= static_cast<uint8_t>(~(panelPressed | panelReleased));
        if (b.kind == panelToggle && (b.bits & panelToggleOffPending))
            b.bits &= static_cast<uint8_t>(~(panelToggledOn | panelToggleOffPending));
        b.bits &= static_cast<uint8_t>(~panelHeld);
    }
}

// An index outside the array and a disabled button both answer false, whatever the bits hold.
bool vqButtonPanel::hasBit(int32_t index, uint8_t bit) const {
    if (index < 0 || index >= count || buttons[index].enable == panelDisabled) return false;
    return (buttons[index].bits & bit) != 0;
}

void vqButtonPanel::draw(vqDraw& context, vqFont& font, int32_t debugTexture) const {
    const float s = currentStretch();
    for (int32_t i = 0; i < count; ++i) {
        const vqPanelButton& b = buttons[i];
        const bool hovered = (b.bits & panelHovered) != 0;
        // The boxes come before the check for hidden buttons, so a hidden button still shows its
        // box.
        if (debugTexture != 0)
            context.fill(debugTexture, b.rect, 0, 1, 0, !enabled(b) ? 0.5f : hovered ? 0.7f : 0.2f);
        if (b.enable == panelHidden) continue;
        int32_t picture = pictureNormal;
        float shift = 0;
        bool label = true;
        if (b.enable == panelDisabled) {
            // Bit 4 of the counter swaps the two pictures every 4 updates, and bit 8 below shows
            // and hides the label every 8. The counter wraps at 256, a multiple of both periods,
            // so the rhythm has no break.
            picture = (b.bits & panelBlinking) && !(counter & 4) ? pictureNormal : pictureDisabled;
        } else if (b.kind == panelToggle) {
            picture = (b.bits & panelToggledOn) ? pictureLit : pictureNormal;
        } else if (mode == modeRadio) {
            picture = i == selected ? pictureLit : pictureNormal;
        } else {
            if (hovered) {
                picture = pictureLit;
                shift = 2;
            }
            if ((b.bits & panelBlinking) && (counter & 8)) label = false;
        }
        if (b.kind != panelPush && b.kind != panelToggle) continue;
        // A lit toggle starts at 48 + 16 x 2 = 80, before the stretch is applied.
        const float left = static_cast<float>((b.kind == panelToggle ? 48 : 0) + 16 * picture);
        context.putCentred(b.anchoredX, b.anchoredY, area, {left * s, 0, (left + 16) * s, 16 * s});
        if (!label || !b.label || !font.loaded) continue;
        const int32_t width = std::max(0, font.textWidth(b.label));
        font.drawText(b.anchoredX - static_cast<float>(width / 2) + shift,
                      b.anchoredY - static_cast<float>(font.cellHeight / 2) + shift, alignLeft, 1.0f, nullptr,
                      b.label);
    }
}
