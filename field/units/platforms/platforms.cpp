// The platforms the player stands on and rides: floating and swinging lifts with the part that
// hangs below them, the moving pillar, the sinking platform and the platform that shows up,
// rises in water and vanishes.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/platforms/platform_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t liftPart = 261, pillarPart = 262;
constexpr int32_t particleCycleMark = 16;
constexpr float bobLimit = 4;

// The bob steps a lift has already taken when the room starts: param x 10.
void presetBob(vqFieldUnit* u, bool vertical, float limit) {
    // With carry and crush off the null context is never needed for the player. A param of 2 takes
    // 20 steps; zero or less takes none.
    for (int32_t i = 0; i < u->param * 10; ++i) platformBob(u, nullptr, vertical, limit, false, false);
}

// Shared start of the floating and swinging lifts. The speed has to be set before presetBob, which
// moves the lift by it.
void liftInit(vqFieldUnit* u, uint16_t flags, bool vertical, float partDy, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    platformSetFlags(u, flags);
    // Direction 0 starts up or left. Against a pull of 0.03 a step, 1.8 lasts about 60 steps, so
    // the lift turns some 54 from home and stays well under bobLimit unless something else speeds
    // it up.
    const float speed = u->direction != 0 ? 1.8f : -1.8f;
    (vertical ? u->vy : u->vx) = speed;
    platformRequestPart(u, context, liftPart, 0, partDy);
    presetBob(u, vertical, bobLimit);
}

// Floating platform (npc 40): bobs until its hanging part is destroyed, then drops and becomes
// ground.
bool floatInit(vqFieldUnit* u, vqFieldContext* context) {
    u->cellMask &= ~unitCellNpc;
    liftInit(u, unitFlagOneWayTop | unitFlagArmoured | unitFlagSolid, true, 16, context);
    // Cleared only after liftInit, which reads the direction for the starting speed and copies it
    // into the part's request.
    u->direction = 0;
    return true;
}

// Act 0 bobs, act 1 falls, and act 2 rests for good and only carries the player.
bool floatStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act == 0) {
        platformBob(u, context, true, bobLimit, true, false);
        // hazardPartStep raises the parent's childCount when the part is destroyed. The check
        // follows the bob, so the fall itself begins on the next step.
        if (u->childCount != 0) {
            unitSetAct(u, 1);
            u->cellMask |= unitCellNpc; // it falls onto the map
        }
        return true;
    }
    if (u->act == 1) {
        const vqFieldUnit* p = context ? context->player : nullptr;
        // y grows downward, so only a player below the falling platform is hurt; one riding on
        // top, or no player at all, leaves the damage at 0.
        u->contactDamage = int8_t(p && p->y > u->y ? 100 : 0);
        if (unitBounceAndFall(u, context, 0.08f, 8, 1)) {
            unitMarkSound(context, seDestroy2);
            u->vy = 0;
            u->contactDamage = 0;
            // If the map has no cell with attribute 1, no block is written, but the platform still
            // comes to rest in act 2.
            uint16_t ground = 0;
            if (context && context->collisionLayer && context->collisionLayer->findAttribute(1, ground))
                markUnitOnMap(u, context, ground, 3, 1);
            // The block it wrote stands for it now: inside it, the map would push it aside.
            u->cellMask &= ~unitCellNpc;
            unitSetAct(u, 2);
        }
        unitApplyVelocity(u);
        unitCarryPlayer(u, context);
        return true;
    }
    unitCarryPlayer(u, context);
    return true;
}

// Swinging lifts (npc 23 vertical, 25 horizontal).
bool swingVInit(vqFieldUnit* u, vqFieldContext* context) {
    // Unlike the floating platform, which is solid only from above, this lift is a solid block,
    // which is why its step also asks for the crush check.
    liftInit(u, unitFlagArmoured | unitFlagSolidBlock | unitFlagSolid, true, 40, context);
    return true;
}

bool swingVStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    platformBob(u, context, true, bobLimit, true, true);
    return true;
}

bool swingHInit(vqFieldUnit* u, vqFieldContext* context) {
    u->cellMask &= ~unitCellNpc;
    liftInit(u, unitFlagArmoured | unitFlagSolidBlock | unitFlagSolid, false, 24, context);
    return true;
}

bool swingHStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    platformBob(u, context, false, bobLimit, true, true);
    return true;
}

// Moving pillar (npc 126): its speed limit by param in scratchF.
bool pillarInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    platformSetFlags(u, unitFlagArmoured | unitFlagSolidBlock | unitFlagSolid);
    // The speed limit is also the starting speed. With param 1 and direction 1 it starts at 1.3
    // and the first pull makes it 1.27; going up from home, -1.33 is clamped back to -1.3. As
    // param is taken up by this choice, there is no presetBob here.
    u->scratchF = u->param == 1 ? 1.3f : u->param == 2 ? 2.0f : 1.0f;
    u->vy = u->direction != 0 ? u->scratchF : -u->scratchF;
    // Only a pillar named "1" asks for the part, 1.5 cells to its right: 24 with cells 16 wide.
    if (std::strcmp(u->name, "1") == 0 && context)
        platformRequestPart(u, context, pillarPart, context->cellW * 1.5f, 0);
    return true;
}

bool pillarStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    platformBob(u, context, true, u->scratchF, true, true);
    return true;
}

// The part hanging below a lift (ext 261): destroyed, it tells its parent by childCount.
bool hazardPartInit(vqFieldUnit* u, vqFieldContext* context) {
    u->cellMask &= ~unitCellNpc;
    // The part starts inactive; act 0 of its step keeps calling unitActivateOnScreen.
    u->unitFlags &= ~unitFlagActive;
    if (const vqFieldUnit* parent = u->parent) {
        // For this part homeX and homeY hold its offset from the parent, not a place in the room.
        u->homeX = u->x - parent->x;
        u->homeY = u->y - parent->y;
    }
    if (u->parts && u->partCapacity > 0) u->parts[0].frame = uint8_t(particleRuntimeRandom(context) % 2);
    return true;
}

// The parent is checked first because everything after it writes to the parent or follows it. A
// part whose parent is gone is removed without counting as destroyed.
bool hazardPartStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* parent = u->parent;
    if (!unitAlive(parent)) {
        unitRemove(u, context);
        return true;
    }
    if (u->act == unitActDying) {
        // Counted before the part dies, as this is the only word the parent gets. The floating
        // platform drops on it; the swinging lifts never read it and go on swinging.
        ++parent->childCount;
        unitDieNow(u, context, true);
        return true;
    }
    if (u->act == 0) {
        unitStickToParent(u);
        unitActivateOnScreen(u, context);
        return true;
    }
    unitStickToParent(u);
    unitAnimate(u, 3, 0, 0, 2, 1);
    return true;
}

// Sinking platform (npc 8): sinks while the player rides it, then floats back home.
bool sinkingInit(vqFieldUnit* u, vqFieldContext* context) {
    platformSetFlags(u, unitFlagOneWayTop | unitFlagArmoured | unitFlagSolid);
    u->cellMask = unitCellPlayer;
    u->drawFlags |= unitDrawNoFacing;
    // Home is the raised position: placed at 100, the platform rests at 98.
    u->y -= 2;
    u->homeY = u->y;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // The cell below must be water and nothing else, so water combined with another attribute does
    // not count. The size checks come first to keep zero cell sizes out of the index calls.
    const bool bareWaterBelow =
        map && context->cellW > 0 && context->cellH > 0 &&
        map->attributeAt(unitCellIndex(u->x, context->cellW), unitCellIndex(u->y, context->cellH) + 1, 0) ==
            attributeWater;
    // Here this flag means the platform does not sink under the player. It is also set when there
    // is no map.
    if (!bareWaterBelow) u->stateFlags |= unitStateBehaviour;
    return true;
}

bool sinkingStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* p = context ? context->player : nullptr;
    // Ground contact is needed in both this step and the last, so the step of landing does not yet
    // push the platform down.
    const bool ridden =
        p && p->parent == u && (p->contact & contactGround) && (p->prevContact & contactGround);
    if (ridden && !(u->stateFlags & unitStateBehaviour)) {
        // Set afresh each step, not added up, so with the 0.96 damping below a ridden platform
        // sinks by a steady 1.92.
        u->vy = 2;
    } else {
        if (u->contact & (contactTop | contactGround)) u->vy *= -0.0f;
        u->vy += u->y < u->homeY ? 0.03f : -0.03f;
        // After a ride, 1.92 is cut to 1 at once. The pull and the damping then balance at about
        // 0.72 a step on a long way back.
        u->vy = std::fmax(-1.0f, std::fmin(1.0f, u->vy));
    }
    u->vy *= 0.96f;
    // Settles the platform when it is near home and slow. At rest the pull still yields -0.0288
    // each step, and this cancels it; without it the platform would keep trembling about home. A
    // faster pass is left to swing through.
    if (std::fabs(u->y - u->homeY) <= 1 && u->vy > -0.3f && u->vy < 0.03f) {
        u->y = u->homeY;
        u->vy = 0;
    }
    u->y += u->vy;
    unitCarryPlayer(u, context);
    if (u->parts && u->partCapacity > 0) u->parts[0].column = u->direction != 0 ? 1 : 0;
    return true;
}

// Cycling platform (npc 56): shows up, rises while in water, blinks and vanishes, again.
bool cyclingInit(vqFieldUnit* u, vqFieldContext* context) {
    // The active bit is not kept here, unlike in platformSetFlags, because cyclingStep sets and
    // clears it by act.
    u->unitFlags = unitFlagOneWayTop | unitFlagSolid;
    // A negative start delays the first appearance, so platforms with different params show up in
    // turn.
    u->actTimer = int16_t(-u->param * 10);
    if (context) unitQueueParticle(context, particleCycleMark, u->x, u->y - context->cellH);
    return true;
}

// Acts run 0, 1, 2, 3, 10, 11, 12 and back to 0: hidden, waiting, emerging, pausing, rising,
// blinking and a last short wait. The active flag is settled after the switch, from the act just
// reached.
bool cyclingStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const float ch = context ? context->cellH : 16;
    switch (u->act) {
    case 0:
        u->cellMask &= ~unitCellNpc;
        u->drawFlags |= unitDrawHidden;
        u->y = u->homeY + 4;
        // Assigned directly, leaving actTimer alone, so the delay from cyclingInit still counts:
        // from -10 it takes 70 steps to reach 60.
        u->act = 1;
        break;
    case 1:
        if (++u->actTimer < 60) break;
        unitPlaySoundIfNear(u, context, seBubbleL);
        u->drawFlags &= ~unitDrawHidden;
        unitSetAct(u, 2);
        break;
    case 2:
        u->y -= 2;
        unitWaitFrames(u, 6, 1);
        break;
    case 3:
        if (unitWaitFrames(u, 30, 1)) unitSetAct(u, 10);
        break;
    case 10: {
        // Map collision for npc cells stays off until the platform is two cells above home, so it
        // can rise out of the cells it starts in. With home at 100 and cells 16 high that is y 68
        // or less. Act 0 turns it off again.
        if (u->y <= u->homeY - 2 * ch) u->cellMask |= unitCellNpc;
        const vqUnitMap* map = context ? context->collisionLayer : nullptr;
        // Probes a fifth of a cell above the centre, 3.2 for cells 16 high, so the rise ends as
        // that point leaves the water. Any cell with the water bit will do, unlike the exact match
        // in sinkingInit.
        const bool water =
            map && context->cellW > 0 &&
            (map->attributeAt(unitCellIndex(u->x, context->cellW), unitCellIndex(u->y - 0.2f * ch, ch), 0) &
             attributeWater);
        if (water && !(u->contact & contactTop)) {
            u->vy = -1.2f;
            u->y -= 1.2f;
            unitAnimate(u, 3, 0, 0, 2, 5);
        } else {
            u->vy = 0;
            // Rounds up the screen to an even coordinate, for example 67.3 to 66.
            u->y = std::floor(u->y / 2) * 2;
            unitSetAct(u, 11);
        }
        break;
    }
    case 11:
        ++u->actTimer;
        // Steady for 20 steps, then two steps hidden and two shown: 22 and 23 are hidden, 24 and
        // 25 shown. Step 90 would fall on a hidden pair, so the flag is cleared once more on
        // leaving.
        if (u->actTimer > 20 && (u->actTimer / 2) % 2)
            u->drawFlags |= unitDrawHidden;
        else
            u->drawFlags &= ~unitDrawHidden;
        if (u->actTimer >= 90) {
            u->drawFlags &= ~unitDrawHidden;
            unitSetAct(u, 12);
        }
        break;
    case 12:
        if (unitWaitFrames(u, 10, 2)) unitSetAct(u, 0);
        break;
    default:
        // An unknown act returns before the active flag is touched or the player carried.
        return false;
    }
    // While hidden the platform must be inactive, or the player could stand on something unseen.
    // Carrying is likewise left to the visible acts.
    if (u->act <= 1) {
        u->unitFlags &= ~unitFlagActive;
    } else {
        u->unitFlags |= unitFlagActive;
        unitCarryPlayer(u, context);
    }
    return true;
}

} // namespace

// Ties each behaviour to its init and step. The kinds table below refers to the same behaviour
// names, so a new platform needs an entry in both.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourFloatPlatform, .init = floatInit, .step = floatStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSwingLiftV, .init = swingVInit, .step = swingVStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSwingLiftH, .init = swingHInit, .step = swingHStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourMovingPillar, .init = pillarInit, .step = pillarStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourLiftHazardPart, .init = hazardPartInit, .step = hazardPartStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSinkingPlatform, .init = sinkingInit, .step = sinkingStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCyclingPlatform, .init = cyclingInit, .step = cyclingStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    platformsKinds,
    ZN_UNIT_KIND("npc-gen", 8, unitBehaviourSinkingPlatform, .sheet = areaFuLift, .frameY = 56, .frameW = 24,
                 .frameH = 8, .boxHalfW = 11, .boxHalfH = 4, .mapHalfW = 12, .mapHalfH = 4),
    ZN_UNIT_KIND("npc-gen", 23, unitBehaviourSwingLiftV, .sheet = areaFuLift, .frameX = 32, .frameW = 16,
                 .frameH = 32, .boxHalfW = 7, .boxHalfH = 16, .mapHalfW = 7, .mapHalfH = 16),
    ZN_UNIT_KIND("npc-gen", 25, unitBehaviourSwingLiftH, .sheet = areaFuLift, .frameX = 48, .frameW = 32,
                 .frameH = 16, .boxHalfW = 15, .boxHalfH = 8, .mapHalfW = 15, .mapHalfH = 8),
    ZN_UNIT_KIND("npc-gen", 40, unitBehaviourFloatPlatform, .sheet = areaFuLift, .frameY = 32, .frameW = 24,
                 .frameH = 8, .boxHalfW = 10, .boxHalfH = 4, .mapHalfW = 10, .mapHalfH = 4),
    ZN_UNIT_KIND("npc-gen", 56, unitBehaviourCyclingPlatform, .sheet = areaFuBlock, .frameY = 80,
                 .frameW = 24, .frameH = 16, .damageClass = 2, .boxHalfW = 12, .boxHalfH = 5, .mapHalfW = 12,
                 .mapHalfH = 5),
    ZN_UNIT_KIND("npc-gen", 126, unitBehaviourMovingPillar, .sheet = areaMap0, .frameX = 112, .frameY = 16,
                 .frameW = 16, .frameH = 96, .boxHalfW = 8, .boxHalfH = 48, .mapHalfW = 8, .mapHalfH = 48),
    ZN_UNIT_KIND("ext-gen", 261, unitBehaviourLiftHazardPart, .sheet = areaFuLift, .frameY = 40, .frameW = 24,
                 .frameH = 8, .damageClass = 2, .boxHalfW = 8, .boxHalfH = 1, .life = 3))
