#pragma once
#include "ui/draw/texture_slots.h"
// The two cinema bars that slide in from the top and the bottom edge while an event scene plays
// in the field, and the colour overlay the field lays over its play area beside them. The field
// owns both; game init loads the bars' settings from section "letterbox": height and delay
// (integers) and color ({red,green,blue,alpha}), all required.

#include <cstdint>

class vqDraw;
class znCatalog;

class vqLetterbox {
public:
    // Texture 12, closed, 32 pixels high, 30 updates to slide in, opaque black.
    void init();
    // "letterbox" for a missing key; a colour that does not parse records "ltbxc:%s" and keeps
    // the previous one (the load succeeds). A delay below 1 counts as 1, a height below 0 as 0.
    bool load(const znCatalog& catalog);
    // One field update: while off closed at once; else one step towards the delay while shown,
    // towards 0 while not.
    void update();
    void draw(vqDraw& context) const;
    // The bar height and the opacity the bars draw at now.
    int32_t barHeight() const;
    float opacity() const;

    int32_t texture = textureField;
    int32_t progress = 0;
    bool shown = false;
    bool off = false;
    int32_t height = 32;
    int32_t delay = 30;
    float color[4] = {1, 0, 0, 0}; // alpha, red, green, blue
};

// A rectangle of one colour over the whole play area, drawn by the field while its alpha is above 0.
struct vqOverlayRect {
    int32_t texture = textureField;
    float red = 0, green = 0, blue = 0, alpha = 0;
};
vqOverlayRect initOverlayRect();
