// The enemies that drop onto the player: the ceiling dropper, the pop-up enemy, the falling
// crusher with its top, the bullet shooter that throws itself, and the unit that falls on the
// player. Their shots and drops name types no table of this build holds: those requests are not
// made.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/passages/passage_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>

namespace {

// crusherTop is a kind made by the table at the end of this file; the other three are bullet
// types, asked for with unitKindBlt.
constexpr int32_t blockShot = 137, shooterShot = 138, shooterDrop = 139, crusherTop = 271;
constexpr int32_t particleAppear = 11;

bool playerBelow(const vqFieldUnit* u, vqFieldContext* context) {
    return context && context->player && context->player->y > u->y;
}

// Ceiling dropper (ext 269), hung under a dropper mount.
bool dropperInit(vqFieldUnit* u, vqFieldContext* context) {
    // A random start of 0 to 119 keeps droppers in one room from blinking together.
    u->actTimer = int16_t(particleGameRandom(context, 120));
    return true;
}

bool dropperStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Tested before the switch, so a player found in act 0 or 1 starts the shake in this same
    // step. From act 10 on the test is skipped and the drop cannot be restarted.
    if (u->act < 10 && unitDetectPlayer(u, context, 3, 1, 3, 15)) {
        u->contactDamage = 1;
        unitSetAct(u, 10);
    }
    switch (u->act) {
    case 0: // idle: blinks until its time runs out
        unitAnimate(u, 3, 0, 0, 2, 1);
        if (--u->actTimer <= 0) {
            unitSetAct(u, 1);
            // Set after unitSetAct, which zeroes the timer. Row 1 shows for 30 to 149 steps; the
            // blinking act gets a draw of 0 to 119.
            u->actTimer = int16_t(particleGameRandom(context, 120) + 30);
        }
        break;
    case 1:
        unitShowRow(u, 1);
        if (--u->actTimer <= 0) {
            unitPlaySoundIfNear(u, context, seElecnoise);
            unitSetAct(u, 0);
            u->actTimer = int16_t(particleGameRandom(context, 120));
        }
        break;
    case 10:
        ++u->actTimer;
        // Shakes around homeX rather than adding to x, so nothing drifts: -2 for steps 1 to 5, +2
        // for 6 to 11, -2 for 12 to 14. The sound comes at 6 and 12.
        u->x = u->homeX + ((u->actTimer / 6) % 2 ? 2.0f : -2.0f);
        if (u->actTimer % 6 == 0) unitMarkSound(context, seShutter);
        if (u->actTimer >= 15) {
            u->x = u->homeX;
            unitSetAct(u, 11);
        }
        break;
    case 11:
        // No line here sets act 12: the move on is left to unitWaitFrames when its wait is over.
        if (unitWaitFrames(u, 5, 0)) unitMarkSound(context, seFallS);
        break;
    case 12: // falls like the shake-and-drop enemy, and off the map it is gone
        if (isUnitOffMap(u, context)) {
            unitRemove(u, context);
            // Returns at once so that the velocity below is not applied to a removed unit.
            return true;
        }
        // True means the fall has ended: the landed dropper stops hurting and is inactive for the
        // three steps of act 13, then becomes active again without contact damage.
        if (unitBounceAndFall(u, context, 0.4f, 10, 1)) {
            passageRequest(u, context, unitKindBlt, blockShot, u->x, u->y, 0, 1);
            unitMarkSound(context, seDestroy2);
            u->contactDamage = 0;
            u->unitFlags &= ~unitFlagActive;
            unitSetAct(u, 13);
        }
        break;
    case 13:
        if (++u->actTimer >= 3) {
            u->unitFlags |= unitFlagActive;
            unitSetAct(u, 14);
        }
        break;
    case 14:
        unitShowRow(u, 2);
        break;
    case unitActDying:
        unitDieAfterDelay(u, context, 1);
        return true;
    default:
        return false;
    }
    unitApplyVelocity(u);
    return true;
}

// Pop-up enemy (npc 17): rises out of the floor, stands, drops back; it cannot be killed.
bool popUpInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawNoFacing;
    u->cellMask &= ~unitCellNpc;
    u->homeX = u->x;
    u->homeY = u->y;
    return true;
}

bool popUpStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const float ch = context ? context->cellH : 16;
    // While this state flag is set the enemy does not come out in act 2, and in act 3 it draws
    // back.
    const bool resting = u->stateFlags & unitStateBehaviour;
    switch (u->act) {
    case 0:
        unitSetAct(u, 1);
        // The first wait is param x 10 steps. When act 3 sends the enemy back to act 1 the timer
        // is 0, so act 2 follows on the next step.
        u->actTimer = int16_t(u->param * 10);
        break;
    case 1:
        if (--u->actTimer <= 0) unitSetAct(u, 2);
        break;
    case 2:
        u->x = u->homeX;
        u->y = u->homeY;
        // Waits at home while resting, or while the map cell read here is not empty.
        if (resting || readUnitMapCell(u, context, 0, 2) != 0) break;
        u->drawFlags &= ~unitDrawHidden;
        u->vy = 0;
        // Each appearance starts with full life and with the contact damage that the last landing
        // took away.
        u->life = u->maxLife;
        u->contactDamage = 1;
        unitPlaySoundIfNear(u, context, seAppear);
        unitSetAct(u, 3);
        break;
    case 3:
        if (resting) {
            // Slower back than out: 0.4 a step against 4, so from 30 pixels out it takes about 75
            // steps.
            u->y -= 0.4f;
            if (u->y <= u->homeY) {
                u->y = u->homeY;
                u->unitFlags &= ~unitFlagActive;
                unitSetAct(u, 1);
            }
            break;
        }
        // Moves out by 4 a step, held at 30. From home it is active on the fourth step, as 16 is
        // past 13; the eighth would reach 32, so it stops at 30 and act 4 begins.
        u->y = std::fmin(u->y + 4, u->homeY + 30);
        if (u->y >= u->homeY + 13) u->unitFlags |= unitFlagActive;
        if (u->y >= u->homeY + 30) unitSetAct(u, 4);
        break;
    case 4:
        ++u->actTimer;
        // Row 1 shows twice for three steps, at 16 to 18 and at 27 to 29 of the 40 it stands.
        unitShowRow(
            u, (u->actTimer >= 16 && u->actTimer <= 18) || (u->actTimer >= 27 && u->actTimer <= 29) ? 1 : 0);
        if (u->actTimer >= 40) {
            unitPlaySoundIfNear(u, context, seFallS);
            unitSetAct(u, 5);
        }
        break;
    case 5:
        if (isUnitOffMapSides(u, context)) {
            unitSetAct(u, 10);
            break;
        }
        // At the stand, 30 pixels out, the cell bit is still off, so the cells it came through do
        // not stop it; with cells of 16 it comes on at 32.
        if (u->y >= u->homeY + 2 * ch) u->cellMask |= unitCellNpc;
        if (unitBounceAndFall(u, context, 0.2f, 8, 0)) {
            unitPlaySoundIfNear(u, context, seSoilLand);
            u->unitFlags &= ~unitFlagActive;
            u->contactDamage = 0;
            unitSetAct(u, 6);
        }
        break;
    case 6:
        if (unitWaitFrames(u, 10, 2)) unitSetAct(u, 10);
        break;
    case 10:
        // The cell bit goes off again because act 2 puts the enemy back at home, among the same
        // cells. It stays hidden for 30 steps.
        u->cellMask &= ~unitCellNpc;
        u->drawFlags |= unitDrawHidden;
        u->vy = 0;
        if (++u->actTimer >= 30) unitSetAct(u, 2);
        break;
    case unitActDying:
        unitShowRow(u, 1);
        // Undoes the death: life and lifeState are restored, and act 10 hides the enemy for 30
        // steps before act 2 brings it back.
        u->life = u->maxLife;
        u->lifeState = unitLifeAlive;
        unitSetAct(u, 10);
        break;
    default:
        return false;
    }
    unitApplyVelocity(u);
    return true;
}

// Falling crusher (npc 35) and its top (ext 271).
bool crusherInit(vqFieldUnit* u, vqFieldContext* context) {
    // Kept active: its contact damage and its bounce off the player need it to be touched.
    u->unitFlags = uint16_t(unitFlagOneWayTop | unitFlagSolid | (u->unitFlags & unitFlagActive));
    // crusherTopInit turns this gap into the offset at which the top follows, 0 across and 16 up.
    passageRequest(u, context, unitKindNpc, crusherTop, u->x, u->y - 16);
    return true;
}

bool crusherStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* p = context ? context->player : nullptr;
    switch (u->act) {
    case 0:
        unitAnimate(u, 3, 0, 0, 2, 10);
        if (unitDetectPlayer(u, context, 3, 1, 3, 15)) {
            // This bit tells crusherTopStep that the fall has begun.
            u->stateWord |= 0x01;
            unitMarkSound(context, seFallS);
            u->contactDamage = 1;
            unitSetAct(u, 1);
        }
        return true;
    case 1:
        if (isUnitOffMap(u, context)) {
            unitRemove(u, context);
            return true;
        }
        // One bounce off the player, only while falling onto them from above. y is reset so that
        // the two just touch: a player at y 100 with half heights 8 and 4 gives 88. scratchByte
        // then lets the crusher fall on past them.
        if (u->vy > 0 && !u->scratchByte && p && p->y > u->y && (u->touchedSides & touchedBottom)) {
            requestCornerParticlesTop(p, context);
            u->vy = -3;
            u->y = p->y - p->mapHalfH - u->mapHalfH;
            u->scratchByte = 1; // bounced once
        }
        if (unitBounceAndFall(u, context, 0.3f, 9, 1)) {
            unitMarkSound(context, seBlkLand);
            // childCount serves as a landing count here: the first landing hops at -2, the second
            // ends the contact damage and leaves the crusher at rest in act 2.
            if (u->childCount == 0) {
                u->childCount = 1;
                u->vy = -2;
            } else {
                u->contactDamage = 0;
                unitSetAct(u, 2);
            }
        }
        unitApplyVelocity(u);
        return true;
    case 2:
        return true;
    case unitActDying:
        unitDieAfterDelay(u, context, 1);
        return true;
    default:
        return false;
    }
}

bool crusherTopInit(vqFieldUnit* u, vqFieldContext*) {
    u->cellMask &= ~unitCellNpc;
    u->unitFlags &= ~unitFlagActive;
    if (const vqFieldUnit* parent = u->parent) {
        u->homeX = u->x - parent->x;
        u->homeY = u->y - parent->y;
        // The parent's serial is kept to notice when the unit behind the pointer is no longer the
        // same one.
        u->serial = parent->serial;
        u->kindFlags |= unitKindFlagParentSerial;
    }
    return true;
}

bool crusherTopStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    const vqFieldUnit* parent = u->parent;
    // unitAlive is asked first, so the serial is read only from a parent that passed it; the test
    // below likewise reads stateWord only if the parent is not gone.
    const bool gone = !unitAlive(parent) || parent->serial != u->serial;
    if (u->act == 0 && (gone || (parent->stateWord & 0x01))) {
        if (vqFieldUnitPart* p = unitFirstPart(u)) {
            // sheetX moves by the old width and so has to change first: the 24 x 8 frame becomes 8
            // x 16, taken from 24 pixels further right.
            p->sheetX = int16_t(p->sheetX + p->frameW);
            p->frameW = int16_t(p->frameW / 3);
            p->frameH = int16_t(p->frameH * 2);
        }
        u->y += 8; // flattened
        // From here the top stays where it is: act 1 neither follows the parent nor reshapes the
        // frame again.
        u->act = 1;
    } else if (u->act == 0) {
        unitStickToParent(u);
    }
    unitAnimate(u, 0, 0, 0, 1, 0);
    return true;
}

// Bullet shooter (npc 43): fires, then throws itself down and bursts.
bool bulletShooterInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawNoFacing;
    u->unitFlags |= unitFlagSolidBlock;
    u->hitMask |= unitHitElement2;
    u->cellMask &= ~unitCellNpc;
    // Used as a range in the player test of act 0; the narrow form below lowers it to 1.2.
    u->auxSpeed = 2;
    if (u->direction != 0) {
        if (vqFieldUnitPart* p = unitFirstPart(u)) {
            // Takes the right half of the frame. sheetX moves by half the old width, so it changes
            // before frameW: 32 becomes 16, and the box half width of 13 becomes 6.
            p->sheetX = int16_t(p->sheetX + p->frameW / 2);
            p->frameW = int16_t(p->frameW / 2);
        }
        u->boxHalfW = int16_t(u->boxHalfW / 2);
        u->y += 2;
        u->auxSpeed = 1.2f;
    }
    u->y += 10;
    // Taken after the shifts of 10 and, for the narrow form, 2, since act 2 measures its fall from
    // here.
    u->homeY = u->y;
    return true;
}

bool bulletShooterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const float ch = context ? context->cellH : 16;
    switch (u->act) {
    case 0:
        // Only an unhurt shooter reacts: once life is below maxLife the player is not looked for.
        if (u->life >= u->maxLife && unitDetectPlayer(u, context, u->auxSpeed, 2.5f, u->auxSpeed, 2.2f)) {
            passageRequest(u, context, unitKindBlt, shooterDrop, u->x, u->y);
            unitSetAct(u, 1);
        }
        break;
    case 1:
        // Shakes the drawing by one pixel, not x, so the solid box stays put. The side changes
        // every two counts of the timer.
        if (vqFieldUnitPart* p = unitFirstPart(u)) p->offsetX = (u->actTimer / 2) % 2 ? 1.0f : -1.0f;
        unitSparkle(u, context);
        if (unitWaitFrames(u, 40, 0)) {
            if (vqFieldUnitPart* p = unitFirstPart(u)) p->offsetX = 0;
            // It must not be a solid block while it falls. Act 2 is not set here but left to
            // unitWaitFrames.
            u->unitFlags &= ~unitFlagSolidBlock;
        }
        break;
    case 2:
        // Decided again each step: it hurts only while the player is lower than it is.
        u->contactDamage = int8_t(playerBelow(u, context) ? 1 : 0);
        if (u->y >= u->homeY + 2 * ch) u->cellMask |= unitCellNpc;
        if (unitBounceAndFall(u, context, 0.3f, 4, 1)) {
            if (context && context->view) context->view->startShake(10, 3);
            passageRequest(u, context, unitKindBlt, shooterShot, u->x, u->y);
            // The burst itself, with sound, particle and removal, runs in the dying case on the
            // next step.
            u->act = unitActDying;
        }
        unitApplyVelocity(u);
        break;
    case unitActDying:
        unitMarkSound(context, seDestroy1);
        unitQueueParticle(context, particleAppear, u->x, u->y);
        unitRemove(u, context);
        break;
    default:
        return false;
    }
    return true;
}

// The unit that falls on the player (npc 88).
bool fallOnStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    switch (u->act) {
    case 0:
        // No line here sets act 1; unitActivateOnScreen has to move the unit on.
        unitActivateOnScreen(u, context);
        break;
    case 1:
        ++u->actTimer;
        // After 120 steps of waiting, about one step in 60 shows another frame. The && draws no
        // random number before that.
        if (u->actTimer > 120 && particleRuntimeRandom(context) % 60 == 0)
            unitAnimate(u, 0, 0, 1, 1, 0);
        else
            unitShowRow(u, 0);
        if (unitDetectPlayer(u, context, u->param, 1, u->param, 15)) {
            unitMarkSound(context, seFallS);
            unitSetAct(u, 2);
        }
        break;
    case 2:
        if (isUnitOffMap(u, context)) {
            unitRemove(u, context);
            return true;
        }
        if (unitBounceAndFall(u, context, 0.2f, 8, 1)) {
            unitPlaySoundIfNear(u, context, seIcepick);
            u->contactDamage = 0;
            unitSetAct(u, 3);
        } else if (vqFieldUnitPart* p = unitFirstPart(u)) {
            p->row = uint8_t(particleRuntimeRandom(context) % 2);
        }
        unitApplyVelocity(u);
        break;
    case 3:
        unitShowRow(u, 2);
        if (++u->actTimer >= 9) unitRemove(u, context);
        break;
    case 10: {
        // No act here leads to 10; a unit has to be started in it. It slides down 20 pixels at
        // 0.25 a step, 80 steps from home, and gets its contact damage at the end.
        if (u->y < u->homeY + 20) {
            u->y = std::fmin(u->y + 0.25f, u->homeY + 20);
            if (u->y >= u->homeY + 20) u->contactDamage = 1;
        }
        const vqFieldUnit* parent = u->parent;
        // Lets go when the parent is dead or has this state flag set; the flag is read only after
        // unitAlive has passed the parent.
        if (!unitAlive(parent) || (parent->stateFlags & unitStateBehaviour)) {
            if (vqFieldUnitPart* p = unitFirstPart(u)) p->frame = uint8_t(particleRuntimeRandom(context) % 2);
            unitSetAct(u, 11);
        }
        break;
    }
    case 11:
        // Hangs for param x 2 more steps, so 10 for a param of 5, and then falls through the same
        // act 2 as a unit that found the player.
        if (++u->actTimer >= u->param * 2) {
            unitMarkSound(context, seFallS);
            unitSetAct(u, 2);
        }
        break;
    case unitActDying:
        unitDieAfterDelay(u, context, 1);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

// unitBehaviourFallOnPlayer has no init, so its starting act and contact damage are not set by
// these handlers.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCeilingDropper, .init = dropperInit, .step = dropperStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPopUpEnemy, .init = popUpInit, .step = popUpStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourFallingCrusher, .init = crusherInit, .step = crusherStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCrusherTopPart, .init = crusherTopInit, .step = crusherTopStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBulletShooter, .init = bulletShooterInit, .step = bulletShooterStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourFallOnPlayer, .step = fallOnStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(droppersKinds,
              ZN_UNIT_KIND("npc-gen", 17, unitBehaviourPopUpEnemy, .sheet = areaFuMap, .frameX = 96,
                           .frameY = 192, .frameW = 16, .frameH = 16, .damageClass = 5, .boxHalfW = 4,
                           .boxHalfH = 5, .mapHalfW = 2, .mapHalfH = 4, .life = 2, .value = 1),
              ZN_UNIT_KIND("npc-gen", 35, unitBehaviourFallingCrusher, .sheet = areaFuTrap, .frameX = 64,
                           .frameY = 96, .frameW = 32, .frameH = 16, .damageClass = 5, .boxHalfW = 12,
                           .boxHalfH = 4, .mapHalfW = 12, .mapHalfH = 4, .life = 3),
              ZN_UNIT_KIND("npc-gen", 43, unitBehaviourBulletShooter, .sheet = areaFuTrap, .frameX = 80,
                           .frameW = 32, .frameH = 24, .damageClass = 5, .boxHalfW = 13, .boxHalfH = 9,
                           .mapHalfW = 8, .mapHalfH = 6, .life = 3),
              ZN_UNIT_KIND("npc-gen", 88, unitBehaviourFallOnPlayer, .sheet = areaFuMap, .frameX = 96,
                           .frameY = 192, .frameW = 16, .frameH = 16, .damageClass = 2, .boxHalfW = 3,
                           .boxHalfH = 6, .mapHalfW = 2, .mapHalfH = 4, .life = 2),
              ZN_UNIT_KIND("ext-gen", 269, unitBehaviourCeilingDropper, .sheet = areaFuTrap, .frameX = 96,
                           .frameY = 128, .frameW = 32, .frameH = 16, .damageClass = 3, .boxHalfW = 13,
                           .boxHalfH = 5, .mapHalfW = 13, .mapHalfH = 5, .life = 3),
              ZN_UNIT_KIND("ext-gen", 271, unitBehaviourCrusherTopPart, .sheet = areaFuTrap, .frameX = 64,
                           .frameY = 80, .frameW = 24, .frameH = 8))
