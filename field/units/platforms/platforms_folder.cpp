/*
 * Gathers the platform kind lists into one named folder, with the count taken from the array.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList gondolaKinds, platformsKinds, railLiftsKinds;

namespace {
const vqUnitKindList* const files[] = {&gondolaKinds, &platformsKinds, &railLiftsKinds};
} // namespace

const vqBehaviourFolder platformBehaviours = {"platforms", files, int32_t(sizeof files / sizeof files[0])};
