// The gondola (npc 69): an event-driven lift that carries the player out of the room and back in,
// between stops marked by 516 (top) and 515 (bottom) cells; and its hanging part (ext 282).
#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/platforms/platform_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_math.h"
#include "ui/draw/texture_slots.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t gondolaPart = 282;
constexpr uint16_t markerTop = 516, markerBottom = 515, attributeNpcWall = 2;
constexpr int16_t endMode = 0x01; // scratchWord
constexpr uint8_t poseBottom = 2, poseTop = 4;

bool ready(vqFieldContext* context) {
    return context && context->collisionLayer && context->cellW > 0 && context->cellH > 0;
}

// Scans from the unit's cell up (step -1) or down for the marker, stopping at a solid cell; the
// row of the marker, or false. `beyondOwnRow` starts at the next row: once the gondola stands, its
// own row holds the block it marked, which is solid for npcs and would end every scan there.
bool findMarker(const vqFieldUnit* u, vqFieldContext* context, uint16_t marker, int32_t step, int32_t& row,
                bool beyondOwnRow = false) {
    if (!ready(context)) return false;
    const vqUnitMap& map = *context->collisionLayer;
    const int32_t column = unitCellIndex(u->x, context->cellW);
    const int32_t rows = map.usedRows();
    const int32_t first = unitCellIndex(u->y, context->cellH) + (beyondOwnRow ? step : 0);
    for (int32_t r = std::clamp(first, -1, rows); r >= -1 && r <= rows; r += step) {
        const uint16_t a = map.attributeAt(column, r, 0) & ~attributeWater;
        if (a == marker) return row = r, true;
        if (map.hitClass(column, r, 2, false)) return false;
    }
    return false;
}

float cellCentre(int32_t row, const vqFieldContext* context) {
    return float(row) * context->cellH + context->cellH / 2;
}

float mapBottom(const vqFieldContext* context) {
    return context->collisionLayer ? context->collisionLayer->pixelHeight() : 0;
}

void markBlock(vqFieldUnit* u, vqFieldContext* context, bool solid) {
    uint16_t tile = 0;
    if (solid && !(context->collisionLayer && context->collisionLayer->findAttribute(attributeNpcWall, tile)))
        return;
    markUnitOnMap(u, context, tile, 5, 1);
}

void gondolaCarryPlayer(vqFieldUnit* g, vqFieldContext* context) {
    vqFieldUnit* p = context->player;
    if (!p) return;
    p->x = context->gondolaCarryX + g->x;
    p->y = g->y + g->vy - float(g->mapHalfH + p->mapHalfH) + 2;
    p->vx = g->vx;
    p->vy = g->vy;
    p->contact |= contactGround;
    p->prevContact |= contactGround;
}

bool gondolaInit(vqFieldUnit* u, vqFieldContext* context) {
    u->interactKind = 4;
    u->cellMask = 0;
    platformSetFlags(u, unitFlagArmoured | unitFlagSolidBlock | unitFlagSolid);
    if (u->parts && u->partCapacity > 0) u->parts[0].offsetY = -8;
    int32_t row = 0;
    if (u->flagId) {
        const bool on = unitTestFlag(u, context);
        if (findMarker(u, context, markerTop, -1, row)) {
            if (on) u->y = u->homeY = cellCentre(row - 1, context);
            u->pose = on ? poseTop : poseBottom;
        } else if (findMarker(u, context, markerBottom, 1, row)) {
            if (on) u->y = u->homeY = cellCentre(row + 1, context);
            u->pose = on ? poseBottom : poseTop;
        }
    } else if (ready(context)) {
        const bool below = context->collisionLayer->hitClass(
            unitCellIndex(u->x, context->cellW), unitCellIndex(u->y, context->cellH) + 1, 2, false);
        u->pose = below ? poseBottom : poseTop;
    }
    platformRequestPart(u, context, gondolaPart, 0, -24);
    return true;
}

bool gondolaAct(vqFieldUnit* u, vqFieldContext*, const char* name) {
    u->pose = 0;
    static const struct {
        const char* name;
        uint8_t act;
        int8_t end; // 1 sets end mode, 0 clears it, -1 leaves it
    } acts[] = {{"up", 10, -1},       {"up-mid", 15, -1},  {"up-end", 15, 1}, {"down", 20, -1},
                {"down-mid", 25, -1}, {"down-end", 25, 1}, {"move", 30, -1}};
    for (const auto& a : acts) {
        if (!name || std::strcmp(name, a.name) != 0) continue;
        unitSetAct(u, a.act);
        if (a.end == 1) u->scratchWord |= endMode;
        if (a.end == 0) u->scratchWord &= ~endMode;
        return true;
    }
    return false;
}

// Acts 0 and 1: marks its block once, then offers a talk while the player stands by.
void gondolaWait(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == 0) {
        markBlock(u, context, true);
        unitSetAct(u, 1);
    } else if (unitDetectPlayer(u, context, 1, 2, 1, 0)) {
        u->interaction |= unitInteractTalk;
    } else {
        u->interaction &= ~unitInteractTalk;
    }
}

// Acts 10 (unmarks its block) and 11: speeds up to 4 upward until two cells above the map, keeps
// where the player stands on it and stops at act 12.
void gondolaLeaveUp(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == 10) {
        markBlock(u, context, false);
        u->act = 11;
    }
    u->vy = std::max(u->vy - 0.1f, -4.0f);
    if (u->y < -2 * context->cellH) {
        u->stateFlags |= unitStateActClear;
        if (context->player) context->gondolaCarryX = context->player->x - u->x;
        u->vy = 0;
        unitSetAct(u, 12);
    }
}

// Acts 20 and 21: the same downward, until three cells below the map, stopping at act 22.
void gondolaLeaveDown(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == 20) {
        markBlock(u, context, false);
        u->act = 21;
    }
    u->vy = std::min(u->vy + 0.1f, 4.0f);
    if (u->y > mapBottom(context) + 3 * context->cellH) {
        u->stateFlags |= unitStateActClear;
        if (context->player) context->gondolaCarryX = context->player->x - u->x;
        u->vy = 0;
        unitSetAct(u, 22);
    }
}

// Act 15 comes in from below the map with the player on it, act 16 rises: in end mode it slows
// down over its last 38 pixels and stands at its home, else it rises out of the map; then act 17.
void gondolaArriveFromBelow(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == 15) {
        markBlock(u, context, false);
        u->vy = -4;
        u->y = mapBottom(context) + 6;
        gondolaCarryPlayer(u, context);
        u->act = 16;
        return;
    }
    if (!(u->scratchWord & endMode)) {
        u->vy = std::max(u->vy - 0.1f, -4.0f);
        if (u->y < -2 * context->cellH) u->act = 17;
        return;
    }
    if (u->y - u->homeY > 38)
        u->vy = std::max(u->vy - 0.1f, -4.0f);
    else
        u->vy = std::min(u->vy + 0.2f, -0.1f);
    if (u->y + u->vy <= u->homeY) {
        u->y = u->homeY;
        u->vy = 0;
        u->act = 17;
    }
}

// Acts 25 and 26: the same from above the map downward; then act 27.
void gondolaArriveFromAbove(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == 25) {
        markBlock(u, context, false);
        u->vy = 4;
        u->y = 2;
        gondolaCarryPlayer(u, context);
        u->act = 26;
        return;
    }
    if (!(u->scratchWord & endMode)) {
        u->vy = std::min(u->vy + 0.1f, 4.0f);
        if (u->y > mapBottom(context) + 3 * context->cellH) u->act = 27;
        return;
    }
    if (u->homeY - u->y > 38)
        u->vy = std::min(u->vy + 0.1f, 4.0f);
    else
        u->vy = std::max(u->vy - 0.2f, 0.1f);
    if (u->y + u->vy >= u->homeY) {
        u->y = u->homeY;
        u->vy = 0;
        u->act = 27;
    }
}

// Acts 17 (arrived at the top) and 27 (at the bottom): still for 10 updates, then waiting again
// with the pose of its end.
void gondolaSettle(vqFieldUnit* u) {
    u->stateFlags |= unitStateActClear;
    u->vy = 0;
    if (++u->actTimer >= 10) {
        const uint8_t pose = u->act == 17 ? poseTop : poseBottom;
        unitSetAct(u, 0);
        u->pose = pose;
    }
}

// Act 30: the end the gondola travels to in end mode, the top marker above it or the bottom one
// below; without either it records "gond" and stops (act 33).
void gondolaFindEnd(vqFieldUnit* u, vqFieldContext* context) {
    int32_t row = 0;
    if (findMarker(u, context, markerTop, -1, row, true)) {
        u->homeY = cellCentre(row - 1, context);
        u->scratchWord |= endMode;
        unitSetAct(u, 16);
    } else if (findMarker(u, context, markerBottom, 1, row, true)) {
        u->homeY = cellCentre(row + 1, context);
        u->scratchWord |= endMode;
        unitSetAct(u, 26);
    } else {
        errorSet("gond");
        unitSetAct(u, 33);
    }
}

bool gondolaStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (!ready(context)) return true;
    switch (u->act) {
    case 0:
    case 1:
        gondolaWait(u, context);
        break;
    case 10:
    case 11:
        gondolaLeaveUp(u, context);
        break;
    case 15:
    case 16:
        gondolaArriveFromBelow(u, context);
        break;
    case 17:
    case 27:
        gondolaSettle(u);
        break;
    case 20:
    case 21:
        gondolaLeaveDown(u, context);
        break;
    case 25:
    case 26:
        gondolaArriveFromAbove(u, context);
        break;
    case 30:
        gondolaFindEnd(u, context);
        break;
    default:
        break; // 12, 22, 33: stopped
    }
    unitApplyVelocity(u);
    unitCarryPlayer(u, context);
    unitAnimate(u, 0, 0, 0, 1, 0);
    return true;
}

// The gondola's hanging part: its column tells the gondola's stop.
bool gondolaPartInit(vqFieldUnit* u, vqFieldContext*) {
    u->cellMask = 0;
    if (const vqFieldUnit* parent = u->parent) {
        u->homeX = u->x - parent->x;
        u->homeY = u->y - parent->y;
    }
    return true;
}

bool gondolaPartStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    const vqFieldUnit* parent = u->parent;
    if (!parent) return true;
    unitStickToParent(u);
    unitAnimate(u, 3, parent->pose == poseBottom ? 1 : parent->pose == poseTop ? 2 : 0, 0, 2, 2);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourGondola, .init = gondolaInit, .step = gondolaStep, .act = gondolaAct)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourGondolaPart, .init = gondolaPartInit, .step = gondolaPartStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(gondolaKinds,
              ZN_UNIT_KIND("npc-gen", 69, unitBehaviourGondola, .sheet = areaMap0Generic, .frameX = 128,
                           .frameY = 96, .frameW = 40, .frameH = 16, .boxHalfW = 20, .boxHalfH = 4,
                           .mapHalfW = 20, .mapHalfH = 4, .name = "gondola"),
              ZN_UNIT_KIND("ext-gen", 282, unitBehaviourGondolaPart, .sheet = areaFuDevice, .frameW = 16,
                           .frameH = 16))
