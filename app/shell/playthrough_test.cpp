// The demo played headless by its input script (app/shell/playthrough/demo.input): the real game
// object and frame loop on the recording renderer, one update a frame. The script's waits are the
// checkpoints; a failing one names the line it wanted and what came instead.
#include "app/shell/test_playthrough.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const std::string demoScript = testSourceDir() + "/app/shell/playthrough/demo.input";

TEST(Playthrough, TheDemoFromTheSplashToTheTitleAgain) {
    vqPlaythrough run;
    ASSERT_TRUE(run.start(demoScript)) << recorded();
    const auto began = std::chrono::steady_clock::now();
    const int32_t frames = run.play(20000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string log = run.log();
    ASSERT_EQ(run.player.state(), vqScriptPlayer::ended)
        << run.player.failure() << "\n(game state " << run.run.window->gameState << ", " << recorded()
        << ")\n"
        << log;
    EXPECT_EQ(static_cast<int32_t>(run.run.window->updateCount), frames) << "one update a frame";
    EXPECT_NE(log.find(",inscr end:" + std::to_string(run.player.updates()) + "\n"), std::string::npos);
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_FALSE(errorRecorded()) << recorded();
    std::printf("the demo played in %d updates, %.1f s\n", frames, seconds);
}

// A script whose checkpoint does not come fails there, and its report names the line it wanted
// and the last lines that came instead.
TEST(Playthrough, AMissedCheckpointNamesWhatCameInstead) {
    vqPlaythrough run;
    run.run.host.writeFile("wrong.input", "until \"fld:00boot[ph:-]\" 900\nuntil \"fld:r09[ph:-]\" 120\n");
    ASSERT_TRUE(run.start(run.run.host.path("wrong.input"))) << recorded();
    run.play(2000);
    EXPECT_EQ(run.player.state(), vqScriptPlayer::failed);
    EXPECT_EQ(
        run.player.failure(),
        "until \"fld:r09[ph:-]\" not within 120 updates; came: ever load:00boot | *[INTRO] | scene[field]");
    EXPECT_NE(run.log().find(",inscr fail:2:until \"fld:r09[ph:-]\""), std::string::npos);
}

} // namespace
