// The game-state commands and the jumps on flags and integers, run as scripts through the runner
// over the real seam of the program with real flag sets, integers, goods lists and achievements.
// Each case types quick text: "Y" means the jump was taken, "N" that the script ran on.
#include "engine/data/log.h"
#include "game/script/goods_list_box.h"
#include "game/script/program_seam.h"
#include "game/script/script_state.h"
#include "game/script/test_script.h"
#include "game/script/test_script_state.h"
#include "tests/support/test_host.h"
#include "ui/draw/font.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;

// The numbers here decide the results below. flag_num 64 makes 63 the last user flag, and flag 43
// is the one the skip commands look at. An integer line gives minimum, start value and maximum, so
// keys starts at 1 and stays within -5 .. 3. The bags hold 3 items and 4 pieces of equipment, less
// than the tables of 16, so a bag can fill up while there are still goods to define.
const vqFiles stateSections = {
    {"flgU", "version = 1\nflag_num = 64\nname_begin = 40\nname_num = 4\n"
             "no0040 = met\nno0041 = seen\nno0042 = told\nno0043 = skippable\n"},
    {"flgU_ext", "version = 1\nname_begin = 10\nname_num = 1\nno0010 = got_potion\n"},
    {"flgG", "version = 1\nflag_num = 32\nname_begin = 0\nname_num = 5\n"
             "no0000 = never\nno0001 = always\nno0002 = beat\nno0003 = gallery1\nno0004 = gallery2\n"},
    {"integer", "int_num = 2\nint00 = coins = 0 = 0 = 100\nint00type = hide\n"
                "int01 = keys = -5 = 1 = 3\nint01type = hide\n"},
    {"item", "table = 16\nbag = 3\nicon_rect = {0,0,16,16}\nicon_numx = 8\ntype = hide\n"},
    {"equip", "table = 16\nbag = 4\nicon_rect = {0,0,16,16}\nicon_numx = 4\ntype = listbox\n"
              "listbox = icon-text = 96 = 20\nlist_rect = {16,40,224,80}\nexplain = {16,204,304,236}\n"},
    {"achieve", "achinum = 2\nachi00 = rich = int = \"coins>=10\"\nachi01 = hello = flg = -\n"},
};

// Where RoomSeam records the bits of named rooms; while it is null nothing is recorded. It does
// not own the vector, so a test that points it at a local one sets it back to null before leaving.
std::vector<std::string>* namedBits = nullptr;

// The program's seam over the state, with a current room whose bits it keeps (bit 0 off, bit 1 on),
// and with `world` on, other rooms whose bits it records in namedBits.
class RoomSeam : public vqProgramScriptSeam {
public:
    // Bits 0 and 1 are fixed answers and do not come from the mask. The range check comes before
    // the shift, which is only defined for counts of 0 .. 31.
    bool roomBit(int32_t bit) override { return bit == 1 || (bit >= 2 && bit < 32 && (bits >> bit & 1)); }
    void setRoomBit(int32_t bit, bool on) override {
        // Writes to bits 0 and 1 are dropped, so the fixed answers of roomBit hold whatever a
        // script does. The shift is on an unsigned 1 because bit 31 is a legal argument.
        if (bit >= 2 && bit < 32) bits = on ? bits | 1u << bit : bits & ~(1u << bit);
    }
    // One entry for each call, in call order, as room, bit and sign: "r01 5+" for bit 5 of r01
    // switched on. The bit is not checked against a range, so the entry shows just what the
    // command passed on.
    void setNamedRoomBit(const char* room, int32_t bit, bool on) override {
        if (namedBits) namedBits->push_back(std::string(room) + " " + std::to_string(bit) + (on ? "+" : "-"));
    }
    // Holds bits 2 .. 31 of the current room; named rooms do not touch it.
    uint32_t bits = 0;
    // The answer of reachesWorld. It is off unless a test turns it on before its script runs, as
    // the flgG test does.
    bool world = false;

protected:
    bool reachesWorld() override { return world; }
};

// The state from its sections and a reader over it with the file "fix": section T holds the
// script, U a second one, Y types Y and Z types Z; each ends frozen.
struct StateRig {
    // Builds everything in order of need: the catalog first, then the game state read from it,
    // then the seam pointed at that state, and last the reader over all of them. It returns false
    // at the first step that fails. `more` names further files that go into the catalog and into
    // the reader as well.
    bool load(const std::string& script, const std::string& second = "", const vqFiles& more = {}) {
        // The <frez behind each script is what lets a test tell the endings apart: a script that
        // runs through ends in eventFrozen, one stopped by a command in eventError.
        vqFiles files = {{"fix", "*[T]\n<lump[1]" + script + "<frez\n*[U]\n<lump[1]" + second +
                                     "<frez\n*[Y]\nY<frez\n*[Z]\nZ<frez\n"}};
        // Added before the catalog is built, so that the loop below finds the extra files there.
        files.insert(files.end(), more.begin(), more.end());
        if (!scriptCatalog(rig.catalog, files, stateSections) || !game.load(rig.catalog)) return false;
        seam.gameState = &game.services;
        rig.reader.attach(&seam, &rig.talk, rig.services);
        if (!rig.reader.create(rig.settings, &rig.catalog, false)) return false;
        for (const auto& [name, text] : files)
            if (!rig.reader.loadFile(name.c_str(), name == "fix")) return false;
        // Cleared last, so that the log lines and the error a test compares come from its script
        // and not from the loading.
        log.lines.clear();
        errorClear();
        return true;
    }
    // Section `name` started and run for some updates.
    bool start(const char* name, int updates = 8) {
        // The rig is not rebuilt here: flags, integers, goods and typed text carry over when a
        // test starts U after T.
        if (!rig.reader.startSection(name, 2, nullptr)) return false;
        rig.run(updates);
        return true;
    }
    bool run(const std::string& script) { return load(script) && start("T"); }
    std::string typed() const { return rig.talk.typed; }
    // For an unknown name the expectation fails and 0 is returned, so the test still runs on.
    int32_t value(const char* name) {
        int32_t v = 0;
        EXPECT_TRUE(integers.get(&v, name));
        return v;
    }
    // The command failed with `key` as the first recorded error.
    bool failedWith(const std::string& key) const {
        // Both halves are needed, since some commands record an error and let the event go on; the
        // key alone would not show that the script stopped.
        return rig.reader.state() == eventError && recordedError() == key;
    }

    vqScriptRig rig;
    RoomSeam seam;
    vqTestGameState game;
    // Its parts by their own names.
    std::unique_ptr<vqFlags>& userFlags = game.userFlags;
    // These are references into `game`, which therefore has to be declared before them. userFlags
    // refers to the owning pointer itself, so it also sees a flag set that replaces the first one.
    vqFlags& globals = game.globals;
    vqIntegers& integers = game.integers;
    vqGoodsList &items = game.items, &equip = game.equip;
    vqRecordingCloud& cloud = game.cloud;
    vqAchievements& achievements = game.achievements;
    vqRecordingStateLog& log = game.log;
};

// GoogleTest builds a new fixture for each test, so no host is shared between tests.
class StateScripts : public ::testing::Test {
protected:
    znTestHost host;
};

// ---- Flags and room bits.

TEST_F(StateScripts, FlgFSetsTheFirstClearFlagOfItsRun) {
    // Digits up to 31 name room bits, so the run fills itself: 10, 11, 12, then all three are set.
    StateRig t;
    // The first three commands each stop at the first clear flag they meet. The fourth finds 10,
    // 11 and 12 set, falls out of the loop in fillRun and records the run as its error.
    ASSERT_TRUE(t.run("<flgF[10;3]<flgF[10;3]<flgF[10;3]<flgF[10;3]"));
    EXPECT_TRUE(t.userFlags->isSet(12));
    EXPECT_TRUE(t.failedWith("flgf:10,3")) << recordedError();
    // Only flag 10 has a name, from flgU_ext, so only its line shows one. The failed fourth
    // command leaves no line.
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"flgU:got_potion(10) +", "flgU:11 +", "flgU:12 +"}));
}

TEST_F(StateScripts, FlgFRefusals) {
    struct Case {
        const char* script;
        const char* error; // "" for no error
        int32_t set;       // the flag set afterwards, 0 none
    } cases[] = {
        {"<flgF[10;0]", "flgf:10,0", 0},
        {"<flgF[10;-4]", "flgf:10,-4", 0},
        {"<flgF[0;3]", "", 0},                    // 0 counts as clear: "set", which the set refuses
        {"<flgF[62;5]", "", 62},                  // 63 is the last flag
        {"<flgP[62]<flgP[63]<flgF[62;5]", "", 0}, // 64 and on count as clear and are refused
        {"<flgF[63;99999999]", "", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StateRig t;
        ASSERT_TRUE(t.run(c.script));
        // Without an error the script must have reached its <frez, even where the flag set refused
        // the number: fillRun returns true once it has tried a flag.
        if (c.error[0])
            EXPECT_TRUE(t.failedWith(c.error)) << recordedError();
        else
            EXPECT_EQ(t.rig.reader.state(), eventFrozen) << recordedError();
        // Starts at 2 because flag 1 is always on.
        for (int32_t n = 2; n < 62; ++n) EXPECT_EQ(t.userFlags->isSet(n), n == c.set) << n;
    }
}

TEST_F(StateScripts, FlagArgumentsAreRoomBitsUpTo31AndUserFlagsAbove) {
    StateRig t;
    // Numbers up to 31 go to the seam, names and larger numbers to the user flags. The seam has no
    // toggle, so flgR on bit 5 reads it first and writes the opposite. Flag 41 is set as "seen"
    // and reversed as 41, which shows that name and number reach the same flag.
    ASSERT_TRUE(
        t.run("<flgP[12]<flgP[40]<flgP[seen]<flgM[12]<flgM[40]<flgR[5]<flgR[told]<flgR[41]<flgP[31]"));
    EXPECT_EQ(t.seam.bits, 1u << 5 | 1u << 31) << "12 set then cleared, 5 reversed, 31 set";
    EXPECT_FALSE(t.userFlags->isSet(12)) << "bit 12 is the room's";
    EXPECT_FALSE(t.userFlags->isSet(40));
    EXPECT_FALSE(t.userFlags->isSet(41)) << "set by name, reversed by number";
    EXPECT_TRUE(t.userFlags->isSet(42));
    // Room bits leave no line here; the commands on 12, 5 and 31 went to the seam instead.
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"flgU:met(40) +", "flgU:seen(41) +", "flgU:met(40) -",
                                                     "flgU: rev 42 +", "flgU: rev 41 -"}));
    EXPECT_EQ(t.rig.reader.state(), eventFrozen);
}

TEST_F(StateScripts, AFlagThatNamesNothingIsAnError) {
    for (const char* code : {"flgP", "flgM", "flgR"}) {
        SCOPED_TRACE(code);
        StateRig t;
        ASSERT_TRUE(t.run(std::string("<") + code + "[nobody]N"));
        EXPECT_EQ(t.rig.reader.state(), eventError);
        EXPECT_EQ(t.typed(), "");
        // flgP records its own key before it returns false, and the first error is the one kept.
        // flgM and flgR record nothing themselves, so the general error with file, section and
        // command shows.
        EXPECT_EQ(recordedError(),
                  std::string(code) == "flgP" ? "invf:nobody" : std::string("EVER f:fix, s:T, t:") + code);
    }
}

TEST_F(StateScripts, FlgCClearsARunAndFlgIEverything) {
    StateRig t;
    // In T, flgC[41;2] clears 41 .. 41 + 2 - 1 = 42 and leaves 40 and 50. In U the huge run is cut
    // to 2 .. 63, and counts of 0 and -1 return before any flag is touched.
    ASSERT_TRUE(t.load("<flgP[met]<flgP[seen]<flgP[told]<flgP[50]<flgC[41;2]N",
                       "<flgC[0;99999999]<flgP[met]<flgC[40;0]<flgC[40;-1]Y<flgI"));
    ASSERT_TRUE(t.start("T"));
    EXPECT_TRUE(t.userFlags->isSet(40) && t.userFlags->isSet(50));
    EXPECT_FALSE(t.userFlags->isSet(41) || t.userFlags->isSet(42)) << "41 and 42 cleared";
    ASSERT_TRUE(t.start("U"));
    EXPECT_EQ(t.typed(), "NY");
    EXPECT_EQ(t.rig.reader.state(), eventFrozen);
    for (int32_t n = 2; n < 64; ++n) EXPECT_FALSE(t.userFlags->isSet(n)) << n;
    // Flag 1 survives both the run from 0, which is cut to start at 2, and flgI.
    EXPECT_TRUE(t.userFlags->isSet(1));
    EXPECT_EQ(t.log.lines.back(), "flgU:clear");
}

TEST_F(StateScripts, GlobalFlagsByNameOrNumber) {
    StateRig t;
    // Global flags take a name or a number: beat is flag 2, while 3 is set and cleared by number.
    // The unknown name sits before the jump, so reaching Y proves that the event went on.
    ASSERT_TRUE(t.run("<gpfP[beat]<gpfP[3]<gpfM[3]<gpfP[nothing]<jmpG[beat;Y]N"));
    EXPECT_EQ(t.typed(), "Y");
    EXPECT_TRUE(t.globals.isSet(2));
    EXPECT_FALSE(t.globals.isSet(3));
    EXPECT_EQ(recordedError(), "inv flg name:nothing") << "an unknown name does not stop the event";
    EXPECT_EQ(t.rig.reader.state(), eventFrozen);
}

// ---- The jumps on flags and integers.

TEST_F(StateScripts, JumpsOnFlags) {
    // The less obvious rows: jmpC needs the whole run set, so met and seen for a count of 2; a
    // count of 0 does not jump but -1 does. flgO sets a clear flag and runs on, and jumps once the
    // flag is set. gpfC sets one clear flag of its run per call and jumps when none is left, which
    // with gallery1 and gallery2 is the third call. An unknown gpfC name jumps at once.
    struct Case {
        const char* script;
        const char* typed;
    } cases[] = {
        {"<jmpF[met;Y]N", "N"},
        {"<flgP[met]<jmpF[met;Y]N", "Y"},
        {"<flgP[met]<jmpF[40;Y]N", "Y"},
        {"<jmpF[1;Y]N", "Y"}, // flag 1 is always on
        {"<jmpF[0;Y]N", "N"}, // a room bit: bit 0 is always off
        {"<flgP[7]<jmpF[7;Y]N", "Y"},
        {"<flgP[met]<jmpC[met;2;Y]N", "N"},
        {"<flgP[met]<flgP[seen]<jmpC[met;2;Y]N", "Y"},
        {"<jmpC[met;0;Y]N", "N"},
        {"<jmpC[met;-1;Y]N", "Y"},
        {"<flgP[63]<jmpC[63;2;Y]N", "N"}, // flag 64 is beyond the set
        {"<flgO[told;Y]N<flgO[told;Z]", "NZ"},
        {"<flgO[9;Y]<jmpF[9;Z]N", "Z"}, // a room bit
        {"<jmpG[beat;Y]N", "N"},
        {"<gpfP[beat]<jmpG[2;Y]N", "Y"},
        {"<gpfC[gallery1;2;Y]<gpfC[gallery1;2;Y]N<gpfC[gallery1;2;Z]", "NZ"},
        {"<gpfC[nothing;2;Y]N", "Y"},
    };
    // A new rig for each row, so flags set by one row cannot decide the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StateRig t;
        ASSERT_TRUE(t.run(c.script));
        EXPECT_EQ(t.typed(), c.typed);
        EXPECT_EQ(t.rig.reader.state(), eventFrozen);
    }
}

TEST_F(StateScripts, GpfCPoursTheGlobalFlagsOfItsRun) {
    StateRig t;
    ASSERT_TRUE(t.run("<gpfC[gallery1;2;Y]<gpfC[gallery1;2;Y]N"));
    EXPECT_TRUE(t.globals.isSet(3) && t.globals.isSet(4));
    // Both lines carry the name the run starts at, although the second call set gallery2.
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"flgG:pour gallery1", "flgG:pour gallery1"}));
}

TEST_F(StateScripts, TheSkipNeedsFlag43) {
    StateRig t;
    // skpS copies the global flag into user flag 43. In T beat is still clear, so the skip is
    // armed but not allowed; U sets beat first.
    ASSERT_TRUE(t.load("<skip[Y]<skpS[beat]N", "<gpfP[beat]<skpS[beat]<skip[Z]N"));
    ASSERT_TRUE(t.start("T"));
    EXPECT_EQ(t.rig.reader.skipState(), skipArmed);
    EXPECT_FALSE(t.userFlags->isSet(43)) << "the global flag is clear";
    ASSERT_TRUE(t.start("U"));
    EXPECT_TRUE(t.userFlags->isSet(43));
    EXPECT_EQ(t.rig.reader.skipState(), skipArmedAllowed);
    t.rig.press(buttonMenu);
    t.rig.run(4);
    // One N from each section run through, then Z from the menu button, which jumps to the section
    // armed in U although the script is already frozen.
    EXPECT_EQ(t.typed(), "NNZ");
}

TEST_F(StateScripts, IntegersAndTheirJumps) {
    StateRig t;
    ASSERT_TRUE(t.run("<intA[coins;5]<numP<intS[keys;7]<intA[keys;-9999999]<jmpI[coins;>=;5;Y]N"));
    EXPECT_EQ(t.typed(), "5Y");
    EXPECT_EQ(t.value("coins"), 5);
    EXPECT_EQ(t.value("keys"), -5) << "7 clamped to 3, then the sum clamped to -5";
    // runStateCommand stores the amount as the script gives it, before the integer clamps the sum.
    EXPECT_EQ(t.rig.reader.lastAddedAmount(), -9999999);

    // Each row starts from the section's values, coins 0 and keys 1.
    struct Case {
        const char* script;
        const char* typed;
    } cases[] = {
        {"<jmpI[coins;<;1;Y]N", "Y"},  {"<jmpI[coins;>;0;Y]N", "N"},
        {"<jmpI[coins;<=;0;Y]N", "Y"}, {"<jmpI[coins;==;0;Y]N", "Y"},
        {"<jmpI[keys;==;1;Y]N", "Y"},  {"<intS[coins;500]<jmpI[coins;==;100;Y]N", "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StateRig u;
        ASSERT_TRUE(u.run(c.script));
        EXPECT_EQ(u.typed(), c.typed);
    }
}

TEST_F(StateScripts, IntegerErrors) {
    // An unknown integer names itself in the error. A single = is no comparison, so jmpI fails
    // without a key of its own and the general error shows.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"<intA[gold;5]N", "int-nf:gold"},     {"<intS[gold;5]N", "int-nf:gold"},
        {"<jmpI[gold;>;1;Y]N", "int-nf:gold"}, {"<jmpI[coins;=;0;Y]N", "EVER f:fix, s:T, t:jmpI"},
        {"<shwI[gold]N", "int-nf:gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StateRig t;
        ASSERT_TRUE(t.run(c.script));
        EXPECT_TRUE(t.failedWith(c.error)) << recordedError();
        EXPECT_EQ(t.typed(), "");
    }
    StateRig t;
    ASSERT_TRUE(t.run("<intA[gold;9]"));
    EXPECT_EQ(t.rig.reader.lastAddedAmount(), 9) << "kept before the lookup";
}

TEST_F(StateScripts, ShwIShowsTheNumberViewOfAnyIntegerName) {
    StateRig t;
    // In U the last view shown is of coins, yet hidI[keys] takes it away: the name given to hidI
    // need not match.
    ASSERT_TRUE(t.load("<shwI[keys]", "<shwI[coins]<hidI[keys]"));
    ASSERT_TRUE(t.start("T"));
    EXPECT_NE(t.rig.reader.talkFlags() & talkNumberView, 0);
    ASSERT_TRUE(t.start("U"));
    EXPECT_EQ(t.rig.reader.talkFlags() & talkNumberView, 0);
}

// ---- Goods.

TEST_F(StateScripts, GoodsAreDefinedAddedShownAndRemoved) {
    // equS is used without an equP before it and still leaves the sword held, with its counters 2
    // and -3. The potion's icon is found from its id: 3 in a row of 8 is column 3 of row 0, so x
    // runs from 3 * 16 = 48 to 64 and y from 0 to 16.
    StateRig t;
    ASSERT_TRUE(t.load("<invR[3;potion;A red potion]<invP[potion]<invP[potion]<invS[potion]<namI[potion]>"
                       "<equR[5;sword;A fine sword]<equS[sword;2;-3]<namI[sword]",
                       "<invM[potion]<invS[none]"));
    // More updates than the default, as the two texts take longer to type.
    ASSERT_TRUE(t.start("T", 20));
    EXPECT_EQ(t.typed(), "A red potion\nA fine sword");
    EXPECT_EQ(t.items.heldCount(), 1) << "added once";
    // Icons of id 3 in a row of 8, and of 5 in a row of 4.
    EXPECT_TRUE(t.rig.talk.called("caption 48 0 64 16"));
    ASSERT_TRUE(t.start("U"));
    EXPECT_EQ(t.rig.reader.state(), eventFrozen);
    EXPECT_EQ(t.items.heldCount(), 0);
    ASSERT_EQ(t.equip.heldCount(), 1);
    EXPECT_EQ(t.equip.slots[0].goods->id, 5);
    EXPECT_EQ(t.equip.slots[0].first, 2);
    EXPECT_EQ(t.equip.slots[0].second, -3);
    EXPECT_TRUE(t.rig.talk.called("caption hide"));
    // invS[none] is the way to hide the icon and not a lookup of goods called none, so it records
    // nothing.
    EXPECT_FALSE(errorRecorded());
}

TEST_F(StateScripts, GoodsFailuresDoNotStopTheEvent) {
    StateRig t;
    // Id 16 is just past the table's 0 .. 15. The four goods after it are defined, but the bag
    // holds 3, so d finds no place.
    ASSERT_TRUE(t.run("<invP[nothing]<invR[16;big;Too big]<invR[1;a;A]<invR[2;b;B]<invR[4;c;C]<invR[5;d;D]"
                      "<invP[a]<invP[b]<invP[c]<invP[d]<equM[nothing]<equS[nothing;1;1]N"));
    EXPECT_EQ(t.typed(), "N");
    EXPECT_EQ(t.items.heldCount(), 3);
    // Several commands fail here; the first one's key is kept.
    EXPECT_EQ(recordedError(), "invgds:nothing");
    EXPECT_EQ(t.rig.reader.state(), eventFrozen);
}

TEST_F(StateScripts, InvSAndNamIOfUnknownGoodsAreErrors) {
    for (const char* code : {"invS", "namI"}) {
        StateRig t;
        // Unlike invP, these two need the goods they name to go on, so an unknown name stops the
        // script before N.
        ASSERT_TRUE(t.run(std::string("<") + code + "[nothing]N"));
        EXPECT_TRUE(t.failedWith(std::string(code) + ":nothing")) << recordedError();
    }
}

// ---- Achievements.

TEST_F(StateScripts, AchievementsUnlockOnceByCounterOrByName) {
    StateRig t;
    // T leaves coins at 9, one short of the rule coins>=10. The 1 added in U meets it, just before
    // achi unlocks the same achievement by name.
    ASSERT_TRUE(t.load("<intA[coins;9]<achi[hello]<achi[hello]<achi[nobody]N", "<intA[coins;1]<achi[rich]N"));
    ASSERT_TRUE(t.start("T"));
    EXPECT_EQ(t.typed(), "N");
    EXPECT_EQ(recordedError(), "achon:x");
    // The unlocks reach the cloud in update, and the two achi[hello] give a single call.
    t.achievements.update();
    EXPECT_EQ(t.cloud.calls, (std::vector<std::string>{"setOn hello"}));
    ASSERT_TRUE(t.start("U", 1));
    t.achievements.update();
    t.achievements.update();
    EXPECT_EQ(t.cloud.calls, (std::vector<std::string>{"setOn hello", "setOn rich"}))
        << "achi of an int achievement before its update: one report";
}

TEST_F(StateScripts, WithoutTheStateTheCommandsFail) {
    // A state without services: scriptStateServes is false for the commands below, so
    // runStateCommand returns false before it touches any of them.
    vqScriptGameState none;
    for (const char* command : {"<flgP[met]", "<intA[coins;1]", "<invP[key]", "<achi[rich]"}) {
        vqScriptRig bare;
        ASSERT_TRUE(bare.make({{"fix", std::string("*[T]\n<lump[1]") + command + "N<frez"}}));
        ASSERT_TRUE(bare.reader.loadFile("fix", true));
        RoomSeam seam;
        seam.gameState = &none;
        bare.reader.attach(&seam, &bare.talk, bare.services);
        ASSERT_TRUE(bare.reader.startSection("T", 2, nullptr));
        // Cleared after loading and starting, so that the error compared below is the command's.
        errorClear();
        bare.run(2);
        EXPECT_EQ(bare.talk.typed, "") << command;
        // The four characters after the < are the command's code.
        EXPECT_EQ(recordedError(), "nocmd:" + std::string(command + 1, 4)) << command;
    }
}

TEST_F(StateScripts, FlgGSetsOnlyWithOnAndTheEventGoesOn) {
    std::vector<std::string> bits;
    namedBits = &bits;
    StateRig t;
    // The seam has to reach the world before the script starts. Only the exact text "on" switches
    // a bit on, so "On" switches bit 6 off.
    t.seam.world = true;
    // Whatever the world makes of the room or the bit, flgG's result is not used.
    ASSERT_TRUE(t.run("<flgG[r01;5;on]<flgG[r01;5;off]<flgG[r01;6;On]<flgG[nowhere;40;on]N"));
    EXPECT_EQ(t.typed(), "N");
    EXPECT_EQ(bits, (std::vector<std::string>{"r01 5+", "r01 5-", "r01 6-", "nowhere 40+"}));
    EXPECT_EQ(t.seam.bits, 0u) << "the current room's bits stay";
    // `bits` ends with this test, so the pointer must not outlast it.
    namedBits = nullptr;
}

// ---- The goods listbox.

class GoodsListBox : public StateScripts {
protected:
    // Fills the four equip slots with one case each: sword and shield are defined and have a text
    // in a section named after them with -exp, slot 2 holds goods without name and text, and slot
    // 3 stays empty.
    void SetUp() override {
        ASSERT_TRUE(t.load("", "", {{"ex", "*[sword-exp]\nSharp.<frez\n*[shield-exp]\nRound.<frez\n"}}));
        ASSERT_TRUE(t.equip.define(1, "sword", "Sword"));
        ASSERT_TRUE(t.equip.define(2, "shield", "Shield"));
        t.equip.table[3].id = 3; // read back from a record, never defined
        ASSERT_TRUE(t.equip.addById(1));
        ASSERT_TRUE(t.equip.addById(2));
        t.equip.slots[2].goods = &t.equip.table[3];
        font.columnPad = 2;
        font.framePadX = 6;
        ASSERT_TRUE(box.create(t.equip, font, &cursor));
        EXPECT_FALSE(cursor.visible) << "made, not yet shown";
        box.resetCursor();
        t.rig.talk.take();
    }
    // Past the input delay of a fresh list.
    void wait() {
        // One update more than the delay. No button is pressed, so the cursor stays where it was.
        for (int i = 0; i < gListSettings.preDelay + 1; ++i) box.update(vqInput(), t.rig.reader);
    }
    // One update of the list with `button` pressed, then the explanation typed out.
    void press(uint32_t button) {
        vqInput input;
        input.pressed = button;
        // The list only starts the explanation; the reader has to run afterwards for the text to
        // appear. The button counts for this one update.
        box.update(input, t.rig.reader);
        t.rig.run(40);
    }

    StateRig t;
    vqFont font;
    vqListCursor cursor;
    // Declared last and so destroyed first, before the list, font and cursor it was created with.
    vqGoodsListBox box;
};

TEST_F(GoodsListBox, CellsFitTheListWidth) {
    // Width 208, pitch 96 + 4: two cells a row, 20 high, from the padding x.
    const vqSelectList& list = box.selection();
    // One cell for each slot of the bag, filled or not.
    ASSERT_EQ(list.count, 4);
    const std::vector<float> expected[] = {
        {2, 0, 98, 20}, {102, 0, 198, 20}, {2, 20, 98, 40}, {102, 20, 198, 40}};
    for (int32_t i = 0; i < 4; ++i) {
        // Positions count from the list's own corner; the 16 and 40 of list_rect are not in them.
        const znRectF r = list.items[i].rect();
        EXPECT_EQ(std::vector<float>({r.left, r.top, r.right, r.bottom}), expected[i]) << i;
        // Empty and undefined slots can be selected too, which the cursor test relies on.
        EXPECT_EQ(list.items[i].state, vqSelectItem::enabled);
    }
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(list.inputDelay, gListSettings.preDelay);
}

TEST_F(GoodsListBox, MovingTheCursorExplainsTheGoods) {
    wait();
    EXPECT_EQ(t.rig.reader.state(), eventIdle) << "no move, no explanation";
    // With two cells a row the four presses go from slot 0 to 1, then 3, 2 and back to 0, so every
    // kind of slot is visited once.
    press(buttonRight);
    EXPECT_EQ(box.selection().cursor, 1);
    EXPECT_EQ(t.rig.talk.page(), "Round.");
    EXPECT_STREQ(t.rig.reader.currentSection(), "shield-exp");
    EXPECT_EQ(t.rig.reader.runningPriority(), 1);
    // The explain rectangle starts at 16, and the frame padding of 6 makes 22.
    EXPECT_TRUE(t.rig.talk.called("text at 22 204")) << "explanation left + frame padding, top";
    EXPECT_TRUE(t.equip.explanationShown);

    t.rig.talk.take();
    press(buttonDown);
    EXPECT_EQ(box.selection().cursor, 3) << "an empty slot";
    EXPECT_EQ(t.rig.talk.page(), "");
    EXPECT_TRUE(t.rig.talk.called("text reset")) << "the talk window closed";
    press(buttonLeft);
    EXPECT_EQ(box.selection().cursor, 2);
    EXPECT_EQ(t.rig.talk.page(), "") << "undefined goods have no explanation";
    press(buttonUp);
    EXPECT_EQ(t.rig.talk.page(), "Sharp.");
}

TEST_F(GoodsListBox, TheScrollFollowsTheCursorBySteps) {
    // A list 10 high: a 20-high cell never fits, so its bottom edge is kept at the list's.
    t.equip.listRect = {16, 40, 224, 50};
    // The cursor's cell spans 0 .. 20 and reaches below the view, so its bottom is aligned: 20 -
    // 10 = 10.
    box.layout();
    EXPECT_EQ(box.selection().scrollY, 10) << "at once";
    wait();
    vqInput down;
    down.pressed = buttonDown;
    // Slot 2 is in the second row, whose bottom is at 40, so the goal is 40 - 10 = 30. One update
    // gets from 10 to 16 to 22.
    box.update(down, t.rig.reader);
    EXPECT_EQ(box.selection().cursor, 2);
    EXPECT_EQ(box.selection().scrollY, 22) << "two steps of 6 toward 30";
    // Two more steps of 6 would reach 34, so the scroll stops at its goal.
    box.update(vqInput(), t.rig.reader);
    EXPECT_EQ(box.selection().scrollY, 30);
    // From a scroll of 30 the first cell lies above the view, so this time its top is aligned,
    // giving 0 and not the 10 seen at the start.
    box.resetCursor();
    box.layout();
    EXPECT_EQ(box.selection().scrollY, 0) << "at once, the cell's top at the list's from below";
}

} // namespace
