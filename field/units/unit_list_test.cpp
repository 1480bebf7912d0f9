/*
 * Checks the unit pools against a fixture's ready-made field: spawn requests go into the queue, a
 * drain pass turns them into live units, and the tests then read the slots, counters and recorded
 * error text. Other cases build units directly and set their flags, timers and parents by hand to
 * drive one rule at a time, such as blinking, name matching, removal or storing. Refusals are
 * checked twice, by the return value and by the short error code they record. Several expectations
 * depend on the order in which units were made, because list searches and sweeps run through the
 * slots.
 */
#include "field/units/unit_list.h"

#include "field/units/damage.h"
#include "field/units/test_units.h"

#include <cstring>
#include <vector>

namespace {

using UnitLists = UnitTest;

// Lives at namespace scope because the message handler in the Removal test is a lambda without
// captures and can't reach a local counter.
int heardRemoved = 0;

// Everything not set here stays zero: position, parent, flags. The name can be left out when a
// test never looks the unit up by it.
vqSpawnRequest npcRequest(int32_t typeId, const char* name = nullptr) {
    vqSpawnRequest r{};
    r.kind = unitKindNpc;
    r.typeId = static_cast<uint16_t>(typeId);
    copyUnitName(r.name, name);
    return r;
}

// The npc pushes fill all 128 places. The particle is refused although it is another kind, since
// all kinds share one buffer, and the refused push leaves the count alone.
TEST_F(UnitLists, QueueOverflowIsRefused) {
    for (int i = 0; i < 128; ++i) ASSERT_TRUE(box.queue.pushNpc(0, 0, 1)) << i;
    EXPECT_FALSE(box.queue.pushParticle(0, 0, 1));
    EXPECT_EQ(recorded(), "requ-ov");
    EXPECT_EQ(box.queue.count, 128);
}

// Requests come off the end of the queue, so "c" is made before "b" and "a". The npc search starts
// at a quarter of the capacity, which leaves the lower slots untouched. A unit gets the counter's
// value before it advances: 19999, then 20000, then the restart at 10000.
TEST_F(UnitLists, DrainServesLastFirstFromAQuarterOfTheNpcs) {
    box.npc.serialCounter = 19999;
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(1, "a")));
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(1, "b")));
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(1, "c")));
    vqSpawnRequest companion{};
    companion.kind = unitKindArm;
    ASSERT_TRUE(box.queue.pushCopy(companion));
    unitPassDrainQueue(ctx(), box.pools);
    EXPECT_EQ(box.queue.count, 0);
    EXPECT_EQ(recorded(), "") << "a companion request is dropped silently";
    const int q = box.npc.capacity / 4;
    EXPECT_STREQ(box.npc.units[q].name, "c");
    EXPECT_STREQ(box.npc.units[q + 1].name, "b");
    EXPECT_STREQ(box.npc.units[q + 2].name, "a");
    EXPECT_EQ(box.npc.units[q].serial, 19999);
    EXPECT_EQ(box.npc.units[q + 1].serial, 20000);
    EXPECT_EQ(box.npc.units[q + 2].serial, 10000);
    EXPECT_EQ(nextUnitSerial(20000), 10000);
    EXPECT_EQ(nextUnitSerial(19999), 20000);
    for (int i = 0; i < q; ++i) EXPECT_FALSE(unitAlive(&box.npc.units[i]));
}

// The slots below the quarter are free here, yet the drain must not fall back on them: it records
// the error, still empties the queue and leaves slot 0 dead.
TEST_F(UnitLists, NoFreeSlotAboveTheQuarterIsAnError) {
    for (int i = box.npc.capacity / 4; i < box.npc.capacity; ++i) box.npc.units[i].lifeState = unitLifeAlive;
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(1)));
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(200)));
    unitPassDrainQueue(ctx(), box.pools);
    EXPECT_EQ(recorded(), "fuGov:64");
    EXPECT_EQ(box.queue.count, 0);
    EXPECT_FALSE(unitAlive(&box.npc.units[0]));
}

// Type 200 is pushed last and therefore served first. Its failure comes before "after" is made,
// which proves that one bad request doesn't stop the rest.
TEST_F(UnitLists, AFailedSpawnIsDroppedAndTheDrainGoesOn) {
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(1, "after")));
    ASSERT_TRUE(box.queue.pushCopy(npcRequest(200)));
    unitPassDrainQueue(ctx(), box.pools);
    EXPECT_EQ(recorded(), "fuid:2-200");
    vqFieldUnit* u = nullptr;
    EXPECT_TRUE(box.npc.findByName(u, "after"));
}

// The sheet number doubles as the push index. Inserting before the first larger y gives 0, then 1
// 0, then 1 0 2, then 3 1 0 2, then 3 1 0 2 4. The two entries with y 5 keep their push order,
// because an equal y is not larger.
TEST_F(UnitLists, SpritesSortByYKeepingPushOrder) {
    vqSpriteSortList list;
    ASSERT_TRUE(list.init(8, 1));
    const float ys[] = {5, 3, 5, 1, 9};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.push(i, 0, ys[i], 0, 0, 0, 0, 0, 1));
    std::vector<int> order;
    for (int i = 0; i < list.count; ++i) order.push_back(list.entries[i]->sheet);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2, 4}));
    // In sort mode 0 the smaller y pushed second stays second. The third push exceeds the capacity
    // of 2, which is also the number in the error.
    vqSpriteSortList flat;
    ASSERT_TRUE(flat.init(2, 0));
    ASSERT_TRUE(flat.push(0, 0, 5, 0, 0, 0, 0, 0, 1));
    ASSERT_TRUE(flat.push(1, 0, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(flat.entries[1]->sheet, 1);
    EXPECT_FALSE(flat.push(2, 0, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(recorded(), "ovspr:2");
}

TEST_F(UnitLists, PartRectsAndTheBlink) {
    vqFieldUnit* u = npcAt(100, 50);
    vqFieldUnitPart& p = u->parts[0];
    p.sheetX = 10;
    p.sheetY = 20;
    p.frameW = 16;
    p.frameH = 8;
    p.column = 2;
    p.row = 3;
    p.offsetX = 5;
    p.offsetY = -4;
    // Direction 1 takes the frame one width further right and mirrors the x offset: 10 + 2 * 16 +
    // 16 = 58 and 100 - 5 = 95. With unitDrawNoFacing both effects vanish, giving 42 and 105. The
    // y values don't depend on the direction.
    u->direction = 1;
    const int slot = int(u - box.npc.units);
    box.npc.handles[slot].updatePartRects();
    EXPECT_EQ(p.srcLeft, 10 + 32 + 16);
    EXPECT_EQ(p.srcTop, 20 + 24);
    EXPECT_EQ(p.srcRight, p.srcLeft + 16);
    EXPECT_EQ(p.srcBottom, p.srcTop + 8);
    EXPECT_EQ(p.worldX, 95);
    EXPECT_EQ(p.worldY, 46);
    u->drawFlags = unitDrawNoFacing;
    box.npc.handles[slot].updatePartRects();
    EXPECT_EQ(p.srcLeft, 10 + 32);
    EXPECT_EQ(p.worldX, 105);

    // h = hurtTimer / 2; dimmed when h % 3 is 2, and a dimmed unit is not drawn at all.
    const struct {
        uint8_t timer, flags;
        bool dimmed;
    } blinks[] = {{4, 0, true},  {5, 0, true},  {6, 0, false},
                  {10, 0, true}, {3, 0, false}, {4, unitDrawNoBlink, false}};
    // Timer 4 or 5 halves to 2 and 10 halves to 5, all leaving 2 modulo 3, while 6 and 3 halve to
    // 3 and 1. The rects must be updated before the push, since that update decides the dimmed
    // flag the push obeys. The sprite list is cleared so that its count covers one push.
    for (const auto& b : blinks) {
        u->hurtTimer = b.timer;
        u->drawFlags = b.flags;
        box.npc.handles[slot].updatePartRects();
        EXPECT_EQ((u->drawFlags & unitDrawDimmed) != 0, b.dimmed) << int(b.timer);
        box.sprites.clear();
        box.npc.handles[slot].pushSprites(box.sprites);
        EXPECT_EQ(box.sprites.count, b.dimmed ? 0 : 1) << int(b.timer);
    }
}

// The part's own hurt timer is never set; it dims through the owner's value of 4. Hiding the owner
// collapses the part's source rect to zero width, so the part disappears with it.
TEST_F(UnitLists, APartBlinksWithItsOwner) {
    vqFieldUnit* owner = npcAt(100, 50);
    vqFieldUnit* part = npcAt(100, 60);
    part->kindFlags = unitKindFlagPart;
    part->maxLife = 0;
    part->parent = owner;
    owner->hurtTimer = 4;
    box.npc.handles[part - box.npc.units].updatePartRects();
    EXPECT_TRUE(part->drawFlags & unitDrawDimmed);
    owner->drawFlags = unitDrawHidden;
    box.npc.handles[part - box.npc.units].updatePartRects();
    EXPECT_EQ(part->parts[0].srcRight, part->parts[0].srcLeft);
}

TEST_F(UnitLists, ParentCyclesEndTheClimb) {
    // Reused slots can make a unit its own grandparent.
    vqFieldUnit* a = npcAt(10, 10);
    vqFieldUnit* b = npcAt(20, 10);
    a->kindFlags = b->kindFlags = unitKindFlagPart;
    a->parent = b;
    b->parent = a;
    a->maxLife = b->maxLife = 0;
    // The climb takes at most 8 steps: round the cycle four times, back at a.
    EXPECT_EQ(unitChainOwner(a), a);
    EXPECT_EQ(unitChainOwner(b), b);
    // Both calls climb through the cycle and have to come back. Neither unit has any life to take,
    // so the damage call reports false.
    box.npc.updatePartRects();
    EXPECT_FALSE(unitTakeDamageChain(a, ctx(), 0, 1));
    // A parent that is not alive ends the climb at the last live unit.
    b->lifeState = 0;
    EXPECT_EQ(unitChainOwner(a), a);

    // A chain of nine parts under its owner: 8 steps up from the bottom end on the ninth part.
    vqFieldUnit* chain[10];
    // All ten units must exist before the second loop links them, because a unit's parent is the
    // one made after it. Only the last lacks the part flag, which makes it the true owner.
    for (int i = 0; i < 10; ++i) {
        chain[i] = npcAt(40 + 4 * float(i), 40);
        ASSERT_TRUE(chain[i]);
        chain[i]->maxLife = 0;
    }
    for (int i = 0; i < 9; ++i) {
        chain[i]->kindFlags = unitKindFlagPart;
        chain[i]->parent = chain[i + 1];
    }
    EXPECT_EQ(unitChainOwner(chain[1]), chain[9]) << "8 steps reach the owner";
    EXPECT_EQ(unitChainOwner(chain[0]), chain[8]) << "the last one reached";
}

// Only a "[" ends the compared part of a unit's name, so "door[2]" answers to "door" but "door2"
// does not. A shorter or empty search name is no prefix match, and a dead unit matches nothing.
TEST_F(UnitLists, NameMatching) {
    vqFieldUnit* u = npcAt(0, 0);
    const struct {
        const char* unitName;
        const char* name;
        bool match;
    } cases[] = {{"door", "door", true}, {"door[2]", "door", true}, {"door2", "door", false},
                 {"doo", "door", false}, {"door", "doo", false},    {"door", "", false}};
    for (const auto& c : cases) {
        copyUnitName(u->name, c.unitName);
        EXPECT_EQ(unitNameMatches(u, c.name), c.match) << c.unitName << " / " << c.name;
    }
    copyUnitName(u->name, "door");
    u->lifeState = 0;
    EXPECT_FALSE(unitNameMatches(u, "door"));
}

// Covers the three outcomes in turn: the player refuses and stays alive, an npc goes through its
// whole farewell, and a bullet gives back its live count.
TEST_F(UnitLists, Removal) {
    EXPECT_FALSE(unitRemove(player(), ctx()));
    EXPECT_EQ(recorded(), "rmvMPC");
    EXPECT_TRUE(unitAlive(player()));

    heardRemoved = 0;
    vqFieldUnit* u = npcAt(0, 0, [](vqFieldUnit*, int message, void*, vqFieldContext*) {
        if (message == unitMsgRemoved) ++heardRemoved;
        return false;
    });
    copyUnitName(u->name, "boss");
    u->kindFlags = unitKindFlagEnemy;
    box.enemies.total = 3;
    // Bound to this unit's own life fields, so the removal has to unbind the gauge or it would go
    // on showing a freed slot.
    box.gaugeMeter.bindShort(&u->life, &u->maxLife);
    EXPECT_TRUE(box.npc.remove(ctx(), u));
    EXPECT_FALSE(unitAlive(u));
    EXPECT_EQ(heardRemoved, 1);
    EXPECT_EQ(box.enemies.count, 1);
    EXPECT_EQ(u->kindFlags, 0);
    EXPECT_EQ(box.gaugeMeter.value16, nullptr) << "the gauge that showed it unbound";
    EXPECT_EQ(box.outside.take(), (std::vector<std::string>{"forget boss", "randbyte 0"}));
    EXPECT_FALSE(box.npc.remove(ctx(), u)) << "no longer a live unit of the list";

    // The counts are set by hand as if the shooter had fired once. Removing the bullet lowers both
    // the field's count and its parent's. The second bullet has no parent and meets a count
    // already at 0.
    vqFieldUnit* shooter = npcAt(0, 0);
    shooter->childCount = 1;
    box.context.liveBullets = 1;
    vqFieldUnit* b = box.spawn(unitKindBlt, 0, 0, 0);
    b->parent = shooter;
    EXPECT_TRUE(unitRemove(b, ctx()));
    EXPECT_EQ(box.context.liveBullets, 0);
    EXPECT_EQ(shooter->childCount, 0);
    EXPECT_TRUE(unitRemove(box.spawn(unitKindBlt, 0, 0, 0), ctx()));
    EXPECT_EQ(box.context.liveBullets, 0) << "never below 0";
}

// The count already equals the total of 2, so one more removed enemy records an error instead of
// counting to 3.
TEST_F(UnitLists, EnemyCountStopsAtItsTotal) {
    box.enemies = {2, 2, 0};
    vqFieldUnit* u = npcAt(0, 0);
    u->kindFlags = unitKindFlagEnemy;
    unitRemove(u, ctx());
    EXPECT_EQ(box.enemies.count, 2);
    EXPECT_EQ(recorded(), "enec:2");
}

// The removed gate was made first and had the same key, so a search that ignored liveness could
// return it in place of the live one.
TEST_F(UnitLists, FindGateTakesLiveGatesOnly) {
    vqFieldUnit* old = npcAt(0, 0);
    old->kindFlags = unitKindFlagGate;
    old->param = 7;
    vqFieldUnit* gate = npcAt(10, 0);
    gate->kindFlags = unitKindFlagGate;
    gate->param = 7;
    unitRemove(old, ctx());
    vqFieldUnit* found = nullptr;
    ASSERT_TRUE(box.npc.findGate(found, 7));
    EXPECT_EQ(found, gate);
    EXPECT_FALSE(box.npc.findGate(found, 8));
}

TEST_F(UnitLists, StoreAndRestoreByFullName) {
    vqFieldUnit* door = npcAt(10, 0);
    copyUnitName(door->name, "door[2]");
    door->act = 7;
    door->parent = player();
    vqFieldUnit* plain = npcAt(20, 0);
    copyUnitName(plain->name, "door");
    plain->act = 3;
    npcAt(30, 0); // unnamed: not stored
    EXPECT_EQ(box.storedNpc.storeNamedUnits(box.npc), 2);
    // Clearing the life state directly ends the units without the removal messages and drops,
    // leaving only the stored copies to restore from.
    for (int i = 0; i < box.npc.capacity; ++i) box.npc.units[i].lifeState = 0;

    vqFieldUnit* plainAgain = npcAt(50, 0);
    copyUnitName(plainAgain->name, "door");
    // The restored unit takes the stored act and position, 20 instead of 50, but keeps the serial
    // it was spawned with.
    const int16_t serial = plainAgain->serial;
    int32_t restored = 0, missing = 0;
    box.storedNpc.restoreNamedUnits(box.npc, restored, missing);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(missing, 1); // door[2] has no namesake: "door" does not match it
    EXPECT_EQ(plainAgain->act, 3);
    EXPECT_EQ(plainAgain->x, 20);
    EXPECT_EQ(plainAgain->serial, serial);
    EXPECT_EQ(plainAgain->parent, nullptr);
}

// With room for one unit, the second named one is refused with the capacity in the error, and the
// result counts only what was stored.
TEST_F(UnitLists, StoredListFull) {
    vqFieldUnitList stored;
    ASSERT_TRUE(stored.init(1, 2));
    vqFieldUnit* a = npcAt(0, 0);
    copyUnitName(a->name, "a");
    vqFieldUnit* b = npcAt(0, 0);
    copyUnitName(b->name, "b");
    EXPECT_EQ(stored.storeNamedUnits(box.npc), 1);
    EXPECT_EQ(recorded(), "fumov:1");
}

TEST_F(UnitLists, CopyNeedsEqualPartCapacities) {
    vqFieldUnit* a = npcAt(0, 0);
    EXPECT_FALSE(unitCopyFrom(&box.armUnit, a));
    EXPECT_EQ(recorded(), "prtn");
}

// A unit with unitLifeContactOff is passed over by the freeze but still counted by the removal,
// hence 2 and then 3. The kill call starts one enemy at a time and returns true while an earlier
// one is dying. It returns false once no enemy is left. The friendly unit survives until it is
// removed by type.
TEST_F(UnitLists, FreezeKillAndRemoveEnemies) {
    vqFieldUnit* e1 = npcAt(0, 0);
    vqFieldUnit* e2 = npcAt(0, 0);
    vqFieldUnit* off = npcAt(0, 0);
    vqFieldUnit* friendly = npcAt(0, 0);
    e1->kindFlags = e2->kindFlags = off->kindFlags = unitKindFlagEnemy;
    off->lifeState |= unitLifeContactOff;
    EXPECT_EQ(box.npc.freezeEnemies(ctx()), 2);
    EXPECT_EQ(e1->act, unitActFrozen);
    EXPECT_EQ(off->act, 0);
    EXPECT_EQ(friendly->act, 0);
    EXPECT_TRUE(unitKillNextEnemy(box.npc, ctx()));
    EXPECT_EQ(e1->act, unitActDying);
    EXPECT_TRUE(unitKillNextEnemy(box.npc, ctx())) << "the first enemy is still dying: nothing new starts";
    EXPECT_EQ(e2->act, unitActFrozen);
    EXPECT_EQ(box.npc.removeEnemies(ctx()), 3);
    EXPECT_FALSE(unitKillNextEnemy(box.npc, ctx()));
    EXPECT_TRUE(unitAlive(friendly));
    EXPECT_EQ(box.npc.removeByType(ctx(), 1), 1);
}

// Both "crate[1]" and "crate" answer to the plain name, so each by-name call reports 2. The act
// name "3" gives act 30. The player is refused at the end because it isn't a unit of this list.
TEST_F(UnitLists, ShiftAndActByName) {
    vqFieldUnit* a = npcAt(10, 10);
    copyUnitName(a->name, "crate[1]");
    vqFieldUnit* b = npcAt(20, 10);
    copyUnitName(b->name, "crate");
    EXPECT_EQ(box.npc.shiftByName(2, -3, "crate"), 2);
    EXPECT_EQ(a->x, 12);
    EXPECT_EQ(b->y, 7);
    EXPECT_EQ(box.npc.setActByName(ctx(), "3", "crate"), 2);
    EXPECT_EQ(a->act, 30);
    EXPECT_TRUE(box.npc.setActOfUnit(ctx(), "frez", b));
    EXPECT_EQ(b->act, unitActFrozen);
    EXPECT_FALSE(box.npc.setActOfUnit(ctx(), "frez", player()));
}

// The far anchor is made first, so taking the first hit would fail. The reach is 15 * 320 = 4800,
// which covers the far anchor at distance 910. With a width of 50 it is only 750, and nothing is
// found.
TEST_F(UnitLists, NearestAnchor) {
    vqFieldUnit* far = box.spawn(unitKindNpc, 4, 1000, 0);
    vqFieldUnit* near = box.spawn(unitKindNpc, 4, 100, 0);
    player()->x = 90;
    player()->y = 0;
    vqFieldUnit* found = nullptr;
    ASSERT_TRUE(box.npc.findNearestAnchor(found, player(), 320));
    EXPECT_EQ(found, near);
    near->lifeState = 0;
    ASSERT_TRUE(box.npc.findNearestAnchor(found, player(), 320));
    EXPECT_EQ(found, far);
    EXPECT_FALSE(box.npc.findNearestAnchor(found, player(), 50)) << "beyond 15 view widths";
}

// A zero half width is still drawn one unit to either side, so the box stays visible: 50 - 10 = 40
// gives 39 to 41. The top is 60 - 20 - 4 = 36.
TEST_F(UnitLists, HitBoxColours) {
    vqFieldUnit* u = npcAt(50, 60);
    u->boxHalfW = 0;
    u->boxHalfH = 4;
    vqHitBox h = unitHitBox(u, 10, 20, false);
    EXPECT_EQ(h.left, 39);
    EXPECT_EQ(h.right, 41);
    EXPECT_EQ(h.top, 36);
    EXPECT_EQ(h.green, 1);
    u->contactDamage = 1;
    EXPECT_FLOAT_EQ(unitHitBox(u, 0, 0, false).alpha, 0.8f);
}

} // namespace
