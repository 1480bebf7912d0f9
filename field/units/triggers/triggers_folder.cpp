/*
 * Gathers the trigger unit kind lists into one constant folder entry, whose count is taken from
 * the size of the array.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList eventCountersKinds, eventTriggersKinds, roomEdgeLinesKinds, savePointKinds;

namespace {
const vqUnitKindList* const files[] = {&eventCountersKinds, &eventTriggersKinds, &roomEdgeLinesKinds,
                                       &savePointKinds};
} // namespace

const vqBehaviourFolder triggerBehaviours = {"triggers", files, int32_t(sizeof files / sizeof files[0])};
