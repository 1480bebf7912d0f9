/*
 * Checks the sandbox from outside: which passes reach which units at each lock level, how a
 * platform carries the player, the order of the sprites, and that updates do not allocate once the
 * room is settled. For the last of these the program's allocation functions are replaced, or
 * hooked under the address sanitizer, and feed one counter that runs only while `counting` is set.
 * The final tests run the unit trace on scenario texts and compare its output and its line
 * numbers.
 */
#include "field/units/sandbox/sandbox.h"

#include "field/units/sandbox/unit_trace.h"
#include "field/units/test_units.h"

#include <atomic>
#include <cstdlib>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature and GCC through a macro. The inner #if stays
// nested, since a preprocessor without __has_feature could not parse the call in a combined
// condition.
#define ZN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZN_ASAN 1
#endif

namespace {
// Both atomics are constant-initialised, so they hold valid values even when the C library or
// another static initialiser allocates before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

#ifdef ZN_ASAN
#include <sanitizer/allocator_interface.h>
namespace {
// The sanitizer brings its own malloc, which must not be replaced, so allocations are counted
// through its hook instead.
void onMalloc(const volatile void*, size_t) {
    if (counting) ++allocations;
}
// The installer takes a pair of hooks; frees are not counted.
void onFree(const volatile void*) {}
// The constant exists for its initialiser, which installs the hooks during start-up, before any
// test runs.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
// Every allocation of this program passes here; the C library's allocator does the work.
extern "C" void* __libc_malloc(size_t);
// The __libc_ names are glibc's own entries; calling them from the replacements avoids recursion,
// and since the blocks come from glibc's heap, the unreplaced free can release them.
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
    if (counting) ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(n, size);
}
// A realloc counts as an allocation even when the block could grow in place, so a growing vector
// is noticed either way.
extern "C" void* realloc(void* p, size_t n) {
    if (counting) ++allocations;
    return __libc_realloc(p, n);
}
#endif

namespace {

using Sandbox = UnitTest;

// What the passes send, in order, as "kind:message".
std::vector<std::string> order;
// Notes the stepping messages and ignores the others, init among them, so `order` holds just what
// an update sends. The player is still handed to its stub and gives the stub's answer.
bool probe(vqFieldUnit* u, int message, void* argument, vqFieldContext* context) {
    static const char* kinds[] = {"?", "mpc", "npc", "arm", "aer", "blt", "ptc", "ntf", "drm"};
    // The mask keeps the index within the table for any kind value.
    if (message == unitMsgStep || message == unitMsgHeldStep || message == unitMsgCompanionHeld)
        order.push_back(std::string(kinds[u->kind & 7]) + ":" + std::to_string(message));
    if (u->kind == unitKindMpc) return sandboxPlayerStub(u, message, argument, context);
    return message == unitMsgStep || message == unitMsgInit || message == unitMsgCompanionHeld;
}

TEST_F(Sandbox, PassOrderAndLockLevels) {
    for (vqFieldUnit* u : {&box.playerUnit, &box.armUnit, &box.aerUnit}) u->behaviour = probe;
    // Spawned in a different order from the expected one, so a match shows the order of the passes
    // and not that of the spawns.
    const int kinds[] = {unitKindPtc, unitKindBlt, unitKindNtf, unitKindNpc};
    for (int kind : kinds) box.spawn(kind, 0, 10, 10)->behaviour = probe;
    const std::string step = ":3", held = ":12", companion = ":6";
    const struct {
        int lock;
        std::vector<std::string> sent;
    } cases[] = {
        // The companions' lock threshold stays 0 after their reset, so their handle steps pass them.
        {0, {"npc" + step, "blt" + step, "ptc" + step, "ntf" + step, "mpc" + step}},
        {1, {"npc" + step, "blt" + step, "ptc" + step, "ntf" + step, "mpc" + step}},
        {2,
         {"npc" + step, "blt" + step, "ptc" + step, "ntf" + step, "mpc" + held, "arm" + companion,
          "aer" + companion}},
        // The default row's lock byte 0 gives threshold 3: from level 3 on no npc steps.
        {3, {"mpc" + held, "arm" + companion, "aer" + companion}},
        {4, {"mpc" + step}},
        {5, {"mpc" + held, "arm" + companion, "aer" + companion}},
    };
    // The same units serve all cases, so none may be lost on the way. Level 4 stands apart from 3
    // and 5: the player steps normally and the companions are sent nothing.
    for (const auto& c : cases) {
        order.clear();
        box.context.lockLevel = c.lock;
        box.update();
        EXPECT_EQ(order, c.sent) << "lock " << c.lock;
    }
}

// The platform's top is at 100 - 4 = 96, and the player's centre starts 12 above it. The test
// gives the player gravity but no sideways speed, so reaching x = 110 after ten updates comes from
// riding, and an unchanged y from being held up.
TEST_F(Sandbox, ThePlayerRidesAPlatformThatMovesFirst) {
    box.setMap("");
    vqFieldUnit* platform = npcAt(100, 100);
    platform->unitFlags = unitFlagActive | unitFlagSolidBlock;
    platform->boxHalfW = 16;
    platform->boxHalfH = 4;
    platform->vx = 1;
    vqFieldUnit* p = player();
    p->x = 100;
    p->y = 84;
    p->scratchF = 0.5f;
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(platform->x, 110);
    EXPECT_NEAR(p->x, 110, 1e-4) << "carried by the platform's speed";
    EXPECT_NEAR(p->y, 84, 1e-4);
    EXPECT_TRUE(p->prevContact & contactGround);
}

TEST_F(Sandbox, SpritesInStepOrder) {
    box.sprites.sortMode = 0;
    vqFieldUnit* n = box.spawn(unitKindNpc, 17, 10, 10);
    vqFieldUnit* b = box.spawn(unitKindBlt, 0, 10, 10);
    box.update();
    ASSERT_TRUE(unitAlive(n) && unitAlive(b));
    // npc (sheet 12), blt (14), aer, player (14), arm; the companions' idle behaviour hides them.
    std::vector<int> sheets;
    for (int i = 0; i < box.sprites.count; ++i) sheets.push_back(box.sprites.entries[i]->sheet);
    EXPECT_EQ(sheets, (std::vector<int>{12, 14, 14}));
}

TEST_F(Sandbox, HundredUpdatesAllocateNothing) {
    std::string grid;
    for (int r = 0; r < 16; ++r) {
        // A floor along row 15, cells of attribute 4 at every fifth column of row 9, and a wall
        // down column 0 except where row 9 takes precedence.
        for (int c = 0; c < 32; ++c)
            grid += r == 15 ? "1 " : (r == 9 && c % 5 == 0 ? "4 " : (c == 0 ? "1 " : "0 "));
        grid += "\n";
    }
    ASSERT_TRUE(box.setMap(grid));
    for (int i = 0; i < 40; ++i) {
        vqFieldUnit* u = box.spawn(unitKindNpc, 1 + (i % 3) * 16, 20.0f + i * 12, 40);
        u->behaviour = sandboxBallisticBehaviour;
        u->cellMask = unitCellNpc;
        u->scratchF = 0.2f;
        u->vx = (i % 2) ? 0.5f : -0.5f;
        u->unitFlags = unitFlagActive | (i % 4 == 0 ? unitFlagPushApart : 0);
        u->life = u->maxLife = 3;
        u->damageClass = 5;
    }
    // The bullets start below the npcs and fly up towards them, so hits can fall within the
    // counted updates.
    for (int i = 0; i < 20; ++i) {
        vqFieldUnit* b = box.spawn(unitKindBlt, 0, 30.0f + i * 20, 100);
        b->behaviour = sandboxBallisticBehaviour;
        b->vy = -1;
        b->contactDamage = 1;
    }
    for (int i = 0; i < 60; ++i) box.spawn(unitKindPtc, i % 31, 10.0f + i * 7, 60);
    player()->x = 200;
    player()->y = 40;
    player()->scratchF = 0.3f;
    box.outside.recording = false;
    box.outside.bagAnswers = {{1, 1}, {1, 0}, {0, 0}};
    box.update(); // first update settles what the spawns queued
    // Reset after the settling update; counting then covers the loop alone, because the checks of
    // the test framework may allocate themselves.
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        // Ten queued particles keep the serving of spawn requests within the measured work.
        if (i % 10 == 0) box.queue.pushParticle(50, 50, 0);
        box.update();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // Guards against an empty result: no allocations would mean little if every npc had gone.
    EXPECT_GT(box.npc.liveCount(), 0);
}

TEST(UnitTrace, FallingOntoAFloor) {
    znTestHost host;
    ASSERT_TRUE(errorInit());
    const std::string scenario = "# a walker falls onto the floor\n"
                                 "cell 16 16\n"
                                 "gap 2\n"
                                 "row 0 0 0\n"
                                 "row 0 0 0\n"
                                 "row 1 1 1\n"
                                 "unit npc 1 24 22 0 2 0 0x0041\n"
                                 "updates 6\n";
    std::string out;
    ASSERT_EQ(runUnitTrace(scenario, out), 0) << out;
    // Map box 2 x 2 of the default row: 22 -> 24 -> ... -> 30 touches the floor at 32; at 32 it
    // is 2 pixels in and pushed back up onto it.
    EXPECT_EQ(out, "update 1\n"
                   "  npc#0 1: x=24.00 y=24.00 contact=0x00000000 life=0 act=0\n"
                   "update 2\n"
                   "  npc#0 1: x=24.00 y=26.00 contact=0x00000000 life=0 act=0\n"
                   "update 3\n"
                   "  npc#0 1: x=24.00 y=28.00 contact=0x00000000 life=0 act=0\n"
                   "update 4\n"
                   "  npc#0 1: x=24.00 y=30.00 contact=0x00000000 life=0 act=0\n"
                   "update 5\n"
                   "  npc#0 1: x=24.00 y=30.00 contact=0x00000008 life=0 act=0\n"
                   "update 6\n"
                   "  npc#0 1: x=24.00 y=30.00 contact=0x00000008 life=0 act=0\n"
                   "error: none\n");
}

TEST(UnitTrace, BadLinesGiveTheirNumber) {
    znTestHost host;
    const struct {
        const char* text;
        int line;
    } cases[] = {{"cell 16 16\nrow 0 0\nrow 0\n", 3},
                 {"unit npc 1 2 3\n", 1},
                 {"\n\nfly 1\n", 3},
                 {"row 0 x\n", 1},
                 {"updates -1\n", 1},
                 {"cell 0 16\n", 1},
                 {"unit dog 1 0 0 0 0 0 0\n", 1},
                 {"row 70000\n", 1}};
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runUnitTrace(c.text, out), c.line) << c.text;
        EXPECT_EQ(out.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << out;
    }
}

} // namespace
