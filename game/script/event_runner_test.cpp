// The runner update by update over the doubles: typing, line breaks, key waits, calls and returns,
// priorities, the prefix, touch events, the skip, choices, bounded scans and the error hold.
#include "engine/data/log.h"
#include "engine/data/utility.h"
#include "game/script/test_script.h"
#include "tests/support/test_host.h"
#include "ui/draw/faders.h"
#include "ui/screen/sound_slots.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace scripttest;

// Drives a real reader with real faders over a recording talk window and seam, so a test can check
// the text, the state and the calls after a given number of updates.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        // The rig gets the addresses of the fixture's own faders, so a test can move a fader
        // itself and watch the runner react.
        faderA.init(320, 240, 12, 8);
        faderB.init(320, 240, 17, 8);
        rig.services.faderA = &faderA;
        rig.services.faderB = &faderB;
        rig.services.rand = &rand;
    }
    // The files, "fix" loaded resident and "room" current when given.
    bool make(const vqFiles& files, bool quicktalk = false) {
        // The resident file goes in first, and "room" is switched to afterwards whatever its place
        // in the list, so it ends up as the current file.
        if (!rig.make(files, quicktalk) || !rig.reader.loadFile("fix", true)) return false;
        for (const auto& [name, text] : files)
            if (name == "room" && !rig.reader.switchFile("room")) return false;
        return true;
    }
    // The default priority of 2 lies above that of touch events, so fast typing is possible and no
    // touch countdown runs.
    bool start(const char* label, int32_t priority = 2, vqFieldUnit* unit = nullptr) {
        return rig.reader.startSection(label, priority, unit);
    }
    // Updates until the state leaves `state`, at most `limit`; how many it took.
    int32_t updatesWhile(int32_t state, int32_t limit = 1000) {
        // The limit keeps a state that never ends from hanging the test. The result is 0 when the
        // reader was not in that state to begin with.
        int32_t n = 0;
        while (rig.reader.state() == state && n < limit) {
            rig.update();
            ++n;
        }
        return n;
    }
    int32_t state() const { return rig.reader.state(); }
    std::string typed() const { return rig.talk.typed; }

    // Declared first, so it is built before the rig and torn down after it.
    znTestHost host;
    vqScriptRig rig;
    vqFadeImage faderA, faderB;
    znRand16 rand;
};

TEST_F(Runner, HelloWorldIsTypedInChunksEveryThirdUpdate) {
    ASSERT_TRUE(make({{"fix", "*[H]\nHello world.<nodE"}}));
    ASSERT_TRUE(start("H"));
    // Entry i is the text after update i + 1. Two updates count, the third types: "Hell" ends at
    // four letters, "o " at the blank, "worl" at four letters again and "d." at the period.
    const char* after[] = {"",       "",       "Hell",       "Hell",       "Hell",       "Hello ",
                           "Hello ", "Hello ", "Hello worl", "Hello worl", "Hello worl", "Hello world."};
    for (int i = 0; i < 12; ++i) {
        rig.update();
        EXPECT_EQ(typed(), after[i]) << "after update " << i + 1;
    }
    EXPECT_EQ(state(), eventRun);
    // The last chunk stopped the scan, so nodE is not run until the thirteenth update.
    rig.update();
    EXPECT_EQ(state(), eventKeyEnd);
    EXPECT_TRUE(rig.talk.pageIcon);
    // Entering the wait leaves both flags set; they are cleared when the key is taken.
    EXPECT_EQ(rig.reader.talkFlags() & (talkTyped | talkShown), talkTyped | talkShown);
}

TEST_F(Runner, HoldingOkAfterTheLatchTypesTheTextInOneUpdate) {
    ASSERT_TRUE(make({{"fix", "*[H]\nHello world.<nodE"}}));
    ASSERT_TRUE(start("H"));
    // Held from the start, the latch keeps the usual speed.
    rig.input.held = buttonOk;
    rig.run(3);
    EXPECT_EQ(typed(), "Hell");
    rig.input.held = 0;
    // This update sees the button up and opens the latch. It also counts toward the next chunk,
    // but types nothing.
    rig.update();
    EXPECT_FALSE(rig.reader.keyLatch());
    rig.input.held = buttonOk;
    // The rest is typed at once, and since fast text does not stop the scan, nodE runs in the same
    // update.
    rig.update();
    EXPECT_TRUE(rig.reader.fastTyping());
    EXPECT_EQ(typed(), "Hello world.");
    EXPECT_EQ(state(), eventKeyEnd);
}

TEST_F(Runner, QuickTextShowsEverythingAtOnceWithoutVoice) {
    // The same text twice with a voice, once as quick text and once slowly, so the voice is the
    // difference to be seen.
    ASSERT_TRUE(make({{"fix", "*[Q]\n<txtV[1]<lump[1]Hello world.<nodE\n*[S]\n<txtV[1]Hello world.<nodE"}}));
    ASSERT_TRUE(start("Q"));
    rig.update();
    EXPECT_EQ(typed(), "Hello world.");
    EXPECT_EQ(state(), eventKeyEnd);
    EXPECT_FALSE(rig.seam.called(soundLine(seDlgTlkL)));
    // Typed slowly, every step speaks.
    rig.talk.typed.clear();
    ASSERT_TRUE(start("S"));
    // Twelve updates for the four chunks and one for nodE. One voice per chunk gives the four
    // counted below.
    rig.run(13);
    EXPECT_EQ(typed(), "Hello world.");
    int voices = 0;
    for (const std::string& call : rig.seam.calls) voices += call == soundLine(seDlgTlkL);
    EXPECT_EQ(voices, 4);
}

TEST_F(Runner, LineBreaksBeforeAWaitAddNoEmptyLine) {
    // Each kind of break appears once: a line end before nodc, one after it, two in a row, a '>'
    // and a line end before nodE.
    ASSERT_TRUE(make({{"fix", "*[N]\n<lump[1]Hello\n<nodc\nNext\n\nline>one\n<nodE"}}));
    rig.talk.setPage(16, 4);
    ASSERT_TRUE(start("N"));
    rig.update();
    EXPECT_EQ(typed(), "Hello");
    EXPECT_EQ(state(), eventKeyContinue);
    // Nine waiting updates and the press make ten, the first update in which a key is accepted.
    rig.run(9);
    rig.press(buttonOk);
    EXPECT_EQ(state(), eventRun);
    rig.update();
    // The line end before nodc was held back and the one behind it makes the break. The two in a
    // row give one break, and the one before nodE gives none.
    EXPECT_EQ(typed(), "Hello\nNext\nline\none");
    EXPECT_EQ(state(), eventKeyEnd);
}

TEST_F(Runner, AKeyIsTakenTenUpdatesAfterTheWaitBegan) {
    ASSERT_TRUE(make({{"fix", "*[K]\n<nodE"}}));
    // Nine is the last update that refuses a key and ten the first that accepts it.
    for (int pressAt : {9, 10}) {
        ASSERT_TRUE(start("K"));
        rig.update(); // enters the wait
        ASSERT_EQ(state(), eventKeyEnd);
        // Copied after the wait was entered, because that update runs the scan and does not step
        // the generator.
        znRand16 reference = rand;
        // The press is an update of its own, so the key arrives in waiting update number pressAt.
        rig.run(pressAt - 1);
        rig.seam.take();
        rig.press(buttonCancel);
        for (int i = 0; i < pressAt; ++i) reference.next(1);
        EXPECT_EQ(rand.a, reference.a) << "the generator steps once per waiting update";
        if (pressAt == 9) {
            EXPECT_EQ(state(), eventKeyEnd);
            EXPECT_FALSE(rig.seam.called(soundLine(seDlgNod)));
            // The refused key leaves the event waiting, so it is stopped by hand before the second
            // pass.
            rig.reader.stopEvent();
            continue;
        }
        EXPECT_EQ(state(), eventEnd);
        EXPECT_TRUE(rig.seam.called(soundLine(seDlgNod)));
        EXPECT_TRUE(rig.reader.keyLatch());
        // Taking the key led to eventEnd; the stop and the end of the interaction follow one
        // update later.
        rig.update();
        EXPECT_EQ(state(), eventIdle);
        EXPECT_TRUE(rig.seam.called("interaction end"));
    }
}

TEST_F(Runner, QuicktalkTakesTheKeyOnceJumpAndShotAreHeld) {
    ASSERT_TRUE(make({{"fix", "*[K]\n<nodc\nx<nodE"}}, true));
    ASSERT_TRUE(start("K"));
    rig.update();
    // Both buttons are held from the first waiting update, which still refuses them because the
    // counter is 1. The second accepts them without a new press.
    rig.input.held = buttonJump | buttonShot;
    rig.update();
    EXPECT_EQ(state(), eventKeyContinue);
    rig.update();
    EXPECT_EQ(state(), eventRun);
}

TEST_F(Runner, TheFifthCallStillRunsButItsReturnIsLost) {
    logOpen();
    ASSERT_TRUE(
        make({{"fix", "*[C0]\n<[C1]a<nodE\n*[C1]\n<[C2]b<exit\n*[C2]\n<[C3]c<exit\n*[C3]\n<[C4]d<exit\n"
                      "*[C4]\n<[C5]e<exit\n*[C5]\nf<exit"}}));
    ASSERT_TRUE(start("C0"));
    rig.update();
    // All five calls run in this one update. Four are kept on the stack, and the fifth reports the
    // error and starts C5 all the same.
    EXPECT_EQ(rig.reader.callDepth(), 4);
    EXPECT_EQ(recordedError(), "everstck: over");
    updatesWhile(eventRun);
    // The return from C5 goes to the place behind the fourth call, in C3, so "d" follows "f" and
    // the "e" of C4 is lost.
    EXPECT_EQ(typed(), "fdcba");
    EXPECT_EQ(state(), eventKeyEnd);
    logClose();
    const std::string day = host.readFile("dlog/20260115.txt");
    // Row 10 is the line in C4 that holds the fifth call, counted from the start of the file.
    EXPECT_NE(day.find("fix.zneve[ row 10 ]:everstck: over"), std::string::npos) << day;
}

TEST_F(Runner, ReturningIntoAnotherFileIsACommandError) {
    // A switch that loads empties the call stack; one that fails leaves the calls of the old file.
    ASSERT_TRUE(make({{"fix", "*[X]\n<dl10<exit"}, {"room", "*[R]\n<[X]back"}}));
    ASSERT_TRUE(start("R"));
    rig.update();
    ASSERT_EQ(state(), eventDelay);
    ASSERT_EQ(rig.reader.callDepth(), 1);
    EXPECT_FALSE(rig.reader.switchFile("missing"));
    // The failed switch reports an error of its own; clearing it makes the one checked below the
    // error of the return.
    errorClear();
    rig.seam.take();
    updatesWhile(eventDelay);
    // The delay has ended but nothing was scanned yet. This update runs exit, which finds a call
    // from a file that is no longer current.
    rig.update();
    EXPECT_EQ(recordedError(), "everstck: oth map");
    EXPECT_EQ(state(), eventError);
    EXPECT_EQ(rig.reader.runningPriority(), 4);
    EXPECT_TRUE(rig.seam.called("lock 0"));
    EXPECT_EQ(typed(), "");
}

TEST_F(Runner, ACommandErrorHoldsTheEventAndLogsItsRow) {
    logOpen();
    ASSERT_TRUE(make({{"fix", "*[A]\nok\n*[E]\nline one\n<intP[none]after"}}));
    ASSERT_TRUE(start("E"));
    updatesWhile(eventRun);
    EXPECT_EQ(state(), eventError);
    // The message carries the file, the section and the command, and the log line adds the row:
    // intP stands on the fifth line.
    EXPECT_EQ(recordedError(), "EVER f:fix, s:E, t:intP");
    EXPECT_EQ(rig.reader.runningPriority(), 4);
    // The line end in front of intP does make a break, since intP is not among the commands that
    // continue a line.
    EXPECT_EQ(typed(), "line one\n");
    rig.run(5);
    EXPECT_EQ(state(), eventError) << "held until stopped or replaced";
    // The event was started at priority 2, but the hold raised it to 4.
    EXPECT_FALSE(start("A", 3)) << "only priority 4 and above start";
    EXPECT_TRUE(start("A", 4));
    logClose();
    const std::string day = host.readFile("dlog/20260115.txt");
    EXPECT_NE(day.find("fix.zneve[ row 5 ]:EVER f:fix, s:E, t:intP"), std::string::npos) << day;
}

TEST_F(Runner, TextThatCannotBeReadHoldsTheEventInsteadOfFailingEveryUpdate) {
    // The load stops at the bad byte; the section before it is registered.
    ASSERT_TRUE(rig.make({{"fix", "*[A]\n<lump[1]ab\xFF"}}));
    EXPECT_FALSE(rig.reader.loadFile("fix", false));
    errorClear();
    ASSERT_TRUE(start("A"));
    rig.update();
    // The header line takes 5 bytes, the command 8 and "ab" 2, so the bad byte is at 15, or 0xf.
    // The two numbers agree because no resident text lies in front of this file.
    EXPECT_EQ(recordedError(), "ever act scan(0xf,0xf)");
    EXPECT_EQ(state(), eventError);
    EXPECT_EQ(typed(), "ab");
}

TEST_F(Runner, ASectionWithoutAnEndFallsIntoTheNext) {
    // Quick text is set in A and is still in force in B, so both lines appear in a single update.
    ASSERT_TRUE(make({{"fix", "*[A]\n<lump[1]first\n*[B]\nsecond<nodE"}}));
    ASSERT_TRUE(start("A"));
    rig.update();
    EXPECT_EQ(typed(), "first\nsecond");
}

TEST_F(Runner, ASelfJumpingSectionYieldsEveryUpdate) {
    // L loops through a jump and C through a call, the two ways a section can start itself without
    // typing or waiting.
    ASSERT_TRUE(make({{"fix", "*[L]\n<jump[L]\n*[C]\n<[C]"}}));
    for (const char* label : {"L", "C"}) {
        ASSERT_TRUE(start(label));
        // Coming back from update at all is the main check; a scan without a limit would not
        // return from the first one.
        for (int i = 0; i < 60; ++i) rig.update();
        EXPECT_EQ(state(), eventRun) << label;
        rig.reader.stopEvent();
    }
    // C never returns, so its calls fill the stack and further ones report the overflow, yet the
    // event keeps running.
    EXPECT_EQ(recordedError(), "everstck: over");
}

TEST_F(Runner, Priorities) {
    ASSERT_TRUE(make({{"fix", "*[A]\n<dl60\n*[B]\n<dl60"}}));
    vqFieldUnit* unit = rig.seam.addUnit(1, "guard");
    ASSERT_TRUE(start("A", 3));
    // A refusal leaves the section and the priority of the running event as they were.
    EXPECT_FALSE(start("B", 2)) << "a lower priority is refused";
    EXPECT_EQ(rig.reader.currentSection(), std::string("A"));
    EXPECT_EQ(rig.reader.runningPriority(), 3);
    // An equal priority is enough to replace the running event.
    EXPECT_TRUE(start("B", 3));
    rig.update();
    EXPECT_TRUE(start("A", 4)) << "a higher priority stops the old event";
    EXPECT_EQ(rig.reader.runningPriority(), 4);
    EXPECT_EQ(state(), eventRun);
    rig.reader.stopEvent();
    // A touch event of the unit that is running it changes nothing.
    ASSERT_TRUE(start("A", 1, unit));
    EXPECT_EQ(rig.reader.runningUnit(), unit);
    rig.update();
    const int32_t cursor = rig.reader.cursor();
    // The start reports success although nothing restarts, so a player who keeps touching the unit
    // does not send its event back to the beginning.
    EXPECT_TRUE(start("B", 1, unit));
    EXPECT_EQ(rig.reader.cursor(), cursor);
    EXPECT_EQ(rig.reader.currentSection(), std::string("A"));
    // Without a unit a touch event simply starts.
    rig.reader.stopEvent();
    EXPECT_TRUE(start("B", 1, nullptr));
    EXPECT_EQ(rig.reader.currentSection(), std::string("B"));
    EXPECT_EQ(rig.reader.runningUnit(), nullptr);
    // The label is unknown, yet B was running until here and the reader is idle afterwards: the
    // old event is stopped before the lookup has failed.
    EXPECT_FALSE(start("nowhere", 4));
    EXPECT_EQ(state(), eventIdle);
}

TEST_F(Runner, ARefusedStartKeepsTheRunningEventsCalls) {
    // B waits in a delay with A's return place on the stack, which is the moment when a start that
    // cleared the calls too early would do harm.
    ASSERT_TRUE(make({{"fix", "*[A]\n<[B]<lump[1]back<frez\n*[B]\n<dl10<exit\n*[C]\nc"}}));
    ASSERT_TRUE(start("A", 3));
    rig.update();
    ASSERT_EQ(rig.reader.callDepth(), 1);
    EXPECT_FALSE(start("C", 2));
    EXPECT_EQ(rig.reader.callDepth(), 1);
    updatesWhile(eventDelay);
    rig.update();
    // This text lies behind the call in A, so it can appear only if the return place survived the
    // refused start.
    EXPECT_EQ(typed(), "back");
    EXPECT_EQ(state(), eventFrozen);
}

TEST_F(Runner, LockAndFadeAtTheStartOfASectionActAtOnce) {
    ASSERT_TRUE(make({{"fix", "*[P]\n<lck1<shwS[0]<fadO text<dl10"}}));
    // Leftover scripted buttons, to show that a start releases them.
    rig.reader.scriptedInput().held = 0x5;
    rig.reader.scriptedInput().previous = 0x1;
    ASSERT_TRUE(start("P"));
    // No update has run yet. The first lock comes from the start itself, the other two calls from
    // the commands at the head of the section.
    EXPECT_EQ(rig.seam.take(), (std::vector<std::string>{"lock 0", "lock 1", "hud 0"}));
    EXPECT_EQ(rig.reader.scriptedInput().held, 0u);
    EXPECT_EQ(rig.reader.scriptedInput().previous, 0u);
    EXPECT_EQ(faderA.state, vqFadeImage::fadingOut);
    EXPECT_EQ(state(), eventWaitFaderA);
    // The commands take 5, 8 and 5 bytes and the blank one more, 19 in all, counted from the line
    // behind the header.
    EXPECT_EQ(rig.reader.cursor(), rig.reader.section(0).offset + 19) << "past the blank after fadO";
    // The wait ends when the fader has covered the screen.
    int32_t updates = 0;
    // The runner reads the fader but does not move it, so the loop does. The limit of 20 ends the
    // loop if the fade gets stuck.
    while (state() == eventWaitFaderA && updates < 20) {
        faderA.update();
        rig.update();
        ++updates;
    }
    EXPECT_EQ(updates, 8);
    rig.run(3);
    EXPECT_EQ(typed(), "text");
}

TEST_F(Runner, ATouchEventEndsAMinuteAfterThePlayerLetGo) {
    ASSERT_TRUE(make({{"fix", "*[T]\n<frez"}}));
    vqFieldUnit* unit = rig.seam.addUnit(1, "sign");
    // The unit counts as touched until the set is cleared, so the countdown is reloaded in each of
    // the 100 updates.
    rig.seam.touching.insert(unit);
    ASSERT_TRUE(start("T", 1, unit));
    rig.run(100);
    EXPECT_EQ(state(), eventFrozen);
    EXPECT_EQ(rig.reader.touchCountdown(), 60);
    rig.seam.touching.clear();
    // One short of the end: 59 updates take the countdown from 60 to 1, and the single update
    // after them takes it to 0.
    rig.run(59);
    EXPECT_EQ(state(), eventFrozen);
    rig.update();
    EXPECT_EQ(state(), eventIdle);
    EXPECT_EQ(rig.reader.runningPriority(), 0);
}

TEST_F(Runner, MenuStartsTheSkipLabelOnceTheSkipIsAllowed) {
    ASSERT_TRUE(make({{"fix", "*[S]\n<skip[SK]<frez\n*[SK]\n<lump[1]skipped<nodE"}}));
    for (bool allowed : {false, true}) {
        rig.seam.flags.clear();
        if (allowed) rig.seam.flags.insert(43);
        ASSERT_TRUE(start("S"));
        rig.update();
        // The skip is armed in both passes. The flag decides whether the armed skip may be used.
        EXPECT_EQ(rig.reader.skipState(), allowed ? skipArmedAllowed : skipArmed);
        rig.seam.take();
        rig.press(buttonMenu);
        if (!allowed) {
            EXPECT_EQ(state(), eventFrozen);
            continue;
        }
        // The press ends its update early, so the seam sees the credits stop and nothing of the
        // frozen section.
        EXPECT_EQ(rig.seam.take(), std::vector<std::string>{"credits stop"});
        EXPECT_EQ(state(), eventRun);
        EXPECT_EQ(rig.reader.skipState(), skipNone);
        EXPECT_EQ(faderA.state, vqFadeImage::shown);
        EXPECT_EQ(rig.reader.currentSection(), std::string("SK"));
        // The skip made SK the current section but typed none of it; that takes this update.
        rig.update();
        EXPECT_EQ(typed(), "skipped");
    }
    // With few flags there is no allowance.
    rig.seam.flagCount = 43;
    // Flag 43 is still set from the last pass, so the flag count of 43 is what denies the skip
    // here.
    ASSERT_TRUE(start("S"));
    rig.update();
    EXPECT_EQ(rig.reader.skipState(), skipArmed);
}

TEST_F(Runner, ChoicesContinueOrJump) {
    ASSERT_TRUE(make({{"fix", "*[J]\n<lump[1]Go?\n<jmpS[NO]\n\t;Yes\n\t;No\nyes<nodE\n*[NO]\nno<nodE"}}));
    // Answer 0 goes on behind the list to "yes", and answer 1 jumps to NO.
    for (int32_t answer : {0, 1}) {
        rig.talk.typed.clear();
        ASSERT_TRUE(start("J"));
        rig.seam.take();
        rig.talk.take();
        rig.update();
        EXPECT_EQ(state(), eventChoice);
        // The first icon call comes from typing "Go?" and the last from the update turning the
        // prompt off, as a choice is not a wait for a key.
        EXPECT_EQ(rig.talk.take(), (std::vector<std::string>{"page icon 1", "choice Yes|No", "page icon 0"}));
        EXPECT_EQ(rig.seam.take(), std::vector<std::string>{soundLine(seDlgQuest)});
        EXPECT_STREQ(rig.reader.choiceJumpLabel(), "NO");
        // A choice has no time limit: thirty updates without a decision change nothing.
        rig.run(30);
        EXPECT_EQ(state(), eventChoice);
        rig.talk.decided = answer;
        rig.update();
        EXPECT_FALSE(rig.talk.choice);
        EXPECT_TRUE(rig.reader.keyLatch());
        // The deciding update hides the list and picks the way on; the text behind it needs
        // another one.
        rig.update();
        // The line break before the choice was dropped; nothing breaks the line after it.
        EXPECT_EQ(typed(), answer == 0 ? "Go?yes" : "Go?no");
    }
}

TEST_F(Runner, ChoicePlacements) {
    ASSERT_TRUE(make({{"fix", "*[J]\n<jmpS[NO]\n;Yes\n;No\n*[L]\n<txtP[C;LB-top]<jmpS[NO]\n;Yes\n;No\n"
                              "*[M]\n<txtP[10;LB-top]<jmpS[NO]\n;Yes\n;No\n*[NO]\nx"}}));
    rig.services.stretch = 2;
    rig.services.screenWidth = 640;
    rig.services.screenHeight = 480;
    // The services were changed after the fixture had set them, so they are attached again before
    // the reader uses them.
    rig.attach();
    rig.talk.choiceMeasure = {40, 60, 50, 8, 6}; // widest text, width, height, padding
    // Beside a balloon: right of it when it starts left of the centre.
    ASSERT_TRUE(start("J"));
    // The balloon starts at 200 - 128 = 72, left of the middle at 320. With a stretch of 2 the
    // offsets of 4 and 48 become 8 and 96, which gives x 296 and y -21.
    rig.talk.balloon = {true, 200, 100, 256, 48, true};
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 200 + 128 - 40 + 8);
    EXPECT_EQ(rig.talk.choiceY, 100 - 96 - 25);
    EXPECT_EQ(rig.talk.choiceAlignment, 0);
    rig.talk.balloon = {true, 500, 100, 256, 48, false};
    // The choice is still open, so an update is enough to place the list again beside the moved
    // balloon.
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 500 - 128 + 40 - 8);
    EXPECT_EQ(rig.talk.choiceY, 100 + 96 - 25);
    EXPECT_EQ(rig.talk.choiceAlignment, 1);
    // On the letterbox: centred text puts the list at the top middle.
    rig.talk.balloon.shown = false;
    ASSERT_TRUE(start("L"));
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 320);
    EXPECT_EQ(rig.talk.choiceY, 128);
    EXPECT_EQ(rig.talk.choiceAlignment, 2);
    // Beside the text: below it when it is in the upper half, right of its left edge.
    ASSERT_TRUE(start("M"));
    // The centre of the text is at 140, 28, in the upper left quarter, so the list goes below it
    // at 104, 50.
    rig.talk.shape.visible = {80, 20, 200, 36};
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 80 + 30 + 8 + 8 - 30 + 8);
    EXPECT_EQ(rig.talk.choiceY, 36 + 8 + 6);
    EXPECT_EQ(rig.talk.choiceAlignment, 0);
    // Now the centre is at 500, 308, in the lower right quarter, and the list goes above the text
    // at 532, 236.
    rig.talk.shape.visible = {400, 300, 600, 316};
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 600 - (30 + 8 + 8) - 30 + 8);
    EXPECT_EQ(rig.talk.choiceY, 300 - (25 + 8 + 6) - 25);
    EXPECT_EQ(rig.talk.choiceAlignment, 1);
    // Otherwise at the text's own place.
    rig.talk.shape.x = 33;
    rig.talk.shape.y = 44;
    rig.talk.shape.alignment = 1;
    ASSERT_TRUE(start("J"));
    rig.update();
    EXPECT_EQ(rig.talk.choiceX, 33);
    EXPECT_EQ(rig.talk.choiceY, 44);
    EXPECT_EQ(rig.talk.choiceAlignment, 1);
}

TEST_F(Runner, ScriptedButtonsHaveEdgesTheNextUpdate) {
    ASSERT_TRUE(make({{"fix", "*[K]\n<kyOn[R]<dl10<kyOf[R]<kyOn[intr]<kyOn[jump]<frez"}}));
    ASSERT_TRUE(start("K"));
    rig.update();
    EXPECT_EQ(rig.reader.scriptedInput().held, 0x4u);
    // The edge shows in the update that ran kyOn, because the edges are worked out after the scan.
    EXPECT_EQ(rig.reader.scriptedInput().pressed, 0x4u);
    rig.update();
    EXPECT_EQ(rig.reader.scriptedInput().pressed, 0u);
    updatesWhile(eventDelay);
    rig.update();
    // The delay has just ended; this update releases the first button and presses others. Held
    // ends as the single bit 0x10 though two kyOn commands run.
    EXPECT_EQ(rig.reader.scriptedInput().held, 0x10u);
    EXPECT_EQ(rig.reader.scriptedInput().released, 0x4u);
    EXPECT_EQ(rig.reader.scriptedInput().pressed, 0x10u);
}

TEST_F(Runner, NumbersAreTypedOneCharacterPerStep) {
    ASSERT_TRUE(make({{"fix", "*[N]\n<txtW[1]<intP[low] and <numP<nodE"}}));
    // The lowest value has no positive counterpart in 32 bits, so a conversion that negates it
    // first would go wrong.
    rig.seam.integers["low"] = INT32_MIN;
    rig.talk.setPage(32, 3);
    rig.reader.setLastAddedAmount(-7);
    ASSERT_TRUE(start("N"));
    // The command only prepares the text; the characters start with the next update.
    rig.update();
    EXPECT_EQ(state(), eventInlineText);
    EXPECT_STREQ(rig.reader.numberText(), "-2147483648");
    // Eleven characters, one per update at an interval of 1, and the last of them returns the
    // event to the scan.
    rig.run(11);
    EXPECT_EQ(typed(), "-2147483648");
    EXPECT_EQ(state(), eventRun);
    // The blank takes one update, "and " the second, numP the third, and the two characters of -7
    // the last two.
    rig.run(5);
    EXPECT_EQ(typed(), "-2147483648 and -7");
}

TEST_F(Runner, ATransferFadeLeavesItsExitCode) {
    ASSERT_TRUE(make({{"fix", "*[T]\n<trL2[room;gate]"}}));
    // Stands in for the transfer command: it starts the fade, notes the room, and stops the scan
    // in the fade state.
    rig.seam.familyHook = [this](vqScriptCommand& command, vqEventReader& reader) {
        faderA.fadeOut();
        reader.exitBlock().setRoom(command.text(0));
        reader.setState(eventTransferFade);
        command.stop = true;
    };
    ASSERT_TRUE(start("T"));
    const vqEventExit* exit = rig.update();
    EXPECT_EQ(rig.seam.calls.back(), "unit trL2[room;gate]");
    EXPECT_EQ(state(), eventTransferFade);
    // The room is already noted, but the code stays 0 so that the scene does not leave before the
    // screen is covered.
    EXPECT_EQ(exit->code, 0);
    while (state() == eventTransferFade) {
        faderA.update();
        exit = rig.update();
    }
    EXPECT_EQ(exit->code, vqEventExit::enterRoom);
    EXPECT_STREQ(exit->room(), "room");
    EXPECT_EQ(state(), eventIdle);
    ASSERT_TRUE(start("T"));
    // Read through the pointer from the earlier update, which shows that it points at the reader's
    // own block and not at a copy.
    EXPECT_EQ(exit->code, 0) << "a new section clears the code";
}

TEST_F(Runner, MusicWaitsGoToTheSeam) {
    ASSERT_TRUE(make({{"fix", "*[M]\n<muWS[3]x<nodE"}}));
    rig.seam.familyHook = [](vqScriptCommand& command, vqEventReader& reader) {
        reader.musicWaitCounter() = command.number(0);
        reader.setState(eventMusicWait);
        command.stop = true;
    };
    // State and counter come by reference, so the double can end the wait as the seam would: 3, 2,
    // 1 and then 0 in the third update.
    rig.seam.musicWait = [](int32_t& state, int32_t& counter) {
        if (--counter <= 0) state = eventRun;
    };
    ASSERT_TRUE(start("M"));
    rig.update();
    EXPECT_EQ(state(), eventMusicWait);
    EXPECT_EQ(updatesWhile(eventMusicWait), 3);
    EXPECT_TRUE(rig.seam.called("music 22 3"));
}

TEST_F(Runner, TheTalkWindowMovesEveryUpdate) {
    ASSERT_TRUE(make({{"fix", "*[W]\n<frez"}}));
    rig.seam.originX = 12;
    rig.seam.originY = 34;
    ASSERT_TRUE(start("W"));
    rig.run(3);
    EXPECT_EQ(rig.talk.scrolls, 3);
    EXPECT_EQ(rig.talk.steps, 3);
    EXPECT_EQ(rig.talk.follows, 3);
    EXPECT_EQ(rig.talk.followX, 12);
    EXPECT_EQ(rig.talk.followY, 34);
    // Without room play the balloon has nobody to follow; idle, nothing scrolls.
    rig.seam.field = false;
    // With the field gone and the event stopped, two more updates add to the steps alone: captions
    // and faces go on fading while no event runs.
    rig.reader.stopEvent();
    rig.run(2);
    EXPECT_EQ(rig.talk.follows, 3);
    EXPECT_EQ(rig.talk.scrolls, 3);
    EXPECT_EQ(rig.talk.steps, 5);
}

} // namespace
