/*
 * Drives the main window object with made-up events, requests and files, and checks what reaches
 * the fakes, the profile folder and the day log. Tests of window events go through handleMessage;
 * work such as a magnification step, a restart or a question box is posted as a request and runs
 * once serveRequest is called. Several tests read state back through a file, so the order of
 * write, reset and read matters in them. The last tests need no window: they check the bounded
 * report text and the wait for the save worker with plain values and a scripted worker.
 */
#include "app/shell/main_window.h"

#include "app/shell/frame_loop.h"
#include "app/shell/test_shell.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/words.h"
#include "engine/platform/window_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins the shell fixture's fakes with small helpers for stored integers, a ready window and
// single events. The tests change the fakes directly and then look at the window's public fields,
// so each test sets up the state it depends on.
class MainWindow : public ::testing::Test, public znShellFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a profile
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(profileMade); }
    // Gives the four bytes of a stored integer, lowest byte first: 3 becomes 03 00 00 00. The
    // shift works on the unsigned value, so a negative number has defined bytes too.
    static std::string int32Bytes(int32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return s;
    }
    // A made window of 640 x 480 whose placement is not applied yet.
    void makeWindow() {
        // Set by hand instead of through createMainWindow, so the size goes both into the host
        // fake and into the window's own client fields.
        windowHostFake.created = true;
        windowHostFake.width = 640;
        windowHostFake.height = 480;
        window->clientWidth = 640;
        window->clientHeight = 480;
    }
    // Fields that are not passed stay as the event type sets them. The second key code and the
    // wheel step cannot be given here; tests that need those build the event themselves.
    void send(znWindowEventKind kind, int32_t key = 0, int32_t x = 0, int32_t y = 0, int32_t button = 0) {
        znWindowEvent e;
        e.kind = kind;
        e.key = key;
        e.x = x;
        e.y = y;
        e.button = button;
        window->handleMessage(e);
    }
};

// A usable stored value wins; otherwise the mode picks the largest fit (0), the middle (1) or 1
// (2). On 1920 x 1080 the largest is 4, from 1920 / 480 and 1080 / 270. On 1440 x 900 it is 3,
// since 900 / 270 is cut to 3, and the middle of 1.5 becomes 2.
TEST_F(MainWindow, MagnificationTable) {
    metrics = {480, 270, 1.0f};
    const struct {
        int32_t screenW, screenH;
        bool known;
        const char* stored; // null: no file
        int32_t mode;
        int32_t expected;
    } cases[] = {
        {1920, 1080, true, nullptr, 0, 4}, {1920, 1080, true, nullptr, 1, 2},
        {1920, 1080, true, nullptr, 2, 1}, {1920, 1080, true, "\x03", 2, 3}, // a stored 3 is used
        {1920, 1080, true, "\x05", 0, 4}, // a stored 5 does not fit: the mode decides
        {1920, 1080, true, "\x00", 1, 2},  {1920, 1080, true, "\xff", 1, 2},
        {1920, 1080, true, "short", 2, 1}, // only the first four bytes count: 0x726f6873
        {1440, 900, true, nullptr, 1, 2},  // largest 3, mid rounds up
        {400, 200, true, nullptr, 0, 1},   // smaller than the game: never 0
        {0, 0, false, nullptr, 0, 1},      // unknown screen
    };
    for (const auto& c : cases) {
        windowHostFake.screenWidth = c.screenW;
        windowHostFake.screenHeight = c.screenH;
        windowHostFake.screenKnown = c.known;
        if (c.stored) {
            std::string bytes = c.stored;
            // A one-character entry stands for a whole stored integer and is widened to four
            // bytes. Going through uint8_t makes "\xff" 255 and not -1 where char is signed.
            // Longer text such as "short" is written as it is.
            if (bytes.size() == 1) bytes = int32Bytes(static_cast<uint8_t>(bytes[0]));
            host.writeFile("profile/screensize.bin", bytes);
        } else {
            // The rows share one profile, so a file left by an earlier row would decide this one.
            profile.removeFile(nullptr, "screensize", "bin");
        }
        ASSERT_TRUE(window->chooseMagnification(c.mode));
        EXPECT_EQ(window->magnification, c.expected) << c.screenW << "x" << c.screenH << " mode " << c.mode;
        // The upper limit must stay at least 1 even for a small or unknown screen, or clamping to
        // it could give a window without size.
        EXPECT_GE(window->maxMagnification(), 1);
    }
}

// Starts at 1, so the first step wraps to the largest, 4, and the next ones go down to 1 and wrap
// again. The file, the size and the position are checked after each step: at 3 the window is 1440
// wide and its left edge is (1920 - 1440) / 2 = 240.
TEST_F(MainWindow, CyclingStepsDownAndWrapsAndRewritesTheFile) {
    metrics = {480, 270, 1.0f};
    window->magnification = 1;
    const int32_t expected[] = {4, 3, 2, 1, 4};
    for (int32_t m : expected) {
        ASSERT_TRUE(window->cycleMagnification());
        EXPECT_EQ(window->magnification, m);
        EXPECT_EQ(host.readFile("profile/screensize.bin"), int32Bytes(m));
        EXPECT_EQ(windowHostFake.width, 480 * m);
        EXPECT_EQ(windowHostFake.height, 270 * m);
        EXPECT_EQ(windowHostFake.x, (1920 - 480 * m) / 2) << "centred";
    }
    // Five steps give exactly five blank presents, resizes and shows, so one change does each of
    // these once.
    EXPECT_EQ(game->blankPresents, 5);
    EXPECT_EQ(game->resizes, 5);
    EXPECT_EQ(windowHostFake.showCount, 5);
    // The loop ended at 4, so asking for 4 changes nothing and returns false. Going to 2 first
    // makes the clamped 99 a real change, which is why that call returns true.
    EXPECT_FALSE(window->setMagnification(4)) << "no change, nothing done";
    EXPECT_TRUE(window->setMagnification(2));
    EXPECT_TRUE(window->setMagnification(99));
    EXPECT_EQ(window->magnification, 4) << "clamped to the largest";
}

TEST_F(MainWindow, AFailedWriteKeepsTheMagnificationChosenBefore) {
    metrics = {480, 270, 1.0f};
    window->magnification = 1;
    ASSERT_TRUE(window->setMagnification(3));
    ASSERT_EQ(host.readFile("profile/screensize.bin"), int32Bytes(3));
    // Four bytes cannot be written under a limit of two: the write fails halfway and is let go.
    EXPECT_EQ(runWithFileSizeLimit(2, [&] { return window->setMagnification(2); }), 1);
    EXPECT_EQ(host.readFile("profile/screensize.bin"), int32Bytes(3));
    EXPECT_EQ(host.entries("profile"), std::vector<std::string>{"screensize.bin"}) << "no temporary left";
    // Mode 2 without a usable file would choose 1, so getting 3 shows that the earlier record is
    // still there and readable.
    ASSERT_TRUE(window->chooseMagnification(2));
    EXPECT_EQ(window->magnification, 3);
}

// Key 13 is Enter. The event leaves a request behind, and serving it makes one step down, from 3
// to 2.
TEST_F(MainWindow, AltEnterCyclesThroughTheRequest) {
    metrics = {480, 270, 1.0f};
    window->magnification = 3;
    send(znWindowEventKind::systemKeyDown, 13);
    EXPECT_EQ(gKeyDown[13], 0) << "a system key is not a key press";
    bool quit = false;
    ASSERT_TRUE(window->serveRequest(quit));
    EXPECT_EQ(window->magnification, 2);
}

TEST_F(MainWindow, RequestPriorities) {
    vqSysRequest r;
    EXPECT_TRUE(r.post(5, 0));
    EXPECT_FALSE(r.post(3, 0)) << "a lower code never replaces a pending one";
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.post(5, 1)) << "an equal code does";
    EXPECT_TRUE(r.post(9, 0));
    EXPECT_EQ(r.code, 9);
    // Without the clear the pending 9 would refuse the 1 below. An empty slot takes even a low
    // code.
    r.clear();
    EXPECT_TRUE(r.post(1, 2));
}

// There is one slot and no queue: the second post replaces the first, whose magnification step is
// lost. Serving empties the slot, so the code is 0 again.
TEST_F(MainWindow, OnlyTheLastOfTwoRequestsIsServed) {
    window->request.post(vqSysRequest::nextMagnification, 0);
    window->request.post(vqSysRequest::instflip, 0);
    const int32_t before = window->magnification;
    bool quit = false;
    ASSERT_TRUE(window->serveRequest(quit));
    EXPECT_TRUE(window->timer->instflip);
    EXPECT_EQ(window->magnification, before);
    EXPECT_EQ(window->request.code, 0);
}

// The answer comes back through `quit`, while the return value stays true for both answers,
// because declining is not a failure. The caption is cut to 31 characters.
TEST_F(MainWindow, AskBeforeQuittingTable) {
    std::strcpy(window->title, "A caption far longer than thirty-one characters");
    for (znBoxResult answer : {znBoxResult::yes, znBoxResult::no}) {
        host.boxes.shown.clear();
        host.boxes.answer = answer;
        window->request.post(vqSysRequest::askQuit, 0);
        bool quit = false;
        ASSERT_TRUE(window->serveRequest(quit));
        EXPECT_EQ(quit, answer == znBoxResult::yes);
        ASSERT_EQ(host.boxes.shown.size(), 1u);
        EXPECT_EQ(host.boxes.shown[0].caption, "A caption far longer than thirt");
        EXPECT_EQ(host.boxes.shown[0].kind, znBoxKind::yesNo);
    }
}

// The return value reports whether serving worked and is separate from `quit`. The recorded error
// must be gone after a restart, so an old failure is not taken for a new one.
TEST_F(MainWindow, RestartClearsTheErrorFirst) {
    errorSet("old failure");
    window->request.post(vqSysRequest::restart, 0);
    bool quit = false;
    EXPECT_TRUE(window->serveRequest(quit));
    EXPECT_FALSE(errorRecorded());
    EXPECT_EQ(game->restarts, 1);
    game->restartResult = false;
    window->request.post(vqSysRequest::restart, 0);
    EXPECT_FALSE(window->serveRequest(quit)) << "only a failed restart fails serving";
}

TEST_F(MainWindow, MinimiseAndVolumeMixer) {
    window->request.post(vqSysRequest::minimise, 0);
    bool quit = false;
    window->serveRequest(quit);
    EXPECT_EQ(windowHostFake.minimiseCount, 1);

    EXPECT_FALSE(window->openVolumeMixer()) << "none installed";
    // The mixers are tried in this order until one starts; with none installed all four names are
    // tried and the call fails.
    EXPECT_EQ(windowHostFake.startTried,
              (std::vector<std::string>{"pavucontrol", "pavucontrol-qt", "mate-volume-control", "kmix"}));
    // The fake keeps adding to this list, so it is emptied before the second run. There the search
    // stops at the second name, and kmix is not tried although it is installed.
    windowHostFake.startTried.clear();
    windowHostFake.installed = {"pavucontrol-qt", "kmix"};
    EXPECT_TRUE(window->openVolumeMixer());
    EXPECT_EQ(windowHostFake.startTried, (std::vector<std::string>{"pavucontrol", "pavucontrol-qt"}));
}

// Answer 0 is the first button. The first press copies the text and the dialog returns with OK in
// place of Copy; the second press closes it. The 300 characters are cut to 255, which leaves room
// for the terminator in the 256-byte field.
TEST_F(MainWindow, ReportDialogCopiesOnceThenCloses) {
    game->report = std::string(300, 'r');
    windowHostFake.answers = {0, 0};
    window->request.post(vqSysRequest::report, 0);
    bool quit = false;
    ASSERT_TRUE(window->serveRequest(quit));
    EXPECT_EQ(std::string(window->report), std::string(255, 'r')) << "the report is cut at 255";
    ASSERT_EQ(windowHostFake.clipboard.size(), 1u);
    EXPECT_EQ(windowHostFake.clipboard[0].size(), 255u);
    ASSERT_EQ(windowHostFake.boxes.size(), 2u);
    EXPECT_EQ(windowHostFake.boxes[0].caption, "Report");
    EXPECT_EQ(windowHostFake.boxes[0].labels, (std::vector<std::string>{"Copy"}));
    EXPECT_EQ(windowHostFake.boxes[1].labels, (std::vector<std::string>{"OK"}));
    EXPECT_NE(windowHostFake.boxes[0].text.find("Please reply to Qen this text on twitter."),
              std::string::npos);
}

TEST_F(MainWindow, ReportDialogClosedOrClipboardRefused) {
    // Answer -1 closes the dialog without a button, so nothing is copied and no second dialog
    // follows.
    windowHostFake.answers = {-1};
    window->request.post(vqSysRequest::report, 0);
    bool quit = false;
    window->serveRequest(quit);
    EXPECT_TRUE(windowHostFake.clipboard.empty());
    EXPECT_EQ(windowHostFake.boxes.size(), 1u);

    windowHostFake.boxes.clear();
    windowHostFake.clipboardWorks = false;
    // With the clipboard refusing, pressing Copy brings the dialog back still offering Copy. The
    // -1 then ends it; otherwise it would go on asking.
    windowHostFake.answers = {0, -1};
    window->request.post(vqSysRequest::report, 0);
    window->serveRequest(quit);
    ASSERT_EQ(windowHostFake.boxes.size(), 2u);
    EXPECT_EQ(windowHostFake.boxes[1].labels[0], "Copy") << "nothing changed";
}

TEST_F(MainWindow, KeyEventsFillTheKeyTable) {
    send(znWindowEventKind::keyDown, 'Z');
    EXPECT_EQ(gKeyDown[int('Z')], 1);
    // Shift arrives with two codes, 16 for either Shift key and 160 for the left one, and both
    // entries must follow the press and the release.
    znWindowEvent shift{znWindowEventKind::keyDown, 16, 160};
    window->handleMessage(shift);
    EXPECT_EQ(gKeyDown[16], 1);
    EXPECT_EQ(gKeyDown[160], 1);
    // Stands for one update that sees the keys. It decides how a release acts: after it the key
    // goes up at once, before it the release is held back so that a short tap is not lost.
    latchInputEdges();
    shift.kind = znWindowEventKind::keyUp;
    window->handleMessage(shift);
    EXPECT_EQ(gKeyDown[16], 0) << "held through an update: let go at once";
    EXPECT_EQ(gKeyDown[160], 0);
    send(znWindowEventKind::keyUp, 'Z');
    EXPECT_EQ(gKeyDown[int('Z')], 0);
    // Down and up again before an update saw it: held for the next one, pressed in it, then up.
    send(znWindowEventKind::keyDown, 'X');
    send(znWindowEventKind::keyUp, 'X');
    EXPECT_EQ(gKeyDown[int('X')], 1);
    latchInputEdges();
    EXPECT_EQ(gKeyDown[int('X')], 1);
    EXPECT_EQ(gKeyPressed[int('X')], 1);
    // The second latch carries out the held-back release and drops the pressed mark, so the tap
    // lasts exactly one update.
    latchInputEdges();
    EXPECT_EQ(gKeyDown[int('X')], 0);
    EXPECT_EQ(gKeyPressed[int('X')], 0);
    send(znWindowEventKind::systemKeyDown, 115); // Alt+F4
    EXPECT_EQ(window->request.code, vqSysRequest::askQuit);
    EXPECT_EQ(gKeyDown[115], 0);
    send(znWindowEventKind::systemKeyDown, 'X'); // other Alt combinations are swallowed
    EXPECT_EQ(gKeyDown[int('X')], 0);
}

TEST_F(MainWindow, MouseEvents) {
    window->magnification = 2;
    send(znWindowEventKind::mouseMove, 0, 100, 200);
    EXPECT_EQ(window->mouse.x, 100);
    EXPECT_EQ(window->mouse.y, 200);
    // Only the low 16 bits count: 0x1FFFF leaves 0xFFFF, which is -1 as a signed value. Positions
    // left of the window arrive this way.
    send(znWindowEventKind::mouseMove, 0, 0x1FFFF, 5); // positions are signed 16-bit
    EXPECT_EQ(window->mouse.x, -1);
    // At magnification 2 the y of 60 is 30 in base pixels, below the strip at the top that drags
    // the window. Button n sets bit n, so buttons 0 and 2 together give 1 + 4 = 5.
    send(znWindowEventKind::buttonDown, 0, 50, 60, 0);
    EXPECT_EQ(window->mouse.buttons, 1);
    EXPECT_TRUE(windowHostFake.captured);
    send(znWindowEventKind::buttonDown, 0, 50, 60, 2);
    EXPECT_EQ(window->mouse.buttons, 5);
    send(znWindowEventKind::buttonUp, 0, 51, 61, 0);
    EXPECT_EQ(window->mouse.buttons, 4);
    // The release of button 0 ends the capture although button 2 is still down.
    EXPECT_FALSE(windowHostFake.captured);
    EXPECT_EQ(window->mouse.x, 51);
    send(znWindowEventKind::buttonUp, 0, 51, 61, 2);
    EXPECT_EQ(window->mouse.buttons, 0);
    znWindowEvent wheel{znWindowEventKind::wheel};
    wheel.wheel = 1;
    window->handleMessage(wheel);
    window->handleMessage(wheel);
    wheel.wheel = -1;
    window->handleMessage(wheel);
    wheel.wheel = 0;
    window->handleMessage(wheel);
    // Steps add up until they are read: 1 + 1 - 1 + 0 = 1.
    EXPECT_EQ(window->mouse.wheel, 1);
}

// The strip is 16 base pixels high, so its edge in window pixels moves with the magnification: at
// 2 it lies between 31 and 32.
TEST_F(MainWindow, PressInTheTopStripDragsAndSetsNoBit) {
    window->magnification = 2;
    send(znWindowEventKind::buttonDown, 0, 300, 31, 0); // y 15.5 in base pixels
    EXPECT_EQ(window->mouse.buttons, 0);
    send(znWindowEventKind::buttonDown, 0, 300, 32, 0); // y 16: below the strip
    EXPECT_EQ(window->mouse.buttons, 1);
}

TEST_F(MainWindow, RightClickMenuExitClosesTheWindow) {
    std::strcpy(window->title, "Kix");
    // The first menu is dismissed, the second has its only item chosen, so one test covers both
    // ways out.
    windowHostFake.answers = {-1, 0};
    send(znWindowEventKind::buttonDown, 0, 10, 100, 1);
    ASSERT_EQ(windowHostFake.boxes.size(), 1u);
    EXPECT_EQ(windowHostFake.boxes[0].labels, (std::vector<std::string>{"-?-"})) << "word 58, missing here";
    EXPECT_FALSE(window->quitPosted);
    // The button's release goes to the menu and not to the window. A bit set on the press would
    // stay set, so the right button must leave none.
    EXPECT_EQ(window->mouse.buttons & 2, 0) << "the menu took the release";
    send(znWindowEventKind::buttonDown, 0, 10, 100, 1);
    EXPECT_TRUE(window->quitPosted);
    EXPECT_FALSE(window->pumpMessages());
}

TEST_F(MainWindow, ActivationGatesFramesAndClearsKeys) {
    ASSERT_TRUE(logOpen());
    // A key held while the window loses focus gets its release elsewhere, so the table must be
    // emptied. The same is checked for a key recorded while inactive and then cleared on
    // activation.
    recordInputMessage(true, 'A');
    send(znWindowEventKind::deactivated);
    EXPECT_FALSE(window->active);
    EXPECT_EQ(gKeyDown[int('A')], 0);
    recordInputMessage(true, 'B');
    send(znWindowEventKind::activated);
    EXPECT_TRUE(window->active);
    EXPECT_EQ(gKeyDown[int('B')], 0);
    send(znWindowEventKind::close);
    EXPECT_TRUE(window->quitPosted);
    logClose();
    const std::string log = host.readFile("dlog/20260115.txt");
    EXPECT_NE(log.find("pad: act null!"), std::string::npos);
    EXPECT_NE(log.find("app: ina"), std::string::npos);
    EXPECT_NE(log.find("app: act"), std::string::npos);
}

TEST_F(MainWindow, MovesAreSavedOnlyOnceThePlacementIsApplied) {
    makeWindow();
    // A move before the placement is applied must not write, or the window's starting position
    // would replace the saved one before it is read.
    send(znWindowEventKind::moved);
    EXPECT_FALSE(host.fileExists("profile/frame/main.rect"));
    window->applyPlacement();
    EXPECT_TRUE(windowHostFake.shown);
    EXPECT_EQ(windowHostFake.x, (1920 - 640) / 2) << "no saved place: centred";
    windowHostFake.x = 100;
    windowHostFake.y = 50;
    send(znWindowEventKind::moved);
    ASSERT_TRUE(host.fileExists("profile/frame/main.rect"));
    // Moves the fake away from the saved place, so that 100 and 50 below can only come from the
    // file.
    windowHostFake.x = windowHostFake.y = 0;
    window->applyPlacement();
    EXPECT_EQ(windowHostFake.x, 100) << "the saved place comes back";
    EXPECT_EQ(windowHostFake.y, 50);
}

TEST_F(MainWindow, AFailedWriteKeepsThePlaceSavedBefore) {
    makeWindow();
    window->applyPlacement();
    windowHostFake.x = 100;
    windowHostFake.y = 50;
    send(znWindowEventKind::moved);
    const std::string saved = host.readFile("profile/frame/main.rect");
    ASSERT_EQ(saved.size(), 20u);
    // The 20 bytes cannot be written under a limit of 10: the write fails halfway and is let go.
    windowHostFake.x = 300;
    windowHostFake.y = 200;
    EXPECT_EQ(runWithFileSizeLimit(10,
                                   [&] {
                                       send(znWindowEventKind::moved);
                                       // The event returns nothing, so a fixed true is handed
                                       // back; the 1 expected here only shows that the lambda ran
                                       // to its end.
                                       return true;
                                   }),
              1);
    EXPECT_EQ(host.readFile("profile/frame/main.rect"), saved);
    EXPECT_EQ(host.entries("profile/frame"), std::vector<std::string>{"main.rect"}) << "no temporary left";
    windowHostFake.x = windowHostFake.y = 0;
    window->applyPlacement();
    EXPECT_EQ(windowHostFake.x, 100) << "the place saved before comes back";
    EXPECT_EQ(windowHostFake.y, 50);
}

TEST_F(MainWindow, WhileMaximisedTheSavedPlaceIsTheNormalOne) {
    makeWindow();
    // Reads the record back from the profile each time, so the checks see what was written and not
    // the window's own fields.
    auto saved = [&] {
        znWindowPlacement p;
        EXPECT_TRUE(readWindowPlacement(profile, p));
        return p;
    };
    window->applyPlacement();
    windowHostFake.x = 100;
    windowHostFake.y = 50;
    send(znWindowEventKind::moved);
    // The rectangle holds edges, not a size: 100 + 640 = 740 and 50 + 480 = 530.
    EXPECT_EQ(saved().rect, (znRect{100, 50, 740, 530}));
    EXPECT_EQ(saved().showState, znShowNormal);

    // Maximised, the window covers the work area; the record keeps where it was shown normally.
    windowHostFake.showMaximised();
    send(znWindowEventKind::moved);
    EXPECT_EQ(saved().rect, (znRect{100, 50, 740, 530}));
    EXPECT_EQ(saved().showState, znShowMaximised);

    // Started again from that record, it shows maximised and keeps the same normal place.
    windowHostFake.show();
    // Puts the fake back to a normal window at 0, 0 as after a new start, so the maximised state
    // and the place must come from the record.
    windowHostFake.x = windowHostFake.y = 0;
    window->applyPlacement();
    EXPECT_TRUE(windowHostFake.maximised);
    send(znWindowEventKind::moved);
    EXPECT_EQ(saved().rect, (znRect{100, 50, 740, 530}));
    EXPECT_EQ(saved().showState, znShowMaximised);

    // Shown normally again and moved: the new place.
    windowHostFake.show();
    windowHostFake.x = 200;
    windowHostFake.y = 80;
    send(znWindowEventKind::moved);
    EXPECT_EQ(saved().rect, (znRect{200, 80, 840, 560}));
    EXPECT_EQ(saved().showState, znShowNormal);
}

// The play time is in frames and is divided by the refresh rate. With a rate of 0 or an unknown
// screen the result is 600 / 60 = 10 seconds; at a known 144 Hz it is 600 / 144, cut to 4. Unknown
// screen values become dashes, and the ten flags are written as o or x.
TEST(Report, BoundedAndNeverDividesByZero) {
    vqReportFacts facts;
    facts.screenKnown = true;
    facts.refreshRate = 0;
    facts.screenWidth = 1280;
    facts.screenHeight = 1024;
    facts.osKnown = true;
    facts.osMajor = 6;
    facts.osMinor = 1;
    facts.magnification = 4;
    facts.playTimeFrames = 600;
    facts.flags[0] = true;
    char buffer[256] = {};
    ASSERT_TRUE(formatReport(buffer, sizeof buffer, facts));
    EXPECT_STREQ(buffer, "v100,0,1280,1024,6.1,GL(GL),4.0,k,10,oxxxxxxxxx,en,");
    facts.refreshRate = 144;
    facts.screenKnown = false;
    // Emptied before reuse, so nothing of the previous report can end up in the result.
    buffer[0] = '\0';
    formatReport(buffer, sizeof buffer, facts);
    EXPECT_STREQ(buffer, "v100,-,-,-,6.1,GL(GL),4.0,k,10,oxxxxxxxxx,en,");
    facts.screenKnown = true;
    buffer[0] = '\0';
    formatReport(buffer, sizeof buffer, facts);
    EXPECT_NE(std::string(buffer).find(",k,4,"), std::string::npos) << "600 frames at 144 Hz";

    char small[16] = {};
    EXPECT_FALSE(formatReport(small, sizeof small, facts));
    // Fifteen characters and the terminator fill the 16 bytes; the false return tells the caller
    // that the text is incomplete.
    EXPECT_STREQ(small, "v100,144,1280,1") << "cut, never past the buffer";
    // Seven characters and the terminator leave no room at all, so the append fails and the text
    // stays as it was.
    char full[8] = "abcdefg";
    EXPECT_FALSE(reportAppend(full, sizeof full, "%s", "more"));
    EXPECT_STREQ(full, "abcdefg");
}

// A scripted save worker: it turns idle after a set number of probes, counts the sleeps instead of
// sleeping, and checks the limits passed by waitForSaveWorker.
class FakeWorker : public vqSaveWorkerProbe {
public:
    int32_t busyProbes = 0; // idle after this many probes
    int32_t sleeps = 0;
    bool joinWorks = true;
    bool running() override { return true; }
    // The count is compared before it is lowered: with 2, the first two probes say busy and the
    // third says idle, which gives two sleeps.
    bool idle() override { return busyProbes-- <= 0; }
    bool join(double seconds, int32_t& result) override {
        EXPECT_DOUBLE_EQ(seconds, 3.0);
        // The result is set even when the join fails, so the log line of the failed join shows 7
        // as well.
        result = 7;
        return joinWorks;
    }
    void sleepMs(int32_t ms) override {
        EXPECT_EQ(ms, 100);
        ++sleeps;
    }
};

TEST(SaveWorkerWait, BoundedProbesThenALimitedJoin) {
    // This test has no fixture, so it makes its own host for the log file.
    znTestHost host;
    ASSERT_TRUE(logOpen());
    FakeWorker quick;
    quick.busyProbes = 2;
    waitForSaveWorker(quick);
    EXPECT_EQ(quick.sleeps, 2);
    FakeWorker stuck;
    // Far more busy probes than the wait allows: it gives up after 30 sleeps of 100 ms, 3 seconds
    // in all, and still tries the join with its own limit of 3 seconds.
    stuck.busyProbes = 1000;
    stuck.joinWorks = false;
    waitForSaveWorker(stuck);
    EXPECT_EQ(stuck.sleeps, 30);
    logClose();
    const std::string log = host.readFile("dlog/20260115.txt");
    EXPECT_NE(log.find("svto:0\n"), std::string::npos);
    EXPECT_NE(log.find("svend:ok,joined,7\n"), std::string::npos);
    EXPECT_NE(log.find("svto:1\n"), std::string::npos);
    EXPECT_NE(log.find("svend:timeout,joinerr,7\n"), std::string::npos);
}

} // namespace
