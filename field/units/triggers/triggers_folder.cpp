#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourEventTrigger),  ZN_BEHAVIOUR_NAME(unitBehaviourSpanTrigger),
    ZN_BEHAVIOUR_NAME(unitBehaviourToL2),          ZN_BEHAVIOUR_NAME(unitBehaviourToR2),
    ZN_BEHAVIOUR_NAME(unitBehaviourToU2),          ZN_BEHAVIOUR_NAME(unitBehaviourToD2),
    ZN_BEHAVIOUR_NAME(unitBehaviourInteractPoint), ZN_BEHAVIOUR_NAME(unitBehaviourFloorInteractPoint),
    ZN_BEHAVIOUR_NAME(unitBehaviourSecret),        ZN_BEHAVIOUR_NAME(unitBehaviourBried),
    ZN_BEHAVIOUR_NAME(unitBehaviourSavePoint),     ZN_BEHAVIOUR_NAME(unitBehaviourPosMarker),
    ZN_BEHAVIOUR_NAME(unitBehaviourTimerEvent),    ZN_BEHAVIOUR_NAME(unitBehaviourEnemyCountEvent),
    ZN_BEHAVIOUR_NAME(unitBehaviourDotsComplete),  ZN_BEHAVIOUR_NAME(unitBehaviourDebugLink),
    ZN_BEHAVIOUR_NAME(unitBehaviourDebugPoint),
};
} // namespace

const vqBehaviourFolder triggerBehaviours = {"triggers", names, int32_t(sizeof names / sizeof names[0])};
