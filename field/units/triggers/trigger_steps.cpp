/*
 * Shared steps for units that start room events. The started bit holds a touch event back: arming
 * sets it while the unit's flag is clear and otherwise leaves it to the touch test. Spanning walks
 * the collision layer cell by cell from the unit, then resizes and recentres its box on the free
 * run it found.
 */
#include "field/units/triggers/trigger_steps.h"

#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/toolkit.h"
#include "field/units/unit.h"
#include "field/units/unit_math.h"

#include <cstdio>

namespace {

// Solid for a span: the plain wall, with or without water.
// A box half size kept in its 16 bits.
int16_t halfSize(float half) {
    // Converting a float beyond the 16-bit range is undefined, so a longer span is capped here;
    // unitSpanToWalls still returns the uncapped half.
    return int16_t(half < 32767 ? half : 32767);
}

bool spanWall(const vqUnitMap& map, int32_t column, int32_t row) {
    const uint16_t a = map.attributeAt(column, row, 0);
    return a == 1 || a == 1025;
}

} // namespace

void unitMarkerVisibility(vqFieldUnit* unit, vqFieldContext* context) {
    unitHideUnlessDebug(unit, context, 0);
}

void unitArmTouchEvent(vqFieldUnit* unit, vqFieldContext* context) {
    if (unit->flagId && !unitTestFlag(unit, context))
        unit->interaction |= unitInteractStarted;
    else if (unitAlive(unit))
        unitTouchesPlayer(unit, context);
    unitMarkerVisibility(unit, context);
}

float unitSpanToWalls(vqFieldUnit* unit, vqFieldContext* context, bool vertical) {
    unit->drawFlags |= unitDrawNoFacing;
    unit->cellMask &= ~unitCellNpc;
    unit->interaction |= unitInteractStarted | unitInteractTouchEvent;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // Cells under one pixel would truncate to a zero divisor below. The unit keeps its position
    // and box here, but its interaction bits are already set.
    if (!map || !(context->cellW >= 1) || !(context->cellH >= 1)) return 0;
    const float cw = context->cellW, ch = context->cellH;
    const int32_t column = unitTruncate(unit->x) / int32_t(cw), row = unitTruncate(unit->y) / int32_t(ch);
    const int32_t rows = map->usedRows(), columns = map->usedColumns();
    if (vertical) {
        // Rows past the map read its edge row: a run of them is skipped in one go.
        int32_t upper = row - 1;
        if (upper >= rows && !spanWall(*map, column, rows - 1)) upper = rows - 1;
        while (upper > -10 && !spanWall(*map, column, upper)) --upper;
        int32_t lower = row + 1;
        if (lower < 0 && !spanWall(*map, column, 0)) lower = 0;
        const int32_t last = rows + 10;
        while (lower < last && !spanWall(*map, column, lower)) ++lower;
        // With walls on rows 2 and 6 and 16-pixel cells, three rows are free: half is 24 and the
        // centre 72.
        const float half = float(int64_t(lower) - upper - 1) * ch / 2;
        unit->boxHalfH = halfSize(half);
        unit->y = float(int64_t(upper) + lower) * ch / 2 + ch / 2;
        return half;
    }
    int64_t d = 1;
    int32_t c = column - 1;
    if (c >= columns && !spanWall(*map, columns - 1, row)) {
        // The skipped columns still count towards the width: from column 20 of a 10-column map, c
        // drops from 19 to 9 and d becomes 11.
        d += int64_t(c) - (columns - 1);
        c = columns - 1;
    }
    for (; c >= -10 && !spanWall(*map, c, row); --c) ++d;
    const float half = cw * float(d) / 2;
    unit->boxHalfW = halfSize(half);
    // The right edge stays on the unit's own cell, so the centre moves left by half of the added
    // cells.
    unit->x -= cw * float(d - 1) / 2;
    return half;
}

void prefixUnitName(vqFieldUnit* unit, const char* prefix) {
    // The old name is also an input, so the result is built apart from it; snprintf must not write
    // over its own source.
    char name[unitNameSize];
    std::snprintf(name, sizeof name, "%s%s", prefix ? prefix : "", unit->name);
    copyUnitName(unit->name, name);
}

void unitSetPendingEvent(vqFieldUnit* unit, vqFieldContext* context) {
    if (!context) return;
    context->pendingEventUnit = unit;
    // The slot may be freed and reused before the field step starts the event.
    copyUnitName(context->pendingEventName, unit->name);
}

bool unitMarkerInit(vqFieldUnit* unit, vqFieldContext* context) {
    unitMarkerVisibility(unit, context);
    return true;
}

bool unitFlagAllows(const vqFieldUnit* unit, vqFieldContext* context) {
    return unit->flagId == 0 || unitTestFlag(unit, context);
}
