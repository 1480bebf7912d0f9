// The scene commands of room play in a real window, at magnification 1, through the demo room
// r02's ridge event, which the player walks into near the room's far end: the area banner with the area's name, the
// credits rolled and waited for, and the gate of r01 that the event's flgG opens. The boot room
// leads straight to r02.
#include "app/shell/test_program.h"

namespace programtest {
namespace {

// The boot's INTRO goes to r02 at its left marker, where the room's IN runs.
ProgramFolder::Added bootToR02() {
    ProgramFolder::Added boot = quietBoot();
    const std::string intro = "*[INTRO]\n<fadI <exit\n";
    const size_t at = boot.data.find(intro);
    if (at != std::string::npos) boot.data.replace(at, intro.size(), "*[INTRO]\n<trns[r02;fromL;IN]\n");
    return boot;
}

// The bars of the letterbox (opaque black, 32 high when in) at both edges, left of the banner.
bool barsIn(const Shot& s) {
    return s.width == 320 && s.near(4, 2, 0, 0, 0) && s.near(4, 30, 0, 0, 0) && s.near(4, 237, 0, 0, 0) &&
           s.near(4, 209, 0, 0, 0);
}

bool barsOut(const Shot& s) {
    return s.width == 320 && !s.near(4, 2, 0, 0, 0) && !s.near(4, 237, 0, 0, 0);
}

// A line of the roll, centred in font0 at 8 a character, at some height of the screen.
bool rollLine(const Shot& s, const std::string& text, int top = 0, int bottom = 224) {
    return s.width == 320 && textAt(s, text, 160 - int(text.size()) * 4, top, bottom);
}

// The height at which the roll's line shows, -1 when it does not: tried only a few rows above
// each row where white starts within the line's width.
int lineHeight(const Shot& s, const std::string& text) {
    const int left = 160 - int(text.size()) * 4, right = 160 + int(text.size()) * 4;
    for (int row = 1; row < s.height; ++row) {
        if (s.whiteIn(left, row, right, row + 1) == 0 || s.whiteIn(left, row - 1, right, row) != 0) continue;
        for (int y = std::max(0, row - 6); y <= row && y <= 224; ++y)
            if (rollLine(s, text, y, y)) return y;
    }
    return -1;
}

class RoomCommandsProgram : public ::testing::Test {
protected:
    // Starts the game on the demo with the boot leading to r02, and walks right until the ridge's
    // event starts; false when no window came or the event did not start.
    bool startAtTheRidge(const char* test) {
        if (program.writePackage(test, "en", {}, {bootToR02()}).empty()) return false;
        program.storeMagnification(1);
        if (runTool({"xdotool", "mousemove", "5", "5"}) != 0) return false;
        child.emplace(programtest::start(program, "errors.txt"));
        if (child->pid <= 0) return false;
        w = x.waitForWindow(child->pid, 30s);
        if (w == 0 || !waitForLog(x, w, program, ",*[IN]", 1, 30s)) return false;
        playKeys(x, w, "keydown Right");
        const bool started = waitForLog(x, w, program, ",*[r2Dusk]", 1, 20s);
        playKeys(x, w, "keyup Right");
        return started;
    }
    // Ok tapped every 30 frames (about half a second of the game's), keeping the focus, until the
    // day log holds `line`; a picture every two frames is given to `look`.
    template <typename Look> bool tapUntil(const std::string& line, Look look, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        int frames = 0;
        while (program.dayLog().find(line) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            x.waitFrames(w, 2, 1s);
            frames += 2;
            look(take(x, w));
            if (frames >= 30) {
                tapKey(x, w, "z");
                frames = 0;
            }
        }
        return true;
    }
    void close() {
        x.askToClose(w);
        EXPECT_EQ(finish(*child, 20s), 0) << errors();
        const std::string log = program.dayLog();
        EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    }

    std::string errors() const { return child ? readAll(child->errors) : ""; }

    Display x;
    ProgramFolder program{false};
    std::optional<Child> child;
    Window w = 0;
};

// The event names the area: the banner fades in at the top's centre with "Dusk Ridge" inside its
// frame, over the bars that the event's lock level slides in; then the bars go and come back.
TEST_F(RoomCommandsProgram, TheAreaBannerShowsItsName) {
    ZN_REQUIRE_DISPLAY(x);
    ASSERT_TRUE(startAtTheRidge("banner")) << errors() << program.dayLog();
    // "Dusk Ridge": 80 wide, centred.
    ASSERT_TRUE(waitForText(x, w, "Dusk Ridge", 160 - 40, 16, 32, "room_commands_banner")) << program.dayLog();
    Shot shot;
    ASSERT_TRUE(waitForSmallPicture(x, w, shot, barsIn, "room_commands_bars_in"));
    ASSERT_TRUE(waitForSmallPicture(x, w, shot, barsOut, "room_commands_bars_off"));
    ASSERT_TRUE(waitForSmallPicture(x, w, shot, barsIn, "room_commands_bars_back"));
    close();
}

// The roll: its first group shows still in the middle, then the whole roll rises from below the
// screen until its stop marker comes into view, where it halts; the event's wait for it returns
// (the event goes on to r2Opened) and, two seconds later, the roll goes.
TEST_F(RoomCommandsProgram, TheCreditsRollFromTheEventAndTheWaitReturns) {
    ZN_REQUIRE_DISPLAY(x);
    ASSERT_TRUE(startAtTheRidge("credits")) << errors() << program.dayLog();
    const std::string last = "Thank you for playing";
    Shot still, rising;
    std::vector<int> heights; // of the last line, each new one
    ASSERT_TRUE(tapUntil(
        ",*[r2Opened]",
        [&](const Shot& s) {
            if (still.rgba.empty() && rollLine(s, "A walk to the ridge", 100, 140)) still = s;
            const int y = lineHeight(s, last);
            if (y < 0) return;
            if (rising.rgba.empty()) rising = s;
            if (heights.empty() || heights.back() != y) heights.push_back(y);
        },
        90s))
        << program.dayLog();
    const Shot halted = take(x, w);
    keep(still, "room_commands_credits_group");
    keep(rising, "room_commands_credits_rising");
    keep(halted, "room_commands_credits_halted");
    ASSERT_FALSE(still.rgba.empty()) << "the still group";
    // Halted once the stop marker, row 10 of the roll, has come up to the screen's bottom: the last
    // line (row 6) lies 4 rows above it, its cell's top half a cell higher (font0: 16-pixel cells,
    // 2 between the rows, so 18 a row).
    constexpr int haltedAt = 240 - 4 * 18 - 8;
    // How many heights the pictures catch on the way depends on how fast the machine takes them;
    // one below the halt is the rise.
    ASSERT_FALSE(heights.empty()) << "the last line shown";
    EXPECT_GT(heights.front(), haltedAt) << "the roll rose from below";
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend())) << "upward only";
    EXPECT_EQ(lineHeight(halted, last), haltedAt) << "halted when the wait ended";
    EXPECT_GE(heights.back(), lineHeight(halted, last));
    EXPECT_TRUE(rollLine(halted, "The Kix team")) << "the whole roll stands";
    // It stands where it halted until it goes, two seconds of the game's after the wait: every
    // picture on the way that shows the line shows it there.
    Shot gone;
    int moved = 0;
    EXPECT_TRUE(waitForSmallPicture(
        x, w, gone,
        [&](const Shot& s) {
            const int y = lineHeight(s, last);
            if (y >= 0 && y != haltedAt) ++moved;
            return y < 0 && !rollLine(s, "The Kix team");
        },
        "room_commands_credits_gone"));
    EXPECT_EQ(moved, 0) << "and it stays";
    close();
}

// The event's flgG sets bit 5 of r01, where the gate r1Gate waits for it: walking back into r01,
// the player finds the gate standing on the upper floor left of the way in.
TEST_F(RoomCommandsProgram, FlgGOpensTheGateInTheOtherRoom) {
    ZN_REQUIRE_DISPLAY(x);
    ASSERT_TRUE(startAtTheRidge("gate")) << errors() << program.dayLog();
    ASSERT_TRUE(tapUntil(",*[r2Opened]", [](const Shot&) {}, 90s)) << program.dayLog();
    // The last word, then the event is over.
    endIntro(x, w);
    EXPECT_NE(program.dayLog().find("rmbt:r01[5]+"), std::string::npos) << program.dayLog();
    playKeys(x, w, "keydown Left");
    const bool left = waitForLog(x, w, program, ",*[toL2r01]", 1, 20s);
    playKeys(x, w, "keyup Left");
    ASSERT_TRUE(left) << program.dayLog();
    ASSERT_TRUE(waitForLog(x, w, program, ",*[IN]", 2, 20s)) << program.dayLog();
    // r01 greets with a word of its own.
    endIntro(x, w);
    x.waitFrames(w, 30);
    const Shot r01 = take(x, w);
    keep(r01, "room_commands_gate");
    // The gate, a stone arch with closed doors: their wood, 23 wide between the jambs and some 20
    // rows between the iron bands on the floor's top row (base y 112), nowhere else above the lower
    // floor (where the gate r01Gate, entered from the menu, stands).
    const int inTheBox = pixelsNear(r01, 140, 90, 50, 200, 70, 250, 113);
    EXPECT_GT(inTheBox, 400);
    EXPECT_EQ(pixelsNear(r01, 140, 90, 50, 0, 0, 320, 150), inTheBox);
    close();
}

} // namespace
} // namespace programtest
