#pragma once
// Stand-in for the letterbox and the credits roll until the interface-pieces issue lands: the
// letterbox slides its two bars in and out with the default look (height 32, 30 updates, opaque
// black; section "letterbox" is not read yet), the credits roll never has a text. The colour
// overlay is the field's own record.

#include <cstdint>

class vqDraw;

class vqLetterbox {
public:
    // One update: while off, progress 0 and shown cleared; else toward the delay while shown and
    // toward 0 while not.
    void update();
    void draw(vqDraw& context, float screenWidth, float screenHeight) const;

    int32_t slot = 12;
    int32_t progress = 0;
    bool shown = false;
    bool off = false;
    int32_t height = 32;
    int32_t delay = 30;
    float alpha = 1, red = 0, green = 0, blue = 0;
};

struct vqFieldOverlay {
    int32_t slot = 12;
    float red = 0, green = 0, blue = 0, alpha = 0;
};
// Texture 12, everything else 0.
vqFieldOverlay initOverlayRect();

class vqCredits {
public:
    bool hasText() const { return false; }
    // Back to its idle state: no group, not rolling.
    void idle() { state = 0; }
    bool restart() { return false; }
    void update() {}
    void draw(vqDraw&) const {}

    int32_t state = 0;
    bool fast = false;
};
