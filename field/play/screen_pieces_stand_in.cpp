/*
 * Counts the letterbox's progress by one step an update and draws both bars from that count, so
 * the slide's speed follows updates and not draws.
 */
#include "field/play/screen_pieces_stand_in.h"

#include "app/ui/draw_context.h"

void vqLetterbox::update() {
    if (off) {
        progress = 0;
        shown = false;
        return;
    }
    if (shown && progress < delay) ++progress;
    if (!shown && progress > 0) --progress;
}

void vqLetterbox::draw(vqDraw& context, float screenWidth, float screenHeight) const {
    if (off || progress <= 0 || delay <= 0) return;
    // The division is done in integers: progress 10 of 30 at height 32 gives 320 / 30 = 10.
    const float b = float(progress * height / delay);
    const float opacity = float(progress) * alpha / float(delay);
    context.fill(slot, {0, 0, screenWidth, b}, red, green, blue, opacity);
    context.fill(slot, {0, screenHeight - b, screenWidth, screenHeight}, red, green, blue, opacity);
}

vqFieldOverlay initOverlayRect() {
    return vqFieldOverlay{};
}
