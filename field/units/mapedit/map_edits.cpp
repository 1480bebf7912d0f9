/*
 * Rewrites tile words in the map layers for units, taking the cell from the unit's position.
 * Progress between calls lives in the unit. A line grows and shrinks by moving the unit one cell
 * per call, and cellUnder must hold the spawn tile before the first. A chain spreads through spawn
 * requests, whose units come back to the same function. A layer block saves its start tile in
 * cellUnder when written, so a restore has to follow a write.
 */
#include "field/units/mapedit/map_edits.h"

#include "engine/data/error.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/toolkit.h"
#include "field/units/unit.h"
#include "field/units/unit_list.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t chainBlockType = 34;
constexpr int32_t particleSmallExplosion = 9;

vqUnitMap* layerZero(vqFieldContext* context) {
    // The negated comparisons also refuse a NaN cell size; the divisions in cellOf rely on this
    // check.
    if (!context || !context->collisionLayer || !(context->cellW > 0) || !(context->cellH > 0))
        return nullptr;
    return context->collisionLayer;
}

// The unit's cell, truncated toward zero; far positions saturate.
int32_t cellIndex(float v, float size) {
    const double c = std::trunc(double(v) / size);
    // NaN fails this comparison too, so it never reaches the integer cast, which is undefined for
    // it.
    if (!(c > -1e9)) return -1000000000;
    if (c > 1e9) return 1000000000;
    return int32_t(c);
}

bool cellOf(const vqFieldUnit* unit, vqFieldContext* context, int32_t& column, int32_t& row) {
    if (!layerZero(context)) return false;
    column = cellIndex(unit->x, context->cellW);
    row = cellIndex(unit->y, context->cellH);
    return true;
}

// Connections of a chain tile in the order left, up, right, down.
constexpr int32_t chainDx[4] = {-1, 0, 1, 0}, chainDy[4] = {0, -1, 0, 1};

// An attribute outside 256..262 counts as open on every side, so a neighbour must pass isChainTile
// first. With the water bit, 1281 reads as 257: left and right.
bool chainConnects(uint16_t attribute, int32_t side) {
    static const bool sides[7][4] = {
        {true, true, true, true},   // 256
        {true, false, true, false}, // 257
        {false, true, false, true}, // 258
        {true, true, false, false}, // 259
        {false, true, true, false}, // 260
        {false, false, true, true}, // 261
        {true, false, false, true}, // 262
    };
    const uint16_t a = attribute & ~attributeWater;
    if (a < 256 || a > 262) return true;
    return sides[a - 256][side];
}

bool isChainTile(uint16_t attribute) {
    const uint16_t a = attribute & ~attributeWater;
    return a >= 256 && a <= 262;
}

} // namespace

bool unitExtendTileLine(vqFieldUnit* unit, vqFieldContext* context) {
    vqUnitMap* map = layerZero(context);
    if (!map) return false;
    switch (unit->name[0]) {
    case 'L':
        unit->vx = -context->cellW;
        break;
    case 'R':
        unit->vx = context->cellW;
        break;
    case 'U':
        unit->vy = -context->cellH;
        break;
    default:
        unit->vy = context->cellH;
        break;
    }
    int32_t column = 0, row = 0;
    cellOf(unit, context, column, row);
    uint16_t tile = 0;
    if (map->tileAt(column, row, false, tile) && tile == uint16_t(unit->cellUnder)) {
        map->setTile(column, row, unit->param);
        unit->x += unit->vx;
        unit->y += unit->vy;
        return true;
    }
    // Back onto the last cell written: with cells 16 wide, a line blocked at x 88 ends at 72.
    unit->x -= unit->vx;
    unit->y -= unit->vy;
    return false;
}

bool unitRetractTileLine(vqFieldUnit* unit, vqFieldContext* context, bool& restored) {
    restored = false;
    vqUnitMap* map = layerZero(context);
    if (!map) return false;
    int32_t column = 0, row = 0;
    cellOf(unit, context, column, row);
    uint16_t tile = 0;
    if (map->tileAt(column, row, false, tile) && tile != uint16_t(unit->cellUnder)) {
        // The whole word: a spawn tile off row 0 of the image keeps its row.
        map->setTile(column, row, uint16_t(unit->cellUnder));
        restored = true;
    }
    // Tested after the restore above, so the home cell gets its tile back in the very call that
    // returns false. The comparison is exact: steps out and back must cancel out.
    if (unit->x == unit->homeX && unit->y == unit->homeY) return false;
    if (unit->x < unit->homeX) unit->vx = context->cellW;
    if (unit->x > unit->homeX) unit->vx = -context->cellW;
    if (unit->y < unit->homeY) unit->vy = context->cellH;
    if (unit->y > unit->homeY) unit->vy = -context->cellH;
    unit->x += unit->vx;
    unit->y += unit->vy;
    return true;
}

bool unitEatCells(vqFieldUnit* unit, vqFieldContext* context) {
    int32_t w = 0, h = 0, length = 0, length2 = 0;
    if (!parseSmallInt(unit->name, w, length) || unit->name[length] != ',' ||
        !parseSmallInt(unit->name + length + 1, h, length2)) {
        errorSet("eatr");
        return false;
    }
    vqUnitMap* map = layerZero(context);
    int32_t column = 0, row = 0;
    // Only a malformed name fails; without a layer or with an empty block there is simply nothing
    // to clear.
    if (!map || !cellOf(unit, context, column, row) || w <= 0 || h <= 0) return true;
    // Clipped to the map first, so a huge block visits only the cells that exist.
    const int64_t c0 = std::max<int64_t>(column, 0), r0 = std::max<int64_t>(row, 0);
    // Summed in 64 bits so that a huge w cannot overflow. Column 1 with w 9999 on 3 columns visits
    // columns 1 and 2; column -2 with w 3 visits only column 0.
    const int64_t c1 = std::min<int64_t>(int64_t(column) + w, map->usedColumns());
    const int64_t r1 = std::min<int64_t>(int64_t(row) + h, map->usedRows());
    for (int64_t r = r0; r < r1; ++r)
        for (int64_t c = c0; c < c1; ++c) map->setTile(int32_t(c), int32_t(r), 0);
    return true;
}

bool unitSpreadChainBlock(vqFieldUnit* unit, vqFieldContext* context, bool broken) {
    vqUnitMap* map = layerZero(context);
    int32_t column = 0, row = 0;
    if (map && cellOf(unit, context, column, row)) {
        const uint16_t a = map->attributeAt(column, row, unit->cellMask);
        for (int32_t side = 0; side < 4; ++side) {
            if (!chainConnects(a, side)) continue;
            const int32_t c = column + chainDx[side], r = row + chainDy[side];
            // Off the map there is nothing to connect to (the edge cell would be its own neighbour).
            if (c < 0 || r < 0 || c >= map->usedColumns() || r >= map->usedRows()) continue;
            const uint16_t b = map->attributeAt(c, r, 0);
            // Sides are ordered so that side + 2 is the opposite one: going right (2) needs the
            // neighbour's left (0) open. A 257 therefore does not link to a 258 on its right.
            if (!isChainTile(b) || !chainConnects(b, (side + 2) % 4)) continue;
            vqSpawnRequest request{};
            request.kind = unitKindNpc;
            request.typeId = chainBlockType;
            // The centre of the neighbour's cell: column 3 at width 16 gives 56.
            request.x = float(c * int32_t(context->cellW) + int32_t(context->cellW) / 2);
            request.y = float(r * int32_t(context->cellH) + int32_t(context->cellH) / 2);
            request.param = broken ? 1 : 2;
            if (context->spawnQueue) context->spawnQueue->pushCopy(request);
        }
        if (broken) {
            unitQueueParticle(context, particleSmallExplosion, unit->x, unit->y);
            unitMarkSound(context, seDestroy1);
        }
        // Written after the loop, once the links are queued. The chain tile is then gone, so a
        // neighbour breaking later does not link back here.
        map->setTile(column, row, (a & attributeWater) ? 1 : 0);
    }
    unitRemove(unit, context);
    return true;
}

bool unitWriteLayerCells(vqFieldUnit* unit, vqFieldContext* context, bool restore) {
    int32_t layer = 0, value = 0, w = 0, h = 0;
    if (!parseIntList(unit->name, &layer, &value, &w, &h)) return false;
    if (layer < 0 || layer > 2) {
        errorSet("mly:%d", layer);
        return false;
    }
    vqUnitMap* target = !context     ? nullptr
                        : layer == 0 ? context->collisionLayer
                                     : context->sceneryLayers[layer - 1];
    // At least 1, not just above 0: a size of 0.5 would truncate to 0 and the integer divisions
    // below would divide by zero.
    if (!target || !(context->cellW >= 1) || !(context->cellH >= 1)) return false;
    const int32_t column = int32_t(unit->x) / int32_t(context->cellW);
    const int32_t row = int32_t(unit->y) / int32_t(context->cellH);
    uint16_t first = 0;
    if (restore) {
        first = uint16_t(unit->cellUnder);
    } else {
        // Read before fillTiles overwrites it. Only this one word is kept, so a restore lays
        // consecutive tiles from it.
        uint16_t kept = 0;
        target->tileAt(column, row, true, kept);
        unit->cellUnder = int16_t(kept);
        // Decimal digits name row and column: 305 is row 3, column 5, the word 0x305.
        first = uint16_t((value / 100) * 256 + value % 100);
    }
    target->fillTiles(column, row, first, w, h);
    return true;
}
