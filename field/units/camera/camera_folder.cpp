#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourCameraAnchor),  ZN_BEHAVIOUR_NAME(unitBehaviourCameraBoundary),
    ZN_BEHAVIOUR_NAME(unitBehaviourQuake),         ZN_BEHAVIOUR_NAME(unitBehaviourColorFilter),
    ZN_BEHAVIOUR_NAME(unitBehaviourParallaxStrip), ZN_BEHAVIOUR_NAME(unitBehaviourScreenEdgeSlider),
    ZN_BEHAVIOUR_NAME(unitBehaviourSparker),       ZN_BEHAVIOUR_NAME(unitBehaviourExplosionSpawner),
    ZN_BEHAVIOUR_NAME(unitBehaviourPuffBurst),     ZN_BEHAVIOUR_NAME(unitBehaviourRandRefill),
};
} // namespace

const vqBehaviourFolder cameraBehaviours = {"camera", names, int32_t(sizeof names / sizeof names[0])};
