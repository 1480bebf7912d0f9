// Rail lifts (npc 33 vertical, 32 horizontal): platforms that run along marker tracks and wrap
// around, pausing a second at every stop.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/platforms/platform_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_math.h"
#include "ui/draw/texture_slots.h"

namespace {

// Carried in stateWord from one update to the next, so railStep can tell the update in which the
// lift leaves a solid cell from those in which it is simply in free space.
constexpr int16_t inSolid = 0x01; // stateWord: standing in a solid cell

// The water bit is dropped before comparing, so a flooded cell counts the same as a dry one.
bool railSolid(uint16_t a) {
    a &= ~attributeWater;
    return a == 1 || a == 3 || a == 771 || a == 772;
}

bool solidAt(vqFieldContext* context, int32_t column, int32_t row) {
    return railSolid(context->collisionLayer->attributeAt(column, row, 0));
}

bool mapReady(vqFieldContext* context) {
    return context && context->collisionLayer && context->cellW > 0 && context->cellH > 0;
}

// Down from its cell past the solid run it starts in; home y is the centre of the cell where the
// free run after it ends.
void unitFindRestingRow(vqFieldUnit* u, vqFieldContext* context) {
    if (!mapReady(context)) return;
    const int32_t column = unitCellIndex(u->x, context->cellW);
    // Bounds both searches: in a column with no solid cell below, the row stops here.
    const int32_t last = context->collisionLayer->usedRows() + 2;
    int32_t row = unitCellIndex(u->y, context->cellH);
    if (row < -2) row = -2;
    while (row < last && solidAt(context, column, row)) ++row;
    while (row < last && !solidAt(context, column, row + 1)) ++row;
    // With 16-pixel cells, a start in row 3, solid rows 3 and 4 and the next solid cell in row 9,
    // the first loop stops at 5 and the second at 8, so homeY is 8 * 16 + 8 = 136.
    u->homeY = float(row) * context->cellH + context->cellH / 2;
}

bool railInit(vqFieldUnit* u, vqFieldContext* context, bool vertical) {
    platformSetFlags(u, unitFlagOneWayTop | unitFlagSolid);
    u->drawFlags |= unitDrawNoFacing;
    // y grows downward, so a nonzero direction starts the lift down or right and 0 starts it up or
    // left.
    const float speed = u->direction != 0 ? 1.0f : -1.0f;
    if (vertical) {
        u->vy = speed;
        unitFindRestingRow(u, context);
    } else {
        u->vx = speed;
    }
    return true;
}

bool railVInit(vqFieldUnit* u, vqFieldContext* context) {
    return railInit(u, context, true);
}

bool railHInit(vqFieldUnit* u, vqFieldContext* context) {
    return railInit(u, context, false);
}

bool railStep(vqFieldUnit* u, vqFieldContext* context, bool vertical) {
    if (mapReady(context)) {
        const bool solid =
            solidAt(context, unitCellIndex(u->x, context->cellW), unitCellIndex(u->y, context->cellH));
        if (solid) {
            u->stateWord |= inSolid;
        } else if (u->stateWord & inSolid) {
            // Past a solid run the free run has its own lower end, so a vertical lift looks up its
            // resting row again.
            u->stateWord &= ~inSolid;
            if (vertical) unitFindRestingRow(u, context);
        }
    }
    float& v = vertical ? u->vy : u->vx;
    if (u->act == 0) {
        const uint32_t ahead =
            vertical ? (v < 0 ? contactTop : contactGround) : (v < 0 ? contactLeft : contactRight);
        // Only contact on the side it moves toward stops the lift; the floor it has just left does
        // not.
        if (v != 0 && (u->contact & ahead)) {
            u->scratchWord = int16_t(v < 0 ? 1 : -1); // the way back
            v = 0;
            u->act = 1;
            u->actTimer = 0;
        } else {
            unitCheckCrush(u, context);
            if (unitWalkTiles(u, context, 0, 0.5f)) u->contactDamage = 0;
        }
    } else if (u->act == 1 && ++u->actTimer >= 60) {
        // The 60th paused update only restores the speed; the lift moves again in the next one.
        v = float(u->scratchWord);
        u->act = 0;
    }
    if (vertical) {
        // At or below homeY and not rising, the lift loses its one-way top. In the pause vy is 0,
        // so the height alone decides.
        if (u->vy < 0 || u->y < u->homeY)
            u->unitFlags |= unitFlagOneWayTop;
        else
            u->unitFlags &= ~unitFlagOneWayTop;
    } else {
        unitAnimate(u, 3, 0, 0, 2, 20);
    }
    unitCarryPlayer(u, context);
    return true;
}

bool railVStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    return railStep(u, context, true);
}

bool railHStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    return railStep(u, context, false);
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourRailLiftV, .init = railVInit, .step = railVStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourRailLiftH, .init = railHInit, .step = railHStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(railLiftsKinds,
              ZN_UNIT_KIND("npc-gen", 32, unitBehaviourRailLiftH, .sheet = areaFuLift, .frameW = 24,
                           .frameH = 16, .boxHalfW = 12, .boxHalfH = 7, .mapHalfW = 12, .mapHalfH = 7),
              ZN_UNIT_KIND("npc-gen", 33, unitBehaviourRailLiftV, .sheet = areaFuLift, .frameW = 24,
                           .frameH = 16, .boxHalfW = 12, .boxHalfH = 7, .mapHalfW = 12, .mapHalfH = 7))
