// The remaining small units: the walker that re-enters the view, two wall crawlers, the pad that
// strengthens a jump, the passage through a wall, the carrying part of a moving pillar and the
// blinking column. (The generic animated unit is field/units/behaviour_default.cpp.)
#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>

namespace {

// Pixels from the spawn point to either mouth, used both for the unit's own place and for where
// the player comes out.
constexpr float passage = 24;

// Two frames shown wait + 1 updates each, on a column.
void twoFrames(vqFieldUnit* u, int32_t wait, int32_t column) {
    unitAnimate(u, 3, column, 0, 2, wait);
}

// Gives units placed together different animation phases. frames is a divisor and must not be
// zero; waits of 0 or less sets the wait to 0 without a second draw.
void randomStart(vqFieldUnit* u, vqFieldContext* context, int32_t frames, int32_t waits) {
    if (vqFieldUnitPart* p = unitFirstPart(u)) {
        p->frame = uint8_t(particleRuntimeRandom(context) % frames);
        p->frameWait = uint8_t(waits > 0 ? particleRuntimeRandom(context) % waits : 0);
    }
}

// Wrap walker (npc 77).
bool wrapWalkerStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Runs on into act 1 in the same step. Re-entry comes back here, so the walker is snapped to
    // the floor and given its speed again at its new place.
    if (u->act == 0) {
        unitSnapToFloor(u, context);
        randomStart(u, context, 2, 10);
        u->vx = u->direction != 0 ? 1.0f : -1.0f;
        unitSetAct(u, 1);
    }
    if (u->act == 1) {
        if (isUnitMovingOffScreen(u, context)) {
            const vqViewRect v =
                context && context->view ? context->view->viewRect() : vqViewRect{0, 0, 320, 240};
            // The side is drawn at random whatever the walking direction. With a view from 0 to
            // 320 the walker lands at -32 or 352, and the velocity below is still applied in this
            // step, so one heading left from 352 ends at 351.
            u->x = particleGameRandom(context, 8) < 4 ? v.left - 32 : v.right() + 32;
            unitSetAct(u, 0);
        } else {
            twoFrames(u, 10, 0);
        }
    }
    unitApplyVelocity(u);
    return true;
}

// Wall crawlers (npc 41 counted as an enemy, 127 not).
bool crawlerEnemyInit(vqFieldUnit* u, vqFieldContext* context) {
    // The flags and damage are set before counting, so a crawler that the full counter turns away
    // still works as a unit.
    u->unitFlags |= unitFlagArmoured;
    u->drawFlags |= unitDrawNoFacing;
    u->contactDamage = 1;
    randomStart(u, context, 3, 2);
    // unitKindFlagEnemy records that this unit is already in the total, so a repeated init does
    // not count it twice.
    if (!(u->kindFlags & unitKindFlagEnemy) && context && context->enemyCounter) {
        // A total of 10000 still grows to 10001; from there on the error is recorded and the unit
        // stays without the enemy flag.
        if (context->enemyCounter->total > 10000) {
            errorSet("adcmp");
        } else {
            ++context->enemyCounter->total;
            u->kindFlags |= unitKindFlagEnemy;
        }
    }
    return true;
}

bool crawlerEnemyStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Acts up to 10 all crawl. An act that is neither one of these nor unitActDying returns false,
    // so the step is reported as not handled.
    if (u->act <= 10) {
        unitWallCrawl(u, context, 1.0f);
        unitAnimate(u, u->direction != 0 ? 4 : 3, 0, 0, 3, 2);
        return true;
    }
    if (u->act == unitActDying) return unitDieAfterDelay(u, context, 3), true;
    return false;
}

// Leaves the enemy counter alone. With waits 0 randomStart varies just the first frame, not how
// long it is held.
bool crawlerInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    u->contactDamage = 1;
    randomStart(u, context, 2, 0);
    return true;
}

bool crawlerStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act <= 10) {
        unitWallCrawl(u, context, 1.0f);
        twoFrames(u, 1, 0);
        return true;
    }
    // Dies in the same step, where the enemy crawler goes through unitDieAfterDelay.
    if (u->act == unitActDying) return unitDieNow(u, context, true), true;
    return false;
}

// Bounce pad (npc 57): a jump off it leaves with 1.8 times the speed.
bool bouncePadStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* p = context ? context->player : nullptr;
    if (u->act == 0) {
        const float cw = context ? context->cellW : 16, ch = context ? context->cellH : 16;
        // The player must be moving up, within 1.5 cells to either side and at most one cell above
        // the pad. For a pad at 100, 100 with 16-pixel cells that is x 76 to 124 and y 84 to 100.
        if (p && std::fabs(p->x - u->x) <= 1.5f * cw && p->y >= u->y - ch && p->y <= u->y && p->vy < 0) {
            unitMarkSound(context, seBoost);
            // A jump at -2 becomes -3.6. Leaving act 0 right after keeps the next steps from
            // multiplying the speed again while the player is still in range.
            p->vy *= 1.8f;
            unitSetAct(u, 1);
        } else {
            twoFrames(u, 8, 0);
            return true;
        }
    }
    // Reached in the boosting step too, so that step counts as the first of the 60 before the pad
    // is ready again.
    if (u->act == 1) {
        if (++u->actTimer >= 60)
            unitSetAct(u, 0);
        else
            twoFrames(u, 1, 1);
    }
    return true;
}

// Pass-through (npc 91): moves the player 24 pixels across its spawn point.
void toMouth(vqFieldUnit* u) {
    // Works from the spawn point each time, so repeated calls do not drift. The direction names
    // the mouth's side: 0 left, 1 right, 2 above, anything else below.
    u->x = u->homeX;
    u->y = u->homeY;
    switch (u->direction) {
    case 0:
        u->x = u->homeX - passage;
        break;
    case 1:
        u->x = u->homeX + passage;
        break;
    case 2:
        u->y = u->homeY - passage;
        break;
    default:
        u->y = u->homeY + passage;
        break;
    }
}

// The bounds are strict and a missing player counts as outside. With half width 6 and the mouth at
// x 76, the player is inside between 70 and 82, both ends excluded.
bool playerInside(const vqFieldUnit* u, const vqFieldUnit* p) {
    return p && std::fabs(p->x - u->x) < u->boxHalfW && std::fabs(p->y - u->y) < u->boxHalfH;
}

bool passThroughInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    u->cellMask = 0;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // A solid cell directly left of the spawn point makes the passage vertical. The step changes
    // direction only within 0 and 1 or within 2 and 3, so the axis chosen here stays.
    if (map && context->cellW > 0 && context->cellH > 0 &&
        map->hitClass(unitCellIndex(u->homeX, context->cellW) - 1, unitCellIndex(u->homeY, context->cellH), 1,
                      false))
        u->direction = 2;
    return true;
}

bool passThroughStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* p = context ? context->player : nullptr;
    if (!context) return true;
    if (u->act == 0) {
        // unitWaitFrames also moves the act on to 1 when the wait ends; nothing else here does so,
        // and the switch below then handles act 1 in the same step.
        if (!unitWaitFrames(u, 3, 0)) return true;
        if (p) {
            // Picks the mouth on the player's side: a player at x 60 with the spawn point at 100
            // gives direction 0. On an equal coordinate the last direction stays.
            if (u->direction >= 2) {
                if (u->homeY > p->y) u->direction = 2;
                if (u->homeY < p->y) u->direction = 3;
            } else {
                if (u->homeX > p->x) u->direction = 0;
                if (u->homeX < p->x) u->direction = 1;
            }
        }
    }
    switch (u->act) {
    case 1:
        // Another passage is still busy with the player. Act 20 waits for the lock to clear and
        // then goes through act 0, so the side is chosen afresh.
        if (context->passThroughLock) {
            unitSetAct(u, 20);
            break;
        }
        toMouth(u);
        twoFrames(u, 6, 0);
        if (playerInside(u, p)) {
            // Indexed by the direction the player enters from, and each offset points to the
            // opposite side: entering left of a spawn point at 100 puts the player at 124.
            static const float dx[4] = {passage, -passage, 0, 0}, dy[4] = {0, 0, passage, -passage};
            static const int32_t across[4] = {1, 0, 3, 2};
            // The mask keeps the index inside the four-entry tables.
            const int32_t d = u->direction & 3;
            p->x = u->homeX + dx[d];
            p->y = u->homeY + dy[d];
            p->vx = p->vy = 0;
            // Turns the unit to the side the player has just come out on, so that act 10 watches
            // that mouth.
            u->direction = across[d];
            // Keeps other passages from taking the player until this one has let go.
            context->passThroughLock = 1;
            unitSetAct(u, 10);
        }
        break;
    case 10:
        toMouth(u);
        // Restarts the wait while the player stands in the exit mouth. The passage opens again
        // after 20 updates in a row without the player there, so they are not carried straight
        // back.
        if (playerInside(u, p)) u->actTimer = 0;
        if (unitWaitFrames(u, 20, 2)) {
            unitSetAct(u, 0);
            // Must be cleared when act 10 ends, or every passage would stay in act 20.
            context->passThroughLock = 0;
        }
        break;
    case 20:
        if (!context->passThroughLock) unitSetAct(u, 0);
        break;
    default:
        break;
    }
    return true;
}

// Carrier part (ext 262) of a moving pillar.
bool carrierInit(vqFieldUnit* u, vqFieldContext*) {
    u->cellMask &= ~unitCellNpc;
    u->drawFlags |= unitDrawNoFacing;
    u->unitFlags |= unitFlagSolid | unitFlagSolidBlock;
    if (const vqFieldUnit* parent = u->parent) {
        // For this part homeX and homeY hold the offset from the parent instead of a spawn point.
        u->homeX = u->x - parent->x;
        u->homeY = u->y - parent->y;
    }
    return true;
}

bool carrierStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (const vqFieldUnit* parent = u->parent) {
        // Position and vertical speed are brought up to the parent's before unitCarryPlayer, so
        // the player is carried with this step's values.
        unitStickToParent(u);
        u->vy = parent->vy;
        unitCarryPlayer(u, context);
    }
    unitAnimate(u, 0, 0, 0, 1, 0);
    return true;
}

// Blinking column (npc 81): a head with param segments stacked above it.
bool columnInit(vqFieldUnit* u, vqFieldContext* context) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask &= ~unitCellNpc;
    // Having a parent tells a segment from the head. Segments are spawned with the same type and
    // run this init too, so without this branch each would queue segments of its own.
    if (vqFieldUnit* parent = u->parent) {
        unitFollowParent(u);
        // Gives the segment the head's name, so the name test at the end treats all pieces alike.
        copyUnitName(u->name, parent->name);
    } else if (context && context->spawnQueue) {
        const vqFieldUnitPart* p = unitFirstPart(u);
        const float h = p ? float(p->frameH) : 0;
        for (int32_t i = 1; i <= u->param; ++i) {
            vqSpawnRequest r{};
            r.kind = unitKindNpc;
            r.typeId = 81;
            r.x = u->x;
            // Stacks upward by whole frames: a head at y 200 with frame height 64 and param 3 puts
            // segments at 136, 72 and 8. Without a first part the height is 0 and they all share
            // the head's place.
            r.y = u->y - float(i) * h;
            r.direction = u->direction;
            r.parent = u;
            // A refused request ends the loop, leaving a shorter column without gaps.
            if (!context->spawnQueue->pushCopy(r)) break;
        }
    }
    if (u->name[0]) u->interaction |= unitInteractTouchEvent;
    return true;
}

bool columnStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (const vqFieldUnit* parent = u->parent) {
        // A freed slot can be taken by another unit, so being alive is not enough: where the kind
        // flag is set, the serial kept in the segment must still match the parent's. Otherwise the
        // segment removes itself.
        if (!unitAlive(parent) ||
            ((u->kindFlags & unitKindFlagParentSerial) && parent->serial != u->serial)) {
            unitRemove(u, context);
            return true;
        }
    }
    if (u->act == 0) {
        ++u->actTimer;
        unitResetAnimation(u);
        if (vqFieldUnitPart* p = unitFirstPart(u)) {
            // Switches column every two updates: timer 2 and 3 give 1, 4 and 5 give 0.
            p->column = uint8_t((u->actTimer / 2) % 2);
            p->row = 0;
        }
    }
    return true;
}

} // namespace

// unitTouchNoEffect accepts a touch and leaves both units as they were, so a hurting unit cannot
// damage the walker.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourWrapWalker, .init = unitHandledNoEffect, .step = wrapWalkerStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCrawlerEnemy, .init = crawlerEnemyInit, .step = crawlerEnemyStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCrawler, .init = crawlerInit, .step = crawlerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBouncePad, .init = unitHandledNoEffect, .step = bouncePadStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPassThrough, .init = passThroughInit, .step = passThroughStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCarrierPart, .init = carrierInit, .step = carrierStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBlinkingColumn, .init = columnInit, .step = columnStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    walkersAndPadsKinds,
    ZN_UNIT_KIND("npc-gen", 41, unitBehaviourCrawlerEnemy, .sheet = areaFuTrap, .frameW = 16, .frameH = 16,
                 .damageClass = 3, .boxHalfW = 4, .boxHalfH = 4, .mapHalfW = 4, .mapHalfH = 4),
    ZN_UNIT_KIND("npc-gen", 57, unitBehaviourBouncePad, .sheet = areaMap0Generic, .frameX = 184,
                 .frameY = 112, .frameW = 24, .frameH = 8),
    ZN_UNIT_KIND("npc-gen", 77, unitBehaviourWrapWalker, .sheet = areaFuMap, .frameW = 16, .frameH = 24,
                 .damageClass = 2, .boxHalfW = 4, .boxHalfH = 12, .mapHalfW = 4, .mapHalfH = 12),
    ZN_UNIT_KIND("npc-gen", 81, unitBehaviourBlinkingColumn, .sheet = areaFuPtcl, .frameX = 40, .frameY = 184,
                 .frameW = 4, .frameH = 64, .boxHalfW = 1, .boxHalfH = 32),
    ZN_UNIT_KIND("npc-gen", 91, unitBehaviourPassThrough, .sheet = areaFuDoor, .frameX = 112, .frameY = 128,
                 .frameW = 16, .frameH = 16, .boxHalfW = 6, .boxHalfH = 6),
    ZN_UNIT_KIND("npc-gen", 127, unitBehaviourCrawler, .sheet = areaFuMap, .frameX = 32, .frameW = 16,
                 .frameH = 16, .damageClass = 3, .boxHalfW = 5, .boxHalfH = 5, .mapHalfW = 4, .mapHalfH = 4,
                 .life = 1),
    ZN_UNIT_KIND("ext-gen", 262, unitBehaviourCarrierPart, .sheet = areaMap0, .frameX = 112, .frameY = 16,
                 .frameW = 8, .frameH = 96, .boxHalfW = 4, .boxHalfH = 48, .mapHalfW = 4, .mapHalfH = 48))
