#include "field/units/behaviours.h"
#include "field/units/unit_handlers.h"

namespace {
const vqBehaviourName names[] = {
    ZN_BEHAVIOUR_NAME(unitBehaviourStillEnemyFloor), ZN_BEHAVIOUR_NAME(unitBehaviourStillEnemy),
    ZN_BEHAVIOUR_NAME(unitBehaviourSolidEnemy),      ZN_BEHAVIOUR_NAME(unitBehaviourSpreadShooter),
    ZN_BEHAVIOUR_NAME(unitBehaviourCeilingShooter),  ZN_BEHAVIOUR_NAME(unitBehaviourWallTurnWalker),
    ZN_BEHAVIOUR_NAME(unitBehaviourTestCircle),      ZN_BEHAVIOUR_NAME(unitBehaviourDropperMount),
    ZN_BEHAVIOUR_NAME(unitBehaviourSolidBlocker),    ZN_BEHAVIOUR_NAME(unitBehaviourBurstingBlock),
    ZN_BEHAVIOUR_NAME(unitBehaviourFallingBlock),    ZN_BEHAVIOUR_NAME(unitBehaviourEnemyShot),
    ZN_BEHAVIOUR_NAME(unitBehaviourCeilingDropper),  ZN_BEHAVIOUR_NAME(unitBehaviourPopUpEnemy),
    ZN_BEHAVIOUR_NAME(unitBehaviourFallingCrusher),  ZN_BEHAVIOUR_NAME(unitBehaviourCrusherTopPart),
    ZN_BEHAVIOUR_NAME(unitBehaviourBulletShooter),   ZN_BEHAVIOUR_NAME(unitBehaviourFallOnPlayer),
    ZN_BEHAVIOUR_NAME(unitBehaviourShakeAndDrop),    ZN_BEHAVIOUR_NAME(unitBehaviourPeriodicFaller),
};
} // namespace

const vqBehaviourFolder enemyBehaviours = {"enemies", names, int32_t(sizeof names / sizeof names[0])};
