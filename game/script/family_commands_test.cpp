// The commands carried out by later services: each reads every parameter as its family gives it
// and hands the values to the seam with its row; a bad parameter or a refusal takes the command
// error path. Then the real program's seam without the services (a command nothing carries out
// fails), the tests' stand-in, and the sound family over the sound services.
#include "engine/data/log.h"
#include "game/script/script_sound.h"
#include "game/script/test_script.h"
#include "game/script/test_script_stand_in.h"
#include "game/sound/test_sound.h"
#include "tests/support/test_host.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// The command as written and what the seam receives. Integers are read as numbers, "field n"
// parameters as texts.
const std::pair<const char*, const char*> familyRows[] = {
    // Game state.
    {"<achi[first]", "state achi[first]"},
    {"<equM[sword]", "state equM[sword]"},
    {"<equP[sword]", "state equP[sword]"},
    {"<equR[3;sword;A fine sword]", "state equR[3;sword;A fine sword]"},
    {"<equS[sword;1;-2]", "state equS[sword;1;-2]"},
    {"<flgC[10;3]", "state flgC[10;3]"},
    {"<flgF[ 1 0;3]", "state flgF[10;3]"},
    {"<flgG[room1;5;on]", "state flgG[room1;5;on]"},
    {"<flgI", "state flgI"},
    {"<flgM[12]", "state flgM[12]"},
    {"<flgP[seen]", "state flgP[seen]"},
    {"<flgR[40]", "state flgR[40]"},
    {"<gpfM[gflag]", "state gpfM[gflag]"},
    {"<gpfP[gflag]", "state gpfP[gflag]"},
    {"<intA[coins;5]", "state intA[coins;5]"},
    {"<intS[coins;-2]", "state intS[coins;-2]"},
    {"<invM[key]", "state invM[key]"},
    {"<invP[key]", "state invP[key]"},
    {"<invR[7;key;An old key]", "state invR[7;key;An old key]"},
    // Sound.
    {"<ldSE[boom]", "sound ldSE[boom]"},
    {"<muCo[1.5]", "sound muCo[1.5]"},
    {"<muFI[2]", "sound muFI[2]"},
    {"<muFO[0.5]", "sound muFO[0.5]"},
    {"<muLd[theme]", "sound muLd[theme]"},
    {"<muLp", "sound muLp"},
    {"<muOc", "sound muOc"},
    {"<muRe", "sound muRe"},
    {"<muSt", "sound muSt"},
    {"<muVo[50]", "sound muVo[50]"},
    {"<muWS[30]", "sound muWS[30]"},
    {"<soul[rain]", "sound soul[rain]"},
    {"<soum[1]", "sound soum[1]"},
    {"<sous[rain]", "sound sous[rain]"},
    {"<souv[ping]", "sound souv[ping]"},
    {"<sovo[rain;0.5]", "sound sovo[rain;0.5]"},
    // Units, the player, the field, rooms and transfers.
    {"<cage[view]", "unit cage[view]"},
    {"<chgN[guard;thief]", "unit chgN[guard;thief]"},
    {"<chkP[mpc]", "unit chkP[mpc]"},
    {"<curN[guard]", "unit curN[guard]"},
    {"<fllr", "unit fllr"},
    {"<fltr[1;0.5;0;0.25]", "unit fltr[1;0.5;0;0.25]"},
    {"<full", "unit full"},
    {"<gate", "unit gate"},
    {"<gaug[guard;on]", "unit gaug[guard;on]"},
    {"<goal", "unit goal"},
    {"<kila", "unit kila"},
    {"<life[life+;3]", "unit life[life+;3]"},
    {"<npcM", "unit npcM"},
    {"<npcR", "unit npcR"},
    {"<phas[room1;night]", "unit phas[room1;night]"},
    {"<pkup[gem]", "unit pkup[gem]"},
    {"<plEq[1]", "unit plEq[1]"},
    {"<plMv[2;-3]", "unit plMv[2;-3]"},
    {"<plPo[guard;1]", "unit plPo[guard;1]"},
    {"<plSf[1;0]", "unit plSf[1;0]"},
    {"<plSt", "unit plSt"},
    {"<posN[guard;mpc;1]", "unit posN[guard;mpc;1]"},
    {"<prm2[guard;7]", "unit prm2[guard;7]"},
    {"<rmvN[guard]", "unit rmvN[guard]"},
    {"<room[-;show]", "unit room[-;show]"},
    {"<sftN[guard;2;-1]", "unit sftN[guard;2;-1]"},
    {"<stgB[l]", "unit stgB[l]"},
    {"<swtA[mpc;walk]", "unit swtA[mpc;walk]"},
    {"<swtD[guard;R]", "unit swtD[guard;R]"},
    {"<trD2[room2;door]", "unit trD2[room2;door]"},
    {"<trIn", "unit trIn"},
    {"<trL2[room2;door]", "unit trL2[room2;door]"},
    {"<trns[room2;door;IN]", "unit trns[room2;door;IN]"},
    {"<trR2[room2;door]", "unit trR2[room2;door]"},
    {"<trU2[room2;door]", "unit trU2[room2;door]"},
    {"<wrld[goal-invade]", "unit wrld[goal-invade]"},
    // The camera.
    {"<fcsA[1;0;loop]", "camera fcsA[1;0;loop]"},
    {"<fcsH[1]", "camera fcsH[1]"},
    {"<fcsM[0]", "camera fcsM[0]"},
    {"<fcsN[guard;1]", "camera fcsN[guard;1]"},
    {"<fcsO[10;-10;0]", "camera fcsO[10;-10;0]"},
    {"<fcsS", "camera fcsS"},
    {"<fcsV[1]", "camera fcsV[1]"},
    {"<fcsY[-20;1]", "camera fcsY[-20;1]"},
    {"<fldQ[30;2]", "camera fldQ[30;2]"},
    {"<fldS[1;2;0]", "camera fldS[1;2;0]"},
    {"<focs[1]", "camera focs[1]"},
    // Scenes, saving, credits, images and the banner.
    {"<area[cave]", "scene area[cave]"},
    {"<areS", "scene areS"},
    {"<crdG[-]", "scene crdG[-]"},
    {"<crdL[staff]", "scene crdL[staff]"},
    {"<crdt[1]", "scene crdt[1]"},
    {"<drma[opening;two]", "scene drma[opening;two]"},
    {"<ldIm[V;back;0]", "scene ldIm[V;back;0]"},
    {"<lett[off;0]", "scene lett[off;0]"},
    {"<load", "scene load"},
    {"<manu[2;page]", "scene manu[2;page]"},
    {"<ncon", "scene ncon"},
    {"<rely", "scene rely"},
    {"<sav0", "scene sav0"},
    {"<sav1", "scene sav1"},
    {"<save", "scene save"},
    {"<savN", "scene savN"},
    {"<skLT[1]", "scene skLT[1]"},
    {"<slNo[2]", "scene slNo[2]"},
    {"<slot[save;a;b]", "scene slot[save;a;b]"},
    {"<upro[default]", "scene upro[default]"},
    // The drama stage.
    {"<stiF[1;1;1;0.5]", "drama stiF[1;1;1;0.5]"},
    {"<stil[0;sky]", "drama stil[0;sky]"},
    {"<stiL[1;hill]", "drama stiL[1;hill]"},
    {"<stiM[1;-1;0]", "drama stiM[1;-1;0]"},
    {"<stiP[2;-10;5]", "drama stiP[2;-10;5]"},
    {"<stiU[bird;10;20]", "drama stiU[bird;10;20]"},
};

// The section T of `script` run for one update.
struct OneUpdate {
    // The script runs between a section header and a closing frez, so a command that succeeds
    // leaves the reader in eventFrozen and one that fails leaves it in eventError. The text goes
    // in as the file "fix", which is why the error rows expected below begin with f:fix.
    explicit OneUpdate(const std::string& script) {
        ok = rig.make({{"fix", "*[T]\n" + script + "<frez"}}) && rig.reader.loadFile("fix", true) &&
             rig.reader.startSection("T", 2, nullptr);
        // Calls and errors left from loading and starting are dropped, so what is read afterwards
        // comes from the single update below.
        rig.seam.take();
        errorClear();
        rig.update();
    }
    // The family calls of the update.
    std::vector<std::string> families() {
        std::vector<std::string> out;
        // The closing frez sets the lock level through the seam, so calls beginning with "lock"
        // are left out; rfind with position 0 matches at the start of the text and nowhere else.
        for (const std::string& call : rig.seam.take())
            if (call.rfind("lock", 0) != 0) out.push_back(call);
        return out;
    }
    vqScriptRig rig;
    bool ok = false;
};

// Every row gets a fresh rig, so no state of one command reaches the next. Comparing with a list
// of one element checks that the command arrived, that it arrived once and that its values came
// through. The row "<flgF[ 1 0;3]" expects "flgF[10;3]": blanks inside an integer are dropped.
TEST(FamilyCommands, EveryRowHandsItsValuesToTheSeam) {
    znTestHost host;
    int32_t families[familyCount] = {};
    for (const auto& [script, expected] : familyRows) {
        OneUpdate run(script);
        ASSERT_TRUE(run.ok) << script;
        EXPECT_EQ(run.families(), std::vector<std::string>{expected}) << script;
        EXPECT_EQ(run.rig.reader.state(), eventFrozen) << script;
        // The four bytes after '<' are the code: "<flgC[10;3]" gives "flgC". A negative row must
        // stop the test, because the row indexes the command table next.
        const int32_t row = scriptCommandRow(std::string(script + 1, 4).c_str());
        ASSERT_GE(row, 0) << script;
        // This counts the rows of familyRows by the family the command table gives them, 108
        // together. Adding or removing a row there, or moving a command to another family, needs
        // the numbers below changed as well.
        ++families[scriptCommandTable[row].family];
    }
    // Every row of these families but those the reader carries out itself (the faders, the flash,
    // the system requests and the HUD flag).
    EXPECT_EQ(families[familyState], 19);
    EXPECT_EQ(families[familySound], 16);
    EXPECT_EQ(families[familyUnit], 36);
    EXPECT_EQ(families[familyCamera], 11);
    EXPECT_EQ(families[familyScene], 20);
    EXPECT_EQ(families[familyDrama], 6);
}

// Each row with a parameter is run again with its first parameter spoiled. The empty call list
// shows that the values are read before the seam is called, so a bad one hands over nothing.
TEST(FamilyCommands, ABadParameterTakesTheErrorPathBeforeTheSeam) {
    znTestHost host;
    for (const auto& [script, expected] : familyRows) {
        const std::string text = script;
        const size_t open = text.find('[');
        if (open == std::string::npos) continue;
        // 63 letters: no integer, and longer than any field of 32 bytes or less.
        const size_t close = text.find_first_of(";]", open);
        // Only the text between '[' and the first ';' or ']' is replaced. In "<flgC[10;3]" open is
        // 5 and close is 8, which gives "<flgC[", 63 letters and ";3]". The number of parameters
        // stays right and the script still loads, so the failure comes when the command is run.
        const std::string bad = text.substr(0, open + 1) + std::string(63, 'x') + text.substr(close);
        OneUpdate run(bad);
        ASSERT_TRUE(run.ok) << bad;
        EXPECT_TRUE(run.families().empty()) << bad;
        EXPECT_EQ(run.rig.reader.state(), eventError) << bad;
        EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:" + text.substr(1, 4)) << bad;
    }
}

// Both sections share one rig: T checks that a false answer of the seam becomes a command error, S
// that the stop flag ends the update but not the event.
TEST(FamilyCommands, ARefusalIsACommandErrorAndStopsEndTheUpdate) {
    znTestHost host;
    vqScriptRig rig;
    ASSERT_TRUE(rig.make({{"fix", "*[T]\n<trns[a;b;c]after<frez\n*[S]\n<sav1<lump[1]typed<frez"}}));
    ASSERT_TRUE(rig.reader.loadFile("fix", true));
    rig.seam.familyAnswers["trns"] = false;
    ASSERT_TRUE(rig.reader.startSection("T", 2, nullptr));
    rig.update();
    EXPECT_EQ(rig.reader.state(), eventError);
    EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:trns");
    // A family entry sets the stop flag to end the update after the command.
    rig.seam.familyHook = [](vqScriptCommand& command, vqEventReader&) { command.stop = true; };
    ASSERT_TRUE(rig.reader.startSection("S", 4, nullptr));
    rig.update();
    // sav1 raised the stop flag, so lump and the text behind it have to wait: nothing is typed
    // yet, and eventRun shows that the event is still going. The next update continues behind sav1
    // and types the text.
    EXPECT_EQ(rig.talk.typed, "");
    EXPECT_EQ(rig.reader.state(), eventRun);
    rig.update();
    EXPECT_EQ(rig.talk.typed, "typed");
}

TEST(FamilyCommands, TheExitBlockRefusesNamesThatDoNotFit) {
    vqEventExit exit;
    EXPECT_TRUE(exit.setRoom(std::string(15, 'r').c_str()));
    // Room names of 15 bytes and labels of 31 fit, and one byte more is refused. The refused name
    // is made of 'R' where the accepted one has 'r', so even a partly copied name would fail the
    // next comparison.
    EXPECT_FALSE(exit.setRoom(std::string(16, 'R').c_str()));
    EXPECT_EQ(std::string(exit.room()), std::string(15, 'r')) << "a refused name changes nothing";
    EXPECT_TRUE(exit.setLabel(std::string(31, 'l').c_str()));
    EXPECT_FALSE(exit.setLabel(std::string(32, 'l').c_str()));
    EXPECT_TRUE(exit.setGate(""));
    EXPECT_TRUE(exit.setSecondLabel(nullptr));
    EXPECT_STREQ(exit.secondLabel(), "");
    // The code is set, and the room still holds its 15 letters, so that clear() has something to
    // undo. The cleared direction is 4, not 0.
    exit.code = vqEventExit::drama;
    exit.clear();
    EXPECT_EQ(exit.code, 0);
    EXPECT_STREQ(exit.room(), "");
    EXPECT_EQ(exit.direction, 4);
}

// ---- The real program's seam without the services.

std::vector<int32_t>* markedSlots = nullptr;
void recordMark(int32_t slot) {
    if (markedSlots) markedSlots->push_back(slot);
}

// A reader over the program's seam of its own (attached to none), with nothing of the game made.
struct BareReader {
    // Unlike OneUpdate, nothing is appended: the script has to bring its own end, be it frez or a
    // command that fails. Seam and talk are attached as null and the services keep their defaults.
    explicit BareReader(const std::string& script) {
        settings.allocate = 4096;
        reader.attach(nullptr, nullptr, vqEventServices());
        ok = scriptCatalog(catalog, {{"fix", "*[T]\n" + script}}) &&
             reader.create(settings, &catalog, false) && reader.loadFile("fix", true) &&
             reader.startSection("T", 2, nullptr);
    }
    // `updates` is an upper bound: the loop ends once the reader is in eventError, which leaves
    // that state and the recorded error for the checks.
    void run(int updates) {
        vqInput input;
        for (int i = 0; i < updates && reader.state() != eventError; ++i) reader.update(input, nullptr);
    }
    // The reader is given the address of the catalog, so the catalog is declared before it and
    // destroyed after it.
    znCatalog catalog;
    vqScriptSettings settings;
    vqEventReader reader;
    bool ok = false;
};

// intP stands last and is the command that fails, so an error row naming it shows that the waits,
// the voice, the text and the choice were all passed.
TEST(ProgramScriptSeam, WaitsEndAtOnceAndLookupsFindNothing) {
    znTestHost host;
    std::vector<int32_t> marks;
    markedSlots = &marks;
    znUiHooksDouble hooks;
    hooks.onMarkSound = recordMark;
    hooks.install();
    BareReader bare("<wtFc<wtPl<wtCr<txtV[1]<lump[0]ab<jmpS[N]\n;y\n;n\n<intP[coins]");
    ASSERT_TRUE(bare.ok);
    // wtFc, wtPl and wtCr each stop their update, so the script needs several; the limit of 12
    // keeps a wait that does not end from hanging the test.
    bare.run(12);
    EXPECT_EQ(bare.reader.state(), eventError) << "intP finds no integer";
    EXPECT_EQ(recordedError(), "EVER f:fix, s:T, t:intP");
    EXPECT_EQ(marks, (std::vector<int32_t>{seDlgTlkL, seDlgQuest})) << "the voice, then the choice";
    // The double is removed and the pointer cleared before `marks` goes out of scope; otherwise a
    // later sound mark would write to a list that is gone.
    hooks.remove();
    markedSlots = nullptr;
}

TEST(ProgramScriptSeam, ACommandNothingCarriesOutFails) {
    znTestHost host;
    // One row of each owner that this test does not make: the flags, the world, the music, the
    // field's runners, the profiles, the banner and the drama stage.
    const std::pair<const char*, const char*> cases[] = {
        {"<flgC[1;2]", "nocmd:flgC"},   {"<flgG[r01;5;on]", "nocmd:flgG"}, {"<muLp", "nocmd:muLp"},
        {"<trns[a;b;c]", "nocmd:trns"}, {"<fcsS", "nocmd:fcsS"},           {"<sav1", "nocmd:sav1"},
        {"<crdt[1]", "nocmd:crdt"},     {"<lett[off;0]", "nocmd:lett"},    {"<stiF[1;1;1;1]", "nocmd:stiF"},
        {"<area[cave]", "noarea"},
    };
    for (const auto& [command, key] : cases) {
        // A command that succeeded would let the reader go on to the closing frez and end in
        // eventFrozen, so eventError can only mean a refusal.
        BareReader bare(std::string(command) + "after<frez");
        ASSERT_TRUE(bare.ok) << command;
        errorClear();
        bare.run(2);
        EXPECT_EQ(bare.reader.state(), eventError) << command;
        // The key of the seam is expected here and not an EVER row: the first error recorded
        // stays. That is also why the record is cleared for each case.
        EXPECT_EQ(recordedError(), key) << command;
    }
    // What the seam carries out itself: the drama request ends the event for its scene.
    BareReader drama("<drma[opening;two]after<frez");
    ASSERT_TRUE(drama.ok);
    drama.run(2);
    // eventIdle and not eventFrozen: the event ended at drma, before the closing frez. What is to
    // follow is left in the exit block, with the second parameter as the second label.
    EXPECT_EQ(drama.reader.state(), eventIdle);
    EXPECT_EQ(drama.reader.exitBlock().code, vqEventExit::drama);
    EXPECT_STREQ(drama.reader.exitBlock().secondLabel(), "two");
}

TEST(ScriptStandIn, TheTestsStandInLogsWhatNothingCarriesOutAndGoesOn) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    vqScriptRig rig;
    ASSERT_TRUE(rig.make({{"fix", "*[T]\n<lump[1]<trns[a;b;c]<flgC[1;2]<flgC[3;4]typed<frez"}}));
    vqScriptStandIn standIn;
    rig.reader.attach(&standIn, &rig.talk, rig.services);
    ASSERT_TRUE(rig.reader.loadFile("fix", true));
    ASSERT_TRUE(rig.reader.startSection("T", 2, nullptr));
    rig.run(4);
    // Had trns or one of the two flgC been refused, the reader would be in eventError before it
    // came to this text.
    EXPECT_EQ(rig.talk.typed, "typed");
    logClose();
    const std::string day = host.readFile("dlog/20260115.txt");
    EXPECT_NE(day.find("script stand-in:trns"), std::string::npos);
    EXPECT_NE(day.find("script stand-in:flgC"), std::string::npos);
    EXPECT_EQ(day.find("script stand-in:flgC"), day.rfind("script stand-in:flgC")) << "each row once";
}

// ---- The sound family over the music service and the effect bank.

TEST(ScriptSound, CommandsReachTheServices) {
    using namespace soundtest;
    znTestHost host;
    std::map<std::string, std::string> files = {
        {"system/bgm.ini", bgmIni},
        {"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\n"},
        {"bgm/tune.zmmop", testTuneBytes()},
        {"se/dlg_ok.zmnoise", "n"},
    };
    znCatalog catalog;
    ASSERT_TRUE(makeCatalog(catalog, files));
    ScriptedQueue queue;
    vqBgm bgm;
    bgm.setQueue(&queue);
    ASSERT_TRUE(bgm.init(catalog));
    vqSe se(std::make_unique<RecordingUnits>());
    ASSERT_TRUE(se.init());
    ASSERT_TRUE(se.readList(catalog));
    int32_t total = 0, done = 0;
    ASSERT_TRUE(se.loadStep(total, done));

    vqScriptRig rig;
    ASSERT_TRUE(
        rig.make({{"fix", "*[T]\n<muLd[tune]<sovo[dlg_ok;0.25]<soum[1]<muLp<frez\n*[B]\n<sovo[nothing;1]"}}));
    vqProgramScriptSeam seam;
    seam.bgm = &bgm;
    seam.se = &se;
    rig.reader.attach(&seam, &rig.talk, rig.services);
    ASSERT_TRUE(rig.reader.loadFile("fix", true));
    ASSERT_TRUE(rig.reader.startSection("T", 2, nullptr));
    rig.update();
    EXPECT_EQ(rig.reader.state(), eventMusicStopLoad) << "muLd stops the update";
    // While the music loads the reader only waits; the loader and the queue are moved on by the
    // two calls after its update. The limit of 200 turns a load that does not finish into a failed
    // check below instead of a hanging test.
    for (int i = 0; i < 200 && rig.reader.state() == eventMusicStopLoad; ++i) {
        rig.update();
        pumpWhileLoading(bgm);
        queue.refill();
    }
    // The loop ends with the update that leaves the load state; one more lets the rest of the
    // section reach frez.
    rig.update();
    EXPECT_EQ(rig.reader.state(), eventFrozen);
    EXPECT_TRUE(bgm.isCurrent("tune"));
    EXPECT_TRUE(se.mute);
    EXPECT_FLOAT_EQ(se.slot(se.find("dlg_ok")).volume, 0.25f);
    ASSERT_TRUE(rig.reader.startSection("B", 2, nullptr));
    // The record is emptied first because an earlier error would stay in it. The key with the
    // effect's name is then expected instead of an EVER row.
    errorClear();
    rig.update();
    EXPECT_EQ(rig.reader.state(), eventError) << "an unknown effect";
    EXPECT_EQ(recordedError(), "inv-se:nothing");
}

} // namespace
