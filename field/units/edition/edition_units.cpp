// The edition's own characters (npc-kix): talk targets that can call an attention mark, a
// bouncing unit that multiplies itself, and a flower that becomes a platform with its flag.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "ui/draw/texture_slots.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t particleAttention = 30;
constexpr int32_t bouncerType = 129;

// A flagId of 0 means the unit has no flag, so it counts as off and is never looked up.
bool flagOn(const vqFieldUnit* u, vqFieldContext* context) {
    return u->flagId != 0 && unitTestFlag(u, context);
}

// Atten (npc 128, 131, 132).
bool attenInit(vqFieldUnit* u, vqFieldContext* context) {
    u->interaction |= unitInteractTalk;
    u->interactKind = 1;
    // Param selects a picture further down the sheet: with a frame height of 24, param 2 moves
    // sheetY by 48.
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->sheetY = int16_t(p->sheetY + u->param * p->frameH);
    unitSnapToFloor(u, context);
    return true;
}

bool attenStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act != 0) return false; // the default step records the act
    unitTouchesPlayer(u, context);
    unitShowRow(u, flagOn(u, context) ? 1 : 0);
    return true;
}

// Returns true for every name, null included, so an unknown act is accepted without effect. Only
// "atten" queues the mark, half a frame above the centre: 12 pixels for a height of 24, or at the
// unit's own y without a part.
bool attenAct(vqFieldUnit* u, vqFieldContext* context, const char* name) {
    if (name && std::strcmp(name, "atten") == 0) {
        const vqFieldUnitPart* p = unitFirstPart(u);
        unitQueueParticle(context, particleAttention, u->x, u->y - (p ? float(p->frameH) / 2 : 0));
    }
    return true;
}

// Bouncer (npc 129): param x 10 copies of itself, then they all bounce inside the map.
bool bouncerInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawNoFacing;
    // Only a unit with a param multiplies. The copies are queued without one, so they start at act
    // 10 and the number of units stays finite.
    if (u->param)
        u->actTimer = int16_t(u->param * 10);
    else
        u->act = 10;
    return true;
}

// Act 0 queues copies, act 10 picks a direction and act 11 bounces. Once the timer is at 0 a
// single call runs through all three: with param 2, twenty calls return early and the next one
// already moves.
bool bouncerStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act == 0) {
        if (u->actTimer > 0) {
            // The timer runs down even when there is no queue to take the copy, so the unit cannot
            // get stuck in act 0.
            --u->actTimer;
            if (context && context->spawnQueue) context->spawnQueue->pushNpc(u->x, u->y, bouncerType);
            return true;
        }
        u->act = 10;
    }
    if (u->act == 10) {
        // One of 256 angles, turned into vx and vy by byteAngleVector, which writes both through
        // its arguments.
        const int32_t angle = particleGameRandom(context, 256);
        u->scratchF = float(angle);
        byteAngleVector(angle, u->vx, u->vy);
        u->act = 11;
    }
    if (u->act != 11) return false;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // Without a map both limits are 0, so a unit at a positive x moving right turns back.
    const float w = map ? map->pixelWidth() : 0, h = map ? map->pixelHeight() : 0;
    // The speed is turned only while it still points outward. Testing the position alone would
    // flip it again on each step spent outside and hold the unit at the edge.
    if ((u->x < 0 && u->vx < 0) || (u->x > w && u->vx > 0)) u->vx = -u->vx;
    if ((u->y < 0 && u->vy < 0) || (u->y > h && u->vy > 0)) u->vy = -u->vy;
    // Walls follow the same rule: a contact bit turns only a speed that points into that wall.
    if ((u->contact & contactLeft) && u->vx < 0) u->vx = -u->vx;
    if ((u->contact & contactRight) && u->vx > 0) u->vx = -u->vx;
    if ((u->contact & contactTop) && u->vy < 0) u->vy = -u->vy;
    if ((u->contact & contactGround) && u->vy > 0) u->vy = -u->vy;
    unitShowRow(u, 0);
    // Moves last, so the step already uses the corrected speed.
    unitApplyVelocity(u);
    return true;
}

// Himawari (npc 130): a talk target that becomes a platform with its flag.
bool himawariInit(vqFieldUnit* u, vqFieldContext*) {
    // A name from the map is kept. A default is needed because talking to a unit without a name
    // starts nothing.
    if (!u->name[0]) copyUnitName(u->name, "himawari");
    u->interaction |= unitInteractTalk;
    u->y -= 2;
    // Here param moves along the sheet, by frame widths, where Atten moves down it.
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->sheetX = int16_t(p->sheetX + u->param * p->frameW);
    return true;
}

bool himawariStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act != 0) return false;
    unitTouchesPlayer(u, context);
    const bool on = flagOn(u, context);
    unitShowRow(u, on ? 1 : 0);
    // The bit is only added here; when the flag goes off, the row returns to 0 but this step does
    // not take the bit away.
    if (on) u->unitFlags |= unitFlagOneWayTop;
    return true;
}

} // namespace

// Atten alone handles named acts. It and Bouncer replace the touch reaction with
// unitTouchNoEffect, while Himawari names no touch handler.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourAtten, .init = attenInit, .step = attenStep, .act = attenAct,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBouncer, .init = bouncerInit, .step = bouncerStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourHimawari, .init = himawariInit, .step = himawariStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    editionUnitsKinds,
    ZN_UNIT_KIND("npc-kix", 128, unitBehaviourAtten, .sheet = areaFuMpc, .frameX = 96, .frameW = 16,
                 .frameH = 24, .damageClass = 11, .boxHalfW = 8, .boxHalfH = 12, .mapHalfW = 8,
                 .mapHalfH = 12),
    ZN_UNIT_KIND("npc-kix", 129, unitBehaviourBouncer, .sheet = areaFuMap, .frameW = 16, .frameH = 16,
                 .damageClass = 11, .boxHalfW = 6, .boxHalfH = 6, .mapHalfW = 6, .mapHalfH = 6),
    ZN_UNIT_KIND("npc-kix", 130, unitBehaviourHimawari, .sheet = areaFuDevice, .frameW = 16, .frameH = 24,
                 .damageClass = 11, .boxHalfW = 4, .boxHalfH = 8, .mapHalfW = 6, .mapHalfH = 10),
    ZN_UNIT_KIND("npc-kix", 131, unitBehaviourAtten, .sheet = areaFuMap, .frameX = 96, .frameW = 32,
                 .frameH = 40, .damageClass = 11, .boxHalfW = 6, .boxHalfH = 20, .mapHalfW = 6,
                 .mapHalfH = 20),
    ZN_UNIT_KIND("npc-kix", 132, unitBehaviourAtten, .sheet = areaFuMap, .frameY = 24, .frameW = 16,
                 .frameH = 8, .damageClass = 11, .boxHalfW = 6, .boxHalfH = 4, .mapHalfW = 6, .mapHalfH = 4))
