#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourFloatPlatform),   ZN_BEHAVIOUR_NAME(unitBehaviourSwingLiftV),
    ZN_BEHAVIOUR_NAME(unitBehaviourSwingLiftH),      ZN_BEHAVIOUR_NAME(unitBehaviourMovingPillar),
    ZN_BEHAVIOUR_NAME(unitBehaviourLiftHazardPart),  ZN_BEHAVIOUR_NAME(unitBehaviourSinkingPlatform),
    ZN_BEHAVIOUR_NAME(unitBehaviourCyclingPlatform), ZN_BEHAVIOUR_NAME(unitBehaviourRailLiftV),
    ZN_BEHAVIOUR_NAME(unitBehaviourRailLiftH),       ZN_BEHAVIOUR_NAME(unitBehaviourGondola),
    ZN_BEHAVIOUR_NAME(unitBehaviourGondolaPart),
};
} // namespace

const vqBehaviourFolder platformBehaviours = {"platforms", names, int32_t(sizeof names / sizeof names[0])};
