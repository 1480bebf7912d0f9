/*
 * Gathers the drift and particle kind lists into one behaviour folder, counting them with sizeof.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList driftKinds, particlesKinds;

namespace {
const vqUnitKindList* const files[] = {&driftKinds, &particlesKinds};
} // namespace

const vqBehaviourFolder particleBehaviours = {"particles", files, int32_t(sizeof files / sizeof files[0])};
