#pragma once
// Room play without a room: a context, the pools, the spawn queue, the sprite list, the HUD's three
// meters, the player and its two companions over the three doubles (text-grid maps, fixed view,
// recording outside), and an update that makes the unit passes in the field step's order. For the
// tests, benchmarks, fuzz targets and tools that run units without room play.

#include "field/hud/meter.h"
#include "field/units/field_context.h"
#include "field/units/passes.h"
#include "field/units/sandbox/grid_map.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"
#include "ui/draw/letterbox.h"

#include <string>

struct vqUnitSandboxShape {
    int32_t npcs = 64, bullets = 32, particles = 128, notifications = 16, queue = 128;
    float cellW = 16, cellH = 16, cornerGap = 2, stretch = 1;
    int32_t sortMode = 1;
};

class vqUnitSandbox {
public:
    vqUnitSandbox() = default;
    vqUnitSandbox(const vqUnitSandbox&) = delete;
    vqUnitSandbox& operator=(const vqUnitSandbox&) = delete;

    // Makes everything once, its own type registry of edition 5 with it.
    bool create(const vqUnitSandboxShape& shape = {});
    // The attribute grid, rows of decimal values.
    bool setMap(const std::string& text) { return map.parse(text); }
    // The player, arm and aer zeroed but for behaviour, kind and parts, alive, initialised. A
    // behaviour given replaces the player's row behaviour.
    bool resetPlayer(vqUnitBehaviour playerBehaviour = nullptr);
    // A unit made at once by the drain's rules; null when refused.
    vqFieldUnit* spawn(int32_t kind, int32_t typeId, float x, float y, const char* name = nullptr);
    // One update: the sprite list emptied, the interaction target cleared, the queue drained, the
    // pending event, the npc and bullet steps and collisions, particles and notifications, the
    // player, part rects, high-water marks and sprites.
    void update(const vqInput* input = nullptr);
    // The handle of a unit of the sandbox (a list slot, the player or a companion), or null.
    vqFieldUnitHandle* handleOf(const vqFieldUnit* unit);

    vqFieldContext context{};
    vqUnitTypeRegistry unitTypes;
    vqTextGridMap map;                          // layer 0
    vqTextGridMap scenery[2];                   // layers 1 and 2, empty until a test sizes them
    vqFixedUnitView view;                       // keeps the camera moves of the camera units
    vqOverlayRect overlay;                      // what the colour filter tints
    vqMeter playerMeter, gaugeMeter, beatMeter; // unloaded: they only hold what they are bound to
    vqUnitOutsideRecorder outside;
    vqSpawnQueue queue;
    vqFieldUnitList npc, blt, ptc, ntf, storedNpc;
    vqFieldUnit playerUnit{}, armUnit{}, aerUnit{};
    vqFieldUnitHandle player, arm, aer;
    vqSpriteSortList sprites;
    vqEnemyCounter enemies{};
    vqDotCounter dots{};
    vqUnitPools pools;
    int32_t highWater[4] = {};
    int32_t updates = 0;
};

// Test behaviours. The ballistic one moves by its velocity and adds its gravity (kept in scratchF)
// every step; the player stub does the same and stops riding, like the player; everything else
// goes to the default handling.
bool sandboxBallisticBehaviour(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context);
bool sandboxPlayerStub(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context);
