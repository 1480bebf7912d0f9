#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourTileLine),    ZN_BEHAVIOUR_NAME(unitBehaviourCellEater),
    ZN_BEHAVIOUR_NAME(unitBehaviourChainBlock),  ZN_BEHAVIOUR_NAME(unitBehaviourMapLayerSwitch),
    ZN_BEHAVIOUR_NAME(unitBehaviourRisingBlock),
};
} // namespace

const vqBehaviourFolder mapEditBehaviours = {"mapedit", names, int32_t(sizeof names / sizeof names[0])};
