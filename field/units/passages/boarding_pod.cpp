// The boarding pod (npc 19) that draws the player in, its top (ext 263) and its two sides
// (ext 268), which open and close from the pod's stateWord.
#include "field/units/behaviours.h"
#include "field/units/camera/camera_steps.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/passages/passage_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>

namespace {

// 263 and 268 have to match the ids in boardingPodKinds at the end, or the pod would request units
// without these behaviours.
constexpr int32_t podTop = 263, podSide = 268, helperUnit = 385;

// The pod keeps the state for the units it requests here: the top and the sides find it through
// their parent pointer and read its stateWord. The sides get direction 0 for the left one and 1
// for the right one, which decides their picture and the way they move.
bool podInit(vqFieldUnit* u, vqFieldContext* context) {
    u->interaction |= unitInteractStarted;
    u->drawFlags |= unitDrawNoFacing;
    u->unitFlags = uint16_t((u->unitFlags & ~unitFlagActive) | unitFlagTouchOnGround);
    u->stateWord = passageIdle;
    const float ch = context ? context->cellH : 16;
    passageRequest(u, context, unitKindNpc, podTop, u->x, u->y - 2.5f * ch);
    passageRequest(u, context, unitKindNpc, podSide, u->x - 6, u->y + 2, 0, 0);
    passageRequest(u, context, unitKindNpc, podSide, u->x + 8, u->y + 2, 0, 1);
    passageRequest(u, context, unitKindNpc, helperUnit, u->x, u->y + 8);
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->offsetY = -8;
    return true;
}

// Acts 0 to 5 are the loop the pod runs by itself. Nothing in that loop leads to acts 10, 20, 30,
// 40 or 100; they begin when the act is set from elsewhere. Acts 10, 20 and 40 end back in act 0,
// while 30 and 100 come to rest in 31 and 101.
bool podStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    vqFieldUnit* p = context ? context->player : nullptr;
    const auto near = [&](float a, float up, float b, float down) {
        return unitDetectPlayer(u, context, a, up, b, down);
    };
    switch (u->act) {
    case 0:
        u->stateWord = int16_t((u->stateWord & ~passagePodRun) | passageIdle);
        if (p) {
            // scratchF and auxSpeed hold a position here, the x and y that act 1 measures the
            // player's distance from.
            u->scratchF = p->x;
            u->auxSpeed = p->y;
            u->scratchByte = uint8_t(p->direction);
        }
        unitSetAct(u, 1);
        break;
    case 1:
        // The player has to have left the spot it was seen at for 10 steps.
        if (p && std::hypot(p->x - u->scratchF, p->y - u->auxSpeed) > 16) {
            if (++u->actTimer >= 10) unitSetAct(u, 2);
        } else {
            // The ten steps must come in a row: nine steps away and one back within 16 pixels
            // start the count again. Without a player it stays at 0 and the pod waits here.
            u->actTimer = 0;
        }
        break;
    case 2:
        if (!near(2, 4, 2, 2)) break;
        unitMarkSound(context, seTranslight);
        u->stateWord |= passageOpening;
        u->interaction |= unitInteractStarted;
        unitSetAct(u, 3);
        break;
    case 3:
        // Touch is held off for 14 steps after the opening bit is set. The sides need one step to
        // notice the bit and three to narrow (12, 10, 8, 6), so they stand open before the player
        // can be taken in.
        if (++u->actTimer < 14) break;
        u->interaction &= ~unitInteractStarted;
        u->interaction |= unitInteractTouchEvent;
        unitSetAct(u, 4);
        break;
    case 4:
        // This box is wider than the one that opened the pod in act 2 (4 against 2 to either
        // side), so a player at the edge doesn't make it open and close in turn.
        if (near(4, 4, 4, 2)) {
            unitTouchesPlayer(u, context);
            break;
        }
        unitMarkSound(context, seTranslight);
        u->stateWord &= ~passageOpening;
        u->interaction |= unitInteractStarted;
        unitSetAct(u, 5);
        break;
    case 5:
        // Act 0 then notes the player's position afresh, so the pod can't reopen until the player
        // has moved away from that new spot.
        if (++u->actTimer >= 60) unitSetAct(u, 0);
        break;
    case 10:
        unitMarkSound(context, seTranslight);
        u->stateWord = int16_t((u->stateWord & ~passageOpening) | passageClosing | passagePodRun);
        unitSetAct(u, 11);
        break;
    case 11:
        // Tested with == because the timer runs on to 180: the bits are cleared once, and the top
        // then rests on frame 0 until act 0 sets passageIdle again.
        if (++u->actTimer == 60) u->stateWord &= ~(passageIdle | passagePodRun | passageClosing);
        if (u->actTimer >= 180) unitSetAct(u, 0);
        break;
    case 20:
        u->stateWord = int16_t((u->stateWord & ~(passagePodRun | passageOpening)) | passageIdle);
        if (p) p->vx = p->vy = 0;
        focusCameraYOnNearestAnchor(context, u, false);
        u->act = 21; // the timer runs on: act 40 enters here at 90
        break;
    case 21:
        ++u->actTimer;
        if (u->actTimer == 60 && p) {
            p->x = u->x;
            p->y = u->y + 10;
        }
        if (u->actTimer >= 120) {
            unitMarkSound(context, seTranslight);
            u->stateWord |= passageOpening | passageClosing;
            unitSetAct(u, 22);
        }
        break;
    case 22:
        if (p) {
            // Written in each step of this act, so the player stays on the pod for as long as it
            // is open.
            p->x = u->x;
            p->y = u->y + 10;
        }
        if (++u->actTimer >= 20) {
            unitMarkSound(context, seTranslight);
            u->stateWord &= ~(passageIdle | passagePodRun | passageOpening);
            unitSetAct(u, 23);
        }
        break;
    case 23:
        if (++u->actTimer >= 180) unitSetAct(u, 0);
        break;
    case 30:
        u->stateWord = int16_t((u->stateWord & ~passagePodRun) | passageIdle);
        unitSetAct(u, 31);
        break;
    case 31:
        break;
    case 40:
        // The nested call runs act 20, which moves on to 21, and the timer is set after it. From
        // 90 the pod opens after 30 steps instead of 120, and the placing at exactly 60 is
        // skipped, so the player is first put on the pod in act 22.
        u->act = 20;
        podStep(u, context, nullptr);
        u->actTimer = 90;
        break;
    case 100:
        // A plain assignment: it also drops passageOpening, so sides that stand open will close.
        u->stateWord = passagePodRun;
        unitSetAct(u, 101);
        break;
    case 101:
        break;
    default:
        return false;
    }
    return true;
}

// The pod's top: frame 1 while the pod runs, frames 0 and 1 while it idles.
bool podTopInit(vqFieldUnit* u, vqFieldContext*) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask = 0;
    return true;
}

bool podTopStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* pod = u->parent;
    if (!unitAlive(pod)) {
        unitRemove(u, context);
        return true;
    }
    // The run bit is tested first because act 10 of the pod sets it while passageIdle is still on.
    if (pod->stateWord & passagePodRun)
        unitAnimate(u, 0, 0, 1, 1, 0);
    else if (pod->stateWord & passageIdle)
        unitAnimate(u, 3, 0, 0, 2, 20);
    else
        unitAnimate(u, 0, 0, 0, 1, 0);
    return true;
}

// The pod's sides narrow to 6 pixels while it is open and widen back to the width they had at
// init (scratchWord), the width of their frame.
bool podSideInit(vqFieldUnit* u, vqFieldContext*) {
    u->unitFlags &= ~unitFlagActive;
    u->cellMask = 0;
    u->drawFlags |= unitDrawNoFacing;
    const vqFieldUnit* pod = u->parent;
    if (pod) {
        u->homeX = u->x - pod->x;
        u->homeY = u->y - pod->y;
    }
    if (vqFieldUnitPart* p = unitFirstPart(u)) {
        // The right side uses the frame after the left one's, and each param of the pod has its
        // own pair. From sheetX 408 and width 12, param 0 gives 408 and 420, param 1 gives 432 and
        // 444.
        if (u->direction != 0) p->sheetX = int16_t(p->sheetX + p->frameW);
        if (pod) p->sheetX = int16_t(p->sheetX + pod->param * 2 * p->frameW);
        p->offsetY = -8;
        u->scratchWord = p->frameW;
    }
    return true;
}

bool podSideStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* pod = u->parent;
    if (!unitAlive(pod)) {
        unitRemove(u, context);
        return true;
    }
    unitStickToParent(u);
    vqFieldUnitPart* p = unitFirstPart(u);
    if (!p) return true;
    // The offset moves one pixel for each change of width, toward the pod while narrowing and back
    // while widening. From 12 to 6 and back that is three steps each way, so offsetX ends where it
    // began.
    const float towardPod = u->direction != 0 ? -1.0f : 1.0f;
    const bool open = pod->stateWord & passageOpening;
    switch (u->act) {
    case 0:
        if (open) u->act = 1;
        break;
    case 1:
        if (p->frameW > 6) {
            p->frameW = int16_t(p->frameW - 2 < 6 ? 6 : p->frameW - 2);
            p->offsetX += towardPod;
        } else {
            u->act = 2;
        }
        break;
    case 2:
        // The opening bit is read only in acts 0 and 2. If it changes while a side is moving, the
        // side finishes that move first.
        if (!open) u->act = 3;
        break;
    case 3:
        if (p->frameW < u->scratchWord) {
            p->frameW = int16_t(p->frameW + 2 > u->scratchWord ? u->scratchWord : p->frameW + 2);
            p->offsetX -= towardPod;
        } else {
            u->act = 0;
        }
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBoardingPod, .init = podInit, .step = podStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBoardingPodTop, .init = podTopInit, .step = podTopStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourBoardingPodSide, .init = podSideInit, .step = podSideStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(boardingPodKinds,
              ZN_UNIT_KIND("npc-gen", 19, unitBehaviourBoardingPod, .sheet = areaFuWall, .frameX = 384,
                           .frameY = 224, .frameW = 24, .frameH = 32, .boxHalfW = 1, .boxHalfH = 4),
              ZN_UNIT_KIND("ext-gen", 263, unitBehaviourBoardingPodTop, .sheet = areaFuWall, .frameX = 504,
                           .frameY = 224, .frameW = 8, .frameH = 8),
              ZN_UNIT_KIND("ext-gen", 268, unitBehaviourBoardingPodSide, .sheet = areaFuWall, .frameX = 408,
                           .frameY = 224, .frameW = 12, .frameH = 32))
