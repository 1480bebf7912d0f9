// The units that give a room its incidental life: the two pickups enemies drop, dripping water,
// thrown debris and fragments, air bubbles, the snow setter and the cover dissolver. Cosmetic
// choices (start frames) take the runtime generator; everything that changes play the game's.
#include "field/units/behaviours.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/unit_math.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t particleDrift = 1;
// contactWater is left out, so being in water does not count as touching a side.
constexpr uint32_t contactSides = contactTop | contactLeft | contactRight | contactGround;

// Units made together start on different frames and waits and so do not animate in step. waits is
// a divisor and must not be 0.
void randomStartFrame(vqFieldUnit* u, vqFieldContext* context, int32_t waits) {
    if (vqFieldUnitPart* p = unitFirstPart(u)) {
        p->frame = uint8_t(particleRuntimeRandom(context) % 2);
        p->frameWait = uint8_t(particleRuntimeRandom(context) % waits);
    }
}

uint16_t attributeAtCell(vqFieldContext* context, float x, float y) {
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    // Without a map or a positive cell size the answer is 0, the same as an empty cell; a bubble
    // then ends after its first two steps.
    if (!map || !(context->cellW > 0) || !(context->cellH > 0)) return 0;
    return map->attributeAt(unitCellIndex(x, context->cellW), unitCellIndex(y, context->cellH), 0);
}

// Pickups (ext 256 heal, ext 257): inactive for their first 10 steps.

bool pickupInit(vqFieldUnit* u, vqFieldContext* context) {
    u->unitFlags &= ~unitFlagActive;
    randomStartFrame(u, context, 4);
    return true;
}

bool pickupStep(vqFieldUnit* u, int32_t wait) {
    // The timer runs only in act 0: nine calls leave it at 9, and the tenth makes the unit active
    // and moves on to act 1, where the && stops the count.
    if (u->act == 0 && ++u->actTimer >= 10) {
        u->unitFlags |= unitFlagActive;
        unitSetAct(u, 1);
    }
    unitAnimate(u, 3, 0, 0, 2, wait);
    return true;
}

bool healPickupStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    return pickupStep(u, 4);
}

bool plainPickupStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    return pickupStep(u, 2);
}

// Drip (npc 22): gathers, falls, splashes and starts again from home.

bool dripInit(vqFieldUnit* u, vqFieldContext*) {
    u->drawFlags |= unitDrawHidden | unitDrawNoFacing;
    u->cellMask &= ~unitCellNpc;
    u->y -= 8;
    // Home is taken after the 8 pixel lift, so act 4 returns the drip to the raised spot: placed
    // at 24, its home is 16.
    u->homeY = u->y;
    u->actTimer = int16_t(u->param * 10);
    return true;
}

bool dripStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const float ch = context ? context->cellH : 16;
    switch (u->act) {
    case 0:
        // A drip tied to a flag stays hidden, with its wait not running, until the flag is set.
        if (u->flagId && !unitTestFlag(u, context)) break;
        if (u->actTimer > 0) {
            --u->actTimer;
            break;
        }
        u->drawFlags &= ~unitDrawHidden;
        unitSetAct(u, 1);
        break;
    case 1:
        unitAnimate(u, 0, 0, 0, 1, 0);
        if (++u->actTimer < 60) break;
        // A direction starts the fall at 6, the top speed of act 2; otherwise it starts from rest.
        // The velocity is already applied at the end of this step.
        if (u->direction != 0) u->vy = 6;
        unitSetAct(u, 2);
        break;
    case 2: {
        // The cell bit was cleared at init so that cells around its home cannot stop the drip; one
        // cell height lower, y 32 for a home of 16, the floor may stop it.
        if (u->y >= u->homeY + ch) u->cellMask |= unitCellNpc;
        // Leaving the map at the side skips the splash and its sound and goes straight to the
        // restart.
        if (isUnitOffMapSides(u, context)) {
            unitSetAct(u, 4);
            break;
        }
        bool landed = (u->contact & contactSides) != 0;
        const vqFieldUnit* p = context ? context->player : nullptr;
        if (!landed && (attributeAtCell(context, u->x, u->y) & attributeWater)) {
            // Splashes 4 pixels under the top of the water cell: y 70 with cells of 16 is in row
            // 4, so 64 + 4 = 68.
            u->y = float(unitCellIndex(u->y, ch)) * ch + 4;
            landed = true;
        } else if (!landed && p && unitsOverlap(u, p)) {
            // Sits on the player's head: the drip's half height of 4 above the top of the box.
            u->y = p->y - p->boxHalfH - 4;
            landed = true;
        }
        if (landed) {
            u->vy = 0;
            unitPlaySoundIfNear(u, context, seBubbleS);
            unitSetAct(u, 3);
            break;
        }
        // Rounding down to an even pixel drops the small moves of a slow drip. From rest at an
        // even y it stays put until vy has grown to 2.1, on the seventh step, since moves of 0.3
        // to 1.8 are rounded away.
        u->y = std::floor(u->y / 2) * 2;
        u->vy = std::fmin(u->vy + 0.3f, 6.0f);
        unitAnimate(u, 3, 0, 1, 2, 2);
        break;
    }
    case 3:
        unitAnimate(u, 3, 0, 3, 2, 4);
        if (++u->actTimer >= 10) unitSetAct(u, 4);
        break;
    case 4:
        u->drawFlags |= unitDrawHidden;
        u->cellMask &= ~unitCellNpc;
        u->vy = 0;
        u->y = u->homeY;
        unitSetAct(u, 0);
        // Must come after unitSetAct, which zeroes actTimer. The next wait is 120 to 239 steps,
        // whatever param gave the first one.
        u->actTimer = int16_t(particleGameRandom(context, 120) + 120);
        break;
    default:
        // An act with no case reports false and applies no velocity.
        return false;
    }
    unitApplyVelocity(u);
    return true;
}

// Debris (ext 259) and angled fragments (ext 281, 283): thrown, falling, gone at a wall.

void throwOff(vqFieldUnit* u, float parentFactor, float speed) {
    u->vx = u->vy = 0;
    if (const vqFieldUnit* parent = u->parent) {
        u->vx = parentFactor * parent->vx;
        // The parent's vertical speed counts by size only, so its share always points upward: a
        // parent at 5 gives 0.8 x -2 - 1 = -2.6, and one at rest gives -1. The angle's share is
        // added after that.
        u->vy = 0.8f * (-0.4f * std::fabs(parent->vy)) - 1;
    }
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx += speed * cx;
    u->vy += speed * cy;
}

bool debrisInit(vqFieldUnit* u, vqFieldContext*) {
    throwOff(u, 2.5f, 2.5f);
    return true;
}

// Gone at any side contact, or in water once it has fallen more than four counted steps there.
bool debrisPushOut(vqFieldUnit* u, vqFieldContext* context, const vqPushOut* record) {
    // Removal is decided before the record's position is taken, so a piece that hit something is
    // not moved first. Fragments use this handler too.
    if ((record && record->sides) || ((u->contact & contactWater) && u->actTimer > 4)) {
        unitRemove(u, context);
        return true;
    }
    if (record) {
        u->x = record->x;
        u->y = record->y;
    }
    return true;
}

void countInWater(vqFieldUnit* u) {
    // Counts sinking steps only; a piece rising through water is not counted. debrisPushOut reads
    // the count, so the step handler has to call this for the water rule to work.
    if ((u->contact & contactWater) && u->vy > 0) ++u->actTimer;
}

bool debrisStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (unitRemoveIfBelowMap(u, context)) return true;
    countInWater(u);
    u->vy += 0.2f;
    u->x += u->vx;
    u->y += u->vy;
    unitAnimateThenRemoveRow0(u, context, 5, 10);
    return true;
}

bool fragmentInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    // With the mask empty no cell stops a fragment while it rises; fragmentStep sets the mask once
    // it falls.
    u->cellMask = 0;
    const bool wide = u->typeId == 281;
    // The draw is made in whole tenths and divided as a float: type 281 flies at 3.0 to 5.9, type
    // 283 at 1.4 to 2.7.
    const float speed =
        float(wide ? particleGameRandom(context, 30) + 30 : particleGameRandom(context, 14) + 14) / 10;
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx = speed * cx;
    u->vy = speed * cy;
    if (wide) {
        // k is 0 to 3, and a k above 0 widens the frame from 8 to 16, 24 or 32. The draw is made
        // even when there is no part, so the game's random sequence does not depend on it.
        const int32_t k = particleGameRandom(context, 4);
        if (vqFieldUnitPart* p = unitFirstPart(u); p && k > 0) p->frameW = int16_t(p->frameW * (k + 1));
    }
    u->direction = u->vx > 0 ? 1 : 0;
    return true;
}

bool fragmentStep(vqFieldUnit* u, vqFieldContext*, const vqInput*) {
    if (u->vy > 0) u->cellMask = unitCellNpc;
    countInWater(u);
    // Only speed into the touched surface is dropped; a fragment moving away from it keeps its
    // speed.
    if ((u->contact & contactGround) && u->vy > 0) u->vy = 0;
    if ((u->contact & contactTop) && u->vy < 0) u->vy = 0;
    u->vy = std::fmin(u->vy + 0.1f, 6.0f);
    const float vy = u->vy;
    // The row follows the new vertical speed, from fast rising (0) to fast falling (5). A limit
    // belongs to the next row: -2 exactly is row 1, 0 is row 3 and 2 is row 5.
    const int32_t row = vy < -2 ? 0 : vy < -1 ? 1 : vy < 0 ? 2 : vy < 1.2f ? 3 : vy < 2 ? 4 : 5;
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->row = uint8_t(row);
    unitApplyVelocity(u);
    return true;
}

// Bubble (ext 260): rises while there is water (or a wall) above it.

bool bubbleInit(vqFieldUnit* u, vqFieldContext* context) {
    randomStartFrame(u, context, 5);
    return true;
}

bool bubbleStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    ++u->actStep;
    const float ch = context ? context->cellH : 16;
    const uint16_t above = attributeAtCell(context, u->x, u->y - ch);
    // Rises if the cell above has the water bit, or is exactly 1 once that bit is ignored: 1 and
    // 1024 pass, 0 does not. The first two steps pass whatever the cell holds.
    const bool rises = (above & ~attributeWater) == 1 || (above & attributeWater) || u->actStep <= 2;
    if (!isUnitOffScreen(u, context, 2, 8) && !(u->contact & contactSides) && rises) {
        u->y -= 1;
        unitAnimate(u, 3, 0, 0, 2, 5);
    } else {
        unitRemove(u, context);
    }
    return true;
}

// Snow setter (npc 87): once, x / cell height drifting particles.

bool snowsetInit(vqFieldUnit* u, vqFieldContext* context) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask &= ~unitCellNpc;
    unitMarkerVisibility(u, context);
    return true;
}

bool snowsetStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->stateFlags & unitStateActClear) {
        if (++u->actStep >= 2) u->stateFlags &= ~unitStateActClear;
    }
    // Without a usable cell height act stays 0 and the setter tries again next step; the check
    // also keeps the division below from a zero or tiny divisor.
    if (u->act == 0 && context && context->cellH >= 1) {
        // x is a quantity here: at 320 with cells of 16 it asks for 20 particles, and below one
        // cell height for none.
        const int32_t n = unitTruncate(u->x / context->cellH);
        for (int32_t i = 0; i < n; ++i)
            if (!unitQueueParticle(context, particleDrift, 0, 0, u->param, u, u->direction)) break;
        // Set even when a refused request ended the loop early, so the rest are not asked for
        // later.
        u->act = 1;
    }
    unitMarkerVisibility(u, context);
    return true;
}

// Cover dissolver (npc 110): eats holes into the cover grid around itself; counter is its period,
// scratchWord the level.

void newLevel(vqFieldUnit* u, vqFieldContext* context) {
    // The draw is 0 to 254, so the level is 1 to 255 and never 0.
    u->scratchWord = int16_t(particleGameRandom(context, 255) + 1);
}

bool dissolverInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    u->counter = 60;
    newLevel(u, context);
    u->cellMask = 0;
    const vqViewRect v = context && context->view ? context->view->viewRect() : vqViewRect{0, 0, 320, 240};
    // The half height is the view's whole height, so the block is twice as high as the view and
    // the 32 of its kind row is not used.
    u->boxHalfH = int16_t(v.height);
    // With no flag, or with its flag set, it starts in act 10, shown and solid. Otherwise it waits
    // hidden, its act untouched, until dissolverAct gives it another.
    if (u->flagId == 0 || unitTestFlag(u, context)) {
        u->act = 10;
        u->unitFlags |= unitFlagSolidBlock;
        u->drawFlags &= ~unitDrawHidden;
    } else {
        u->unitFlags &= ~unitFlagSolidBlock;
        u->drawFlags |= unitDrawHidden;
    }
    return true;
}

bool dissolverStep(vqFieldUnit* u, vqFieldContext* context, const vqInput* input) {
    // Acts other than 10, 20 and 30, such as the 0 of "hide", leave the grid alone.
    if (u->act != 10 && u->act != 20 && u->act != 30) return true;
    // A counter of 0 stops both moves and new levels. With 30 the timer reaches it every thirtieth
    // step and starts over.
    if (u->counter > 0 && ++u->actTimer >= u->counter) {
        u->actTimer = 0;
        const float cw = context ? context->cellW : 16;
        const float forward = u->direction != 0 ? cw : -cw;
        // Act 10 makes neither move: it stays in place and only changes its level.
        if (u->act == 20) u->x += forward;
        if (u->act == 30) u->x -= forward;
        newLevel(u, context);
    }
    // The cover is dissolved on each step that brings input, not just at the end of a period, and
    // with the x and level that may have changed above.
    if (input && context && context->collisionLayer)
        context->collisionLayer->dissolveCover(u->x, u->y, u->direction, uint16_t(u->scratchWord));
    return true;
}

bool dissolverAct(vqFieldUnit* u, vqFieldContext* context, const char* name) {
    // Only "left" and "right" move the unit at once; the other names keep x. The pairs go/go2 and
    // back/back2 differ only in period, 60 against 30.
    static const struct {
        const char* name;
        uint8_t act, period;
        bool shown, solid;
        int8_t place; // 0 stays, -1 left of the map, 1 right of it
    } acts[] = {{"hide", 0, 0, false, false, 0},   {"show", 10, 60, true, true, 0},
                {"stop", 10, 60, true, true, 0},   {"go", 20, 60, true, false, 0},
                {"go2", 20, 30, true, false, 0},   {"back", 30, 60, true, false, 0},
                {"back2", 30, 30, true, false, 0}, {"left", 10, 60, true, true, -1},
                {"right", 10, 60, true, true, 1}};
    if (!name) return false;
    for (const auto& a : acts) {
        if (std::strcmp(a.name, name) != 0) continue;
        // Zeroes actTimer, so a full period passes before the first move.
        unitSetAct(u, a.act);
        u->counter = a.period;
        if (a.shown)
            u->drawFlags &= ~unitDrawHidden;
        else
            u->drawFlags |= unitDrawHidden;
        if (a.solid)
            u->unitFlags |= unitFlagSolidBlock;
        else
            u->unitFlags &= ~unitFlagSolidBlock;
        const float cw = context ? context->cellW : 16;
        // Without a map the width counts as 0, and "right" puts the unit at 2.5 cells.
        const float width = context && context->collisionLayer ? context->collisionLayer->pixelWidth() : 0;
        // Outside the map on either side. With cells of 16 this is -3.5 x 16 = -56, and the line
        // below gives 160 + 40 = 200 for a map 160 wide.
        if (a.place < 0) u->x = -3.5f * cw;
        if (a.place > 0) u->x = width + 2.5f * cw;
        return true;
    }
    // An unknown name changes nothing and returns false.
    return false;
}

} // namespace

// The two pickups share their init and differ only in frame wait. Both fragment types, 281 and
// 283, use one behaviour, told apart by typeId in fragmentInit, and share the debris push-out.
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourHealPickup, .init = pickupInit, .step = healPickupStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPickup, .init = pickupInit, .step = plainPickupStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDrip, .init = dripInit, .step = dripStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourDebris, .init = debrisInit, .step = debrisStep,
                           .pushOut = debrisPushOut)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourAngledFragment, .init = fragmentInit, .step = fragmentStep,
                           .pushOut = debrisPushOut)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBubble, .init = bubbleInit, .step = bubbleStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourSnowset, .init = snowsetInit, .step = snowsetStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCoverDissolver, .init = dissolverInit, .step = dissolverStep,
                           .act = dissolverAct)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(roomEffectsKinds,
              ZN_UNIT_KIND("npc-gen", 22, unitBehaviourDrip, .sheet = areaFuSmoke, .frameX = 64,
                           .frameY = 192, .frameW = 8, .frameH = 8, .mapHalfW = 4, .mapHalfH = 4),
              ZN_UNIT_KIND("npc-gen", 87, unitBehaviourSnowset, .sheet = areaFuDebug, .frameX = 72,
                           .frameY = 8, .frameW = 8, .frameH = 8, .name = "snowset"),
              ZN_UNIT_KIND("npc-gen", 110, unitBehaviourCoverDissolver, .sheet = areaMap0Generic,
                           .boxHalfW = 4, .boxHalfH = 32),
              ZN_UNIT_KIND("ext-gen", 256, unitBehaviourHealPickup, .sheet = areaSymbol, .frameX = 32,
                           .frameY = 32, .frameW = 12, .frameH = 12, .damageClass = 15, .lock = 1,
                           .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 2, .mapHalfH = 2, .value = 1),
              ZN_UNIT_KIND("ext-gen", 257, unitBehaviourPickup, .sheet = areaSymbol, .frameX = 44,
                           .frameY = 32, .frameW = 12, .frameH = 12, .damageClass = 14, .lock = 1,
                           .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 2, .mapHalfH = 2, .value = 1),
              ZN_UNIT_KIND("ext-gen", 259, unitBehaviourDebris, .sheet = areaFuPtcl, .frameX = 16,
                           .frameY = 88, .frameW = 4, .frameH = 4, .mapHalfW = 1, .mapHalfH = 1),
              ZN_UNIT_KIND("ext-gen", 260, unitBehaviourBubble, .sheet = areaFuPtcl, .frameX = 16,
                           .frameY = 24, .frameW = 4, .frameH = 4),
              ZN_UNIT_KIND("ext-gen", 281, unitBehaviourAngledFragment, .sheet = areaFuSmoke, .frameX = 48,
                           .frameW = 8, .frameH = 24, .mapHalfW = 2, .mapHalfH = 2),
              ZN_UNIT_KIND("ext-gen", 283, unitBehaviourAngledFragment, .sheet = areaFuSmoke, .frameX = 48,
                           .frameW = 8, .frameH = 24, .mapHalfW = 2, .mapHalfH = 2))
