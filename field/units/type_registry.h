#pragma once
// The generator tables: constant rows (behaviour, sprite, boxes, damage class, lock byte, life,
// value, name) registered by table at game init in one registry, looked up by unit kind and type
// id, or npc rows by name. Every spawn and re-type copies its row into the unit.

#include <cstdint>

#include "field/units/unit.h"

struct vqFieldContext;
struct vqSpawnRequest;

struct vqUnitTypeRow {
    vqUnitBehaviour behaviour = nullptr; // none: a unit of this type never handles messages
    uint8_t sheet = 0;
    uint16_t frameX = 0, frameY = 0, frameW = 0, frameH = 0; // unscaled sheet pixels
    uint8_t damageClass = 0;
    uint8_t lock = 0;                                               // lockThreshold = lock + 3
    uint8_t boxHalfW = 0, boxHalfH = 0, mapHalfW = 0, mapHalfH = 0; // unscaled pixels
    int16_t life = 0; // the player's row: the sprite's vertical offset
    int16_t value = 0;
    const char* name = nullptr;
};

// A kind of unit as the role file that defines its behaviour writes it: the generator table that
// serves it, its type id there, the behaviour's name and the row. The tables are made of the kinds
// at start-up (type_tables.cpp).
struct vqUnitKindRow {
    const char* table;
    int32_t id;
    const char* behaviourName;
    vqUnitTypeRow row;
};
// One kind, its row by the fields that are not 0:
// ZN_UNIT_KIND("npc-gen", 73, unitBehaviourSavePoint, .sheet = areaFuDebug, .frameX = 80, ...).
#define ZN_UNIT_KIND(table, id, fn, ...)                                                                     \
    vqUnitKindRow {                                                                                          \
        table, id, #fn, {                                                                                    \
            .behaviour = fn, __VA_ARGS__                                                                     \
        }                                                                                                    \
    }

struct vqUnitTypeTable {
    int32_t kind;
    const vqUnitTypeRow* rows;
    int32_t count;
    int32_t firstId; // serves firstId .. firstId + count - 1
};

// What a spawn did: made the unit, dropped a request for an id that names nothing (logged), or
// failed (recorded).
enum class vqSpawnResult { made, dropped, failed };

class vqUnitTypeRegistry {
public:
    static constexpr int32_t capacity = 16;

    // Refuses count != end - first ("%s(%d/%d)") and a full registry ("futblov").
    bool addTable(const char* name, int32_t kind, const vqUnitTypeRow* rows, int32_t count, int32_t firstId,
                  int32_t endId);
    // First entry of that kind holding the id; none: "fuid:%d-%d".
    bool findRow(const vqUnitTypeRow*& out, int32_t kind, int32_t typeId) const;
    // Within the entries of one kind; none: false without a message.
    bool findTypeIdByName(int32_t& out, int32_t kind, const char* name) const;
    // Searches the rows of every npc entry in registration order (case-sensitive); none: "fuid:%s".
    bool findNpcRowByName(const vqUnitTypeRow*& out, const char* name) const;
    void clear() {
        count = 0;
        acts = vqActTable{};
    }

    // Fills a slot from a request and its type row, sends unitMsgInit; the caller gives the serial.
    vqSpawnResult spawnFromRequest(vqFieldContext* context, vqFieldUnit* slot,
                                   const vqSpawnRequest& request) const;
    // Re-type in place, keeping position, name, parent, flag, param and direction.
    bool spawnByType(vqFieldContext* context, vqFieldUnit* unit, int32_t typeId) const;

    vqUnitTypeTable entries[capacity] = {};
    int32_t count = 0;
    vqActTable acts; // the player's acts by name, installed with the edition tables
};

// The game's registry, a slot of the game's owner (made at game init, freed by its teardown);
// null outside it. Units reach the registry through their context, the field through its
// services.
extern vqUnitTypeRegistry* gUnitTypeRegistry;

// The five generator tables and, only for edition 5, the edition tables with the player's acts;
// false when a registration fails or the edition is not 5.
bool registerUnitTypes(vqUnitTypeRegistry& registry, int32_t edition);
bool registerUnitTypeTables(vqUnitTypeRegistry& registry);
bool registerEditionUnitTypeTables(vqUnitTypeRegistry& registry);

// Copies a row into a unit: behaviour, sheet, boxes and first frame times the stretch
// (truncated), life, value, damage class, lock threshold, opacity 1.
void applyUnitTypeRow(vqFieldUnit* unit, const vqUnitTypeRow& row, float stretch);

// Requests for these ids are made by behaviours of this build though no table holds them; they
// name nothing and are dropped with a log line.
bool unitTypeIdNamesNothing(int32_t kind, int32_t typeId);

// The constant tables, in registration order.
struct vqUnitTypeTableDef {
    const char* name;
    int32_t kind;
    const vqUnitTypeRow* rows;
    int32_t count;
    int32_t firstId;
    int32_t endId;
};
extern const vqUnitTypeTableDef unitGeneratorTables[5];
extern const vqUnitTypeTableDef unitEditionTables[8];
extern const vqActRow unitEditionActRows[5];
