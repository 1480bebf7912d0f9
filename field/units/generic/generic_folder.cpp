/*
 * Gathers this folder's unit-kind lists under one name; the count follows the array, so a new list
 * needs only its entry there.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList behaviourDefaultKinds, walkersAndPadsKinds;

namespace {
const vqUnitKindList* const files[] = {&behaviourDefaultKinds, &walkersAndPadsKinds};
} // namespace

const vqBehaviourFolder genericUnitBehaviours = {"generic", files, int32_t(sizeof files / sizeof files[0])};
