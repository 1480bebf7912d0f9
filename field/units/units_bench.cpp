// One update of the unit passes on a 64 x 32 map: 110 walkers falling and walking, 30 units pushing
// apart, 10 moving solid platforms, 20 bullets held in npcs, 59 animated particles and the player
// riding a platform, with every collision on.
#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/toolkit.h"
#include "field/units/type_registry.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Falls, walks, and turns at walls.
bool walker(vqFieldUnit* u, int message, void*, vqFieldContext*) {
    if (message == unitMsgInit) return true;
    if (message != unitMsgStep) return false;
    // The sign test keeps the walker from turning back again if the contact lasts for another
    // update: only a speed towards the wall is reversed.
    if ((u->contact & contactLeft) && u->vx < 0) u->vx = -u->vx;
    if ((u->contact & contactRight) && u->vx > 0) u->vx = -u->vx;
    unitBounceAndFall(u, nullptr, 0.2f, 4, 0); // no dust: the particle count stays 59
    unitApplyVelocity(u);
    return true;
}

// Moves to and fro and carries the player standing on it.
bool platform(vqFieldUnit* u, int message, void*, vqFieldContext* context) {
    if (message == unitMsgInit) return true;
    if (message != unitMsgStep) return false;
    // Counted from zero, the 90th step reverses the speed before moving. At 0.5 a step the first
    // leg is 89 steps or 44.5 pixels, and each later one 90 steps or 45 pixels.
    if (++u->actTimer >= 90) {
        u->actTimer = 0;
        u->vx = -u->vx;
    }
    // The platform moves first, so that the carrying and the crush check work from its new place.
    unitApplyVelocity(u);
    unitCarryPlayer(u, context);
    unitCheckCrush(u, context);
    return true;
}

// Stays inside its target npc, which cannot be damaged: the bullet hits it every update.
bool heldBullet(vqFieldUnit* u, int message, void*, vqFieldContext*) {
    if (message == unitMsgInit) return true;
    if (message != unitMsgStep) return false;
    // One pixel off the target's centre is well inside its half width of 4, so the two boxes
    // overlap.
    if (u->target) {
        u->x = u->target->x + 1;
        u->y = u->target->y;
    }
    return true;
}

void BM_UnitPasses(benchmark::State& state) {
    errorInit();
    vqUnitSandboxShape shape;
    // The pools are larger than the load: 150 npcs, 20 bullets and 59 particles are spawned below.
    shape.npcs = 256;
    shape.bullets = 32;
    shape.particles = 128;
    shape.notifications = 16;
    vqUnitSandbox box;
    if (!box.create(shape)) {
        state.SkipWithError("sandbox");
        return;
    }
    std::string grid;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 64; ++c) {
            // Walls are the two bottom rows, both side columns and, in row 20, ledges three cells
            // wide out of every eight.
            const bool wall = r >= 30 || c == 0 || c == 63 || (r == 20 && c % 8 < 3);
            grid += wall ? "1 " : (r == 29 && c % 7 == 3 ? "12 " : "0 ");
        }
        grid += "\n";
    }
    box.setMap(grid);
    box.outside.recording = false;
    auto npc = [&](vqUnitBehaviour behaviour, float x, float y, uint16_t flags, int16_t w, int16_t h) {
        vqFieldUnit* u = box.spawn(unitKindNpc, 1, x, y);
        u->behaviour = behaviour;
        u->cellMask = unitCellNpc;
        u->unitFlags = flags;
        u->boxHalfW = w;
        u->boxHalfH = h;
        u->mapHalfW = static_cast<uint8_t>(w);
        u->mapHalfH = static_cast<uint8_t>(h);
        u->hitMask = unitHitTakesPart;
        return u;
    };
    vqFieldUnit* walkers[110];
    // Two rows of 55, 18 apart, from x 24 to 996 at y 40 and 160. Odd ones start to the right and
    // even ones to the left, so neighbours meet.
    for (int i = 0; i < 110; ++i) {
        walkers[i] = npc(walker, 24.0f + (i % 55) * 18, 40.0f + (i / 55) * 120,
                         unitFlagActive | unitFlagOneWayFloor, 4, 6);
        walkers[i]->vx = i % 2 ? 0.5f : -0.5f;
    }
    // Spaced 5 apart with boxes 8 wide and 12 high, these overlap their neighbours from the start
    // and give the push-apart pass work.
    for (int i = 0; i < 30; ++i)
        npc(walker, 300.0f + (i % 10) * 5, 400.0f + (i / 10) * 5, unitFlagActive | unitFlagPushApart, 4, 6);
    vqFieldUnit* platforms[10];
    for (int i = 0; i < 10; ++i) {
        platforms[i] = npc(platform, 60.0f + i * 96, 200, unitFlagActive | unitFlagSolidBlock, 16, 4);
        platforms[i]->vx = 0.5f;
    }
    for (int i = 0; i < 20; ++i) {
        vqFieldUnit* b = box.spawn(unitKindBlt, 0, 0, 0);
        b->behaviour = heldBullet;
        // Targets are walkers 0, 5, 10 up to 95, so no two bullets share one.
        b->target = walkers[i * 5];
        b->contactDamage = 1;
        b->hitMask = unitHitTakesPart;
        b->x = b->target->x + 1;
        b->y = b->target->y;
    }
    for (int i = 0; i < 59; ++i) box.spawn(unitKindPtc, 16, 16.0f + i * 16, 100.0f + (i % 5) * 40);
    box.resetPlayer(sandboxPlayerStub);
    box.playerUnit.x = platforms[3]->x;
    // The player's centre goes above the platform's by both half heights, 4 and 12, so its feet
    // start exactly on the top edge. The reset comes first because the position is set on the unit
    // it prepares.
    box.playerUnit.y = 200 - 4 - 12;
    box.playerUnit.scratchF = 0.3f;
    for (int i = 0; i < 60; ++i) box.update(); // the walkers land
    for (auto _ : state) box.update();
    // Read after the timed loop, these show whether the intended load was still there at the end.
    state.counters["npcs"] = box.npc.liveCount();
    state.counters["bullets"] = box.blt.liveCount();
    state.counters["particles"] = box.ptc.liveCount();
    state.counters["riding"] = box.playerUnit.prevContact & contactGround ? 1 : 0;
}

} // namespace

BENCHMARK(BM_UnitPasses)->Unit(benchmark::kMicrosecond);
