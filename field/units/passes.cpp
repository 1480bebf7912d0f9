/*
 * Runs the unit work of a field update as separate passes over a set of pools, skipping a pool
 * that is null. A spawn request goes from the context's queue through unitServeRequest into a free
 * slot of the list for its kind, and the step, collision, rectangle and sprite passes then work on
 * those same lists. The passes keep no state of their own: it all lives in the pools and the
 * context, whose lock level decides which units collide and whether the player steps or is held.
 */
#include "field/units/passes.h"

#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/field_context.h"
#include "field/units/outside.h"
#include "field/units/type_registry.h"
#include "field/units/unit_list.h"

#include <cstring>

namespace {

vqFieldUnitList* listOfKind(const vqUnitPools& pools, int32_t kind) {
    switch (kind) {
    case unitKindNpc:
        return pools.npc;
    case unitKindBlt:
        return pools.blt;
    case unitKindPtc:
        return pools.ptc;
    case unitKindNtf:
        return pools.ntf;
    default:
        return nullptr;
    }
}

} // namespace

vqFieldUnit* unitServeRequest(vqFieldContext* context, const vqUnitPools& pools,
                              const vqSpawnRequest& request) {
    vqFieldUnitList* list = listOfKind(pools, request.kind);
    const vqUnitTypeRegistry* types = context ? context->unitTypes : nullptr;
    // Dropped without an error record, unlike a full list or a failed spawn.
    if (!list || !types) return nullptr;
    // The low quarter of the npc list is kept for room placements.
    const int32_t slot = list->freeSlot(request.kind == unitKindNpc ? list->capacity / 4 : 0);
    // With a capacity of 40, an npc request looks from slot 10 up, so it can end here while slots
    // 0 to 9 are still free.
    if (slot < 0) {
        errorSet("fuGov:%d", list->capacity);
        return nullptr;
    }
    vqFieldUnit* unit = &list->units[slot];
    const vqSpawnResult result = types->spawnFromRequest(context, unit, request);
    if (result == vqSpawnResult::failed) {
        errorSet("fus:%d-%d", request.kind, request.typeId);
        return nullptr;
    }
    // Neither failed nor made: the request yields no unit, records no error and leaves the serial
    // counter as it was.
    if (result != vqSpawnResult::made) return nullptr;
    // A unit that took its parent's serial in its init keeps it: its parent check relies on it.
    if (!(unit->kindFlags & unitKindFlagParentSerial)) unit->serial = list->serialCounter;
    // Moves on for each unit made, even one that kept its parent's serial.
    list->serialCounter = nextUnitSerial(list->serialCounter);
    return unit;
}

void unitPassDrainQueue(vqFieldContext* context, const vqUnitPools& pools) {
    vqSpawnQueue* queue = context ? context->spawnQueue : nullptr;
    if (!queue) return;
    // A copy outside the queue, so requests pushed while this one is served do not change it. They
    // are also served before older ones: with A and B queued, B goes first, and a C that B
    // requests comes before A.
    vqSpawnRequest request;
    while (queue->popLast(request)) unitServeRequest(context, pools, request);
}

void unitPassPendingEvent(vqFieldContext* context) {
    if (!context || !context->pendingEventUnit) return;
    // The unit's slot may have been reused since; the name kept with it still names the event.
    vqFieldUnit* unit = context->pendingEventUnit;
    if (std::strncmp(unit->name, context->pendingEventName, unitNameSize) != 0) unit = nullptr;
    // The section starts even when the unit no longer matches; it is then given null for the unit.
    if (context->pendingEventName[0] && context->outside)
        context->outside->startSection(context->pendingEventName, 2, unit);
    // Cleared whether or not a section was started, so a pending event gets a single try.
    context->pendingEventUnit = nullptr;
    context->pendingEventName[0] = '\0';
}

void unitPassStepNpcsAndBullets(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input) {
    if (pools.npc) pools.npc->step(context, input);
    if (pools.blt) pools.blt->step(context, input);
}

void unitPassCollideNpcsAndBullets(vqFieldContext* context, const vqUnitPools& pools) {
    if (pools.npc) unitPassCollideList(context, *pools.npc, pools.blt, true);
    if (pools.blt) unitPassCollideList(context, *pools.blt, nullptr, false);
}

void unitPassCollideList(vqFieldContext* context, vqFieldUnitList& list, vqFieldUnitList* other,
                         bool pushApart) {
    const int32_t lock = context ? context->lockLevel : 0;
    for (int32_t i = 0; i < list.capacity; ++i) {
        // The threshold must be above the lock: a unit with threshold 2 is handled at locks 0 and
        // 1 and skipped from 2 up.
        if (list.units[i].lockThreshold <= lock) continue;
        if (other) unitCollideSolidUnits(&list.handles[i], context, other);
        if (pushApart) unitPushApart(&list.handles[i], context, &list);
        // Last, so that the map is tested against the position the two calls above may have
        // changed.
        unitCollideMap(&list.handles[i], context);
    }
}

void unitPassStepParticles(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input) {
    if (pools.ptc) pools.ptc->step(context, input);
    if (pools.ntf) pools.ntf->step(context, input);
    // There is no lock test here, so this is reset even in updates where the player is held.
    if (pools.player && pools.player->unit) pools.player->unit->interactKind = 0;
}

void unitPassPlayer(vqFieldContext* context, const vqUnitPools& pools, const vqInput* input) {
    vqFieldUnit* player = pools.player ? pools.player->unit : nullptr;
    if (!player) return;
    const int32_t lock = context ? context->lockLevel : 0;
    if (lock == 0 || lock == 1 || lock == 4) {
        pools.player->step(context, input);
        // A platform must carry the player again in this update.
        player->parent = nullptr;
        // Dropped between the step and the collisions, like the parent, so a bit found after this
        // pass was set later than the player's own step.
        player->stateFlags &= ~unitStateStompable;
        // The life state bit turns off only the collision with npcs; the map still stops the
        // player.
        if (!(player->lifeState & unitLifeContactOff) && pools.npc)
            unitCollideSolidUnits(pools.player, context, pools.npc);
        unitCollideMap(pools.player, context);
        // The companions step after the collisions, so they see the player where it ended up.
        if (pools.arm) pools.arm->step(context, input);
        if (pools.aer) pools.aer->step(context, input);
        return;
    }
    // Only the player's held message carries the input.
    sendUnitHeldStep(player, input, context);
    if (pools.arm) sendUnitCompanionHeld(pools.arm->unit, context);
    if (pools.aer) sendUnitCompanionHeld(pools.aer->unit, context);
}

void unitPassPartRects(const vqUnitPools& pools) {
    if (pools.player) pools.player->updatePartRects();
    if (pools.arm) pools.arm->updatePartRects();
    if (pools.aer) pools.aer->updatePartRects();
    if (pools.blt) pools.blt->updatePartRects();
    if (pools.npc) pools.npc->updatePartRects();
    if (pools.ptc) pools.ptc->updatePartRects();
    if (pools.ntf) pools.ntf->updatePartRects();
}

void unitPassHighWater(const vqUnitPools& pools, int32_t (&marks)[4]) {
    // The order here fixes what each index of marks means.
    vqFieldUnitList* lists[4] = {pools.npc, pools.blt, pools.ptc, pools.ntf};
    for (int i = 0; i < 4; ++i) {
        const int32_t n = lists[i] ? lists[i]->liveCount() : 0;
        // Marks never fall: with 3 live units a mark of 5 stays, with 7 it becomes 7.
        if (n > marks[i]) marks[i] = n;
    }
}

void unitPassSprites(const vqUnitPools& pools) {
    if (!pools.sprites) return;
    vqSpriteSortList& s = *pools.sprites;
    if (pools.npc) pools.npc->pushSprites(s);
    if (pools.blt) pools.blt->pushSprites(s);
    if (pools.aer) pools.aer->pushSprites(s);
    if (pools.player) pools.player->pushSprites(s);
    if (pools.arm) pools.arm->pushSprites(s);
    if (pools.ptc) pools.ptc->pushSprites(s);
    if (pools.ntf) pools.ntf->pushSprites(s);
}
