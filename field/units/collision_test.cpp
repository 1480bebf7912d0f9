/*
 * Runs the collision passes and their helpers on small text grids and hand-placed units, then
 * checks the resulting position, contact bits, queued spawn requests, map tiles and recorded
 * sounds. Cells are 16 pixels wide and high, so a unit at 24, 24 sits in the middle of cell (1,
 * 1). Tests that loop over cases share one box, so each round empties the pools it fills and
 * reloads a grid whose tiles the collision may change. The vectors that record messages live
 * outside the fixture and have to be cleared before each use.
 */
#include "field/units/collision.h"

#include "field/units/damage.h"
#include "field/units/sandbox/collision_cases.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Collision = UnitTest;

// Only the middle cell, from 16 to 32 on both axes, carries a value, so a contact bit or a tile
// change can come from nowhere else.
std::string grid3(int centre) {
    return "0 0 0\n0 " + std::to_string(centre) + " 0\n0 0 0\n";
}

// The cell table on the text grid.
TEST_F(Collision, CellTable) {
    // The grid is loaded again for each case because breaking a cell rewrites its tile, which
    // would leak into the next case.
    for (const vqCollisionCase& c : unitCollisionCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(box.setMap(c.grid));
        box.npc.freeAll();
        box.blt.freeAll();
        vqFieldUnit* u = placeCollisionMover(box, c);
        ASSERT_NE(u, nullptr);
        // Read before the collision, since afterwards a broken cell already holds the lower
        // number.
        const uint16_t centreTile = box.map.rawTile(1, 1);
        unitCollideMap(box.handleOf(u), ctx());
        EXPECT_NEAR(u->x, c.ex, 1e-4);
        EXPECT_NEAR(u->y, c.ey, 1e-4);
        EXPECT_EQ(u->contact, c.contact) << std::hex << u->contact;
        // A broken cell steps its tile down once; every other cell keeps its tile.
        const bool broke = c.contact == 0xF;
        EXPECT_EQ(box.map.rawTile(1, 1), broke ? centreTile - 1 : centreTile);
    }
}

// The four tiles form one block, and hitting any one of them must step down all four: 780 to 783
// become 779 to 782. The block still counts as one, so there are four decrements but a single
// spawn request and a single sound.
TEST_F(Collision, BreakingA2x2BlockThroughAnyQuarter) {
    const char* grid = "0 0 0 0\n0 780 781 0\n0 782 783 0\n0 0 0 0\n";
    const int columns[4] = {1, 2, 1, 2}, rows[4] = {1, 1, 2, 2};
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        ASSERT_TRUE(box.setMap(grid));
        box.map.decrements = 0;
        box.blt.freeAll();
        box.queue.clear();
        // The positions in this case are zero and are overwritten below, once for each quarter.
        const vqCollisionCase c{"", "", unitKindBlt, 4, 0x0201, 2, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        vqFieldUnit* b = placeCollisionMover(box, c);
        // For q = 3 this gives 2 * 16 + 8 = 40 on both axes, the middle of cell (2, 2). The
        // previous position is the same, so the bullet has not crossed a cell edge to get there.
        b->x = b->prevX = columns[q] * 16 + 8.0f;
        b->y = b->prevY = rows[q] * 16 + 8.0f;
        unitCollideMap(box.handleOf(b), ctx());
        EXPECT_EQ(b->contact, 0xFu);
        EXPECT_EQ(box.map.decrements, 4);
        EXPECT_EQ(box.map.rawTile(1, 1), 779);
        EXPECT_EQ(box.map.rawTile(2, 1), 780);
        EXPECT_EQ(box.map.rawTile(1, 2), 781);
        EXPECT_EQ(box.map.rawTile(2, 2), 782);
        ASSERT_EQ(box.queue.count, 1);
        EXPECT_EQ(box.queue.requests[0].typeId, 10);
        // The block covers 16 to 48, so 32, 32 is the corner its four cells share, whichever
        // quarter was hit.
        EXPECT_EQ(box.queue.requests[0].x, 32);
        EXPECT_EQ(box.queue.requests[0].y, 32);
        EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seDestroy1)});
    }
}

// Tile 775 steps down to 774 and the count rises from 0 to 1 for the player, while an npc at the
// same place leaves the tile alone.
TEST_F(Collision, DotsAreCollectedByThePlayer) {
    ASSERT_TRUE(box.setMap(grid3(775)));
    box.dots = {0, 3, 0};
    vqFieldUnit* p = player();
    p->x = p->prevX = 24;
    p->y = p->prevY = 24;
    unitCollideMap(&box.player, ctx());
    EXPECT_EQ(box.dots.count, 1);
    EXPECT_EQ(box.map.rawTile(1, 1), 774);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 24);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seObtnDot)});
    // An npc walks over dots.
    ASSERT_TRUE(box.setMap(grid3(775)));
    // The grid was loaded again just above because the player's pass had already lowered the tile.
    vqFieldUnit* u = npcAt(24, 24);
    unitCollideMap(&box.npc.handles[u - box.npc.units], ctx());
    EXPECT_EQ(box.map.rawTile(1, 1), 775);
}

// The chip appears 8 pixels from the unit, towards and past the cell's centre at 24: a unit at 26
// gives 26 - 8 = 18 and one at 22 gives 22 + 8 = 30.
TEST_F(Collision, APoppingCellThrowsAChipFromTheGameGenerator) {
    const struct {
        float x;
        float chipX;
        uint8_t param;
    } cases[] = {
        // Sum of the start registers 0x1145 + 0x3811 = 0x4956: (0x49 & 31) - 40 = -31, less 80 right of
        // centre.
        {26, 18, static_cast<uint8_t>(-111)},
        {22, 30, static_cast<uint8_t>(-31)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(box.setMap(grid3(778)));
        // Starting from fresh registers in each round makes the first draw the same for both
        // cases, so the two params differ only by the 80 taken off right of centre.
        box.outside.game = znRand16{};
        box.queue.clear();
        box.npc.freeAll();
        vqFieldUnit* u = npcAt(c.x, 24);
        unitCollideMap(&box.npc.handles[u - box.npc.units], ctx());
        ASSERT_EQ(box.queue.count, 1);
        const vqSpawnRequest& r = box.queue.requests[0];
        EXPECT_EQ(r.typeId, 18);
        EXPECT_EQ(r.x, c.chipX);
        EXPECT_EQ(r.y, 24);
        EXPECT_EQ(r.param, c.param);
        EXPECT_EQ(r.parent, u);
        // The first step leaves the sum 0x4956 with its bytes swapped in this register; a second
        // draw in the same collision would change it.
        EXPECT_EQ(box.outside.game.a, 0x5649) << "stepped once";
        EXPECT_EQ(box.map.rawTile(1, 1), 777);
    }
}

// The box spans 130 - 96 = 34 to 130 + 96 = 226, which is rows 2 to 14. Only row 14 is solid, so a
// scan that stopped after eight rows would miss the floor.
TEST_F(Collision, BoxesTallerThanEightCellsAreCoveredWhole) {
    // npc 126 at stretch 2 is 192 pixels tall: 13 rows of 16-pixel cells.
    std::string grid;
    for (int r = 0; r < 20; ++r) grid += r == 14 ? "1 1 1 1\n" : "0 0 0 0\n";
    ASSERT_TRUE(box.setMap(grid));
    const vqCollisionCase c{"", "", unitKindNpc, 2, 0x41, 16, 96, 32, 130, 32, 128, 0, 2, 0, 0, 0};
    vqFieldUnit* u = placeCollisionMover(box, c);
    unitCollideMap(box.handleOf(u), ctx());
    // The floor starts at 14 * 16 = 224, and 224 - 96 = 128 puts the box exactly on it.
    EXPECT_EQ(u->y, 128);
    EXPECT_EQ(u->contact, contactGround);
}

// No result is expected here: the test is that each call returns. Converting such floats straight
// to an integer is undefined in C++, and NaN fails every ordered comparison, so a plain range test
// does not catch it.
TEST_F(Collision, PositionsFarOffTheMapOrNotFiniteStayInRange) {
    ASSERT_TRUE(box.setMap("1 1\n1 1\n"));
    const float values[] = {3e9f, -3e9f, 1e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) {
        const vqCollisionCase c{"", "", unitKindNpc, 2, 0x41, 4, 4, v, v, v, v, 0, 0, 0, 0, 0};
        box.npc.freeAll();
        vqFieldUnit* u = placeCollisionMover(box, c);
        unitCollideMap(box.handleOf(u), ctx());
        vqFieldUnit* p = player();
        p->x = p->y = v;
        unitCollideMap(&box.player, ctx());
        unitCheckHazardBelow(p, ctx());
        isUnitInWall(p, ctx());
    }
}

// Gives the unit one size for both its boxes and a previous position equal to the current one, so
// it counts as standing still until a test changes that. The kind is npc whichever pool it goes
// into. The pool needs a free slot, because the index is used directly.
vqFieldUnit* placeIn(vqFieldUnitList& list, float x, float y, int16_t bw, int16_t bh, uint16_t flags) {
    const int32_t slot = list.freeSlot(0);
    vqFieldUnit* u = &list.units[slot];
    unitResetSlot(u);
    u->lifeState = unitLifeAlive;
    u->kind = unitKindNpc;
    u->behaviour = sandboxBallisticBehaviour;
    u->x = u->prevX = x;
    u->y = u->prevY = y;
    u->boxHalfW = u->mapHalfW = bw;
    u->boxHalfH = u->mapHalfH = bh;
    u->unitFlags = flags;
    u->partsInUse = 1;
    return u;
}

// The platform's top is at 100 - 4 = 96 and the player's half height is 12, so the player rests at
// 84. Landing also adds the platform's speed of 1 to x, which gives 101, and makes the platform
// the player's parent.
TEST_F(Collision, RidingAMovingBoxAndAOneWayTop) {
    for (uint16_t kind : {uint16_t(0x0101), uint16_t(0x0801)}) {
        SCOPED_TRACE(kind);
        box.npc.freeAll();
        vqFieldUnit* q = placeIn(box.npc, 100, 100, 16, 4, kind);
        q->vx = 1;
        vqFieldUnit* p = player();
        p->parent = nullptr;
        p->contact = 0;
        p->x = p->prevX = 100;
        p->y = 85; // 1 pixel into the platform's top
        p->prevY = 84;
        p->vy = 1;
        unitCollideSolidUnits(&box.player, ctx(), &box.npc);
        EXPECT_EQ(p->x, 101);
        EXPECT_EQ(p->y, 84);
        EXPECT_EQ(p->parent, q);
        EXPECT_TRUE(p->contact & contactGround);
        EXPECT_EQ(q->touchedSides, touchedTop | touchedFromAbove);
        // From below the one-way top lets the player pass; the box pushes it down.
        p->parent = nullptr;
        // The first half left the player riding and grounded. Both marks are cleared so that the
        // approach from below starts without them.
        p->contact = 0;
        p->x = p->prevX = 100;
        p->y = 110;
        p->prevY = 112;
        p->vy = -2;
        unitCollideSolidUnits(&box.player, ctx(), &box.npc);
        if (kind == 0x0801) {
            EXPECT_EQ(p->y, 110);
            EXPECT_EQ(p->contact, 0u);
        } else {
            // Pushed out under the box: 100 + 4 + 12 = 116.
            EXPECT_EQ(p->y, 116);
            EXPECT_EQ(p->contact, contactTop);
        }
        EXPECT_EQ(p->parent, nullptr);
    }
}

// The side changes between 35 and 37 degrees and again between 143 and 145. Since y grows
// downwards, these angles lie below the round solid, so the steeper ones touch the unit's top.
TEST_F(Collision, RoundSolidsAt35And37Degrees) {
    const struct {
        double degrees;
        uint32_t side;
    } cases[] = {{35, contactLeft}, {37, contactTop}, {143, contactTop}, {145, contactRight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        box.npc.freeAll();
        box.storedNpc.freeAll();
        vqFieldUnit* q = placeIn(box.storedNpc, 100, 100, 20, 20, 0x0111);
        const double a = c.degrees * 3.14159265358979323846 / 180;
        // The corner of p nearest to q lies 15 pixels from q's centre at the angle.
        const double cornerX = 100 + 15 * std::cos(a), cornerY = 100 + 15 * std::sin(a);
        // The centre lies 4 pixels beyond the corner, away from the solid. The sine is positive
        // for all four angles, so only x needs a choice of sign.
        const float px = static_cast<float>(cornerX + (std::cos(a) > 0 ? 4 : -4));
        const float py = static_cast<float>(cornerY + 4);
        vqFieldUnit* p = placeIn(box.npc, px, py, 4, 4, 0x0001);
        unitCollideSolidUnits(&box.npc.handles[p - box.npc.units], ctx(), &box.storedNpc);
        EXPECT_EQ(p->contact, c.side);
        if (c.side == contactLeft) {
            // The corner moves out to the circle of radius 20 along x alone. At 35 degrees that is
            // 100 + 16.38 + 4 = 120.38.
            EXPECT_NEAR(p->x, 100 + 20 * std::cos(a) + 4, 1e-3);
        }
        if (c.side == contactRight) {
            EXPECT_NEAR(p->x, 100 + 20 * std::cos(a) - 4, 1e-3);
        }
        if (c.side == contactTop) {
            EXPECT_NEAR(p->y, 100 + 20 * std::sin(a) + 4, 1e-3);
        }
        (void)q;
    }
}

std::vector<int> touches;
// Records touches only and answers true for them, so other messages count as not handled.
bool touchCounter(vqFieldUnit*, int message, void*, vqFieldContext*) {
    if (message == unitMsgTouch) touches.push_back(message);
    return message == unitMsgTouch;
}

// The container reaches from 80 to 120. Sideways the unit's edge has to stay inside: 115 + 4 = 119
// touches and 117 + 4 = 121 does not. Downwards there is a little more room: 121 still touches and
// 122 does not.
TEST_F(Collision, ContainersTouchOnlyUnitsWhollyInside) {
    vqFieldUnit* q = placeIn(box.storedNpc, 100, 100, 20, 20, unitFlagActive | unitFlagContainer);
    (void)q;
    const struct {
        float x, y;
        bool touch;
    } cases[] = {{100, 100, true}, {115, 100, true}, {117, 100, false}, {100, 117, true}, {100, 118, false}};
    for (const auto& c : cases) {
        touches.clear();
        box.npc.freeAll();
        vqFieldUnit* p = placeIn(box.npc, c.x, c.y, 4, 4, unitFlagActive);
        p->behaviour = touchCounter;
        unitCollideSolidUnits(&box.npc.handles[p - box.npc.units], ctx(), &box.storedNpc);
        EXPECT_EQ(touches.size(), c.touch ? 1u : 0u) << c.x << "," << c.y;
    }
}

// The neighbour at 105 overlaps by 8 - 5 = 3 pixels in x and by the full 8 in y, so the contact is
// marked in x, on the right. The unit at 130 is 30 pixels away and must add no bit.
TEST_F(Collision, PushApartMarksTheSmallerSide) {
    vqFieldUnit* p = placeIn(box.npc, 100, 100, 4, 4, unitFlagActive | unitFlagPushApart);
    p->prevX = 95;
    placeIn(box.npc, 105, 100, 4, 4, unitFlagActive | unitFlagPushApart);
    placeIn(box.npc, 100, 130, 4, 4, unitFlagActive | unitFlagPushApart);
    unitPushApart(&box.npc.handles[p - box.npc.units], ctx(), &box.npc);
    EXPECT_EQ(p->contact, contactRight);
    EXPECT_EQ(p->x, 100) << "the unit itself is not moved";
}

// A target at 100 with a half box of 8 and a bullet at 104 moving right: they overlap from the
// start, so one call of collide is one hit.
class Bullets : public UnitTest {
protected:
    vqFieldUnit* target(uint16_t flags, uint8_t hitMask) {
        vqFieldUnit* p = npcAt(100, 100);
        p->unitFlags = flags;
        p->hitMask = hitMask;
        p->life = p->maxLife = 3;
        p->damageClass = 5;
        p->boxHalfW = p->boxHalfH = 8;
        p->mapHalfW = p->mapHalfH = 8;
        return p;
    }
    // With the default life of 0 a bullet goes at its first hit; a life of 2 lets it survive one.
    vqFieldUnit* bullet(uint8_t hitMask, int16_t life = 0) {
        vqFieldUnit* o = box.spawn(unitKindBlt, 0, 104, 100);
        o->behaviour = sandboxBallisticBehaviour;
        o->hitMask = hitMask;
        o->contactDamage = 1;
        o->life = life;
        o->vx = 2;
        return o;
    }
    // The target is the unit that is checked, and the bullets are the other pool.
    void collide(vqFieldUnit* p) {
        unitCollideSolidUnits(&box.npc.handles[p - box.npc.units], ctx(), &box.blt);
    }
};

TEST_F(Bullets, ArmourRemovesAPlainBulletWithASpark) {
    vqFieldUnit* p = target(0x0201, 1);
    vqFieldUnit* o = bullet(1);
    collide(p);
    EXPECT_EQ(p->life, 3);
    EXPECT_FALSE(unitAlive(o));
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seNoDamage)});
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 0);
    // Halfway between the target at 100 and the bullet at 104.
    EXPECT_EQ(box.queue.requests[0].x, 102);
}

// Both masks are 3, so they share a bit besides the lowest one: the damage of 1 becomes 2 and gets
// past the armour, 3 - 2 = 1. The timer starts at 0, and 0 % 3 + 30 = 30.
TEST_F(Bullets, EqualElementBitsDoubleTheDamageThroughArmour) {
    vqFieldUnit* p = target(0x0201, 3);
    vqFieldUnit* o = bullet(3);
    collide(p);
    EXPECT_EQ(p->life, 1);
    EXPECT_EQ(p->hurtTimer, 30);
    EXPECT_TRUE(p->contact & contactSpike);
    EXPECT_EQ(box.outside.take(), std::vector<std::string>{soundLine(seBlkDmg)});
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].typeId, 12);
    EXPECT_EQ(box.queue.requests[0].direction, 1);
    // Its life started at 0: it goes at once instead of hurting every step.
    EXPECT_FALSE(unitAlive(o));
}

TEST_F(Bullets, ABulletWithLifeLeftBouncesOnAndTheSparkAlternates) {
    vqFieldUnit* p = target(0x0001, 1);
    vqFieldUnit* o = bullet(1, 2);
    collide(p);
    EXPECT_EQ(p->life, 2);
    EXPECT_TRUE(unitAlive(o));
    EXPECT_EQ(o->life, 1);
    EXPECT_EQ(o->contact, contactLeft);
    // The first hit started the blink; clearing it lets the second hit count at once.
    p->hurtTimer = 0;
    collide(p);
    EXPECT_FALSE(unitAlive(o)) << "at 0 it is removed";
    ASSERT_EQ(box.queue.count, 2);
    EXPECT_EQ(box.queue.requests[0].direction, 1);
    EXPECT_EQ(box.queue.requests[1].direction, 0);
}

// Masks 1 and 2 have no bit in common (1 & 2 = 0), so the bullet neither hurts nor is used up.
TEST_F(Bullets, NoSharedBitPassesThrough) {
    vqFieldUnit* p = target(0x0001, 1);
    vqFieldUnit* o = bullet(2);
    collide(p);
    EXPECT_EQ(p->life, 3);
    EXPECT_TRUE(unitAlive(o));
    // A solid npc still pushes it out.
    p->unitFlags |= unitFlagSolid;
    o->mapHalfW = o->mapHalfH = 2;
    collide(p);
    EXPECT_EQ(o->x, 110); // 100 + 8 + 2
    EXPECT_TRUE(o->contact & contactLeft);
    EXPECT_TRUE(unitAlive(o));
}

// A blocked bullet is removed even with life left. After the target turns round, the same side is
// its back, and a second bullet costs it one life.
TEST_F(Bullets, AShieldBlocksOnItsFacingSide) {
    vqFieldUnit* p = target(0x0401, 1);
    p->direction = 1; // facing right, the bullet is on its right
    vqFieldUnit* o = bullet(1, 2);
    collide(p);
    EXPECT_EQ(p->life, 3);
    EXPECT_FALSE(unitAlive(o));
    p->direction = 0;
    vqFieldUnit* o2 = bullet(1, 2);
    collide(p);
    EXPECT_EQ(p->life, 2);
    EXPECT_TRUE(unitAlive(o2));
}

std::vector<intptr_t> hurts;
// Notes the amount and then passes the message on, so the player still reacts through the sandbox
// stub.
bool hurtRecorder(vqFieldUnit* u, int message, void* argument, vqFieldContext* context) {
    if (message == unitMsgHurt) hurts.push_back(unitArgInt(argument));
    return sandboxPlayerStub(u, message, argument, context);
}

// A crush needs the player held on the side the platform moves towards. Moving left does nothing
// until the previous step shows a contact on the left; then the platform's contact damage becomes
// 99. A dying platform no longer crushes, and its damage value stays as it was.
TEST_F(Collision, APlatformPinningThePlayerCrushesIt) {
    vqFieldUnit* q = placeIn(box.npc, 130, 100, 16, 8, 0x0101);
    vqFieldUnit* p = player();
    p->x = 110;
    p->y = 100;
    q->vx = -1;
    p->prevContact = 0;
    EXPECT_FALSE(unitCheckCrush(q, ctx()));
    EXPECT_EQ(q->contactDamage, 0);
    p->prevContact = contactLeft;
    EXPECT_TRUE(unitCheckCrush(q, ctx()));
    EXPECT_EQ(q->contactDamage, 99);
    // 99 hurts even while the player's hurt timer runs.
    hurts.clear();
    p->behaviour = hurtRecorder;
    p->hurtTimer = 20;
    playerResolveContact(p, q, ctx());
    EXPECT_EQ(hurts, std::vector<intptr_t>{99});
    q->contactDamage = 1;
    // With a damage of 1 the running hurt timer of 20 holds the hurt back, so the count stays at
    // one.
    playerResolveContact(p, q, ctx());
    EXPECT_EQ(hurts.size(), 1u);
    q->act = unitActDying;
    q->contactDamage = 99;
    EXPECT_FALSE(unitCheckCrush(q, ctx()));
    EXPECT_EQ(q->contactDamage, 99);
    // From above, onto a player standing on the ground.
    vqFieldUnit* top = placeIn(box.npc, 110, 80, 16, 8, 0x0101);
    top->vy = 1;
    p->prevContact = contactGround;
    EXPECT_TRUE(unitCheckCrush(top, ctx()));
}

// The player is set on the platform's top plus its speed, 100 - 4 - 12 + 1 = 85, and takes over
// that speed.
TEST_F(Collision, CarryingAStandingPlayer) {
    vqFieldUnit* q = placeIn(box.npc, 100, 100, 16, 4, 0x0101);
    q->vy = 1;
    vqFieldUnit* p = player();
    p->parent = q;
    p->contact = contactGround;
    p->vy = 0;
    unitCarryPlayer(q, ctx());
    EXPECT_EQ(p->y, 100 - 4 - 12 + 1);
    EXPECT_EQ(p->vy, 1);
    EXPECT_TRUE(q->stateFlags & unitStateCarried);
    EXPECT_TRUE(p->stateFlags & unitStateStompable);
    // A contact overhead as well means there is no room to move up, so the platform gives up
    // carrying.
    p->contact = contactGround | contactTop;
    unitCarryPlayer(q, ctx());
    EXPECT_FALSE(q->stateFlags & unitStateCarried);
}

TEST_F(Collision, HazardContactHurtsThePlayerByTwo) {
    ASSERT_TRUE(box.setMap(grid3(5)));
    hurts.clear();
    vqFieldUnit* p = player();
    p->behaviour = hurtRecorder;
    p->x = p->prevX = 24;
    p->y = p->prevY = 24;
    // A running hurt timer could hold the hurt back, so it is cleared first.
    p->hurtTimer = 0;
    unitCollideMap(&box.player, ctx());
    EXPECT_EQ(hurts, std::vector<intptr_t>{2});
}

} // namespace
