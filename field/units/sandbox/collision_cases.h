#pragma once
// The cell table of map collision: one cell type per row, a start, velocity and previous position
// with the position and sides they give (16-pixel cells, corner gap 2). The units' tests run it on
// the text grid; a map layer implementing the map seam can run it on itself.

#include "field/units/sandbox/sandbox.h"

#include <cstdint>
#include <string>
#include <vector>

struct vqCollisionCase {
    const char* name;
    std::string grid; // rows of decimal attributes; the mover's cell is (1, 1) in 3 x 3 grids
    int kind;         // unitKindNpc, unitKindBlt or unitKindMpc
    uint8_t mask;
    uint16_t flags;
    uint8_t hw, hh; // map box
    float x, y, prevX, prevY, vx, vy;
    float ex, ey;     // position after map collision
    uint32_t contact; // contact bits after it
};

const std::vector<vqCollisionCase>& unitCollisionCases();

// Puts the case's mover into the sandbox (a fresh npc or bullet, or the player); the map the
// context points at must hold the case's grid. Null when no slot was free.
vqFieldUnit* placeCollisionMover(vqUnitSandbox& box, const vqCollisionCase& c);
