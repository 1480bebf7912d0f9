/*
 * Resolves where units meet: it finds overlaps, answers them with contact bits and pushes units
 * out of the map, out of other units and out of solid targets. A pass copies a unit's position
 * into a working pair, lets each obstacle move that pair, then reports the result through a
 * vqPushOut record, or for unitPushApart through a plain message. Map cells go through a table
 * from attribute to handler; a handler moves only the working position and names an effect, and
 * the effect changes the map afterwards. The contact bits are added to the unit's contact field
 * and read again by the crush, carry and hurt rules, so those depend on the passes before them.
 */
#include "field/units/collision.h"

#include "engine/data/utility.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/toolkit.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "ui/screen/sound_slots.h"

#include <algorithm>
#include <cmath>

namespace {

// Direction given to the next hit spark, 1 or 0 in turn. It is one value shared by all units,
// flipped in unitPushOutOfSolid.
uint8_t hitSparkNext = 1;

float clampTo(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Scales the vertical distance by a / b, which turns the ellipse into a circle of radius a. With a
// = 16 and b = 8, a point 10 across and 6 down gives 100 + 144 = 244, under 256, so it is inside.
// A half extent of zero or less holds no point.
bool insideEllipse(double px, double py, double cx, double cy, double a, double b) {
    if (!(a > 0) || !(b > 0)) return false;
    const double dx = px - cx;
    const double dy = (py - cy) * a / b;
    return dx * dx + dy * dy < a * a;
}

// Moves the working position along the axis of the smaller displacement toward the targets
// (tx, ty); returns the side: 2 pushed right, 4 left, 1 down, 8 up.
uint32_t pushAlongSmaller(float tx, float ty, float& x, float& y) {
    const float dx = tx - x;
    const float dy = ty - y;
    // The contact names the side the obstacle is on, opposite to the push: moving right answers
    // contactLeft, moving down contactTop. A displacement of zero falls into the last cases and
    // still answers a contact, so callers must have established a touch first.
    if (dx > 0 && dy > 0) {
        if (dx < dy) return x = tx, contactLeft;
        return y = ty, contactTop;
    }
    if (dx > 0) {
        if (dx < -dy) return x = tx, contactLeft;
        return y = ty, contactGround;
    }
    if (dy > 0) {
        if (dx < -dy) return y = ty, contactTop;
        return x = tx, contactRight;
    }
    if (dx < dy) return y = ty, contactGround;
    return x = tx, contactRight;
}

// The side of a unit pushed out of a round solid (centre qx, qy, half extents qw, qh), from the
// point (nx, ny) of the pushed box nearest to it; the new coordinate goes into x or y.
uint32_t pushOutOfRound(double nx, double ny, float qx, float qy, float qw, float qh, float pw, float ph,
                        float& x, float& y) {
    // The height is scaled by qw / qh so that the angle is measured on a circle. y grows downward,
    // so angles around 90 degrees lie below the solid. The side sectors span 72 degrees each, top
    // and bottom 108 each, which favours standing on the solid over sliding off its side.
    const double a = vectorAngle(nx - qx, (ny - qy) * qw / qh);
    if (a < unitDegrees(36) || a >= unitDegrees(324)) {
        x = static_cast<float>(std::cos(a) * qw + qx + pw);
        return contactLeft;
    }
    if (a < unitDegrees(144)) {
        y = static_cast<float>(std::sin(a) * qh + qy + ph);
        return contactTop;
    }
    if (a < unitDegrees(216)) {
        x = static_cast<float>(std::cos(a) * qw + qx - pw);
        return contactRight;
    }
    y = static_cast<float>(std::sin(a) * qh + qy - ph);
    return contactGround;
}

// Takes centres and half extents. The comparison is strict, so boxes that merely share an edge do
// not overlap; unitCarryPlayer allows for this by sinking the player one pixel.
bool boxesOverlap(float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) {
    return std::fabs(ax - bx) < aw + bw && std::fabs(ay - by) < ah + bh;
}

// The edge pass along one axis: a row (or column) of walls at the block's near edge e puts a unit
// that came from before it in front of it (side `front`), else behind it; at the far edge the
// same from the other side. v is the working coordinate, h the map box's half extent.
uint32_t edgeFromNear(float& v, float prev, float e, float cell, float h, uint32_t front, uint32_t behind) {
    // With e = 32, cell = 16 and h = 8 the row matters while v is under 56. A unit whose previous
    // position was under 24 is put at 24, in front of the row; otherwise it goes to 56, past it.
    if (!(v < e + cell + h)) return 0;
    if (prev < e - cell / 2) return v = e - h, front;
    return v = e + cell + h, behind;
}
// Here e is again the low edge of the row, not its far side. With e = 64, cell = 16 and h = 8 the
// row matters once v exceeds 56; a previous position over 72 leads to 88, another one back to 56.
uint32_t edgeFromFar(float& v, float prev, float e, float cell, float h, uint32_t behind, uint32_t front) {
    if (!(v > e - h)) return 0;
    if (prev > e + cell / 2) return v = e + cell + h, behind;
    return v = e - h, front;
}

vqUnitOutside* outsideOf(vqFieldContext* context) {
    return context ? context->outside : nullptr;
}

// One cell under a unit's map box: its attribute (the water bit taken off), its rectangle and
// centre, the unit's half map box, and how the box meets the cell at the working position before
// the cell moves it.
struct CellProbe {
    vqFieldUnit* u;
    uint16_t a;
    float left, top, right, bottom;
    float cx, cy, mx, my; // centre and half cell
    float hw, hh;
    // Depth by which a box may cut a solid cell's corner without being stopped; see solidCell.
    float cornerGap;
    // xInside tests the unit's centre against a range open on the right, so of two neighbouring
    // columns just one claims it. The slope and thin handlers rely on that to act once per row.
    // The overlaps test the whole map box.
    bool xInside, overlapX, overlapY;
};

// What the contact does to the map, after the answer: a block a bullet breaks, a dot taken, the
// cell that bursts.
enum CellEffect : uint8_t { cellKept, cellBreaks, cellBreaksBlock, cellDotTaken, cellBursts };

// A handler moves the working position out of the cell and answers its contact bits.
using CellHandler = uint32_t (*)(const CellProbe& cell, float& x, float& y, CellEffect& effect);

// Stops the box if it overlaps the cell on one axis and by more than the corner gap on the other,
// so a box that clips the corner by less than the gap on both axes slips past. The previous
// position picks the candidate side on each axis, and the shorter of the two moves wins. For a 16
// by 16 cell centred at (40, 40) and half extents of 8, a unit falling from (40, 20) to (40, 26)
// has candidates x = 56 and y = 24; moving 2 up beats 16 across, so it lands.
uint32_t solidCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    const float g = c.cornerGap;
    const bool overlapXg = x - c.hw < c.right - g && x + c.hw > c.left + g;
    const bool overlapYg = y - c.hh < c.bottom - g && y + c.hh > c.top + g;
    if (!(c.overlapX && overlapYg) && !(c.overlapY && overlapXg)) return 0;
    const float ty = c.cy > c.u->prevY ? c.cy - (c.my + c.hh) : c.cy + c.my + c.hh;
    const float tx = c.cx > c.u->prevX ? c.cx - (c.mx + c.hw) : c.cx + c.mx + c.hw;
    return pushAlongSmaller(tx, ty, x, y);
}

// 4 and 6 one cell, 780..783 a quarter of a 2 x 2 block: solid, but broken by a bullet that is
// armoured or shielded (only shielded for 6) and touches it, which then passes.
uint32_t breakableCell(const CellProbe& c, float& x, float& y, CellEffect& effect) {
    const vqFieldUnit* u = c.u;
    if (u->kind == unitKindBlt &&
        (u->unitFlags & (c.a == 6 ? unitFlagShielded : (unitFlagArmoured | unitFlagShielded)))) {
        bool hit;
        if (u->unitFlags & unitFlagOneWayTop) {
            // The box is widened by one pixel all round here, and in the other branch shifted one
            // pixel along its velocity, so a bullet that just reaches the cell without entering it
            // still breaks it.
            hit = x - c.hw - 1 < c.right && x + c.hw + 1 > c.left && y - c.hh - 1 < c.bottom &&
                  y + c.hh + 1 > c.top;
        } else {
            const float bx = x + unitSign(u->vx), by = y + unitSign(u->vy);
            hit = bx - c.hw < c.right && bx + c.hw > c.left && by - c.hh < c.bottom && by + c.hh > c.top;
        }
        if (hit) {
            effect = c.a == 4 || c.a == 6 ? cellBreaks : cellBreaksBlock;
            // All four sides are reported while x and y stay as they were: the bullet learns of
            // the hit but is not pushed back.
            return contactTop | contactLeft | contactRight | contactGround;
        }
    }
    return solidCell(c, x, y, effect);
}

// Reports without pushing. The box must reach the strip 3 pixels either side of the cell's middle,
// but vertically it is the unit's centre that counts, within 10 pixels of the cell's centre,
// whatever the height of its box.
uint32_t spikeCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    return x - c.hw < c.cx + 3 && x + c.hw > c.cx - 3 && std::fabs(y - c.cy) < 10 ? contactSpike : 0;
}

// 7 and 770: stands a unit that takes one-way floors on the cell's top while it falls onto it.
uint32_t oneWayFloorCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    // The feet must lie in the upper half of the cell and the unit must not be rising, so a jump
    // passes up through the floor. The box also has to overlap the cell by more than 2 pixels
    // sideways, or it falls past the edge.
    const float feet = y + c.hh;
    if (!(c.u->unitFlags & unitFlagOneWayFloor) || !(c.u->vy >= 0) || !(feet >= c.top) || !(feet <= c.cy) ||
        !(x - c.hw < c.right - 2) || !(x + c.hw > c.left + 2))
        return 0;
    y = c.top - c.hh;
    return contactGround;
}

// 8..11: half-height ceilings, 8 and 9 lower on the left (9 the upper half), 10 and 11 lower on
// the right (10 the upper half).
uint32_t gentleCeilingCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    // The box's outer edges, kept within the cell. A ceiling is lowest under the edge on its low
    // side, so lo serves the ones lower on the left and hi the others; using the centre would let
    // a corner of the box sink into the slope.
    const float lo = std::max(x - c.hw, c.cx - c.mx), hi = std::min(x + c.hw, c.cx + c.mx);
    float target = 0;
    bool apply = true;
    switch (c.a) {
    case 8:
        // The slope drops one pixel for two across. In a 16 by 16 cell with its corner at 0, lo =
        // 4 gives 8 + 4 + (8 - 4) / 2 = 14 for the ceiling's height there, and the half height is
        // added to get the unit's centre.
        target = c.cy + c.my / 2 + c.hh + (c.cx - lo) / 2;
        break;
    case 9:
        // For the upper half ceilings the box's top must already be at or under the cell's top;
        // otherwise a unit reaching in from above would be pulled down through the slope.
        apply = y >= c.top + c.hh;
        target = c.cy - c.my / 2 + c.hh + (c.cx - lo) / 2;
        break;
    case 10:
        apply = y >= c.top + c.hh;
        target = c.cy - c.my / 2 + c.hh - (c.cx - hi) / 2;
        break;
    // Stands for 11, the one value left of the range the table sends here.
    default:
        target = c.cy + c.my / 2 + c.hh - (c.cx - hi) / 2;
        break;
    }
    if (!apply || !(y < target)) return 0;
    y = target;
    return contactTop | (c.a <= 9 ? contactCeilingFallsLeft : contactCeilingFallsRight);
}

// 12..15: half-height floors, 12 and 13 lower on the right (12 the upper half), 14 and 15 lower
// on the left (15 the upper half).
uint32_t gentleFloorCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    // Floors are followed at the unit's centre, not at the box's edges, so just the column holding
    // the centre acts and the height changes smoothly from one cell to the next. A centre already
    // below the cell is not lifted.
    if (!(y <= c.bottom) || !c.xInside) return 0;
    float target;
    switch (c.a) {
    case 12:
        // In a 16 by 16 cell with its corner at 0, x = 12 puts the surface at 8 - 4 + 4 / 2 = 6,
        // and the unit stands half its height above that.
        target = c.cy - c.my / 2 + (x - c.cx) / 2 - c.hh;
        break;
    case 13:
        target = c.cy + c.my / 2 + (x - c.cx) / 2 - c.hh;
        break;
    case 14:
        target = c.cy + c.my / 2 - (x - c.cx) / 2 - c.hh;
        break;
    default:
        target = c.cy - c.my / 2 - (x - c.cx) / 2 - c.hh;
        break;
    }
    if (!(y > target)) return 0;
    y = target;
    return contactGround | (c.a <= 13 ? contactFloorFallsRight : contactFloorFallsLeft);
}

// 520 lower on the left, 521 on the right.
uint32_t steepCeilingCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    if (!(y >= c.top) || !c.xInside) return 0;
    // One pixel down for each pixel across, so the surface runs from corner to corner through the
    // cell's centre. Like the gentle floors, and unlike the gentle ceilings, it is measured at the
    // unit's centre.
    const float target = c.a == 520 ? c.cy - (x - c.cx) + c.hh : c.cy + (x - c.cx) + c.hh;
    if (!(y < target)) return 0;
    y = target;
    return contactTop | (c.a == 520 ? contactSteepCeilingFallsLeft : contactSteepCeilingFallsRight);
}

// 522 lower on the right, 523 on the left.
uint32_t steepFloorCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    if (!(y <= c.bottom) || !c.xInside) return 0;
    const float target = c.a == 522 ? c.cy + (x - c.cx) - c.hh : c.cy - (x - c.cx) - c.hh;
    if (!(y > target)) return 0;
    y = target;
    return contactGround | (c.a == 522 ? contactSteepFloorFallsRight : contactSteepFloorFallsLeft);
}

// Keeps the unit under the bottom edge of the cell, provided its centre is in this column and not
// above the cell's top. It has its own bit besides contactTop so that the two kinds of ceiling can
// be told apart.
uint32_t thinCeilingCell(const CellProbe& c, float&, float& y, CellEffect&) {
    if (!(y >= c.top) || !c.xInside || !(y < c.bottom + c.hh)) return 0;
    y = c.bottom + c.hh;
    return contactThinCeiling | contactTop;
}

// Mirror of the thin ceiling: the feet are held at the cell's top edge as long as the centre has
// not gone below the cell's bottom.
uint32_t thinFloorCell(const CellProbe& c, float&, float& y, CellEffect&) {
    if (!(y <= c.bottom) || !c.xInside || !(y > c.top - c.hh)) return 0;
    y = c.top - c.hh;
    return contactThinFloor | contactGround;
}

// More forgiving than the full box: a third of the half width counts to each side, the feet must
// be below the cell's upper quarter, and the unit's centre must be above its bottom. It reports
// the contact and moves nothing.
uint32_t hazardCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    const bool touch =
        x - c.hw / 3 < c.right && x + c.hw / 3 > c.left && y + c.hh > c.cy - c.my / 2 && y < c.bottom;
    return touch ? contactHazard : 0;
}

// Taken by the player or a bullet near its centre.
uint32_t dotCell(const CellProbe& c, float& x, float& y, CellEffect& effect) {
    // Measures with the unit's hit box plus 2 pixels, where the other handlers use the map box. It
    // answers no contact bit; the effect alone carries the result.
    const vqFieldUnit* u = c.u;
    if ((u->kind == unitKindMpc || u->kind == unitKindBlt) && std::fabs(c.cx - x) < u->boxHalfW + 2 &&
        std::fabs(c.cy - y) < u->boxHalfH + 2)
        effect = cellDotTaken;
    return 0;
}

// Reports contact once the box reaches more than 4 pixels into the cell's height, and leaves the
// unit where it is. Whether such a cell also blocks depends on the unit's mask, in cellBlocksUnit.
uint32_t cell776(const CellProbe& c, float&, float& y, CellEffect&) {
    return c.overlapX && y - c.hh < c.bottom - 4 && y + c.hh > c.top + 4 ? contactCell776 : 0;
}

// 778 bursts when a unit reaches its middle.
uint32_t burstingCell(const CellProbe& c, float& x, float& y, CellEffect& effect) {
    if (x - c.hw < c.cx + 3 && x + c.hw > c.cx - 3 && y - c.hh < c.bottom - 4 && y + c.hh > c.top + 4)
        effect = cellBursts;
    return 0;
}

// The rail and path markers, seen while the cell's centre lies within the box.
uint32_t markerCell(const CellProbe& c, float& x, float& y, CellEffect&) {
    // 512 has a bit of its own; 513 to 516 answer the same four bits as 268 to 271.
    uint32_t marker = contactMarker512;
    if (c.a == 268 || c.a == 513)
        marker = contactRail268;
    else if (c.a == 269 || c.a == 514)
        marker = contactRail269;
    else if (c.a == 270 || c.a == 515)
        marker = contactRail270;
    else if (c.a == 271 || c.a == 516)
        marker = contactRail271;
    return c.cx - 3 < x + c.hw && c.cx + 3 > x - c.hw && c.cy < y + c.hh && c.cy > y - c.hh ? marker : 0;
}

// Both ends of the range belong to it.
struct CellKind {
    uint16_t first, last;
    CellHandler handler;
};

// Every attribute that collision answers, in ranges; any other is empty.
constexpr CellKind cellKinds[] = {
    {1, 1, solidCell},           {4, 4, breakableCell},        {5, 5, spikeCell},
    {6, 6, breakableCell},       {7, 7, oneWayFloorCell},      {8, 11, gentleCeilingCell},
    {12, 15, gentleFloorCell},   {256, 262, solidCell},        {268, 271, markerCell},
    {512, 516, markerCell},      {520, 521, steepCeilingCell}, {522, 523, steepFloorCell},
    {524, 524, thinCeilingCell}, {525, 525, thinFloorCell},    {768, 768, hazardCell},
    {770, 770, oneWayFloorCell}, {775, 775, dotCell},          {776, 776, cell776},
    {777, 777, solidCell},       {778, 778, burstingCell},     {780, 783, breakableCell},
};

// The ranges do not overlap, so the order of the table does not matter. Null means the cell has no
// handler and the unit passes.
const CellKind* cellKindOf(uint16_t a) {
    for (const CellKind& kind : cellKinds)
        if (a >= kind.first && a <= kind.last) return &kind;
    return nullptr;
}

// The map, the sounds and the particles of a contact's effect.
void applyCellEffect(CellEffect effect, const CellProbe& c, int32_t column, int32_t row, float x, float y,
                     vqFieldContext* context) {
    vqUnitMap& map = *context->collisionLayer;
    switch (effect) {
    case cellKept:
        return;
    case cellBreaks:
        unitMarkSound(context, seDestroy1);
        unitQueueParticle(context, 9, c.cx, c.cy);
        map.decrementTile(column, row);
        return;
    case cellBreaksBlock: {
        unitMarkSound(context, seDestroy1);
        // The quarter's place in its block: 781 and 783 are the right column, 782 and 783 the
        // lower row.
        const int32_t bc = c.a == 781 || c.a == 783 ? column - 1 : column;
        // Whichever quarter was hit, the block is addressed from its upper left cell. For 783 at
        // column 5, row 7 that is column 4, row 6; the particle goes to the shared corner at 5 and
        // 7 cell sizes, the block's middle, and the four cells are decremented together.
        const int32_t br = c.a == 782 || c.a == 783 ? row - 1 : row;
        unitQueueParticle(context, 10, float(bc + 1) * context->cellW, float(br + 1) * context->cellH);
        map.decrementTile(bc, br);
        map.decrementTile(bc + 1, br);
        map.decrementTile(bc, br + 1);
        map.decrementTile(bc + 1, br + 1);
        return;
    }
    case cellDotTaken:
        unitQueueParticle(context, 24, c.cx, c.cy);
        map.decrementTile(column, row);
        if (context->dotCounter) stepBoundedCount(context->dotCounter->count, context->dotCounter->total);
        unitMarkSound(context, seObtnDot);
        return;
    case cellBursts: {
        vqUnitOutside* outside = outsideOf(context);
        uint16_t sum = 0;
        if (outside) {
            znRand16& rand = outside->gameRand();
            // The value comes from the generator's present state, and the draw after it serves
            // just to move that state on; without it the next burst could read the same sum. Since
            // this is the game's own generator, adding or dropping a draw shifts the later random
            // results.
            sum = static_cast<uint16_t>(rand.a + rand.b);
            rand.next(0xffff);
        }
        const bool rightOfCentre = x > c.cx;
        // Gives -40 to -9, or -120 to -89 for a unit right of the centre, which wrap to 216 to 247
        // and 136 to 167 as a byte. With no generator at hand the sum is 0 and the result is 216
        // or 136.
        int32_t param = ((sum >> 8) & 31) - 40;
        if (rightOfCentre) param -= 80;
        unitQueueParticle(context, 18, rightOfCentre ? x - 8 : x + 8, y, static_cast<uint8_t>(param), c.u);
        map.decrementTile(column, row);
        unitMarkSound(context, seSnow);
        return;
    }
    }
}

} // namespace

// Returns the alternation to its first value, so that the sparks that follow start from a known
// direction.
void resetHitSparkToggle() {
    hitSparkNext = 1;
}

// The order of the arguments matters: a container as a counts just from its centre line down. With
// a at y = 100, half height 20, and b of half height 8, they overlap while b's y is between 92 and
// 128, instead of 72 and 128. Units that are not alive overlap nothing.
bool unitsOverlap(const vqFieldUnit* a, const vqFieldUnit* b) {
    if (!unitAlive(a) || !unitAlive(b)) return false;
    if (!(std::fabs(a->x - b->x) < a->boxHalfW + b->boxHalfW)) return false;
    if (a->unitFlags & unitFlagContainer)
        return a->y < b->y + b->boxHalfH && b->y - b->boxHalfH < a->y + a->boxHalfH;
    return std::fabs(a->y - b->y) < a->boxHalfH + b->boxHalfH;
}

// Besides answering the overlap, it ends a started interaction of a named unit once a placed
// player no longer overlaps it. While the player stays on the unit the bit is kept, so the call
// has a side effect and is more than a query.
bool unitTouchesPlayer(vqFieldUnit* unit, vqFieldContext* context) {
    vqFieldUnit* player = context ? context->player : nullptr;
    const bool overlap = unitsOverlap(unit, player);
    if (unitAlive(unit) && unit->name[0] && (unit->interaction & unitInteractStarted) && player &&
        (player->stateFlags & unitStatePlaced) && !overlap)
        unit->interaction &= ~unitInteractStarted;
    return overlap;
}

// Tests p against each live, active unit of the list except itself and its own children. Every
// touch is sent, but just solid blocks and one-way tops push. X and Y carry the result of one push
// into the next test, so the order of the list can affect where p ends; p's own fields are left to
// whoever receives the record.
void unitCollideSolidUnits(vqFieldUnitHandle* handle, vqFieldContext* context, vqFieldUnitList* other) {
    vqFieldUnit* p = handle ? handle->unit : nullptr;
    if (!p || !other || !unitAlive(p) || !(p->unitFlags & unitFlagActive)) return;
    float X = p->x, Y = p->y;
    for (int32_t i = 0; i < other->capacity; ++i) {
        // Checked again each round because the messages sent below may have deactivated or ended
        // p.
        if (!(p->unitFlags & unitFlagActive) || !unitAlive(p)) break;
        vqFieldUnit* q = &other->units[i];
        if (q == p || !unitAlive(q) || !(q->unitFlags & unitFlagActive) || q->parent == p) continue;
        // One solid unit of the pair is enough to compare both by their map boxes; otherwise both
        // use their hit boxes, so the two kinds are not mixed.
        const bool maps = ((p->unitFlags | q->unitFlags) & unitFlagSolid) != 0;
        const float pw = maps ? p->mapHalfW : p->boxHalfW, ph = maps ? p->mapHalfH : p->boxHalfH;
        const float qw = maps ? q->mapHalfW : q->boxHalfW, qh = maps ? q->mapHalfH : q->boxHalfH;
        bool touch;
        if (q->unitFlags & unitFlagContainer) {
            // A container is touched when p lies wholly inside it, with one pixel of slack at the
            // bottom.
            touch =
                X - pw >= q->x - qw && X + pw <= q->x + qw && Y - ph >= q->y - qh && Y + ph <= q->y + qh + 1;
        } else if (q->unitFlags & unitFlagRound) {
            const bool inX = q->x >= X - pw && q->x <= X + pw, inY = q->y >= Y - ph && q->y <= Y + ph;
            const float cornerX = q->x > X ? X + pw : X - pw, cornerY = q->y > Y ? Y + ph : Y - ph;
            // The corner of p on the side of q's centre is tried first; the other two tests catch
            // a flat side of p reaching the ellipse where no corner does.
            touch = insideEllipse(cornerX, cornerY, q->x, q->y, qw, qh) ||
                    (inY && insideEllipse(clampTo(q->x, X - pw, X + pw), q->y, q->x, q->y, qw, qh)) ||
                    (inX && insideEllipse(q->x, clampTo(q->y, Y - ph, Y + ph), q->x, q->y, qw, qh));
        } else if (p->unitFlags & unitFlagRound) {
            const bool inX = X >= q->x - qw && X <= q->x + qw, inY = Y >= q->y - qh && Y <= q->y + qh;
            touch = (inY && insideEllipse(clampTo(X, q->x - qw, q->x + qw), Y, X, Y, pw, ph)) ||
                    (inX && insideEllipse(X, clampTo(Y, q->y - qh, q->y + qh), X, Y, pw, ph));
        } else {
            touch = boxesOverlap(X, Y, pw, ph, q->x, q->y, qw, qh);
        }
        if (!touch) continue;
        sendUnitTouch(p, q, context);
        if (!(q->unitFlags & (unitFlagSolidBlock | unitFlagOneWayTop))) continue;
        uint32_t k = 0;
        if (q->unitFlags & unitFlagOneWayTop) {
            const float top = q->y - qh, bottom = Y + ph;
            // The feet may be below the top by this step's fall plus 2 pixels. With the top at 100
            // and vy = 3, feet from 100 to 105 are lifted onto it; with vy = -3 the range is
            // empty, so a rising unit passes through.
            if (std::fabs(X - q->x) < pw + qw && bottom >= top && bottom <= top + p->vy + 2) {
                k = contactGround;
                Y = top - ph;
            }
        } else if (q->unitFlags & unitFlagRound) {
            if (qw > 0 && qh > 0) {
                k = pushOutOfRound(clampTo(q->x, X - pw, X + pw), clampTo(q->y, Y - ph, Y + ph), q->x, q->y,
                                   qw, qh, pw, ph, X, Y);
                // Sliding off a round solid: which way the unit went.
                if (k == contactGround)
                    k |= p->vx < 0 ? contactSteepFloorFallsLeft : contactSteepFloorFallsRight;
            }
        } else {
            // The side is chosen from where p was, not from where it is, so a fast unit whose
            // centre has already crossed q's is still put back on the side it came from.
            const float tx = q->x > p->prevX ? q->x - (pw + qw) : q->x + (pw + qw);
            const float ty = q->y > p->prevY ? q->y - (ph + qh) : q->y + (ph + qh);
            k = pushAlongSmaller(tx, ty, X, Y);
        }
        if ((k & contactGround) && (q->stateFlags & unitStateNoContact)) k |= contactHazard;
        if (!k) continue;
        p->contact |= k;
        vqPushOut record{X, Y, q, k};
        sendUnitPushOut(p, record, context);
    }
}

// Both units must carry the push-apart flag, and the hit boxes are used throughout. X and Y never
// reach p from here: they shift the box for the later tests, while p gets the contact bits and a
// message for each overlapping unit.
void unitPushApart(vqFieldUnitHandle* handle, vqFieldContext* context, vqFieldUnitList* list) {
    vqFieldUnit* p = handle ? handle->unit : nullptr;
    if (!p || !list || !unitAlive(p) || !(p->unitFlags & unitFlagPushApart)) return;
    float X = p->x, Y = p->y;
    for (int32_t i = 0; i < list->capacity; ++i) {
        vqFieldUnit* q = &list->units[i];
        if (q == p || !unitAlive(q) || !(q->unitFlags & unitFlagPushApart) || q->parent == p) continue;
        const float pw = p->boxHalfW, ph = p->boxHalfH, qw = q->boxHalfW, qh = q->boxHalfH;
        if (!boxesOverlap(X, Y, pw, ph, q->x, q->y, qw, qh)) continue;
        const float tx = q->x > p->prevX ? q->x - (pw + qw) : q->x + (pw + qw);
        const float ty = q->y > p->prevY ? q->y - (ph + qh) : q->y + (ph + qh);
        p->contact |= pushAlongSmaller(tx, ty, X, Y);
        sendUnitPushApart(p, q, context);
    }
}

// Tells whether a cell counts as wall in the edge pass of unitCollideMap. 776 blocks units with
// mask bit 0x02, and 268 to 271 those with 0x01 or 0x04. The breakable quarters 780 to 783 are not
// counted, so they are left to the pass over single cells.
bool cellBlocksUnit(uint16_t attribute, uint8_t mask) {
    const uint16_t a = attribute & ~attributeWater;
    if (a == 1 || a == 4 || a == 6 || (a >= 256 && a <= 262) || a == 777) return true;
    if (a == 776) return (mask & 0x02) != 0;
    if (a >= 268 && a <= 271) return (mask & 0x05) != 0;
    return false;
}

// Runs in two stages over the same working position: first whole edges of wall, then the cells one
// by one. The range of cells is fixed from the starting position and does not follow the pushes. A
// unit with no cell mask ignores the map.
void unitCollideMap(vqFieldUnitHandle* handle, vqFieldContext* context) {
    vqFieldUnit* u = handle ? handle->unit : nullptr;
    if (!u || !u->cellMask || !unitAlive(u) || !context || !context->collisionLayer) return;
    const vqUnitMap& map = *context->collisionLayer;
    const float cw = context->cellW, ch = context->cellH;
    if (!(cw > 0) || !(ch > 0)) return;
    const float hw = u->mapHalfW, hh = u->mapHalfH;
    float x = u->x, y = u->y;
    // Every cell the box spans: boxes scale with the stretch, cells do not.
    const int32_t c0 = unitCellIndex(double(x) - hw, cw), c1 = unitCellIndex(double(x) + hw, cw);
    const int32_t r0 = unitCellIndex(double(y) - hh, ch), r1 = unitCellIndex(double(y) + hh, ch);
    uint32_t sides = 0;
    if (!(u->unitFlags & unitFlagNoEdgePass)) {
        // Two or more blocking cells along an edge are treated as one straight wall. Taken singly,
        // a floor cell overlapped 1 pixel across and 3 down could push the unit sideways at the
        // seam, because 1 is the shorter way out.
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int32_t c = c0; c <= c1; ++c) {
            top += cellBlocksUnit(map.attributeAt(c, r0, u->cellMask), u->cellMask);
            bottom += cellBlocksUnit(map.attributeAt(c, r1, u->cellMask), u->cellMask);
        }
        for (int32_t r = r0; r <= r1; ++r) {
            left += cellBlocksUnit(map.attributeAt(c0, r, u->cellMask), u->cellMask);
            right += cellBlocksUnit(map.attributeAt(c1, r, u->cellMask), u->cellMask);
        }
        // Each call sees the position left by the one before. When a unit is squeezed between top
        // and bottom walls, the later bottom pass decides y, yet both contacts are kept.
        if (top >= 2) sides |= edgeFromNear(y, u->prevY, float(r0) * ch, ch, hh, contactGround, contactTop);
        if (left >= 2) sides |= edgeFromNear(x, u->prevX, float(c0) * cw, cw, hw, contactRight, contactLeft);
        if (bottom >= 2) sides |= edgeFromFar(y, u->prevY, float(r1) * ch, ch, hh, contactTop, contactGround);
        if (right >= 2) sides |= edgeFromFar(x, u->prevX, float(c1) * cw, cw, hw, contactLeft, contactRight);
    }
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) sides |= unitCollideCell(handle, c, r, x, y, context);
    u->contact |= sides;
    // Sent for contacts that move nothing too, such as water, with the position unchanged. The
    // null unit marks the push as coming from the map.
    if (sides) {
        vqPushOut record{x, y, nullptr, sides};
        sendUnitPushOut(u, record, context);
    }
}

// The caller must have checked the handle, its unit, the context and the collision layer. The
// probe is built anew from the current x and y, so pushes by earlier cells count, and the effect
// is applied at once, so cells visited later read the changed map.
uint32_t unitCollideCell(vqFieldUnitHandle* handle, int32_t column, int32_t row, float& x, float& y,
                         vqFieldContext* context) {
    vqFieldUnit* u = handle->unit;
    const float cw = context->cellW, ch = context->cellH;
    const uint16_t raw = context->collisionLayer->attributeAt(column, row, u->cellMask);
    CellProbe cell;
    cell.u = u;
    cell.a = raw & ~attributeWater;
    cell.mx = cw / 2, cell.my = ch / 2;
    cell.left = float(column) * cw, cell.top = float(row) * ch;
    cell.right = cell.left + cw, cell.bottom = cell.top + ch;
    cell.cx = cell.left + cell.mx, cell.cy = cell.top + cell.my;
    cell.hw = u->mapHalfW, cell.hh = u->mapHalfH;
    cell.cornerGap = context->cornerGap;
    cell.xInside = cell.cx - cell.mx <= x && x < cell.cx + cell.mx;
    cell.overlapX = x - cell.hw < cell.right && x + cell.hw > cell.left;
    cell.overlapY = y - cell.hh < cell.bottom && y + cell.hh > cell.top;

    uint32_t p = 0;
    // Water is a bit beside the attribute proper, so it is tested on its own and a cell can be
    // water and a slope or solid at once. The unit's centre, not its feet, must be level with the
    // cell, give or take one pixel.
    if ((raw & attributeWater) && x - cell.hw - 1 < cell.right && x + cell.hw + 1 > cell.left &&
        y >= cell.top - 1 && y <= cell.bottom + 1)
        p = contactWater;
    CellEffect effect = cellKept;
    if (const CellKind* kind = cellKindOf(cell.a)) p |= kind->handler(cell, x, y, effect);
    applyCellEffect(effect, cell, column, row, x, y, context);
    return p;
}

// Settles a hit of o, such as a bullet, on the target p: first the push out of a solid p, then
// blocking or damage, then the cost to o.
void unitPushOutOfSolid(vqFieldUnit* p, vqFieldUnit* o, vqFieldContext* context) {
    if (!p || !o) return;
    vqFieldUnit* owner = unitChainOwner(p);
    if (!(o->unitFlags & unitFlagActive)) return;
    // A part with no maximum life of its own depends on the owner of its chain, so it stops
    // answering hits when that owner is inactive.
    if (p->maxLife == 0 && !(owner->unitFlags & unitFlagActive)) return;
    const float stretch = context && context->stretch > 0 ? context->stretch : 1.0f;
    if (p->unitFlags & unitFlagSolid) {
        uint32_t side = 0;
        float x = o->x, y = o->y;
        const float pw = p->boxHalfW, ph = p->boxHalfH;
        if (p->unitFlags & unitFlagOneWayTop) {
            const float top = p->y - ph, feet = o->y + o->boxHalfH;
            if (std::fabs(o->x - p->x) < pw + o->boxHalfW && feet >= top &&
                feet - top < o->vy + 2 * stretch) {
                side = contactGround;
                y = top - o->boxHalfH;
            }
        } else if (p->unitFlags & unitFlagRound) {
            const float ow = o->mapHalfW, oh = o->mapHalfH;
            if (pw > 0 && ph > 0)
                side = pushOutOfRound(clampTo(p->x, o->x - ow, o->x + ow),
                                      clampTo(p->y, o->y - oh, o->y + oh), p->x, p->y, pw, ph, ow, oh, x, y);
        } else {
            const float ow = o->mapHalfW, oh = o->mapHalfH;
            const float depthX = pw + ow - std::fabs(o->x - p->x);
            const float depthY = ph + oh - std::fabs(o->y - p->y);
            // Only a real overlap of these boxes pushes; the touch may have come from others.
            if (depthX > 0 && depthY > 0) {
                // Leaves by the shallower axis, judged from the present positions. With half
                // widths 8 and 4 and centres 10 apart, depthX is 2, so o moves 2 pixels away from
                // p if depthY is larger.
                if (depthX < depthY) {
                    if (o->x < p->x)
                        side = contactRight, x -= depthX;
                    else
                        side = contactLeft, x += depthX;
                } else {
                    if (o->y < p->y)
                        side = contactGround, y -= depthY;
                    else
                        side = contactTop, y += depthY;
                }
            }
        }
        o->contact |= side;
        // Set even when nothing was pushed, because the touch itself has already happened.
        p->contact |= contactSpike;
        if (side) {
            vqPushOut record{x, y, p, side};
            sendUnitPushOut(o, record, context);
        }
        // A solid, armoured target ends here without damage, and o lives on. The armour test
        // further down therefore concerns targets that are not solid.
        if (p->unitFlags & unitFlagArmoured) return;
    }
    if (!(o->hitMask & p->hitMask)) return;
    // A shield covers one side: the right when direction is not 0, the left when it is.
    bool blocked = (p->unitFlags & unitFlagShielded) && (p->direction != 0 ? p->x < o->x : o->x < p->x);
    int32_t amount = o->contactDamage;
    const uint8_t oHigh = o->hitMask & ~1u, pHigh = p->hitMask & ~1u;
    // Equal masks above bit 0 double the damage, up to 127: masks 5 and 4 both leave 4, so 3
    // becomes 6 and 100 becomes 127. This case comes before the armour test, so a matching hit
    // gets through armour, but not through a shield.
    if (oHigh && pHigh && oHigh == pHigh) {
        amount = std::min(amount * 2, 127);
    } else if (p->unitFlags & unitFlagArmoured) {
        blocked = true;
    }
    const float mx = (o->x + p->x) / 2, my = (o->y + p->y) / 2;
    if (blocked) {
        unitMarkSound(context, seNoDamage);
        unitQueueParticle(context, 0, mx, my);
        unitRemove(o, context);
        return;
    }
    p->contact |= contactSpike;
    if (!unitTakeDamageChain(p, context, o->vx, amount)) return;
    // The damage just dealt may have deactivated o through its effects on other units, so it is
    // checked again before it pays with a life.
    if (!(o->unitFlags & unitFlagActive)) return;
    unitQueueParticle(context, 12, mx, my, 0, nullptr, hitSparkNext);
    hitSparkNext ^= 1;
    --o->life;
    // A bullet that starts with no life would go below 0 and hurt every step: it goes at 0.
    if (o->life > 0) {
        // A bullet with life left goes on, and hears of the hit as a contact on the side it faces
        // and as a touch.
        o->contact |= o->direction != 0 ? contactRight : contactLeft;
        sendUnitTouch(o, p, context);
    } else {
        unitRemove(o, context);
    }
}

// Puts a push record into effect: position, the marks left on the other unit, riding, shoving and
// spike damage. A unit with no cell mask keeps its position but goes through the rest.
void unitApplyPushOut(vqFieldUnit* player, const vqPushOut& record, vqFieldContext* context) {
    if (player->cellMask) {
        player->x = record.x;
        player->y = record.y;
    }
    if (vqFieldUnit* u = record.other) {
        // The other unit gets the opposite side: a player standing on it touches its top. Ground
        // is tested first, so a record with several sides marks just one.
        if (record.sides & contactGround) {
            u->touchedSides |= touchedTop;
            if (player->vy > u->vy) u->touchedSides |= touchedFromAbove;
        } else if (record.sides & contactLeft) {
            u->touchedSides |= touchedRight;
        } else if (record.sides & contactRight) {
            u->touchedSides |= touchedLeft;
        } else if (record.sides & contactTop) {
            u->touchedSides |= touchedBottom;
        }
        if ((record.sides & contactGround) && (u->unitFlags & (unitFlagSolidBlock | unitFlagOneWayTop))) {
            // Makes the unit the one being ridden, which unitCarryPlayer looks for, and adds its
            // horizontal speed so that the player moves along in the same step.
            player->parent = u;
            player->x += u->vx;
        }
        // A block moving against the player turns it around at half the block's speed: with the
        // block at 2 and the player at -3, the player continues at 1.
        if ((record.sides & contactLeft) && u->vx > 0 && player->vx < 0) player->vx = u->vx / 2;
        if ((record.sides & contactRight) && u->vx < 0 && player->vx > 0) player->vx = u->vx / 2;
    }
    if ((player->unitFlags & unitFlagActive) && player->hurtTimer == 0 && (player->contact & contactSpike))
        sendUnitHurt(player, 2, context);
}

// Finds whether a moving solid block drives the player against something that stopped it in the
// previous step. It also writes the block's contactDamage, 99 or back to 0, so it has to run again
// as things move or the old value stays.
bool unitCheckCrush(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act >= unitActDying) return false;
    vqFieldUnit* p = context ? context->player : nullptr;
    if (!(u->unitFlags & unitFlagSolidBlock) || !p) return false;
    const bool maps = ((u->unitFlags | p->unitFlags) & unitFlagSolid) != 0;
    const float uw = maps ? u->mapHalfW : u->boxHalfW, uh = maps ? u->mapHalfH : u->boxHalfH;
    const float pw = maps ? p->mapHalfW : p->boxHalfW, ph = maps ? p->mapHalfH : p->boxHalfH;
    // Both boxes lose a quarter cell at each end, so with cells of 16 they must overlap by more
    // than 8 pixels across the motion. A block that just grazes the player does not crush it.
    const float qh = context->cellH / 4, qw = context->cellW / 4;
    const bool overlapV = u->y - uh + qh < p->y + ph - qh && u->y + uh - qh > p->y - ph + qh;
    const bool overlapH = u->x - uw + qw < p->x + pw - qw && u->x + uw - qw > p->x - pw + qw;
    bool crush = false;
    if (overlapV) {
        // Moving left crushes a player that had a wall on its left, if the block's centre is
        // beyond the player's right edge; the other three cases mirror this.
        crush = (u->vx < 0 && (p->prevContact & contactLeft) && u->x > p->x + pw) ||
                (u->vx > 0 && (p->prevContact & contactRight) && p->x - pw > u->x);
    }
    if (!crush && overlapH) {
        crush = (u->vy < 0 && (p->prevContact & contactTop) && u->y > p->y + ph) ||
                (u->vy > 0 && (p->prevContact & contactGround) && u->y < p->y - ph);
    }
    u->contactDamage = crush ? 99 : 0;
    return crush;
}

// Keeps the player on the unit it rides. It needs the parent set by unitApplyPushOut and this
// step's ground contact, and gives up if the player also touches a ceiling, which would otherwise
// force it into that ceiling.
void unitCarryPlayer(vqFieldUnit* u, vqFieldContext* context) {
    u->stateFlags &= ~unitStateCarried;
    vqFieldUnit* p = context ? context->player : nullptr;
    if (!p || !(u->unitFlags & (unitFlagSolidBlock | unitFlagOneWayTop)) || p->parent != u) return;
    if (!(p->contact & contactGround) || (p->contact & contactTop)) return;
    const bool maps = (u->unitFlags & unitFlagSolid) != 0;
    const float uh = maps ? u->mapHalfH : u->boxHalfH, ph = maps ? p->mapHalfH : p->boxHalfH;
    // The extra pixel sinks the feet into the unit, since boxes that merely touch do not overlap
    // and the next step would lose the contact. For y = 100 and half heights of 8, the player goes
    // to 85, feet at 93 and top at 92. A round unit is left out because its height varies along
    // the curve.
    if (!(u->unitFlags & unitFlagRound)) p->y = u->y - uh - ph + 1;
    // Just a descending unit adds its speed, so that the player goes down with it instead of being
    // left in the air.
    if (u->vy > 0) p->vy += u->vy;
    u->stateFlags |= unitStateCarried;
    if (u->unitFlags & unitFlagSolidBlock) p->stateFlags |= unitStateStompable;
}
