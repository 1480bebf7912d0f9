// The units a player touches or talks to: the touch trigger, the line that removes itself once
// passed, the talk points, the secret and the "bried" point.
#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "ui/draw/texture_slots.h"

#include <cmath>

namespace {

// Units that answer to the player's touch, passing or talk. Each init sets the interaction and
// unit flags that describe the contact, and the step then hands the unit to unitTouchesPlayer, or
// to unitArmTouchEvent for the span trigger, so positions and flags must be up to date before that
// call. Several behaviours keep their progress in act, where 10 means switched on for the secret
// but out of use for a span trigger. The player and the context can be missing, and the code that
// reads them checks first. The tables at the end bind the functions to npc ids.
float moveToward(float from, float to, float most) {
    const float d = to - from;
    if (std::fabs(d) <= most) return to;
    return from + (d > 0 ? most : -most);
}

// Secret and bried call this on every step they are shown, which restarts the animation each time
// and holds the picture on the given cell. A unit without a first part is still unhidden.
void showFirstFrame(vqFieldUnit* unit, int32_t column, int32_t row) {
    unit->drawFlags &= ~unitDrawHidden;
    unitResetAnimation(unit);
    if (vqFieldUnitPart* part = unitFirstPart(unit)) {
        part->column = static_cast<uint8_t>(column);
        part->row = static_cast<uint8_t>(row);
    }
}

// Touch trigger (npc 3).

bool eventTriggerInit(vqFieldUnit* unit, vqFieldContext* context) {
    // The name is the event, so an unnamed trigger records an error and never gets its touch bits
    // here; it is still placed and stepped.
    if (!unit->name[0])
        errorSet("nona-eve");
    else
        unit->interaction |= unitInteractStarted | unitInteractTouchEvent;
    unit->drawFlags |= unitDrawNoFacing;
    // Among the params that follow the player, 1 and 2 get the extra cell bit, while 3 and 4,
    // which copy the player's coordinate outright, do not.
    if (unit->param != 0 && unit->param != 3 && unit->param != 4) unit->cellMask |= unitCellPlayer;
    if (unit->direction != 0) unit->unitFlags |= unitFlagTouchOnGround;
    unitMarkerVisibility(unit, context);
    return true;
}

bool eventTriggerStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* player = context ? context->player : nullptr;
    // The flag is tested only when the unit has one and is not placed to work while it is clear. A
    // unit with a nonzero flagId and no such placement bit therefore neither follows nor touches
    // until its flag is set.
    if ((unit->placeFlags & unitPlaceWhileFlagClear) || unit->flagId == 0 || unitTestFlag(unit, context)) {
        if (player) {
            switch (unit->param) {
            case 1:
                // Closes in by at most 6 per step without overshooting: from x 100 towards a
                // player at 110 it goes to 106, then to 110. Following comes before the touch
                // test, so the touch uses the new position.
                unit->x = moveToward(unit->x, player->x, 6);
                break;
            case 2:
                unit->y = moveToward(unit->y, player->y, 6);
                break;
            case 3:
                unit->x = player->x;
                break;
            case 4:
                unit->y = player->y;
                break;
            default:
                break;
            }
        }
        unitTouchesPlayer(unit, context);
    } else {
        unit->interaction |= unitInteractStarted;
    }
    unitMarkerVisibility(unit, context);
    // The param doubles as the picture row, so the debug picture shows which way of following is
    // in use. A hidden unit keeps its row.
    if (vqFieldUnitPart* part = unitFirstPart(unit); part && !(unit->drawFlags & unitDrawHidden))
        part->row = unit->param;
    return true;
}

// Span trigger (npc 26).

bool spanTriggerInit(vqFieldUnit* unit, vqFieldContext* context) {
    const vqFieldUnit* player = context ? context->player : nullptr;
    // Both axes must be within 8. Act 10 matches no branch of spanTriggerStep, so the line cannot
    // fire on a player who has just arrived, and it is never stretched to the walls.
    if (player && std::fabs(unit->x - player->x) <= 8 && std::fabs(unit->y - player->y) <= 8) {
        // The player came in through it.
        unit->act = 10;
        unit->unitFlags &= ~unitFlagActive;
        unit->drawFlags |= unitDrawHidden;
        return true;
    }
    // Param 4 stays the size it was placed and gets its touch bit here, because the step skips
    // arming for it.
    if (unit->param == 4) {
        unit->unitFlags &= ~unitFlagActive;
        unit->homeY = unit->y;
        unit->interaction |= unitInteractTouchEvent;
    } else {
        // Param 1 makes the line lie flat, matching spanTriggerPassed, which compares y for that
        // param and x for the others.
        unitSpanToWalls(unit, context, unit->param != 1);
    }
    unit->interaction &= ~unitInteractStarted;
    return true;
}

// Tells whether the player is fully on the far side, which direction selects: 0 is the side of
// smaller coordinates. The x test uses half of boxHalfW: with x 100 and boxHalfW 8, direction 0 is
// passed below 96. The y test uses the whole boxHalfH, so the same numbers give 92.
bool spanTriggerPassed(const vqFieldUnit* unit, const vqFieldUnit* player) {
    if (unit->param == 1)
        return unit->direction == 0 ? unit->y - unit->boxHalfH > player->y
                                    : player->y > unit->y + unit->boxHalfH;
    return unit->direction == 0 ? unit->x - unit->boxHalfW / 2.0f > player->x
                                : player->x > unit->x + unit->boxHalfW / 2.0f;
}

bool spanTriggerStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0) unit->act = 1;
    if (unit->act == 1 && unit->param != 4) {
        const vqFieldUnit* player = context ? context->player : nullptr;
        // Removal comes first and both later calls ask unitAlive, so a line that has just been
        // passed is neither armed nor drawn again in the same step.
        if (player && spanTriggerPassed(unit, player)) unitRemove(unit, context);
        if (unitAlive(unit)) unitArmTouchEvent(unit, context);
    }
    if (unitAlive(unit)) unitHideUnlessDebug(unit, context, 0);
    return true;
}

// Talk points (npc 105 and 20).

bool interactPointInit(vqFieldUnit* unit, vqFieldContext*) {
    unit->interaction |= unitInteractTalk;
    if (unit->param == 1) unit->interaction |= unitInteractAttention;
    unit->interactKind = 4;
    return true;
}

bool interactPointStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    // Touch is tested only in act 0; in another act the point stays in place but does not react.
    if (unit->act == 0) unitTouchesPlayer(unit, context);
    unitMarkerVisibility(unit, context);
    return true;
}

bool floorInteractPointInit(vqFieldUnit* unit, vqFieldContext* context) {
    // The snap happens once, at init; the step does not move the unit again.
    unitSnapToFloor(unit, context);
    unit->interaction |= unitInteractTalk;
    unit->interactKind = 3;
    return true;
}

// It stays where it snapped, shown; the talk comes through the default touch.
bool floorInteractPointStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    unitTouchesPlayer(unit, context);
    return true;
}

// Secret (npc 70).

bool secretInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit->name[0]) copyUnitName(unit->name, "secret");
    unit->interaction |= unitInteractTalk;
    unit->unitFlags &= ~unitFlagActive;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // Cell sizes below 1 are refused, which also keeps the divisions below from dividing by zero.
    if (map && context->cellW >= 1 && context->cellH >= 1) {
        // Floor, not a plain cast, so that positions left of the map stay outside it: x -4 with
        // cells of 16 gives column -1, where a cast would give 0.
        const int32_t column = static_cast<int32_t>(std::floor(unit->x / context->cellW));
        const int32_t row = static_cast<int32_t>(std::floor(unit->y / context->cellH));
        // Looks at the cell right below the unit: y 40 with cells of 16 is row 2, so row 3 is
        // read. Attribute 1 there makes the touch need the ground.
        if (map->attributeAt(column, row + 1, 0) == 1) unit->unitFlags |= unitFlagTouchOnGround;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// The name "on" goes with act 10, the value secretStep waits for. Another name records an error,
// yet the handler still returns true.
bool secretAct(vqFieldUnit* unit, vqFieldContext*, const char* name) {
    if (!unitSetActIfNamed(unit, name, "on", 10)) errorSet("miji");
    return true;
}

bool secretStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 10) {
        // Init cleared this bit, so it has to be set before the touch test for the secret to count
        // as active.
        unit->unitFlags |= unitFlagActive;
        unitTouchesPlayer(unit, context);
        showFirstFrame(unit, 0, 0);
    } else {
        unitMarkerVisibility(unit, context);
    }
    return true;
}

// "bried" (npc 76): touched only while the player's half-speed bit is set.

bool briedInit(vqFieldUnit* unit, vqFieldContext* context) {
    unitSnapToFloor(unit, context);
    // Stays hidden until briedStep reaches act 1, where showFirstFrame clears the bit.
    unit->drawFlags |= unitDrawHidden;
    return true;
}

bool briedStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0) {
        // While the flag does not allow it, the unit stays in act 0, hidden and without touch
        // bits, and asks again next step.
        if (!unitFlagAllows(unit, context)) return true;
        copyUnitName(unit->name, "bried");
        unit->interaction |= unitInteractStarted | unitInteractTouchEvent;
        unit->act = 1;
    }
    if (unit->act == 1) {
        const vqFieldUnit* player = context ? context->player : nullptr;
        // The active bit is rewritten each step just before the touch test, so it follows the
        // player's state in both directions; with no player it is cleared. The picture is shown in
        // either case.
        if (player && (player->stateFlags & unitStateHalfSpeedHurt))
            unit->unitFlags |= unitFlagActive;
        else
            unit->unitFlags &= ~unitFlagActive;
        unitTouchesPlayer(unit, context);
        showFirstFrame(unit, 0, 0);
    }
    return true;
}

} // namespace

// Only the secret also has an act handler, since it is the one switched on by name.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourEventTrigger, .init = eventTriggerInit, .step = eventTriggerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSpanTrigger, .init = spanTriggerInit, .step = spanTriggerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourInteractPoint, .init = interactPointInit, .step = interactPointStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourFloorInteractPoint, .init = floorInteractPointInit,
                           .step = floorInteractPointStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSecret, .init = secretInit, .step = secretStep, .act = secretAct)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBried, .init = briedInit, .step = briedStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(eventTriggersKinds,
              ZN_UNIT_KIND("npc-gen", 3, unitBehaviourEventTrigger, .sheet = areaFuDebug, .frameY = 16,
                           .frameW = 8, .frameH = 8, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 1,
                           .mapHalfH = 1),
              ZN_UNIT_KIND("npc-gen", 20, unitBehaviourFloorInteractPoint, .sheet = areaFuDebug, .frameX = 96,
                           .frameW = 8, .frameH = 8, .damageClass = 10, .boxHalfW = 5, .boxHalfH = 2,
                           .mapHalfW = 5, .mapHalfH = 7, .life = 10),
              ZN_UNIT_KIND("npc-gen", 26, unitBehaviourSpanTrigger, .sheet = areaFuDebug, .frameX = 104,
                           .frameW = 8, .frameH = 8, .damageClass = 18, .boxHalfW = 8, .boxHalfH = 8,
                           .mapHalfW = 1, .mapHalfH = 1),
              ZN_UNIT_KIND("npc-gen", 70, unitBehaviourSecret, .sheet = areaFuDebug, .frameX = 56,
                           .frameY = 8, .frameW = 8, .frameH = 8, .damageClass = 10, .boxHalfW = 2,
                           .boxHalfH = 2, .mapHalfW = 5, .mapHalfH = 8, .name = "secret"),
              ZN_UNIT_KIND("npc-gen", 76, unitBehaviourBried, .sheet = areaFuDebug, .frameX = 64, .frameY = 8,
                           .frameW = 8, .frameH = 8, .damageClass = 10, .boxHalfW = 2, .boxHalfH = 2,
                           .mapHalfW = 5, .mapHalfH = 8),
              ZN_UNIT_KIND("npc-gen", 105, unitBehaviourInteractPoint, .sheet = areaFuDebug, .frameX = 96,
                           .frameY = 8, .frameW = 8, .frameH = 8, .damageClass = 10, .boxHalfW = 5,
                           .boxHalfH = 2, .mapHalfW = 5, .mapHalfH = 7, .life = 10))
