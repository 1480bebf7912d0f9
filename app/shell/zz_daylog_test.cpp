/*
 * Plays 200 updates, restarts the game, and writes the run's whole log to the path in ZZ_OUT.
 */
#include "app/shell/test_game_run.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
TEST(ZzDayLog, Dump) {
    std::string text;
    {
        GameRun run;
        ASSERT_TRUE(run.init());
        ASSERT_TRUE(run.startPlaying());
        for (int i = 0; i < 200; ++i) run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
        ASSERT_TRUE(run.game->restart());
        // Destroyed before the log is read, so anything its teardown logs is included.
        run.game.reset();
        text = run.log();
    }
    std::ofstream(std::getenv("ZZ_OUT")) << text;
}
