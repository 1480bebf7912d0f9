/*
 * Maps a unit kind and type id to a constant row and builds units from it. Tables are registered
 * first, each covering a run of ids; lookups then scan them in registration order. Both a spawn
 * and a re-type reset the unit, find its row, copy it in with the context's stretch and send init
 * last, so a behaviour's init sees the finished unit and can override what the row gave.
 */
#include "field/units/type_registry.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "field/units/field_context.h"
#include "field/units/unit_list.h"
#include "field/units/unit_messages.h"

#include <cstring>

vqUnitTypeRegistry* gUnitTypeRegistry = nullptr;

bool vqUnitTypeRegistry::addTable(const char* name, int32_t kind, const vqUnitTypeRow* rows, int32_t rowCount,
                                  int32_t firstId, int32_t endId) {
    if (rowCount != endId - firstId) {
        errorSet("%s(%d/%d)", name ? name : "", rowCount, endId - firstId);
        return false;
    }
    if (count >= capacity) {
        errorSet("futblov");
        return false;
    }
    // Only the pointer to the rows is kept, so they must outlive the registry. The check above
    // guarantees that the ids firstId to endId - 1 each have a row.
    entries[count++] = vqUnitTypeTable{kind, rows, rowCount, firstId};
    return true;
}

bool vqUnitTypeRegistry::findRow(const vqUnitTypeRow*& out, int32_t kind, int32_t typeId) const {
    for (int32_t i = 0; i < count; ++i) {
        const vqUnitTypeTable& t = entries[i];
        // A table with firstId 10 and count 5 serves ids 10 to 14, and id 12 reads rows[2]. Where
        // ranges of one kind overlap, the earlier table wins. On failure out is left as it was.
        if (t.kind == kind && typeId >= t.firstId && typeId < t.firstId + t.count) {
            out = &t.rows[typeId - t.firstId];
            return true;
        }
    }
    errorSet("fuid:%d-%d", kind, typeId);
    return false;
}

bool vqUnitTypeRegistry::findTypeIdByName(int32_t& out, int32_t kind, const char* name) const {
    if (!name) return false;
    for (int32_t i = 0; i < count; ++i) {
        const vqUnitTypeTable& t = entries[i];
        if (t.kind != kind) continue;
        for (int32_t r = 0; r < t.count; ++r) {
            // Rows may have no name, and strcmp must not be given null.
            if (t.rows[r].name && std::strcmp(t.rows[r].name, name) == 0) {
                out = t.firstId + r;
                return true;
            }
        }
    }
    return false;
}

bool vqUnitTypeRegistry::findNpcRowByName(const vqUnitTypeRow*& out, const char* name) const {
    // A null name skips the search and ends in the error below with an empty name.
    for (int32_t i = 0; name && i < count; ++i) {
        const vqUnitTypeTable& t = entries[i];
        if (t.kind != unitKindNpc) continue;
        for (int32_t r = 0; r < t.count; ++r) {
            if (t.rows[r].name && std::strcmp(t.rows[r].name, name) == 0) {
                out = &t.rows[r];
                return true;
            }
        }
    }
    errorSet("fuid:%s", name ? name : "");
    return false;
}

// Scaled sizes lose their fraction: a half width of 5 at stretch 1.5 becomes 7. Only the first
// part gets a frame, and a unit without parts is left without one.
void applyUnitTypeRow(vqFieldUnit* unit, const vqUnitTypeRow& row, float stretch) {
    unit->behaviour = row.behaviour;
    unit->sheet = row.sheet;
    unit->boxHalfW = static_cast<int16_t>(row.boxHalfW * stretch);
    unit->boxHalfH = static_cast<int16_t>(row.boxHalfH * stretch);
    unit->mapHalfW = static_cast<uint8_t>(row.mapHalfW * stretch);
    unit->mapHalfH = static_cast<uint8_t>(row.mapHalfH * stretch);
    unit->life = unit->maxLife = row.life;
    unit->value = unit->value2 = row.value;
    unit->damageClass = static_cast<int8_t>(row.damageClass);
    unit->lockThreshold = static_cast<uint8_t>(row.lock + 3);
    if (unit->parts && unit->partCapacity > 0) {
        vqFieldUnitPart& part = unit->parts[0];
        part.sheetX = static_cast<int16_t>(row.frameX * stretch);
        part.sheetY = static_cast<int16_t>(row.frameY * stretch);
        part.frameW = static_cast<int16_t>(row.frameW * stretch);
        part.frameH = static_cast<int16_t>(row.frameH * stretch);
    }
    unit->opacity = 1.0f;
}

bool unitTypeIdNamesNothing(int32_t kind, int32_t typeId) {
    if (kind == unitKindNpc) return typeId == 385 || typeId == 393;
    if (kind == unitKindBlt) return typeId >= 137 && typeId <= 139;
    return false;
}

namespace {

float contextStretch(const vqFieldContext* context) {
    // A missing context, or a stretch that is zero, negative or not a number, counts as 1, so
    // boxes and frames keep their row sizes.
    return context && context->stretch > 0 ? context->stretch : 1.0f;
}

// The init of a new or re-typed unit, sent inline: the player falls back to its default init.
void initSpawnedUnit(vqFieldContext* context, vqFieldUnit* unit) {
    if (unit->behaviour) sendUnitInit(unit, context);
}

} // namespace

vqSpawnResult vqUnitTypeRegistry::spawnFromRequest(vqFieldContext* context, vqFieldUnit* slot,
                                                   const vqSpawnRequest& request) const {
    // Tested before the slot is touched, so a dropped request leaves it unchanged.
    if (unitTypeIdNamesNothing(request.kind, request.typeId)) {
        logPrintf("spawn %d-%d dropped: no such unit", request.kind, request.typeId);
        return vqSpawnResult::dropped;
    }
    unitResetSlot(slot);
    if (slot->partCapacity > 0) slot->partsInUse = 1;
    slot->x = slot->homeX = request.x;
    slot->y = slot->homeY = request.y;
    slot->direction = request.direction;
    slot->param = request.param;
    slot->parent = request.parent;
    slot->flagId = request.flagId;
    slot->placeFlags = request.placeFlags;
    copyUnitName(slot->name, request.name);
    const vqUnitTypeRow* row = nullptr;
    // The slot has already been reset and holds the request's position and name, but it is not
    // marked alive, since that happens only once a row is found.
    if (!findRow(row, request.kind, request.typeId)) return vqSpawnResult::failed;
    // Kinds other than these two keep the masks and flags that the reset left.
    if (request.kind == unitKindNpc) {
        slot->cellMask = unitCellNpc;
        slot->unitFlags = unitFlagActive | unitFlagOneWayFloor;
        slot->hitMask = unitHitTakesPart;
    } else if (request.kind == unitKindBlt) {
        slot->cellMask = unitCellBullet;
        slot->unitFlags = unitFlagActive | unitFlagArmoured;
        slot->hitMask = unitHitTakesPart;
    }
    slot->kind = static_cast<uint8_t>(request.kind);
    slot->typeId = static_cast<int16_t>(request.typeId);
    slot->lifeState = unitLifeAlive;
    applyUnitTypeRow(slot, *row, contextStretch(context));
    // Must stay last: init handlers read the name, flag, param and direction set above, and may
    // change the box or position that the row and request gave.
    initSpawnedUnit(context, slot);
    return vqSpawnResult::made;
}

// The kind stays, so the new id is looked up among the same kind's tables. The unit's present
// position becomes its home, and its life state is not touched here.
bool vqUnitTypeRegistry::spawnByType(vqFieldContext* context, vqFieldUnit* unit, int32_t typeId) const {
    unit->actTimer = 0;
    unit->homeX = unit->x;
    unit->homeY = unit->y;
    unit->unitFlags = unitFlagActive | unitFlagOneWayFloor;
    unit->typeId = static_cast<int16_t>(typeId);
    unit->act = 0;
    unit->vx = unit->vy = 0;
    // Clears every part the unit has room for, not just those in use. It has to come before
    // applyUnitTypeRow, which writes the first part's frame.
    if (unit->parts)
        std::memset(static_cast<void*>(unit->parts), 0, sizeof(vqFieldUnitPart) * unit->partCapacity);
    unit->hitPush = 0;
    unit->cellMask = unitCellNpc;
    unit->drawFlags = 0;
    unit->hitMask = unitHitTakesPart;
    unit->contact = 0;
    unit->kindFlags = 0;
    unit->touchedSides = 0;
    unit->contactDamage = 0;
    unit->interactKind = 0;
    unit->dropBag = 0;
    unit->opacity = 1.0f;
    unit->partsInUse = unit->partCapacity > 0 ? 1 : 0;
    const vqUnitTypeRow* row = nullptr;
    // By now the motion, flags and parts are cleared and the new type id is stored, so false does
    // not mean the unit is unchanged: it still has its old behaviour, sheet and boxes.
    if (!findRow(row, unit->kind, typeId)) return false;
    applyUnitTypeRow(unit, *row, contextStretch(context));
    initSpawnedUnit(context, unit);
    return true;
}

bool registerUnitTypeTables(vqUnitTypeRegistry& registry) {
    for (const vqUnitTypeTableDef& t : unitGeneratorTables)
        if (!registry.addTable(t.name, t.kind, t.rows, t.count, t.firstId, t.endId)) return false;
    return true;
}

bool registerEditionUnitTypeTables(vqUnitTypeRegistry& registry) {
    registry.acts.rows = unitEditionActRows;
    registry.acts.count = int32_t(sizeof unitEditionActRows / sizeof unitEditionActRows[0]);
    for (const vqUnitTypeTableDef& t : unitEditionTables)
        if (!registry.addTable(t.name, t.kind, t.rows, t.count, t.firstId, t.endId)) return false;
    return true;
}

bool registerUnitTypes(vqUnitTypeRegistry& registry, int32_t edition) {
    // Starting from empty lets this be called again without filling the registry with duplicates.
    registry.clear();
    // The order matters: the generator tables go in before the edition is tested, so another
    // edition returns false with those tables registered but no acts installed.
    return registerUnitTypeTables(registry) && edition == 5 && registerEditionUnitTypeTables(registry);
}
