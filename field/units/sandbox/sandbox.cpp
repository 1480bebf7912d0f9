/*
 * Wires up a small field of units, with its lists, map and outside double, and runs it update by
 * update without the rest of the game. create must succeed first, since it fills the context and
 * pools that resetPlayer, spawn and update hand on. Tests then place units and call update, which
 * runs the unit passes in a fixed order over that shared state.
 */
#include "field/units/sandbox/sandbox.h"

#include "field/units/type_registry.h"
#include "field/units/unit_messages.h"

#include <cstring>

// scratchF acts as gravity and is added before the move: vy 4 with scratchF 0.5 moves the unit by
// 4.5 in the same step. Messages other than init and step are reported as not handled.
bool sandboxBallisticBehaviour(vqFieldUnit* unit, int message, void*, vqFieldContext*) {
    if (message == unitMsgInit) return true;
    if (message != unitMsgStep) return false;
    unit->vy += unit->scratchF;
    unit->x += unit->vx;
    unit->y += unit->vy;
    return true;
}

// Moves like the ballistic behaviour but does not handle init, and drops the parent link at each
// step.
bool sandboxPlayerStub(vqFieldUnit* unit, int message, void*, vqFieldContext*) {
    if (message != unitMsgStep) return false;
    unit->vy += unit->scratchF;
    unit->x += unit->vx;
    unit->y += unit->vy;
    unit->parent = nullptr;
    return true;
}

// Stops at the first part that fails and does not undo the earlier ones, so the sandbox is not
// usable after false. The context and pools point at this object's own members, so a copy of the
// sandbox would still refer to the original.
bool vqUnitSandbox::create(const vqUnitSandboxShape& shape) {
    if (!registerUnitTypes(unitTypes, 5)) return false;
    map.tileW = shape.cellW;
    map.tileH = shape.cellH;
    if (!queue.alloc(shape.queue) || !npc.init(shape.npcs, 2) || !storedNpc.init(shape.npcs, 2) ||
        !blt.init(shape.bullets, 2) || !ptc.init(shape.particles, 2) || !ntf.init(shape.notifications, 2))
        return false;
    if (!player.bind(&playerUnit, 3) || !arm.bind(&armUnit, 1) || !aer.bind(&aerUnit, 2)) return false;
    // Counts two sprites per slot plus 9: 10 npcs, 20 bullets, 30 particles and 4 notifications
    // give 2 * 64 + 9 = 137. The stored npc list adds nothing to the sum.
    const int32_t spriteCapacity =
        2 * (shape.npcs + shape.bullets + shape.particles + shape.notifications) + 9;
    if (!sprites.init(spriteCapacity, shape.sortMode)) return false;
    playerUnit.kind = unitKindMpc;
    armUnit.kind = unitKindArm;
    aerUnit.kind = unitKindAer;
    const vqUnitTypeRow* row = nullptr;
    // The types were registered at the top, so the rows can be looked up now. If a kind has no row
    // 0 its unit keeps the behaviour it had.
    if (unitTypes.findRow(row, unitKindMpc, 0)) playerUnit.behaviour = row->behaviour;
    if (unitTypes.findRow(row, unitKindArm, 0)) armUnit.behaviour = row->behaviour;
    if (unitTypes.findRow(row, unitKindAer, 0)) aerUnit.behaviour = row->behaviour;
    context = vqFieldContext{};
    context.unitTypes = &unitTypes;
    context.cellW = shape.cellW;
    context.cellH = shape.cellH;
    context.cornerGap = shape.cornerGap;
    context.stretch = shape.stretch;
    context.spawnQueue = &queue;
    context.outside = &outside;
    context.view = &view;
    context.collisionLayer = &map;
    context.enemyCounter = &enemies;
    context.dotCounter = &dots;
    context.player = &playerUnit;
    context.npcList = &npc;
    context.sceneryLayers[0] = &scenery[0];
    context.sceneryLayers[1] = &scenery[1];
    context.overlay = &overlay;
    context.playerMeter = &playerMeter;
    context.gaugeMeter = &gaugeMeter;
    context.beatMeter = &beatMeter;
    pools.npc = &npc;
    pools.blt = &blt;
    pools.ptc = &ptc;
    pools.ntf = &ntf;
    pools.player = &player;
    pools.arm = &arm;
    pools.aer = &aer;
    pools.sprites = &sprites;
    return true;
}

bool vqUnitSandbox::resetPlayer(vqUnitBehaviour playerBehaviour) {
    if (playerBehaviour) playerUnit.behaviour = playerBehaviour;
    vqFieldUnit* units[3] = {&playerUnit, &armUnit, &aerUnit};
    for (vqFieldUnit* u : units) {
        // Behaviour and kind are saved around the slot reset and put back, as the init below
        // depends on them.
        const vqUnitBehaviour behaviour = u->behaviour;
        const uint8_t kind = u->kind;
        unitResetSlot(u);
        u->behaviour = behaviour;
        u->kind = kind;
        u->lifeState = unitLifeAlive;
        u->partsInUse = 1;
    }
    // Set after all three resets, so none of them can wipe the links, and before the inits, so
    // those already find the parent.
    armUnit.parent = aerUnit.parent = &playerUnit;
    bool ok = true;
    for (vqFieldUnit* u : units) {
        // The init is sent to all three units, but only a failure of the player's makes the result
        // false.
        if (!sendUnitInit(u, &context) && u->kind == unitKindMpc) ok = false;
    }
    return ok;
}

// Serves the request at once instead of queueing it, so the unit is available on return. Only the
// low 16 bits of typeId are kept.
vqFieldUnit* vqUnitSandbox::spawn(int32_t kind, int32_t typeId, float x, float y, const char* name) {
    vqSpawnRequest request{};
    request.kind = kind;
    request.typeId = static_cast<uint16_t>(typeId);
    request.x = x;
    request.y = y;
    copyUnitName(request.name, name);
    return unitServeRequest(&context, pools, request);
}

void vqUnitSandbox::update(const vqInput* input) {
    sprites.clear();
    // Reset so that a target found in the previous update does not carry over into this one.
    context.interactionTarget = nullptr;
    unitPassDrainQueue(&context, pools);
    unitPassPendingEvent(&context);
    unitPassStepNpcsAndBullets(&context, pools, input);
    // Collision comes after the npcs and bullets have been stepped, so it works on their new
    // positions, and before the particle and player passes.
    unitPassCollideNpcsAndBullets(&context, pools);
    unitPassStepParticles(&context, pools, input);
    unitPassPlayer(&context, pools, input);
    unitPassPartRects(pools);
    unitPassHighWater(pools, highWater);
    unitPassSprites(pools);
    ++updates;
}

vqFieldUnitHandle* vqUnitSandbox::handleOf(const vqFieldUnit* unit) {
    // The player, arm and aer units are separate members outside the lists, so they are compared
    // by address first.
    if (unit == &playerUnit) return &player;
    if (unit == &armUnit) return &arm;
    if (unit == &aerUnit) return &aer;
    // Units and handles share the same index, and the subtraction is valid only once owns has
    // confirmed the list. The stored npcs are searched too, although the pools don't include them.
    for (vqFieldUnitList* list : {&npc, &blt, &ptc, &ntf, &storedNpc})
        if (list->owns(unit)) return &list->handles[unit - list->units];
    return nullptr;
}
