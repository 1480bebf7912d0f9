// Danger and defeat in the real program. From the boot room the player walks into r01, over its
// relay line ("Progress recorded"), up the ladder and on into r02, where it walks into the still
// enemy on the floor: each touch takes a cell off the HUD's life meter, the last one kills. The
// death silences the music at once, the game-over menu shows, and its continue starts at the relay
// line in r01 with the meter full and the room's music again. The buttons come from an input
// script, one update a displayed frame; the tests wait on the day log and look at the window and
// at what SDL's disk driver heard. Screenshots are kept in ZN_SCREENSHOT_DIR.

#include "app/shell/test_program.h"

#include <gtest/gtest.h>

namespace programtest {

namespace {

// `lines` written `times` times: the script's repeated parts.
std::string repeated(const char* lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += lines;
    return out;
}

// The way there and back. In r02 the player steps right 30 pixels, stands 25 updates, and again:
// at the enemy each step meets it and the hurt knocks the player back out of the step's reach,
// where it stands until the blink is over; the fifth hurt kills.
const std::string deathScript = R"(# The player's death at r02's enemy and the continue at r01's relay line.
until "fld:00boot[ph:-]" 900
wait 30
hold right
until "fld:r01[ph:-]" 600
release right
until "*[r01Shown]" 300
wait 80
press ok
wait 30
# Right, jumping every 24 updates: the coins, the step, the stones, the relay line, the ladder.
hold right
)" + repeated("wait 24\npress jump 6\n", 8) +
                                R"(wait 60
release right
hold up
wait 150
release up
hold right
until "fld:r02[ph:-]" 300
release right
# Steps right until the death.
)" + repeated("hold right\nwait 15\nrelease right\nwait 25\n", 10) +
                                R"(until "fld-dead:*" 300
until "fld-over" 600
# The game-over menu stays a while; ok on its first item, continue.
wait 150
press ok
until "prof loaded:profileR,r01" 120
until "*[IN]" 60
until "*[r01Shown]" 300
wait 80
press ok
wait 60
)";

// The HUD's life meter ("meter_mpc": cells of 10 x 10 from left-top (8, 28), 11 apart) at
// magnification 1: how many of its five cells show the full picture of the demo's dialog image,
// the others its empty one; -1 when a cell shows neither (the meter is not there).
int lifeCells(const Shot& shot) {
    const znSurface* image = &demoPicture("img/dialo2.png");
    if (shot.width != 320 || !image->pixels) return -1;
    // The empty cell is a frame around a clear inside, the full one filled: its centre and the
    // empty one's edge tell them apart.
    const uint8_t* full = image->pixel(15, 53);
    const uint8_t* edge = image->pixel(0, 53);
    int cells = 0;
    for (int i = 0; i < 5; ++i) {
        const int x = 8 + 11 * i, y = 28;
        if (shot.near(x + 5, y + 5, full[0], full[1], full[2], 3))
            ++cells;
        else if (!shot.near(x, y + 5, edge[0], edge[1], edge[2], 3))
            return -1;
    }
    return cells;
}

// A program started on the demo with a quiet boot room, the script above and SDL's disk driver
// writing what it plays into `capture`.
struct DeathRun {
    ProgramFolder program{false};
    fs::path capture;
    std::optional<Child> child;
    Window w = 0;
};

void startDeathRun(Display& x, DeathRun& run, const char* name) {
    ASSERT_FALSE(run.program.writePackage(name, "en", {}, {quietBoot()}).empty());
    run.program.storeMagnification(1);
    const fs::path script = run.program.folder / "death.input";
    std::ofstream(script) << deathScript;
    run.capture = run.program.folder / "heard.raw";
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    run.child.emplace(start(run.program, "errors.txt", false,
                            {"ZN_INPUT_SCRIPT=" + script.string(), "SDL_AUDIODRIVER=disk",
                             "SDL_DISKAUDIOFILE=" + run.capture.string()}));
    ASSERT_GT(run.child->pid, 0);
    run.w = x.waitForWindow(run.child->pid, 30s);
    ASSERT_NE(run.w, 0u) << readAll(run.child->errors);
}

// Keeps the focus and hands each picture, with the day log as it stood just before, to `look`,
// until `look` returns true or the script ends or fails; false past the limit.
template <typename Look> bool watch(Display& x, DeathRun& run, Look look, std::chrono::seconds limit = 120s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        x.keepFocus(run.w, std::chrono::steady_clock::now());
        const std::string log = run.program.dayLog();
        if (look(take(x, run.w), log)) return true;
        if (log.find(",inscr end:") != std::string::npos || log.find(",inscr fail:") != std::string::npos)
            return false;
    }
    return false;
}

// The capture's frames as 16-bit samples, stereo.
std::vector<int16_t> heard(const fs::path& capture) {
    const std::string bytes = readAll(capture);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

void finishRun(Display& x, DeathRun& run) {
    x.askToClose(run.w);
    EXPECT_EQ(finish(*run.child, 20s), 0) << readAll(run.child->errors);
    const std::string log = run.program.dayLog();
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_EQ(log.find(",inscr fail:"), std::string::npos) << log;
}

bool after(const std::string& log, const std::string& line) {
    return log.find(line) != std::string::npos;
}

} // namespace

// In r02 the meter shows five full cells; each touch of the enemy takes one off (the cells seen
// going down one by one), the fifth kills: the day log has the death, the music falls silent
// within about a quarter of a second of it and every sound effect stops, the meter is empty and
// the game-over menu shows its two items.
TEST(PlayerDeathProgram, EachTouchTakesACellAndTheDeathSilencesTheMusic) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    DeathRun run;
    ASSERT_NO_FATAL_FAILURE(startDeathRun(x, run, "death_meter"));
    // The cells while the player walks into the enemy: the lowest count seen so far, each new
    // one kept.
    std::vector<int> lowest;
    size_t deathAt = 0, beforeDeath = 0, menuAt = 0;
    Shot menu;
    const bool over = watch(x, run, [&](const Shot& s, const std::string& log) {
        if (!after(log, ",fld:r02[ph:-]\n")) return false;
        const int cells = lifeCells(s);
        if (cells >= 0 && (lowest.empty() || cells < lowest.back())) {
            lowest.push_back(cells);
            keep(s, ("death_1_meter_" + std::to_string(cells)).c_str());
        }
        // One life left: the log alone is read, as fast as it comes, until the death is there;
        // the capture's length then tells where in it the death lies.
        if (!deathAt && !lowest.empty() && lowest.back() == 1) {
            auto focused = std::chrono::steady_clock::now();
            const auto limit = focused + 10s;
            while (!deathAt && std::chrono::steady_clock::now() < limit) {
                const size_t frames = captureFrames(run.capture);
                if (after(run.program.dayLog(), ",fld-dead:")) {
                    deathAt = frames;
                    keep(take(x, run.w), "death_2_dead"); // the body lying where it died
                    break;
                }
                beforeDeath = frames;
                if (std::chrono::steady_clock::now() - focused > 200ms) {
                    x.keepFocus(run.w, std::chrono::steady_clock::now());
                    focused = std::chrono::steady_clock::now();
                } else {
                    std::this_thread::sleep_for(2ms);
                }
            }
        }
        if (after(log, ",fld-over\n") && gameOverMenuShown(s)) {
            menu = s;
            menuAt = captureFrames(run.capture);
            return true;
        }
        return false;
    });
    keep(menu, "death_3_game_over");
    ASSERT_TRUE(over) << run.program.dayLog();
    EXPECT_EQ(lowest, (std::vector<int>{5, 4, 3, 2, 1, 0})) << "one cell a touch, down to none";
    EXPECT_EQ(lifeCells(menu), 0) << "the meter empty under the menu";
    const std::string log = run.program.dayLog();
    EXPECT_LT(log.find(",fld:r02[ph:-]\n"), log.find(",fld-dead:")) << "r02's enemy";
    EXPECT_LT(log.find(",fld-dead:"), log.find(",fld-over\n"));

    // What was heard: the music up to the death, then nothing until the menu shows. The music
    // fades over 0.1 s from the next buffer its output renders, behind the two of 4096 frames
    // (93 ms each) it keeps queued, and the device's own 1024: silent at the latest 0.31 s after
    // the death, 0.19 to 0.28 s as measured. The capture grows in steps of 2048 frames (46 ms), so
    // its length when the death was seen places the death to a step.
    ASSERT_GT(deathAt, 0u);
    const size_t silentFrom = deathAt + 44100 * 35 / 100;
    ASSERT_GT(menuAt, silentFrom + 44100) << "the menu a while after the death";
    const std::vector<int16_t> samples = heard(run.capture);
    const size_t window = 2048;
    ASSERT_GT(beforeDeath, 44100u + window) << "the capture ran before the death";
    EXPECT_FALSE(silent(framesOf(samples, beforeDeath - window, window))) << "the music before the death";
    const std::vector<int16_t> after = framesOf(samples, silentFrom, menuAt - silentFrom);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(silent(after)) << "silent from 0.35 s after the death to the menu";
    // Where the silence begins, for the record.
    size_t lastSound = deathAt;
    for (size_t f = beforeDeath; f < silentFrom && f * 2 + 1 < samples.size(); ++f)
        if (samples[f * 2] || samples[f * 2 + 1]) lastSound = f;
    std::printf("the last sound %.3f s after the death was seen (%.3f s between the two looks)\n",
                (double(lastSound) - double(deathAt)) / 44100,
                (double(deathAt) - double(beforeDeath)) / 44100);
    finishRun(x, run);
}

// The relay line shows "Progress recorded" (word 38) as the player crosses it. After the death at
// r02's enemy the game-over menu's continue loads the resume record: r01 again, the player at the
// relay line (the view centred on it), r01's IN with its words, the meter full, and the music of
// the room heard again.
TEST(PlayerDeathProgram, AContinueAfterDeathStartsAtTheRelayPoint) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    DeathRun run;
    ASSERT_NO_FATAL_FAILURE(startDeathRun(x, run, "death_continue"));
    const std::string word = "Progress recorded";
    Shot relay;
    EXPECT_TRUE(watch(x, run, [&](const Shot& s, const std::string& log) {
        if (!after(log, ",relay: 296,200,1\n") || after(log, ",fld:r02[ph:-]\n")) return false;
        relay = s;
        return textAt(s, word, 160 - 4 * int(word.size()), 184, 184);
    })) << run.program.dayLog();
    keep(relay, "continue_1_relay");
    ASSERT_TRUE(watch(x, run, [](const Shot& s, const std::string& log) {
        return after(log, ",fld-over\n") && gameOverMenuShown(s);
    })) << run.program.dayLog();
    // Continue: r01 at the relay line. The room is 40 cells wide, so the view follows the player
    // at x 296, looking ahead to its right: its suit stands at view x 136, on the lower floor.
    Shot back;
    size_t continuedAt = 0;
    const bool atRelay = watch(x, run, [&](const Shot& s, const std::string& log) {
        if (!after(log, ",prof loaded:profileR,r01\n")) return false;
        if (!continuedAt) continuedAt = captureFrames(run.capture);
        back = s;
        return after(log, ",*[r01Shown]\n") && s.near(100, 5, 70, 110, 80) &&
               pixelsNear(s, 60, 90, 200, 128, 185, 144, 208) > 20 && lifeCells(s) == 5 &&
               textAt(s, "The gate is open,", 72, 88, 100);
    });
    keep(back, "continue_2_at_the_relay_line");
    ASSERT_TRUE(atRelay) << "r01, the player at the relay line, the meter full, IN's words\n"
                         << run.program.dayLog();
    const std::string log = run.program.dayLog();
    const size_t loaded = log.find(",prof loaded:profileR,r01\n");
    EXPECT_NE(log.find(",*[IN]\n", loaded), std::string::npos) << "the room's IN after the load";
    EXPECT_EQ(log.find(",relay:", log.find(",relay:") + 1), std::string::npos) << "the line crossed once";
    // The music again: a second of the capture after the continue, not silent.
    const auto grown = [&] { return captureFrames(run.capture) > continuedAt + 2 * 44100; };
    for (int i = 0; i < 300 && !grown(); ++i) x.keepFocus(run.w, std::chrono::steady_clock::now() + 20ms);
    const std::vector<int16_t> again = framesOf(heard(run.capture), continuedAt + 44100, 44100);
    ASSERT_FALSE(again.empty());
    EXPECT_FALSE(silent(again)) << "the room's music after the continue";
    finishRun(x, run);
}

} // namespace programtest
