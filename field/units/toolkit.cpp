/*
 * Gives unit behaviours their shared building blocks: movement and falling, snapping to the map,
 * crawling and tile walking, sprite frames, position tests, flags, requests and small text
 * parsers. The helpers keep no state of their own; progress lives in the unit (act, actTimer,
 * counter, the first part's frame fields), so a behaviour calls the same helper once per update
 * and often takes a true result as the cue to go on. Sounds and new units are only asked for,
 * through the context's outside interface and spawn queue. The map tests rely on the contact bits
 * already stored in the unit when the helper is called.
 */
#include "field/units/toolkit.h"

#include "engine/data/error.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "field/units/view_seam.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Null when the unit has no part array or one of no capacity; the frame helpers then do nothing
// and the sizes count as 0.
vqFieldUnitPart* firstPart(vqFieldUnit* unit) {
    return unit->parts && unit->partCapacity ? &unit->parts[0] : nullptr;
}
const vqFieldUnitPart* firstPart(const vqFieldUnit* unit) {
    return unit->parts && unit->partCapacity ? &unit->parts[0] : nullptr;
}
float frameWidth(const vqFieldUnit* unit) {
    return firstPart(unit) ? float(firstPart(unit)->frameW) : 0.0f;
}
float frameHeight(const vqFieldUnit* unit) {
    return firstPart(unit) ? float(firstPart(unit)->frameH) : 0.0f;
}

// Without a view the rectangle is empty and lies at the origin, so the screen tests still give an
// answer.
vqViewRect viewOf(vqFieldContext* context) {
    return context && context->view ? context->view->viewRect() : vqViewRect{0, 0, 0, 0};
}

vqUnitMap* mapOf(vqFieldContext* context) {
    return context ? context->collisionLayer : nullptr;
}

// Moves v one pixel toward goal, taking the goal when closer than one pixel; true when there.
bool stepToward(float& v, float goal) {
    const float d = goal - v;
    // From 10.4 toward 12 the first call gives 11.4, and the second takes 12 and returns true. A
    // distance of exactly 1 lands on the goal but still returns false; the next call reports the
    // arrival.
    if (std::fabs(d) < 1) {
        v = goal;
        return true;
    }
    v += d > 0 ? 1.0f : -1.0f;
    return false;
}

void showFrame(vqFieldUnit* unit, int32_t column, int32_t row) {
    if (vqFieldUnitPart* part = firstPart(unit)) {
        part->column = static_cast<uint8_t>(column);
        part->row = static_cast<uint8_t>(row);
    }
}

// The frame wait grows each call and the frame advances once it passes `wait` (every wait + 1
// calls); a negative wait freezes the frame.
bool frameDue(vqFieldUnitPart& part, int32_t wait) {
    if (wait < 0) return false;
    // With a wait of 2 the count passes 1 and 2, and the third call is due; a wait of 0 is due on
    // every call.
    if (++part.frameWait <= wait) return false;
    part.frameWait = 0;
    return true;
}

} // namespace

void unitMarkSound(vqFieldContext* context, int32_t slot) {
    if (context && context->outside) context->outside->markSound(slot);
}

bool unitQueueParticle(vqFieldContext* context, int32_t type, float x, float y, uint8_t param,
                       vqFieldUnit* parent, int32_t direction) {
    if (!context || !context->spawnQueue) return false;
    // Zeroed first, so the fields not set here reach the queue empty.
    vqSpawnRequest request{};
    request.kind = unitKindPtc;
    request.x = x;
    request.y = y;
    request.direction = direction;
    request.typeId = static_cast<uint16_t>(type);
    request.param = param;
    request.parent = parent;
    return context->spawnQueue->pushCopy(request);
}

// Movement and gravity.

void unitApplyVelocity(vqFieldUnit* unit) {
    // The halving applies to this movement only and leaves vx and vy as they are, so full speed
    // returns when hurtTimer runs out.
    const float f = (unit->stateFlags & unitStateHalfSpeedHurt) && unit->hurtTimer > 0 ? 0.5f : 1.0f;
    unit->x += unit->vx * f;
    unit->y += unit->vy * f;
    if (unit->kindFlags & unitKindFlagMovingOffset) unit->drawOffsetY += unit->auxSpeed * f;
}

// Changes speeds only; the caller moves the unit. The sign of `limit` picks the direction: a
// positive limit falls and rests on ground, while zero or less rises (with negative gravity) and
// rests against a ceiling. True means that the unit is resting.
bool unitBounceAndFall(vqFieldUnit* unit, vqFieldContext* context, float gravity, float limit,
                       uint8_t dustParam) {
    // Turns only a unit still heading into the wall. Without the speed test, a contact bit that
    // lingers after the bounce would turn it straight back. A speed of 2 becomes -1.
    if ((unit->vx < 0 && (unit->contact & contactLeft)) || (unit->vx > 0 && (unit->contact & contactRight))) {
        unit->vx *= -0.5f;
        if (unit->vx < 0) unit->direction = 0;
        if (unit->vx > 0) unit->direction = 1;
    }
    if (limit > 0) {
        if (unit->vy < 0 && (unit->contact & contactTop)) {
            unit->vy = 0;
            return false;
        }
        if (unit->vy > 0 && (unit->contact & contactGround)) {
            // Dust marks the moment of landing: no ground in the previous contact, not in water,
            // and a fall faster than 0.3. It appears at the lower edge of the map box.
            if (!(unit->contact & contactWater) && !(unit->prevContact & contactGround) && context &&
                unit->vy > 0.3f)
                unitQueueParticle(context, 5, unit->x, unit->y + unit->mapHalfH, dustParam);
            // A small downward speed is kept on purpose. With 0 the next call would fail the vy >
            // 0 test, add gravity and report the unit as falling although it still stands; 0.01 is
            // also too slow to raise dust again.
            unit->vy = 0.01f;
            return true;
        }
        unit->vy += gravity;
        if (unit->vy > limit) unit->vy = limit;
        return false;
    }
    bool result = false;
    if (unit->vy < 0 && (unit->contact & contactTop)) {
        // The mirror of the resting speed above: still negative, so the ceiling contact is
        // recognised on the next call.
        unit->vy = -0.1f;
        result = true;
    } else if (unit->vy > 0 && (unit->contact & contactGround)) {
        unit->vy = 0;
    } else {
        unit->vy += gravity;
    }
    // Here `limit` is the lowest speed allowed: with -2, a vy of -2.3 becomes -2.
    if (unit->vy < limit) unit->vy = limit;
    return result;
}

bool unitMoveToward(vqFieldUnit* unit, const vqFieldUnit* target, float dx, float dy) {
    unit->hurtTimer = 0;
    // Both steps are taken before they are combined; written inside the && the y step would be
    // left out until x had arrived.
    const bool atX = stepToward(unit->x, target->x + dx);
    const bool atY = stepToward(unit->y, target->y + dy);
    return atX && atY;
}

// Walks to a place in front of the target, `offset` pixels on the side it faces, and turns the
// unit to face it. A target without facing counts as facing right, and the unit's own direction is
// then kept.
bool unitApproachPlayer(vqFieldUnit* unit, float offset) {
    const vqFieldUnit* t = unit->target;
    if (!t) {
        errorSet("dstnmpc");
        return false;
    }
    const bool neutral = (t->drawFlags & unitDrawNoFacing) != 0;
    const float goal = neutral || t->direction != 0 ? t->x + offset : t->x - offset;
    // Worked out before the step, which may already put x on the goal.
    const bool toRight = goal > unit->x;
    const bool reached = stepToward(unit->x, goal);
    // One pixel down on each call presses the unit against the floor, so it follows lower ground
    // and its ground contact can be renewed.
    unit->y += 1;
    if (!neutral) unit->direction = t->direction == 0 ? 1 : 0;
    const bool blocked = toRight ? (unit->contact & contactRight) != 0 : (unit->contact & contactLeft) != 0;
    // A wall in the way counts as arrival, otherwise a blocked unit would walk forever; in both
    // cases it must also stand on ground.
    return (reached || blocked) && (unit->contact & contactGround);
}

// homeX and homeY serve as the offset from the parent, meant for direction 0. With homeX = 6 and
// the parent at x = 100 the unit sits at 106, or at 94 when the parent's direction is 1. If either
// unit has no facing, the offset is not mirrored and the direction stays.
void unitStickToParent(vqFieldUnit* unit) {
    const vqFieldUnit* parent = unit->parent;
    if (!parent) return;
    float ox = unit->homeX;
    if (!((unit->drawFlags | parent->drawFlags) & unitDrawNoFacing)) {
        unit->direction = parent->direction;
        if (unit->direction == 1) ox = -ox;
    }
    unit->x = parent->x + ox;
    unit->y = parent->y + unit->homeY;
}

bool unitFollowParent(vqFieldUnit* unit) {
    if (!unitAlive(unit->parent)) {
        // Cleared, so that later calls do not follow a pointer whose slot may hold another unit by
        // then.
        unit->parent = nullptr;
        return false;
    }
    unit->kindFlags |= unitKindFlagParentSerial;
    unit->serial = unit->parent->serial;
    return true;
}

namespace {

// Rows from the unit's own row down (or up); a unit far above or below starts just off the map.
int32_t startRow(const vqFieldUnit* unit, vqFieldContext* context, const vqUnitMap& map) {
    // The clamp bounds the scans below: a unit thousands of pixels above the map starts at row -2,
    // and one far below starts past the last row, where a downward scan ends at once.
    int32_t row = unitCellIndex(unit->y, context->cellH);
    if (row < -2) row = -2;
    if (row > map.usedRows() + 1) row = map.usedRows() + 1;
    return row;
}

} // namespace

namespace {

// The first row from the unit's own down with a hit in any of `columns` columns from `first`.
bool snapDown(vqFieldUnit* unit, vqFieldContext* context, int32_t first, int32_t columns) {
    const vqUnitMap* map = mapOf(context);
    if (!map) return false;
    const bool oneWay = (unit->unitFlags & unitFlagOneWayFloor) != 0;
    for (int32_t row = startRow(unit, context, *map); row < map->usedRows(); ++row) {
        for (int32_t c = first; c < first + columns; ++c) {
            if (map->hitClass(c, row, unit->cellMask, oneWay)) {
                // Puts the lower edge of the map box on the cell's top: row 10 of 16 pixels with a
                // half height of 8 gives y = 152. The scan begins in the unit's own row, so a unit
                // inside a wall cell is lifted onto it.
                unit->y = float(row) * context->cellH - unit->mapHalfH;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool unitSnapToFloor(vqFieldUnit* unit, vqFieldContext* context) {
    // The context is tested first because the cell width is read from it.
    return context && snapDown(unit, context, unitCellIndex(unit->x, context->cellW), 1);
}

bool unitSnapToFloorWide(vqFieldUnit* unit, vqFieldContext* context) {
    // Written as a negated comparison so that a NaN width is refused as well as zero.
    if (!context || !(context->cellW > 0)) return false;
    // Whole cells in the box width: a half width of 20 over 16-pixel cells gives 40 / 16, cut to
    // 2. A box narrower than one cell still tests one column.
    const int32_t columns = static_cast<int32_t>(2 * unit->mapHalfW / context->cellW);
    return snapDown(unit, context, unitCellIndex(double(unit->x) - unit->mapHalfW, context->cellW),
                    columns < 1 ? 1 : columns);
}

bool unitSnapToCeiling(vqFieldUnit* unit, vqFieldContext* context) {
    const vqUnitMap* map = mapOf(context);
    if (!map) return false;
    const bool oneWay = (unit->unitFlags & unitFlagOneWayFloor) != 0;
    const int32_t column = unitCellIndex(unit->x, context->cellW);
    for (int32_t row = startRow(unit, context, *map); row >= 0; --row) {
        if (map->hitClass(column, row, unit->cellMask, oneWay)) {
            // The underside of row r is the top of row r + 1, so with row 3, cells of 16 and a
            // half height of 8 the unit hangs at y = 72.
            unit->y = float(row + 1) * context->cellH + unit->mapHalfH;
            return true;
        }
    }
    return false;
}

namespace {

// The wall sides of a crawler: 0 left, 1 above, 2 right, 3 below.
constexpr int32_t crawlDx[4] = {-1, 0, 1, 0};
// Map rows grow downward, so the side above is row - 1.
constexpr int32_t crawlDy[4] = {0, -1, 0, 1};

// The direction of travel follows from the wall side: up along a left wall, right under a ceiling,
// down a right wall, left over a floor. `reversed` turns all four around.
void crawlVelocity(int32_t side, float speed, bool reversed, float& vx, float& vy) {
    static const float vxs[4] = {0, 1, 0, -1};
    static const float vys[4] = {-1, 0, 1, 0};
    const float s = reversed ? -speed : speed;
    vx = vxs[side & 3] * s;
    vy = vys[side & 3] * s;
}

} // namespace

// Runs in four acts: 0 finds a wall, 1 follows it, 2 goes on past an outer corner, 3 closes in on
// the new wall. childCount holds the wall side, and homeX and homeY hold the next velocity, so a
// crawler cannot use them for its home or a parent offset. The unit is moved here, so the caller
// must not apply the velocity again.
int32_t unitWallCrawl(vqFieldUnit* unit, vqFieldContext* context, float speed) {
    if (!context || !(context->cellW > 0) || !(context->cellH > 0)) return unit->childCount;
    const int32_t c = unitCellIndex(unit->x, context->cellW), r = unitCellIndex(unit->y, context->cellH);
    const bool reversed = unit->direction != 0;
    auto wallOn = [&](int32_t side) {
        return isCrawlWallCell(context, c + crawlDx[side & 3], r + crawlDy[side & 3], unit->cellMask);
    };
    // Turning into a wall ahead goes one side on, around an outer corner one side back.
    const int32_t innerTurn = reversed ? 3 : 1, outerTurn = reversed ? 1 : 3;
    // Sides wrap around modulo 4, so adding 3 is one side back. A crawler on the floor (3) moves
    // left, and a wall ahead makes its side (3 + 1) & 3 = 0, the left wall.
    const int32_t side = unit->childCount & 3;
    // Divides the two waits below; a zero or negative speed is replaced so that they stay
    // positive.
    const float s = speed > 0 ? speed : 1.0f;
    switch (unit->act) {
    case 0:
        // The first wall found wins, in the order left, above, right, below. With none found the
        // unit goes on to act 1 with the side and velocity it had.
        for (int32_t candidate = 0; candidate < 4; ++candidate) {
            if (wallOn(candidate)) {
                unit->childCount = static_cast<uint8_t>(candidate);
                crawlVelocity(candidate, speed, reversed, unit->vx, unit->vy);
                break;
            }
        }
        unit->act = 1;
        unit->counter = 0;
        break;
    case 1: {
        const bool vertical = (side & 1) == 0;
        const uint32_t stops = vertical ? (contactTop | contactGround) : (contactLeft | contactRight);
        const uint32_t markers =
            vertical ? (contactRail268 | contactRail269) : (contactRail270 | contactRail271);
        // A turn ahead is tested before the loss of the wall, so in a corner where both hold, the
        // inner turn wins.
        if (unit->contact & (stops | markers)) {
            const int32_t next = (side + innerTurn) & 3;
            unit->childCount = static_cast<uint8_t>(next);
            crawlVelocity(next, speed, reversed, unit->homeX, unit->homeY);
            unit->vx = unit->homeX;
            unit->vy = unit->homeY;
            // A marker may turn the unit where no wall runs beside it. Counter 1 then holds off
            // the outer corner test, which would otherwise turn it again on the next call; a turn
            // at a solid wall sets it back to 0.
            unit->counter = (unit->contact & stops) ? 0 : 1;
        } else if (!wallOn(side) && unit->counter == 0) {
            const int32_t next = (side + outerTurn) & 3;
            unit->childCount = static_cast<uint8_t>(next);
            crawlVelocity(next, speed, reversed, unit->homeX, unit->homeY);
            unit->act = 2;
            unit->actTimer = 0;
        }
        break;
    }
    case 2:
        // At speed 1 the eighth call turns, at speed 2 the fourth, so the distance covered stays
        // about the same.
        if (++unit->actTimer >= 8 / s) {
            unit->vx = unit->homeX;
            unit->vy = unit->homeY;
            unit->act = 3;
            unit->actTimer = 0;
        }
        break;
    case 3:
        if (++unit->actTimer >= 12 / s) {
            // The new side should be reached by now. If no wall is there, counter 1 makes the unit
            // go straight on instead of circling in the air.
            if (!wallOn(side)) unit->counter = 1;
            unit->act = 1;
            unit->actTimer = 0;
        }
        break;
    default:
        break;
    }
    // Applied in every act, so the old direction carries on during act 2 and the new one takes
    // over in the call that sets it.
    unit->x += unit->vx;
    unit->y += unit->vy;
    return unit->childCount;
}

// Moves the unit, and where it meets a turn-back marker or has left the map it sets the unit down
// further back along its line. True means that it was moved in this way, false that it only took
// its normal step.
bool unitWalkTiles(vqFieldUnit* unit, vqFieldContext* context, float aheadX, float aheadY) {
    unit->x += unit->vx;
    unit->y += unit->vy;
    const vqUnitMap* map = mapOf(context);
    if (!map) return false;
    const float cw = context->cellW, ch = context->cellH;
    if (!(cw > 0) || !(ch > 0)) return false;
    // Sideways speed takes precedence: with both speeds set, only the x boundary is tested.
    const bool horizontal = unit->vx != 0;
    if (!horizontal && unit->vy == 0) return false;
    // The test is exact, so the position has to land on multiples of the cell size. From an
    // aligned start a speed of 2 does so every 8 calls in a 16-pixel cell, whereas 3 does so only
    // every 16 calls.
    const bool onBoundary = horizontal ? std::fmod(unit->x, cw) == 0 : std::fmod(unit->y, ch) == 0;
    if (!onBoundary) return false;
    const int32_t columns = map->usedColumns(), rows = map->usedRows();
    const int32_t column = unitCellIndex(double(unit->x) + aheadX, cw);
    const int32_t row = unitCellIndex(double(unit->y) + aheadY, ch);
    uint16_t marker = 0;
    int32_t start = 0, step = 0;
    bool alongRow = true, skipStart = true;
    if (column > columns + 1) {
        marker = 514, start = columns - 1, step = -1, skipStart = false;
    } else if (column < -2) {
        marker = 513, start = 0, step = 1, skipStart = false;
    } else if (row > rows + 1) {
        marker = 516, start = rows - 1, step = -1, alongRow = false, skipStart = false;
    } else if (row < -2) {
        marker = 515, start = 0, step = 1, alongRow = false, skipStart = false;
    } else {
        // The water bit is dropped, so a marker under water works like a dry one. Each marker
        // answers to one direction of travel; a unit crossing it another way is not moved.
        const uint16_t a = map->attributeAt(column, row, unit->cellMask) & ~attributeWater;
        if ((a == 514 || a == 269) && unit->vx > 0)
            start = column, step = -1;
        else if ((a == 513 || a == 268) && unit->vx < 0)
            start = column, step = 1;
        else if ((a == 516 || a == 271) && unit->vy > 0)
            start = row, step = -1, alongRow = false;
        else if ((a == 515 || a == 270) && unit->vy < 0)
            start = row, step = 1, alongRow = false;
        else
            return false;
        marker = a;
    }
    const int32_t used = alongRow ? columns : rows;
    // The scan looks for the marker's own value, so it must step off the marker it started from or
    // it would end there at once. A scan from the map's edge has no such cell and tests its first
    // one.
    int32_t i = skipStart ? start + step : start;
    for (;;) {
        if (i < 0 || i >= used) {
            i += 3 * step;
            break;
        }
        const uint16_t a = (alongRow ? map->attributeAt(i, row, unit->cellMask)
                                     : map->attributeAt(column, i, unit->cellMask)) &
                           ~attributeWater;
        if (a == marker || a == 1) break;
        i += step;
    }
    // Only the axis of travel changes, and the new position is again a cell boundary.
    if (alongRow)
        unit->x = float(i) * cw;
    else
        unit->y = float(i) * ch;
    return true;
}

bool unitRemoveIfBelowMap(vqFieldUnit* unit, vqFieldContext* context) {
    const vqUnitMap* map = mapOf(context);
    // Without a map the bottom is 0. The full frame height is subtracted, not half, so the sprite
    // is well out of sight before the unit goes.
    const float bottom = map ? map->pixelHeight() : 0;
    if (!(unit->y - frameHeight(unit) > bottom)) return false;
    unitRemove(unit, context);
    return true;
}

// Animation.

void unitResetAnimation(vqFieldUnit* unit) {
    if (vqFieldUnitPart* part = firstPart(unit)) part->frame = part->frameWait = part->cycle = 0;
}

// Holds the first frame of `row` and moves to the next act on the n-th call: with n = 3 the
// results are false, false, true. actTimer must be 0 at the start, and is handed on as 0 to the
// next act.
bool unitWaitFrames(vqFieldUnit* unit, int32_t n, int32_t row) {
    unitResetAnimation(unit);
    showFrame(unit, 0, row);
    if (++unit->actTimer < n) return false;
    ++unit->act;
    unit->actTimer = 0;
    unit->actStep = 0;
    return true;
}

// Modes 1 and 2 run forward or backward and hold at the end, 3 and 4 loop, 5 runs once, 6 and 7
// swing over three frames, and 8 and 9 are 1 and 2 along columns instead of rows. Only mode 5
// returns true. The frame is kept between calls, so a new animation should start from
// unitResetAnimation or mode 0.
bool unitAnimate(vqFieldUnit* unit, int32_t mode, int32_t column, int32_t row, int32_t count, int32_t wait) {
    vqFieldUnitPart* part = firstPart(unit);
    if (!part) return false;
    if (count < 1) count = 1;
    static const uint8_t pingPong[4] = {0, 1, 0, 2};
    static const uint8_t rocking[4] = {0, 1, 2, 1};
    bool result = false;
    switch (mode) {
    case 0:
        part->frame = part->frameWait = part->cycle = 0;
        break;
    case 1:
    case 8:
        if (frameDue(*part, wait) && part->frame + 1 < count) ++part->frame;
        break;
    case 2:
    case 9:
        if (frameDue(*part, wait) && part->frame > 0) --part->frame;
        break;
    case 3:
        if (frameDue(*part, wait))
            part->frame = static_cast<uint8_t>(part->frame + 1 >= count ? 0 : part->frame + 1);
        break;
    case 4:
        // From frame 0 it wraps to count - 1; a frame beyond `count`, left over from a longer
        // animation, is brought back the same way.
        if (frameDue(*part, wait))
            part->frame =
                static_cast<uint8_t>(part->frame == 0 || part->frame > count ? count - 1 : part->frame - 1);
        break;
    case 5:
        // Runs to `count`, one past the last frame, and stays there returning true until it is
        // reset. The row shown then is row + count, so the caller should act on the first true.
        if (part->frame < count && frameDue(*part, wait)) ++part->frame;
        result = part->frame >= count;
        break;
    case 6:
    case 7:
        // `cycle` counts four beats and the table gives the frame: 0, 1, 0, 2 for mode 6 and 0, 1,
        // 2, 1 for mode 7. `count` plays no part here.
        if (frameDue(*part, wait)) part->cycle = static_cast<uint8_t>((part->cycle + 1) & 3);
        part->frame = (mode == 6 ? pingPong : rocking)[part->cycle & 3];
        break;
    default:
        break;
    }
    if (mode == 8 || mode == 9)
        showFrame(unit, column + part->frame, row);
    else
        showFrame(unit, column, row + part->frame);
    return result;
}

void unitAnimatePingPong4(vqFieldUnit* unit, int32_t wait) {
    unitAnimate(unit, 6, 0, 0, 3, wait);
}

// From a reset part, with count 4 and wait 1 the frame advances on every second call and the unit
// is removed on the eighth. After a true result the caller must leave the unit alone. A negative
// wait freezes the frame, so the removal is not reached.
bool unitAnimateThenRemove(vqFieldUnit* unit, vqFieldContext* context, int32_t column, int32_t row,
                           int32_t count, int32_t wait) {
    vqFieldUnitPart* part = firstPart(unit);
    if (!part) return false;
    if (frameDue(*part, wait)) ++part->frame;
    showFrame(unit, column, row + part->frame);
    if (part->frame < count) return false;
    unitRemove(unit, context);
    return true;
}

bool unitAnimateThenRemoveRow0(vqFieldUnit* unit, vqFieldContext* context, int32_t count, int32_t wait) {
    return unitAnimateThenRemove(unit, context, 0, 0, count, wait);
}

// The shift adds to the sheet position and stays, so it belongs in a one-time step; called on each
// update it would wander across the sheet.
void unitShiftSprite(vqFieldUnit* unit, int32_t columns, int32_t rows) {
    if (vqFieldUnitPart* part = firstPart(unit)) {
        part->sheetX = static_cast<int16_t>(part->sheetX + columns * part->frameW);
        part->sheetY = static_cast<int16_t>(part->sheetY + rows * part->frameH);
    }
}

// Tests.

bool isUnitOffScreen(const vqFieldUnit* unit, vqFieldContext* context, float fx, float fy) {
    // fx and fy widen the view by that many cells. A sprite just touching the edge still counts as
    // on screen. The context must not be null here, although the view may be missing.
    const vqViewRect v = viewOf(context);
    const float hw = frameWidth(unit) / 2 + context->cellW * fx,
                hh = frameHeight(unit) / 2 + context->cellH * fy;
    return unit->x + hw < v.left || unit->x - hw > v.right() || unit->y + hh < v.top ||
           unit->y - hh > v.bottom();
}

// Asks only about the edge the unit is heading for, so one that starts outside and flies in is not
// reported, nor is one at rest.
bool isUnitMovingOffScreen(const vqFieldUnit* unit, vqFieldContext* context) {
    const vqViewRect v = viewOf(context);
    const float hw = frameWidth(unit) / 2, hh = frameHeight(unit) / 2;
    return (unit->vx < 0 && unit->x + hw < v.left - 16) || (unit->vx > 0 && unit->x - hw > v.right() + 16) ||
           (unit->vy < 0 && unit->y + hh < v.top - 16) || (unit->vy > 0 && unit->y - hh > v.bottom() + 16);
}

// Meant for a waiting act: each call that finds the unit within a cell of the view also moves the
// act on, so calling it afterwards would skip acts.
bool unitActivateOnScreen(vqFieldUnit* unit, vqFieldContext* context) {
    const vqViewRect v = viewOf(context);
    const float hw = frameWidth(unit) / 2 + context->cellW, hh = frameHeight(unit) / 2 + context->cellH;
    if (!(unit->x - hw < v.right() && unit->x + hw > v.left && unit->y - hh < v.bottom() &&
          unit->y + hh > v.top))
        return false;
    unit->unitFlags |= unitFlagActive;
    ++unit->act;
    unit->actTimer = 0;
    unit->actStep = 0;
    return true;
}

// The top is left out, so a unit thrown high above the map can come down again; isUnitOffMap adds
// that edge, with 64 pixels to spare.
bool isUnitOffMapSides(const vqFieldUnit* unit, vqFieldContext* context) {
    const vqUnitMap* map = mapOf(context);
    const float w = map ? map->pixelWidth() : 0, h = map ? map->pixelHeight() : 0;
    const float fw = frameWidth(unit), fh = frameHeight(unit);
    return unit->x < -fw || unit->x > w + fw || unit->y > h + fh;
}

bool isUnitOffMap(const vqFieldUnit* unit, vqFieldContext* context) {
    return isUnitOffMapSides(unit, context) || unit->y < -(frameHeight(unit) + 64);
}

// The distances are in cells, with `ahead` on the side the unit faces. At x = 100 facing right
// with ahead 5 and cells of 16, the area reaches to x = 180. Only the player's centre is tested,
// edges included.
bool unitDetectPlayer(const vqFieldUnit* unit, vqFieldContext* context, float ahead, float up, float behind,
                      float down) {
    const vqFieldUnit* p = context ? context->player : nullptr;
    if (!p) return false;
    const float cw = context->cellW, ch = context->cellH;
    const float left = unit->direction != 1 ? unit->x - ahead * cw : unit->x - behind * cw;
    const float right = unit->direction != 1 ? unit->x + behind * cw : unit->x + ahead * cw;
    return p->x >= left && p->x <= right && p->y >= unit->y - up * ch && p->y <= unit->y + down * ch;
}

uint16_t readUnitMapCell(const vqFieldUnit* unit, vqFieldContext* context, int32_t dx, int32_t dy) {
    const vqUnitMap* map = mapOf(context);
    if (!map) return 0;
    // dx counts forward: it is negated for direction 0, so 1 means the cell in front whichever way
    // the unit faces.
    const int32_t column = unitTruncate(unit->x / context->cellW) + (unit->direction == 0 ? -dx : dx);
    const int32_t row = unitTruncate(unit->y / context->cellH) + dy;
    return map->attributeAt(column, row, unit->cellMask);
}

bool isCrawlWallCell(vqFieldContext* context, int32_t column, int32_t row, uint8_t mask) {
    const vqUnitMap* map = mapOf(context);
    if (!map) return false;
    const uint16_t a = map->attributeAt(column, row, mask) & ~attributeWater;
    return a == 1 || a == 4 || a == 6 || a == 524 || a == 525 || a == 777 || (a >= 780 && a <= 783);
}

// Map writes.

bool markUnitOnMap(vqFieldUnit* unit, vqFieldContext* context, uint16_t tile, int32_t columns, int32_t rows) {
    vqUnitMap* map = mapOf(context);
    if (!map || map->empty() || !(context->cellW > 0) || !(context->cellH > 0)) {
        unit->cellUnder = 0;
        return false;
    }
    const float cw = context->cellW, ch = context->cellH;
    // Centres the block on the unit: two columns of 16 pixels at x = 32 start at 32 - 8 = 24,
    // column 1, and so cover columns 1 and 2.
    const int32_t c0 = unitCellIndex(double(unit->x) - (columns - 1) * double(cw) / 2, cw);
    const int32_t r0 = unitCellIndex(double(unit->y) - (rows - 1) * double(ch) / 2, ch);
    uint16_t under = 0;
    map->tileAt(c0, r0, true, under);
    // Remembers the tile at the block's first cell alone, even when the block covers more.
    unit->cellUnder = static_cast<int16_t>(under);
    // Only the part of the block inside the map is visited.
    const int32_t cBegin = c0 < 0 ? 0 : c0, rBegin = r0 < 0 ? 0 : r0;
    // Added in 64 bits so that a far column plus the block size cannot overflow before it is cut
    // to the map.
    const int64_t cEnd = std::min<int64_t>(int64_t(c0) + columns, map->usedColumns());
    const int64_t rEnd = std::min<int64_t>(int64_t(r0) + rows, map->usedRows());
    for (int32_t r = rBegin; r < rEnd; ++r)
        for (int32_t c = cBegin; c < cEnd; ++c) map->setTile(c, r, tile);
    return true;
}

// Flags tied to a unit.

bool unitTestFlag(const vqFieldUnit* unit, vqFieldContext* context) {
    // The id's range picks the store: 0 is never set, 1 counts as set, 2 to 31 are bits of the
    // current room, and 32 and up are user flags. A negative id records an error and reads as not
    // set.
    const int32_t id = unit->flagId;
    vqUnitOutside* outside = context ? context->outside : nullptr;
    if (id == 0) return false;
    if (id == 1) return true;
    if (id < 0) {
        const char* room = outside ? outside->roomName() : nullptr;
        errorSet("rmbt:%s", room ? room : "");
        return false;
    }
    if (!outside) return false;
    if (id >= 32) return outside->userFlag(id);
    return outside->roomName() && outside->roomBit(id);
}

bool unitSetFlag(const vqFieldUnit* unit, vqFieldContext* context) {
    const int32_t id = unit->flagId;
    vqUnitOutside* outside = context ? context->outside : nullptr;
    if (id < 0 || !outside) return false;
    if (id >= 32) {
        outside->setUserFlag(id);
        return true;
    }
    const char* room = outside->roomName();
    if (!room) return false;
    // Ids 0 and 1 have fixed answers, so nothing is stored for them, yet the call still succeeds
    // when there is a room.
    if (id >= 2) {
        outside->setRoomBit(id);
        char line[64];
        std::snprintf(line, sizeof line, "rmbt:%s[%d]%c", room, id, '+');
        outside->screenLog(line);
    }
    return true;
}

bool unitIsFlagClear(const vqFieldUnit* unit, vqFieldContext* context) {
    // A unit without a flag (id 0) is neither set nor clear, so both this and unitTestFlag return
    // false for it.
    return unit->flagId != 0 && !unitTestFlag(unit, context);
}

// Sound and particle requests.

void unitPlaySoundIfNear(const vqFieldUnit* unit, vqFieldContext* context, int32_t slot) {
    const vqViewRect v = viewOf(context);
    // The sound is still marked for units up to three cells outside the view.
    const float mx = 3 * context->cellW, my = 3 * context->cellH;
    if (unit->x >= v.left - mx && unit->x <= v.right() + mx && unit->y >= v.top - my &&
        unit->y <= v.bottom() + my)
        unitMarkSound(context, slot);
}

void requestCornerParticlesTop(const vqFieldUnit* unit, vqFieldContext* context) {
    unitMarkSound(context, seDestroy2);
    unitQueueParticle(context, 8, unit->x - unit->mapHalfW, unit->y - unit->mapHalfH, 120);
    unitQueueParticle(context, 8, unit->x + unit->mapHalfW, unit->y - unit->mapHalfH, 8);
}

void requestCornerParticlesBottom(const vqFieldUnit* unit, vqFieldContext* context) {
    unitMarkSound(context, seMpcLand);
    unitQueueParticle(context, 8, unit->x - unit->mapHalfW, unit->y + unit->mapHalfH, 136);
    unitQueueParticle(context, 8, unit->x + unit->mapHalfW, unit->y + unit->mapHalfH, 248);
}

void unitShootThreeWay(const vqFieldUnit* unit, vqFieldContext* context, float yOffset, int32_t typeId) {
    if (!context || !context->outside || !context->spawnQueue) return;
    // Drawn after the checks, so a call that cannot spawn does not advance the shared random
    // sequence.
    const int32_t g = context->outside->gameRand().next(72);
    const int32_t base = unit->auxSpeed > 0 ? 224 : (unit->auxSpeed < 0 ? 160 : 192);
    const int32_t directions[3] = {0, 2, 1};
    // One draw gives three values 24 apart, so the shots stay evenly spread: with base 192 and g =
    // 60 they are 216, 168 and 192. Sums above 255 wrap in the 8-bit param, so 258 is sent as 2.
    const int32_t params[3] = {base + g - 36, base + (g + 24) % 72 - 36, base + (g + 48) % 72 - 36};
    for (int i = 0; i < 3; ++i) {
        vqSpawnRequest request{};
        request.kind = unitKindNpc;
        request.x = unit->x;
        request.y = unit->y + yOffset;
        request.direction = directions[i];
        request.typeId = static_cast<uint16_t>(typeId);
        request.param = static_cast<uint8_t>(params[i]);
        context->spawnQueue->pushCopy(request);
    }
}

// The wait drawn is counted down from the same call on, so a wait of 3 gives the next sparkle
// three calls later.
void unitSparkle(vqFieldUnit* unit, vqFieldContext* context) {
    if (unit->sparkleWait == 0 && context && context->outside) {
        znRand16& rand = context->outside->gameRand();
        const int32_t w = frameWidth(unit) >= 1 ? int32_t(frameWidth(unit)) : 1;
        const int32_t h = frameHeight(unit) >= 1 ? int32_t(frameHeight(unit)) : 1;
        // The draws come in a fixed order, wait, x, y, each in its own statement; swapping them
        // would change what the same seed produces.
        unit->sparkleWait = static_cast<uint8_t>(rand.next(5) + 1);
        unitMarkSound(context, seDestroy1);
        const float x = unit->x - float(w) / 2 + float(rand.next(w));
        const float y = unit->y - float(h) / 2 + float(rand.next(h));
        unitQueueParticle(context, 10, x, y);
    }
    if (unit->sparkleWait) --unit->sparkleWait;
}

void unitHideUnlessDebug(vqFieldUnit* unit, vqFieldContext* context, int32_t column) {
    if (!(context && context->outside && context->outside->debugSwitch(debugShowInfo))) {
        unit->drawFlags |= unitDrawHidden;
        return;
    }
    unit->drawFlags &= ~unitDrawHidden;
    unitResetAnimation(unit);
    if (vqFieldUnitPart* part = firstPart(unit)) part->column = static_cast<uint8_t>(column);
}

// Parsers.

bool parseSmallInt(const char* text, int32_t& value, int32_t& length) {
    if (!text) return false;
    int32_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) ++i;
    int32_t n = 0, digits = 0;
    // Stops after four digits, which keeps the value within 9999 either way. "12345" gives 1234
    // with length 4 and leaves the 5 to the caller.
    while (digits < 4 && text[i] >= '0' && text[i] <= '9') {
        n = n * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    value = negative ? -n : n;
    length = i;
    return true;
}

// The first null pointer ends the list, so a caller wanting two numbers passes two: "3,-4" gives 3
// and -4. Text after the last number is ignored, and on failure the numbers already read stay
// written.
bool parseIntList(const char* text, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    if (!text || !text[0] || !a) return false;
    int32_t* outs[4] = {a, b, c, d};
    const char* p = text;
    for (int i = 0; i < 4 && outs[i]; ++i) {
        if (i > 0) {
            if (*p != ',') return false;
            ++p;
        }
        int32_t length = 0;
        if (!parseSmallInt(p, *outs[i], length)) return false;
        p += length;
    }
    return true;
}

// Reads a text such as "fltr0[.0.5.A.9]" into 0, 0.5, 1 and 0.9, where A stands for a full 1. A
// null or empty text is accepted as four zeros. The fifth character may be anything.
bool parseFilterSpec(const char* text, float (&tenths)[4]) {
    float read[4] = {0, 0, 0, 0};
    if (text && text[0]) {
        if (std::strlen(text) != 15 || std::strncmp(text, "fltr", 4) != 0 || text[5] != '[' ||
            text[14] != ']')
            return false;
        for (int i = 0; i < 4; ++i) {
            const char dot = text[6 + 2 * i], v = text[7 + 2 * i];
            if (dot != '.') return false;
            if (v >= '0' && v <= '9')
                read[i] = float(v - '0') * 0.1f;
            else if (v == 'A')
                read[i] = 1.0f;
            else
                return false;
        }
    }
    // Copied only once everything has parsed, so a refused text leaves the caller's values as they
    // were.
    for (int i = 0; i < 4; ++i) tenths[i] = read[i];
    return true;
}
