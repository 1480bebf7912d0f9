#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourDefault),      ZN_BEHAVIOUR_NAME(unitBehaviourWrapWalker),
    ZN_BEHAVIOUR_NAME(unitBehaviourCrawlerEnemy), ZN_BEHAVIOUR_NAME(unitBehaviourCrawler),
    ZN_BEHAVIOUR_NAME(unitBehaviourBouncePad),    ZN_BEHAVIOUR_NAME(unitBehaviourPassThrough),
    ZN_BEHAVIOUR_NAME(unitBehaviourCarrierPart),  ZN_BEHAVIOUR_NAME(unitBehaviourBlinkingColumn),
};
} // namespace

const vqBehaviourFolder genericUnitBehaviours = {"generic", names, int32_t(sizeof names / sizeof names[0])};
