// The boot room's state and music sections through the program's seam with the game's state
// handed in as the shell hands it (the owner's slots) and no music or bank: it reaches the game's
// own flags, integers, goods, achievements, music and bank, while the game object runs its updates
// in between (achievements, music) over the demo package.
#include "app/shell/test_game_run.h"
#include "game/script/program_seam.h"
#include "game/script/test_script.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace scripttest;

TEST(GameScripts, TheBootRoomsSectionsChangeTheGamesStateAndMusic) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.prepare(100), 60);
    run.host.clock.hundredNs += 30000000;
    ASSERT_GT(run.load(20), 0);
    run.cloud.calls.clear();

    const vqGameServices& owner = run.game->services;
    const vqScriptGameState state{owner.userFlags, owner.globalFlags, owner.integers,
                                  owner.items,     owner.equip,       owner.achievements};
    vqProgramScriptSeam seam;
    seam.gameState = &state;
    vqScriptRig rig;
    rig.talk.setPage(32, 3);
    rig.reader.attach(&seam, &rig.talk, rig.services);
    ASSERT_TRUE(rig.reader.init(run.catalog, false) && rig.reader.loadResidentFiles()) << recorded();
    ASSERT_TRUE(rig.reader.switchFile("showoff"));
    for (const char* section : {"INTRO_STATE", "INTRO_SOUND"}) {
        ASSERT_TRUE(rig.reader.startSection(section, 2, nullptr)) << section;
        for (int i = 0; i < 3000 && rig.reader.state() != eventIdle; ++i) {
            const int32_t s = rig.reader.state();
            const bool key = s == eventKeyContinue || s == eventKeyEnd;
            rig.input.pressed = key && i % 8 == 0 ? uint32_t(buttonOk) : 0u;
            rig.update();
            run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
            // The music loads on its worker: give it time in real seconds.
            if (s >= eventMusicStopLoad && s <= eventMusicLoadWait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(rig.reader.state(), eventIdle) << section;
    }
    for (int i = 0; i < 500 && !gameBgm()->isCurrent("fanfare"); ++i) {
        run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    EXPECT_EQ(gItems->heldCount(), 2);
    EXPECT_EQ(gEquip->heldCount(), 1);
    int32_t coins = 0;
    ASSERT_TRUE(gIntegers->get(&coins, "coins"));
    EXPECT_EQ(coins, 10);
    EXPECT_TRUE(isGlobalFlagSet(*gGlobalFlags, "found_secret"));
    std::vector<std::string> unlocks = run.cloud.calls;
    std::sort(unlocks.begin(), unlocks.end());
    EXPECT_EQ(unlocks, (std::vector<std::string>{"setOn coin_collector", "setOn first_steps"}));
    EXPECT_TRUE(gameBgm()->isCurrent("fanfare"));
    EXPECT_FLOAT_EQ(gameBgm()->volumeRequest(), 0.8f);
    // The flag changes are lines of the screen log, which the day log keeps.
    const std::string day = run.log();
    for (const char* line : {"flgU:got_potion(10) +", "flgU:counted_coins(45) +", "flgU:heard_tune(13) +"})
        EXPECT_NE(day.find(line), std::string::npos) << line;
    EXPECT_EQ(day.find("Err:nocmd"), std::string::npos) << "the state and the music are the game's";
}

} // namespace
