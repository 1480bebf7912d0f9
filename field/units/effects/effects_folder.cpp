#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourHealPickup),     ZN_BEHAVIOUR_NAME(unitBehaviourPickup),
    ZN_BEHAVIOUR_NAME(unitBehaviourDrip),           ZN_BEHAVIOUR_NAME(unitBehaviourDebris),
    ZN_BEHAVIOUR_NAME(unitBehaviourAngledFragment), ZN_BEHAVIOUR_NAME(unitBehaviourBubble),
    ZN_BEHAVIOUR_NAME(unitBehaviourSnowset),        ZN_BEHAVIOUR_NAME(unitBehaviourCoverDissolver),
};
} // namespace

const vqBehaviourFolder effectBehaviours = {"effects", names, int32_t(sizeof names / sizeof names[0])};
