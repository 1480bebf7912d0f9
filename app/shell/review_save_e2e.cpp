// The real program under a real X server, as a new player meets it: the first room's INTRO, the
// empty save slots, and back from them, which restarts the game into the INTRO again.

#include "app/shell/test_program.h"

#include <gtest/gtest.h>

// The tests live in the helpers' namespace: its Display hides Xlib's.
namespace programtest {

// The player's face beside the INTRO's first words at magnification 2: the cell centred at base
// (52, 120), 32 pixels square, Kix's skin at its middle.
constexpr int faceLeft = 2 * 36, faceTop = 2 * 104, faceRight = 2 * 68, faceBottom = 2 * 136;

// The INTRO's first words typed to their end, the page icon (amber) after them awaiting the key.
bool introAwaitsTheKey(const Shot& s) {
    return roomShown(s, 2) && s.near(410, 202, 220, 150, 40);
}

// The restart clears the surface that holds the face atlas. Back from the empty slots (cancel) the
// game restarts into the boot room, and its INTRO shows the player's face again, pixel for pixel
// as at the first start, beside the same words.
TEST(ReviewProgram, BackFromTheSlotsTheIntroShowsTheFaceAgain) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("face", "en").empty());
    program.storeMagnification(2);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);

    const Caption words = expectedText("Hello! I am Kix.", 72, 94, 2);
    Shot first;
    ASSERT_TRUE(waitForPicture(x, w, first, introAwaitsTheKey, 20s)) << readAll(child.errors);
    keep(first, "review_face_1_first_intro");
    EXPECT_EQ(pixelsNotOfCaption(first, words), 0);
    ASSERT_TRUE(first.near(104, 236, 240, 196, 150)) << "the face at the first start";
    EXPECT_GT(pixelsNear(first, 240, 196, 150, faceLeft, faceTop, faceRight, faceBottom), 400);

    ASSERT_TRUE(throughTheIntro(x, w)) << readAll(child.errors);
    ASSERT_TRUE(waitForWords(x, w, "Choose a slot to play.", 16, 24, 32, "review_face_2_slots"));
    // Cancel takes the marked item, back; the list takes keys once its delay has run, so the key
    // is given until the restart's INTRO starts.
    for (int taps = 0; taps < 20 && linesInLog(program, ",*[INTRO]\n") < 2; ++taps) {
        tapKey(x, w, "x");
        waitForLog(x, w, program, ",*[INTRO]\n", 2, 1s);
    }
    ASSERT_EQ(linesInLog(program, ",*[INTRO]\n"), 2u) << program.dayLog();

    Shot again;
    ASSERT_TRUE(waitForPicture(x, w, again, introAwaitsTheKey, 20s)) << "the INTRO after the restart";
    keep(again, "review_face_3_intro_again");
    EXPECT_EQ(pixelsNotOfCaption(again, words), 0);
    EXPECT_TRUE(again.near(104, 236, 240, 196, 150)) << "the face after the restart";
    EXPECT_EQ(changedIn(first, again, faceLeft, faceTop, faceRight, faceBottom), 0)
        << "the face as at the first start";

    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    size_t at = 0;
    for (const char* line :
         {",*[INTRO]\n", ",scene[slots]\n", ",fld:00boot[ph:-]\n", ",*[INTRO]\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + 1;
    }
}

} // namespace programtest
