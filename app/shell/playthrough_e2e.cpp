// The demo played by its input script (app/shell/playthrough/demo.input) in the real program, in a
// real window: the program takes the script from ZN_INPUT_SCRIPT and steps one update a displayed
// frame while it plays. The script's waits are the checkpoints (a failing one is logged with what
// came instead); the test looks at the window on the way.
#include "app/shell/test_program.h"

namespace programtest {

namespace {

// A picture to look for while the day log stands between two lines.
struct Sight {
    std::string after, before; // day-log lines
    const char* keepAs;
    std::function<bool(const Shot&)> seen;
    bool found = false;
};

} // namespace

TEST(Playthrough, TheDemoInTheRealWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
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

    // The room's fill, sampled right of the HUD's counters at the top left.
    const auto fillOf = [](int r, int g, int b) {
        return [=](const Shot& s) {
            return s.width == 320 && s.near(100, 5, r, g, b) && s.near(200, 5, r, g, b);
        };
    };
    std::vector<Sight> sights = {
        {",*[INTRO]\n", ",*[StartSlot]\n", "play_1_boot", [](const Shot& s) { return roomShown(s, 1); }},
        {",*[StartSlot]\n", ",*[SureStart]\n", "play_2_slots",
         [](const Shot& s) { return textAt(s, "Choose a slot to play.", 16, 24, 32); }},
        {",fld:r01[ph:-]\n", ",fld:r02[ph:-]\n", "play_3_r01", fillOf(70, 110, 80)},
        {",fld:r02[ph:-]\n", ",*[toL2r01]\n", "play_4_r02", fillOf(110, 60, 100)},
        {",scene[sysmenu]\n", ",flgU:clear\n", "play_5_system_menu",
         [](const Shot& s) { return textAt(s, "Back to the game", 160 - 64, 55, 80); }},
    };
    std::string log;
    const auto until = began + 110s;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now() + 20ms);
        log = program.dayLog();
        if (log.find(",inscr end:") != std::string::npos || log.find(",inscr fail:") != std::string::npos)
            break;
        for (Sight& s : sights) {
            const size_t from = log.find(s.after);
            if (s.found || from == std::string::npos || log.find(s.before, from) != std::string::npos)
                continue;
            const Shot shot = take(x, w);
            if (s.seen(shot)) {
                s.found = true;
                keep(shot, s.keepAs);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_NE(log.find(",inscr end:"), std::string::npos) << "the script did not end\n" << log;
    // The script ends on the title, which stays.
    Shot title;
    EXPECT_TRUE(waitForSmallPicture(
        x, w, title, [](const Shot& s) { return textAt(s, "Welcome back.", 8, 24, 32); }, "play_6_title"));
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    log = program.dayLog();
    for (const Sight& s : sights) EXPECT_TRUE(s.found) << s.keepAs;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_EQ(log.find(",inscr fail:"), std::string::npos) << log;
    std::printf("the demo played in the real window in %.1f s\n", seconds);
}

} // namespace programtest
