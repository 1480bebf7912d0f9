// The generator tables, made at start-up of the kinds every role folder writes beside its
// behaviours: each id that no kind names holds the default row.
#include "field/units/behaviours.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"

#include <cstring>

namespace {

// The generic animated unit with a 2-pixel box.
constexpr vqUnitTypeRow defaultRow = {.behaviour = unitBehaviourDefault,
                                      .sheet = 14,
                                      .boxHalfW = 2,
                                      .boxHalfH = 2,
                                      .mapHalfW = 2,
                                      .mapHalfH = 2};

// The kinds no role folder writes: npc 0 never handles a message.
constexpr vqUnitKindRow tableKinds[] = {{"npc-gen", 0, nullptr, {.sheet = 14}}};

vqUnitTypeRow rowsNpcGen[128];
vqUnitTypeRow rowsExtGen[34];
vqUnitTypeRow rowsPtcGen[31];
vqUnitTypeRow rowsBltGen[1];
vqUnitTypeRow rowsNtfGen[1];
vqUnitTypeRow rowsNpcKix[6];
vqUnitTypeRow rowsExtKix[1];
vqUnitTypeRow rowsPtcKix[1];
vqUnitTypeRow rowsBltKix[1];
vqUnitTypeRow rowsDrmKix[1];
vqUnitTypeRow rowsMpcKix[1];
vqUnitTypeRow rowsArmKix[1];
vqUnitTypeRow rowsAerKix[1];

} // namespace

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

namespace {

// The rows of unitGeneratorTables' tables, then of unitEditionTables', in their order.
vqUnitTypeRow* const tableRows[] = {rowsNpcGen, rowsExtGen, rowsPtcGen, rowsBltGen, rowsNtfGen,
                                    rowsNpcKix, rowsExtKix, rowsPtcKix, rowsBltKix, rowsDrmKix,
                                    rowsMpcKix, rowsArmKix, rowsAerKix};
constexpr int32_t generatorTableCount = 5;

// Each table with its rows.
template <class Visit> void eachTable(Visit&& visit) {
    for (int32_t i = 0; i < int32_t(sizeof tableRows / sizeof tableRows[0]); ++i)
        visit(i < generatorTableCount ? unitGeneratorTables[i] : unitEditionTables[i - generatorTableCount],
              tableRows[i]);
}

void place(const vqUnitKindRow& kind) {
    eachTable([&](const vqUnitTypeTableDef& table, vqUnitTypeRow* rows) {
        if (std::strcmp(table.name, kind.table) == 0 && kind.id >= table.firstId &&
            kind.id < table.firstId + table.count)
            rows[kind.id - table.firstId] = kind.row;
    });
}

bool makeTables() {
    eachTable([](const vqUnitTypeTableDef& table, vqUnitTypeRow* rows) {
        for (int32_t j = 0; j < table.count; ++j) rows[j] = defaultRow;
    });
    for (int32_t f = 0; f < unitBehaviourFolderCount; ++f) {
        const vqBehaviourFolder& folder = *unitBehaviourFolders[f];
        for (int32_t i = 0; i < folder.fileCount; ++i)
            for (int32_t j = 0; j < folder.files[i]->count; ++j) place(folder.files[i]->kinds[j]);
    }
    for (const vqUnitKindRow& kind : tableKinds) place(kind);
    return true;
}

// Before main: the kind lists are constants, there before any code runs.
[[maybe_unused]] const bool tablesMade = makeTables();

} // namespace
