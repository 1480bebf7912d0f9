// The hostile npcs: still and solid enemies, shooters, the walker, breakable and falling blocks,
// the shake-and-drop enemy, the periodic faller and the shots they release. They hurt the player
// by touch, take bullets through the default touch, wake when they come on screen and leave
// through act 200.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/enemies/enemy_steps.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/passages/passage_steps.h"
#include "field/units/platforms/platform_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>

namespace {

// Types 272 and 273 are the two shot rows at the end of the kind table. The tests expect requests
// for npc 393 and blt 137 not to be made, so no act here may wait for those units to appear.
constexpr int32_t shotSpread = 272, shotBurst = 273, droppedUnit = 393, blockShot = 137;
constexpr int32_t particleSmallExplosion = 9;

// Used as the touch handler by the kinds that set .touch below. It moves the toucher, not u, and
// returns true whatever the push did.
bool touchBySolid(vqFieldUnit* u, vqFieldContext* context, vqFieldUnit* toucher) {
    unitPushOutOfSolid(u, toucher, context);
    return true;
}

// Still enemies (npc 53 on the floor, 51, 52 solid).

bool stillFloorInit(vqFieldUnit* u, vqFieldContext* context) {
    // The unit starts without its active bit and stays in act 0 until unitActivateOnScreen wakes
    // it. The other inits here that clear the bit and wait in act 0 follow the same pattern.
    u->unitFlags &= ~unitFlagActive;
    u->dropBag = 3;
    unitSnapToFloor(u, context);
    return true;
}

bool stillInit(vqFieldUnit* u, vqFieldContext*) {
    u->unitFlags &= ~unitFlagActive;
    // The part goes up by 2 as the unit goes down by 2, so y + offsetY is unchanged and only the
    // unit's own position moves. A unit with no part still moves.
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->offsetY -= 2;
    u->y += 2;
    return true;
}

bool solidEnemyInit(vqFieldUnit* u, vqFieldContext* context) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask &= ~unitCellNpc;
    u->contactDamage = 1;
    u->y -= 2;
    // A non-zero direction marks a tougher variant. The integer sum multiplies first: the table's
    // life of 3 gives 30 / 4 = 7, while 10 / 4 taken first would give only 6.
    if (u->direction != 0) u->life = int16_t(u->life * 10 / 4);
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // The cell sizes are checked before they are used to find a cell. The cell is looked up after
    // y has been raised by 2, so moving that line could change which cell is tested. In water the
    // part uses the picture two frame heights lower on the sheet, 32 pixels for this 16-pixel
    // frame.
    if (map && context->cellW > 0 && context->cellH > 0 &&
        (map->attributeAt(unitCellIndex(u->x, context->cellW), unitCellIndex(u->y, context->cellH), 0) &
         attributeWater))
        if (vqFieldUnitPart* p = unitFirstPart(u)) p->sheetY = int16_t(p->sheetY + 2 * p->frameH);
    // Copied only after the direction has scaled life, so that full health and maxLife agree for
    // both variants.
    u->maxLife = u->life;
    return true;
}

// Shared by the floor, still and solid enemies. Act 0 waits for the screen, act 1 stands on row 0,
// and an act it does not know returns false.
bool stillStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        unitActivateOnScreen(u, context);
        return true;
    case 1:
        unitShowRow(u, 0);
        return true;
    case unitActDying:
        unitDieOnce(u, context);
        return true;
    default:
        return false;
    }
}

// The hidden bit is worked out afresh each step, before the shared step runs, so it follows the
// view in every act and clears itself when the enemy comes back into sight.
bool solidEnemyStep(vqFieldUnit* u, vqFieldContext* context, const vqInput* input) {
    if (isUnitOffScreen(u, context, 0, 0))
        u->drawFlags |= unitDrawHidden;
    else
        u->drawFlags &= ~unitDrawHidden;
    return stillStep(u, context, input);
}

// Shooters (npc 47 on the floor, 67 under a ceiling): a three-way burst when destroyed.

bool shooterInit(vqFieldUnit* u, vqFieldContext* context, bool ceiling) {
    // Both shooters share this setup and differ only in the surface they are snapped to.
    u->contactDamage = 1;
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagRound);
    if (ceiling)
        unitSnapToCeiling(u, context);
    else
        unitSnapToFloor(u, context);
    return true;
}

bool spreadShooterInit(vqFieldUnit* u, vqFieldContext* context) {
    return shooterInit(u, context, false);
}

bool ceilingShooterInit(vqFieldUnit* u, vqFieldContext* context) {
    return shooterInit(u, context, true);
}

// Moving on to unitActDying2 is what makes the burst fire once: later steps skip the block and
// only show row 1. Both shooter steps must therefore send both dying acts here.
bool shooterDeath(vqFieldUnit* u, vqFieldContext* context) {
    if (u->act == unitActDying) {
        unitDieNow(u, context, false);
        unitShootThreeWay(u, context, 0, shotSpread);
        u->act = unitActDying2;
    }
    unitShowRow(u, 1);
    return true;
}

bool spreadShooterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // The comma drops the result of the call, so the step returns true whether or not the shooter
    // woke this time.
    if (u->act == 0) return unitActivateOnScreen(u, context), true;
    if (u->act == 1) return unitShowRow(u, 0), true;
    if (u->act == unitActDying || u->act == unitActDying2) return shooterDeath(u, context);
    return false;
}

bool ceilingShooterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        if (!unitActivateOnScreen(u, context)) unitApplyVelocity(u);
        return true;
    case 1: {
        // A param of 0 makes a shooter that never drops anything and bursts only when destroyed.
        // Otherwise param is its reach to either side in cells: with 20, a player 15 cells away is
        // seen. The reach downwards is the distance to the floor, searched for at most 19 cells.
        if (u->param == 0) return true;
        const int32_t below = unitCellsToFloor(u, context, 19, true);
        if (unitDetectPlayer(u, context, u->param, 1, u->param, float(below))) {
            unitMarkSound(context, seSignFall);
            unitSetAct(u, 2);
        }
        return true;
    }
    case 2:
        // Shakes in a cycle of eight counts: for actTimer 0 to 3 it sits 2 pixels left of homeX,
        // for 4 to 7 at homeX itself.
        u->x = u->homeX - ((u->actTimer / 4) % 2 ? 0.0f : 2.0f);
        // unitWaitFrames moves to the next act by itself when the wait ends, and this step has no
        // act 3. The unitSetAct to 4 must stay after it, or the next step would fall through to
        // the default.
        if (unitWaitFrames(u, 30, 0)) {
            u->x = u->homeX;
            passageRequest(u, context, unitKindNpc, droppedUnit, u->homeX, u->y);
            // After the drop the remains neither hurt nor stay active, and act 4 only shows row 1.
            u->contactDamage = 0;
            u->unitFlags &= ~unitFlagActive;
            unitSetAct(u, 4);
        }
        return true;
    case 4:
        unitShowRow(u, 1);
        return true;
    case unitActDying:
    case unitActDying2:
        return shooterDeath(u, context);
    default:
        return false;
    }
}

// Wall-turn walker (npc 18) and the test circle (ext 286): solid like platforms, they keep their
// active bit, without which unit collision passes them by.

bool walkerInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawNoFacing;
    platformSetFlags(u, unitFlagOneWayTop | unitFlagArmoured | unitFlagSolid);
    // Any non-zero direction starts to the right, zero to the left.
    u->vx = u->direction != 0 ? 1.0f : -1.0f;
    return true;
}

bool walkerStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    // The sign of vx is tested along with the contact so that a contact still set on the next step
    // does not turn the walker back into the wall. At x 50 with vx 1 and contactRight, it turns to
    // -1 and is at 49 within the same step.
    if ((u->vx < 0 && (u->contact & contactLeft)) || (u->vx > 0 && (u->contact & contactRight)))
        u->vx = -u->vx;
    u->x += u->vx;
    u->y += u->vy;
    unitAnimate(u, 3, 0, 0, 2, 1);
    return true;
}

bool testCircleInit(vqFieldUnit* u, vqFieldContext*) {
    platformSetFlags(u, unitFlagRound | unitFlagSolid | unitFlagSolidBlock);
    return true;
}

// Shared by the test circle and the dropper mount. It ignores act, so neither has a waking or a
// dying phase.
bool frameZeroStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    unitShowRow(u, 0);
    return true;
}

// Dropper mount (npc 45): hangs the ceiling dropper 16 pixels below it.
bool mountInit(vqFieldUnit* u, vqFieldContext* context) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask &= ~unitCellNpc;
    // Requested from init, so the dropper is asked for once per mount and the mount's step has
    // nothing more to do with it.
    passageRequest(u, context, unitKindNpc, 269, u->x, u->y + 16);
    return true;
}

// Solid blocker (npc 72).
bool blockerInit(vqFieldUnit* u, vqFieldContext*) {
    // Solid from the start but inactive until blockerStep sees it on screen.
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagSolidBlock);
    u->y -= 4;
    return true;
}

bool blockerStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act == 0) return unitActivateOnScreen(u, context), true;
    if (u->act == 1) return unitShowRow(u, 0), true;
    if (u->act == unitActDying) return unitDieAfterDelay(u, context, 1), true;
    return false;
}

// Bursting blocks (npc 37, 38) and the falling block (npc 39): solid map cells while they rest.

bool burstingInit(vqFieldUnit* u, vqFieldContext* context) {
    unitBecomeSolidBlock(u, context);
    return true;
}

bool fallingBlockInit(vqFieldUnit* u, vqFieldContext* context) {
    // The extra hit bit is added only when the block was really made; init returns true either
    // way.
    if (unitBecomeSolidBlock(u, context)) u->hitMask |= unitHitElement2;
    return true;
}

// Step for both kinds of block. With burst set, a broken block also throws three shots and sets
// its flag; without it, the block just goes.
bool blockStep(vqFieldUnit* u, vqFieldContext* context, float gravity, float limit, bool burst) {
    if (u->act == unitActDying) {
        unitDieNow(u, context, true);
        // Gives the map back the cells the block had overwritten. Without this the block tile
        // would stay behind as an invisible wall. It runs after unitDieNow, so it relies on u
        // still holding its position.
        unitClearSolidBlock(u, context);
        if (burst) {
            unitShootThreeWay(u, context, 0, shotBurst);
            unitSetFlag(u, context); // broken for good: its flag removes it when the room reloads
        }
        return true;
    }
    unitFallAsBlock(u, context, gravity, limit);
    // Row 1 is the damaged picture, shown from the first lost point: a block of life 6 changes at
    // 5.
    unitShowRow(u, u->life < u->maxLife ? 1 : 0);
    return true;
}

bool burstingStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    return blockStep(u, context, 0.2f, 8, true);
}

bool fallingBlockStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    return blockStep(u, context, 0.4f, 4, false);
}

// Enemy shots (ext 272, 273): thrown at a byte angle, bouncing on floors.

bool shotInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawNoFacing;
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagRound);
    // Direction does not mean a heading here: it picks the speed, and param gives the angle. Param
    // 64 with direction 1 flies straight down, vx about 0 and vy 2.9.
    const float speed = u->direction == 0 ? 1.7f : u->direction == 1 ? 2.9f : u->direction == 2 ? 2.3f : 2.0f;
    // Direction 0 also takes the next picture to the right, one frame width of 8 pixels along the
    // sheet.
    if (u->direction == 0)
        if (vqFieldUnitPart* p = unitFirstPart(u)) p->sheetX = int16_t(p->sheetX + p->frameW);
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx = speed * cx;
    u->vy = speed * cy;
    return true;
}

bool shotStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Dying is checked first, so a dying shot neither bounces nor moves on.
    if (u->act == unitActDying) return unitDieAfterDelay(u, context, 1), true;
    if (isUnitOffMap(u, context)) {
        unitRemove(u, context);
        return true;
    }
    if (u->act == 0) {
        // Gravity is added before the contact tests, so a shot lying on the floor has vy above 0
        // and counts as landing.
        u->vy += 0.1f;
        const bool water = u->contact & contactWater;
        if (water) {
            // In water both speeds are held within 1, and vx is then damped: 2.9 becomes 0.92 in
            // the first step. Since vy is limited after gravity, a shot sinks at 1 at most.
            u->vx = std::fmax(-1.0f, std::fmin(1.0f, u->vx)) * 0.92f;
            u->vy = std::fmax(-1.0f, std::fmin(1.0f, u->vy));
        }
        // A wall reverses vx and halves it, 2 becoming -1. The sign test keeps a lasting contact
        // from reversing it again. A ceiling reverses vy without loss.
        if ((u->vx < 0 && (u->contact & contactLeft)) || (u->vx > 0 && (u->contact & contactRight)))
            u->vx = -u->vx / 2;
        if (u->vy < 0 && (u->contact & contactTop)) u->vy = -u->vy;
        if (u->vy > 0 && (u->contact & contactGround)) {
            // counter holds the floor landings. The first one bounces and the second bursts, but
            // in water the first already bursts.
            if (++u->counter >= 2 || water) {
                unitQueueParticle(context, particleSmallExplosion, u->x, u->y);
                unitRemove(u, context);
                // Returns at once so that a removed shot is not moved or animated below.
                return true;
            }
            u->vx *= 0.7f;
            // Half the falling speed comes back upwards, limited to 1.5: landing at 1.1 gives
            // -0.55, landing at 4 gives -1.5 instead of -2.
            u->vy = std::fmax(-1.5f, u->vy * -0.5f);
        }
    }
    unitApplyVelocity(u);
    const int32_t wait = u->direction == 0 ? 4 : u->direction == 2 ? 2 : 1;
    unitAnimate(u, u->vx >= 0 ? 3 : 4, 0, 0, 4, wait);
    return true;
}

// Shake-and-drop enemy (npc 44): shakes when the player passes below, drops and rests.

bool shakeInit(vqFieldUnit* u, vqFieldContext* context) {
    u->y += 12;
    // Measured after y is lowered by 12, since that is where it hangs. Placed at y 8 it measures
    // from y 20, in row 1, so a floor in row 3 gives 2. The search stops at 32, which fits the
    // byte.
    u->counter = uint8_t(unitCellsToFloor(u, context, 32, false));
    return true;
}

bool shakeStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        // counter is the reach downwards, so the trigger depth follows the floor found at init,
        // with 3 cells to either side. It starts to hurt only once triggered.
        if (unitDetectPlayer(u, context, 3, 1, 3, u->counter)) {
            u->contactDamage = 1;
            unitSetAct(u, 1);
        } else {
            unitAnimate(u, 3, 0, 0, 2, 2);
        }
        break;
    case 1:
        ++u->actTimer;
        // Counting from 0, steps 1 to 5 sit 2 left of homeX, 6 to 11 sit 2 right and 12 to 14 left
        // again. The shutter sounds at 6 and 12, and step 15 puts it back on homeX so that it
        // falls straight.
        u->x = u->homeX + ((u->actTimer / 6) % 2 ? 2.0f : -2.0f);
        if (u->actTimer % 6 == 0) unitMarkSound(context, seShutter);
        if (u->actTimer > 14) {
            u->x = u->homeX;
            unitSetAct(u, 2);
        }
        break;
    case 2:
        // The wait itself moves on to act 3; no unitSetAct is needed here.
        if (unitWaitFrames(u, 5, 0)) unitMarkSound(context, seFallS);
        break;
    case 3:
        // Over a pit there is no landing to end the fall, so leaving the map has to.
        if (isUnitOffMap(u, context)) {
            unitRemove(u, context);
            return true;
        }
        if (unitBounceAndFall(u, context, 0.4f, 9, 1)) {
            // The active bit is dropped on landing and given back by act 4, so the enemy is
            // briefly passive and then active again, but with contactDamage 0.
            u->unitFlags &= ~unitFlagActive;
            passageRequest(u, context, unitKindBlt, blockShot, u->x, u->y, 0, 1);
            unitMarkSound(context, seDestroy2);
            u->contactDamage = 0;
            unitSetAct(u, 4);
            // Set after unitSetAct so that the change of act cannot overwrite it. Act 4 counts 2,
            // 1, 0 and turns the enemy active in its second step.
            u->actTimer = 2;
        } else {
            unitShowRow(u, 0);
        }
        break;
    case 4:
        unitShowRow(u, 0);
        if (--u->actTimer <= 0) {
            u->unitFlags |= unitFlagActive;
            unitSetAct(u, 5);
        }
        break;
    case 5:
        break;
    case unitActDying:
        unitDieAfterDelay(u, context, 2);
        return true;
    default:
        return false;
    }
    unitApplyVelocity(u);
    return true;
}

// Periodic faller (npc 10): waits, drops, splashes, fades and comes back.

bool fallerInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawHidden | unitDrawNoFacing;
    u->cellMask &= ~unitCellNpc;
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagOneWayFloor);
    u->contactDamage = int8_t(u->value2);
    u->y -= 6;
    u->x += 1;
    // Home is stored after the nudge, because each later round starts again from homeX and homeY.
    u->homeX = u->x;
    u->homeY = u->y;
    // The first wait, param times 10 steps: 6 gives 60. Only init loads it, so it sets fallers
    // with different params out of phase.
    u->actTimer = int16_t(u->param * 10);
    return true;
}

bool fallerStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        if (u->actTimer > 0) {
            --u->actTimer;
            break;
        }
        // Undoes what the last round left behind: shown, active, back at home and opaque.
        u->drawFlags &= ~unitDrawHidden;
        u->unitFlags |= unitFlagActive;
        u->x = u->homeX;
        u->y = u->homeY;
        u->opacity = 1;
        unitSetAct(u, 1);
        break;
    case 1:
        // Acts 1 and 2 are timed holds, and unitWaitFrames moves each of them on to the next act.
        unitWaitFrames(u, 60, 0);
        break;
    case 2:
        if (unitWaitFrames(u, 30, 1)) u->x = u->homeX;
        break;
    case 3:
        // The cell bit cleared at init returns only when actStep reaches 9, so the fall begins
        // without it. Act 5 clears it again for the next round.
        if (++u->actStep >= 9) u->cellMask |= unitCellNpc;
        // Off the map the unit is not removed but sent to act 5, skipping the splash, since the
        // same unit is used for every round.
        if (isUnitOffMap(u, context)) {
            unitSetAct(u, 5);
            break;
        }
        if (u->contact & (contactTop | contactLeft | contactRight | contactGround)) {
            unitPlaySoundIfNear(u, context, seFireS);
            u->vy = 0;
            unitSetAct(u, 4);
            break;
        }
        // From rest it gains 0.3 a step and reaches the limit of 6 after about 20 steps.
        u->vy = std::fmin(u->vy + 0.3f, 6.0f);
        unitAnimate(u, 3, 0, 2, 2, 2);
        break;
    case 4:
        unitAnimate(u, 3, 0, 4, 2, 3);
        // The splash lasts 16 counts, then the active bit goes before the fade starts.
        if (++u->actTimer >= 16) {
            u->unitFlags &= ~unitFlagActive;
            unitSetAct(u, 5);
        }
        break;
    case 5:
        ++u->actTimer;
        if (u->actTimer <= 60) unitShowRow(u, 6);
        // Flickers by pairs of counts: 2 and 3 are faint, 4 and 5 full. From 90 the unit is hidden
        // but keeps counting to 160, which is the pause before the next round.
        u->opacity = (u->actTimer / 2) % 2 ? 0.3f : 1.0f;
        if (u->actTimer >= 90) u->drawFlags |= unitDrawHidden;
        if (u->actTimer >= 160) {
            u->cellMask &= ~unitCellNpc;
            // Act 0 still applies velocity, so a leftover vy would go on moving the hidden unit.
            u->vy = 0;
            u->opacity = 1;
            unitSetAct(u, 0);
        }
        break;
    default:
        return false;
    }
    unitApplyVelocity(u);
    return true;
}

} // namespace

// Binds each behaviour id to its functions; the ids must match those in the kind table below.
// Kinds given touchBySolid push the toucher out, and the others leave .touch unset. Steps may be
// shared, but init and step must agree on what counter, actTimer and param mean.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourStillEnemyFloor, .init = stillFloorInit, .step = stillStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourStillEnemy, .init = stillInit, .step = stillStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSolidEnemy, .init = solidEnemyInit, .step = solidEnemyStep,
                           .touch = touchBySolid)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSpreadShooter, .init = spreadShooterInit, .step = spreadShooterStep,
                           .touch = touchBySolid)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCeilingShooter, .init = ceilingShooterInit,
                           .step = ceilingShooterStep, .touch = touchBySolid)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourWallTurnWalker, .init = walkerInit, .step = walkerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourTestCircle, .init = testCircleInit, .step = frameZeroStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDropperMount, .init = mountInit, .step = frameZeroStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSolidBlocker, .init = blockerInit, .step = blockerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBurstingBlock, .init = burstingInit, .step = burstingStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourFallingBlock, .init = fallingBlockInit, .step = fallingBlockStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourEnemyShot, .init = shotInit, .step = shotStep, .touch = touchBySolid)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourShakeAndDrop, .init = shakeInit, .step = shakeStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPeriodicFaller, .init = fallerInit, .step = fallerStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    enemiesKinds,
    ZN_UNIT_KIND("npc-gen", 10, unitBehaviourPeriodicFaller, .sheet = areaFuTrap, .frameX = 32, .frameW = 16,
                 .frameH = 16, .boxHalfW = 3, .boxHalfH = 5, .mapHalfW = 4, .mapHalfH = 4, .value = 1),
    ZN_UNIT_KIND("npc-gen", 18, unitBehaviourWallTurnWalker, .sheet = areaFuMap, .frameX = 80, .frameY = 192,
                 .frameW = 24, .frameH = 16, .damageClass = 3, .boxHalfW = 8, .boxHalfH = 3, .mapHalfW = 8,
                 .mapHalfH = 3),
    ZN_UNIT_KIND("npc-gen", 37, unitBehaviourBurstingBlock, .sheet = areaFuBlock, .frameX = 24, .frameW = 16,
                 .frameH = 16, .damageClass = 5, .boxHalfW = 8, .boxHalfH = 8, .mapHalfW = 8, .mapHalfH = 8,
                 .life = 3),
    ZN_UNIT_KIND("npc-gen", 38, unitBehaviourBurstingBlock, .sheet = areaFuBlock, .frameW = 24, .frameH = 24,
                 .damageClass = 5, .boxHalfW = 11, .boxHalfH = 12, .mapHalfW = 12, .mapHalfH = 12, .life = 6),
    ZN_UNIT_KIND("npc-gen", 39, unitBehaviourFallingBlock, .sheet = areaFuBlock, .frameX = 24, .frameY = 80,
                 .frameW = 16, .frameH = 16, .damageClass = 5, .boxHalfW = 8, .boxHalfH = 8, .mapHalfW = 8,
                 .mapHalfH = 8, .life = 6),
    ZN_UNIT_KIND("npc-gen", 44, unitBehaviourShakeAndDrop, .sheet = areaFuTrap, .frameX = 96, .frameY = 80,
                 .frameW = 32, .frameH = 16, .damageClass = 5, .boxHalfW = 13, .boxHalfH = 6, .mapHalfW = 13,
                 .mapHalfH = 6, .life = 3),
    ZN_UNIT_KIND("npc-gen", 45, unitBehaviourDropperMount, .sheet = areaFuTrap, .frameX = 96, .frameY = 176,
                 .frameW = 32, .frameH = 8),
    ZN_UNIT_KIND("npc-gen", 47, unitBehaviourSpreadShooter, .sheet = areaFuBlock, .frameX = 64, .frameW = 16,
                 .frameH = 16, .damageClass = 5, .boxHalfW = 7, .boxHalfH = 4, .mapHalfW = 6, .mapHalfH = 8,
                 .life = 3),
    ZN_UNIT_KIND("npc-gen", 51, unitBehaviourStillEnemy, .sheet = areaMap0Generic, .frameW = 16, .frameH = 16,
                 .damageClass = 6, .boxHalfW = 3, .boxHalfH = 3, .mapHalfW = 2, .mapHalfH = 2, .life = 1),
    ZN_UNIT_KIND("npc-gen", 52, unitBehaviourSolidEnemy, .sheet = areaMap0, .frameX = 32, .frameY = 128,
                 .frameW = 16, .frameH = 16, .damageClass = 2, .boxHalfW = 4, .boxHalfH = 4, .mapHalfW = 5,
                 .mapHalfH = 6, .life = 3),
    ZN_UNIT_KIND("npc-gen", 53, unitBehaviourStillEnemyFloor, .sheet = areaMap0Generic, .frameX = 32,
                 .frameW = 16, .frameH = 16, .damageClass = 6, .boxHalfW = 5, .boxHalfH = 5, .mapHalfW = 2,
                 .mapHalfH = 5, .life = 3),
    ZN_UNIT_KIND("npc-gen", 67, unitBehaviourCeilingShooter, .sheet = areaFuBlock, .frameX = 80, .frameW = 16,
                 .frameH = 16, .damageClass = 5, .boxHalfW = 7, .boxHalfH = 4, .mapHalfW = 6, .mapHalfH = 8,
                 .life = 3),
    ZN_UNIT_KIND("npc-gen", 72, unitBehaviourSolidBlocker, .sheet = areaFuBlock, .frameX = 64, .frameY = 96,
                 .frameW = 16, .frameH = 16, .damageClass = 2, .boxHalfW = 5, .boxHalfH = 6, .mapHalfW = 5,
                 .mapHalfH = 6, .life = 4),
    ZN_UNIT_KIND("ext-gen", 272, unitBehaviourEnemyShot, .sheet = areaFuBlock, .frameX = 64, .frameY = 32,
                 .frameW = 8, .frameH = 8, .boxHalfW = 2, .boxHalfH = 2, .mapHalfW = 2, .mapHalfH = 2,
                 .life = 1),
    ZN_UNIT_KIND("ext-gen", 273, unitBehaviourEnemyShot, .sheet = areaFuBlock, .frameX = 24, .frameY = 48,
                 .frameW = 8, .frameH = 8, .boxHalfW = 2, .boxHalfH = 2, .mapHalfW = 2, .mapHalfH = 2,
                 .life = 1),
    ZN_UNIT_KIND("ext-gen", 286, unitBehaviourTestCircle, .sheet = areaMap0, .frameX = 72, .frameY = 72,
                 .frameW = 56, .frameH = 56, .boxHalfW = 27, .boxHalfH = 27, .name = "testCircle"))
