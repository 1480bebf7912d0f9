/*
 * Gathers the droppers and enemies kind lists into the one folder named "enemies", counting them
 * by sizeof.
 */
#include "field/units/unit_handlers.h"

extern const vqUnitKindList droppersKinds, enemiesKinds;

namespace {
const vqUnitKindList* const files[] = {&droppersKinds, &enemiesKinds};
} // namespace

const vqBehaviourFolder enemyBehaviours = {"enemies", files, int32_t(sizeof files / sizeof files[0])};
