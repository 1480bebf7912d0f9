#include "ui/draw/letterbox.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "ui/draw/draw_context.h"
#include "ui/screen/config_values.h"
#include "ui/screen/screen_metrics.h"

#include <algorithm>

void vqLetterbox::init() {
    *this = vqLetterbox{};
}

bool vqLetterbox::load(const znCatalog& catalog) {
    znTextTable section;
    // Unnamed, and looked for first: a missing section or key records "letterbox" and nothing else.
    if (!catalog.exists("system", "letterbox", "ini") || !catalog.loadIni(section, "letterbox", false)) {
        errorSet("letterbox");
        return false;
    }
    int32_t h = 0, d = 0;
    const char* colour = nullptr;
    if (!iniGetInt(section, "height", h) || !iniGetInt(section, "delay", d) ||
        !section.getCell(colour, 1, "color")) {
        errorSet("letterbox");
        return false;
    }
    height = std::max(0, h);
    // The bars' height and opacity divide by the delay.
    delay = std::max(1, d);
    float argb[4] = {};
    if (parseColorValue(argb, colour))
        std::copy(argb, argb + 4, color);
    else
        errorSet("ltbxc:%s", colour);
    progress = std::min(progress, delay);
    return true;
}

void vqLetterbox::update() {
    if (off) {
        progress = 0;
        shown = false;
        return;
    }
    // Never past the delay: the bars' height and opacity stop at their configured values.
    if (shown)
        progress = std::min(progress + 1, std::max(1, delay));
    else
        progress = std::max(progress - 1, 0);
}

int32_t vqLetterbox::barHeight() const {
    const int32_t d = std::max(1, delay);
    return static_cast<int32_t>(static_cast<int64_t>(progress) * std::max(0, height) / d);
}

float vqLetterbox::opacity() const {
    return static_cast<float>(progress) * color[0] / static_cast<float>(std::max(1, delay));
}

void vqLetterbox::draw(vqDraw& context) const {
    if (off) return;
    const float w = baseScreenWidth(), s = baseScreenHeight();
    const float b = static_cast<float>(barHeight());
    const float a = opacity();
    // A bar of no height is refused by the texture and queues nothing.
    context.fill(texture, {0, 0, w, b}, color[1], color[2], color[3], a);
    context.fill(texture, {0, s - b, w, s}, color[1], color[2], color[3], a);
}

vqOverlayRect initOverlayRect() {
    return vqOverlayRect{};
}
