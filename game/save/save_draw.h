#pragma once
// What the save storage shows, in plain numbers: the waiting marker and the status lines of the
// start-up (on the splash) and of play (over the game). The draw target carries it out with the
// draw context and font0.

#include <cstdint>

struct vqSaveMarkerDraw {
    bool shown = false;
    // Source rectangle within image area 30, and the top-left corner on the screen.
    float left = 0, top = 0, right = 0, bottom = 0;
    float x = 0, y = 0;
};

struct vqSaveLineDraw {
    const char* text = nullptr; // null: no line
    float x = 0, y = 0;         // where the first character starts
};

struct vqSaveDrawPlan {
    vqSaveMarkerDraw marker;
    vqSaveLineDraw lines[2];
};

class vqSaveDrawTarget {
public:
    virtual ~vqSaveDrawTarget() = default;
    virtual float stretch() = 0;
    virtual float screenWidth() = 0;
    // More than 30 image areas, and area 30 (the dialog image) has a texture.
    virtual bool hasMarkerImage() = 0;
    // font0: cell height plus line spacing; a text's width as drawn character by character.
    virtual float lineStep() = 0;
    virtual float textWidth(const char* text) = 0;
    // A sprite of area 30 at opacity 1.
    virtual void drawMarker(const vqSaveMarkerDraw& marker) = 0;
    // font0, characters one by one from x, each at the previous one's end plus the spacing.
    virtual void drawText(const char* text, float x, float y) = 0;
};

// Start-up statuses: the marker (not in the final 12 and 255; frame f = (blink / 2) mod 4, and
// 4 once complete) and both lines left-aligned beside it. Play statuses draw nothing here.
vqSaveDrawPlan planSavePrepare(int32_t status, int32_t blinkCounter, const char* line1, const char* line2,
                               vqSaveDrawTarget& target);
// Play: each line right-aligned, ending 32 s before the right screen edge.
vqSaveDrawPlan planSaveStatus(const char* line1, const char* line2, vqSaveDrawTarget& target);
void drawSavePlan(const vqSaveDrawPlan& plan, vqSaveDrawTarget& target);
