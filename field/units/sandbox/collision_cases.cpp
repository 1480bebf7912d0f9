/*
 * Holds a table of map collision situations together with the result expected of each, and sets up
 * a sandbox unit to run one of them. A test takes a row from the table, gives its grid text to the
 * map, calls placeCollisionMover and runs map collision. It then compares the unit's position and
 * contact bits with the last three values of the row. Nothing here runs the collision or checks
 * the result.
 */
#include "field/units/sandbox/collision_cases.h"

namespace {

// Puts the tested attribute alone in the middle of a 3 x 3 grid. With 16-pixel cells it covers 16
// to 32 on both axes, so its centre is (24, 24) and any contact comes from that cell, not from a
// neighbour.
std::string grid3(int centre) {
    return "0 0 0\n0 " + std::to_string(centre) + " 0\n0 0 0\n";
}
// The solid row starts at y 32, so a box with half height 4 comes to rest on it at y 28.
const char* const floorRow = "0 0 0\n0 0 0\n1 1 1\n";
// The two solid cells span x 16 to 48 and meet at x 32, where the edge pass rows place their
// mover. A box of half width 6 there reaches from 26 to 38 and touches both cells.
const char* const twoCellFloor = "0 0 0 0\n0 0 0 0\n0 1 1 0\n";

} // namespace

// The table is built on the first call and shared afterwards, so the reference stays valid for the
// rest of the program and callers can loop over it without a copy.
const std::vector<vqCollisionCase>& unitCollisionCases() {
    const int npc = unitKindNpc, blt = unitKindBlt;
    // Values are matched to the struct's fields by position, so a field added or moved there means
    // changing every row. In the first row the box reaches 30 + 4 = 34, 2 below the floor top at
    // 32, hence the expected y of 28. In the second it overlaps the corner by 13 + 4 - 16 = 1 on
    // both axes, within the gap of 2, and stays put. In the third the y overlap is 8, so x is
    // pushed back to 12. The rows for the same two cells differ only in flag 0x80, which turns the
    // edge pass off.
    static const std::vector<vqCollisionCase> cases = {
        {"floor from above", floorRow, npc, 2, 0x41, 4, 4, 24, 30, 24, 26, 0, 4, 24, 28, 0x8},
        {"corner within the gap", "0 0\n0 1\n", npc, 2, 0x41, 4, 4, 13, 13, 13, 13, 0, 0, 13, 13, 0},
        {"corner deep on one axis", "0 0\n0 1\n", npc, 2, 0x41, 4, 4, 13, 20, 9, 20, 4, 0, 12, 20, 0x4},
        {"edge pass onto two cells", twoCellFloor, npc, 2, 0x41, 6, 4, 32, 36, 32, 20, 0, 4, 32, 28, 0x8},
        {"the same cells without the edge pass", twoCellFloor, npc, 2, 0xC1, 6, 4, 32, 36, 32, 20, 0, 4, 38,
         28, 0xA},
        {"edge pass on a one-row block, from above", twoCellFloor, npc, 2, 0x41, 6, 2, 32, 35, 32, 20, 0, 4,
         32, 30, 0x8},
        {"edge pass on a one-row block, from below", twoCellFloor, npc, 2, 0x41, 6, 2, 32, 35, 32, 50, 0, -4,
         32, 50, 0x1},
        {"gentle floor slope 12", grid3(12), npc, 2, 0x41, 4, 4, 28, 22, 28, 22, 0, 1, 28, 18, 0x208},
        {"gentle floor slope 13", grid3(13), npc, 2, 0x41, 4, 4, 28, 28, 28, 28, 0, 1, 28, 26, 0x208},
        {"gentle floor slope 14", grid3(14), npc, 2, 0x41, 4, 4, 28, 24, 28, 24, 0, 1, 28, 22, 0x108},
        {"gentle floor slope 15", grid3(15), npc, 2, 0x41, 4, 4, 28, 20, 28, 20, 0, 1, 28, 14, 0x108},
        {"gentle ceiling slope 8", grid3(8), npc, 2, 0x41, 4, 4, 24, 30, 24, 30, 0, -1, 24, 34, 0x801},
        {"gentle ceiling slope 9", grid3(9), npc, 2, 0x41, 4, 4, 24, 22, 24, 22, 0, -1, 24, 26, 0x801},
        {"gentle ceiling slope 10", grid3(10), npc, 2, 0x41, 4, 4, 24, 22, 24, 22, 0, -1, 24, 26, 0x401},
        {"gentle ceiling slope 11", grid3(11), npc, 2, 0x41, 4, 4, 24, 30, 24, 30, 0, -1, 24, 34, 0x401},
        {"steep ceiling 520", grid3(520), npc, 2, 0x41, 4, 4, 20, 24, 20, 24, 0, -1, 20, 32, 0x8001},
        {"steep ceiling 521", grid3(521), npc, 2, 0x41, 4, 4, 28, 24, 28, 24, 0, -1, 28, 32, 0x4001},
        {"steep floor 522", grid3(522), npc, 2, 0x41, 4, 4, 20, 24, 20, 24, 0, 1, 20, 16, 0x2008},
        {"steep floor 523", grid3(523), npc, 2, 0x41, 4, 4, 28, 24, 28, 24, 0, 1, 28, 16, 0x1008},
        {"thin floor 525", grid3(525), npc, 2, 0x41, 4, 4, 24, 14, 24, 10, 0, 4, 24, 12, 0x48},
        {"thin ceiling 524", grid3(524), npc, 2, 0x41, 4, 4, 24, 34, 24, 38, 0, -4, 24, 36, 0x81},
        {"one-way floor from above", grid3(7), npc, 2, 0x41, 4, 4, 24, 14, 24, 12, 0, 2, 24, 12, 0x8},
        {"one-way floor from below", grid3(7), npc, 2, 0x41, 4, 4, 24, 14, 24, 16, 0, -2, 24, 14, 0},
        {"one-way floor for a unit without 0x40", grid3(7), npc, 2, 0x01, 4, 4, 24, 14, 24, 12, 0, 2, 24, 14,
         0},
        {"ladder top 770 as one-way floor", grid3(770), npc, 2, 0x41, 4, 4, 24, 14, 24, 12, 0, 2, 24, 12,
         0x8},
        {"water", grid3(1024), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x10},
        {"spikes", grid3(5), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x20},
        {"spikes too far aside", grid3(5), npc, 2, 0x41, 4, 4, 31, 24, 31, 24, 0, 0, 31, 24, 0},
        {"hazard floor 768", grid3(768), npc, 2, 0x41, 4, 4, 24, 20, 24, 20, 0, 0, 24, 20, 0x2000000},
        {"cell 776", grid3(776), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x4000000},
        {"marker 512", grid3(512), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x100000},
        {"rail marker 513", grid3(513), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x200000},
        {"rail marker 269", grid3(269), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x400000},
        {"rail marker 515", grid3(515), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x800000},
        {"rail marker 271", grid3(271), npc, 2, 0x41, 4, 4, 24, 24, 24, 24, 0, 0, 24, 24, 0x1000000},
        {"marker off its centre", grid3(513), npc, 2, 0x41, 4, 4, 24, 30, 24, 30, 0, 0, 24, 30, 0},
        {"wall 2 stops npcs", "0 0 0\n0 0 0\n2 2 2\n", npc, 2, 0x41, 4, 4, 24, 30, 24, 26, 0, 4, 24, 28, 0x8},
        {"wall 2 lets the player's class through", "0 0 0\n0 0 0\n2 2 2\n", npc, 1, 0x41, 4, 4, 24, 30, 24,
         26, 0, 4, 24, 30, 0},
        {"wall 772 lets bullets through", "0 0 0\n0 0 0\n772 772 772\n", blt, 4, 0x01, 4, 4, 24, 30, 24, 26,
         0, 4, 24, 30, 0},
        {"a plain bullet is stopped by a breakable", grid3(4), blt, 4, 0x0001, 2, 2, 15, 24, 13, 24, 2, 0, 14,
         24, 0x4},
        {"an armoured bullet breaks it", grid3(4), blt, 4, 0x0201, 2, 2, 15, 24, 13, 24, 2, 0, 15, 24, 0xF},
        {"block 6 needs the shield", grid3(6), blt, 4, 0x0201, 2, 2, 15, 24, 13, 24, 2, 0, 14, 24, 0x4},
        {"a shielded bullet breaks block 6", grid3(6), blt, 4, 0x0401, 2, 2, 15, 24, 13, 24, 2, 0, 15, 24,
         0xF},
        {"an npc is stopped by a breakable", grid3(4), npc, 2, 0x0201, 2, 2, 15, 24, 13, 24, 2, 0, 14, 24,
         0x4},
    };
    return cases;
}

vqFieldUnit* placeCollisionMover(vqUnitSandbox& box, const vqCollisionCase& c) {
    // The player is a fixed member of the sandbox and is reused, so it takes no slot and keeps
    // what an earlier case left in fields not written below.
    vqFieldUnit* u = c.kind == unitKindMpc ? &box.playerUnit : box.spawn(c.kind, 0, c.x, c.y);
    if (!u) return nullptr;
    // The plain ballistic behaviour replaces the one from the unit's type, so a step adds only
    // velocity and scratchF to the motion. The player keeps its own behaviour.
    if (c.kind == unitKindNpc || c.kind == unitKindBlt) u->behaviour = sandboxBallisticBehaviour;
    // Position is written here even though spawn received it, because the player did not pass
    // through spawn.
    u->x = c.x;
    u->y = c.y;
    // The previous position comes from the row and can't be derived from the velocity: "edge pass
    // onto two cells" has y 36 and prevY 20 with vy 4.
    u->prevX = c.prevX;
    u->prevY = c.prevY;
    u->vx = c.vx;
    u->vy = c.vy;
    u->cellMask = c.mask;
    u->unitFlags = c.flags;
    u->mapHalfW = c.hw;
    u->mapHalfH = c.hh;
    // Cleared so that the bits read after the collision belong to this case alone.
    u->contact = 0;
    return u;
}
