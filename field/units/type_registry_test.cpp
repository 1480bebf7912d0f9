/*
 * These tests pin down the unit type registry through the fixture's box: which tables are
 * registered, what their rows hold, and how lookups, refusals and spawns answer. Most of them read
 * the registry already filled in box.unitTypes, while the two registration tests fill a local one.
 * Failures are checked twice, by the returned value and by the text that recorded() gives, so
 * errorClear() has to run before a step whose message must be told from an earlier one. The later
 * tests go on from rows to live units: spawning, retyping, draining the request queue and sending
 * messages.
 */
#include "field/units/type_registry.h"

#include "field/units/behaviours.h"
#include "field/units/test_units.h"
#include "ui/draw/texture_slots.h"

#include <set>
#include <vector>

namespace {

using TypeRegistry = UnitTest;

// The order of the expected list matters as well as its contents, because other tests index
// entries directly: npc 128 to 133 must be entry 5, right after the five generator tables. A range
// is half open, so {2, 256, 34} covers ids 256 to 289.
TEST_F(TypeRegistry, EveryTableRegisteredWithContiguousIds) {
    const vqUnitTypeRegistry& r = box.unitTypes;
    const struct {
        int32_t kind, first, count;
    } expected[] = {{2, 0, 128}, {2, 256, 34}, {6, 0, 31},  {5, 0, 1}, {7, 0, 1}, {2, 128, 6}, {2, 384, 1},
                    {6, 128, 1}, {5, 128, 1},  {8, 128, 1}, {1, 0, 1}, {3, 0, 1}, {4, 0, 1}};
    ASSERT_EQ(r.count, 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(r.entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(r.entries[i].firstId, expected[i].first) << i;
        EXPECT_EQ(r.entries[i].count, expected[i].count) << i;
        // Every id of the range finds its own row.
        for (int32_t id = expected[i].first; id < expected[i].first + expected[i].count; ++id) {
            const vqUnitTypeRow* row = nullptr;
            ASSERT_TRUE(r.findRow(row, expected[i].kind, id));
            EXPECT_EQ(row, &r.entries[i].rows[id - expected[i].first]);
        }
    }
}

// Builds the set of ids that should hold the default row and compares it with every registered row
// in both directions, so a missing default and an unexpected one both fail.
TEST_F(TypeRegistry, SeventyFourDefaultRows) {
    const std::set<std::pair<int32_t, int32_t>> defaults = [] {
        std::set<std::pair<int32_t, int32_t>> s;
        for (int id : {1, 6, 9, 16, 24, 31, 36, 48, 50, 55, 58, 66, 68, 74, 75, 78, 79}) s.insert({2, id});
        for (int id = 61; id <= 64; ++id) s.insert({2, id});
        for (int id = 82; id <= 85; ++id) s.insert({2, id});
        for (int id = 92; id <= 94; ++id) s.insert({2, id});
        for (int id = 96; id <= 103; ++id) s.insert({2, id});
        for (int id = 106; id <= 109; ++id) s.insert({2, id});
        for (int id = 111; id <= 125; ++id) s.insert({2, id});
        for (int id : {258, 264, 266, 267, 284, 384}) s.insert({2, id});
        for (int id = 274; id <= 280; ++id) s.insert({2, id});
        for (auto k : {std::pair{6, 19}, {5, 0}, {7, 0}, {6, 128}, {5, 128}, {8, 128}}) s.insert(k);
        return s;
    }();
    // Guards the list itself: a set swallows duplicates, so an id typed twice above would show
    // here as a smaller size.
    ASSERT_EQ(defaults.size(), 74u);
    const vqUnitTypeRegistry& r = box.unitTypes;
    int defaultRows = 0, defaultBehaviour = 0;
    for (int i = 0; i < r.count; ++i) {
        for (int32_t k = 0; k < r.entries[i].count; ++k) {
            const vqUnitTypeRow& row = r.entries[i].rows[k];
            // The behaviour alone does not make a default row, since some rows use
            // unitBehaviourDefault with values of their own. Those count towards defaultBehaviour
            // but not defaultRows, which gives 74 + 5 = 79.
            const bool isDefault = row.behaviour == unitBehaviourDefault && row.sheet == areaFuMpc &&
                                   row.frameW == 0 && row.boxHalfW == 2 && row.mapHalfH == 2 &&
                                   row.life == 0 && !row.name;
            const auto key = std::pair{r.entries[i].kind, r.entries[i].firstId + k};
            EXPECT_EQ(isDefault, defaults.count(key) == 1) << key.first << "-" << key.second;
            defaultRows += isDefault;
            defaultBehaviour += row.behaviour == unitBehaviourDefault;
        }
    }
    EXPECT_EQ(defaultRows, 74);
    EXPECT_EQ(defaultBehaviour, 79); // and ext 287, 288, 289, ptc 16, npc 133
    // Npc 0 is named by no role folder but is still not a default row: it has no behaviour and an
    // empty box.
    const vqUnitTypeRow* zero = nullptr;
    ASSERT_TRUE(r.findRow(zero, 2, 0));
    EXPECT_EQ(zero->behaviour, nullptr);
    EXPECT_EQ(zero->boxHalfW, 0);
}

TEST_F(TypeRegistry, Lookups) {
    const vqUnitTypeRegistry& r = box.unitTypes;
    const vqUnitTypeRow* row = nullptr;
    // Id 130 lies in the table that starts at 128, hence row 130 - 128 = 2 of entry 5.
    ASSERT_TRUE(r.findRow(row, 2, 130));
    EXPECT_EQ(row, &r.entries[5].rows[2]);
    EXPECT_EQ(row->behaviour, unitBehaviourHimawari);
    // Id 200 falls in the gap between the npc tables, which end at 133 and resume at 256. The
    // error names kind and id.
    EXPECT_FALSE(r.findRow(row, 2, 200));
    EXPECT_EQ(recorded(), "fuid:2-200");
    errorClear();
    EXPECT_FALSE(r.findRow(row, 5, 137));
    EXPECT_EQ(recorded(), "fuid:5-137");

    errorClear();
    ASSERT_TRUE(r.findNpcRowByName(row, "gondola"));
    EXPECT_EQ(row, &r.entries[0].rows[69]);
    ASSERT_TRUE(r.findNpcRowByName(row, "testCircle"));
    EXPECT_EQ(row, &r.entries[1].rows[286 - 256]);
    // Names are matched with case, so the capital letter makes this a miss.
    EXPECT_FALSE(r.findNpcRowByName(row, "Gondola"));
    EXPECT_EQ(recorded(), "fuid:Gondola");
    // This name belongs to kind 1, as the lookup by kind below shows, so the npc search must not
    // find it.
    EXPECT_FALSE(r.findNpcRowByName(row, "kix"));

    int32_t id = 0;
    ASSERT_TRUE(r.findTypeIdByName(id, 2, "pushkey"));
    EXPECT_EQ(id, 289);
    ASSERT_TRUE(r.findTypeIdByName(id, 1, "kix"));
    EXPECT_EQ(id, 0);
    errorClear();
    // Unlike the two row lookups, a miss here records no error; a caller that wants one must
    // report it itself.
    EXPECT_FALSE(r.findTypeIdByName(id, 6, "goal"));
    EXPECT_EQ(recorded(), "");
}

// Covers the two reasons for refusing a table: a row count that differs from the id range, and a
// full registry.
TEST_F(TypeRegistry, RegistrationRefusals) {
    vqUnitTypeRegistry r;
    static const vqUnitTypeRow rows[2] = {};
    // The edition's second companion table as once printed, with two rows for one id.
    EXPECT_FALSE(r.addTable("aer-kix", 4, rows, 2, 0, 1));
    // The message gives rows against ids: two rows for the range 0 to 1, which holds one id.
    EXPECT_EQ(recorded(), "aer-kix(2/1)");
    // All sixteen must fit, which also proves that the table refused above took up no slot.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(r.addTable("t", 2, rows, 1, 1000 + i, 1001 + i));
    errorClear();
    // One row for one id is a valid shape, so only the lack of room can refuse this seventeenth
    // table.
    EXPECT_FALSE(r.addTable("t", 2, rows, 1, 0, 1));
    EXPECT_EQ(recorded(), "futblov");
}

// A failed registration is not undone: the five generator tables stay, without edition tables or
// acts. Each call starts from an empty registry, so the count after the second call is 13 and not
// 5 + 13.
TEST_F(TypeRegistry, EditionOtherThanFiveFailsAfterTheGeneratorTables) {
    vqUnitTypeRegistry r;
    EXPECT_FALSE(registerUnitTypes(r, 3));
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.acts.count, 0);
    EXPECT_TRUE(registerUnitTypes(r, 5));
    EXPECT_EQ(r.count, 13);
    EXPECT_EQ(r.acts.count, 5) << "nrml, hide, stop, gate and dead";
    EXPECT_FALSE(registerUnitTypes(r, 3));
    EXPECT_EQ(r.count, 5) << "registered anew";
    EXPECT_EQ(r.acts.count, 0);
}

TEST_F(TypeRegistry, SpawnCopiesTheRowScaledByTheStretch) {
    // Has to be set before the spawn, which scales the sheet rectangle as it copies the row.
    box.context.stretch = 2;
    vqFieldUnit* u = box.spawn(unitKindNpc, 35, 100, 50, "crusher");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->behaviour, unitBehaviourFallingCrusher);
    EXPECT_EQ(u->sheet, 6);
    EXPECT_EQ(u->parts[0].sheetX, 128);
    EXPECT_EQ(u->parts[0].sheetY, 192);
    EXPECT_EQ(u->parts[0].frameW, 64);
    EXPECT_EQ(u->parts[0].frameH, 32);
    EXPECT_EQ(u->boxHalfW, 24);
    EXPECT_EQ(u->boxHalfH, 8);
    EXPECT_EQ(u->mapHalfW, 24);
    EXPECT_EQ(u->life, 3);
    EXPECT_EQ(u->maxLife, 3);
    EXPECT_EQ(u->damageClass, 5);
    EXPECT_EQ(u->lockThreshold, 3);
    // The cell mask depends on the kind: unitCellNpc here, unitCellBullet for the bullet below,
    // and 0 for the particle, which therefore has no map collision.
    EXPECT_EQ(u->cellMask, 2);
    EXPECT_EQ(u->unitFlags, unitFlagOneWayTop | unitFlagSolid | unitFlagActive)
        << "the crusher's init sets its own, keeping it active";
    EXPECT_EQ(u->hitMask, 1);
    EXPECT_EQ(u->partsInUse, 1);
    EXPECT_EQ(u->homeX, 100);
    EXPECT_STREQ(u->name, "crusher");
    vqFieldUnit* b = box.spawn(unitKindBlt, 0, 10, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->cellMask, 4);
    EXPECT_EQ(b->unitFlags, unitFlagArmoured | unitFlagActive);
    vqFieldUnit* p = box.spawn(unitKindPtc, 8, 10, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cellMask, 0);
    EXPECT_EQ(p->hitMask, 0);
    EXPECT_EQ(p->lockThreshold, 4);
}

// Turning a live unit into another type keeps its position and name but resets what belonged to
// the old type. The fields set below are given values that the reset must visibly replace.
TEST_F(TypeRegistry, RetypeKeepsPlaceAndName) {
    vqFieldUnit* u = box.spawn(unitKindNpc, 17, 100, 50, "sign");
    ASSERT_NE(u, nullptr);
    u->x = 120;
    u->vx = 3;
    u->kindFlags = unitKindFlagEnemy;
    u->contactDamage = 2;
    ASSERT_TRUE(box.unitTypes.spawnByType(ctx(), u, 289));
    EXPECT_EQ(u->typeId, 289);
    // Home becomes the place where the unit stands now, 120, not the 100 it was spawned at.
    EXPECT_EQ(u->homeX, 120);
    EXPECT_EQ(u->vx, 0);
    EXPECT_EQ(u->kindFlags, 0);
    EXPECT_EQ(u->contactDamage, 0);
    EXPECT_EQ(u->life, 2);
    EXPECT_EQ(u->value, 30);
    EXPECT_STREQ(u->name, "sign");
    // The unit is found by its own name and the new type by the type's name; the result is the
    // number of units changed.
    EXPECT_EQ(box.npc.retypeByName(ctx(), "sign", "title"), 1);
    EXPECT_EQ(u->typeId, 287);
    errorClear();
    // An unknown type name changes no unit and records an error with the kind and the name.
    EXPECT_EQ(box.npc.retypeByName(ctx(), "sign", "nothing"), 0);
    EXPECT_EQ(recorded(), "fus:2-nothing");
}

// These ids lie outside every table, yet a request for one is dropped quietly, although findRow
// records an error for 5-137 in Lookups. Each request is tried directly on a slot and again
// through the queue.
TEST_F(TypeRegistry, IdsThatNameNothingAreDroppedWithoutAnError) {
    for (auto [kind, id] : {std::pair{2, 385}, {2, 393}, {5, 137}, {5, 138}, {5, 139}}) {
        vqSpawnRequest request{};
        request.kind = kind;
        request.typeId = static_cast<uint16_t>(id);
        vqFieldUnit slot{};
        EXPECT_EQ(box.unitTypes.spawnFromRequest(ctx(), &slot, request), vqSpawnResult::dropped);
        ASSERT_TRUE(box.queue.pushCopy(request));
    }
    unitPassDrainQueue(ctx(), box.pools);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(box.npc.liveCount() + box.blt.liveCount(), 0);
    vqSpawnRequest other{};
    other.kind = 2;
    // Id 386 is just as absent from the tables but is not among the tolerated ids, so it fails
    // with an error.
    other.typeId = 386;
    vqFieldUnit slot{};
    EXPECT_EQ(box.unitTypes.spawnFromRequest(ctx(), &slot, other), vqSpawnResult::failed);
    EXPECT_EQ(recorded(), "fuid:2-386");
}

// A row's behaviour leaves the messages it does not handle to the default handling.
TEST_F(TypeRegistry, BehavioursLeaveTheRestToTheDefault) {
    vqFieldUnit* u = box.spawn(unitKindNpc, 69, 100, 50, "gondola");
    ASSERT_NE(u, nullptr);
    // Set so that the default equip handling, which clears it, leaves a trace.
    u->playerState[1] = 1;
    EXPECT_TRUE(sendUnitEquip(u, false, ctx()));
    EXPECT_EQ(u->playerState[1], 0);
    // The player's behaviour leaves its init to the default player init.
    vqFieldUnit* p = player();
    p->behaviour = playerBehaviour;
    // Starts at 0 so that the 1 checked below can only come from the init.
    p->life = 0;
    EXPECT_TRUE(sendUnitInit(p, ctx()));
    EXPECT_EQ(p->life, 1);
}

} // namespace
