// The units that fire their event by themselves: after a time, once every enemy is gone, once
// every dot is collected; and the two debug points, shown and touchable only while the debug
// field jump switch (user flag 41) is on.
#include "field/hud/meter.h"
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "ui/draw/texture_slots.h"

#include <cstdio>

namespace {

// Units that raise an event without a touch, and two debug points that depend on a user flag. The
// timer, enemy and dot units share a pattern in act: 0 is not yet set up, 1 is waiting, 2 is done,
// so the event is set pending once. Their conditions come from the unit's own timer or from
// counters reached through the context, which may be absent. The debug points have separate inits
// but share one step, which tests the flag afresh each time. The handler tables and kind rows at
// the end tie these functions to npc ids.
constexpr int16_t debugJumpFlag = 41;

// Without a context or a counter the answer is false, so the waiting unit goes on waiting. A total
// of 0 counts as done at once, since 0 >= 0.
bool enemiesDone(const vqFieldContext* context) {
    const vqEnemyCounter* c = context ? context->enemyCounter : nullptr;
    return c && c->count >= c->total;
}

// Timer event (npc 90).
bool timerEventStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0) unit->act = 1;
    // Once act is 2 the timer no longer counts; only the visibility is kept up.
    if (unit->act != 1) {
        unitMarkerVisibility(unit, context);
        return true;
    }
    bool fire;
    // A positive param is a time in units of six steps: param 10 fires when actTimer reaches 60.
    // The step that leaves act 0 already counts as the first. With param 0 or below, the enemy
    // count decides instead.
    if (unit->param > 0)
        fire = ++unit->actTimer >= unit->param * 6;
    else
        fire = enemiesDone(context);
    if (fire) {
        unitSetPendingEvent(unit, context);
        unit->act = 2;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Enemy count event (npc 13).
bool enemyCountStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    // Setup and test can both happen in one step, because act is already 1 when the next condition
    // reads it.
    if (unit->act == 0) {
        if (context && context->enemyCounter) context->enemyCounter->shown = 1;
        if (context && context->playerMeter) context->playerMeter->resync();
        unit->act = 1;
    }
    if (unit->act == 1 && enemiesDone(context)) {
        // Flag and event are independent: a zero flagId sets no flag and an empty name raises no
        // event, but act moves to 2 either way.
        if (unit->flagId) unitSetFlag(unit, context);
        if (unit->name[0]) unitSetPendingEvent(unit, context);
        unit->act = 2;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// The dot cells of layer 0.
int16_t countDots(vqFieldContext* context) {
    return context->collisionLayer ? static_cast<int16_t>(context->collisionLayer->countDots()) : 0;
}

// Dots complete (npc 86).
bool dotsCompleteInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit->name[0]) copyUnitName(unit->name, "dots-comp");
    unit->unitFlags &= ~unitFlagActive;
    unitMarkerVisibility(unit, context);
    return true;
}

bool dotsCompleteStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    vqDotCounter* dots = context ? context->dotCounter : nullptr;
    // While there is no dot counter the unit stays in act 0 and tries again next step. A non-null
    // counter also proves the context non-null, which countDots relies on.
    if (unit->act == 0 && dots) {
        // The total is taken once, on leaving act 0. With 12 dot cells then, the event waits for a
        // count of 12, whatever happens to the cells later.
        dots->total = countDots(context);
        dots->flag = 1;
        unit->act = 1;
    }
    if (unit->act == 1 && dots && dots->count >= dots->total) {
        if (unit->name[0]) unitSetPendingEvent(unit, context);
        unit->act = 2;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Debug link (npc 7) and debug point (npc 2).
bool debugLinkInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit->name[0]) {
        char name[unitNameSize];
        // Direction 0 with param 0 gives "dLinkL"; a nonzero direction with a nonzero param gives
        // "dLinkR2".
        std::snprintf(name, sizeof name, "%s%s", unit->direction == 0 ? "dLinkL" : "dLinkR",
                      unit->param != 0 ? "2" : "");
        copyUnitName(unit->name, name);
    }
    // A nonzero param picks the picture two frames further right: with frameW 8, sheetX grows by
    // 16.
    if (unit->param != 0 && unit->parts && unit->partCapacity > 0)
        unit->parts[0].sheetX = static_cast<int16_t>(unit->parts[0].sheetX + 2 * unit->parts[0].frameW);
    // Replaces whatever flag the placement gave, so the unitTestFlag call in debugLinkStep depends
    // on the debug switch.
    unit->flagId = debugJumpFlag;
    unit->interaction |= unitInteractTouchEvent;
    unitMarkerVisibility(unit, context);
    return true;
}

bool debugPointInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->flagId = debugJumpFlag;
    unit->interaction |= unitInteractStarted | unitInteractTouchEvent;
    unitMarkerVisibility(unit, context);
    return true;
}

bool debugLinkStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    // The touch is tested only in this branch, so with the flag off the unit is hidden and cannot
    // be touched. Turning the flag on brings it back at the next step.
    if (unitTestFlag(unit, context)) {
        unit->drawFlags &= ~unitDrawHidden;
        unitTouchesPlayer(unit, context);
        unitAnimate(unit, 3, 0, 0, 2, 5);
    } else {
        unit->drawFlags |= unitDrawHidden;
        unit->interaction |= unitInteractStarted;
    }
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourTimerEvent, .init = unitMarkerInit, .step = timerEventStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourEnemyCountEvent, .init = unitMarkerInit, .step = enemyCountStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDotsComplete, .init = dotsCompleteInit, .step = dotsCompleteStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDebugLink, .init = debugLinkInit, .step = debugLinkStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDebugPoint, .init = debugPointInit, .step = debugLinkStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(eventCountersKinds,
              ZN_UNIT_KIND("npc-gen", 2, unitBehaviourDebugPoint, .sheet = areaFuDebug, .frameX = 32,
                           .frameW = 8, .frameH = 8, .boxHalfW = 2, .boxHalfH = 2, .mapHalfW = 2,
                           .mapHalfH = 2),
              ZN_UNIT_KIND("npc-gen", 7, unitBehaviourDebugLink, .sheet = areaFuDebug, .frameW = 8,
                           .frameH = 8, .boxHalfW = 4, .boxHalfH = 4),
              ZN_UNIT_KIND("npc-gen", 13, unitBehaviourEnemyCountEvent, .sheet = areaFuDebug, .frameX = 72,
                           .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("npc-gen", 86, unitBehaviourDotsComplete, .sheet = areaFuDebug, .frameX = 80,
                           .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("npc-gen", 90, unitBehaviourTimerEvent, .sheet = areaFuDebug))
