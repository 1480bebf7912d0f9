/*
 * Gathers the room effects' unit kinds into one folder entry, with its count taken from the array.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList roomEffectsKinds;

namespace {
const vqUnitKindList* const files[] = {&roomEffectsKinds};
} // namespace

const vqBehaviourFolder effectBehaviours = {"effects", files, int32_t(sizeof files / sizeof files[0])};
