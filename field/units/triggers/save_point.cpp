// The save point (npc 73): its home on the floor below where it is placed, hidden until its flag
// is set (then shown with a particle), and its touch event "gSaveByNPC" unless the room names it.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "ui/draw/texture_slots.h"

namespace {

bool savePointInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->drawFlags |= unitDrawNoFacing;
    const float y = unit->y;
    unitSnapToFloor(unit, context);
    unit->homeX = unit->x;
    unit->homeY = unit->y;
    unit->y = y;
    if (!unit->name[0]) copyUnitName(unit->name, "gSaveByNPC");
    if (unitFlagAllows(unit, context)) {
        unit->interaction |= unitInteractTouchEvent;
        unit->act = 1;
    } else {
        unit->interaction &= ~(unitInteractTouchEvent | unitInteractTalk);
        unit->drawFlags |= unitDrawHidden;
    }
    unit->interaction |= unitInteractStarted;
    return true;
}

bool savePointStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    switch (unit->act) {
    case 0:
        if (!unitFlagAllows(unit, context)) return true;
        unitQueueParticle(context, 11, unit->x, unit->y);
        unit->drawFlags &= ~unitDrawHidden;
        unit->interaction |= unitInteractTouchEvent;
        unit->act = 1;
        return true;
    case 1:
        unitTouchesPlayer(unit, context);
        if (unit->interaction & unitInteractStarted) unit->act = 2;
        return true;
    case 2:
        unitTouchesPlayer(unit, context);
        if (unit->interaction & unitInteractStarted)
            unit->act = 3;
        else
            unitAnimate(unit, 3, 0, 0, 2, 20);
        return true;
    case 3:
        ++unit->actTimer;
        if (unit->actTimer <= 30) {
            unitAnimate(unit, 3, 0, 1, 2, 4);
        } else if (vqFieldUnitPart* part = unitFirstPart(unit)) {
            part->column = 1;
            part->row = 0;
        }
        if (unit->actTimer >= 120) {
            unit->act = 1;
            unit->actTimer = 0;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSavePoint, .init = savePointInit, .step = savePointStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(savePointKinds, ZN_UNIT_KIND("npc-gen", 73, unitBehaviourSavePoint, .sheet = areaSymbol,
                                           .frameW = 16, .frameH = 16, .boxHalfW = 4, .boxHalfH = 3,
                                           .mapHalfW = 8, .mapHalfH = 8, .name = "save"))
