// Saving when the disk cannot take it, in the whole game, headless: the memory image's mode of the
// demo, a save folder whose writes fail as a full or a read-only disk's do, and the boot room's
// events saving as a player's save and relay line do. A save that did not go in is never told as
// saved; its fault is shown once while play goes on, again when the player asks for a save, and
// the save that goes in once the disk takes it again is told with the save's own word.
#include "app/shell/test_game_run.h"
#include "engine/data/words.h"
#include "field/play/events/event_seam.h"
#include "field/play/game_field.h"
#include "field/profiles/game_profiles.h"
#include "game/save/save_storage.h"
#include "game/save/test_save.h"
#include "game/state/game_state.h"
#include "ui/input/input_latch.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/test_ui_hooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The boot room's events of the demo, with an INTRO that only fades in and a section that saves
// the game into the current slot, waits for ok and then records a relay point.
znUiFixtureOptions::Entry bootThatSaves() {
    std::ifstream in(testSourceDir() + "/data/text/00boot.zneve", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t intro = text.find("*[INTRO]\n");
    const size_t next = intro == std::string::npos ? intro : text.find("\n*[", intro + 1);
    if (next != std::string::npos) text.replace(intro, next + 1 - intro, "*[INTRO]\n<fadI <exit\n");
    text += "*[saveThenRelay]\n<save<nodc\n<rely<exit\n";
    return {"text", "00boot", "zneve", text};
}

size_t linesOf(const std::string& log, const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

struct Fault {
    const char* what;
    int error;
    int32_t status;
    const char* text; // the demo's status text
    const char* recorded;
};

class SaveFaults : public ::testing::TestWithParam<Fault> {
protected:
    SaveFaults() : run({bootThatSaves()}, "draw = OpenGL\nquicktalk = no\n", true) {}
    void SetUp() override {
        ASSERT_TRUE(run.init()) << recorded();
        // The start-up's jobs end before each next update: setup, load, then 30 updates complete.
        ASSERT_EQ(run.prepare(200, [] { waitIdle(*gSaveStorage); }), 62) << recorded();
        run.host.clock.hundredNs += 30000000;
        ASSERT_GT(run.load(20), 0) << recorded();
        step();
        if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
        ASSERT_NE(gameProfiles(), nullptr);
        gameProfiles()->setCurrentSlot(2);
        hooks.onMarkSound = [this](int32_t slot) { marked.push_back(slot); };
        // What the scene manager asks before it updates the scene: 256 and 257 let it run.
        hooks.onSavePlayStatus = [this] {
            const int32_t status = gSaveStorage->status();
            ++(status == vqSaveStatus::idle || status == vqSaveStatus::saving ? sceneUpdates : held);
            return status;
        };
        hooks.install();
    }
    void TearDown() override {
        hooks.remove();
        hostSetFileSteps(nullptr);
        clearKeyTables();
    }
    // One running update, with ok down in it or not; then the save job it started has ended, so
    // that each run takes the same steps.
    void step(bool ok = false) {
        clearKeyTables();
        if (ok) recordInputMessage(true, 'Z');
        run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
        clearKeyTables();
        if (gSaveStorage) waitIdle(*gSaveStorage);
    }
    // Updates until the save status is `status`; false past the limit.
    bool stepUntil(int32_t status, int32_t limit) {
        for (int32_t n = 0; n < limit; ++n) {
            if (gSaveStorage->status() == status) return true;
            step();
        }
        return gSaveStorage->status() == status;
    }
    bool popUpShows(int32_t word) const {
        return gPopMsg->timer > 0 && std::string(gPopMsg->text) == wordGet(word);
    }

    GameRun run;
    znUiHooksDouble hooks;
    std::vector<int32_t> marked;
    int32_t sceneUpdates = 0, held = 0;
};

// The save and then the relay point, on a disk that refuses every write. No pop-up tells of a save
// ("Game saved", "Progress recorded"), the day log has no "prof saved" and one error, the slot's
// header is not there, the error sound plays once a save; the fault's text shows and holds the
// scenes until a key, which goes no further (the talk awaiting ok stays) and takes the error away. The tries
// after it fail quietly while the scenes run; the relay point the player reaches is shown again. With room on
// the disk again the next try goes in: the words of both saves, their "prof saved" lines and the
// slot's header come then, and the error goes.
TEST_P(SaveFaults, ASaveIsToldOnlyOnceItIsOnDiskAndItsFaultOnceWhilePlayGoesOn) {
    const Fault& f = GetParam();
    znFailingFileSteps steps;
    steps.error = f.error;
    steps.failEveryWrite = true;
    hostSetFileSteps(&steps);
    gPopMsg->clear();
    ASSERT_TRUE(gameFieldEvents()->startSection("saveThenRelay", 2, nullptr));
    ASSERT_TRUE(stepUntil(f.status, 10)) << gSaveStorage->status();
    EXPECT_STREQ(gSaveStorage->line1(), f.text);
    EXPECT_FALSE(popUpShows(39)) << "no word of a save that did not go in";
    EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
    std::string log = run.log();
    EXPECT_EQ(log.find("prof saved"), std::string::npos) << log;
    EXPECT_EQ(linesOf(log, ",Err:"), 1u) << log;
    EXPECT_EQ(linesOf(log, std::string(",Err:") + f.recorded + "\n"), 1u) << log;
    vqSlotHeader header;
    EXPECT_FALSE(gameProfiles()->readHeader(2, header)) << "the slot's header is not on disk";

    // The notice holds the scenes; its tenth update takes ok, which goes no further.
    sceneUpdates = held = 0;
    for (int32_t n = 1; n < 10; ++n) step();
    step(true);
    EXPECT_EQ(gSaveStorage->status(), vqSaveStatus::idle);
    EXPECT_EQ(held, 10) << "held for the notice only";
    EXPECT_FALSE(errorRecorded()) << "the error screen went with the notice";
    // The fault lasts: two quiet tries, one after each wait, while the scenes run.
    sceneUpdates = held = 0;
    const int32_t updates = 2 * (vqSaveStorage::retryUpdates + 2);
    for (int32_t n = 0; n < updates; ++n) step();
    EXPECT_EQ(held, 0);
    EXPECT_EQ(sceneUpdates, updates);
    log = run.log();
    EXPECT_EQ(linesOf(log, ",svfail:quiet,"), 2u) << log;
    EXPECT_EQ(linesOf(log, ",svfail:shown,"), 1u) << log;
    // The talk's ok sound (29) would tell that the key reached it.
    EXPECT_EQ(marked, std::vector<int32_t>{seDlgError})
        << "the key that closed the notice went no further, the tries "
           "after it are quiet";

    // The player goes on: ok reaches the talk, the relay point is recorded, its save fails and is
    // shown again.
    step(true);
    ASSERT_TRUE(stepUntil(f.status, 10));
    log = run.log();
    EXPECT_EQ(linesOf(log, ",svfail:shown,"), 2u) << log;
    EXPECT_EQ(linesOf(log, ",Err:"), 2u) << "each notice records its cause" << log;
    EXPECT_EQ(marked, (std::vector<int32_t>{seDlgError, seDlgNod, seDlgError}));
    EXPECT_FALSE(popUpShows(38));
    EXPECT_EQ(log.find("prof saved"), std::string::npos) << log;

    // Room again: closed, and the next try goes in with the words of both saves, the last one shown.
    steps.failEveryWrite = false;
    for (int32_t n = 1; n < 10; ++n) step();
    step(true);
    ASSERT_EQ(gSaveStorage->status(), vqSaveStatus::idle);
    for (int32_t n = 0; n < vqSaveStorage::retryUpdates + 2; ++n) {
        step();
        if (!gSaveStorage->changed() && gSaveStorage->status() == vqSaveStatus::idle) break;
    }
    EXPECT_FALSE(gSaveStorage->changed());
    EXPECT_TRUE(popUpShows(38)) << gPopMsg->text;
    log = run.log();
    EXPECT_EQ(linesOf(log, ",prof saved:profile2\n"), 1u) << log;
    EXPECT_EQ(linesOf(log, ",prof saved:profileR\n"), 2u) << "the save's and the relay's" << log;
    EXPECT_EQ(linesOf(log, ",svagain:"), 1u) << log;
    EXPECT_LT(log.find(",svagain:"), log.find(",prof saved:")) << log;
    EXPECT_TRUE(gameProfiles()->readHeader(2, header));
    EXPECT_FALSE(errorRecorded()) << recorded();
    EXPECT_EQ(marked, (std::vector<int32_t>{seDlgError, seDlgNod, seDlgError}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaults,
    ::testing::Values(Fault{"full", ENOSPC, vqSaveStatus::playNoSpace, "Not enough free disk space.",
                            "svsave:fail,No space left on device"},
                      Fault{"readOnly", EROFS, vqSaveStatus::playError, "The game could not be saved.",
                            "svsave:fail,Read-only file system"}),
    [](const auto& test) { return std::string(test.param.what); });

} // namespace
