#pragma once
// A short notice shown for two seconds at a configured anchor: a text line in one of the two fonts,
// blinking at first, or an animated icon fading out. Section "popmsg": layout (an anchored
// position), type ("text" with "font0" or "font1", or "icon" with the rectangle of the icon's
// first frame in the dialog image; four frames lie side by side).

#include "engine/graphics/rect.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/config_values.h"

#include <cstdint>

class vqDraw;
class vqFont;
class znCatalog;

class vqPopMsg {
public:
    static constexpr int32_t shownUpdates = 120;

    // "popmsg" for a missing key or cell or a bad value.
    bool load(const znCatalog& catalog);
    // Refused (false, nothing changes) for 64 bytes or more.
    bool show(const char* text);
    void clear();
    // One update of the count-down.
    void countDown();
    void draw(vqDraw& context);

    char text[64] = {};
    int16_t timer = 0;
    vqAnchor anchor;
    int32_t fontChoice = 0; // 0 font0, 1 font1
    int32_t iconArea = areaDialog;
    znRectF icon;
    bool iconMode = false;
};
