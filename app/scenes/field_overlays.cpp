// The debug overlays of room play ("show info").
#include "app/scenes/field_scene.h"

#include "engine/graphics/texture.h"
#include "field/play/field.h"
#include "field/world/world.h"
#include "game/script/game_script.h"
#include "game/state/achievements.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"

namespace {

constexpr int32_t debugArea = areaDebug;
// A peak stays for the 60 draws after the one that set it, unless a higher load comes; the hold
// counts draws, not seconds.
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

} // namespace

// Drawing changes state here: the peak and its hold live in the field, so a second call in the
// same frame would use the hold up twice as fast.
void drawResourceLoadBar(const vqSceneServices& services, vqField& field, vqDraw& context, int32_t bar,
                         float y) {
    vqFont* font1 = services.font1;
    if (bar < 0 || bar >= loadBarCount || !font1) return;
    const LoadBar& b = loadBars[bar];
    const znwTexture* texture = context.texture(b.slot);
    if (!texture || texture->capacity <= 0) return;
    // Widened to 64 bits so that count times 100 cannot overflow. The division truncates: 199 of
    // 200 gives 99.
    const int32_t percent = int32_t(int64_t(texture->count) * 100 / texture->capacity);
    vqLoadBarPeak& peak = field.loadBars[bar];
    // A higher load shows at once, a lower one only after the hold has run out, so a short spike
    // stays readable.
    if (percent > peak.percent || peak.hold <= 0) {
        peak.percent = percent;
        peak.hold = peakHold;
    } else {
        --peak.hold;
    }
    const int32_t shown = peak.percent;
    const float s = services.stretch(), w = services.metrics ? services.screenWidth() : 320.0f;
    // Three cells side by side in the debug picture: under low, from low, from high.
    const int32_t cell = shown < b.low ? 0 : shown < b.high ? 1 : 2;
    // For ma2 (90, 95) a peak of 89 takes the cell at 200, 92 the one at 208 and 95 the one at
    // 216, each times the stretch.
    const float left = float(200 + 8 * cell) * s;
    if (context.areaCount > debugArea) context.put(w - 8 * s, y, debugArea, {left, 0, left + 8 * s, 8 * s});
    font1->drawfAligned(alignRight, w - 10 * s, y, "%s: %d%%", b.label, shown);
}

void drawResourceLoadOverlay(const vqSceneServices& services, vqField& field, vqDraw& context) {
    const float s = services.stretch();
    float y = 4 * s;
    for (int32_t i = 0; i < loadBarCount; ++i) {
        drawResourceLoadBar(services, field, context, i, y);
        y += 10 * s;
        // Slot 5 (fxC) ends the first eight rows; the gap sets it2, stt and loc apart. It follows
        // the slot, so reordering loadBars moves it.
        if (loadBars[i].slot == 5) y += 20;
    }
}

// The skip overlay starts at y and the lock text keeps its row 10 below, even without an event
// reader. Without achievements both flags print 0.
void drawLockLevelOverlay(const vqSceneServices& services, const vqField& field, float x, float y) {
    vqFont* font1 = services.font1;
    if (!font1) return;
    const float s = services.stretch();
    if (services.eventReader) drawSkipOverlay(*services.eventReader, *font1, x, y);
    const vqAchievements* achievements = services.achievements;
    const bool first = achievements && achievements->isUnlocked(0);
    const bool second = achievements && achievements->isUnlocked(1);
    font1->drawf(x, y + 10 * s, "lck-lv[%d] tmp-phs:%d achi,%d,%d", field.context.lockLevel,
                 field.phaseCounter, first ? 1 : 0, second ? 1 : 0);
}

void drawPhaseOverlay(const vqWorld* world, vqFont* font1, float s, bool showInfo) {
    if (!showInfo || !font1 || !world) return;
    font1->drawf(4 * s, 112 * s, "phs ma: %s", world->debugPhaseRoom());
    font1->drawf(4 * s, 120 * s, "phs na: %s", world->debugPhaseName());
}
