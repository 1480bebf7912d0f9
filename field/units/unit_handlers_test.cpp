// The behaviour adapter and the folders that name every behaviour of the generator tables.
#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "field/units/unit_handlers.h"

#include <set>
#include <string>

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
    std::set<std::string> names;
    for (int32_t i = 0; i < unitBehaviourFolderCount; ++i) {
        const vqBehaviourFolder& f = *unitBehaviourFolders[i];
        for (int32_t j = 0; j < f.count; ++j)
            EXPECT_TRUE(names.insert(f.names[j].name).second) << f.names[j].name << " named twice";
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

} // namespace
