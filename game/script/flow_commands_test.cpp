// The flow commands (jumps by flags, integers and chance, the skip, the reserved call, delays,
// holds and waits, lock levels, scripted buttons) and the fader, flash and system commands.
#include "engine/data/utility.h"
#include "game/script/program_seam.h"
#include "game/script/test_script.h"
#include "tests/support/test_host.h"
#include "ui/draw/faders.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// A run makes a new rig, so the typed text, the recorded calls and the reader's state start
// afresh. The faders, the flash, the generator and setup belong to the fixture and carry over
// between the runs of one test.
class FlowCommands : public ::testing::Test {
protected:
    // Section T of `script`, with sections J ("jumped") and K ("kept") after it; updates until the
    // event waits or `updates` have run.
    void run(const std::string& script, int32_t updates = 1) {
        rig = std::make_unique<vqScriptRig>();
        rig->services.faderA = &faderA;
        rig->services.faderB = &faderB;
        rig->services.screenFade = flash.get();
        rig->services.rand = &rand;
        setup(*rig);
        // A script that does not jump runs on into the end of T and types "kept", so the typed
        // text tells the two outcomes apart. Nothing here is labelled K. Sections ev0 to ev2 type
        // their own digit and are the targets of rand.
        ASSERT_TRUE(rig->make(
            {{"fix", "*[T]\n" + script + "\n<lump[1]kept<frez\n*[J]\n<lump[1]jumped<frez\n" +
                         "*[ev0]\n<lump[1]0<frez\n*[ev1]\n<lump[1]1<frez\n*[ev2]\n<lump[1]2<frez"}}));
        ASSERT_TRUE(rig->reader.loadFile("fix", true)) << recordedError();
        ASSERT_TRUE(rig->reader.startSection("T", 2, nullptr));
        // Drops the calls and errors left by loading and starting, so that a test compares only
        // what its updates caused.
        rig->seam.take();
        errorClear();
        for (int32_t i = 0; i < updates; ++i) rig->update();
    }
    std::string typed() const { return rig->talk.typed; }
    int32_t state() const { return rig->reader.state(); }
    bool failed() const { return state() == eventError; }

    void SetUp() override {
        faderA.init(320, 240, 12, 4);
        faderB.init(320, 240, 17, 4);
        flash = std::make_unique<vqScreenFade>(320.0f, 240.0f);
    }

    std::function<void(vqScriptRig&)> setup = [](vqScriptRig&) {};
    znTestHost host;
    std::unique_ptr<vqScriptRig> rig;
    vqFadeImage faderA, faderB;
    std::unique_ptr<vqScreenFade> flash;
    znRand16 rand;
};

TEST_F(FlowCommands, JumpsByFlags) {
    // In the cases below, 40 is answered from the user flags and 5 from the room bits. 0 and 1 are
    // fixed answers: jmpF[1] jumps although neither flag 1 nor room bit 1 is set.
    setup = [](vqScriptRig& r) {
        r.seam.flags = {40, 41, 50};
        r.seam.roomBits = 1u << 5;
        r.seam.flagNames["seen"] = 40;
        r.seam.globals["gone"] = true;
        r.seam.phase = "night";
        r.seam.slot = 1;
    };
    // jmpC takes a first flag and a count. From 40, two flags (40 and 41) are set but 42 is clear,
    // so a count of 3 keeps. A count of 0 keeps although 40 is set, and -1 jumps with 42 clear.
    struct Case {
        const char* script;
        const char* typed;
    } cases[] = {
        {"<jump[J]", "jumped"},    {"<jWUL[J]", "jumped"},       {"<jmpF[seen;J]", "jumped"},
        {"<jmpF[45;J]", "kept"},   {"<jmpF[5;J]", "jumped"},     {"<jmpF[6;J]", "kept"},
        {"<jmpF[1;J]", "jumped"},  {"<jmpF[0;J]", "kept"},       {"<jmpC[40;2;J]", "jumped"},
        {"<jmpC[40;3;J]", "kept"}, {"<jmpC[40;0;J]", "kept"},    {"<jmpC[42;-1;J]", "jumped"},
        {"<jmpC[4;2;J]", "kept"},  {"<jmpC[5;1;J]", "jumped"},   {"<jmpG[gone;J]", "jumped"},
        {"<jmpG[here;J]", "kept"}, {"<jmPh[night;J]", "jumped"}, {"<jmPh[day;J]", "kept"},
        {"<jmpP[J]", "jumped"},
    };
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_EQ(typed(), c.typed) << c.script;
    }
    // This replaces the setup above, so the new rig has none of those flags; slot -1 means that no
    // profile is chosen.
    setup = [](vqScriptRig& r) { r.seam.slot = -1; };
    run("<jmpP[J]");
    EXPECT_EQ(typed(), "kept");
    run("<jmpF[no such;J]");
    EXPECT_TRUE(failed());
}

TEST_F(FlowCommands, OnceSetsTheFlagThenJumps) {
    // Flag 40 starts clear, so flgO sets it and reading goes on to jump[T]; the second pass finds
    // it set and goes to J. Both passes fit in one update, and only the first writes the flag.
    run("<flgO[40;J]<jump[T]");
    EXPECT_EQ(rig->seam.take(), (std::vector<std::string>{"flag 40 1", "lock 0"})) << "lock 0: frez";
    EXPECT_EQ(typed(), "jumped") << "the second time round it jumps";
    run("<flgO[7;J]");
    EXPECT_EQ(rig->seam.take(), (std::vector<std::string>{"room bit 7 1", "lock 0"}));
    EXPECT_EQ(typed(), "kept");
}

TEST_F(FlowCommands, JumpsByIntegersAndPouring) {
    setup = [](vqScriptRig& r) {
        r.seam.integers["coins"] = 5;
        r.seam.pourAnswer = false;
    };
    struct Case {
        const char* script;
        const char* typed;
    } cases[] = {
        {"<jmpI[coins;<;6;J]", "jumped"},  {"<jmpI[coins;<;5;J]", "kept"},  {"<jmpI[coins;>;4;J]", "jumped"},
        {"<jmpI[coins;<=;5;J]", "jumped"}, {"<jmpI[coins;>=;6;J]", "kept"}, {"<jmpI[coins;==;5;J]", "jumped"},
        {"<gpfC[pile;3;J]", "jumped"},
    };
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_EQ(typed(), c.typed) << c.script;
    }
    // rig is still the one made for the last case, gpfC, which jumps because the pour is answered
    // with false.
    EXPECT_TRUE(rig->seam.called("pour pile 3"));
    run("<jmpI[coins;=;5;J]");
    EXPECT_TRUE(failed());
    EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:jmpI");
    // An unknown integer is an error and does not count as 0, since 0 < 5 would have jumped.
    run("<jmpI[purse;<;5;J]");
    EXPECT_TRUE(failed());
}

TEST_F(FlowCommands, RandomJumpsUseTheGameGenerator) {
    for (int i = 0; i < 6; ++i) {
        rand.a = static_cast<uint16_t>(0x1145 + i * 77);
        // The copy is taken before the run because the command steps the fixture's generator.
        // next(3) on the copy gives the digit that follows ev in the section's name, and equal
        // states afterwards show that the command drew exactly as the copy did.
        znRand16 reference = rand;
        const int expected = reference.next(3);
        run("<rand[ev;3]");
        EXPECT_EQ(typed(), std::to_string(expected));
        EXPECT_EQ(rand.a, reference.a);
    }
    const znRand16 before = rand;
    run("<rand[ev;0]");
    EXPECT_EQ(typed(), "0");
    EXPECT_EQ(rand.a, before.a) << "no step for 0";
    // The label must stay below 32 bytes.
    run("<rand[" + std::string(31, 'e') + ";20]");
    EXPECT_TRUE(failed());
}

TEST_F(FlowCommands, SkipEndsAndAllowance) {
    run("<skpE[-]");
    EXPECT_EQ(recordedError(), "inv-skpE");
    EXPECT_TRUE(failed());
    run("<skip[J]<skpE[-]");
    EXPECT_EQ(typed(), "jumped");
    EXPECT_EQ(rig->reader.skipState(), skipNone);
    // A label given to skpE wins over the armed one. No section K exists, so arming a skip does
    // not look its label up.
    run("<skip[K]<skpE[J]");
    EXPECT_EQ(typed(), "jumped");
    // skpS allows the skip by setting user flag 43 when its global flag is set. The global flag
    // "other" is not, so the write is recorded once.
    setup = [](vqScriptRig& r) { r.seam.globals["seen"] = true; };
    run("<skpS[seen]<skpS[other]");
    EXPECT_EQ(rig->seam.take(), (std::vector<std::string>{"flag 43 1", "lock 0"}));
}

TEST_F(FlowCommands, TheReservedCall) {
    // J ends in frez and does not return, so the call made through the reserved label is still
    // open and the depth is 1.
    run("<cRsv[J]<[-]");
    EXPECT_EQ(typed(), "jumped");
    EXPECT_EQ(rig->reader.callDepth(), 1);
    run("<[-]");
    EXPECT_EQ(recordedError(), "inv-section: -") << "no reserved label: a section named -";
}

TEST_F(FlowCommands, DelaysAndHolds) {
    struct Case {
        const char* script;
        int32_t state, delay;
    } cases[] = {
        {"<dely[5]", eventDelay, 5}, {"<dl10", eventDelay, 10},     {"<dl15", eventDelay, 15},
        {"<dl20", eventDelay, 20},   {"<dl30", eventDelay, 30},     {"<dl60", eventDelay, 60},
        {"<dl2s", eventDelay, 120},  {"<dl3s", eventDelay, 180},    {"<dl4s", eventDelay, 240},
        {"<frez", eventFrozen, 0},   {"<term", eventTerminated, 0}, {"<stop", eventStopped, 0},
    };
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_EQ(state(), c.state) << c.script;
        EXPECT_EQ(rig->reader.delayCounter(), c.delay) << c.script;
    }
    // The first update reads dely, the next three count it down and the fifth reads on to frez.
    // After four the count has just run out: the state is eventRun again, but nothing more has
    // been read.
    run("<dely[3]", 5);
    EXPECT_EQ(state(), eventFrozen) << "three updates of delay, then on";
    run("<dely[3]", 4);
    EXPECT_EQ(state(), eventRun);
    run("<frez");
    EXPECT_EQ(rig->seam.take(), std::vector<std::string>{"lock 0"});
    run("<dbgr<stop");
    EXPECT_EQ(state(), eventStopped);
    run("<oURL");
    EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:oURL");
}

TEST_F(FlowCommands, WaitsOnTheField) {
    struct Case {
        const char* script;
        int32_t state;
    } cases[] = {
        {"<wtCr", eventWaitCredits},    {"<wtFa", eventWaitFaderA}, {"<wtFc", eventWaitCamera},
        {"<wtFi", eventWaitSilhouette}, {"<wtPl", eventWaitPlayer},
    };
    setup = [](vqScriptRig& r) {
        r.seam.credits = 1;
        r.seam.settled = false;
        r.seam.silhouette = 2;
        r.seam.facts(r.seam.playerUnit).kind = 1;
    };
    for (const Case& c : cases) {
        // The fader is the fixture's and nothing steps it here, so it stays in fadingOut and the
        // wait cannot end by itself.
        faderA.state = vqFadeImage::fadingOut;
        run(c.script, 30);
        EXPECT_EQ(state(), c.state) << c.script;
    }
    // Each ends when its thing is done.
    run("<wtCr", 2);
    // The update that ends a wait goes no further than eventRun; had it read on, the frez at the
    // end of T would have left eventFrozen.
    rig->seam.credits = 3;
    rig->update();
    EXPECT_EQ(state(), eventRun);
    run("<wtFi", 2);
    rig->seam.silhouette = 3;
    rig->update();
    EXPECT_EQ(state(), eventRun);
    run("<wtPl", 2);
    rig->seam.facts(rig->seam.playerUnit).stateFlags = unitFactActClear;
    rig->update();
    EXPECT_EQ(state(), eventRun);
    // The camera must stay settled for more than five updates in a row.
    run("<wtFc", 3);
    // Five settled updates are not enough, and one unsettled update sets the count back. Without
    // that reset, the first update of the second five would already have been the sixth and ended
    // the wait.
    rig->seam.settled = true;
    rig->run(5);
    EXPECT_EQ(state(), eventWaitCamera);
    rig->seam.settled = false;
    rig->update();
    rig->seam.settled = true;
    rig->run(5);
    EXPECT_EQ(state(), eventWaitCamera);
    rig->update();
    EXPECT_EQ(state(), eventRun);
    // Without room play they end at once.
    setup = [](vqScriptRig& r) {
        r.seam.field = false;
        r.seam.settled = false;
        r.seam.credits = 1;
    };
    // Two updates are needed, one to enter the wait and one to leave it. wtFa is not in this list,
    // as it depends on a fader and not on the field.
    for (const char* script : {"<wtCr", "<wtFc", "<wtFi", "<wtPl"}) {
        run(script, 2);
        EXPECT_EQ(state(), eventRun) << script;
    }
}

TEST_F(FlowCommands, WaitsOnUnits) {
    setup = [](vqScriptRig& r) {
        r.seam.facts(r.seam.addUnit(1, "bee")).childCount = 2;
        r.seam.addUnit(2, "ant");
    };
    run("<wtNB[bee;0]", 5);
    EXPECT_EQ(state(), eventWaitUnitCount);
    EXPECT_EQ(rig->reader.waitValue(), 0);
    rig->seam.facts(fakeUnit(1)).childCount = 0;
    rig->update();
    EXPECT_EQ(state(), eventRun);
    run("<wtNp[ant]", 5);
    EXPECT_EQ(state(), eventWaitUnitFlag);
    // A unit that disappears during the wait ends it, while a name that is not found when the
    // command runs is an error.
    rig->seam.units.clear(); // gone
    rig->update();
    EXPECT_EQ(state(), eventRun);
    run("<wtNp[wasp]");
    EXPECT_EQ(recordedError(), "nfnd:wasp");
}

TEST_F(FlowCommands, LockLevelsAndScriptedButtons) {
    // Going from level 3 to 1 clears L. The second lck1 keeps D, dash and shot; then U is added
    // and R goes on and off again, which leaves four buttons, 0x6a in total. frez resets the lock
    // level but not the buttons.
    run("<dbgr<lck3<kyOn[L]<lck1<kyOn[D]<kyOn[dash]<kyOn[shot]<lck1<kyOn[U]<kyOn[R]<kyOf[R]<frez");
    EXPECT_EQ(rig->seam.take(), (std::vector<std::string>{"lock 3", "lock 1", "lock 1", "lock 0"}));
    EXPECT_EQ(rig->reader.scriptedInput().held, 0x2u | 0x8u | 0x20u | 0x40u)
        << "lck1 from another level clears the buttons, a second keeps them";
    run("<kyOn[J]");
    EXPECT_TRUE(failed());
    run("<lck5<lck4<lck2<lck0<frez");
    EXPECT_EQ(rig->seam.lock, 0);
}

TEST_F(FlowCommands, ExitWithoutCallsEndsTheEvent) {
    // With no call to return from, the event ends in two steps: eventEnd after this update and
    // eventIdle after the next.
    run("<exit");
    EXPECT_EQ(state(), eventEnd);
    rig->update();
    EXPECT_EQ(state(), eventIdle);
    EXPECT_TRUE(rig->seam.called("interaction end"));
}

TEST_F(FlowCommands, Faders) {
    faderA.state = vqFadeImage::off;
    run("<fadI");
    EXPECT_EQ(faderA.state, vqFadeImage::off) << "nothing to fade in";
    // faderA keeps its state between these runs, so it is set by hand here. From shown, fadI
    // starts with the length of 4 given at init.
    faderA.state = vqFadeImage::shown;
    run("<fadI");
    EXPECT_EQ(faderA.state, vqFadeImage::fadingIn);
    EXPECT_EQ(faderA.length, 4);
    run("<fadS[-1]");
    EXPECT_EQ(faderA.state, vqFadeImage::fadingOut);
    EXPECT_EQ(faderA.length, 40);
    EXPECT_EQ(state(), eventWaitFaderA);
    run("<fadS[0]");
    EXPECT_EQ(faderA.state, vqFadeImage::fadingIn);
    run("<fadO<fadM");
    EXPECT_EQ(faderA.state, vqFadeImage::fadingOut) << "fadO ends the update";
    run("<fadM<fade[white]<frez");
    EXPECT_EQ(faderA.state, vqFadeImage::shown);
    EXPECT_EQ(faderA.red, 1.0f);
    run("<fade[white]<fade[black]<fadX<frez");
    EXPECT_EQ(faderA.red, 0.05f);
    EXPECT_EQ(faderA.state, vqFadeImage::off);
    run("<fade[grey]<frez");
    EXPECT_EQ(state(), eventFrozen);
}

TEST_F(FlowCommands, FadingTheSystemOutTypesTheRestOfTheLineFirst) {
    run("<txtW[1]<fade[sys-out]still typed");
    EXPECT_EQ(typed(), "stil");
    EXPECT_EQ(faderB.state, vqFadeImage::fadingOut);
    EXPECT_EQ(state(), eventWaitFaderB);
    for (int i = 0; i < 4; ++i) {
        // The fader is stepped before the reader, so that the reader sees the finished fade in the
        // same turn. Four turns match the length of 4 given at init.
        faderB.update();
        rig->update();
    }
    EXPECT_EQ(state(), eventRun);
    rig->run(3);
    EXPECT_EQ(typed(), "still typed");
    run("<fade[sys-in]<frez");
    EXPECT_EQ(faderB.state, vqFadeImage::fadingIn);
}

TEST_F(FlowCommands, FlashAndSystemRequests) {
    run("<efct[flash;3]<frez");
    EXPECT_EQ(flash->mode, vqScreenFade::flash);
    EXPECT_EQ(flash->count, 3);
    EXPECT_EQ(flash->period, 6);
    EXPECT_FLOAT_EQ(flash->red, 0.8f);
    EXPECT_FLOAT_EQ(flash->alpha, 0.7f);
    run("<efct[flush;3]");
    EXPECT_EQ(recordedError(), "efct:flush");
    run("<repo<shut");
    EXPECT_EQ(rig->request.code, vqSysRequest::report) << "repo goes on, and a lower code replaces nothing";
    run("<boot");
    EXPECT_EQ(rig->request.code, vqSysRequest::restart);
    EXPECT_EQ(rig->request.value, 0);
    // boot ends the update but not the event, so the text after it is typed by the next update.
    EXPECT_EQ(state(), eventRun);
    rig->update();
    EXPECT_EQ(typed(), "kept");
}

// drma and manu end the event with their exit request for the field scene: the drama with the
// section to play and the event to continue with, the manual with its page and label.
TEST(SceneRequests, DramaAndManualLeaveTheirExitRequests) {
    const struct {
        const char* line;
        int32_t code;
        const char* label;
        const char* second;
        int32_t argument;
    } cases[] = {
        {"<drma[opening;AFTER]", vqEventExit::drama, "opening", "AFTER", 0},
        {"<manu[2;BACK]", vqEventExit::manual, "BACK", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        vqScriptRig rig;
        vqProgramScriptSeam seam;
        ASSERT_TRUE(rig.make({{"fix", std::string("*[T]\n") + c.line + "\n<lump[1]kept<frez\n"}}));
        // The program's own seam takes the place of the rig's before anything is loaded, because
        // its sceneCommand fills in the exit block checked below.
        rig.reader.attach(&seam, &rig.talk, rig.services);
        ASSERT_TRUE(rig.reader.loadFile("fix", true)) << recordedError();
        ASSERT_TRUE(rig.reader.startSection("T", 2, nullptr));
        rig.update();
        EXPECT_EQ(rig.reader.state(), eventIdle) << "the event ends";
        const vqEventExit& exit = rig.reader.exitBlock();
        EXPECT_EQ(exit.code, c.code);
        EXPECT_STREQ(exit.label(), c.label);
        EXPECT_STREQ(exit.secondLabel(), c.second);
        EXPECT_EQ(exit.argument, c.argument);
        EXPECT_EQ(rig.talk.typed, "") << "nothing after it runs";
    }
}

} // namespace
