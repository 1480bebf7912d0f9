// The zoo rooms of the demo, played headless: each loads, runs a few hundred updates with scripted
// buttons without a recorded error, and its units do what they are placed for. The room events are
// not run here (the recording seam only logs the starts): where a room's event drives a unit, the
// test does what that event does (a flag, an act by name) after seeing the start.
#include "field/play/field_step.h"
#include "field/play/test_field.h"
#include "field/units/behaviours.h"
#include "field/units/type_registry.h"
#include "field/units/unit_handlers.h"
#include "ui/input/input.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

class ZooRooms : public FieldTest {
protected:
    void visit(const char* room) {
        ASSERT_TRUE(loaded) << recordedError();
        errorClear();
        ASSERT_TRUE(enter(room)) << recordedError();
        calls.clear();
        outside.take();
        updates = 0;
    }
    // One update with these buttons held; the outside calls are kept.
    void step(uint32_t held = 0) {
        vqInput in;
        in.held = held;
        in.pressed = held & ~previous;
        previous = held;
        stepField(*field, &in);
        ++updates;
        bool section = false;
        for (std::string& c : outside.take()) {
            section = section || c.rfind("section ", 0) == 0;
            calls.push_back(std::move(c));
        }
        // Every section of these rooms exits at once.
        if (section) endPlayerInteraction(*field);
        ASSERT_EQ(recordedError(), "") << "update " << updates;
    }
    // Steps with the buttons until the condition holds; false after `limit` updates.
    template <typename Condition> bool stepUntil(Condition done, int32_t limit, uint32_t held = 0) {
        for (int32_t i = 0; i < limit && !done(); ++i) {
            step(held);
            if (::testing::Test::HasFatalFailure()) return false;
        }
        return done();
    }
    bool started(const std::string& section) const {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.rfind("section " + section + " ", 0) == 0; });
    }
    bool heard(int32_t slot) const {
        return std::find(calls.begin(), calls.end(), "sound " + std::to_string(slot)) != calls.end();
    }
    vqFieldUnit* unit(const char* name) {
        vqFieldUnit* u = nullptr;
        return field->npc.findByName(u, name) ? u : nullptr;
    }
    std::vector<vqFieldUnit*> unitsOfType(vqFieldUnitList& list, int32_t type) {
        std::vector<vqFieldUnit*> out;
        for (int32_t i = 0; i < list.capacity; ++i)
            if (list.units[i].lifeState == unitLifeAlive && list.units[i].typeId == type)
                out.push_back(&list.units[i]);
        return out;
    }
    uint16_t tile(int32_t layer, int32_t column, int32_t row) {
        uint16_t t = 0xffff;
        EXPECT_TRUE(field->layers[layer].tileAt(column, row, false, t));
        return t;
    }
    void act(const char* unitName, const char* actName) {
        EXPECT_EQ(field->npc.setActByName(&field->context, actName, unitName), 1) << unitName;
    }

    std::vector<std::string> calls;
    int32_t updates = 0;
    uint32_t previous = 0;
};

constexpr float cell = 16;
constexpr uint16_t brickTile = 4, grassTile = 2; // tile words (row x 256 + column) of mpt01

// z02: the counters fire by themselves, the player's walk meets the touch trigger, the span line
// (gone once touched) and the two dots; the bried waits for the flag the timer's event sets.
TEST_F(ZooRooms, TriggersMarkersAndInteractionPoints) {
    visit("z02");
    ASSERT_NE(unit("z2Span"), nullptr);
    // The debug units take the debug jump switch; the room-edge lines carry their prefixes.
    ASSERT_NE(unit("dLinkL"), nullptr) << "an unnamed debug link facing left";
    EXPECT_EQ(unit("dLinkL")->flagId, 41);
    EXPECT_NE(unit("toU2z2up"), nullptr);
    EXPECT_NE(unit("toD2z2down"), nullptr);
    ASSERT_NE(unit("z2Secret"), nullptr);
    EXPECT_NE(unit("z2Secret")->interaction & unitInteractTalk, 0) << "a talk target";
    EXPECT_NE(unit("z2Talk")->interaction & (unitInteractTalk | unitInteractAttention), 0)
        << "talk and the attention mark (param 1)";
    EXPECT_EQ(unit("z2Talk")->interactKind, 4);
    EXPECT_EQ(unit("z2Sign")->interactKind, 3);

    // The enemy counter: no enemies, so the count has reached its total at once.
    step();
    step();
    EXPECT_TRUE(outside.flags[62]) << "z2Count sets its flag";
    EXPECT_TRUE(started("z2Count"));
    // The timer with param 10 fires after 60 updates.
    ASSERT_TRUE(stepUntil([&] { return updates >= 55; }, 60));
    EXPECT_FALSE(started("z2Timer"));
    ASSERT_TRUE(stepUntil([&] { return started("z2Timer"); }, 10)) << updates;
    EXPECT_LE(updates, 62);
    // Its event sets flag 61: the bried takes its name and its touch event.
    vqFieldUnit* bried = unitsOfType(field->npc, 76).at(0);
    EXPECT_EQ(bried->act, 0);
    outside.flags[61] = true;
    step();
    EXPECT_STREQ(bried->name, "bried");
    EXPECT_EQ(bried->act, 1);
    EXPECT_EQ(bried->interaction & unitInteractTouchEvent, unitInteractTouchEvent);

    // The walk right: trigger at column 6, span at 9, dots at 11 and 12.
    ASSERT_TRUE(stepUntil([&] { return started("z2Touch"); }, 200, buttonRight)) << field->player.x;
    EXPECT_LT(field->player.x, 7 * cell + 8);
    // z2Touch's event switches the secret on.
    EXPECT_NE(unit("z2Secret")->act, 10);
    act("z2Secret", "on");
    step(buttonRight);
    EXPECT_EQ(unit("z2Secret")->act, 10);
    // The span line's damage class is the relay save: touched, it keeps a relay point and goes.
    ASSERT_TRUE(stepUntil([&] { return unit("z2Span") == nullptr; }, 100, buttonRight)) << field->player.x;
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("relay ", 0) == 0; }));
    EXPECT_GT(field->player.x, 8 * cell) << "at the line";
    EXPECT_FALSE(started("z2Dots"));
    ASSERT_TRUE(stepUntil([&] { return started("z2Dots"); }, 200, buttonRight)) << field->player.x;
    EXPECT_GT(field->player.x, 12 * cell) << "both dots collected";
    EXPECT_EQ(tile(0, 11, 12), 8) << "a collected dot";
    // The right edge line leads on.
    EXPECT_TRUE(stepUntil([&] { return started("toR2z03"); }, 200, buttonRight)) << field->player.x;
    // Markers stay hidden without the debug switch.
    EXPECT_NE(unit("z2Timer")->drawFlags & unitDrawHidden, 0);
}

// z03: the events of IN start the sparker, the explosion spawner and the puff burst; the touch
// triggers z3Shake and z3Calm switch the quake's flag.
TEST_F(ZooRooms, ScreenUnits) {
    visit("z03");
    for (const char* name : {"z3Spark", "z3Boom", "z3Puff"}) act(name, "1");
    int32_t specks = 0, puffs = 0, small = 0, large = 0;
    // A slot that has come alive, or holds another particle than at the last count, is a new one.
    std::vector<std::pair<int32_t, float>> last(size_t(field->ptc.capacity), {-1, 0.0f});
    const auto alive = [&](int32_t type) { return unitsOfType(field->ptc, type).size(); };
    const auto count = [&] {
        for (int32_t i = 0; i < field->ptc.capacity; ++i) {
            const vqFieldUnit& u = field->ptc.units[i];
            std::pair<int32_t, float>& was = last[size_t(i)];
            if (u.lifeState != unitLifeAlive) {
                was.first = -1;
                continue;
            }
            const bool fresh = was.first != u.typeId;
            was = {u.typeId, 0.0f};
            if (!fresh) continue;
            specks += u.typeId == 20, puffs += u.typeId == 3, small += u.typeId == 9, large += u.typeId == 10;
        }
    };
    for (int32_t i = 0; i < 19; ++i) step(), count();
    EXPECT_EQ(specks, 0) << "the sparker waits 20 updates";
    step();
    step();
    count();
    EXPECT_EQ(alive(20), 48u) << "three rows of 16";
    EXPECT_EQ(unit("z3Spark")->act, 11);
    for (int32_t i = 0; i < 40; ++i) {
        step(), count();
        EXPECT_LE(alive(20), 48u) << "once per start";
    }
    EXPECT_GE(puffs, 3) << "puffs at counts 1, 11 and 31";
    EXPECT_GE(small, 2) << "a small explosion halfway through each 10 to 19 updates";
    EXPECT_GE(large, 2);
    EXPECT_TRUE(heard(20)) << "the large one's sound";

    // The quake: still while its flag is clear.
    vqFieldUnit* quake = unit("z3Quake");
    ASSERT_NE(quake, nullptr);
    EXPECT_EQ(field->camera.shakeCounter, 0);
    ASSERT_TRUE(stepUntil([&] { return started("z3Shake"); }, 200, buttonRight)) << field->player.x;
    outside.flags[63] = true; // z3Shake's event
    for (int32_t i = 0; i < 5; ++i) {
        step(buttonRight);
        EXPECT_EQ(field->camera.shakeMode, 1) << "the quake's param";
        EXPECT_GT(field->camera.shakeCounter, 0);
    }
    ASSERT_TRUE(stepUntil([&] { return started("z3Calm"); }, 200, buttonRight)) << field->player.x;
    outside.flags[63] = false; // z3Calm's event
    for (int32_t i = 0; i < 3; ++i) step();
    EXPECT_EQ(field->camera.shakeCounter, 0) << "runs out within two updates";
}

// z04: the touch triggers' events grow the tile line, feed the cell eater, break the chain and
// switch the layer; the rising block leaves the floor when the player comes near.
TEST_F(ZooRooms, MapChangers) {
    visit("z04");
    const uint16_t chainTile = 256 + 6, solidTile = 256 + 2;
    for (int32_t c = 2; c <= 6; ++c) EXPECT_EQ(tile(0, c, 7), chainTile) << c;
    EXPECT_EQ(tile(0, 16, 12), solidTile) << "the rising block's patch in the player's way";
    EXPECT_EQ(tile(0, 4, 9), 0);

    ASSERT_TRUE(stepUntil([&] { return started("z4Grow"); }, 100, buttonRight)) << field->player.x;
    outside.flags[64] = true;
    // The line writes a cell every 8 updates, from its own up to the brick at column 12.
    int32_t shutters = 0;
    for (int32_t i = 0; i < 8 * 9 + 4; ++i) {
        step();
        shutters += heard(92);
        calls.clear();
        if (i == 9) {
            EXPECT_EQ(tile(0, 4, 9), grassTile);
            EXPECT_EQ(tile(0, 5, 9), 0);
        }
    }
    for (int32_t c = 4; c <= 11; ++c) EXPECT_EQ(tile(0, c, 9), grassTile) << c;
    EXPECT_EQ(tile(0, 12, 9), brickTile);
    EXPECT_EQ(tile(0, 13, 9), 0) << "stopped at the brick";
    EXPECT_EQ(shutters, 8) << "one shutter sound per cell written";

    ASSERT_TRUE(stepUntil([&] { return started("z4Eat"); }, 100, buttonRight)) << field->player.x;
    EXPECT_EQ(tile(0, 8, 4), brickTile);
    act("3,2", "eat");
    step(buttonRight);
    for (int32_t r = 4; r <= 5; ++r)
        for (int32_t c = 8; c <= 10; ++c) EXPECT_EQ(tile(0, c, r), 0) << c << "," << r;
    EXPECT_TRUE(outside.flags[65]);

    ASSERT_TRUE(stepUntil([&] { return started("z4Break"); }, 100, buttonRight)) << field->player.x;
    act("z4Chain", "20"); // act 200: broken
    step();
    EXPECT_EQ(tile(0, 4, 7), 0);
    EXPECT_TRUE(outside.flags[66]) << "the chain stays broken";
    EXPECT_TRUE(heard(19));
    for (int32_t i = 0; i < 5; ++i) step();
    EXPECT_EQ(tile(0, 3, 7), chainTile) << "a link waits 10 updates";
    EXPECT_EQ(tile(0, 5, 7), chainTile);
    for (int32_t i = 0; i < 8; ++i) step();
    EXPECT_EQ(tile(0, 3, 7), 0);
    EXPECT_EQ(tile(0, 5, 7), 0);
    EXPECT_EQ(tile(0, 2, 7), chainTile);
    for (int32_t i = 0; i < 12; ++i) step();
    for (int32_t c = 2; c <= 6; ++c) EXPECT_EQ(tile(0, c, 7), 0) << c;
    EXPECT_EQ(tile(0, 1, 7), 0);
    EXPECT_EQ(tile(0, 0, 7), brickTile) << "the wall is no link";

    ASSERT_TRUE(stepUntil([&] { return started("z4Swap"); }, 100, buttonRight)) << field->player.x;
    outside.flags[67] = true;
    step(buttonRight);
    // Value 102: row 1, column 2 of the layer's sheet, then consecutive tiles.
    EXPECT_EQ(tile(1, 4, 2), 1 * 256 + 2);
    EXPECT_EQ(tile(1, 6, 2), 1 * 256 + 4);
    EXPECT_EQ(tile(1, 7, 2), 0) << "three wide";

    // The rising block: near it the player sees it rise to the bricks of row 4 and set there.
    ASSERT_TRUE(stepUntil([&] { return heard(1); }, 200, buttonRight)) << field->player.x;
    EXPECT_LT(field->player.x, 16 * cell);
    EXPECT_EQ(tile(0, 16, 12), 0) << "the block left the map grid";
    EXPECT_EQ(tile(0, 16, 13), grassTile) << "its patch (rows 9 to 12) kept off the floor";
    ASSERT_TRUE(stepUntil([&] { return heard(91); }, 200)) << "hits the ceiling";
    EXPECT_GE(field->camera.shakeCounter, 9) << "10, counted down once in its update";
    vqFieldUnit* block = unitsOfType(field->npc, 49).at(0);
    EXPECT_NEAR(block->y - 16, 5 * cell, 2) << "its top at the bricks' bottom";
    EXPECT_EQ(tile(0, 16, 5), solidTile) << "set as a solid patch";
    EXPECT_EQ(tile(0, 17, 7), solidTile);
    EXPECT_TRUE(stepUntil([&] { return started("z4Past"); }, 300, buttonRight)) << field->player.x;
    EXPECT_TRUE(stepUntil([&] { return started("toR2z05"); }, 100, buttonRight)) << field->player.x;
}

// z05: the passage carries the player through the wall; the pad boosts a jump off it; the column
// stands four pieces tall; the walker comes back into the view; one crawler counts as an enemy.
TEST_F(ZooRooms, WalkersPadsPassagesAndGenericUnits) {
    visit("z05");
    EXPECT_EQ(field->context.enemyCounter->total, 1) << "the crawler enemy alone";
    step();
    EXPECT_EQ(unitsOfType(field->npc, 81).size(), 4u) << "the head and three segments";
    ASSERT_NE(unit("z5Column"), nullptr);
    EXPECT_EQ(unit("z5Column")->interaction & unitInteractTouchEvent, unitInteractTouchEvent)
        << "named: a touch event";
    vqFieldUnit* kix = unit("z5Kix");
    ASSERT_NE(kix, nullptr);
    EXPECT_EQ(kix->interaction & unitInteractTouchEvent, 0) << "not touched";

    // Onto the pad at column 6 and a jump off it.
    vqFieldUnit* pad = unitsOfType(field->npc, 57).at(0);
    ASSERT_TRUE(stepUntil([&] { return std::abs(field->player.x - pad->x) < 4; }, 200, buttonRight));
    for (int32_t i = 0; i < 4 && pad->act == 0; ++i) step(buttonJump);
    EXPECT_EQ(pad->act, 1);
    EXPECT_TRUE(heard(11));
    ASSERT_TRUE(
        stepUntil([&] { return field->player.act != 3 && (field->player.contact & contactGround); }, 200));

    // The wrap walker: leaving the view it is put 32 pixels beyond one of its edges.
    vqFieldUnit* walker = unitsOfType(field->npc, 77).at(0);
    float last = walker->x;
    bool wrapped = false;
    const auto watch = [&] {
        if (std::abs(walker->x - last) > 64) {
            wrapped = true;
            // Put there, it walks on in the same update.
            EXPECT_TRUE(std::abs(walker->x + 32) <= 1 || std::abs(walker->x - 352) <= 1) << walker->x;
        }
        last = walker->x;
        return false;
    };

    // The passage: the player walking right into it comes out 24 pixels right of its spawn point.
    const float home = 12 * cell + 8;
    ASSERT_TRUE(stepUntil([&] { return watch() || field->player.x > home; }, 300, buttonRight))
        << field->player.x;
    // The units step before the player: in the same update it walks on from there.
    EXPECT_NEAR(field->player.x, home + 24, 2.5f);
    EXPECT_EQ(field->context.passThroughLock, 1);
    step(buttonRight);
    EXPECT_TRUE(started("z5Past")) << "the trigger beside the far mouth";
    // The lock clears 20 updates after the player has left the far mouth.
    ASSERT_TRUE(stepUntil([&] { return watch() || field->context.passThroughLock == 0; }, 60, buttonRight));
    EXPECT_GT(field->player.x, home + 24 + 6);
    ASSERT_TRUE(stepUntil([&] { return watch() || started("toR2z06"); }, 200, buttonRight))
        << field->player.x;
    stepUntil(watch, 400 - updates);
    EXPECT_TRUE(wrapped) << walker->x;
}

// The demo attribute table of mpt01 holds the attributes the units look for: 1 (a wall) first at
// grass (column 2 of row 0), 2 (a wall for the player only) at (1, 1), 772 (the solid block that
// falling and rising blocks write) at (2, 1); tile words are row x 256 + column.
TEST_F(ZooRooms, TheDemoAttributeTableHoldsTheUnitsAttributes) {
    visit("z04");
    const struct { uint16_t attribute, tile; } cases[] = {{1, 0x0002}, {2, 0x0101}, {772, 0x0102}};
    for (const auto& c : cases) {
        uint16_t tile = 0;
        EXPECT_TRUE(field->layers[0].findAttribute(c.attribute, tile)) << c.attribute;
        EXPECT_EQ(tile, c.tile) << c.attribute;
    }
    EXPECT_EQ(recordedError(), "");
}

// Every npc type whose behaviour a role folder registers (the rows that fill unused ids aside) is
// placed in one of the zoo rooms; particles have no npc rows and ids from 256 on are requested by
// other units, never placed.
TEST_F(ZooRooms, EveryTypeOfTheFoldersIsPlaced) {
    const char* const folders[] = {"triggers", "camera",   "mapedit", "generic", "platforms",
                                   "enemies",  "passages", "effects", "edition"};
    const vqUnitTypeRow fill = {unitBehaviourDefault, 14, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, nullptr};
    const auto isFill = [&](const vqUnitTypeRow& r) {
        return r.behaviour == fill.behaviour && r.sheet == fill.sheet && r.frameW == 0 && r.frameH == 0 &&
               r.boxHalfW == 2 && r.mapHalfW == 2 && r.life == 0 && r.value == 0 && !r.name;
    };
    ASSERT_TRUE(loaded);
    std::set<int32_t> placed;
    for (const char* room : demoRoomNames) {
        if (room[0] != 'z') continue;
        ASSERT_TRUE(enter(room)) << room << " " << recordedError();
        for (int32_t i = 0; i < field->roomUnits.count; ++i)
            placed.insert(field->roomUnits.requests[i].typeId);
    }
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        const vqBehaviourFolder* folder = nullptr;
        for (int32_t i = 0; i < unitBehaviourFolderCount; ++i)
            if (std::strcmp(unitBehaviourFolders[i]->folder, name) == 0) folder = unitBehaviourFolders[i];
        ASSERT_NE(folder, nullptr);
        int32_t types = 0;
        for (const vqUnitTypeTableDef* tables : {unitGeneratorTables, unitEditionTables}) {
            const int32_t n = tables == unitGeneratorTables ? 5 : 8;
            for (int32_t t = 0; t < n; ++t) {
                if (tables[t].kind != unitKindNpc) continue;
                for (int32_t i = 0; i < tables[t].count && tables[t].firstId + i < 256; ++i) {
                    const vqUnitTypeRow& row = tables[t].rows[i];
                    if (isFill(row)) continue;
                    if (!unitFolderHolds(*folder, row.behaviour)) continue;
                    ++types;
                    EXPECT_TRUE(placed.count(tables[t].firstId + i)) << "npc " << tables[t].firstId + i;
                }
            }
        }
        EXPECT_GT(types, 0);
    }
}

} // namespace
