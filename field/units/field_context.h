#pragma once
// What every unit behaviour and unit-list operation receives: the field's shared state and the
// three seams through which units reach the map layers (map_seam.h), the camera (view_seam.h) and
// the rest of the game (outside.h). The field object embeds one and zeroes it at load.

#include <cstdint>

#include "field/units/unit.h"

class vqSpawnQueue;
class vqUnitMap;
class vqUnitView;
class vqUnitOutside;
struct vqOverlayRect;
class vqStopwatch;
class vqMeter;
class vqFieldUnitList;
class vqUnitTypeRegistry;

struct vqEnemyCounter {
    int16_t count;
    int16_t total;
    uint8_t shown;
};
struct vqDotCounter {
    int16_t count;
    int16_t total;
    uint8_t flag;
};

// Context flag: the player's life and maximum live in the named integers "mpc_life"/"mpc_lifm".
constexpr uint32_t fieldLifeInIntegers = 0x10;

struct vqFieldContext {
    uint32_t flags;
    float cellW, cellH;
    const vqUnitTypeRegistry* unitTypes; // the rows spawns and re-types copy, the player's acts
    vqSpawnQueue* spawnQueue;
    vqUnitOutside* outside;      // event reader, sounds, flags, integers, meters, the relay point
    vqUnitView* view;            // the camera as units read and move it
    vqUnitMap* collisionLayer;   // layer 0
    vqUnitMap* sceneryLayers[2]; // layers 1 and 2, which only the tile-writing units touch
    vqOverlayRect* overlay;
    vqStopwatch* stopwatch;
    vqEnemyCounter* enemyCounter;
    vqDotCounter* dotCounter;
    vqMeter* playerMeter;
    vqMeter* gaugeMeter;
    vqMeter* beatMeter;
    int16_t liveBullets;
    vqFieldUnit* player;
    vqFieldUnitList* npcList;       // where the camera units look for anchors
    vqFieldUnit* interactionTarget; // cleared at the start of every step
    vqFieldUnit* pendingPhaseUnit;
    vqFieldUnit* pendingEventUnit;
    int32_t viewMode; // side bounds: 0 none, 1 the map, 2 the view
    uint8_t lowLifeSteps;
    float gondolaCarryX;
    int32_t lockLevel; // 0..5
    // Set while a pass-through unit has just moved the player; a room load clears it, so that a
    // room left before the unit could clear it does not keep every passage waiting.
    uint8_t passThroughLock;
    // The name of the pending event unit, kept because its slot is freed and may be reused by
    // the next drain before the event starts.
    char pendingEventName[unitNameSize];
    float stretch;   // screen stretch (boxes and frames of type rows are scaled by it)
    float cornerGap; // crnr_gap: overlap taken off one axis before a solid cell pushes
};

// With a non-zero maximum: count + 1 while below it, else "enec:%d" with the maximum. Without
// one the count just grows (a room with no total).
void stepBoundedCount(int16_t& count, int16_t maximum);
