/*
 * Moves a point toward its target one step per call and draws a unit's parts around that point
 * from a second set of texture areas.
 */
#include "field/play/fllr.h"

#include "field/units/unit.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/texture_slots.h"

namespace {

// The clamp lands v exactly on goal: from 7 toward 10 at speed 4, 11 is cut to 10. The == test in
// glideStep relies on this.
void toward(float& v, float goal, float speed) {
    if (v < goal)
        v = v + speed > goal ? goal : v + speed;
    else if (v > goal)
        v = v - speed < goal ? goal : v - speed;
}

} // namespace

void vqFllr::glideStep() {
    toward(x, targetX, speed);
    toward(y, targetY, speed);
    if (x == targetX && y == targetY) state = arrived;
}

void vqFllr::drawUnit(vqDraw& context, const vqFieldUnit& unit) const {
    if ((unit.drawFlags & unitDrawHidden) || !unit.parts) return;
    const int32_t n = unit.partsInUse < unit.partCapacity ? unit.partsInUse : unit.partCapacity;
    // The second sprite set: each of the player's sheets again, on texture 13.
    const int32_t area = unit.sheet == areaFuBlst   ? areaFuBlst2
                         : unit.sheet == areaFuGdgt ? areaFuGdgt2
                                                    : areaFuMpc2;
    for (int32_t i = 0; i < n; ++i) {
        const vqFieldUnitPart& p = unit.parts[i];
        const float w = p.srcRight - p.srcLeft, h = p.srcBottom - p.srcTop;
        // The part keeps its offset from the unit and is centred on it: x 50, worldX 110, unit.x
        // 100 and w 16 give 52.
        const float px = x + (p.worldX - unit.x) - w / 2, py = y + (p.worldY - unit.y) - h / 2;
        context.putAlpha(px, py, area, {p.srcLeft, p.srcTop, p.srcRight, p.srcBottom}, unit.opacity);
    }
}
