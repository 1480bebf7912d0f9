/*
 * Offers the edition's unit kinds as one behaviour folder, counting its lists by sizeof.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList editionUnitsKinds;

namespace {
const vqUnitKindList* const files[] = {&editionUnitsKinds};
} // namespace

const vqBehaviourFolder editionBehaviours = {"edition", files, int32_t(sizeof files / sizeof files[0])};
