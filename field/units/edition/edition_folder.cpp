#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {ZN_BEHAVIOUR_NAME(unitBehaviourAtten),
                                 ZN_BEHAVIOUR_NAME(unitBehaviourBouncer),
                                 ZN_BEHAVIOUR_NAME(unitBehaviourHimawari)};
} // namespace

const vqBehaviourFolder editionBehaviours = {"edition", names, int32_t(sizeof names / sizeof names[0])};
