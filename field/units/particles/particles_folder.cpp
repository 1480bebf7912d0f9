#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(particleBehaviourAnimate),       ZN_BEHAVIOUR_NAME(particleBehaviourLargeAnim),
    ZN_BEHAVIOUR_NAME(particleBehaviourSparkEmitter),  ZN_BEHAVIOUR_NAME(particleBehaviourStreak),
    ZN_BEHAVIOUR_NAME(particleBehaviourParentEffect),  ZN_BEHAVIOUR_NAME(particleBehaviourAttentionMark),
    ZN_BEHAVIOUR_NAME(particleBehaviourSpiral),        ZN_BEHAVIOUR_NAME(particleBehaviourSpiralTrail),
    ZN_BEHAVIOUR_NAME(particleBehaviourSlowingSpark),  ZN_BEHAVIOUR_NAME(particleBehaviourDrift),
    ZN_BEHAVIOUR_NAME(particleBehaviourFallingPuff),   ZN_BEHAVIOUR_NAME(particleBehaviourSlowingPuff),
    ZN_BEHAVIOUR_NAME(particleBehaviourPuffEmitter),   ZN_BEHAVIOUR_NAME(particleBehaviourChip),
    ZN_BEHAVIOUR_NAME(particleBehaviourFloatingSpeck), ZN_BEHAVIOUR_NAME(particleBehaviourScatter),
    ZN_BEHAVIOUR_NAME(particleBehaviourPoseAttached),
};
} // namespace

const vqBehaviourFolder particleBehaviours = {"particles", names, int32_t(sizeof names / sizeof names[0])};
