// The boot room's INTRO of the demo package as the build packed it, run with key presses through
// the program's seam over real game state, the music service (its queue handing buffers back one
// at a time) and the effect bank (over recording units), the test's stand-in taking the slot
// request that the profiles carry out in the game: its pages, then what it left in the state, the
// achievements and the music.
#include "engine/data/region.h"
#include "game/script/test_script.h"
#include "game/script/test_script_stand_in.h"
#include "game/script/test_script_state.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace scripttest;
using namespace soundtest;

class Intro : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(catalog.setPackagePath(ZN_DEMO_PACKAGE));
        ASSERT_TRUE(catalog.import());
        catalog.setRegion(&region);
        ASSERT_TRUE(game.load(catalog)) << recordedError();
        seam.gameState = &game.services;

        bgm.setQueue(&queue);
        ASSERT_TRUE(bgm.init(catalog));
        se = recordingBank(catalog, units);
        ASSERT_TRUE(se) << recorded();
        seam.bgm = &bgm;
        seam.se = se.get();

        // A line of the game's talk window: 16 cells of font0, two characters a cell.
        rig.talk.setPage(32, 3);
        rig.reader.attach(&seam, &rig.talk, rig.services);
        ASSERT_TRUE(rig.reader.init(catalog, false) && rig.reader.loadResidentFiles()) << recordedError();
        ASSERT_TRUE(rig.reader.switchFile("showoff"));
        ASSERT_TRUE(rig.reader.startSection("INTRO", 2, nullptr));
    }
    // One update of the game: the runner, the music, one refill, the achievements, the effects.
    void frame() {
        rig.update();
        pumpWhileLoading(bgm);
        queue.refill();
        game.achievements.update();
        se->update();
    }
    // Updates until a key or a choice is awaited (or the event ends).
    void runToWait() {
        for (int i = 0; i < 600; ++i) {
            const int32_t s = rig.reader.state();
            if (s == eventKeyContinue || s == eventKeyEnd || s == eventChoice || s == eventIdle) return;
            frame();
        }
    }
    void pressOk() {
        for (int i = 0; i < 10; ++i) frame();
        rig.press(buttonOk);
    }
    // Every page up to the end of the event, answering the choice with `answer`.
    std::vector<std::string> pages(int32_t answer) {
        std::vector<std::string> out;
        for (int i = 0; i < 40; ++i) {
            runToWait();
            if (rig.reader.state() == eventIdle) break;
            out.push_back(rig.talk.page());
            if (rig.reader.state() == eventChoice) {
                rig.talk.decided = answer;
                frame();
            } else {
                pressOk();
            }
        }
        return out;
    }
    bool heard(const std::string& call) const {
        return std::find(units->calls.begin(), units->calls.end(), call) != units->calls.end();
    }

    znTestHost host;
    znCatalog catalog;
    znRegion region;
    vqTestGameState game;
    ScriptedQueue queue;
    vqBgm bgm;
    RecordingUnits* units = nullptr;
    std::unique_ptr<vqSe> se;
    vqScriptStandIn seam;
    vqScriptRig rig;
};

const std::vector<std::string> afterTheFixNote = {
    "You carry A small potion,\nand An old map.",
    "Coins so far: 4.",
    "Plus 6: ten in all!",
    "You found a secret.",
    "Hear the tune of this room?",
    "That was a chime.",
    "And now the fanfare!",
    "Off you go.",
};

TEST_F(Intro, RunsThroughTheFirstAnswer) {
    runToWait();
    EXPECT_TRUE(rig.talk.called("balloon centre"));
    EXPECT_TRUE(rig.talk.called("face set 0 nrml"));
    EXPECT_TRUE(rig.talk.called("balloon face room"));
    std::vector<std::string> expected = {"Hello! I am Kix.", "Shall we look around?", "Then let us go!",
                                         "A word from the fix file."};
    expected.insert(expected.end(), afterTheFixNote.begin(), afterTheFixNote.end());
    EXPECT_EQ(pages(0), expected);
    EXPECT_TRUE(rig.talk.called("choice Yes|Not now framed"));
    EXPECT_TRUE(rig.talk.called("face expression mout"));
    EXPECT_EQ(rig.reader.callDepth(), 0);
    EXPECT_EQ(recordedError(), "");
}

TEST_F(Intro, TheSecondAnswerLooksDifferent) {
    runToWait();
    pressOk();
    runToWait();
    rig.talk.take();
    rig.talk.decided = 1;
    frame();
    runToWait();
    EXPECT_EQ(rig.talk.page(), "Oh... later, then.");
    EXPECT_EQ(rig.reader.typingInterval(), 6);
    EXPECT_TRUE(rig.talk.called("text align 1"));
    EXPECT_TRUE(rig.talk.called("face expression nega"));
    pressOk();
    runToWait();
    EXPECT_EQ(rig.talk.page(), "A word from the fix file.");
    EXPECT_EQ(rig.reader.typingInterval(), 3);
    pressOk();
    EXPECT_EQ(pages(1), afterTheFixNote);
    EXPECT_EQ(recordedError(), "");
}

TEST_F(Intro, LeavesGoodsCoinsFlagsAchievementsAndTheFanfare) {
    pages(0);
    EXPECT_EQ(game.items.heldCount(), 2);
    ASSERT_EQ(game.equip.heldCount(), 1);
    EXPECT_EQ(game.equip.slots[0].goods->name, "sword");
    int32_t coins = 0;
    ASSERT_TRUE(game.integers.get(&coins, "coins"));
    EXPECT_EQ(coins, 10);
    for (const char* flag : {"got_potion", "counted_coins", "heard_tune"}) {
        int32_t n = 0;
        ASSERT_TRUE(game.userFlags->idOf(flag, n)) << flag;
        EXPECT_TRUE(game.userFlags->isSet(n)) << flag;
    }
    EXPECT_TRUE(isGlobalFlagSet(game.globals, "found_secret"));
    for (const char* line : {"flgU:got_potion(10) +", "flgU:counted_coins(45) +", "flgU:heard_tune(13) +"})
        EXPECT_EQ(std::count(game.log.lines.begin(), game.log.lines.end(), line), 1) << line;
    // The counter reached its threshold, and achi unlocked the flag achievement.
    std::vector<std::string> unlocks = game.cloud.calls;
    std::sort(unlocks.begin(), unlocks.end());
    EXPECT_EQ(unlocks, (std::vector<std::string>{"setOn coin_collector", "setOn first_steps"}));
    // The chime was heard, and the fanfare plays, looped, at 80 percent of the configured volume.
    EXPECT_TRUE(heard("play:dlg_quest"));
    EXPECT_TRUE(bgm.isCurrent("fanfare"));
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    EXPECT_TRUE(bgm.resume());
    EXPECT_FLOAT_EQ(bgm.volumeRequest(), 0.8f);

    // Again: the secret is known, the coins count on, and nothing unlocks twice.
    ASSERT_TRUE(rig.reader.startSection("INTRO", 2, nullptr));
    const std::vector<std::string> again = pages(0);
    EXPECT_NE(std::find(again.begin(), again.end(), "You found the secret\nbefore."), again.end());
    ASSERT_TRUE(game.integers.get(&coins, "coins"));
    EXPECT_EQ(coins, 20);
    ASSERT_EQ(game.cloud.calls.size(), 3u) << "nothing unlocks twice";
    EXPECT_EQ(game.cloud.calls[2], "setOn all_coins") << "at 18 coins";
    EXPECT_EQ(game.items.heldCount(), 2);
    EXPECT_EQ(recordedError(), "");
}

} // namespace
