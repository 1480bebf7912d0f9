#include "field/units/behaviours.h"

#include "engine/data/log.h"
#include "field/units/unit.h"

namespace {

bool placeholderMessage(const char* name, bool& logged, vqFieldUnit* unit, int message) {
    if (!logged) {
        logged = true;
        logPrintf("unit behaviour %s: placeholder", name);
    }
    // The player's own behaviour leaves its init to the default player initialisation.
    if (message == unitMsgInit) return unit->kind != unitKindMpc;
    return message == unitMsgStep;
}

} // namespace

#define ZN_PLACEHOLDER(name)                                                                                 \
    bool name(vqFieldUnit* unit, int message, void*, vqFieldContext*) {                                      \
        static bool logged = false;                                                                          \
        return placeholderMessage(#name, logged, unit, message);                                             \
    }

ZN_PLACEHOLDER(particleBehaviourAnimate)
ZN_PLACEHOLDER(particleBehaviourAttentionMark)
ZN_PLACEHOLDER(particleBehaviourChip)
ZN_PLACEHOLDER(particleBehaviourDrift)
ZN_PLACEHOLDER(particleBehaviourFallingPuff)
ZN_PLACEHOLDER(particleBehaviourFloatingSpeck)
ZN_PLACEHOLDER(particleBehaviourLargeAnim)
ZN_PLACEHOLDER(particleBehaviourParentEffect)
ZN_PLACEHOLDER(particleBehaviourPoseAttached)
ZN_PLACEHOLDER(particleBehaviourPuffEmitter)
ZN_PLACEHOLDER(particleBehaviourScatter)
ZN_PLACEHOLDER(particleBehaviourSlowingPuff)
ZN_PLACEHOLDER(particleBehaviourSlowingSpark)
ZN_PLACEHOLDER(particleBehaviourSparkEmitter)
ZN_PLACEHOLDER(particleBehaviourSpiral)
ZN_PLACEHOLDER(particleBehaviourSpiralTrail)
ZN_PLACEHOLDER(particleBehaviourStreak)
ZN_PLACEHOLDER(unitBehaviourAngledFragment)
ZN_PLACEHOLDER(unitBehaviourAtten)
ZN_PLACEHOLDER(unitBehaviourBlinkingColumn)
ZN_PLACEHOLDER(unitBehaviourBoardingPod)
ZN_PLACEHOLDER(unitBehaviourBoardingPodSide)
ZN_PLACEHOLDER(unitBehaviourBoardingPodTop)
ZN_PLACEHOLDER(unitBehaviourBouncePad)
ZN_PLACEHOLDER(unitBehaviourBouncer)
ZN_PLACEHOLDER(unitBehaviourBried)
ZN_PLACEHOLDER(unitBehaviourBubble)
ZN_PLACEHOLDER(unitBehaviourBulletShooter)
ZN_PLACEHOLDER(unitBehaviourBurstingBlock)
ZN_PLACEHOLDER(unitBehaviourCameraAnchor)
ZN_PLACEHOLDER(unitBehaviourCameraBoundary)
ZN_PLACEHOLDER(unitBehaviourCarrierPart)
ZN_PLACEHOLDER(unitBehaviourCeilingDropper)
ZN_PLACEHOLDER(unitBehaviourCeilingShooter)
ZN_PLACEHOLDER(unitBehaviourCellEater)
ZN_PLACEHOLDER(unitBehaviourChainBlock)
ZN_PLACEHOLDER(unitBehaviourColorFilter)
ZN_PLACEHOLDER(unitBehaviourCoverDissolver)
ZN_PLACEHOLDER(unitBehaviourCrawler)
ZN_PLACEHOLDER(unitBehaviourCrawlerEnemy)
ZN_PLACEHOLDER(unitBehaviourCrusherTopPart)
ZN_PLACEHOLDER(unitBehaviourCyclingPlatform)
ZN_PLACEHOLDER(unitBehaviourDebris)
ZN_PLACEHOLDER(unitBehaviourDebugLink)
ZN_PLACEHOLDER(unitBehaviourDebugPoint)
ZN_PLACEHOLDER(unitBehaviourDoor)
ZN_PLACEHOLDER(unitBehaviourDotsComplete)
ZN_PLACEHOLDER(unitBehaviourDrip)
ZN_PLACEHOLDER(unitBehaviourDropperMount)
ZN_PLACEHOLDER(unitBehaviourEnemyCountEvent)
ZN_PLACEHOLDER(unitBehaviourEnemyShot)
ZN_PLACEHOLDER(unitBehaviourEventTrigger)
ZN_PLACEHOLDER(unitBehaviourExplosionSpawner)
ZN_PLACEHOLDER(unitBehaviourFallOnPlayer)
ZN_PLACEHOLDER(unitBehaviourFallingBlock)
ZN_PLACEHOLDER(unitBehaviourFallingCrusher)
ZN_PLACEHOLDER(unitBehaviourFloatPlatform)
ZN_PLACEHOLDER(unitBehaviourFloorInteractPoint)
ZN_PLACEHOLDER(unitBehaviourGate)
ZN_PLACEHOLDER(unitBehaviourGoal)
ZN_PLACEHOLDER(unitBehaviourGoalGatePart)
ZN_PLACEHOLDER(unitBehaviourGondola)
ZN_PLACEHOLDER(unitBehaviourGondolaPart)
ZN_PLACEHOLDER(unitBehaviourHealPickup)
ZN_PLACEHOLDER(unitBehaviourHimawari)
ZN_PLACEHOLDER(unitBehaviourInteractPoint)
ZN_PLACEHOLDER(unitBehaviourLiftHazardPart)
ZN_PLACEHOLDER(unitBehaviourMapLayerSwitch)
ZN_PLACEHOLDER(unitBehaviourMovingPillar)
ZN_PLACEHOLDER(unitBehaviourParallaxStrip)
ZN_PLACEHOLDER(unitBehaviourPassThrough)
ZN_PLACEHOLDER(unitBehaviourPeriodicFaller)
ZN_PLACEHOLDER(unitBehaviourPickup)
ZN_PLACEHOLDER(unitBehaviourPopUpEnemy)
ZN_PLACEHOLDER(unitBehaviourPuffBurst)
ZN_PLACEHOLDER(unitBehaviourQuake)
ZN_PLACEHOLDER(unitBehaviourRailLiftH)
ZN_PLACEHOLDER(unitBehaviourRailLiftV)
ZN_PLACEHOLDER(unitBehaviourRandRefill)
ZN_PLACEHOLDER(unitBehaviourRetype)
ZN_PLACEHOLDER(unitBehaviourRisingBlock)
ZN_PLACEHOLDER(unitBehaviourSavePoint)
ZN_PLACEHOLDER(unitBehaviourScreenEdgeSlider)
ZN_PLACEHOLDER(unitBehaviourSecret)
ZN_PLACEHOLDER(unitBehaviourShakeAndDrop)
ZN_PLACEHOLDER(unitBehaviourSinkingPlatform)
ZN_PLACEHOLDER(unitBehaviourSnowset)
ZN_PLACEHOLDER(unitBehaviourSolidBlocker)
ZN_PLACEHOLDER(unitBehaviourSolidEnemy)
ZN_PLACEHOLDER(unitBehaviourSpanTrigger)
ZN_PLACEHOLDER(unitBehaviourSparker)
ZN_PLACEHOLDER(unitBehaviourSpreadShooter)
ZN_PLACEHOLDER(unitBehaviourStillEnemy)
ZN_PLACEHOLDER(unitBehaviourStillEnemyFloor)
ZN_PLACEHOLDER(unitBehaviourSwingLiftH)
ZN_PLACEHOLDER(unitBehaviourSwingLiftV)
ZN_PLACEHOLDER(unitBehaviourTestCircle)
ZN_PLACEHOLDER(unitBehaviourTileLine)
ZN_PLACEHOLDER(unitBehaviourTimerEvent)
ZN_PLACEHOLDER(unitBehaviourWallTurnWalker)
ZN_PLACEHOLDER(unitBehaviourWrapWalker)
