// The two ways a frame reaches the window: drawn at the game's own size and scaled up once, and,
// where GL has no framebuffer objects, drawn straight at the window's size. The player sees the
// same room either way, and the day log says which way it went.
#include "app/shell/test_program.h"

namespace programtest {

// Magnification 2 and then, after Alt+Enter, 1: the room as it shows on the OpenGL renderer with
// its offscreen target, and with Mesa told to offer GL 2.1 without framebuffer objects. At 1 the
// window is the frame's own size: no target is made, and nothing more is logged.
TEST(GameProgramFrames, WithoutFramebuffersTheRoomShowsTheSameDrawnStraight) {
    {
        Display x;
        ZN_REQUIRE_DISPLAY(x);
    }
    const struct {
        const char* name;
        std::vector<std::string> environment;
        const char* logged; // once
        const char* absent;
    } runs[] = {
        {"offscreen", {}, ",drw-off:320x240\n", ",drw-dir\n"},
        {"direct",
         {"MESA_GL_VERSION_OVERRIDE=2.1", "MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object"},
         ",drw-dir\n",
         ",drw-off:320x240\n"},
    };
    Shot reference[2];
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        Display x;
        ASSERT_TRUE(x);
        ProgramFolder program(false);
        ASSERT_FALSE(program.writePackage((std::string("frames_") + run.name).c_str(), "en", {}, {quietBoot()}).empty());
        const fs::path screensize = program.storeMagnification(2);
        ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
        Child child = start(program, "errors.txt", false, run.environment);
        ASSERT_GT(child.pid, 0);
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << readAll(child.errors);
        Shot shots[2];
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            x.keepFocus(window, std::chrono::steady_clock::now() + 100ms);
            shots[0] = take(x, window);
            if (shots[0].width == 640 && roomShown(shots[0], 2)) break;
        }
        // The room's fade-in.
        x.keepFocus(window, std::chrono::steady_clock::now() + 1s);
        shots[0] = take(x, window);
        keep(shots[0], (std::string("frames_") + run.name).c_str());
        ASSERT_TRUE(roomShown(shots[0], 2)) << "the room at magnification 2";
        EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
        for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i) std::this_thread::sleep_for(50ms);
        // The toolbar the pointer's move showed hides again first.
        x.keepFocus(window, std::chrono::steady_clock::now() + 2700ms);
        shots[1] = take(x, window);
        keep(shots[1], (std::string("frames_") + run.name + "_smaller").c_str());
        ASSERT_EQ(shots[1].width, 320);
        EXPECT_TRUE(roomShown(shots[1], 1)) << "the room after Alt+Enter";
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
        const std::string log = program.dayLog();
        EXPECT_EQ(linesInLog(program, run.logged), 1u) << log;
        EXPECT_EQ(log.find(run.absent), std::string::npos) << log;
        EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
        if (reference[0].rgba.empty()) {
            reference[0] = shots[0];
            reference[1] = shots[1];
            continue;
        }
        // The same pixels but where the room's sparkles moved between the pictures.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(shots[i].rgba.size(), reference[i].rgba.size());
            size_t differing = 0;
            for (size_t p = 0; p < shots[i].rgba.size(); p += 4)
                if (std::memcmp(&shots[i].rgba[p], &reference[i].rgba[p], 3) != 0) ++differing;
            EXPECT_LT(differing, shots[i].rgba.size() / 4 / 200) << "pixels unlike the offscreen frame's, picture " << i;
        }
    }
}

} // namespace programtest
