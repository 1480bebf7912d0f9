// The sound-effect bank over units that record what is done with them.
#include "game/sound/se_bank.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace soundtest;

std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    // Without a carriage return find gives npos, and substr then keeps the whole line.
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) out.push_back(l.substr(0, l.find('\r')));
    return out;
}

// Gives each test an initialised bank over recording units and a fake clock. The bank is declared
// last and so destroyed first, while the host and catalog that it uses still exist.
class SeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logOpen());
        ASSERT_TRUE(errorInit());
        auto recording = std::make_unique<RecordingUnits>();
        // Taken before the move, because the bank owns the units afterwards; this pointer only
        // looks at them.
        units = recording.get();
        units->clock = &host.clock;
        se = std::make_unique<vqSe>(std::move(recording));
        ASSERT_TRUE(se->init());
    }
    // The catalog of these files, the list read from it.
    bool list(const std::map<std::string, std::string>& files) {
        return makeCatalog(catalog, files) && se->readList(catalog);
    }
    // loadStep until every entry is in; false at the first failure.
    bool loadAll(int32_t* calls = nullptr) {
        int32_t total = 0, done = 0, n = 0;
        // Empty slices cannot hang the test: the count ends the loop at 1000 calls, and the check
        // on done then fails.
        do {
            if (!se->loadStep(total, done)) return false;
            ++n;
        } while (done < total && n < 1000);
        if (calls) *calls = n;
        return total == 107 && done == 107;
    }
    // A keyed list with the two sounds the tests mark and a few more.
    void standard() {
        // Built-in sounds end up in slots 30 (noise) and 100 (Ogg). blk_dmg has a file but type
        // none, and chime, both and broken are absent from the list, so they can come in only
        // through loadExtra.
        ASSERT_TRUE(list({{"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = ogg\nblk_dmg = none\n"},
                          {"se/dlg_ok.zmnoise", "n"},
                          {"se/stream.ogg", "o"},
                          {"se/blk_dmg.zmnoise", "n"},
                          {"se/chime.zmnoise", "n"},
                          {"se/both.ogg", "o"},
                          {"se/both.zmnoise", "n"},
                          {"se/broken.zmnoise", "bad"}}));
        ASSERT_TRUE(loadAll()) << recorded();
        // The recording starts afresh, so tests see just the calls they cause.
        units->calls.clear();
        units->loads.clear();
    }
    std::vector<std::string> update() {
        // Cleared first, so the result holds the calls of this one update.
        units->calls.clear();
        se->update();
        return units->calls;
    }
    using Calls = std::vector<std::string>;

    znTestHost host;
    RecordingUnits* units = nullptr;
    znCatalog catalog;
    std::unique_ptr<vqSe> se;
};

TEST_F(SeTest, AKeyedListLoadsWhatItNames) {
    ASSERT_TRUE(list({{"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = ogg\nblk_dmg = none\n"},
                      {"se/dlg_ok.zmnoise", "n"},
                      {"se/stream.ogg", "o"},
                      {"se/blk_dmg.zmnoise", "n"}}));
    ASSERT_TRUE(loadAll()) << recorded();
    // Loading follows the slot numbers, so the noise of slot 30 comes before the Ogg file of slot
    // 100 wherever they stand in the list.
    EXPECT_EQ(units->loads, (std::vector<int32_t>{soundNoise, soundOgg}));
    EXPECT_EQ(se->find("dlg_ok"), 30);
    EXPECT_EQ(se->find("stream"), 100);
    EXPECT_STREQ(se->slot(30).unit->name(), "dlg_ok");
    // Has to come before the lookup of blk_dmg, which records an error itself.
    EXPECT_FALSE(errorRecorded());
    EXPECT_EQ(se->find("blk_dmg"), -1) << "type none loads nothing";
    EXPECT_EQ(recorded(), "inv-se:blk_dmg");
}

TEST_F(SeTest, TheListNeedsItsSectionAndMode) {
    EXPECT_FALSE(list({{"se/dlg_ok.zmnoise", "n"}}));
    EXPECT_EQ(recorded(), "no se.ini");
    // Clears the first message, so that the second case is judged by its own.
    errorInit();
    znCatalog other;
    ASSERT_TRUE(makeCatalog(other, {{"system/se.ini", "dlg_ok = zmn\n"}}));
    EXPECT_FALSE(se->readList(other));
    EXPECT_EQ(recorded(), "se.ini(csv_mode)");
}

// The linear fixture names all 107 sounds in the table's order.
TEST_F(SeTest, TheLinearFixtureOfAllRowsLoads) {
    // Opened as binary so that the line ends arrive unchanged; a carriage return is cut off below.
    // If the file cannot be read, the row count of 107 fails.
    std::ifstream in(testSourceDir() + "/game/sound/fixtures/se_linear.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::string> files = {{"system/se.ini", text.str()}};
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    // Only the stream moves past this line. The copy put into the catalog above was taken whole
    // and still has its csv_mode.
    std::getline(text, line); // csv_mode
    while (std::getline(text, line)) {
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        // For "dlg_ok = zmn" and a carriage return, eq is 6 and the return is at 12, so three
        // characters are taken from position 9. Without a return the length is huge and substr
        // stops at the end of the line.
        rows.emplace_back(line.substr(0, eq), line.substr(eq + 3, line.find('\r') - eq - 3));
    }
    ASSERT_EQ(rows.size(), 107u);
    size_t sounds = 0;
    for (const auto& [name, type] : rows) {
        if (type == "none") continue;
        // One file for each row that names a sound, in the format its type asks for; the number of
        // loads must match this count.
        files["se/" + name + (type == "ogg" ? ".ogg" : ".zmnoise")] = "x";
        ++sounds;
    }
    ASSERT_TRUE(list(files));
    ASSERT_TRUE(loadAll()) << recorded();
    EXPECT_EQ(units->loads.size(), sounds);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(seNameTable[i].name, rows[i].first.c_str());
        EXPECT_EQ(seNameTable[i].slot, static_cast<int32_t>(i));
        if (rows[i].second != "none") {
            // A hit at the row's own index shows that the sound went into the right slot, not
            // merely that it was loaded.
            EXPECT_EQ(se->find(rows[i].first.c_str()), static_cast<int32_t>(i));
        }
    }
}

// The slots the menus, the dialogs and the talk mark by name are the numbers the sound list gives
// those sounds.
TEST(SeSlots, TheNamedSlotsAreTheListsNumbers) {
    // The numbers are written out on purpose: comparing the enum with the table alone would still
    // pass if both were shifted together.
    const struct {
        int32_t named, number;
        const char* sound;
    } slots[] = {{seAirstep, 0, "airstep"}, {seDlgCancel, 24, "dlg_cancel"}, {seDlgError, 27, "dlg_error"},
                 {seDlgNod, 29, "dlg_nod"}, {seDlgOk, 30, "dlg_ok"},         {seDlgPi0, 31, "dlg_pi0"},
                 {seDlgPi1, 32, "dlg_pi1"}, {seDlgSelect, 35, "dlg_select"}, {seObtnLife, 87, "obtn_life"},
                 {seWingM, 106, "wing_m"}};
    for (const auto& s : slots) {
        EXPECT_EQ(s.named, s.number) << s.sound;
        EXPECT_STREQ(seNameTable[s.named].name, s.sound);
    }
    EXPECT_EQ(seBuiltinCount, 107);
}

TEST_F(SeTest, LinearRowsThatNameAnotherSoundFail) {
    struct Case {
        const char* list;
        // Entry n is compared with row n + 1. In the first list entry 5 meets blk_land in row 6;
        // in the second, entry 3 finds no row 4; in the third the name is right but the value is
        // absent.
        const char* error;
    } cases[] = {
        {"csv_mode = linear\nairstep = none\nappear = none\narms_beam = none\nbbl_dead = none\n"
         "blk_dead = none\nblk_land = zmn\n",
         "se005:blk_land!=blk_dmg"},
        {"csv_mode = linear\nairstep = none\nappear = none\narms_beam = none\n", "se003:!=bbl_dead"},
        {"csv_mode = linear\nairstep\n", "se000:airstep!=airstep"},
    };
    for (const Case& c : cases) {
        errorInit();
        znCatalog other;
        ASSERT_TRUE(makeCatalog(other, {{"system/se.ini", c.list}}));
        // Succeeds although the rows are wrong, since readList checks only the section and its
        // mode. It also puts the load position back to 0, so one bank can serve all the cases.
        ASSERT_TRUE(se->readList(other));
        int32_t total = 0, done = 0, n = 0;
        bool ok = true;
        do {
            // The rows are compared here, one entry at a time, and the limit of 200 keeps a list
            // that never fails from looping on.
            ok = se->loadStep(total, done);
        } while (ok && done < total && ++n < 200);
        EXPECT_FALSE(ok) << c.error;
        EXPECT_EQ(recorded(), c.error);
    }
}

TEST_F(SeTest, ABuiltInSoundThatCannotLoadFailsLoading) {
    struct Case {
        const char* list;
        std::map<std::string, std::string> files;
        // The cases are no file at all, a file in the other format only, and a file whose content
        // the units refuse. The format comes from the list, so the noise file does not stand in
        // for the Ogg one.
        const char* error;
    } cases[] = {
        {"csv_mode = keyed\ndlg_ok = zmn\n", {}, "dlg_ok.zmnoise"},
        {"csv_mode = keyed\nstream = ogg\n", {{"se/stream.zmnoise", "n"}}, "stream.ogg"},
        {"csv_mode = keyed\ndlg_ok = zmn\n", {{"se/dlg_ok.zmnoise", "bad"}}, "dlg_ok.zmnoise"},
    };
    for (Case& c : cases) {
        errorInit();
        znCatalog other;
        c.files["system/se.ini"] = c.list;
        ASSERT_TRUE(makeCatalog(other, c.files));
        ASSERT_TRUE(se->readList(other));
        int32_t total = 0, done = 0;
        // One call is enough: the entries before slot 30 or 100 have no type, load nothing and do
        // not use up the slice.
        EXPECT_FALSE(se->loadStep(total, done));
        EXPECT_EQ(recorded(), c.error);
    }
}

// Each load takes 40 ms of the fake clock: a slice of 0.1 s takes three.
TEST_F(SeTest, LoadingGoesInSlicesOfATenthOfASecond) {
    std::map<std::string, std::string> files;
    std::string keyed = "csv_mode = keyed\n";
    for (const vqSeName& e : seNameTable) {
        keyed += std::string(e.name) + " = zmn\n";
        files["se/" + std::string(e.name) + ".zmnoise"] = "n";
    }
    files["system/se.ini"] = keyed;
    ASSERT_TRUE(list(files));
    // In 100 ns units, so 40 ms. Two loads make 800000 ticks, below the limit of 1000000, and the
    // third makes 1200000.
    units->loadTicks = 400000;
    int32_t total = 0, done = 0;
    ASSERT_TRUE(se->loadStep(total, done));
    EXPECT_EQ(total, 107);
    EXPECT_EQ(done, 3);
    int32_t calls = 0;
    ASSERT_TRUE(loadAll(&calls));
    // 104 is 34 times 3 plus 2, which gives 35 calls. With the first call there are 36 log lines,
    // and the last slice starts at 3 + 102 = 105.
    EXPECT_EQ(calls, 35) << "104 more in slices of three, the last of two";
    const std::vector<std::string> lines = linesWith(host.debugLines, "ldv[");
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0], "ldv[0+3]");
    EXPECT_EQ(lines[1], "ldv[3+3]");
    EXPECT_EQ(lines.back(), "ldv[105+2]");
}

// The edge cases of marking: once per update, loops, stops, mute, volumes.
TEST_F(SeTest, MarksAreCarriedOutOnceAtTheUpdate) {
    standard();
    EXPECT_TRUE(se->playIndex(30));
    // The mark is a state and not a counter, so the second request changes nothing.
    EXPECT_TRUE(se->playIndex(30));
    EXPECT_EQ(update(), Calls{"play:dlg_ok"}) << "marked twice, played once";
    EXPECT_EQ(se->slot(30).state, vqSe::slotIdle);
    EXPECT_EQ(update(), Calls{});

    EXPECT_TRUE(se->loop("stream"));
    EXPECT_EQ(update(), Calls{"loop:stream"});
    EXPECT_EQ(se->slot(100).state, vqSe::slotLooping);
    // Asking again each frame is harmless: the loop is not restarted and the units get no call.
    EXPECT_TRUE(se->loop("stream"));
    EXPECT_EQ(se->slot(100).state, vqSe::slotLooping) << "a looping sound stays as it is";
    EXPECT_EQ(update(), Calls{});
    EXPECT_TRUE(se->stopLoop("stream"));
    EXPECT_EQ(update(), Calls{"stop:stream"});
    EXPECT_EQ(se->slot(100).state, vqSe::slotIdle);

    EXPECT_TRUE(se->loop("stream"));
    // No update has run since the loop call, so the units hear of neither the start nor the stop.
    EXPECT_TRUE(se->stopLoop("stream"));
    EXPECT_EQ(se->slot(100).state, vqSe::slotIdle) << "the start is cancelled";
    EXPECT_EQ(update(), Calls{});

    // Written straight into the slot, since none of the bank's named calls sets this mark.
    se->slotAt(100).state = vqSe::slotEndLoop;
    EXPECT_EQ(update(), Calls{"end:stream"});

    EXPECT_TRUE(se->playIndex(0)) << "a slot without a sound";
    EXPECT_EQ(update(), Calls{});
    EXPECT_EQ(se->slot(0).state, vqSe::slotIdle);
    // 171 is one past the last slot, and -1 is what find gives for an unknown name.
    EXPECT_FALSE(se->playIndex(171));
    EXPECT_FALSE(se->playIndex(-1));
    EXPECT_FALSE(se->play("nothing"));
    EXPECT_EQ(recorded(), "inv-se:nothing");
}

TEST_F(SeTest, MuteStartsNothing) {
    standard();
    se->mute = true;
    EXPECT_TRUE(se->play("dlg_ok"));
    EXPECT_TRUE(se->loop("stream"));
    EXPECT_EQ(update(), Calls{});
    EXPECT_EQ(se->slot(30).state, vqSe::slotIdle);
    // Other than a single play, a muted loop remains in its state, so that a later stopLoop still
    // has something to end.
    EXPECT_EQ(se->slot(100).state, vqSe::slotLooping) << "looping, without sound";
}

TEST_F(SeTest, VolumesGoToTheUnitAtTheUpdateAndBackWithTheRestart) {
    standard();
    EXPECT_TRUE(se->setVolume("dlg_ok", 0.5f));
    EXPECT_EQ(update(), Calls{"vol:dlg_ok=0.50"});
    EXPECT_EQ(update(), Calls{}) << "given once";
    EXPECT_FALSE(se->setVolume("nothing", 0.5f));
    units->calls.clear();
    se->resetVolumes();
    // The call comes from resetVolumes itself and not from an update, which then finds wanted and
    // applied volume equal.
    EXPECT_EQ(units->calls, Calls{"vol:dlg_ok=1.00"}) << "the unit hears of it too";
    EXPECT_EQ(update(), Calls{});

    EXPECT_TRUE(se->loop("stream"));
    se->update();
    units->calls.clear();
    se->stopAll();
    // dlg_ok was never played here but is stopped too, because stopAll goes by the units present
    // and not by the states.
    EXPECT_EQ(units->calls, (Calls{"stop:dlg_ok", "stop:stream"}));
    for (int32_t i = 0; i < vqSe::slotCount; ++i) ASSERT_EQ(se->slot(i).state, vqSe::slotIdle) << i;
}

TEST_F(SeTest, ExtraSoundsTakeTheirOwnSlots) {
    standard();
    EXPECT_TRUE(se->loadExtra("chime"));
    EXPECT_EQ(se->find("chime"), 107);
    EXPECT_EQ(units->loads, std::vector<int32_t>{soundNoise});
    EXPECT_TRUE(se->loadExtra("both"));
    EXPECT_EQ(units->loads.back(), soundOgg) << "the Ogg file first";

    EXPECT_FALSE(se->loadExtra("chime"));
    EXPECT_EQ(recorded(), "extse:chime");
    // chime and both took 107 and 108. A duplicate is refused before a slot is reserved, unlike
    // the broken file further down, which uses up 109.
    EXPECT_EQ(se->nextExtraSlot(), 109) << "the slots are unchanged";
    errorInit();
    EXPECT_FALSE(se->loadExtra("dlg_ok"));
    EXPECT_EQ(recorded(), "extse:dlg_ok");
    EXPECT_FALSE(se->loadExtra("nowhere"));
    EXPECT_EQ(se->nextExtraSlot(), 109);
    EXPECT_FALSE(se->loadExtra("broken"));
    EXPECT_EQ(se->nextExtraSlot(), 110) << "a failed load keeps its reserved slot";
    EXPECT_EQ(se->slot(109).unit, nullptr);

    // Leaves a mark pending, so that dropping the extras is shown to clear it along with the unit.
    EXPECT_TRUE(se->play("chime"));
    units->calls.clear();
    se->dropExtras();
    // Slot 109 was reserved but has no unit, so there is no third stop.
    EXPECT_EQ(units->calls, (Calls{"stop:chime", "stop:both"}));
    EXPECT_EQ(se->nextExtraSlot(), 107);
    EXPECT_EQ(se->slot(107).unit, nullptr);
    EXPECT_EQ(se->slot(107).state, vqSe::slotUnmarked);
    EXPECT_EQ(se->find("chime"), -1);
    EXPECT_EQ(se->find("dlg_ok"), 30) << "the built-in sounds stay";
}

TEST_F(SeTest, TheSixtyFifthExtraSoundHasNoSlot) {
    std::map<std::string, std::string> files = {{"system/se.ini", "csv_mode = keyed\n"}};
    // Makes 65 files for 64 slots. Extras need the list read but no loadStep, and the first goes
    // to 107, so x63 lands in 170.
    for (int i = 0; i <= 64; ++i) files["se/x" + std::to_string(i) + ".zmnoise"] = "n";
    ASSERT_TRUE(list(files));
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(se->loadExtra(("x" + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(se->find("x63"), 170);
    EXPECT_FALSE(se->loadExtra("x64"));
    EXPECT_EQ(recorded(), "ovseres");
}

TEST_F(SeTest, InitAndRelease) {
    EXPECT_FALSE(se->init()) << "already ready";
    se->release();
    EXPECT_FALSE(se->ready());
    // After release the slot array is gone, so the ready check has to refuse the call before the
    // slot is touched.
    EXPECT_FALSE(se->playIndex(30));
    auto refusing = std::make_unique<RecordingUnits>();
    refusing->initResult = false;
    vqSe other(std::move(refusing));
    // Units that refuse to start make the bank undo its own setup, and it must not report itself
    // ready.
    EXPECT_FALSE(other.init());
    EXPECT_FALSE(other.ready());
}

} // namespace
