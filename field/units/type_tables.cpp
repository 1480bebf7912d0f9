// The generator tables, made of the kinds every role folder writes beside its behaviours: each id
// that no kind names holds the default row.
#include "field/units/behaviours.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"
#include "ui/draw/texture_slots.h"

#include <cstring>

namespace {

// The generic animated unit with a 2-pixel box.
constexpr vqUnitTypeRow defaultRow = {.behaviour = unitBehaviourDefault,
                                      .sheet = areaFuMpc,
                                      .boxHalfW = 2,
                                      .boxHalfH = 2,
                                      .mapHalfW = 2,
                                      .mapHalfH = 2};

// The kinds no role folder writes: npc 0 never handles a message.
constexpr vqUnitKindRow tableKinds[] = {{"npc-gen", 0, nullptr, {.sheet = areaFuMpc}}};

// The tables, the generator's first, then the edition's; each serves firstId .. firstId + count - 1.
struct Shape {
    const char* name;
    int32_t kind, count, firstId;
};
constexpr Shape shapes[] = {
    {"npc-gen", unitKindNpc, 128, 0}, {"ext-gen", unitKindNpc, 34, 256}, {"ptc-gen", unitKindPtc, 31, 0},
    {"blt-gen", unitKindBlt, 1, 0},   {"ntf-gen", unitKindNtf, 1, 0},    {"npc-kix", unitKindNpc, 6, 128},
    {"ext-kix", unitKindNpc, 1, 384}, {"ptc-kix", unitKindPtc, 1, 128},  {"blt-kix", unitKindBlt, 1, 128},
    {"drm-kix", unitKindDrm, 1, 128}, {"mpc-kix", unitKindMpc, 1, 0},    {"arm-kix", unitKindArm, 1, 0},
    {"aer-kix", unitKindAer, 1, 0},
};
constexpr int32_t shapeCount = int32_t(sizeof shapes / sizeof shapes[0]);

// Where a table's rows start among all rows.
constexpr int32_t firstRowOf(int32_t table) {
    int32_t n = 0;
    for (int32_t i = 0; i < table; ++i) n += shapes[i].count;
    return n;
}

struct Tables {
    vqUnitTypeRow rows[firstRowOf(shapeCount)];
};

void place(Tables& tables, const vqUnitKindRow& kind) {
    for (int32_t i = 0; i < shapeCount; ++i) {
        const Shape& s = shapes[i];
        if (std::strcmp(s.name, kind.table) == 0 && kind.id >= s.firstId && kind.id < s.firstId + s.count)
            tables.rows[firstRowOf(i) + kind.id - s.firstId] = kind.row;
    }
}

Tables makeTables() {
    Tables tables;
    for (vqUnitTypeRow& row : tables.rows) row = defaultRow;
    for (int32_t f = 0; f < unitBehaviourFolderCount; ++f) {
        const vqBehaviourFolder& folder = *unitBehaviourFolders[f];
        for (int32_t i = 0; i < folder.fileCount; ++i)
            for (int32_t j = 0; j < folder.files[i]->count; ++j) place(tables, folder.files[i]->kinds[j]);
    }
    for (const vqUnitKindRow& kind : tableKinds) place(tables, kind);
    return tables;
}

// Made once, at the first use, of the kind lists (constants there before any code runs); never
// changed after.
vqUnitTypeTableDef tableOf(int32_t i) {
    static const Tables tables = makeTables();
    const Shape& s = shapes[i];
    return {s.name, s.kind, tables.rows + firstRowOf(i), s.count, s.firstId, s.firstId + s.count};
}

} // namespace

const vqUnitTypeTableDef unitGeneratorTables[5] = {tableOf(0), tableOf(1), tableOf(2), tableOf(3),
                                                   tableOf(4)};
const vqUnitTypeTableDef unitEditionTables[8] = {tableOf(5), tableOf(6),  tableOf(7),  tableOf(8),
                                                 tableOf(9), tableOf(10), tableOf(11), tableOf(12)};

const vqActRow unitEditionActRows[5] = {
    {"nrml", 1, 0x02, 0},
    {"hide", unitActHidden, 0x01, 0},
    {"stop", unitActStop, 0, 0},
    {"gate", 6, 0, 0},
    // Dead: out of the map's reach, so that the body falls out of the room.
    {"dead", unitActDying2, 0x08 | 0x04, 0},
};
