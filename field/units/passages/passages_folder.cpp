/*
 * Gathers the kind lists of the boarding pod and the gates into one named folder.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList boardingPodKinds, gatesKinds;

namespace {
const vqUnitKindList* const files[] = {&boardingPodKinds, &gatesKinds};
} // namespace

const vqBehaviourFolder passageBehaviours = {"passages", files, int32_t(sizeof files / sizeof files[0])};
