/*
 * Drives the shell's frame loop against a fake window host, clock and game, and checks the
 * updates, draws, presents and sleeps that come of it. A test calls frame(), which returns the
 * number of updates it ran, or lets runMainLoop() go on to a quit, which the fake host gives after
 * pollsUntilQuit polls. Updates are paid for out of window->timer->accumulator, so a test that
 * needs one in its first frame sets it to 60 beforehand. Clock times are in microseconds. Options
 * and the chosen rate pass through files that setupFrameTimer() reads again when called.
 */
#include "app/shell/frame_loop.h"

#include "app/shell/test_shell.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// googletest builds a new fixture for every test, so tests do not inherit one another's window or
// game. The rows of a table inside one test do share them, and have to reset what they depend on.
class FrameLoop : public ::testing::Test, public znShellFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without the profile folder no
    // test goes on to misread a missing refrate.bin.
    void SetUp() override { ASSERT_TRUE(profileMade); }

    // Builds the 14 bytes of refrate.bin: the ten of the tag, then the rate with its low byte
    // first. 120 gives 78 00 00 00 and -5 gives FB FF FF FF; the cast to unsigned makes the shifts
    // of a negative rate plain bit moves.
    static std::string rateFile(int32_t rate) {
        std::string s = "rfr210330b";
        for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(rate) >> (8 * i));
        return s;
    }
    // Key edges are taken by updates, not by frames, and a frame may run no update, so the key is
    // held until frame() reports one. The loop ends on nothing else: the timer must be in a state
    // that still yields updates.
    void pressF3() {
        recordInputMessage(true, 0x72);
        while (frame() == 0) {
        }
        recordInputMessage(false, 0x72);
        frame();
    }
};

// An update is due when the accumulator holds a whole display period, and a frame's own share is
// added after its updates. N frames from an empty accumulator therefore give floor((N - 1) * rate
// / display) updates: 143 * 60 / 144 = 59.6 gives 59, and 59 * 120 / 60 gives 118.
struct AccumulatorCase {
    int32_t display, rate;
    int32_t frames;
    int32_t steadyTwelveWithUpdates; // frames 13 to 24 that ran any update
    int32_t totalUpdates;
};

TEST_F(FrameLoop, AccumulatorTable) {
    const AccumulatorCase cases[] = {
        {60, 60, 120, 12, 119}, // the first frame runs none, every later one exactly one
        {144, 60, 144, 5, 59},  // 5 of every 12 frames
        {60, 120, 60, 12, 118}, // two a frame
        {30, 60, 30, 12, 58},
    };
    for (const AccumulatorCase& c : cases) {
        // The cases run on one window, so what the last case left in the accumulator has to go, or
        // the first frame could run an update.
        window->timer->accumulator = 0;
        window->timer->currentRate = c.rate;
        windowHostFake.rate = c.display;
        int32_t withUpdates = 0, total = 0;
        for (int32_t f = 0; f < c.frames; ++f) {
            const int32_t n = frame();
            // With a rate no higher than the display's, one frame adds at most one period, so two
            // updates in a frame would mean that credit had piled up.
            if (c.rate <= c.display) {
                EXPECT_LE(n, 1);
            }
            if (f >= 12 && f < 24 && n > 0) ++withUpdates;
            if (f == 0) {
                EXPECT_EQ(n, 0) << "the first frame runs no update";
            }
            total += n;
        }
        EXPECT_EQ(withUpdates, c.steadyTwelveWithUpdates) << c.display << "/" << c.rate;
        EXPECT_EQ(total, c.totalUpdates) << c.display << "/" << c.rate;
    }
}

TEST_F(FrameLoop, UnknownRefreshRateKeepsThePreviousOne) {
    windowHostFake.rate = 144;
    frame();
    EXPECT_EQ(window->timer->displayRate, 144);
    // 0 stands for a rate the host could not tell. It must not reach displayRate, which is the
    // amount of accumulator that one update costs.
    windowHostFake.rate = 0; // as under a virtual X server
    frame();
    EXPECT_EQ(window->timer->displayRate, 144);
}

TEST_F(FrameLoop, AFirstStartWritesTheDefaultOptionsAndKeepsThePlayers) {
    ASSERT_FALSE(host.fileExists("option.ini"));
    EXPECT_TRUE(writeDefaultOptions());
    EXPECT_EQ(host.readFile("option.ini"), "draw = OpenGL\nquicktalk = no\n");
    znTextTable options;
    ASSERT_TRUE(openOptionIni(options));
    const char* draw = nullptr;
    EXPECT_TRUE(options.getCell(draw, 1, "draw"));
    EXPECT_STREQ(draw, "OpenGL");

    host.writeFile("option.ini", "draw = DirectX11\nquicktalk = yes\n");
    // True says that a file is there, not that it was written, so the content has to be compared
    // as well.
    EXPECT_TRUE(writeDefaultOptions());
    EXPECT_EQ(host.readFile("option.ini"), "draw = DirectX11\nquicktalk = yes\n") << "the player's are kept";
    host.writeFile("option.ini", "");
    EXPECT_TRUE(writeDefaultOptions());
    EXPECT_EQ(host.readFile("option.ini"), "") << "an empty file is the player's too";

    // A folder of that name is left alone, and no options are had.
    std::remove(host.path("option.ini").c_str());
    host.writeFile("option.ini/inside", "x");
    EXPECT_FALSE(writeDefaultOptions());
    EXPECT_EQ(host.readFile("option.ini/inside"), "x");
}

TEST_F(FrameLoop, SpeedmodeTable) {
    const struct {
        const char* value;
        int32_t fast;
    } cases[] = {
        {"2", 120},  {"1.5", 90}, {"0.1", 6},   {"16", 960}, {"20", 960},
        {"nan", 60}, {"inf", 60}, {"-inf", 60}, {"-3", 0},   {"abc", 0},
    };
    // The rows also show that setupFrameTimer() starts from fresh defaults: "nan" is ignored and
    // yields 60 although the row before it left 960. "-3" would be -180 and is held at 0, and "20"
    // is cut to 16, so 960. The current rate stays 60 because speedmode sets only the rate F3
    // leads to.
    for (const auto& c : cases) {
        host.writeFile("option.ini", std::string("speedmode = ") + c.value + "\n");
        ASSERT_TRUE(window->setupFrameTimer());
        EXPECT_EQ(window->timer->fastRate, c.fast) << c.value;
        EXPECT_EQ(window->timer->currentRate, 60);
        EXPECT_FALSE(window->timer->instflip);
    }
    host.writeFile("option.ini", "instflip = yes\n");
    errorClear();
    window->setupFrameTimer();
    EXPECT_TRUE(window->timer->instflip);
    EXPECT_FALSE(errorRecorded()) << "a missing optional key (speedmode) records nothing";
    // Only the exact lower-case word counts, and the true left by the call before must not
    // survive.
    host.writeFile("option.ini", "instflip = Yes\n");
    window->setupFrameTimer();
    EXPECT_FALSE(window->timer->instflip);
}

// The file is written at the key press, not at the end of the game, and going back to 60 writes it
// too. The overlay is tied to the rate: a start time of 0 means that none is shown.
TEST_F(FrameLoop, F3TogglesTheRateAndKeepsIt) {
    host.writeFile("option.ini", "speedmode = 2\n");
    window->setupFrameTimer();
    EXPECT_EQ(game->speedOverlayStart, 0u) << "no overlay at 60";
    pressF3();
    EXPECT_EQ(window->timer->currentRate, 120);
    EXPECT_EQ(host.readFile("profile/refrate.bin"), rateFile(120));
    EXPECT_EQ(game->speedOverlayRate, 120);
    EXPECT_NE(game->speedOverlayStart, 0u);
    pressF3();
    EXPECT_EQ(window->timer->currentRate, 60);
    EXPECT_EQ(host.readFile("profile/refrate.bin"), rateFile(60));
    EXPECT_EQ(game->speedOverlayStart, 0u);
}

TEST_F(FrameLoop, AFailedRateWriteKeepsTheRateChosenBefore) {
    host.writeFile("option.ini", "speedmode = 2\n");
    window->setupFrameTimer();
    pressF3();
    ASSERT_EQ(host.readFile("profile/refrate.bin"), rateFile(120));
    // The 14 bytes cannot be written under a limit of 10: the write fails halfway and is let go.
    EXPECT_EQ(runWithFileSizeLimit(10,
                                   [&] {
                                       // The rate in memory switches to 60 although its write
                                       // fails. The limit of 10 leaves room for the tag but not
                                       // for the four rate bytes, so writing over the old file in
                                       // place would have destroyed the stored 120.
                                       pressF3();
                                       return window->timer->currentRate == 60;
                                   }),
              1);
    EXPECT_EQ(host.readFile("profile/refrate.bin"), rateFile(120));
    EXPECT_EQ(host.entries("profile"), std::vector<std::string>{"refrate.bin"}) << "no temporary left";
    // Reading the file again brings back 120, the last choice that was stored whole.
    ASSERT_TRUE(window->setupFrameTimer());
    EXPECT_EQ(window->timer->currentRate, 120);
}

// 60 x 0.1 gives a fast rate of 6, which is below the minimum of 10, so toggledRate() answers 60.
// That is the current rate already, and the press ends without a write.
TEST_F(FrameLoop, SlowSpeedmodeNeverChangesTheRate) {
    host.writeFile("option.ini", "speedmode = 0.1\n");
    window->setupFrameTimer();
    pressF3();
    EXPECT_EQ(window->timer->currentRate, 60);
    EXPECT_FALSE(host.fileExists("profile/refrate.bin")) << "nothing changed, nothing written";
}

TEST_F(FrameLoop, RefrateFileTable) {
    const struct {
        std::string bytes;
        int32_t rate;
        bool overlay;
    } cases[] = {
        {rateFile(120), 120, true},
        {rateFile(60), 60, false},
        {rateFile(10), 10, true},
        {rateFile(960), 960, true},
        {rateFile(5), 60, false},
        {rateFile(961), 60, false},
        {rateFile(-5), 60, false},
        {rateFile(0x7fffffff), 60, false},
        {rateFile(120).substr(0, 12), 60, false},           // short: the defaults
        {"XXXXXXXXXX" + rateFile(90).substr(10), 90, true}, // the tag is not compared
    };
    for (const auto& c : cases) {
        // 10 and 960 are the inclusive bounds, 5 and 961 lie outside them. A file cut to 12 bytes
        // holds only half of the rate and counts as none. The overlay follows the rate that
        // results, so a refused value shows none.
        host.writeFile("profile/refrate.bin", c.bytes);
        ASSERT_TRUE(window->setupFrameTimer());
        EXPECT_EQ(window->timer->currentRate, c.rate);
        EXPECT_EQ(window->timer->accumulator, 0);
        EXPECT_EQ(game->speedOverlayStart != 0, c.overlay) << c.rate;
    }
}

// Taken as it stands, 0x7fffffff would owe about 35.8 million updates in one frame at a display
// rate of 60, and a second addition would overflow the int32 accumulator.
TEST_F(FrameLoop, CorruptRateNeverFreezesTheLoop) {
    host.writeFile("profile/refrate.bin", rateFile(0x7fffffff));
    window->setupFrameTimer();
    for (int i = 0; i < 10; ++i) EXPECT_LE(frame(), 1);
}

TEST_F(FrameLoop, InactiveWindowRunsNothingAndKeepsTheAccumulator) {
    window->timer->accumulator = 42;
    window->active = false;
    windowHostFake.pollsUntilQuit = 5;
    EXPECT_TRUE(window->runMainLoop());
    EXPECT_EQ(game->totalUpdates(), 0);
    EXPECT_TRUE(game->drawn.empty());
    EXPECT_EQ(game->presents, 0);
    // The 42 units stay for the first active frame; time spent inactive neither adds to them nor
    // uses them up.
    EXPECT_EQ(window->timer->accumulator, 42);
    ASSERT_EQ(clock.sleeps.size(), 5u);
    for (uint64_t s : clock.sleeps) EXPECT_EQ(s, 1000u) << "1 ms naps, never a busy spin";
}

TEST_F(FrameLoop, FailedStateShowsGameErrorAndStopsInStateFive) {
    // State 3 is due while state 2 was the last one updated. As the failed update does not become
    // the last updated state, drawing can go on with state 2. One failing frame and five more make
    // the six presents.
    window->gameState = 3;
    window->lastUpdatedState = 2;
    window->timer->accumulator = 60;
    game->failState[3] = true;
    frame();
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].caption, "game error");
    EXPECT_EQ(host.boxes.shown[0].text, "state 3 failed");
    EXPECT_EQ(window->gameState, 5);
    EXPECT_EQ(window->lastUpdatedState, 2);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(game->updates[3], 1) << "state 5 runs nothing";
    EXPECT_EQ(game->drawn.back(), 2) << "the last state's drawing goes on";
    EXPECT_EQ(game->presents, 6);
    EXPECT_GE(game->errorDraws, 6) << "with the error screen";
    EXPECT_EQ(host.boxes.shown.size(), 1u);
}

TEST_F(FrameLoop, FailureWithoutARecordedErrorSaysUnknown) {
    window->gameState = 2;
    window->timer->accumulator = 60;
    game->failState[2] = true;
    game->recordOnFail = false;
    frame();
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].text, "unknown");
    EXPECT_EQ(window->gameState, 5);
}

// A done state hands over to the next one within its update, but the frame draws the state that
// was updated, not the new one. So the first frame draws 1 while gameState is already 2, and state
// 4, which is not done, repeats.
TEST_F(FrameLoop, DoneFlagsWalkTheStates) {
    window->gameState = 1;
    window->lastUpdatedState = 0;
    game->doneState[1] = game->doneState[2] = game->doneState[3] = true;
    window->timer->accumulator = 60;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(game->updates[1], 1);
    EXPECT_EQ(game->updates[2], 1);
    EXPECT_EQ(game->updates[3], 1);
    EXPECT_EQ(game->updates[4], 2);
    EXPECT_EQ(window->gameState, 4);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 4}), game->drawn);
}

// The system asks for the end (a logout): the loop ends as after a quit, at its next pass,
// without a frame more, and the day log says why.
TEST_F(FrameLoop, AStopSignalEndsTheLoopAsAQuit) {
    ASSERT_TRUE(logOpen());
    // Far more polls than the loop should need, so that the end can only come from the signal.
    windowHostFake.pollsUntilQuit = 1000;
    host.stopSignals.raised = SIGTERM;
    EXPECT_TRUE(window->runMainLoop());
    EXPECT_TRUE(window->quitPosted);
    EXPECT_EQ(game->totalUpdates(), 0);
    EXPECT_EQ(game->presents, 0);
    logClose();
    EXPECT_NE(host.readFile("dlog/20260115.txt").find(",stop signal:15\n"), std::string::npos);
}

// Instflip does not ask the accumulator, which is why the first frame has its update here and none
// in AccumulatorTable.
TEST_F(FrameLoop, InstflipRunsOneUpdateAFrameAndPacesTo16ms) {
    window->timer->instflip = true;
    game->presentCost = 3000;
    windowHostFake.pollsUntilQuit = 6;
    const uint64_t start = clock.now;
    EXPECT_TRUE(window->runMainLoop());
    EXPECT_EQ(game->totalUpdates(), 6) << "one a frame, the first frame included";
    EXPECT_EQ(game->presents, 6);
    for (bool noVsync : game->presentNoVsync) EXPECT_TRUE(noVsync);
    // Per frame: 1 ms after the messages, 3 ms of present, the rest of 16 ms asleep.
    ASSERT_EQ(clock.sleeps.size(), 12u); // the seventh pass meets the quit in its messages
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(clock.sleeps[2 * i], 1000u);
        EXPECT_EQ(clock.sleeps[2 * i + 1], 12000u);
    }
    EXPECT_EQ(clock.now - start, 6u * 16000u);
}

// The request turns instflip on inside a pass that began without it. A frame start that was not
// taken, or an unsigned tick difference across the wrap, would show up as one enormous sleep; 17
// ms allows for the frame's 16 and a little rounding.
TEST_F(FrameLoop, InstflipSwitchedOnMidFrameNeverSleepsLong) {
    clock.advance(0xFFFFF000ull * 1000u); // the tick count close to its wrap
    window->request.post(vqSysRequest::instflip, 0);
    windowHostFake.pollsUntilQuit = 3;
    EXPECT_TRUE(window->runMainLoop());
    for (uint64_t s : clock.sleeps) EXPECT_LE(s, 17000u);
}

// The first frame has no earlier one to be measured against, and it runs no update, so 61 frames
// make 60 periods and 60 updates. The margin of 100 covers the fraction dropped from 16666.67.
TEST_F(FrameLoop, UnpacedPresentsAreSleptOutToTheDisplayRate) {
    windowHostFake.rate = 60;
    const uint64_t start = clock.now;
    for (int i = 0; i < 61; ++i) frame();
    // 60 display periods after the first frame, and 60 updates for them.
    EXPECT_NEAR(static_cast<double>(clock.now - start), 60 * 16666.0, 100.0);
    EXPECT_EQ(game->totalUpdates(), 60);
}

TEST_F(FrameLoop, AHitchInUnpacedFramesCostsNoLogicTime) {
    windowHostFake.rate = 60;
    for (int i = 0; i < 10; ++i) frame();
    const uint64_t start = clock.now;
    const int32_t before = game->totalUpdates();
    // 50 ms use up three periods for one frame's share of logic. If the two lost periods were not
    // made up, the second would end near 58 updates instead of 60.
    game->presentCost = 50000; // one frame of three periods
    frame();
    game->presentCost = 0;
    while (clock.now - start < 1000000) frame();
    EXPECT_NEAR(game->totalUpdates() - before, 60, 1);
}

TEST_F(FrameLoop, TimeSpentInactiveIsNotMadeUp) {
    windowHostFake.rate = 60;
    for (int i = 0; i < 10; ++i) frame();
    window->handleMessage({znWindowEventKind::deactivated});
    // These 100 ms are six display periods. Unlike a slow frame they must be forgotten: made up,
    // they would bring the count to about 66.
    clock.advance(100000); // a tenth of a second elsewhere
    window->handleMessage({znWindowEventKind::activated});
    frame(); // the first frame back starts the pacing anew
    const uint64_t start = clock.now;
    const int32_t before = game->totalUpdates();
    while (clock.now - start < 1000000) frame();
    EXPECT_NEAR(game->totalUpdates() - before, 60, 1);
}

TEST_F(FrameLoop, PacedPresentsAreNotSleptOn) {
    windowHostFake.rate = 60;
    // 16600 is just short of the 16667 of a period. Only a frame that ends well before its period
    // is slept out, or a display that already does the waiting would be delayed once more.
    game->presentCost = 16600; // the vertical blank did the waiting
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(clock.sleeps.empty());
    game->presentCost = 25000; // a slow frame is not made slower
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(FrameLoop, PendingQuitEndsTheFrameBeforeAnything) {
    // Enough for ten updates at a display rate of 60, so the zero counts below come from the quit
    // and not from an empty accumulator.
    window->timer->accumulator = 600;
    window->request.post(vqSysRequest::quit, 0);
    bool quit = false;
    EXPECT_TRUE(window->runFrame(quit));
    EXPECT_TRUE(quit);
    EXPECT_EQ(game->totalUpdates(), 0);
    EXPECT_TRUE(game->drawn.empty());
}

// The loop's result tells the two ends apart: true after a quit, false when a restart failed.
TEST_F(FrameLoop, FailingRestartEndsTheLoopWithFalse) {
    game->restartResult = false;
    window->request.post(vqSysRequest::restart, 0);
    EXPECT_FALSE(window->runMainLoop());
    EXPECT_EQ(game->restarts, 1);
}

TEST_F(FrameLoop, KeyLatchGivesOnePressedEdge) {
    recordInputMessage(true, 'A');
    latchInputEdges();
    EXPECT_EQ(gKeyPressed[int('A')], 1);
    latchInputEdges();
    EXPECT_EQ(gKeyPressed[int('A')], 0) << "held, not pressed again";
    EXPECT_EQ(gKeyDown[int('A')], 1);
    recordInputMessage(false, 'A');
    latchInputEdges();
    // The latch ends by making the present state the previous one, so after the release
    // gKeyPrevious already reads 0.
    EXPECT_EQ(gKeyPrevious[int('A')], 0);
    recordInputMessage(true, 300); // out of the table: ignored
    recordInputMessage(true, -1);
}

TEST_F(FrameLoop, MouseLatchEdgesAndWheelDirection) {
    window->timer->accumulator = 60;
    window->mouse.buttons = 1;
    // The wheel is a running position, and the direction is the sign of its change since the last
    // latch: 0 to 2 gives 1, 2 to 1 gives -1, and a frame without a change gives 0.
    window->mouse.wheel = 2;
    frame();
    EXPECT_EQ(window->mouse.pressed, 1);
    EXPECT_EQ(window->mouse.wheelDirection, 1);
    window->mouse.buttons = 0;
    window->mouse.wheel = 1;
    frame();
    EXPECT_EQ(window->mouse.released, 1);
    EXPECT_EQ(window->mouse.pressed, 0);
    EXPECT_EQ(window->mouse.wheelDirection, -1);
    frame();
    EXPECT_EQ(window->mouse.wheelDirection, 0);
}

// A click shorter than an update: its press is seen by the update after it, its release by the
// one after that; the right button's click belongs to the pop-up menu it opened.
TEST_F(FrameLoop, AClickWithinOneEventBatchIsPressedThenReleased) {
    // The last number of an event is the button, 0 for the left and 1 for the right. mouse.buttons
    // follows the events at once, while held, pressed and released change only with an update.
    window->timer->accumulator = 60;
    window->handleMessage({znWindowEventKind::buttonDown, 0, 0, 40, 200, 0});
    window->handleMessage({znWindowEventKind::buttonUp, 0, 0, 40, 200, 0});
    EXPECT_EQ(window->mouse.buttons, 0) << "the button is up";
    frame();
    EXPECT_EQ(window->mouse.held, 1);
    EXPECT_EQ(window->mouse.pressed, 1);
    EXPECT_EQ(window->pointers->count(), 1) << "the pointer set took the press";
    frame();
    EXPECT_EQ(window->mouse.held, 0);
    EXPECT_EQ(window->mouse.released, 1);
    EXPECT_EQ(window->mouse.pressed, 0);
    window->handleMessage({znWindowEventKind::buttonDown, 0, 0, 40, 200, 1});
    frame();
    EXPECT_EQ(window->mouse.pressed, 0);
}

TEST_F(FrameLoop, PerSecondCountersRollOver) {
    window->timer->accumulator = 60;
    // 125 periods of 16.67 ms are about 2.08 seconds, so the counters have rolled over and show a
    // full second, not a part of one.
    for (int i = 0; i < 125; ++i) frame(); // about two seconds of paced frames
    EXPECT_NEAR(game->updatesLastSecond, 60, 1);
    EXPECT_NEAR(game->drawsLastSecond, 60, 1);
}

} // namespace
