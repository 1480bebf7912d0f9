// Drifting snow (ptc 1), made by a snow setter: param p gives the size class p / 10 (its sheet)
// and the mode p % 10 (0 blown sideways, 1 and 2 falling, 3 rising); it starts at a random point
// of the view, re-enters on the opposite side when it leaves it, and jitters across its motion.
#include "field/units/behaviours.h"
#include "field/units/field_context.h"
#include "field/units/particles/particle_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"

#include <cmath>

namespace {

constexpr int32_t largeSheet = 19;
constexpr uint8_t driftUndefined = 99; // modes 4 to 9: removed at the first step

vqViewRect viewOf(vqFieldContext* context) {
    return context && context->view ? context->view->viewRect() : vqViewRect{0, 0, 320, 240};
}

bool driftInit(vqFieldUnit* u, vqFieldContext* context) {
    const int32_t sizeClass = u->param / 10, mode = u->param % 10;
    u->sheet = uint8_t(sizeClass == 0 ? largeSheet : sizeClass == 1 ? 2 : 1);
    const bool large = u->sheet == largeSheet;
    if (mode > 3) {
        u->act = driftUndefined;
        return true;
    }
    u->counter = uint8_t(particleGameRandom(context, 2)); // the slow variant
    const vqViewRect v = viewOf(context);
    u->x = v.left + float(particleGameRandom(context, int32_t(v.width)));
    u->y = v.top + float(particleGameRandom(context, int32_t(v.height)));
    int32_t angle = 64;
    float speed = 0;
    if (mode == 0) {
        angle = u->direction != 0 ? 6 + particleGameRandom(context, 8) : 114 + particleGameRandom(context, 8);
        speed = large ? 12 : 6;
    } else {
        u->drawFlags |= unitDrawNoFacing;
        u->scratchByte = 2;
        speed = mode == 1 ? (large ? 4 : 2) : (large ? 2 : 1);
        if (mode == 3) angle = 192;
    }
    float cx = 0, cy = 0;
    byteAngleVector(angle, cx, cy);
    u->vx = speed * cx;
    u->vy = speed * cy;
    return true;
}

// Past the view's side it moves toward, it comes back in beyond the opposite side.
void reenter(vqFieldUnit* u, vqFieldContext* context) {
    const vqViewRect v = viewOf(context);
    // The shift is drawn only for a re-entry: a flake inside the view takes no random number.
    const auto shift = [&] { return float(particleGameRandom(context, 32)); };
    bool moved = true;
    if (u->vx > 0 && u->x > v.right())
        u->x = v.left - shift();
    else if (u->vx < 0 && u->x < v.left)
        u->x = v.right() + shift();
    else if (u->vy > 0 && u->y > v.bottom())
        u->y = v.top - shift();
    else if (u->vy < 0 && u->y < v.top)
        u->y = v.bottom() + shift();
    else
        moved = false;
    if (moved) u->drawFlags &= ~unitDrawHidden;
}

bool driftStep(vqFieldUnit* u, vqFieldContext* context, const vqInput*) {
    if (u->act == driftUndefined) {
        unitRemove(u, context);
        return true;
    }
    reenter(u, context);
    const bool large = u->sheet == largeSheet;
    const float jitter =
        large ? float(particleGameRandom(context, 4) - 2) : float(particleGameRandom(context, 2) - 1);
    if (std::fabs(u->vx) >= std::fabs(u->vy))
        u->y += jitter;
    else
        u->x += jitter;
    const float f = u->counter ? 0.8f : 1.0f;
    u->x += u->vx * f;
    u->y += u->vy * f;
    if (u->parts && u->partCapacity > 0) {
        u->parts[0].column = u->scratchByte;
        u->parts[0].row = u->counter;
    }
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(particleBehaviourDrift, .init = driftInit, .step = driftStep,
                           .pushOut = unitPushOutNoEffect)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(driftKinds, ZN_UNIT_KIND("ptc-gen", 1, particleBehaviourDrift, .sheet = areaMap0, .frameY = 112,
                                       .frameW = 8, .frameH = 8))
