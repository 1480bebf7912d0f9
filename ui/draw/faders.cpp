/*
 * Keeps two kinds of overlay as small state machines: a start call zeroes the counter, update
 * moves it one step on and may end the effect, and draw turns the present state into at most one
 * fill through the draw context. Nothing here measures time, so lengths and periods count update
 * calls. vqFadeImage settles in a lasting state, off or shown, while vqScreenFade falls back to
 * none.
 */
#include "ui/draw/faders.h"

#include "ui/draw/draw_context.h"

#include <algorithm>

void vqFadeImage::init(float width, float height, int32_t textureSlot, int32_t fadeLength) {
    rect = {0, 0, width, height};
    state = off;
    red = green = blue = 0.05f;
    alpha = 1.0f;
    slot = textureSlot;
    defaultLength = fadeLength;
}

void vqFadeImage::reset() {
    red = green = blue = 0.05f;
    alpha = 1.0f;
    state = off;
}

void vqFadeImage::fadeIn() {
    counter = 0;
    length = defaultLength;
    state = fadingIn;
}

void vqFadeImage::fadeOut() {
    counter = 0;
    length = defaultLength;
    state = fadingOut;
}

// With a length of 4, a fade in gives alpha 0.75, 0.5, 0.25 and 0, a fade out 0.25 up to 1. The
// last step sets the end state and its alpha in the same call.
void vqFadeImage::update() {
    if (state == fadingIn || state == fadingOut) ++counter;
    // Keeps the counter within the length, so neither alpha formula can go below zero.
    counter = std::min(counter, length);
    if ((state == fadingIn || state == fadingOut) && length <= 0) {
        // Nothing to fade over: the fade ends where it was going.
        state = state == fadingIn ? off : shown;
        alpha = state == shown ? 1.0f : 0.0f;
        return;
    }
    const float l = static_cast<float>(length), c = static_cast<float>(counter);
    if (state == fadingIn) {
        if (counter >= length) state = off;
        alpha = std::min(1.0f, (l - c) / l);
    } else if (state == fadingOut) {
        if (counter >= length) state = shown;
        alpha = std::min(1.0f, c / l);
    } else if (state == shown) {
        alpha = 1.0f;
    }
}

void vqFadeImage::draw(vqDraw& context) const {
    if (state == fadingIn || state == fadingOut)
        context.fill(slot, rect, red, green, blue, alpha);
    else if (state == shown)
        context.fill(slot, rect, red, green, blue, 1.0f);
}

void vqScreenFade::startFlash(int32_t flashes, int32_t flashPeriod, float r, float g, float b, float a) {
    mode = flash;
    counter = 0;
    count = flashes;
    period = flashPeriod;
    red = r, green = g, blue = b, alpha = a;
}

void vqScreenFade::startFade(int32_t fadeLength, float r, float g, float b, float a) {
    mode = fade;
    counter = 0;
    count = fadeLength;
    red = r, green = g, blue = b, alpha = a;
}

void vqScreenFade::clear() {
    mode = none;
    counter = 0;
    count = 0;
    period = 0;
}

// The field count holds the flashes still to run in flash mode, but the fixed fade length in fade
// mode, where only counter moves.
void vqScreenFade::update() {
    if (mode == flash) {
        if (count <= 0) {
            mode = none;
            return;
        }
        ++counter;
        // A step ends when its counter reaches or passes the period, so a period of 0 ends too.
        if (counter >= period) {
            --count;
            counter = 0;
            if (count <= 0) mode = none;
        }
    } else if (mode == fade) {
        if (counter < count)
            ++counter;
        else
            mode = none;
    }
}

void vqScreenFade::draw(vqDraw& context) const {
    const znRectF all{0, 0, width, height};
    if (mode == flash) {
        // With a period of 10 the colour shows for counters 0 to 5 and is gone for 6 to 9.
        if (counter <= period / 2) context.fill(slot, all, red, green, blue, alpha);
    } else if (mode == fade && count > 0) {
        context.fill(slot, all, red, green, blue,
                     alpha * static_cast<float>(count - counter) / static_cast<float>(count));
    }
}
