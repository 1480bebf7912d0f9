// The particles: hit sparks, puffs, chips, spirals, the attention mark above talk targets,
// drifting snow, floating specks and effects held at the player's pose.
#include "field/units/behaviours.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/outside.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/toolkit.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>

namespace {

// Type ids from the "ptc-gen" rows at the end; they have to change together with those rows, since
// the emitters queue their puffs by these numbers.
constexpr int32_t particleSlowingPuff = 14;
constexpr int32_t particleSmallPuff = 21;

// Picks the cell of the first part; without a part the call has no effect, so steps can call it
// unchecked.
void show(vqFieldUnit* u, int32_t column, int32_t row) {
    if (vqFieldUnitPart* p = unitFirstPart(u)) {
        p->column = uint8_t(column);
        p->row = uint8_t(row);
    }
}

void setHidden(vqFieldUnit* u, bool hidden) {
    if (hidden)
        u->drawFlags |= unitDrawHidden;
    else
        u->drawFlags &= ~unitDrawHidden;
}

// Removes the unit once its life in steps (actTimer) passes `steps`; true when removed.
bool agedOut(vqFieldUnit* u, vqFieldContext* context, int32_t steps) {
    // The count goes up before the test, so with 120 steps and a timer from 0 the removal falls on
    // call 121. Callers must return at once on true, and they also read actTimer afterwards as the
    // number of the current step, 1 on the first.
    if (++u->actTimer <= steps) return false;
    unitRemove(u, context);
    return true;
}

// The other fields are read only once unitAlive has accepted the parent. Callers test for a null
// parent themselves first, because an effect without a parent is a valid case that must go on
// running.
bool parentGone(const vqFieldUnit* parent) {
    return !unitAlive(parent) || (parent->lifeState & unitLifeContactOff) || parent->act >= unitActDying;
}

// Animated rows (ptc 0, 2, 9 .. 12, 21, 24, 26 .. 29): column = param, the row's life frames of
// its value's wait.
bool animateInit(vqFieldUnit* u, vqFieldContext*) {
    // The column is set here as well as in the step, so the right column is already in place
    // before the first step runs.
    if (vqFieldUnitPart* p = unitFirstPart(u)) {
        p->frame = 0;
        p->column = u->param;
    }
    return true;
}

bool animateStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Worked out anew on each step, so the unit shows again when it comes back into view. The
    // animation below runs while hidden too, so a unit off the screen still reaches its end and is
    // removed.
    setHidden(u, isUnitOffScreen(u, context, 0, 0));
    // life and value are not health or worth here but the frame count and the wait from the kind's
    // row: type 0 has life 3 and value 2, three frames with a wait of 2.
    unitAnimateThenRemove(u, context, u->param, 0, u->life, u->value);
    return true;
}

// Large animation (ptc 25): columns 0..5, four steps each.
bool largeAnimStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // With both counters from 0, the column moves on at steps 4, 8, 12 and so on. The sixth move
    // comes at step 24, where the unit is removed and returns before a column 6 could be shown.
    if (++u->actTimer > 3) {
        u->actTimer = 0;
        if (++u->counter >= 6) {
            unitRemove(u, context);
            return true;
        }
    }
    show(u, u->counter, 0);
    return true;
}

// Spark emitter (ptc 4): a sparkle within 24 pixels every sixth of its 13 steps.
bool sparkEmitterInit(vqFieldUnit* u, vqFieldContext*) {
    // The emitter itself is not drawn; what is seen are the sparkles it queues.
    u->drawFlags |= unitDrawHidden;
    // The full width of the scatter, halved in the step to centre it. It must not be 0, since the
    // step takes a remainder by it.
    u->scratchWord = 48;
    u->actTimer = 13;
    return true;
}

bool sparkEmitterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // From 13 the timer reads 12 on the first step, so sparkles are queued at 12, 6 and 0, which
    // are steps 1, 7 and 13. The removal test has to stay last, or the one at 0 would be lost.
    --u->actTimer;
    if (u->actTimer % 6 == 0 && context && context->spawnQueue) {
        // A value of 0..47 less 24 gives -24..23. The runtime generator is used so that these
        // offsets take nothing from the game generator; without an outside both offsets are -24.
        const float dx = float(particleRuntimeRandom(context) % u->scratchWord - u->scratchWord / 2);
        const float dy = float(particleRuntimeRandom(context) % u->scratchWord - u->scratchWord / 2);
        context->spawnQueue->pushSparkle(u->x + dx, u->y + dy, u->param);
    }
    if (u->actTimer < 1) unitRemove(u, context);
    return true;
}

// Streak (ptc 5): under its parent's feet, five frames of three steps.
bool streakInit(vqFieldUnit* u, vqFieldContext*) {
    vqFieldUnitPart* p = unitFirstPart(u);
    if (p && u->param != 0) {
        // The sheet position moves on by the old width, so this has to come before the doubling. A
        // part of 16 by 4 becomes 32 by 8, cut from 16 further right.
        p->sheetX = int16_t(p->sheetX + p->frameW);
        p->frameW = int16_t(p->frameW * 2);
        p->frameH = int16_t(p->frameH * 2);
    }
    // Puts the lower edge of the part at the parent's lower edge, so it needs the final height:
    // the centre is 2 above that edge for a height of 4, and 4 above for a height of 8. Without a
    // living parent the unit stays where it was made.
    if (const vqFieldUnit* parent = u->parent; unitAlive(parent)) {
        u->x = parent->x;
        u->y = parent->y + parent->mapHalfH - (p ? float(p->frameH) / 2 : 0);
    }
    return true;
}

bool streakStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    unitAnimateThenRemove(u, context, 0, 0, 5, 2);
    return true;
}

// Parent effect (ptc 6): rises a little over its parent and goes after 50 steps; param 1 the
// longer rise of act 10.
bool parentEffectInit(vqFieldUnit* u, vqFieldContext* context) {
    // Keeps the starting distance from the parent as home, so that the effect follows a moving
    // parent while the rise is applied to homeY alone.
    if (const vqFieldUnit* parent = u->parent) {
        u->homeX = u->x - parent->x;
        u->homeY = u->y - parent->y;
    }
    // Param 0 sounds here at once; param 1 sounds on its first step instead, in the branch of act
    // 10.
    if (u->param == 0) unitMarkSound(context, seDlgExclam);
    if (u->param == 1) u->act = 10;
    return true;
}

// Home has two meanings: an offset when there is a parent, a point in the map when there is none.
// Changes to homeY therefore lift the effect in both cases. The jitter is applied only without a
// parent.
void sitAtParentOrHome(vqFieldUnit* u, float jitter) {
    if (const vqFieldUnit* parent = u->parent) {
        u->x = parent->x + u->homeX;
        u->y = parent->y + u->homeY;
    } else {
        u->x = u->homeX + jitter;
        u->y = u->homeY;
    }
}

bool parentEffectStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // A parent that has gone ends the effect, while a null parent does not: then it plays out at
    // its home point.
    if (u->parent && parentGone(u->parent)) {
        unitRemove(u, context);
        return true;
    }
    const int32_t n = ++u->actStep;
    if (u->act == 10) {
        if (n == 1) unitMarkSound(context, seDlgQuest);
        // Five steps of 4 up and four of 1 down: 20 up, then settling at 16 above the start. The
        // rows follow the same bounds, row 0 to step 5, row 1 to step 9, row 2 after that, and the
        // removal comes at step 70.
        if (n <= 5)
            u->homeY -= 4;
        else if (n <= 9)
            u->homeY += 1;
        show(u, 1, n <= 5 ? 0 : n <= 9 ? 1 : 2);
        sitAtParentOrHome(u, 0);
        if (n > 69) unitRemove(u, context);
        return true;
    }
    if (n <= 5) u->homeY -= 4;
    // The sign flips every two steps: -1 at step 1, +1 at 2 and 3, -1 at 4 and 5. From step 29 the
    // mark is still, and step 51 removes it.
    sitAtParentOrHome(u, n < 29 ? ((n / 2) % 2 ? 1.0f : -1.0f) : 0.0f);
    show(u, 0, 0);
    if (n > 50) unitRemove(u, context);
    return true;
}

// Attention mark (ptc 30): over a talk target until its event has ended.
bool attentionStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* parent = u->parent;
    // The mark needs its parent's started bit to stay set, and goes on the first step that finds
    // it clear. Without a parent this test is passed over and the step limit below ends it.
    if (parent && (parentGone(parent) || !(parent->interaction & unitInteractStarted))) {
        unitRemove(u, context);
        return true;
    }
    if (u->act == 0) {
        const int32_t n = ++u->actStep;
        // Rises 20 and settles back by 4, as the parent effect's act 10 does. The limit holds with
        // a parent as well, so a mark in act 0 goes at step 70 even if the event is still running.
        if (n <= 5)
            u->homeY -= 4;
        else if (n <= 9)
            u->homeY += 1;
        if (n > 69) {
            unitRemove(u, context);
            return true;
        }
    }
    // One queued without a parent (an atten unit's act) rises from the place it was queued at: it
    // would stay on the talker's head otherwise.
    if (parent)
        unitStickToParent(u);
    else
        u->y = u->homeY;
    unitResetAnimation(u);
    show(u, 0, 0);
    return true;
}

// Spiral (ptc 7) and spiral trail (ptc 17): outward from home at a growing radius.
bool spiralInit(vqFieldUnit* u, vqFieldContext*) {
    // scratchF is the radius and auxSpeed the angle in radians, not a speed. The param is a byte
    // angle: 64 gives a quarter turn, about 1.57.
    u->scratchF = 16;
    u->auxSpeed = float(u->param) * 6.2831853f / 256;
    return true;
}

// The place is worked out from home each time and not added to the last one, so homeX and homeY
// must hold the centre and stay unchanged during the spiral.
void spiralMove(vqFieldUnit* u, float grow, float turn) {
    u->scratchF += grow;
    u->auxSpeed += turn;
    u->x = u->homeX + u->scratchF * std::cos(u->auxSpeed);
    u->y = u->homeY + u->scratchF * std::sin(u->auxSpeed);
}

bool spiralStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (agedOut(u, context, 120)) return true;
    spiralMove(u, 8, 0.1f);
    const int32_t n = u->actTimer;
    // Row 0 lasts for steps 1 to 3, then rows 1 to 5 take seven steps each: step 4 gives frame 0
    // and row 1, step 38 frame 4 and row 5. Step 39 gives frame 5 and removes the unit, well
    // before the limit of 120. The first three steps need their own case, as (n - 4) / 7 is 0 for
    // them too and would show row 1.
    const int32_t frame = n <= 3 ? 0 : (n - 4) / 7;
    if (frame >= 5) {
        unitRemove(u, context);
        return true;
    }
    show(u, 0, n <= 3 ? 0 : frame + 1);
    return true;
}

bool spiralTrailInit(vqFieldUnit* u, vqFieldContext* context) {
    // The trail's centre unit is hidden; its path is seen through the puffs it leaves.
    u->drawFlags |= unitDrawHidden | unitDrawNoFacing;
    return spiralInit(u, context);
}

bool spiralTrailStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (agedOut(u, context, 120)) return true;
    spiralMove(u, 2, 0.125f);
    // One puff on each of the first 60 steps, then on even steps up to 120: 60 and 30, 90 in all.
    // The thinning matches the growing radius, which ends at 16 + 2 * 120 = 256.
    if (u->actTimer <= 60 || u->actTimer % 2 == 0) {
        // Offsets of -16..15 from the game generator. Adding, dropping or reordering a draw here
        // changes the values that later users of that generator get.
        const float dx = float(particleGameRandom(context, 32) - 16);
        const float dy = float(particleGameRandom(context, 32) - 16);
        unitQueueParticle(context, particleSmallPuff, u->x + dx, u->y + dy);
    }
    return true;
}

// Slowing spark (ptc 8), falling puff (ptc 3), slowing puff (ptc 14).
bool slowingSparkInit(vqFieldUnit* u, vqFieldContext*) {
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    // Speed 2 along the param's angle. The param must keep that angle, because slowDown reads it
    // again on each step.
    u->vx = 2 * cx;
    u->vy = 2 * cy;
    return true;
}

// Takes the same amount off along the angle the unit was thrown at, then moves it. Nothing stops
// it at zero: a speed of 2 slowed by 0.06 would turn back after 33 steps, so a caller's life or
// act has to end before that.
void slowDown(vqFieldUnit* u, float by) {
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx -= by * cx;
    u->vy -= by * cy;
    u->x += u->vx;
    u->y += u->vy;
}

bool slowingSparkStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    slowDown(u, 0.06f);
    unitAnimateThenRemove(u, context, 0, 0, 6, 2);
    return true;
}

bool fallingPuffStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Speed is raised before the move, so from rest the first step falls 0.1, the second 0.2. The
    // x position is left alone.
    u->vy += 0.1f;
    u->y += u->vy;
    unitAnimateThenRemove(u, context, 0, 0, 4, 8);
    return true;
}

bool slowingPuffInit(vqFieldUnit* u, vqFieldContext* context) {
    // Replaces the requested param with a random angle of 184..199, close to straight up at 192.
    // It is stored in param, not in a local, because slowDown needs the same angle later.
    u->param = uint8_t(184 + particleGameRandom(context, 16));
    // Speeds 4 to 9; without a game generator it is 4, at angle 184.
    const float speed = float(4 + particleGameRandom(context, 6));
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx = speed * cx;
    u->vy = speed * cy;
    return true;
}

bool slowingPuffStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    slowDown(u, 0.06f);
    // The first nine steps leave the animation waiting, so the puff travels some way before it
    // begins to change and then ends with the last frame.
    if (++u->actTimer >= 10) unitAnimateThenRemove(u, context, 0, 0, 3, 6);
    return true;
}

// Puff emitter (ptc 15): a slowing puff every other step for 39 steps.
bool puffEmitterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    // Puffs come on odd steps, 1 to 39, so 20 in all; step 40 queues none and removes the emitter.
    if (++u->actStep % 2 == 1) unitQueueParticle(context, particleSlowingPuff, u->x, u->y);
    unitHideUnlessDebug(u, context, 0);
    if (u->actStep > 39) unitRemove(u, context);
    return true;
}

// Chip (ptc 18): thrown off its parent, falling.
bool chipInit(vqFieldUnit* u, vqFieldContext*) {
    u->vx = u->vy = 0;
    if (const vqFieldUnit* parent = u->parent) {
        u->vx = parent->vx / 2;
        // The absolute value throws the chip upward whether the parent rises or falls: a parent vy
        // of 5 or of -5 gives 0.8 * -2 - 1 = -2.6. The push along the param's angle is added
        // afterwards, and is all there is without a parent.
        u->vy = 0.8f * (-0.4f * std::fabs(parent->vy)) - 1;
    }
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx += 2.5f * cx;
    u->vy += 2.5f * cy;
    return true;
}

bool chipStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnitPart* p = unitFirstPart(u);
    // Without a collision layer the bottom counts as 0, so a chip further below that than its own
    // height goes at once.
    const float mapBottom = context && context->collisionLayer ? context->collisionLayer->pixelHeight() : 0;
    // The height is taken off so that the chip is fully past the lower edge before it is removed;
    // the animation may end it earlier.
    if (u->y - (p ? float(p->frameH) : 0) > mapBottom) {
        unitRemove(u, context);
        return true;
    }
    u->vy += 0.2f;
    u->x += u->vx;
    u->y += u->vy;
    unitAnimateThenRemove(u, context, 0, 0, 5, 10);
    return true;
}

// Floating speck (ptc 20): drifts, then fades out over three acts of 60 steps.
bool speckInit(vqFieldUnit* u, vqFieldContext* context) {
    // Sideways -0.5..0.49 and vertically half of that, so specks drift mostly across. The wait of
    // 60..179 steps keeps specks made together from ending together.
    u->vx = float(particleGameRandom(context, 100) - 50) / 100;
    u->vy = float(particleGameRandom(context, 100) - 50) / 200;
    u->actTimer = int16_t(particleGameRandom(context, 120) + 60);
    return true;
}

bool speckStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    u->x += u->vx;
    u->y += u->vy;
    if (u->act == 0) {
        // The wait of act 0 and three acts of 60 give a life of 240 to 359 steps. The timer has to
        // be set again at each change of act, or the next act would end on its first step.
        if (--u->actTimer <= 0) {
            u->act = 1;
            u->actTimer = 60;
        }
        return true;
    }
    setHidden(u, u->actTimer % 4 < 4 - u->act);
    if (--u->actTimer <= 0) {
        if (u->act >= 3) {
            unitRemove(u, context);
            return true;
        }
        ++u->act;
        u->actTimer = 60;
    }
    return true;
}

// Scatter (ptc 13, 22): slows for 40 steps, then blinks out at constant speed until step 80.
bool scatterInit(vqFieldUnit* u, vqFieldContext* context) {
    u->drawFlags |= unitDrawNoFacing;
    // Speeds 1.0 to 1.4 in steps of 0.1, low enough to vary the spread without breaking the
    // slowing below.
    const float speed = 1.0f + float(particleGameRandom(context, 5)) / 10;
    float cx = 0, cy = 0;
    byteAngleVector(u->param, cx, cy);
    u->vx = speed * cx;
    u->vy = speed * cy;
    // The direction serves as a number of cells here: 0 keeps the sheet position, 1 moves it one
    // frame width to the right.
    if (vqFieldUnitPart* p = unitFirstPart(u)) p->sheetX = int16_t(p->sheetX + p->frameW * u->direction);
    return true;
}

bool scatterStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (agedOut(u, context, 80)) return true;
    if (u->act == 0) {
        // Forty steps take 0.02 * 40 = 0.8 off, so a speed of 1.0 ends at 0.2 and 1.4 at 0.6. Act
        // 1 then keeps that speed; slowing on to step 80 would turn the unit back.
        slowDown(u, 0.02f);
        unitAnimate(u, 3, 0, 0, 2, 2);
        if (u->actTimer >= 40) u->act = 1;
    } else {
        u->x += u->vx;
        u->y += u->vy;
        // Five steps shown and five hidden in turn: remainders 0 to 4 show, 5 to 9 hide, so the
        // first gap is at steps 45 to 49.
        setHidden(u, u->actTimer % 10 > 4);
    }
    return true;
}

// Pose-attached effect (ptc 23): held at the player's pose while its state bit lasts.
bool poseInit(vqFieldUnit* u, vqFieldContext* context) {
    const vqFieldUnit* parent = u->parent;
    // The parent's pose and direction are read below, so a unit without a living parent is removed
    // before anything else is set up.
    if (!unitAlive(parent)) {
        unitRemove(u, context);
        return true;
    }
    u->drawFlags |= unitDrawNoFacing;
    u->direction = parent->direction;
    // This also copies the parent's pose into the unit, so it has to come before u->pose picks the
    // cell below.
    particleAttachToPose(u, parent);
    const bool right = parent->direction != 0;
    static const int8_t columns[5][2] = {{0, 1}, {0, 1}, {2, 2}, {2, 3}, {3, 3}};
    static const int8_t rows[5] = {0, 4, 0, 4, 0};
    // The same fallback to pose 0 as in particleAttachToPose, so place and cell agree. Pose 3 with
    // direction set gives column 3, row 4; with direction 0, column 2, row 4.
    const int32_t pose = u->pose < 5 ? u->pose : 0;
    unitShiftSprite(u, columns[pose][right ? 1 : 0], rows[pose]);
    unitMarkSound(context, seInhale);
    return true;
}

bool poseStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* parent = u->parent;
    // The parent has to be found alive before its state is read. As soon as the bit is clear the
    // effect goes, whatever frame it is on.
    if (!unitAlive(parent) || !(parent->playerState[0] & playerStatePoseEffect)) {
        unitRemove(u, context);
        return true;
    }
    // Place is taken from the parent again on each step, so the effect follows its moves, turns
    // and changes of pose. The sheet shift chosen at the start is not made again here.
    particleAttachToPose(u, parent);
    unitAnimateThenRemoveRow0(u, context, 4, 2);
    return true;
}

} // namespace

// The drift of snow is in drift.cpp.
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourAnimate, .init = animateInit, .step = animateStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourLargeAnim, .init = unitHandledNoEffect, .step = largeAnimStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourSparkEmitter, .init = sparkEmitterInit, .step = sparkEmitterStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourStreak, .init = streakInit, .step = streakStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourParentEffect, .init = parentEffectInit, .step = parentEffectStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourAttentionMark, .init = unitHandledNoEffect, .step = attentionStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourSpiral, .init = spiralInit, .step = spiralStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourSpiralTrail, .init = spiralTrailInit, .step = spiralTrailStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourSlowingSpark, .init = slowingSparkInit, .step = slowingSparkStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourFallingPuff, .init = unitHandledNoEffect, .step = fallingPuffStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourSlowingPuff, .init = slowingPuffInit, .step = slowingPuffStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourPuffEmitter, .init = unitHandledNoEffect, .step = puffEmitterStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourChip, .init = chipInit, .step = chipStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourFloatingSpeck, .init = speckInit, .step = speckStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourScatter, .init = scatterInit, .step = scatterStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourPoseAttached, .init = poseInit, .step = poseStep,
                           .pushOut = unitPushOutNoEffect)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(particlesKinds,
              ZN_UNIT_KIND("ptc-gen", 0, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameY = 192,
                           .frameW = 16, .frameH = 16, .life = 3, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 2, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 40,
                           .frameY = 192, .frameW = 16, .frameH = 16, .lock = 2, .life = 3, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 3, particleBehaviourFallingPuff, .sheet = areaFuSmoke, .frameX = 16,
                           .frameY = 192, .frameW = 12, .frameH = 12),
              ZN_UNIT_KIND("ptc-gen", 4, particleBehaviourSparkEmitter, .sheet = areaFuPtcl, .frameX = 104,
                           .frameW = 12, .frameH = 12, .life = 9, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 5, particleBehaviourStreak, .sheet = areaFuPtcl, .frameX = 16,
                           .frameY = 64, .frameW = 16, .frameH = 4),
              ZN_UNIT_KIND("ptc-gen", 6, particleBehaviourParentEffect, .sheet = areaFuPtcl, .frameX = 32,
                           .frameY = 136, .frameW = 16, .frameH = 16),
              ZN_UNIT_KIND("ptc-gen", 7, particleBehaviourSpiral, .sheet = areaFuSmoke, .frameX = 80,
                           .frameW = 32, .frameH = 32),
              ZN_UNIT_KIND("ptc-gen", 8, particleBehaviourSlowingSpark, .sheet = areaFuSmoke, .frameX = 56,
                           .frameY = 192, .frameW = 8, .frameH = 8, .lock = 1),
              ZN_UNIT_KIND("ptc-gen", 9, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 136,
                           .frameW = 16, .frameH = 16, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 10, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 112,
                           .frameW = 24, .frameH = 24, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 11, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 80,
                           .frameW = 32, .frameH = 32, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 12, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameW = 24,
                           .frameH = 24, .life = 4, .value = 3),
              ZN_UNIT_KIND("ptc-gen", 13, particleBehaviourScatter, .sheet = areaDialog, .frameX = 24,
                           .frameY = 192, .frameW = 12, .frameH = 12),
              ZN_UNIT_KIND("ptc-gen", 14, particleBehaviourSlowingPuff, .sheet = areaFuPtcl, .frameX = 224,
                           .frameY = 168, .frameW = 16, .frameH = 16),
              ZN_UNIT_KIND("ptc-gen", 15, particleBehaviourPuffEmitter, .sheet = areaFuPtcl, .frameX = 88,
                           .frameY = 32, .frameW = 12, .frameH = 12),
              ZN_UNIT_KIND("ptc-gen", 17, particleBehaviourSpiralTrail, .sheet = areaFuPtcl, .frameW = 8,
                           .frameH = 8, .lock = 2),
              ZN_UNIT_KIND("ptc-gen", 18, particleBehaviourChip, .sheet = areaFuPtcl, .frameX = 24,
                           .frameY = 88, .frameW = 4, .frameH = 4),
              ZN_UNIT_KIND("ptc-gen", 20, particleBehaviourFloatingSpeck, .sheet = areaFuPtcl, .frameY = 32,
                           .frameW = 4, .frameH = 4),
              ZN_UNIT_KIND("ptc-gen", 21, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 40,
                           .frameY = 192, .frameW = 16, .frameH = 16, .lock = 2, .life = 3, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 22, particleBehaviourScatter, .sheet = areaDialog, .frameY = 192,
                           .frameW = 12, .frameH = 12),
              ZN_UNIT_KIND("ptc-gen", 23, particleBehaviourPoseAttached, .sheet = areaFuPtcl, .frameX = 256,
                           .frameW = 16, .frameH = 16),
              ZN_UNIT_KIND("ptc-gen", 24, particleBehaviourAnimate, .sheet = areaMap0, .frameY = 160,
                           .frameW = 16, .frameH = 16, .life = 4, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 25, particleBehaviourLargeAnim, .sheet = areaFuPtcl, .frameY = 448,
                           .frameW = 64, .frameH = 72),
              ZN_UNIT_KIND("ptc-gen", 26, particleBehaviourAnimate, .sheet = areaFuPtcl, .frameX = 224,
                           .frameY = 80, .frameW = 16, .frameH = 16, .lock = 2, .life = 4, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 27, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 168,
                           .frameW = 32, .frameH = 32, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 28, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 200,
                           .frameW = 24, .frameH = 24, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 29, particleBehaviourAnimate, .sheet = areaFuSmoke, .frameX = 224,
                           .frameW = 16, .frameH = 16, .life = 6, .value = 2),
              ZN_UNIT_KIND("ptc-gen", 30, particleBehaviourAttentionMark, .sheet = areaNotify, .frameW = 16,
                           .frameH = 16))
