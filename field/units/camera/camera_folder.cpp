/*
 * Gathers the camera folder's kind lists under one name, counted from the array's size.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList cameraUnitsKinds, screenEffectsKinds;

namespace {
const vqUnitKindList* const files[] = {&cameraUnitsKinds, &screenEffectsKinds};
} // namespace

const vqBehaviourFolder cameraBehaviours = {"camera", files, int32_t(sizeof files / sizeof files[0])};
