// The behaviour adapter, the folders that name every behaviour of the generator tables, and the
// tables made of the folders' kinds.
#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "field/units/unit_handlers.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace {

using Handlers = UnitTest;

int touches = 0;
bool countTouch(vqFieldUnit*, vqFieldContext*, vqFieldUnit*) {
    ++touches;
    return false; // leaves the touch to the default handling
}
bool removeOnStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    unitRemove(unit, context);
    return false;
}
ZN_UNIT_BEHAVIOUR_HANDLERS(probeBehaviour, .step = removeOnStep, .touch = countTouch)

TEST_F(Handlers, UnhandledMessagesGoToTheDefaultHandling) {
    vqFieldUnit* u = npcAt(50, 50, probeBehaviour);
    // No init handler: the default answers (false for an npc).
    EXPECT_FALSE(probeBehaviour(u, unitMsgInit, nullptr, ctx()));
    // A touch handler that declines: the default touch of an npc handles it.
    touches = 0;
    EXPECT_TRUE(probeBehaviour(u, unitMsgTouch, player(), ctx()));
    EXPECT_EQ(touches, 1);
    // An act name without a handler: the default act by name ("3" gives act 30).
    EXPECT_TRUE(probeBehaviour(u, unitMsgAct, const_cast<char*>("3"), ctx()));
    EXPECT_EQ(u->act, 30);
    // A handler that removes its unit: nothing is left for the default step (which would record
    // the act error).
    errorClear();
    EXPECT_FALSE(probeBehaviour(u, unitMsgStep, nullptr, ctx()));
    EXPECT_FALSE(unitAlive(u));
    EXPECT_EQ(recorded(), "");
}

TEST_F(Handlers, EveryRowOfEveryTableNamesARegisteredBehaviour) {
    std::map<std::string, vqUnitBehaviour> names;
    for (int32_t i = 0; i < unitBehaviourFolderCount; ++i) {
        const vqBehaviourFolder& f = *unitBehaviourFolders[i];
        for (int32_t j = 0; j < f.fileCount; ++j)
            for (int32_t k = 0; k < f.files[j]->count; ++k) {
                const vqUnitKindRow& kind = f.files[j]->kinds[k];
                const auto [it, fresh] = names.emplace(kind.behaviourName, kind.row.behaviour);
                EXPECT_TRUE(fresh || it->second == kind.row.behaviour)
                    << kind.behaviourName << " named twice";
            }
    }
    int rows = 0;
    const auto walk = [&](const vqUnitTypeTableDef& table) {
        for (int32_t i = 0; i < table.count; ++i) {
            const vqUnitBehaviour b = table.rows[i].behaviour;
            if (!b) continue; // a type that never handles messages
            ++rows;
            EXPECT_NE(unitBehaviourName(b), nullptr) << table.name << " row " << table.firstId + i;
        }
    };
    for (const auto& t : unitGeneratorTables) walk(t);
    for (const auto& t : unitEditionTables) walk(t);
    EXPECT_GT(rows, 150);
    // No row stands on a placeholder: every folder is a role folder (or the player's).
    for (int32_t i = 0; i < unitBehaviourFolderCount; ++i)
        EXPECT_STRNE(unitBehaviourFolders[i]->folder, "placeholders");
}

// A kind names a table and an id within it that no other kind takes, and the table holds its row
// there; a kind that missed its place would leave the default row in the table unseen.
TEST(UnitKinds, EveryKindHoldsAnIdOfItsOwnAndItsRowIsThere) {
    std::set<std::pair<std::string, int32_t>> taken;
    int kinds = 0;
    for (int32_t f = 0; f < unitBehaviourFolderCount; ++f) {
        const vqBehaviourFolder& folder = *unitBehaviourFolders[f];
        for (int32_t i = 0; i < folder.fileCount; ++i)
            for (int32_t j = 0; j < folder.files[i]->count; ++j) {
                const vqUnitKindRow& kind = folder.files[i]->kinds[j];
                SCOPED_TRACE(std::string(kind.table) + " " + std::to_string(kind.id));
                ++kinds;
                EXPECT_TRUE(taken.emplace(kind.table, kind.id).second) << "an id two kinds take";
                const vqUnitTypeTableDef* table = nullptr;
                for (const vqUnitTypeTableDef* set : {unitGeneratorTables, unitEditionTables})
                    for (int32_t t = 0; t < (set == unitGeneratorTables ? 5 : 8); ++t)
                        if (std::strcmp(set[t].name, kind.table) == 0) table = &set[t];
                ASSERT_NE(table, nullptr) << "no such table";
                ASSERT_GE(kind.id, table->firstId);
                ASSERT_LT(kind.id, table->firstId + table->count);
                const vqUnitTypeRow& row = table->rows[kind.id - table->firstId];
                EXPECT_EQ(row.behaviour, kind.row.behaviour);
                EXPECT_EQ(std::make_tuple(row.sheet, row.frameX, row.frameY, row.frameW, row.frameH,
                                          row.damageClass, row.lock, row.boxHalfW, row.boxHalfH, row.mapHalfW,
                                          row.mapHalfH, row.life, row.value, row.name),
                          std::make_tuple(kind.row.sheet, kind.row.frameX, kind.row.frameY, kind.row.frameW,
                                          kind.row.frameH, kind.row.damageClass, kind.row.lock,
                                          kind.row.boxHalfW, kind.row.boxHalfH, kind.row.mapHalfW,
                                          kind.row.mapHalfH, kind.row.life, kind.row.value, kind.row.name));
            }
    }
    EXPECT_GT(kinds, 130);
}

} // namespace
