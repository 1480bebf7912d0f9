/*
 * Lets a unit stand in the collision layer as solid tiles and take itself out again when it falls.
 * unitStateBehaviour marks a block as resting, and while it is set cellUnder holds the tile to
 * write back. unitBecomeSolidBlock enters that state, and unitFallAsBlock, called once per step,
 * leaves it when the ground goes and enters it again on landing. Clearing has to come before the
 * block moves, because it must reach the same cells that were written.
 */
#include "field/units/enemies/enemy_steps.h"

#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/toolkit.h"
#include "field/units/unit.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "ui/screen/sound_slots.h"

namespace {

constexpr uint16_t attributeBlock = 772;

// Full width in whole cells, at least one: a half width of 16 on 16-pixel cells gives 2, a half
// width of 4 gives 0.5 and so 1. The callers check that the cell size is positive before dividing
// by it.
int32_t blockColumns(const vqFieldUnit* u, const vqFieldContext* context) {
    const int32_t n = unitTruncate(2.0 * u->mapHalfW / context->cellW);
    return n < 1 ? 1 : n;
}

int32_t blockRows(const vqFieldUnit* u, const vqFieldContext* context) {
    const int32_t n = unitTruncate(2.0 * u->mapHalfH / context->cellH);
    return n < 1 ? 1 : n;
}

// Writes nothing and returns false when the layer has no tile with the block attribute. rowsLess
// shortens the block, but one row is always left.
bool writeBlock(vqFieldUnit* u, vqFieldContext* context, int32_t rowsLess) {
    uint16_t tile = 0;
    if (!context->collisionLayer || !context->collisionLayer->findAttribute(attributeBlock, tile))
        return false;
    const int32_t rows = blockRows(u, context) - rowsLess;
    return markUnitOnMap(u, context, tile, blockColumns(u, context), rows < 1 ? 1 : rows);
}

// Ground for a resting block: the row under it holds one of these attributes.
bool groundAttribute(uint16_t a) {
    // The water bit is dropped first, so ground under water counts as well.
    a &= ~attributeWater;
    return a == 1 || a == 4 || a == 6 || a == 7 || a == 524 || a == 525 || a == 770 || a == 777;
}

} // namespace

bool unitBecomeSolidBlock(vqFieldUnit* u, vqFieldContext* context) {
    if ((u->flagId == 0 || unitIsFlagClear(u, context)) && context && context->cellW > 0 &&
        context->cellH > 0 && unitSnapToFloorWide(u, context)) {
        u->unitFlags |= unitFlagSolid;
        u->stateFlags |= unitStateBehaviour;
        u->cellMask &= ~unitCellNpc;
        writeBlock(u, context, 0);
        return true;
    }
    unitRemove(u, context);
    return false;
}

void unitClearSolidBlock(vqFieldUnit* u, vqFieldContext* context) {
    if (!(u->stateFlags & unitStateBehaviour) || !context || !(context->cellW > 0) || !(context->cellH > 0))
        return;
    // cellUnder is put back after the call, so clearing leaves the remembered tile unchanged
    // whatever the marking stores there.
    const int16_t kept = u->cellUnder;
    markUnitOnMap(u, context, uint16_t(kept), blockColumns(u, context), blockRows(u, context));
    u->cellUnder = kept;
}

// Each call takes one branch: a resting block tests its ground, a block with ground contact lands,
// any other block moves. A block that loses its ground therefore starts to move in the next call.
bool unitFallAsBlock(vqFieldUnit* u, vqFieldContext* context, float gravity, float limit) {
    if (u->act == unitActDying || !context || !(context->cellW > 0) || !(context->cellH > 0)) return false;
    const vqUnitMap* map = context->collisionLayer;
    bool landed = false;
    if (u->stateFlags & unitStateBehaviour) {
        bool ground = false;
        // Probes one pixel below the lower edge: y 104 with half height 8 gives 113, which is row
        // 7 on 16-pixel cells.
        const int32_t row = unitCellIndex(double(u->y) + u->mapHalfH + 1, context->cellH);
        const int32_t c0 = unitCellIndex(double(u->x) - u->mapHalfW, context->cellW);
        // One ground cell under any column is enough to hold the block, and without a map there is
        // none.
        for (int32_t c = c0; map && c < c0 + blockColumns(u, context) && !ground; ++c)
            ground = groundAttribute(map->attributeAt(c, row, 2));
        if (!ground) {
            // Must run before unitStateBehaviour is dropped, since unitClearSolidBlock returns at
            // once without that flag.
            unitClearSolidBlock(u, context);
            u->cellMask |= unitCellNpc;
            u->vy = 0;
            u->stateFlags &= ~unitStateBehaviour;
        }
    } else if ((u->contact & contactGround) && u->vy >= 0) {
        u->cellMask &= ~unitCellNpc;
        const vqFieldUnit* p = context->player;
        // While the player's act is unitActDying or beyond, the block covers one row less.
        writeBlock(u, context, p && p->act >= unitActDying ? 1 : 0);
        u->stateFlags |= unitStateBehaviour;
        // Tested before vy is zeroed, so a drop at speed 2 or less lands silently.
        if (u->vy > 2) unitMarkSound(context, seBlkLand);
        u->vy = 0;
        landed = true;
    } else {
        u->vy += gravity;
        if (u->vy > limit) u->vy = limit;
        u->y += u->vy;
    }
    unitCarryPlayer(u, context);
    return landed;
}

// The count starts at the unit's own cell: from row 5 with the first solid cell in row 8 it is 3,
// and 0 if the unit's cell is solid. With zeroWhenNone a 0 can also mean that nothing was found.
int32_t unitCellsToFloor(const vqFieldUnit* u, vqFieldContext* context, int32_t most, bool zeroWhenNone) {
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    if (!map || !(context->cellW > 0) || !(context->cellH > 0)) return zeroWhenNone ? 0 : most;
    const int32_t column = unitCellIndex(u->x, context->cellW), row = unitCellIndex(u->y, context->cellH);
    for (int32_t n = 0; n <= most; ++n)
        if (map->hitClass(column, row + n, 2, false)) return n;
    return zeroWhenNone ? 0 : most;
}
