#pragma once
// Full-screen overlays: faders A and B fade a tinted rectangle in or out over a number of updates
// (A on texture slot 12, B on 17); the screen fade flashes or fades once for the event scripts
// (slot 12). A fade of no length ends at once: a fade in is off, a fade out shown.

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>

class vqDraw;

class vqFadeImage {
public:
    enum State : int32_t { off = 0, fadingIn = 1, fadingOut = 2, shown = 3 };

    void init(float width, float height, int32_t slot, int32_t defaultLength);
    // Tint 0.05, alpha 1, off.
    void reset();
    // Fade in (the overlay vanishes), fade out (it covers the screen), show, hide.
    void fadeIn();
    void fadeOut();
    void show() { state = shown; }
    void hide() { state = off; }
    void update();
    void draw(vqDraw& context) const;

    int32_t counter = 0;
    int32_t length = 0;
    float red = 0.05f, green = 0.05f, blue = 0.05f;
    float alpha = 1.0f;
    znRectF rect;
    int32_t state = off;
    int32_t slot = 0;
    int32_t defaultLength = 0;
};

class vqScreenFade {
public:
    enum Mode : int32_t { none = 0, flash = 1, fade = 2 };

    vqScreenFade(float screenWidth, float screenHeight) : width(screenWidth), height(screenHeight) {}
    // A flash of `count` periods, each showing the colour for its first half.
    void startFlash(int32_t count, int32_t period, float r, float g, float b, float a);
    // A fade from the colour to nothing over `length` updates.
    void startFade(int32_t length, float r, float g, float b, float a);
    void clear();
    void update();
    void draw(vqDraw& context) const;

    int32_t mode = none;
    int32_t counter = 0;
    int32_t count = 0;
    int32_t period = 0;
    float red = 0, green = 0, blue = 0, alpha = 0;
    int32_t slot = textureField;
    float width, height;
};
