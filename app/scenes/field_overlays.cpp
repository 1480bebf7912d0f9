// The debug overlays of room play ("show info").
#include "app/scenes/field_scene.h"

#include "engine/graphics/texture.h"
#include "field/play/field.h"
#include "field/world/game_world.h"
#include "field/world/world.h"
#include "game/script/game_script.h"
#include "game/state/achievements.h"
#include "game/state/game_state.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

namespace {

constexpr int32_t debugArea = 33;
constexpr int32_t peakHold = 60;

struct LoadBar {
    const char* label;
    int32_t slot;
    int32_t low, high;
};
// The map layers, the back image, the units' sheets, then the item sheet, the dialog parts and the
// localised pictures.
constexpr LoadBar loadBars[loadBarCount] = {
    {"ma2", 2, 90, 95},  {"ma1", 3, 90, 95},  {"ma0", 9, 80, 90},  {"vSt", 6, 70, 80},
    {"fxP", 8, 70, 80},  {"fxM", 7, 70, 80},  {"fxW", 4, 70, 80},  {"fxC", 5, 70, 80},
    {"it2", 15, 70, 80}, {"stt", 14, 70, 80}, {"loc", 16, 70, 80},
};

float stretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}

float screenWidth() {
    return gScreenMetrics ? gScreenMetrics->baseWidth : 320.0f;
}

} // namespace

void drawResourceLoadBar(vqField& field, vqDraw& context, int32_t bar, float y) {
    if (bar < 0 || bar >= loadBarCount || !gFont1) return;
    const LoadBar& b = loadBars[bar];
    const znwTexture* texture = context.texture(b.slot);
    if (!texture || texture->capacity <= 0) return;
    const int32_t percent = int32_t(int64_t(texture->count) * 100 / texture->capacity);
    vqLoadBarPeak& peak = field.loadBars[bar];
    if (percent > peak.percent || peak.hold <= 0) {
        peak.percent = percent;
        peak.hold = peakHold;
    } else {
        --peak.hold;
    }
    const int32_t shown = peak.percent;
    const float s = stretch(), w = screenWidth();
    // Three cells side by side in the debug picture: under low, from low, from high.
    const int32_t cell = shown < b.low ? 0 : shown < b.high ? 1 : 2;
    const float left = float(200 + 8 * cell) * s;
    if (context.areaCount > debugArea) context.put(w - 8 * s, y, debugArea, {left, 0, left + 8 * s, 8 * s});
    gFont1->drawfAligned(alignRight, w - 10 * s, y, "%s: %d%%", b.label, shown);
}

void drawResourceLoadOverlay(vqField& field, vqDraw& context) {
    const float s = stretch();
    float y = 4 * s;
    for (int32_t i = 0; i < loadBarCount; ++i) {
        drawResourceLoadBar(field, context, i, y);
        y += 10 * s;
        if (loadBars[i].slot == 5) y += 20;
    }
}

void drawLockLevelOverlay(const vqField& field, float x, float y) {
    if (!gFont1) return;
    const float s = stretch();
    if (gEventReader) drawSkipOverlay(*gEventReader, *gFont1, x, y);
    const bool first = gAchievements && gAchievements->isUnlocked(0);
    const bool second = gAchievements && gAchievements->isUnlocked(1);
    gFont1->drawf(x, y + 10 * s, "lck-lv[%d] tmp-phs:%d achi,%d,%d", field.context.lockLevel,
                  field.phaseCounter, first ? 1 : 0, second ? 1 : 0);
}

void drawPhaseOverlay(vqDraw&) {
    if (!gDebugFlags.showInfo || !gFont1 || !gWorld) return;
    const float s = stretch();
    gFont1->drawf(4 * s, 112 * s, "phs ma: %s", gWorld->debugPhaseRoom());
    gFont1->drawf(4 * s, 120 * s, "phs na: %s", gWorld->debugPhaseName());
}
