// Particle sources of the whole view and the random refill: the sparker (three rows of specks
// across the view), the explosion spawner, the puff burst and the unit that keeps the game's
// random bags full. Random points come from the game random generator in the order drawn here.
#include "field/units/behaviours.h"
#include "field/units/camera/camera_steps.h"
#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

namespace {

constexpr int32_t particleFallingPuff = 3;
constexpr int32_t particleSmallExplosion = 9;
constexpr int32_t particleLargeExplosion = 10;
constexpr int32_t particleFloatingSpeck = 20;

int32_t gameRandom(vqFieldContext* context, int32_t n) {
    return context && context->outside ? context->outside->gameRand().next(n) : 0;
}

bool offMapInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->cellMask &= ~unitCellNpc;
    unitMarkerVisibility(unit, context);
    return true;
}

// Sparker (npc 104).

bool sparkerInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit->name[0]) copyUnitName(unit->name, "Sparker");
    unitMarkerVisibility(unit, context);
    return true;
}

bool sparkerStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 10 && ++unit->actTimer >= 20) {
        const float left = context && context->view ? context->view->viewRect().left : 0;
        const int32_t w = static_cast<int32_t>(unitViewWidth(context));
        // Each row: its first x from the view's left and the span its random part covers.
        const struct { int32_t from, span; } rows[3] = {{0, w}, {w / 4, w / 2}, {3 * w / 8, w / 4}};
        for (const auto& row : rows)
            for (int32_t i = 0; i < 16; ++i)
                unitQueueParticle(context, particleFloatingSpeck,
                                  left + float(row.from + gameRandom(context, row.span)), unit->y);
        unit->act = 11;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Explosion spawner (npc 11): a small explosion halfway through each period of 10 to 19 updates,
// a large one with its sound at the end.

bool explosionStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 10) {
        unit->act = 11;
        unit->actTimer = 0;
    }
    if (unit->act == 11) {
        const float px = unit->x - 44 + float(gameRandom(context, 88));
        const float py = unit->y - 36 + float(gameRandom(context, 72));
        if (unit->actTimer == 0) {
            unit->actTimer = static_cast<int16_t>(10 + gameRandom(context, 10));
            unit->counter = static_cast<uint8_t>(unit->actTimer / 2);
        }
        if (--unit->actTimer == 0) {
            unitQueueParticle(context, particleLargeExplosion, px, py, 0, nullptr, unit->direction);
            unitMarkSound(context, seDestroy2);
        } else if (unit->actTimer == unit->counter) {
            unitQueueParticle(context, particleSmallExplosion, px, py, 0, nullptr, unit->direction);
        }
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Puff burst (npc 12): three falling puffs, then it waits for the next start.

bool puffBurstStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 10) {
        ++unit->actTimer;
        const struct {
            int16_t at;
            float dx;
        } puffs[3] = {{1, 16}, {11, -56}, {31, 40}};
        for (const auto& puff : puffs)
            if (unit->actTimer == puff.at)
                unitQueueParticle(context, particleFallingPuff, unit->x + puff.dx, unit->y, 0, nullptr,
                                  unit->direction);
        if (unit->actTimer > 47) unit->act = 0;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Random refill (npc 14).

bool refillInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->unitFlags &= ~unitFlagActive;
    return offMapInit(unit, context);
}

bool refillStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (context && context->outside) context->outside->refillGameRand();
    unitMarkerVisibility(unit, context);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSparker, .init = sparkerInit, .step = sparkerStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourExplosionSpawner, .init = offMapInit, .step = explosionStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPuffBurst, .init = offMapInit, .step = puffBurstStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourRandRefill, .init = refillInit, .step = refillStep,
                           .touch = unitTouchNoEffect)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(screenEffectsKinds,
              ZN_UNIT_KIND("npc-gen", 11, unitBehaviourExplosionSpawner, .sheet = areaFuDebug, .frameX = 56,
                           .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("npc-gen", 12, unitBehaviourPuffBurst, .sheet = areaFuDebug, .frameX = 64,
                           .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("npc-gen", 14, unitBehaviourRandRefill, .sheet = areaFuDebug, .frameX = 88,
                           .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("npc-gen", 104, unitBehaviourSparker, .sheet = areaFuDebug, .frameX = 88,
                           .frameY = 8, .frameW = 8, .frameH = 8))
