#include "field/units/behaviours.h"
#include "field/units/type_registry.h"

// The default row fills every id of a table that has no unit of its own.
#define D                                                                                                    \
    { unitBehaviourDefault, 14, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, nullptr }

namespace {

// clang-format off
const vqUnitTypeRow rowsNpcGen[128] = {
    {nullptr, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 0
    D, // 1
    {unitBehaviourDebugPoint, 26, 32, 0, 8, 8, 0, 0, 2, 2, 2, 2, 0, 0, nullptr}, // 2
    {unitBehaviourEventTrigger, 26, 0, 16, 8, 8, 0, 0, 1, 1, 1, 1, 0, 0, nullptr}, // 3
    {unitBehaviourCameraAnchor, 26, 40, 0, 8, 8, 0, 0, 1, 1, 1, 1, 0, 0, nullptr}, // 4
    {unitBehaviourTileLine, 26, 48, 0, 8, 8, 0, 1, 1, 1, 1, 1, 0, 0, nullptr}, // 5
    D, // 6
    {unitBehaviourDebugLink, 26, 0, 0, 8, 8, 0, 0, 4, 4, 0, 0, 0, 0, nullptr}, // 7
    {unitBehaviourSinkingPlatform, 4, 0, 56, 24, 8, 0, 0, 11, 4, 12, 4, 0, 0, nullptr}, // 8
    D, // 9
    {unitBehaviourPeriodicFaller, 6, 32, 0, 16, 16, 0, 0, 3, 5, 4, 4, 0, 1, nullptr}, // 10
    {unitBehaviourExplosionSpawner, 26, 56, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 11
    {unitBehaviourPuffBurst, 26, 64, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 12
    {unitBehaviourEnemyCountEvent, 26, 72, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 13
    {unitBehaviourRandRefill, 26, 88, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 14
    {unitBehaviourRetype, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 15
    D, // 16
    {unitBehaviourPopUpEnemy, 12, 96, 192, 16, 16, 5, 0, 4, 5, 2, 4, 2, 1, nullptr}, // 17
    {unitBehaviourWallTurnWalker, 12, 80, 192, 24, 16, 3, 0, 8, 3, 8, 3, 0, 0, nullptr}, // 18
    {unitBehaviourBoardingPod, 3, 384, 224, 24, 32, 0, 0, 1, 4, 0, 0, 0, 0, nullptr}, // 19
    {unitBehaviourFloorInteractPoint, 26, 96, 0, 8, 8, 10, 0, 5, 2, 5, 7, 10, 0, nullptr}, // 20
    {unitBehaviourParallaxStrip, 1, 0, 0, 112, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 21
    {unitBehaviourDrip, 25, 64, 192, 8, 8, 0, 0, 0, 0, 4, 4, 0, 0, nullptr}, // 22
    {unitBehaviourSwingLiftV, 4, 32, 0, 16, 32, 0, 0, 7, 16, 7, 16, 0, 0, nullptr}, // 23
    D, // 24
    {unitBehaviourSwingLiftH, 4, 48, 0, 32, 16, 0, 0, 15, 8, 15, 8, 0, 0, nullptr}, // 25
    {unitBehaviourSpanTrigger, 26, 104, 0, 8, 8, 18, 0, 8, 8, 1, 1, 0, 0, nullptr}, // 26
    {unitBehaviourToL2, 23, 216, 232, 24, 8, 0, 0, 1, 1, 3, 3, 0, 0, nullptr}, // 27
    {unitBehaviourToU2, 23, 240, 232, 8, 24, 0, 0, 1, 1, 3, 3, 0, 0, nullptr}, // 28
    {unitBehaviourToR2, 23, 216, 240, 24, 8, 0, 0, 1, 1, 3, 3, 0, 0, nullptr}, // 29
    {unitBehaviourToD2, 23, 248, 232, 8, 24, 0, 0, 1, 1, 3, 3, 0, 0, nullptr}, // 30
    D, // 31
    {unitBehaviourRailLiftH, 4, 0, 0, 24, 16, 0, 0, 12, 7, 12, 7, 0, 0, nullptr}, // 32
    {unitBehaviourRailLiftV, 4, 0, 0, 24, 16, 0, 0, 12, 7, 12, 7, 0, 0, nullptr}, // 33
    {unitBehaviourChainBlock, 20, 232, 104, 12, 12, 5, 1, 6, 4, 0, 0, 3, 0, nullptr}, // 34
    {unitBehaviourFallingCrusher, 6, 64, 96, 32, 16, 5, 0, 12, 4, 12, 4, 3, 0, nullptr}, // 35
    D, // 36
    {unitBehaviourBurstingBlock, 7, 24, 0, 16, 16, 5, 0, 8, 8, 8, 8, 3, 0, nullptr}, // 37
    {unitBehaviourBurstingBlock, 7, 0, 0, 24, 24, 5, 0, 11, 12, 12, 12, 6, 0, nullptr}, // 38
    {unitBehaviourFallingBlock, 7, 24, 80, 16, 16, 5, 0, 8, 8, 8, 8, 6, 0, nullptr}, // 39
    {unitBehaviourFloatPlatform, 4, 0, 32, 24, 8, 0, 0, 10, 4, 10, 4, 0, 0, nullptr}, // 40
    {unitBehaviourCrawlerEnemy, 6, 0, 0, 16, 16, 3, 0, 4, 4, 4, 4, 0, 0, nullptr}, // 41
    {unitBehaviourGoal, 3, 0, 0, 24, 24, 0, 0, 6, 12, 8, 12, 0, 0, "goal"}, // 42
    {unitBehaviourBulletShooter, 6, 80, 0, 32, 24, 5, 0, 13, 9, 8, 6, 3, 0, nullptr}, // 43
    {unitBehaviourShakeAndDrop, 6, 96, 80, 32, 16, 5, 0, 13, 6, 13, 6, 3, 0, nullptr}, // 44
    {unitBehaviourDropperMount, 6, 96, 176, 32, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 45
    {unitBehaviourCellEater, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 46
    {unitBehaviourSpreadShooter, 7, 64, 0, 16, 16, 5, 0, 7, 4, 6, 8, 3, 0, nullptr}, // 47
    D, // 48
    {unitBehaviourRisingBlock, 12, 240, 184, 16, 32, 0, 1, 8, 16, 8, 16, 0, 0, nullptr}, // 49
    D, // 50
    {unitBehaviourStillEnemy, 20, 0, 0, 16, 16, 6, 0, 3, 3, 2, 2, 1, 0, nullptr}, // 51
    {unitBehaviourSolidEnemy, 19, 32, 128, 16, 16, 2, 0, 4, 4, 5, 6, 3, 0, nullptr}, // 52
    {unitBehaviourStillEnemyFloor, 20, 32, 0, 16, 16, 6, 0, 5, 5, 2, 5, 3, 0, nullptr}, // 53
    {unitBehaviourMapLayerSwitch, 26, 112, 0, 8, 8, 0, 1, 0, 0, 0, 0, 0, 0, nullptr}, // 54
    D, // 55
    {unitBehaviourCyclingPlatform, 7, 0, 80, 24, 16, 2, 0, 12, 5, 12, 5, 0, 0, nullptr}, // 56
    {unitBehaviourBouncePad, 20, 184, 112, 24, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 57
    D, // 58
    {unitBehaviourPosMarker, 26, 40, 8, 8, 8, 0, 0, 4, 4, 0, 0, 0, 0, nullptr}, // 59
    {unitBehaviourColorFilter, 26, 120, 0, 8, 8, 0, 0, 2, 2, 2, 2, 0, 0, nullptr}, // 60
    D, // 61
    D, // 62
    D, // 63
    D, // 64
    {unitBehaviourCameraBoundary, 26, 48, 8, 8, 8, 0, 0, 4, 4, 0, 0, 0, 0, nullptr}, // 65
    D, // 66
    {unitBehaviourCeilingShooter, 7, 80, 0, 16, 16, 5, 0, 7, 4, 6, 8, 3, 0, nullptr}, // 67
    D, // 68
    {unitBehaviourGondola, 20, 128, 96, 40, 16, 0, 0, 20, 4, 20, 4, 0, 0, "gondola"}, // 69
    {unitBehaviourSecret, 26, 56, 8, 8, 8, 10, 0, 2, 2, 5, 8, 0, 0, "secret"}, // 70
    {unitBehaviourGate, 0, 0, 0, 24, 24, 8, 0, 8, 12, 8, 12, 0, 0, nullptr}, // 71
    {unitBehaviourSolidBlocker, 7, 64, 96, 16, 16, 2, 0, 5, 6, 5, 6, 4, 0, nullptr}, // 72
    {unitBehaviourSavePoint, 18, 0, 0, 16, 16, 0, 0, 4, 3, 8, 8, 0, 0, "save"}, // 73
    D, // 74
    D, // 75
    {unitBehaviourBried, 26, 64, 8, 8, 8, 10, 0, 2, 2, 5, 8, 0, 0, nullptr}, // 76
    {unitBehaviourWrapWalker, 12, 0, 0, 16, 24, 2, 0, 4, 12, 4, 12, 0, 0, nullptr}, // 77
    D, // 78
    D, // 79
    {unitBehaviourDoor, 20, 128, 0, 16, 40, 0, 0, 3, 12, 3, 20, 0, 0, nullptr}, // 80
    {unitBehaviourBlinkingColumn, 23, 40, 184, 4, 64, 0, 0, 1, 32, 0, 0, 0, 0, nullptr}, // 81
    D, // 82
    D, // 83
    D, // 84
    D, // 85
    {unitBehaviourDotsComplete, 26, 80, 0, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 86
    {unitBehaviourSnowset, 26, 72, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, "snowset"}, // 87
    {unitBehaviourFallOnPlayer, 12, 96, 192, 16, 16, 2, 0, 3, 6, 2, 4, 2, 0, nullptr}, // 88
    {unitBehaviourGate, 8, 0, 72, 32, 24, 0, 0, 14, 12, 8, 12, 0, 0, nullptr}, // 89
    {unitBehaviourTimerEvent, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 90
    {unitBehaviourPassThrough, 8, 112, 128, 16, 16, 0, 0, 6, 6, 0, 0, 0, 0, nullptr}, // 91
    D, // 92
    D, // 93
    D, // 94
    {unitBehaviourQuake, 26, 80, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 95
    D, // 96
    D, // 97
    D, // 98
    D, // 99
    D, // 100
    D, // 101
    D, // 102
    D, // 103
    {unitBehaviourSparker, 26, 88, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 104
    {unitBehaviourInteractPoint, 26, 96, 8, 8, 8, 10, 0, 5, 2, 5, 7, 10, 0, nullptr}, // 105
    D, // 106
    D, // 107
    D, // 108
    D, // 109
    {unitBehaviourCoverDissolver, 20, 0, 0, 0, 0, 0, 0, 4, 32, 0, 0, 0, 0, nullptr}, // 110
    D, // 111
    D, // 112
    D, // 113
    D, // 114
    D, // 115
    D, // 116
    D, // 117
    D, // 118
    D, // 119
    D, // 120
    D, // 121
    D, // 122
    D, // 123
    D, // 124
    D, // 125
    {unitBehaviourMovingPillar, 19, 112, 16, 16, 96, 0, 0, 8, 48, 8, 48, 0, 0, nullptr}, // 126
    {unitBehaviourCrawler, 12, 32, 0, 16, 16, 3, 0, 5, 5, 4, 4, 1, 0, nullptr}, // 127
};

const vqUnitTypeRow rowsExtGen[34] = {
    {unitBehaviourHealPickup, 18, 32, 32, 12, 12, 15, 1, 1, 1, 2, 2, 0, 1, nullptr}, // 256
    {unitBehaviourPickup, 18, 44, 32, 12, 12, 14, 1, 1, 1, 2, 2, 0, 1, nullptr}, // 257
    D, // 258
    {unitBehaviourDebris, 23, 16, 88, 4, 4, 0, 0, 0, 0, 1, 1, 0, 0, nullptr}, // 259
    {unitBehaviourBubble, 23, 16, 24, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 260
    {unitBehaviourLiftHazardPart, 4, 0, 40, 24, 8, 2, 0, 8, 1, 0, 0, 3, 0, nullptr}, // 261
    {unitBehaviourCarrierPart, 19, 112, 16, 8, 96, 0, 0, 4, 48, 4, 48, 0, 0, nullptr}, // 262
    {unitBehaviourBoardingPodTop, 3, 504, 224, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 263
    D, // 264
    {unitBehaviourScreenEdgeSlider, 19, 0, 224, 8, 32, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 265
    D, // 266
    D, // 267
    {unitBehaviourBoardingPodSide, 3, 408, 224, 12, 32, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 268
    {unitBehaviourCeilingDropper, 6, 96, 128, 32, 16, 3, 0, 13, 5, 13, 5, 3, 0, nullptr}, // 269
    {unitBehaviourGoalGatePart, 8, 0, 0, 24, 24, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 270
    {unitBehaviourCrusherTopPart, 6, 64, 80, 24, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 271
    {unitBehaviourEnemyShot, 7, 64, 32, 8, 8, 0, 0, 2, 2, 2, 2, 1, 0, nullptr}, // 272
    {unitBehaviourEnemyShot, 7, 24, 48, 8, 8, 0, 0, 2, 2, 2, 2, 1, 0, nullptr}, // 273
    D, // 274
    D, // 275
    D, // 276
    D, // 277
    D, // 278
    D, // 279
    D, // 280
    {unitBehaviourAngledFragment, 25, 48, 0, 8, 24, 0, 0, 0, 0, 2, 2, 0, 0, nullptr}, // 281
    {unitBehaviourGondolaPart, 9, 0, 0, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 282
    {unitBehaviourAngledFragment, 25, 48, 0, 8, 24, 0, 0, 0, 0, 2, 2, 0, 0, nullptr}, // 283
    D, // 284
    {unitBehaviourGoalGatePart, 8, 0, 72, 32, 24, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 285
    {unitBehaviourTestCircle, 19, 72, 72, 56, 56, 0, 0, 27, 27, 0, 0, 0, 0, "testCircle"}, // 286
    {unitBehaviourDefault, 35, 0, 0, 256, 80, 0, 0, 0, 0, 0, 0, 0, 0, "title"}, // 287
    {unitBehaviourDefault, 35, 0, 80, 256, 48, 0, 0, 0, 0, 0, 0, 0, 0, "license"}, // 288
    {unitBehaviourDefault, 35, 0, 128, 256, 24, 0, 0, 0, 0, 0, 0, 2, 30, "pushkey"}, // 289
};

const vqUnitTypeRow rowsPtcGen[31] = {
    {particleBehaviourAnimate, 25, 0, 192, 16, 16, 0, 0, 0, 0, 0, 0, 3, 2, nullptr}, // 0
    {particleBehaviourDrift, 19, 0, 112, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 1
    {particleBehaviourAnimate, 25, 40, 192, 16, 16, 0, 2, 0, 0, 0, 0, 3, 2, nullptr}, // 2
    {particleBehaviourFallingPuff, 25, 16, 192, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 3
    {particleBehaviourSparkEmitter, 23, 104, 0, 12, 12, 0, 0, 0, 0, 0, 0, 9, 2, nullptr}, // 4
    {particleBehaviourStreak, 23, 16, 64, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 5
    {particleBehaviourParentEffect, 23, 32, 136, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 6
    {particleBehaviourSpiral, 25, 80, 0, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 7
    {particleBehaviourSlowingSpark, 25, 56, 192, 8, 8, 0, 1, 0, 0, 0, 0, 0, 0, nullptr}, // 8
    {particleBehaviourAnimate, 25, 136, 0, 16, 16, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 9
    {particleBehaviourAnimate, 25, 112, 0, 24, 24, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 10
    {particleBehaviourAnimate, 25, 80, 0, 32, 32, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 11
    {particleBehaviourAnimate, 25, 0, 0, 24, 24, 0, 0, 0, 0, 0, 0, 4, 3, nullptr}, // 12
    {particleBehaviourScatter, 30, 24, 192, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 13
    {particleBehaviourSlowingPuff, 23, 224, 168, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 14
    {particleBehaviourPuffEmitter, 23, 88, 32, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 15
    {unitBehaviourDefault, 7, 104, 104, 12, 12, 0, 0, 0, 0, 0, 0, 2, 40, nullptr}, // 16
    {particleBehaviourSpiralTrail, 23, 0, 0, 8, 8, 0, 2, 0, 0, 0, 0, 0, 0, nullptr}, // 17
    {particleBehaviourChip, 23, 24, 88, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 18
    D, // 19
    {particleBehaviourFloatingSpeck, 23, 0, 32, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 20
    {particleBehaviourAnimate, 25, 40, 192, 16, 16, 0, 2, 0, 0, 0, 0, 3, 2, nullptr}, // 21
    {particleBehaviourScatter, 30, 0, 192, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 22
    {particleBehaviourPoseAttached, 23, 256, 0, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 23
    {particleBehaviourAnimate, 19, 0, 160, 16, 16, 0, 0, 0, 0, 0, 0, 4, 2, nullptr}, // 24
    {particleBehaviourLargeAnim, 23, 0, 448, 64, 72, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 25
    {particleBehaviourAnimate, 23, 224, 80, 16, 16, 0, 2, 0, 0, 0, 0, 4, 2, nullptr}, // 26
    {particleBehaviourAnimate, 25, 168, 0, 32, 32, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 27
    {particleBehaviourAnimate, 25, 200, 0, 24, 24, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 28
    {particleBehaviourAnimate, 25, 224, 0, 16, 16, 0, 0, 0, 0, 0, 0, 6, 2, nullptr}, // 29
    {particleBehaviourAttentionMark, 22, 0, 0, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}, // 30
};

const vqUnitTypeRow rowsBltGen[1] = {
    D, // 0
};

const vqUnitTypeRow rowsNtfGen[1] = {
    D, // 0
};

const vqUnitTypeRow rowsNpcKix[6] = {
    {unitBehaviourAtten, 14, 96, 0, 16, 24, 11, 0, 8, 12, 8, 12, 0, 0, nullptr}, // 128
    {unitBehaviourBouncer, 12, 0, 0, 16, 16, 11, 0, 6, 6, 6, 6, 0, 0, nullptr}, // 129
    {unitBehaviourHimawari, 9, 0, 0, 16, 24, 11, 0, 4, 8, 6, 10, 0, 0, nullptr}, // 130
    {unitBehaviourAtten, 12, 96, 0, 32, 40, 11, 0, 6, 20, 6, 20, 0, 0, nullptr}, // 131
    {unitBehaviourAtten, 12, 0, 24, 16, 8, 11, 0, 6, 4, 6, 4, 0, 0, nullptr}, // 132
    {unitBehaviourDefault, 9, 0, 48, 16, 16, 11, 0, 4, 8, 6, 10, 3, 6, nullptr}, // 133
};

const vqUnitTypeRow rowsExtKix[1] = {
    D, // 384
};

const vqUnitTypeRow rowsPtcKix[1] = {
    D, // 128
};

const vqUnitTypeRow rowsBltKix[1] = {
    D, // 128
};

const vqUnitTypeRow rowsDrmKix[1] = {
    D, // 128
};

const vqUnitTypeRow rowsMpcKix[1] = {
    {playerBehaviour, 14, 0, 0, 32, 24, 9, 0, 8, 12, 8, 12, 0, 0, "kix"}, // 0
};

const vqUnitTypeRow rowsArmKix[1] = {
    {unitBehaviourCompanionIdle, 14, 0, 0, 16, 16, 9, 0, 3, 7, 3, 8, 0, 0, nullptr}, // 0
};

const vqUnitTypeRow rowsAerKix[1] = {
    {unitBehaviourCompanionIdle, 14, 0, 0, 16, 16, 9, 0, 3, 7, 3, 8, 0, 0, nullptr}, // 0
};
// clang-format on

} // namespace

#undef D

const vqUnitTypeTableDef unitGeneratorTables[5] = {
    {"npc-gen", unitKindNpc, rowsNpcGen, 128, 0, 128}, {"ext-gen", unitKindNpc, rowsExtGen, 34, 256, 290},
    {"ptc-gen", unitKindPtc, rowsPtcGen, 31, 0, 31},   {"blt-gen", unitKindBlt, rowsBltGen, 1, 0, 1},
    {"ntf-gen", unitKindNtf, rowsNtfGen, 1, 0, 1},
};

const vqUnitTypeTableDef unitEditionTables[8] = {
    {"npc-kix", unitKindNpc, rowsNpcKix, 6, 128, 134}, {"ext-kix", unitKindNpc, rowsExtKix, 1, 384, 385},
    {"ptc-kix", unitKindPtc, rowsPtcKix, 1, 128, 129}, {"blt-kix", unitKindBlt, rowsBltKix, 1, 128, 129},
    {"drm-kix", unitKindDrm, rowsDrmKix, 1, 128, 129}, {"mpc-kix", unitKindMpc, rowsMpcKix, 1, 0, 1},
    {"arm-kix", unitKindArm, rowsArmKix, 1, 0, 1},     {"aer-kix", unitKindAer, rowsAerKix, 1, 0, 1},
};

const vqActRow unitEditionActRows[5] = {
    {"nrml", 1, 0x02, 0},
    {"hide", unitActHidden, 0x01, 0},
    {"stop", unitActStop, 0, 0},
    {"gate", 6, 0, 0},
    // Dead: out of the map's reach, so that the body falls out of the room.
    {"dead", unitActDying2, 0x08 | 0x04, 0},
};
