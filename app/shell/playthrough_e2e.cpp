// The demo played by its input script (app/shell/playthrough/demo.input) in the real program, in a
// real window: the program takes the script from ZN_INPUT_SCRIPT and steps one update a displayed
// frame while it plays. The script's waits are the checkpoints (a failing one is logged with what
// came instead), and the log must hold the route of app/shell/test_playthrough_route.h in order;
// the test looks at the window on the way and keeps a picture of each place: the credits' last
// line rolled up, the title with the slot saved last.
#include "app/shell/test_playthrough_route.h"
#include "app/shell/test_program.h"

namespace programtest {

namespace {

// A picture to look for while the day log stands between two lines, once `settle` has passed
// since the first of them.
struct Sight {
    std::string after, before; // day-log lines
    const char* keepAs;
    std::function<bool(const Shot&)> seen;
    std::chrono::milliseconds settle{0};
    bool found = false;
    std::chrono::steady_clock::time_point since{};
};

} // namespace

TEST(Playthrough, TheDemoInTheRealWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    program.gameBoot = true;
    ASSERT_FALSE(program.writePackage("playthrough", "en").empty());
    program.storeMagnification(1);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    const std::string script =
        std::string(std::getenv("ZN_SOURCE_DIR") ? std::getenv("ZN_SOURCE_DIR") : ".") +
        "/app/shell/playthrough/demo.input";
    const auto began = std::chrono::steady_clock::now();
    Child child = start(program, "errors.txt", false, {"ZN_INPUT_SCRIPT=" + script});
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);

    // A room open to the sky is told by its fill colour at the top of the view, clear of the
    // counters; the caves and the ruins have a ceiling there, and the day log tells them.
    const auto fillOf = [](int r, int g, int b) {
        return [=](const Shot& s) { return s.width == 320 && s.near(160, 2, r, g, b) && s.near(250, 2, r, g, b); };
    };
    const auto any = [](const Shot& s) { return s.width == 320; };
    using ms = std::chrono::milliseconds;
    std::vector<Sight> sights = {
        {",*[INTRO]\n", ",*[StartSlot]\n", "play_01_start", [](const Shot& s) { return roomShown(s, 1); }, ms(300)},
        {",*[StartSlot]\n", ",*[SureStart]\n", "play_02_slots",
         [](const Shot& s) { return textAt(s, "Choose a slot to play.", 16, 24, 32); }},
        {",*[prologue]\n", ",fld-ent:arrive\n", "play_03_opening_drama", any, ms(800)},
        {",*[arrive]\n", ",*[Pim]\n", "play_04_harbour", fillOf(120, 180, 225), ms(2500)},
        {",*[Pim]\n", ",*[PimTells]\n", "play_05_talk_with_pim", fillOf(120, 180, 225), ms(700)},
        {",scene[world]\n", ",*[islaGoField]\n", "play_06_world_map", any, ms(1800)},
        {",*[TessaFirst]\n", ",*[TessaTask]\n", "play_07_shrine_tessa", fillOf(250, 200, 160), ms(2000)},
        {",fld:g01[ph:-]\n", ",*[toL2g02]\n", "play_08_whisper_grove", fillOf(150, 205, 170), ms(2500)},
        {",fld:g02[ph:-]\n", ",*[g02Take]\n", "play_09_whisper_grove_2", fillOf(150, 205, 170), ms(1500)},
        {",*[g02Take]\n", ",fld:s01[ph:-]\n", "play_10_sun_shell", fillOf(150, 205, 170), ms(1800)},
        {",scene[sysmenu]\n", ",flgU:clear\n", "play_11_system_menu",
         [](const Shot& s) { return textAt(s, "Back to the game", 160 - 64, 55, 80); }},
        {",fld:c01[ph:-]\n", ",*[cChest]\n", "play_12_tide_caves", any, ms(2500)},
        {",*[key-exp]\n", ",*[toR2c02]\n", "play_13_item_list", any, ms(300)},
        {",fld:c02[ph:-]\n", ",*[c02Take]\n", "play_14_tide_caves_2", any, ms(1500)},
        {",fld:u01[ph:-]\n", ",*[u01Door]\n", "play_15_clockwork_ruins", any, ms(300)},
        {",fld:u02[ph:-]\n", ",fld-dead:", "play_16_clockwork_ruins_2", any, ms(300)},
        {",fld-over\n", ",prof loaded:profileR", "play_16_game_over", gameOverMenuShown},
        {",*[backRuins]\n", ",*[toHall]\n", "play_17_three_lights", fillOf(250, 200, 160), ms(1500)},
        {",*[epilogue]\n", ",fld-ent:theEnd\n", "play_18_ending_drama", any, ms(600)},
        // The roll's last line, centred (22 characters of 8 pixels from x 72), once it has come up.
        {",*[theEnd]\n", ",inscr end:", "play_19_credits",
         [](const Shot& s) { return s.width == 320 && textAt(s, "Thank you for playing!", 72, 0, 228); }},
    };
    std::string log;
    const auto until = began + 420s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now() + 20ms);
        log = program.dayLog();
        if (log.find(",inscr end:") != std::string::npos || log.find(",inscr fail:") != std::string::npos)
            break;
        const auto now = std::chrono::steady_clock::now();
        for (Sight& s : sights) {
            const size_t from = log.find(s.after);
            if (s.found || from == std::string::npos || log.find(s.before, from) != std::string::npos)
                continue;
            if (s.since == std::chrono::steady_clock::time_point{}) s.since = now;
            if (now - s.since < s.settle) continue;
            const Shot shot = take(x, w);
            if (s.seen(shot)) {
                s.found = true;
                keep(shot, s.keepAs);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_NE(log.find(",inscr end:"), std::string::npos) << "the script did not end\n" << log;
    // The script ends on the title, which stays, with the slot saved last: its box (208 wide,
    // centred at x 108, from y 64) names the shrine right-aligned 8 from its right edge, 4 below
    // its top.
    Shot title;
    EXPECT_TRUE(waitForSmallPicture(
        x, w, title,
        [](const Shot& s) { return textAt(s, "Welcome back.", 8, 24, 32) && textAt(s, "The Shrine", 124, 68, 68); },
        "play_20_title_again"));
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    log = program.dayLog();
    for (const Sight& s : sights) EXPECT_TRUE(s.found) << s.keepAs;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_EQ(log.find(",inscr fail:"), std::string::npos) << log;
    EXPECT_EQ(missingRouteStep(log, demoRoute), "") << log;
    std::printf("the demo played in the real window in %.1f s\n", seconds);
}

} // namespace programtest
