#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourGoal),           ZN_BEHAVIOUR_NAME(unitBehaviourGate),
    ZN_BEHAVIOUR_NAME(unitBehaviourGoalGatePart),   ZN_BEHAVIOUR_NAME(unitBehaviourDoor),
    ZN_BEHAVIOUR_NAME(unitBehaviourRetype),         ZN_BEHAVIOUR_NAME(unitBehaviourBoardingPod),
    ZN_BEHAVIOUR_NAME(unitBehaviourBoardingPodTop), ZN_BEHAVIOUR_NAME(unitBehaviourBoardingPodSide),
};
} // namespace

const vqBehaviourFolder passageBehaviours = {"passages", names, int32_t(sizeof names / sizeof names[0])};
