/*
 * Turns byte angles into unit vectors, reads the random sources through the context with 0 as the
 * fallback, and places a particle by its parent's pose.
 */
#include "field/units/particles/particle_steps.h"

#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/unit.h"

#include <cmath>

void byteAngleVector(int32_t angle, float& cx, float& cy) {
    // The mask wraps the angle, so -64 points the same way as 192.
    const double a = double(angle & 0xff) * 6.283185307179586 / 256.0;
    cx = float(std::cos(a));
    cy = float(std::sin(a));
}

int32_t particleGameRandom(vqFieldContext* context, int32_t n) {
    return context && context->outside && n > 0 ? context->outside->gameRand().next(n) : 0;
}

int32_t particleRuntimeRandom(vqFieldContext* context) {
    return context && context->outside ? context->outside->runtimeRand() : 0;
}

void particleAttachToPose(vqFieldUnit* particle, const vqFieldUnit* parent) {
    static const float offsets[5][2] = {{-16, 6}, {-16, -12}, {-6, -18}, {-10, 16}, {2, 18}};
    particle->pose = parent->pose;
    const int32_t pose = parent->pose < 5 ? parent->pose : 0;
    // Only x is mirrored: pose 0 sits 16 left of the parent, or 16 right when direction is set.
    const float s = parent->direction != 0 ? -1.0f : 1.0f;
    particle->x = parent->x + offsets[pose][0] * s;
    particle->y = parent->y + offsets[pose][1];
}
