// Goals, gates, doors and the boarding pod in the sandbox. Each case names the rule behind the
// values it expects.
#include "field/units/passages/passage_steps.h"
#include "field/units/test_units.h"
#include "ui/screen/sound_slots.h"

#include <string>
#include <vector>

namespace {

using Passages = UnitTest;

// Type ids handed to place(). The parts these units request stand as plain numbers below, such as
// 270 for the panel and 268 for the pod's sides.
constexpr int goal = 42, gate = 71, door = 80, pod = 19, retype = 15;

// A floor on row 4 of 16-pixel cells.
const char* const floorMap = "0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n"
                             "1 1 1 1 1 1 1 1\n";

// Keeps the array order and repeats, so a comparison with it checks order and number as well as
// the types.
std::vector<int> queuedTypes(const vqUnitSandbox& box) {
    std::vector<int> out;
    for (int i = 0; i < box.queue.count; ++i) out.push_back(box.queue.requests[i].typeId);
    return out;
}

// The first live unit in slot order, so with two of a type, like the pod's sides, the lower slot
// wins. Null when none is alive, which callers assert against before use.
vqFieldUnit* unitOfType(vqUnitSandbox& box, int type) {
    for (int i = 0; i < box.npc.capacity; ++i)
        if (unitAlive(&box.npc.units[i]) && box.npc.units[i].typeId == type) return &box.npc.units[i];
    return nullptr;
}

TEST_F(Passages, GoalShowsUpWithItsFlagAndRequestsOnlyWhatExists) {
    vqFieldUnit* u = place(goal, 50, 50, nullptr, 3);
    EXPECT_STREQ(u->name, "gGoal");
    EXPECT_EQ(u->act, 1) << "no flag: active from the start";
    EXPECT_NE(u->interaction & unitInteractTouchEvent, 0);
    // Its panel; the helper of type 385 names no unit of this build and is not requested.
    EXPECT_EQ(queuedTypes(box), std::vector<int>{270});
    // The 3 given to place() above is passed on to the panel's request.
    EXPECT_EQ(box.queue.requests[0].param, 3);
    box.queue.clear();

    // The last argument, 40, is the flag this goal waits for; it is set further down.
    vqFieldUnit* v = place(goal, 80, 50, "end", 0, 1, 40);
    EXPECT_EQ(v->act, 0);
    EXPECT_NE(v->drawFlags & unitDrawHidden, 0);
    box.update();
    // Emptied so that the list compared below holds only what was queued once the flag was set.
    box.queue.clear();
    box.outside.flags[40] = true;
    box.update();
    EXPECT_EQ(v->act, 1);
    EXPECT_EQ(v->drawFlags & unitDrawHidden, 0);
    EXPECT_EQ(queuedTypes(box), std::vector<int>{11}) << "the particle it shows up with";
}

TEST_F(Passages, GateOnTheFloorIsEnteredByButtonInTheAirByTouch) {
    ASSERT_TRUE(box.setMap(floorMap));
    // 52 + 12 = 64, and row 4 of 16-pixel cells starts at 4 * 16 = 64.
    vqFieldUnit* standing = place(gate, 24, 52); // its feet (y + 12) on the floor's row
    EXPECT_NE(standing->interaction & unitInteractTalk, 0);
    EXPECT_EQ(standing->interaction & unitInteractTouchEvent, 0);
    EXPECT_NE(standing->kindFlags & unitKindFlagGate, 0);
    EXPECT_STREQ(standing->name, "gGate");
    // Its feet are at 20 + 12 = 32, the start of row 2, which is empty, so this gate counts as
    // being in the air.
    vqFieldUnit* floating = place(gate, 88, 20, "air");
    EXPECT_EQ(floating->interaction & (unitInteractStarted | unitInteractTouchEvent),
              unitInteractStarted | unitInteractTouchEvent);
    // 78 pixels to the left of the floating gate, so that it finds nobody touching it.
    player()->x = 10, player()->y = 20;
    player()->stateFlags |= unitStatePlaced;
    box.update();
    box.update();
    EXPECT_EQ(floating->act, 2);
    EXPECT_EQ(floating->interaction & unitInteractStarted, 0) << "re-armed with the player away";
}

// A gate facing direction 1 waits four updates on row 0 before it opens (act 10) and before it
// wipes out after closing (act 22); one facing 0 opens in the update after "open" and never wipes.
TEST_F(Passages, AGateFacingAwayWaitsFourUpdatesToOpenAndToWipe) {
    const struct {
        int direction, openIn, wipeIn; // updates; 0: never within 40
    } cases[] = {{1, 4, 4}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        // Otherwise the gate and requests of the case before would run on beside the new gate.
        box.npc.freeAll();
        box.queue.clear();
        vqFieldUnit* g = place(gate, 50, 50, "g1", 0, c.direction);
        box.update();
        ASSERT_EQ(g->act, 2);
        ASSERT_TRUE(tellAct(g, "open"));
        int n = 0;
        while (!(g->stateWord & passageOpening) && n < 40) box.update(), ++n;
        EXPECT_EQ(n, c.openIn) << "updates until it opens";
        EXPECT_EQ(g->act, 11);
        ASSERT_TRUE(tellAct(g, "close"));
        // How long the closing takes is not checked, only that act 22 comes within 40 updates. The
        // count then starts again, so the next loop measures from act 22 alone.
        n = 0;
        while (g->act != 22 && n < 40) box.update(), ++n;
        ASSERT_EQ(g->act, 22);
        n = 0;
        while (!(g->stateWord & passageWipeOut) && n < 40) box.update(), ++n;
        // A gate that never wipes runs the loop to its cap, so for wipeIn 0 the expected count is
        // 40.
        EXPECT_EQ(n, c.wipeIn ? c.wipeIn : 40) << "updates in act 22 until it wipes out";
        if (c.wipeIn) {
            EXPECT_EQ(g->stateWord & passageClosing, 0) << "0x100 without 0x20";
        }
    }
}

TEST_F(Passages, WipeOutAndInShrinkAndGrowThePanelAndThePicture) {
    vqFieldUnit* g = place(gate, 50, 50, "g1");
    box.update(); // the panel is made
    vqFieldUnit* panel = unitOfType(box, 270);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->partsInUse, 2);
    EXPECT_EQ(g->parts[0].frameW, 0) << "the gate shows nothing itself";
    EXPECT_EQ(panel->parts[1].frameH, 48) << "a gate's panel: 32 x 48 from (0, 96)";
    EXPECT_EQ(panel->parts[1].sheetY, 96);
    // The picture's height is remembered instead of written as a number, to be compared once the
    // panel has grown back.
    const int pictureH = panel->parts[0].frameH;
    ASSERT_TRUE(tellAct(g, "wipe-out"));
    // Compares the whole word, so the wipe must also have dropped every other bit.
    EXPECT_EQ(g->stateWord, passageWipeOut);
    // Forty updates let the shrinking run to its end; its speed is not tested here.
    for (int i = 0; i < 40; ++i) box.update();
    EXPECT_EQ(panel->parts[0].frameH, 0);
    EXPECT_EQ(panel->parts[1].frameH, 0);
    ASSERT_TRUE(tellAct(g, "wipe-in"));
    EXPECT_EQ(g->act, 40);
    for (int i = 0; i < 40; ++i) box.update();
    EXPECT_EQ(panel->parts[0].frameH, pictureH);
    EXPECT_EQ(panel->parts[1].frameH, 48);
    EXPECT_EQ(g->stateWord & passageWipeIn, 0) << "cleared by the panel";
    EXPECT_EQ(g->act, 2) << "back to act 0, then on to 2";
    // The call runs first, so act is read after it. This fails only if the name is accepted and
    // the gate is also in act 0.
    EXPECT_FALSE(tellAct(g, "fly") && g->act == 0) << "other names go to the default handling";
}

TEST_F(Passages, DoorOpensForAStandingPlayerAndClosesBehind) {
    ASSERT_TRUE(box.setMap(floorMap));
    vqFieldUnit* d = place(door, 64, 40);
    box.update();
    // An exact comparison: a further flag on the closed door would fail it too.
    EXPECT_EQ(d->unitFlags, unitFlagActive | unitFlagSolid | unitFlagSolidBlock | unitFlagArmoured);
    player()->unitFlags &= ~unitFlagActive; // no push-out by the door in this trace
    player()->x = 60, player()->y = 40;
    player()->contact = contactGround;
    box.update();
    box.update();
    EXPECT_EQ(d->act, 1) << "not before its third step";
    // Set by hand again, so that the third step sees a standing player whatever the two updates
    // before left in the contact.
    player()->contact = contactGround;
    box.update();
    EXPECT_EQ(d->act, 2);
    EXPECT_TRUE(box.outside.called(soundLine(seDoorOpen)));
    EXPECT_EQ(d->unitFlags & unitFlagSolidBlock, 0);
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(d->act, 3) << "open while the player is near";
    // 136 pixels from the door at 64, far enough for it to start closing in the next update.
    player()->x = 200;
    box.update();
    EXPECT_EQ(d->act, 4);
    for (int i = 0; i < 6; ++i) box.update();
    EXPECT_TRUE(box.outside.called(soundLine(seDoorClose)));
    // Acts 0 and 1 both count as closed, since the door may have gone on from 0 to 1 within the
    // six updates.
    EXPECT_LE(d->act, 1) << "closed again";
}

TEST_F(Passages, PodSidesWidenBackToTheirFrameWidth) {
    vqFieldUnit* p = place(pod, 100, 100);
    // Read before the first update, while the requests made by the placement are still queued;
    // that update turns them into units.
    EXPECT_EQ(queuedTypes(box), (std::vector<int>{263, 268, 268})) << "no helper of type 385";
    box.update();
    vqFieldUnit* side = unitOfType(box, 268);
    ASSERT_NE(side, nullptr);
    const int width = side->parts[0].frameW;
    EXPECT_EQ(width, 12);
    // Set on the pod and not on the side, which follows the bits of its parent.
    p->stateWord |= passageOpening;
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(side->parts[0].frameW, 6);
    p->stateWord &= ~passageOpening;
    for (int i = 0; i < 10; ++i) box.update();
    // Ten updates widen it from 6 back to 12, where it has to stop.
    EXPECT_EQ(side->parts[0].frameW, width) << "not past its own picture";
    EXPECT_EQ(side->act, 0);
}

TEST_F(Passages, RetypeBecomesAGoalInAnExpandedRoom) {
    box.outside.hasRoom = true;
    box.outside.room = "r1";
    // Placed before the room's flag bit is set, so it keeps its type and stays hidden and
    // inactive.
    vqFieldUnit* plain = place(retype, 50, 50);
    EXPECT_EQ(plain->typeId, retype);
    EXPECT_NE(plain->drawFlags & unitDrawHidden, 0);
    EXPECT_EQ(plain->unitFlags & unitFlagActive, 0);
    // The bit that makes the difference between the two placements. The type has already changed
    // when place() returns, as no update runs in between.
    box.outside.roomFlagsByte = 0x02;
    vqFieldUnit* u = place(retype, 80, 50);
    EXPECT_EQ(u->typeId, goal);
    EXPECT_STREQ(u->name, "gGoal");
}

} // namespace
