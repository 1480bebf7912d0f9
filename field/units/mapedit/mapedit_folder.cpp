/*
 * Gathers the unit kinds of mapUnitsKinds into one folder entry named mapedit.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList mapUnitsKinds;

namespace {
const vqUnitKindList* const files[] = {&mapUnitsKinds};
} // namespace

const vqBehaviourFolder mapEditBehaviours = {"mapedit", files, int32_t(sizeof files / sizeof files[0])};
