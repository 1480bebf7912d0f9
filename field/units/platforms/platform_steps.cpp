/*
 * Moves a platform one step by turning, pulling, clamping and shifting it before the optional
 * carry and crush, and also rewrites unit flags and queues a hanging part as a child of its lift.
 */
#include "field/units/platforms/platform_steps.h"

#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/toolkit.h"
#include "field/units/unit.h"
#include "field/units/unit_list.h"

#include <algorithm>

void platformBob(vqFieldUnit* unit, vqFieldContext* context, bool vertical, float limit, bool carry,
                 bool crush) {
    float& v = vertical ? unit->vy : unit->vx;
    float& at = vertical ? unit->y : unit->x;
    const float home = vertical ? unit->homeY : unit->homeX;
    const uint32_t back = vertical ? contactTop : contactLeft,
                   ahead = vertical ? contactGround : contactRight;
    // Turns only when moving into the contact, so a platform already leaving the wall is not
    // flipped back into it.
    if ((v < 0 && (unit->contact & back)) || (v > 0 && (unit->contact & ahead))) v = -v;
    // Exactly at home counts as not below it, so -1.8 becomes -1.83 on the first step.
    v += at < home ? 0.03f : -0.03f;
    v = std::clamp(v, -limit, limit);
    at += v;
    if (carry) unitCarryPlayer(unit, context);
    if (crush) unitCheckCrush(unit, context);
    unitAnimate(unit, 0, 0, 0, 1, 0);
}

void platformSetFlags(vqFieldUnit* unit, uint16_t flags) {
    unit->unitFlags = uint16_t(flags | (unit->unitFlags & unitFlagActive));
}

bool platformRequestPart(vqFieldUnit* unit, vqFieldContext* context, int32_t typeId, float dx, float dy) {
    // Without a queue nothing is requested and the caller gets false.
    if (!context || !context->spawnQueue) return false;
    vqSpawnRequest request{};
    request.kind = unitKindNpc;
    request.typeId = static_cast<uint16_t>(typeId);
    request.x = unit->x + dx;
    request.y = unit->y + dy;
    request.direction = unit->direction;
    request.parent = unit;
    return context->spawnQueue->pushCopy(request);
}
