// Particles stepped in the sandbox. Each case names the rule behind the values it expects.
#include "field/units/particles/particle_steps.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <string>
#include <vector>

namespace {

using Particles = UnitTest;

vqFieldUnit* particle(vqUnitSandbox& box, int type, float x, float y, uint8_t param = 0,
                      vqFieldUnit* parent = nullptr, int direction = 0) {
    vqSpawnRequest r{};
    r.kind = unitKindPtc;
    r.typeId = uint16_t(type);
    r.x = x;
    r.y = y;
    r.param = param;
    r.parent = parent;
    r.direction = direction;
    return unitServeRequest(&box.context, box.pools, r);
}

// The update (1-based) in which the unit is gone, up to `most`.
int goneAt(vqUnitSandbox& box, const vqFieldUnit* u, int most) {
    for (int n = 1; n <= most; ++n) {
        box.update();
        if (!unitAlive(u)) return n;
    }
    return 0;
}

TEST_F(Particles, AnimatedRowsShowTheirFramesAndGo) {
    // ptc 0: life 3 frames, value 2: the frame advances every third step (the toolkit's rule: the
    // wait counts past 2), so frames 0, 0, 1, 1, 1, 2, 2, 2 and gone at the ninth step.
    vqFieldUnit* u = particle(box, 0, 50, 50, 1);
    std::vector<int> rows;
    for (int n = 0; n < 8; ++n) {
        box.update();
        rows.push_back(u->parts[0].row);
        EXPECT_EQ(u->parts[0].column, 1) << "the column is the param";
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2}));
    box.update();
    EXPECT_FALSE(unitAlive(u));
    // Off screen it is hidden.
    u = particle(box, 0, 1000, 50);
    box.update();
    EXPECT_NE(u->drawFlags & unitDrawHidden, 0);
}

TEST_F(Particles, FallingPuffSparkEmitterAndLargeAnimation) {
    vqFieldUnit* puff = particle(box, 3, 50, 50);
    box.update();
    box.update();
    EXPECT_NEAR(puff->y, 50 + 0.1 + 0.2, 1e-4) << "vy grows by 0.1 a step";
    // Four frames, one every nine steps: gone at step 36.
    EXPECT_EQ(goneAt(box, puff, 100) + 2, 36);

    // 13 steps: a sparkle at 12, 6 and 0 left, then removed.
    vqFieldUnit* emitter = particle(box, 4, 100, 100, 7);
    EXPECT_NE(emitter->drawFlags & unitDrawHidden, 0);
    int sparkles = 0;
    for (int n = 1; n <= 13; ++n) {
        box.update();
        for (int i = 0; i < box.queue.count; ++i) {
            const vqSpawnRequest& q = box.queue.requests[i];
            if (q.typeId != 10) continue;
            ++sparkles;
            EXPECT_EQ(q.param, 7);
            EXPECT_LE(std::abs(q.x - 100), 24);
            EXPECT_LE(std::abs(q.y - 100), 24);
        }
    }
    EXPECT_EQ(sparkles, 3);
    EXPECT_FALSE(unitAlive(emitter));

    // ptc 25: columns 0..5, four steps each: gone at step 24.
    vqFieldUnit* large = particle(box, 25, 100, 100);
    box.update();
    EXPECT_EQ(large->parts[0].column, 0);
    EXPECT_EQ(goneAt(box, large, 100) + 1, 24);
}

TEST_F(Particles, AttentionMarkLastsWhileItsTargetsEventRuns) {
    vqFieldUnit* target = npcAt(100, 100);
    target->interaction |= unitInteractStarted;
    // Requested at (0, -12) from its parent: its offset.
    vqFieldUnit* mark = particle(box, 30, 0, -12, 0, target);
    for (int i = 0; i < 5; ++i) box.update();
    EXPECT_FLOAT_EQ(mark->y, 100 - 12 - 20) << "up 4 a step for five steps";
    for (int i = 0; i < 4; ++i) box.update();
    EXPECT_FLOAT_EQ(mark->y, 100 - 32 + 4) << "then down 1 a step for four";
    target->x = 130;
    box.update();
    EXPECT_FLOAT_EQ(mark->x, 130);
    target->interaction &= ~unitInteractStarted; // the event ended
    box.update();
    EXPECT_FALSE(unitAlive(mark));
}

// An atten unit queues its mark without a parent, at its head (its y less half its frame): the
// mark rises from there as a parent's would from its offset, 20 up and 4 back down, so that it
// ends 16 above the head, and goes after 69 steps.
TEST_F(Particles, AnAttentionMarkWithoutAParentRisesFromWhereItWasQueued) {
    vqFieldUnit* mark = particle(box, 30, 100, 88);
    for (int i = 0; i < 5; ++i) box.update();
    EXPECT_FLOAT_EQ(mark->y, 88 - 20);
    for (int i = 0; i < 4; ++i) box.update();
    EXPECT_FLOAT_EQ(mark->y, 88 - 16);
    EXPECT_FLOAT_EQ(mark->x, 100);
    EXPECT_EQ(goneAt(box, mark, 100) + 9, 70);
}

TEST_F(Particles, PoseAttachedEffectFollowsThePlayersPose) {
    player()->x = 100, player()->y = 100;
    player()->pose = 1;
    player()->direction = 0;
    player()->playerState[0] = 0x02;
    vqFieldUnit* u = particle(box, 23, 0, 0, 0, player());
    ASSERT_NE(u, nullptr);
    EXPECT_FLOAT_EQ(u->x, 84); // pose 1: (x - 16, y - 12) facing left
    EXPECT_FLOAT_EQ(u->y, 88);
    EXPECT_TRUE(box.outside.called(soundLine(seInhale)));
    player()->pose = 3;
    player()->direction = 1;
    box.update();
    EXPECT_FLOAT_EQ(u->x, 110); // pose 3 facing right: (x + 10, y + 16)
    EXPECT_FLOAT_EQ(u->y, 116);
    player()->playerState[0] = 0;
    box.update();
    EXPECT_FALSE(unitAlive(u));
    // Without a parent it is removed at once.
    EXPECT_FALSE(unitAlive(particle(box, 23, 0, 0)));
}

TEST_F(Particles, FloatingSpeckFadesOutOverThreeActs) {
    znRand16 rand = box.outside.game;
    const int dx = rand.next(100), dy = rand.next(100), wait = rand.next(120) + 60;
    vqFieldUnit* u = particle(box, 20, 100, 100);
    EXPECT_FLOAT_EQ(u->vx, float(dx - 50) / 100);
    EXPECT_FLOAT_EQ(u->vy, float(dy - 50) / 200);
    EXPECT_EQ(u->actTimer, wait);
    int hidden[4] = {};
    int n = 0;
    while (unitAlive(u) && n < 1000) {
        box.update();
        ++n;
        if (unitAlive(u)) hidden[u->act] += (u->drawFlags & unitDrawHidden) ? 1 : 0;
    }
    EXPECT_EQ(n, wait + 180);
    // Hidden while actTimer mod 4 is below 3, 2, 1: three, two and one step in four.
    EXPECT_EQ(hidden[0], 0);
    EXPECT_NEAR(hidden[1], 45, 2);
    EXPECT_NEAR(hidden[2], 30, 2);
    EXPECT_NEAR(hidden[3], 15, 2);
}

TEST_F(Particles, DriftFallsReentersAndUndefinedModesGo) {
    // Param 1: size class 0 (sheet 19), mode 1: falling at 4 (or 0.8 x 4 for the slow variant).
    vqFieldUnit* u = particle(box, 1, 0, 0, 1);
    EXPECT_EQ(u->sheet, 19);
    EXPECT_GE(u->x, 0);
    EXPECT_LT(u->x, 320);
    const float y0 = u->y, step = u->counter ? 3.2f : 4.0f;
    box.update();
    EXPECT_NEAR(u->y, y0 + step, 1e-4);
    // Inside the view a step draws its jitter (0..1) alone: the shift is drawn for a re-entry.
    znRand16 expected = box.outside.game;
    expected.next(2);
    box.update();
    EXPECT_EQ(box.outside.game.a, expected.a);
    EXPECT_EQ(box.outside.game.b, expected.b);
    // Below the view it comes back in above the view's top, shifted up by a game random 0..31
    // drawn before its jitter (across its fall, on x), then falls its step.
    int shifted = 0;
    for (int i = 0; i < 8; ++i) {
        znRand16 next = box.outside.game;
        const int shift = next.next(32);
        next.next(4);
        shifted += shift != 0;
        u->y = 250;
        box.update();
        EXPECT_FLOAT_EQ(u->y, float(-shift) + step) << "re-entry " << i;
        EXPECT_EQ(box.outside.game.a, next.a);
        EXPECT_EQ(box.outside.game.b, next.b);
    }
    EXPECT_GT(shifted, 0) << "the draws include a shift other than 0";
    for (int mode : {4, 9}) {
        vqFieldUnit* v = particle(box, 1, 0, 0, uint8_t(10 + mode));
        EXPECT_EQ(v->sheet, 2);
        box.update();
        EXPECT_FALSE(unitAlive(v)) << "mode " << mode;
    }
}

TEST_F(Particles, ParentEffectFollowsAndGoesWithItsParent) {
    vqFieldUnit* parent = npcAt(100, 100);
    vqFieldUnit* u = particle(box, 6, 110, 90, 0, parent);
    EXPECT_TRUE(box.outside.called(soundLine(seDlgExclam)));
    box.update();
    EXPECT_FLOAT_EQ(u->x, 110);
    EXPECT_FLOAT_EQ(u->y, 86);
    parent->act = unitActDying;
    box.update();
    EXPECT_FALSE(unitAlive(u));
    // Without a parent: after 50 steps it is gone.
    u = particle(box, 6, 50, 50);
    EXPECT_EQ(goneAt(box, u, 100), 51);
}

TEST_F(Particles, PushOutLeavesThemWhereTheyAre) {
    vqFieldUnit* u = particle(box, 3, 50, 50);
    vqPushOut record{10, 10, nullptr, 0};
    EXPECT_TRUE(sendUnitPushOut(u, record, ctx()));
    EXPECT_FLOAT_EQ(u->x, 50);
}

} // namespace
