// The units that tie a room to its events, stepped in the sandbox. Each case names the rule behind
// the values it expects.
#include "field/units/test_units.h"
#include "field/units/triggers/trigger_steps.h"

#include <string>
#include <vector>

namespace {

using Triggers = UnitTest;
using Calls = std::vector<std::string>;

constexpr int trigger = 3, spanTrigger = 26, interactPoint = 105, secret = 70, bried = 76, savePoint = 73;
constexpr int timerEvent = 90, enemyCount = 13, dotsComplete = 86, debugLink = 7, debugPoint = 2;

// A corridor of 10 x 6 cells of 16 pixels: walls on rows 0 and 5 and at column 0 of row 2.
const char* const corridor = "1 1 1 1 1 1 1 1 1 1\n"
                             "0 0 0 0 0 0 0 0 0 0\n"
                             "1 0 0 0 0 0 0 0 0 0\n"
                             "0 0 0 0 0 0 0 0 0 0\n"
                             "0 0 0 0 0 0 0 0 0 0\n"
                             "1 1 1 1 1 1 1 1 1 1\n";

TEST_F(Triggers, UnnamedTouchTriggerRecordsItsErrorAndNeverStarts) {
    vqFieldUnit* u = box.spawn(unitKindNpc, trigger, 100, 100);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(recorded(), "nona-eve");
    EXPECT_EQ(u->interaction & unitInteractTouchEvent, 0);
    player()->x = 100, player()->y = 100;
    player()->stateFlags |= unitStatePlaced;
    for (int i = 0; i < 3; ++i) box.update();
    for (const std::string& call : box.outside.take()) EXPECT_NE(call.rfind("section", 0), 0u) << call;
}

TEST_F(Triggers, TouchTriggerStartsOncePerVisitAndRearmsWhenLeft) {
    vqFieldUnit* u = box.spawn(unitKindNpc, trigger, 100, 100, "door");
    player()->stateFlags |= unitStatePlaced;
    // Named: touch event, and disarmed until the player is seen outside it.
    EXPECT_EQ(u->interaction & (unitInteractStarted | unitInteractTouchEvent),
              unitInteractStarted | unitInteractTouchEvent);
    player()->x = 100, player()->y = 100;
    box.update();
    EXPECT_TRUE(box.outside.take().empty()) << "standing on it from the start starts nothing";
    player()->x = 40;
    box.update();
    EXPECT_EQ(u->interaction & unitInteractStarted, 0);
    player()->x = 100;
    box.update();
    EXPECT_EQ(box.outside.take(), Calls{"section door 2"});
    box.update();
    EXPECT_TRUE(box.outside.take().empty()) << "still inside: no second start";
    sendUnitEndInteraction(player(), ctx()); // the event ended
    player()->x = 40;
    box.update();
    player()->x = 100;
    box.update();
    EXPECT_EQ(box.outside.take(), Calls{"section door 2"});
}

TEST_F(Triggers, TouchTriggerFollowsThePlayerByParamWhileItsFlagHolds) {
    player()->x = 40, player()->y = 20;
    const struct {
        int param;
        std::vector<std::string> lines; // after updates 1 and 2; the sprite row is the param
    } cases[] = {
        // 1: x moves 6 toward the player's x; 2: y 6 toward its y; 3 and 4: that axis taken at once.
        {1, {"94.0 100.0 0 hidden 0 0", "88.0 100.0 0 hidden 0 0"}},
        {2, {"100.0 94.0 0 hidden 0 0", "100.0 88.0 0 hidden 0 0"}},
        {3, {"40.0 100.0 0 hidden 0 0", "40.0 100.0 0 hidden 0 0"}},
        {4, {"100.0 20.0 0 hidden 0 0", "100.0 20.0 0 hidden 0 0"}},
    };
    for (const auto& c : cases) {
        box.npc.freeAll();
        vqFieldUnit* u = place(trigger, 100, 100, "edge", uint8_t(c.param));
        for (const std::string& line : c.lines) {
            box.update();
            EXPECT_EQ(traceLine(u), line) << "param " << c.param;
        }
    }
    // With "show info" on it is shown, its sprite row the param.
    box.outside.debug[debugShowInfo] = true;
    box.npc.freeAll();
    vqFieldUnit* u = place(trigger, 100, 100, "edge", 4);
    box.update();
    EXPECT_EQ(traceLine(u), "100.0 20.0 0 shown 0 4");

    // A clear flag keeps it disarmed where it is; once set it follows.
    box.outside.debug[debugShowInfo] = false;
    box.npc.freeAll();
    u = place(trigger, 100, 100, "edge", 3, 0, 40);
    u->interaction &= ~unitInteractStarted;
    box.update();
    EXPECT_EQ(traceLine(u), "100.0 100.0 0 hidden 0 0");
    EXPECT_NE(u->interaction & unitInteractStarted, 0);
    box.outside.flags[40] = true;
    box.update();
    EXPECT_EQ(traceLine(u), "40.0 100.0 0 hidden 0 0");
}

TEST_F(Triggers, SpanTriggerAtTheEntranceIsOffFromItsFirstStep) {
    player()->x = 100, player()->y = 60;
    vqFieldUnit* u = box.spawn(unitKindNpc, spanTrigger, 106, 54, "gate");
    EXPECT_EQ(u->act, 10);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    box.update();
    EXPECT_EQ(traceLine(u), "106.0 54.0 10 hidden 0 0");
    EXPECT_TRUE(unitAlive(u));
}

TEST_F(Triggers, SpanTriggerSpansTheCorridorAndGoesOnceThePlayerIsPast) {
    ASSERT_TRUE(box.setMap(corridor));
    player()->x = 140, player()->y = 40;
    player()->stateFlags |= unitStatePlaced;
    // Its damage class (the relay point) removes it at a touch; kept out of touch here, the pass
    // rule alone acts.
    player()->unitFlags &= ~unitFlagActive;
    // Vertical: from the wall on row 0 to the one on row 5: half height (5 - 0 - 1) x 16 / 2 = 32,
    // centre (0 + 5) x 16 / 2 + 8 = 48.
    vqFieldUnit* u = box.spawn(unitKindNpc, spanTrigger, 80, 40, "pass");
    EXPECT_EQ(u->boxHalfH, 32);
    EXPECT_FLOAT_EQ(u->y, 48);
    box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(u->interaction & unitInteractStarted, 0) << "armed once the player is seen outside";
    // Direction 0 goes when x - boxHalfW / 2 = 80 - 4 = 76 is right of the player.
    player()->x = 77;
    box.update();
    EXPECT_TRUE(unitAlive(u));
    player()->x = 75;
    box.update();
    EXPECT_FALSE(unitAlive(u));

    // Horizontal (param 1): leftward from column 5 to the wall at column 0 of row 2, five free
    // cells: half width 16 x 5 / 2 = 40, x = 80 - 16 x 4 / 2 = 48.
    box.npc.freeAll();
    player()->x = 48, player()->y = 20;
    u = place(spanTrigger, 80, 40, "pass", 1, 1);
    EXPECT_EQ(u->boxHalfW, 40);
    EXPECT_FLOAT_EQ(u->x, 48);
    box.update();
    EXPECT_TRUE(unitAlive(u));
    // Direction 1 goes once the player's y is below its bottom, y + boxHalfH = 40 + 8.
    player()->y = 49;
    box.update();
    EXPECT_FALSE(unitAlive(u));
}

TEST_F(Triggers, LinesFarOffTheMapSpanTheEdgeCells) {
    ASSERT_TRUE(box.setMap(corridor));
    // Far below: rows past the map read its last row, a wall: the line is one cell high there.
    vqFieldUnit* u = place(spanTrigger, 80, 5e8f, "far");
    EXPECT_EQ(u->boxHalfH, 8);
    // Far right on row 1, which has no wall: the span runs to column -10, more than 16 bits hold.
    u = place(spanTrigger, 1e8f, 24, "far", 1);
    EXPECT_EQ(u->boxHalfW, 32767);
    EXPECT_LT(u->x, 1e8f);
}

TEST_F(Triggers, TalkPointsTakeTheirInteraction) {
    vqFieldUnit* u = box.spawn(unitKindNpc, interactPoint, 50, 50, "sign");
    EXPECT_EQ(u->interaction & (unitInteractTalk | unitInteractAttention), unitInteractTalk);
    EXPECT_EQ(u->interactKind, 4);
    box.npc.freeAll();
    u = place(interactPoint, 50, 50, "sign", 1);
    EXPECT_EQ(u->interaction & (unitInteractTalk | unitInteractAttention),
              unitInteractTalk | unitInteractAttention);
}

TEST_F(Triggers, SecretWaitsForOn) {
    ASSERT_TRUE(box.setMap("0 0 0\n0 0 0\n1 1 1\n"));
    vqFieldUnit* u = box.spawn(unitKindNpc, secret, 24, 24);
    EXPECT_STREQ(u->name, "secret");
    EXPECT_NE(u->unitFlags & unitFlagTouchOnGround, 0) << "the cell below holds attribute 1";
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    tellAct(u, "open");
    EXPECT_EQ(recorded(), "miji");
    box.update();
    EXPECT_EQ(u->act, 0);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    tellAct(u, "on");
    box.update();
    EXPECT_EQ(traceLine(u), "24.0 24.0 10 shown 0 0");
    EXPECT_NE(u->unitFlags & unitFlagActive, 0);
}

TEST_F(Triggers, BriedIsActiveOnlyWhileThePlayersHalfSpeedBitIsSet) {
    vqFieldUnit* u = place(bried, 50, 50, nullptr, 0, 0, 40);
    box.update();
    EXPECT_EQ(u->act, 0) << "waits for its flag";
    box.outside.flags[40] = true;
    box.update();
    EXPECT_STREQ(u->name, "bried");
    EXPECT_EQ(u->act, 1);
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
    player()->stateFlags |= unitStateHalfSpeedHurt;
    box.update();
    EXPECT_NE(u->unitFlags & unitFlagActive, 0);
    EXPECT_EQ(traceLine(u), "50.0 50.0 1 shown 0 0");
    player()->stateFlags &= ~unitStateHalfSpeedHurt;
    box.update();
    EXPECT_EQ(u->unitFlags & unitFlagActive, 0);
}

TEST_F(Triggers, SavePointCycle) {
    player()->x = 200, player()->y = 40;
    player()->stateFlags |= unitStatePlaced;
    vqFieldUnit* u = box.spawn(unitKindNpc, savePoint, 100, 40);
    EXPECT_STREQ(u->name, "gSaveByNPC");
    EXPECT_EQ(u->act, 1);
    EXPECT_FLOAT_EQ(u->y, 40) << "keeps its own y";
    box.update(); // act 1: re-armed, the player away
    EXPECT_EQ(u->act, 1);
    player()->x = 100;
    box.update(); // the player touches it: its event starts
    EXPECT_EQ(box.outside.take(), Calls{"section gSaveByNPC 2"});
    box.update(); // act 1 sees it touched
    EXPECT_EQ(u->act, 2);
    box.update(); // still touched: act 3
    EXPECT_EQ(u->act, 3);
    // Act 3: 30 updates of row 1 (frames 0, 1 every 5 updates), then column 1, act 1 at 120.
    for (int i = 0; i < 30; ++i) box.update();
    EXPECT_EQ(u->actTimer, 30);
    EXPECT_EQ(traceLine(u), "100.0 40.0 3 shown 0 1") << "row 1, back at frame 0 after six advances";
    box.update();
    EXPECT_EQ(traceLine(u), "100.0 40.0 3 shown 1 0");
    for (int i = 0; i < 89; ++i) box.update();
    EXPECT_EQ(u->act, 1);

    // Behind a clear flag: hidden, no touch, until the flag comes; then a particle 11 at it.
    box.npc.freeAll();
    box.outside.take();
    u = place(savePoint, 60, 40, nullptr, 0, 0, 40);
    EXPECT_EQ(u->act, 0);
    EXPECT_EQ(u->interaction & unitInteractTouchEvent, 0);
    EXPECT_NE(u->drawFlags & unitDrawHidden, 0);
    box.update();
    EXPECT_EQ(u->act, 0);
    box.outside.flags[40] = true;
    box.update();
    EXPECT_EQ(u->act, 1);
    EXPECT_NE(u->interaction & unitInteractTouchEvent, 0);
    EXPECT_EQ(u->drawFlags & unitDrawHidden, 0);
    ASSERT_EQ(box.queue.count, 1);
    EXPECT_EQ(box.queue.requests[0].kind, unitKindPtc);
    EXPECT_EQ(box.queue.requests[0].typeId, 11);
}

TEST_F(Triggers, TimerFiresAfterParamTimesSixUpdates) {
    vqFieldUnit* u = place(timerEvent, 10, 10, "alarm", 10);
    for (int i = 0; i < 59; ++i) box.update();
    EXPECT_EQ(ctx()->pendingEventUnit, nullptr);
    box.update(); // update 60
    EXPECT_EQ(ctx()->pendingEventUnit, u);
    EXPECT_EQ(u->act, 2);
    EXPECT_TRUE(box.outside.take().empty());
    box.update(); // the field step starts it
    EXPECT_EQ(box.outside.take(), Calls{"section alarm 2"});
    for (int i = 0; i < 100; ++i) box.update();
    EXPECT_TRUE(box.outside.take().empty()) << "fires once";
}

TEST_F(Triggers, CountersFireWhenTheirTotalIsReached) {
    // Timer with param 0: when the enemy count reaches its total.
    box.enemies = {1, 2, 0};
    vqFieldUnit* timer = box.spawn(unitKindNpc, timerEvent, 10, 10, "allGone");
    box.update();
    EXPECT_EQ(timer->act, 1);
    box.enemies.count = 2;
    box.update();
    box.update();
    EXPECT_EQ(box.outside.take(), Calls{"section allGone 2"});

    // Enemy count: shows the counter, then sets its flag and fires.
    box.npc.freeAll();
    box.enemies = {0, 3, 0};
    vqFieldUnit* counter = place(enemyCount, 10, 10, "cleared", 0, 0, 45);
    box.update();
    EXPECT_EQ(box.enemies.shown, 1);
    EXPECT_EQ(counter->act, 1);
    box.enemies.count = 3;
    box.update();
    box.update();
    EXPECT_EQ(box.outside.take(), (Calls{"flag+ 45", "section cleared 2"}));

    // Dots complete: the total is the number of dot cells (775) of layer 0.
    box.npc.freeAll();
    ASSERT_TRUE(box.setMap("0 775 0\n775 1 0\n"));
    vqFieldUnit* dots = box.spawn(unitKindNpc, dotsComplete, 10, 10);
    EXPECT_STREQ(dots->name, "dots-comp");
    box.update();
    EXPECT_EQ(box.dots.total, 2);
    box.dots.count = 1;
    box.update();
    EXPECT_EQ(dots->act, 1);
    box.dots.count = 2;
    box.update();
    box.update();
    EXPECT_EQ(box.outside.take(), Calls{"section dots-comp 2"});
}

TEST_F(Triggers, DebugPointsShowOnlyWithTheJumpSwitch) {
    const struct {
        int type, direction, param;
        const char* name;
        int sheetX;
    } cases[] = {
        {debugLink, 0, 0, "dLinkL", 0},
        {debugLink, 1, 0, "dLinkR", 0},
        {debugLink, 0, 1, "dLinkL2", 16}, // two frame widths of 8 to the right
        {debugPoint, 0, 0, "", 32},
    };
    for (const auto& c : cases) {
        box.npc.freeAll();
        box.outside.flags[41] = false;
        vqFieldUnit* u = place(c.type, 50, 50, nullptr, uint8_t(c.param), c.direction);
        EXPECT_STREQ(u->name, c.name);
        EXPECT_EQ(u->parts[0].sheetX, c.sheetX) << c.name;
        EXPECT_EQ(u->flagId, 41);
        box.update();
        EXPECT_NE(u->drawFlags & unitDrawHidden, 0);
        EXPECT_NE(u->interaction & unitInteractStarted, 0);
        box.outside.flags[41] = true;
        box.update();
        EXPECT_EQ(u->drawFlags & unitDrawHidden, 0) << c.name;
    }
}

TEST_F(Triggers, PrefixedEdgeLineNamesItsEvent) {
    ASSERT_TRUE(box.setMap(corridor));
    vqFieldUnit* u = box.spawn(unitKindNpc, 29, 152, 40, "door1");
    EXPECT_STREQ(u->name, "toR2door1");
}

} // namespace
