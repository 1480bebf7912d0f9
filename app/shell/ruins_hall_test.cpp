// The ruins' hall played headless by an input script from its own start: the boot room's INTRO
// moves straight into u02 at u01's side, the way the gate room leads there.
#include "app/shell/test_playthrough.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/world/world.h"
#include "game/state/game_state.h"
#include "game/state/integers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string intoTheHall() {
    std::ifstream file(testSourceDir() + "/data/text/00boot.zneve");
    std::stringstream text;
    text << file.rdbuf();
    std::string boot = text.str();
    const size_t intro = boot.find("*[INTRO]\n");
    const size_t next = intro == std::string::npos ? intro : boot.find("*[", intro + 1);
    if (next == std::string::npos) return "";
    boot.replace(intro, next - intro, "*[INTRO]\n<trns[u02;fromL;IN]\n");
    return boot;
}

int32_t integer(const char* name) {
    int32_t v = -1;
    if (gIntegers) gIntegers->get(&v, name);
    return v;
}

// Walked through without a stop, the hall costs a heart or more but never the last: the crusher
// hits once and knocks the player on toward the ladder, the way over the burning floor by the
// gear; the coins on the way show that way, all six of them taken on it.
TEST(RuinsHall, ACarelessRunReachesTheGoalWithAHeartLeft) {
    const std::string boot = intoTheHall();
    ASSERT_FALSE(boot.empty());
    vqPlaythrough run({{"text", "00boot", "zneve", boot}});
    ASSERT_TRUE(run.start(testSourceDir() + "/app/shell/playthrough/ruins_careless.input")) << recorded();
    int32_t lowest = 99;
    for (int32_t frame = 0; frame < 3000 && run.player.state() == vqScriptPlayer::playing; ++frame) {
        run.play(1);
        if (gField && gField->room && gField->room->name == "u02") lowest = std::min(lowest, integer("mpc_life"));
    }
    const std::string log = run.log();
    ASSERT_EQ(run.player.state(), vqScriptPlayer::ended) << run.player.failure() << "\n" << log;
    EXPECT_EQ(log.find(",fld-dead:"), std::string::npos) << log;
    EXPECT_GE(lowest, 1);
    EXPECT_LT(lowest, 5) << "a careless run meets a danger";
    EXPECT_EQ(integer("coins"), 6);
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

} // namespace
