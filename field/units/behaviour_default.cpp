/*
 * Runs the generic animated unit, which cycles down the rows of its picture and shifts them by one
 * while its flag tests true. A unit with a parent also rides along with it and is removed once the
 * parent is no longer alive. Life and value serve here as animation settings, read afresh at each
 * step. Init only scatters the starting point that the steps then advance.
 */
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "ui/draw/texture_slots.h"

#include <cstdlib>

namespace {

// Gives 0 without a context or its outside, so such units start at frame 0 with no wait counted.
int32_t runtimeRand(vqFieldContext* context) {
    return context && context->outside ? context->outside->runtimeRand() : 0;
}

// The generic animated unit: the row's life is its frame count, the row's value its frame wait.
bool defaultInit(vqFieldUnit* unit, vqFieldContext* context) {
    const int32_t n = unit->life, w = unit->value;
    vqFieldUnitPart* part = unitFirstPart(unit);
    unit->cellMask &= ~unitCellNpc;
    // Equal units do not animate in step: their start frames come from the picture-only source.
    if (part && n != 0) part->frame = static_cast<uint8_t>(runtimeRand(context) % std::abs(n));
    // The zero tests here and above keep the remainder from dividing by zero.
    if (part && w != 0) part->frameWait = static_cast<uint8_t>(runtimeRand(context) % std::abs(w));
    return true;
}

bool defaultStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    const int32_t n = unit->life, w = unit->value;
    vqFieldUnitPart* part = unitFirstPart(unit);
    if (vqFieldUnit* parent = unit->parent) {
        unit->contactDamage = parent->contactDamage;
        unit->unitFlags = parent->unitFlags;
        if (!unitAlive(parent)) {
            // Returning at once skips the animation and the touch test for a unit that has just
            // been removed.
            unitRemove(unit, context);
            return true;
        }
        // For a child the home position is an offset: a parent at x 100 and a homeX of 8 put it at
        // 108.
        unit->x = parent->x + unit->homeX;
        unit->y = parent->y + unit->homeY;
        unit->direction = parent->direction;
        unit->vx = parent->vx;
        unit->vy = parent->vy;
        // This replaces the mask set up by init, so the npc bit cleared there returns if the
        // parent has it.
        unit->cellMask = parent->cellMask;
    }
    const int32_t f = unit->flagId != 0 && unitTestFlag(unit, context) ? 1 : 0;
    if (part) {
        if (n != 0) {
            // The count must exceed the wait, so a value of 30 holds each frame for 31 updates and
            // 0 for one; a negative value never advances.
            if (w >= 0 && ++part->frameWait > w) {
                ++part->frame;
                part->frameWait = 0;
            }
            if (part->frame >= n) part->frame = 0;
            part->column = 0;
            // A life of 3 uses rows 0 to 2, or 1 to 3 while the flag tests true.
            part->row = static_cast<uint8_t>(part->frame + f);
        } else {
            part->frame = part->frameWait = part->cycle = 0;
            part->column = 0;
            part->row = static_cast<uint8_t>(f);
        }
    }
    // Comes after the parent's position and contact damage are copied, so the touch uses this
    // update's values.
    unitTouchesPlayer(unit, context);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDefault, .init = defaultInit, .step = defaultStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(behaviourDefaultKinds,
              ZN_UNIT_KIND("ext-gen", 287, unitBehaviourDefault, .sheet = areaLocalize, .frameW = 256,
                           .frameH = 80, .name = "title"),
              ZN_UNIT_KIND("ext-gen", 288, unitBehaviourDefault, .sheet = areaLocalize, .frameY = 80,
                           .frameW = 256, .frameH = 48, .name = "license"),
              ZN_UNIT_KIND("ext-gen", 289, unitBehaviourDefault, .sheet = areaLocalize, .frameY = 128,
                           .frameW = 256, .frameH = 24, .life = 2, .value = 30, .name = "pushkey"),
              ZN_UNIT_KIND("ptc-gen", 16, unitBehaviourDefault, .sheet = areaFuBlock, .frameX = 104,
                           .frameY = 104, .frameW = 12, .frameH = 12, .life = 2, .value = 40),
              ZN_UNIT_KIND("npc-kix", 133, unitBehaviourDefault, .sheet = areaFuDevice, .frameY = 48,
                           .frameW = 16, .frameH = 16, .damageClass = 11, .boxHalfW = 4, .boxHalfH = 8,
                           .mapHalfW = 6, .mapHalfH = 10, .life = 3, .value = 6))
