// The real program under a real X server: it opens its window, keeps its rate without vertical
// sync, hands over to a second start, takes Alt+Enter, and closes on the window's close with the
// shut-down steps in its day log. It shows the splash, the loading boxes and the first scene, and
// the error screen when loading fails; screenshots of each are kept in ZN_SCREENSHOT_DIR.

#include "app/shell/test_program.h"
#include "app/shell/test_quiet_new_game.h"
#include "ui/screen/language_dialog.h"

#include <gtest/gtest.h>

// The tests live in the helpers' namespace: its Display hides Xlib's.
namespace programtest {

// One test, run in order: every step uses the one single-instance name of its package.
TEST(GameProgram, RunsInARealWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_TRUE(program.writeDemoPackage("window"));
    // Start at 2 (a stored magnification is used): software GL pays for every pixel, and the
    // loop's own cost is what is measured here.
    const fs::path screensize = program.storeMagnification(2);
    Child first = start(program, "first.err");
    ASSERT_GT(first.pid, 0);
    const Window window = x.waitForWindow(first.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(first.errors);
    const auto opened = std::chrono::steady_clock::now();

    // A window of someone else's on top; a second start must bring the game back over it.
    Window cover = XCreateSimpleWindow(x.get(), DefaultRootWindow(x.get()), 0, 0, 1280, 1024, 0, 0, 0);
    XMapRaised(x.get(), cover);
    XSync(x.get(), False);
    ASSERT_GT(x.stackIndex(cover), x.stackIndex(window));
    Child second = start(program, "second.err");
    EXPECT_EQ(finish(second, 20s), 0) << readAll(second.errors);
    for (int i = 0; i < 200 && x.stackIndex(window) < x.stackIndex(cover); ++i)
        std::this_thread::sleep_for(25ms);
    EXPECT_GT(x.stackIndex(window), x.stackIndex(cover)) << "the first window came to the front";
    XDestroyWindow(x.get(), cover);
    XSync(x.get(), False);
    EXPECT_EQ(x.windowsOf(first.pid).size(), 1u) << "and the second made none of its own";

    // Alt+Enter: one step smaller.
    XWindowAttributes before{};
    XGetWindowAttributes(x.get(), window, &before);
    EXPECT_EQ(before.width, 640);
    x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
    for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readAll(screensize), int32Bytes(1));
    XWindowAttributes after{};
    for (int i = 0; i < 200 && XGetWindowAttributes(x.get(), window, &after) && after.width != 320; ++i)
        std::this_thread::sleep_for(25ms);
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.height, 240);

    // The rate is measured over the window's first 3 s.
    x.keepFocus(window, opened + 3s);
    x.askToClose(window);
    double cpu = 0;
    EXPECT_EQ(finish(first, 20s, &cpu), 0) << readAll(first.errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();

    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line :
         {",start\n", ",- game init begin\n", ",ignr cloud:init\n", ",ignr cloud:aply-units\n",
          ",- game init end\n", ",main loop: ", ",end1000.\n", ",end1010.\n", ",end1020.\n", ",end1030.\n",
          ",end1040.\n", ",end1050.\n", ",destroy window\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    unsigned updates = 0, frames = 0, ms = 0, activeMs = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find(",main loop: ") + 12,
                          "%u updates, %u frames, %u ms, %u ms active", &updates, &frames, &ms, &activeMs),
              4);
    ASSERT_GT(ms, 2500u);
    // Windows of tests running beside this one can take the focus for a moment; logic runs only
    // while the window is active, so the rate is counted over that time.
    ASSERT_GT(activeMs, 1500u) << log;
    const double rate = updates * 1000.0 / activeMs;
#ifdef NDEBUG
    // The rate and the load are the optimised program's; the sanitizer build's game runs several
    // times slower on software GL and may fall behind.
    EXPECT_NEAR(rate, 60.0, 4.0) << updates << " updates in " << activeMs << " ms active\n" << log;
    EXPECT_LT(cpu / seconds, 0.5) << cpu << " s of CPU in " << seconds << " s";
#endif
    std::printf("%u updates, %u frames in %u ms, %u active (%.1f per second); %.2f s CPU over %.2f s\n",
                updates, frames, ms, activeMs, rate, cpu, seconds);

    // Without a display the same program says why, with SDL's reason, and ends instead of waiting
    // on a box; the day log keeps the recorded key.
    Child headless = start(program, "headless.err", true);
    EXPECT_EQ(finish(headless, 20s), 1);
    const std::string errors = readAll(headless.errors);
    const std::string said = "[Kix] No window could be opened: ";
    const size_t box = errors.find(said);
    ASSERT_NE(box, std::string::npos) << errors;
    EXPECT_GT(errors.find('\n', box), box + said.size()) << "SDL's reason: " << errors;
    EXPECT_NE(program.dayLog().rfind(",Err:mwnd-crt\n"), std::string::npos);
}

// The rasteriser threads of the process, by the names Mesa's software GL gives them.
int rasteriserThreads(pid_t pid) {
    int n = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        n += readAll(task.path() / "comm").rfind("llvmpipe-", 0) == 0 ? 1 : 0;
    return n;
}

// On Mesa's software GL the game draws with one rasteriser thread, which it asks for only there:
// the renderer string of its probe says so. A player's own LP_NUM_THREADS stands, and then the
// game probes nothing.
TEST(GameProgram, OnSoftwareGlOneRasteriserThreadUnlessThePlayerSetsIt) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_TRUE(program.writeDemoPackage("rasteriser"));
    program.storeMagnification(1);
    for (const char* players : {"", "3"}) {
        SCOPED_TRACE(*players ? "the player's 3" : "unset");
        fs::remove_all(program.folder / "dlog");
        std::vector<std::string> environment;
        if (*players) environment.push_back(std::string("LP_NUM_THREADS=") + players);
        Child child = start(program, "errors.txt", false, environment);
        ASSERT_GT(child.pid, 0);
        const Window w = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(w, 0u) << readAll(child.errors);
        // The renderer opened after the window: its context has started the driver's threads.
        ASSERT_TRUE(waitForLog(x, w, program, ",drw-slct:GL\n", 1, 30s)) << program.dayLog();
        const int threads = rasteriserThreads(child.pid);
        x.askToClose(w);
        EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
        const std::string log = program.dayLog();
        const size_t probe = log.find(",gl-probe:");
        if (*players) {
            EXPECT_EQ(probe, std::string::npos) << log;
            EXPECT_EQ(log.find(",lp-thr:"), std::string::npos) << log;
            EXPECT_EQ(threads, 3);
            continue;
        }
        ASSERT_NE(probe, std::string::npos) << log;
        if (log.compare(probe, 19, ",gl-probe:llvmpipe ") != 0) {
            // Another driver: left as it is.
            EXPECT_EQ(log.find(",lp-thr:"), std::string::npos) << log;
            continue;
        }
        EXPECT_NE(log.find(",lp-thr:1\n", probe), std::string::npos) << log;
        EXPECT_EQ(threads, 1);
    }
}

// A first start (lang_init "dialog", no "region") asks in the game's own window before the game is
// made: the nine languages, each named in its own script in font0, and OK disabled until one is
// chosen. Escape ends the program quietly. The next start asks again: three times Down checks
// Français, Return writes its index 3, and the boot room opens with its French words.
TEST(GameProgram, AFirstStartAsksForTheLanguageInTheWindow) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    program.gameBoot = true;
    const std::string caption = program.writePackage("language", "dialog", {}, {shortSplash()});
    ASSERT_FALSE(caption.empty());
    // At magnification 1 the panel of 256 x 180 is centred at (32, 30): the static text at (44, 58),
    // the radios' rows from (44, 82), 18 apart, the second column 116 to the right, each label 18
    // to the right of its row's left and 1 down; Cancel (104 wide, in a button of 120 beside OK's
    // 64, 12 apart, centred) at (146, 184).
    const auto labelAt = [](int i) { return std::make_pair(i < 5 ? 62 : 178, 83 + 18 * (i % 5)); };
    const auto dialogShown = [&](const Shot& s) {
        return s.width == 320 && pixelsNotOfCaption(s, expectedText("English", 62, 83, 1)) == 0;
    };
    const fs::path region = program.folder / "profile" / "region";
    {
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0);
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << readAll(child.errors);
        Shot dialog;
        const bool shown = waitForSettledPicture(x, window, dialog, dialogShown, 20s);
        keep(dialog, "language_dialog");
        ASSERT_TRUE(shown) << readAll(child.errors);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(languageRadios[i].label);
            expectCaption(dialog,
                          expectedText(languageRadios[i].label, labelAt(i).first, labelAt(i).second, 1));
        }
        expectCaption(dialog, expectedText(vqLanguageDialog::heading, 44, 58, 1));
        expectCaption(dialog, expectedText(vqLanguageDialog::cancelText, 146, 184, 1));
        EXPECT_EQ(dialog.whiteIn(62, 182, 126, 202), 0) << "OK disabled";
        tapKey(x, window, "Escape");
        EXPECT_EQ(finish(child, 20s), 0) << "a cancelled choice ends normally" << readAll(child.errors);
        EXPECT_EQ(readAll(child.errors).find("[" + caption + "]"), std::string::npos)
            << readAll(child.errors);
        EXPECT_FALSE(fs::exists(region));
        const std::string log = program.dayLog();
        EXPECT_NE(log.find(",- lang begin\n"), std::string::npos) << log;
        EXPECT_EQ(log.find(",- lang end\n"), std::string::npos) << log;
        EXPECT_EQ(log.find(",- game init begin\n"), std::string::npos) << log;
    }

    fs::remove_all(program.folder / "dlog");
    Child child = start(program, "errors2.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    Shot dialog;
    ASSERT_TRUE(waitForSettledPicture(x, window, dialog, dialogShown, 20s)) << readAll(child.errors);
    for (int i = 0; i < 3; ++i) tapKey(x, window, "Down");
    // The checked radio's dot: the middle of its mark, 8 right of the row's left and 9 down.
    const auto checked = [](const Shot& s, int i) {
        return s.near(44 + 8, 82 + 18 * i + 9, 217, 219, 230, 3);
    };
    ASSERT_TRUE(waitForSettledPicture(x, window, dialog, [&](const Shot& s) { return checked(s, 3); }));
    keep(dialog, "language_dialog_french");
    EXPECT_FALSE(checked(dialog, 0));
    EXPECT_GT(dialog.whiteIn(62, 182, 126, 202), 10) << "OK enabled";
    tapKey(x, window, "Return");
    for (int i = 0; i < 100 && readAll(region).size() != 4; ++i)
        x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(readAll(region), std::string("\x03\x00\x00\x00", 4));
    // The boot room's first line in the French file, in the balloon in the middle of the screen.
    EXPECT_TRUE(waitForText(x, window, "Kix et les lumières de Sola", 32, 88, 100, "language_french_boot"))
        << readAll(child.errors);
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line : {",- lang begin\n", ",set lang: fr\n", ",- lang end\n", ",- game init begin\n",
                             ",ever load:00boot\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

TEST(GameProgram, AWindowDestroyedFromOutsideShutsDownInOrder) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    program.writePackage("destroyed", "en");
    // Placed in the top-left corner, clear of the middle of the screen where another test types.
    const fs::path placement = program.folder / "profile" / "frame" / "main.rect";
    fs::create_directories(placement.parent_path());
    std::ofstream(placement, std::ios::binary)
        << int32Bytes(0) + int32Bytes(0) + int32Bytes(320) + int32Bytes(240) + int32Bytes(1);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    // In the main loop: its frames show.
    EXPECT_TRUE(x.waitFrames(window, 2));
    XDestroyWindow(x.get(), window); // as xdotool windowclose does
    XSync(x.get(), False);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line :
         {",main loop: ", ",end1000.\n", ",end1050.\n", ",end1400.\n", ",destroy window\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log << readAll(child.errors);
        at = found;
    }
}

// Without its package the program says which file it could not read and why (RunsInARealWindow
// starts it without a display). In the player's build the day log's lines stay in the day log, off
// stderr.
TEST(GameProgram, WithoutPackageOrDisplayItPrintsAndExits) {
    ProgramFolder program(false);
    Child child = start(program, "errors.txt", true);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(finish(child, 20s), 1);
    const std::string errors = readAll(child.errors);
    const size_t prep = errors.find("[ERROR] prep-path");
    ASSERT_NE(prep, std::string::npos) << errors;
    const std::string file = fs::canonical(program.folder).string() + "/data.bin";
    EXPECT_NE(errors.find("[] The game's data file could not be read.\n" + file + ": No such file or directory\n",
                          prep),
              std::string::npos)
        << "then the failure box: " << errors;
#ifndef ZN_DEBUG_SCENES
    EXPECT_EQ(errors.find("ctlgimpt"), std::string::npos) << "the day log's lines stay there: " << errors;
#endif
    EXPECT_NE(program.dayLog().find(",ctlgimpt\n"), std::string::npos);
}

// The first second shows the splash on its background (state 2), then the loading boxes on
// black, then scene 8 with the first room, "00boot", fading in: its fill colour (40, 70, 120), the
// grass of its floor and the player at "pos1". Alt+Enter keeps the picture at the new size.
TEST(GameProgram, SplashLoadingAndTheFirstRoom) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("scenes", "en").empty());
    const fs::path screensize = program.storeMagnification(2);
    // The pointer away from where the window opens, so that no move shows the toolbar over the
    // caption.
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    // The room at magnification 2: sky at (620, 20), grass on the floor's top row (base y 208),
    // the player's suit at base (72, 197).
    const auto room = roomShown;
    // The splash background is {0.125, 0.25, 0.5}; the splash (200 x 100) lies in the middle.
    bool splash = false, loading = false, scene = false;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!scene && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        const Shot shot = take(x, window);
        if (shot.width != 640 || shot.height != 480) continue;
        if (!splash && shot.near(10, 10, 32, 64, 128) && !shot.near(320, 240, 32, 64, 128)) {
            splash = true;
            keep(shot, "1_splash");
        } else if (!loading && shot.near(10, 200, 0, 0, 0, 0) && shot.near(32, 30, 220, 150, 40)) {
            // Black around the splash, and box 0 lit (amber) at (16, 15) x 2.
            loading = true;
            keep(shot, "2_loading");
        } else if (room(shot, 2)) {
            keep(shot, "3_room_00boot");
            scene = true;
            // The HUD's gems show their count in white in the top-left corner (base 64 x 32).
            EXPECT_EQ(shot.whiteIn(0, 0, 640, 176) - shot.whiteIn(0, 0, 128, 64), 0)
                << "no caption over the room, above INTRO's talk window";
        }
    }
    EXPECT_TRUE(splash) << "the splash over its background";
    EXPECT_TRUE(loading) << "the loading boxes";
    ASSERT_TRUE(scene) << "scene 8 with room 00boot";

    // Alt+Enter: one step smaller, and the same picture at the new size. The pointer's move (and the
    // new magnification, which moves it in game pixels) shows the toolbar across the top for two
    // seconds: it is let hide first.
    x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
    for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i) std::this_thread::sleep_for(50ms);
    Shot smaller;
    waitForSettledPicture(x, window, smaller, [&](const Shot& s) { return s.width == 320 && room(s, 1); });
    keep(smaller, "4_room_smaller");
    ASSERT_EQ(smaller.width, 320);
    ASSERT_EQ(smaller.height, 240);
    EXPECT_TRUE(room(smaller, 1));

    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",fld:00boot[ph:-]\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",fld-ent:INTRO\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",scene[field]\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",npc:   3/256\n"), std::string::npos) << "the field's high-water lines at the end";
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

TEST(GameProgram, AFailedLoadShowsTheErrorScreenUntilTheWindowCloses) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("error", "en", {{"img", "attribute"}}, {shortSplash()}).empty());
    const fs::path screensize = program.storeMagnification(2);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(closeGameErrorBox(x, window)) << readAll(child.errors);
    Shot shot;
    waitForSettledPicture(x, window, shot, [](const Shot& s) {
        return s.width == 640 && s.near(2 * 12, 2 * 101, 115, 13, 13, 3) &&
               s.whiteIn(180, 208, 460, 224) > 100;
    });
    keep(shot, "5_error_screen");
    ASSERT_EQ(shot.width, 640);
    // The panel, red 0.9, 0.1, 0.1 at half over black, from 8 to 312 and 100 to 140 (base pixels).
    EXPECT_TRUE(shot.near(2 * 12, 2 * 101, 115, 13, 13, 3)) << static_cast<int>(shot.at(24, 202)[0]);
    EXPECT_TRUE(shot.near(2 * 5, 2 * 101, 0, 0, 0, 0)) << "outside the panel";
    // Word 14 ("An error occurred") at y 104, the time at 116, the text at 128, centred in font1.
    EXPECT_GT(shot.whiteIn(2 * 90, 2 * 104, 2 * 230, 2 * 112), 100);
    EXPECT_GT(shot.whiteIn(2 * 80, 2 * 116, 2 * 240, 2 * 124), 100);
    EXPECT_GT(shot.whiteIn(2 * 100, 2 * 128, 2 * 220, 2 * 136), 50);
    // The splash of the loading state under it.
    EXPECT_FALSE(shot.near(2 * 100, 2 * 80, 0, 0, 0, 0));
    // Some 36 updates later.
    x.waitFrames(window, 36);
    const Shot later = take(x, window);
    EXPECT_TRUE(later.near(2 * 12, 2 * 101, 115, 13, 13, 3)) << "it stays";
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",Err:pngld:attribute\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",end\n"), std::string::npos) << log;
}

// A world file that cannot be read stops loading with its key on the error screen.
TEST(GameProgram, ABadWorldFileShowsItsKey) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(
        program.writePackage("badworld", "en", {}, {{"field", "world", "znwld", "vq2105"}, shortSplash()})
            .empty());
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(closeGameErrorBox(x, window)) << readAll(child.errors);
    Shot shot;
    waitForSettledPicture(x, window, shot, [](const Shot& s) {
        return s.whiteIn(0, s.height / 2 - 40, s.width, s.height / 2 + 40) > 100;
    });
    keep(shot, "bad_world_error_screen");
    EXPECT_GT(shot.whiteIn(0, shot.height / 2 - 40, shot.width, shot.height / 2 + 40), 100)
        << "the panel's texts";
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    EXPECT_NE(program.dayLog().find(",Err:wld[-1]:magic\n"), std::string::npos) << program.dayLog();
}

// An image that cannot be read (damaged, larger than mem_size, a folder in its place): the game
// stays on the splash under the error screen with the cause recorded, and the window closes with
// the save folder as it was.
TEST(GameProgram, ASaveImageThatCannotBeReadHoldsTheSplash) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    const struct {
        const char* name;
        std::string bytes; // none: a folder
        bool folder;
    } cases[] = {
        {"damaged", validImage + "garbage", false},
        {"large", std::string(1048576 + 1, '\0'), false},
        {"folder", "", true},
    };
    for (const auto& c : cases) {
        ProgramFolder program(false);
        ASSERT_FALSE(
            program.writePackage((std::string("save-") + c.name).c_str(), "en", {}, {shortSplash()}).empty());
        program.storeMagnification(2);
        const fs::path save = program.folder / "save";
        fs::create_directories(save);
        if (c.folder)
            fs::create_directories(save / "game.sav");
        else
            std::ofstream(save / "game.sav", std::ios::binary) << c.bytes;
        const auto before = saveFolder(save);
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0) << c.name;
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << c.name << readAll(child.errors);
        bool shown = false;
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (!shown && std::chrono::steady_clock::now() < until) {
            x.keepFocus(window, std::chrono::steady_clock::now());
            const Shot shot = take(x, window);
            shown = shot.width == 640 && errorPanel(shot) && splashBackground(shot);
            if (shown) keep(shot, (std::string("6_save_") + c.name).c_str());
        }
        EXPECT_TRUE(shown) << c.name << ": the error screen over the splash";
        // Well past the start-up's updates (a second of them), still the splash: nothing loaded.
        x.waitFrames(window, 60);
        const Shot later = take(x, window);
        EXPECT_TRUE(splashBackground(later) && errorPanel(later)) << c.name;
        expectCaption(later, expectedText("The save data cannot be used.", 28, 12, 2));
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << c.name << readAll(child.errors);
        EXPECT_EQ(saveFolder(save), before) << c.name << ": the save folder as it was";
        if (!c.folder) {
            EXPECT_EQ(readAll(save / "game.sav"), c.bytes) << c.name;
        }
        const std::string log = program.dayLog();
        EXPECT_NE(log.find(",Err:svprep:255,"), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(log.find("ldng[base]"), std::string::npos) << c.name << ": no loading";
        EXPECT_NE(log.find(",end\n"), std::string::npos) << c.name;
    }
}

// A valid image is loaded, the game goes on to its first scene, and the image, unchanged, is not
// written again.
TEST(GameProgram, AValidSaveImageLoadsAndIsNotRewritten) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("save-valid", "en", {}, {shortSplash()}).empty());
    program.storeMagnification(2);
    const fs::path save = program.folder / "save";
    fs::create_directories(save);
    std::ofstream(save / "game.sav", std::ios::binary) << validImage;
    const auto before = saveFolder(save);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    bool scene = false;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!scene && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        const Shot shot = take(x, window);
        scene = shot.width == 640 && roomShown(shot, 2);
    }
    EXPECT_TRUE(scene) << "scene 8 with its first room";
    // Half a second of play, which writes nothing.
    x.waitFrames(window, 30);
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    EXPECT_EQ(saveFolder(save), before) << "the image as it was, never replaced";
    EXPECT_EQ(readAll(save / "game.sav"), validImage);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",scene[field]\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_EQ(log.find("svlast"), std::string::npos) << "nothing was left to save\n" << log;
}

// On SDL's disk driver the sound device writes its capture while the game runs; closing the window
// shuts the music down ("bgmexit(0).") in the teardown's order and the program ends promptly.
TEST(GameProgram, OnTheDiskAudioDriverTheMusicShutsDownAndTheProgramEndsPromptly) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("audio", "en", {}, {shortSplash()}).empty());
    const fs::path capture = program.folder / "audio.raw";
    Child child = start(program, "errors.txt", false,
                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()});
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    // Into room play, the device's capture begun.
    std::error_code size;
    EXPECT_TRUE(waitForLog(x, window, program, ",scene[field]\n", 1, 20s)) << program.dayLog();
    for (int i = 0; i < 200 && !(fs::exists(capture, size) && fs::file_size(capture, size) > 0); ++i)
        x.waitFrames(window, 1);
    x.askToClose(window);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(seconds, 3.0) << "from the close to the end of the process";
    const std::string log = program.dayLog();
    std::error_code ec;
    EXPECT_GT(fs::exists(capture, ec) ? fs::file_size(capture, ec) : 0u, 0u)
        << "the device ran on the disk driver\n"
        << log;
    size_t at = 0;
    for (const char* line : {",gini[ sound ]\n", ",main loop: ", ",end1010.\n", ",bgmexit(0).\n",
                             ",end1020.\n", ",end1040.\n", ",end1050.\n", ",svto:0\n", ",svend:", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_NE(log.find(",snd-dev:disk\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("snd-dev:no device"), std::string::npos) << "no fall-back to the dummy driver";
}

// ---- the toolbar

// The toolbar in the running game: a diagonal move shows it and a horizontal one does not; it
// fades over its last second and hides two seconds after the last move; button 2 and row 2 give
// twice the base size; the mixer button starts the first mixer on PATH (a stand-in here); the quit
// button asks first.
TEST(GameProgram, TheToolbar) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    const std::string caption = program.writePackage("toolbar", "en", {}, {shortSplash()});
    ASSERT_FALSE(caption.empty());
    const fs::path bin = program.folder / "bin", started = program.folder / "mixer-started";
    fs::create_directories(bin);
    std::ofstream(bin / "pavucontrol") << "#!/bin/sh\necho started > '" << started.string() << "'\n";
    fs::permissions(bin / "pavucontrol", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    Child child = start(program, "errors.txt", false, {"PATH=" + bin.string() + ":" + (path ? path : "")});
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, window, "toolbar_0_scene")) << readAll(child.errors);

    // Resting on the bar's strip (the move there shows it), until it hid itself: 2.8 s at most.
    ASSERT_EQ(pointer(window, "mousemove 100 8"), 0);
    const auto rested = std::chrono::steady_clock::now() + 2800ms;
    bool barShown = false;
    double resting = 0;
    while (std::chrono::steady_clock::now() < rested) {
        x.waitFrames(window, 1);
        resting = distanceFromTheBar(take(x, window));
        barShown = barShown || resting < 4;
        if (barShown && resting > 30) break;
    }
    EXPECT_GT(resting, 30) << "hidden though the pointer rests on it";
    ASSERT_EQ(pointer(window, "mousemove 200 8"), 0);
    // Not within 18 updates.
    x.waitFrames(window, 18);
    const Shot horizontal = take(x, window);
    keep(horizontal, "toolbar_1_horizontal");
    EXPECT_GT(distanceFromTheBar(horizontal), 30) << "a horizontal move does not show it";

    // A diagonal move: full for a second, then fading, then gone two seconds after the move.
    ASSERT_EQ(pointer(window, "mousemove 201 9"), 0);
    const auto moved = std::chrono::steady_clock::now();
    struct Sample {
        double seconds, distance;
    };
    std::vector<Sample> samples;
    while (std::chrono::steady_clock::now() < moved + 3500ms) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        const Shot shot = take(x, window);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - moved).count();
        samples.push_back({t, distanceFromTheBar(shot)});
        if (samples.size() == 8) keep(shot, "toolbar_2_shown");
        std::this_thread::sleep_for(30ms);
    }
    const double hidden = samples.back().distance;
    ASSERT_GT(hidden, 30) << "hidden in the end";
    double fadeStart = -1, gone = -1;
    int fading = 0;
    for (const Sample& s : samples) {
        if (fadeStart < 0 && s.distance > 4) fadeStart = s.seconds;
        if (s.distance > 0.2 * hidden && s.distance < 0.8 * hidden) ++fading;
        if (gone < 0 && s.distance > 0.95 * hidden) gone = s.seconds;
    }
    EXPECT_LT(samples.front().distance, 4) << "shown at once, opaque with the pointer over it";
    EXPECT_GT(fadeStart, 0.7) << "full for its first 60 updates";
    EXPECT_LT(fadeStart, 2.0);
    EXPECT_GE(fading, 3) << "a fade, not a cut";
    EXPECT_GT(gone, 1.6) << "hidden 120 updates after the move";
    EXPECT_LT(gone, 3.2);

    // Button 2 opens the rows; row 2 sets magnification 2.
    const fs::path screensize = program.folder / "profile" / "screensize.bin";
    ASSERT_EQ(pointer(window, "mousemove 290 20"), 0);
    x.waitFrames(window, 6);
    click(x, window, 302, 6);
    x.waitFrames(window, 10);
    keep(take(x, window), "toolbar_3_rows");
    click(x, window, 281, 41);
    for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(2); ++i) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(readAll(screensize), int32Bytes(2));
    XWindowAttributes twice{};
    for (int i = 0; i < 100 && XGetWindowAttributes(x.get(), window, &twice) && twice.width != 640; ++i)
        x.waitFrames(window, 1);
    EXPECT_EQ(twice.width, 640);
    EXPECT_EQ(twice.height, 480);
    keep(take(x, window), "toolbar_4_twice");

    // The mixer button (4, at 278 x 2): the stand-in first on PATH starts.
    ASSERT_EQ(pointer(window, "mousemove 500 100"), 0);
    x.waitFrames(window, 6);
    click(x, window, 556, 12);
    for (int i = 0; i < 100 && !fs::exists(started); ++i) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(fs::exists(started)) << "the stand-in mixer ran\n" << readAll(child.errors);

    // The quit button (1, at 314 x 2) asks; cancelled, the game goes on.
    ASSERT_EQ(pointer(window, "mousemove 500 100"), 0);
    x.waitFrames(window, 6);
    // Held a fixed 100 ms: the question's box holds the game's frames once it shows.
    ASSERT_EQ(pointer(window, clickAt(628, 12)), 0);
    Window box = 0;
    for (int i = 0; i < 100 && !box; ++i) {
        x.keepFocus(window, std::chrono::steady_clock::now() + 50ms);
        box = x.windowNamed(caption.c_str(), 0s, window);
    }
    ASSERT_NE(box, 0u) << "the quit question\n" << readAll(child.errors);
    closeBox(x, box, XK_Escape);
    EXPECT_EQ(x.windowNamed(caption.c_str(), 0s, window), 0u) << "the question closed";
    EXPECT_FALSE(finish(child, 300ms, nullptr, false) >= 0) << "no means the game goes on";

    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    EXPECT_EQ(program.dayLog().find("Err:"), std::string::npos) << program.dayLog();
}

// With instflip on, button 5 shows at (264, 8); a click switches instflip off, and it goes.
TEST(GameProgram, TheToolbarsInstflipButton) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("instflip", "en", {}, {shortSplash()}).empty());
    std::ofstream(program.folder / "option.ini") << "draw = OpenGL\nquicktalk = no\ninstflip = yes\n";
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, window, "instflip_0_scene")) << readAll(child.errors);
    // Over the bar, at full opacity: button 5's teal face at (260, 4), button 4's at (272, 4).
    const int teal[3] = {30, 110, 120};
    ASSERT_EQ(pointer(window, "mousemove 150 20"), 0);
    x.waitFrames(window, 3);
    ASSERT_EQ(pointer(window, "mousemove 200 6"), 0);
    Shot on;
    waitForSettledPicture(x, window, on,
                          [&](const Shot& s) { return s.near(272, 4, teal[0], teal[1], teal[2], 3); });
    keep(on, "instflip_1_on");
    EXPECT_TRUE(on.near(272, 4, teal[0], teal[1], teal[2], 3));
    EXPECT_TRUE(on.near(260, 4, teal[0], teal[1], teal[2], 3)) << "button 5 while instflip is on";
    click(x, window, 266, 6);
    ASSERT_EQ(pointer(window, "mousemove 201 7"), 0);
    Shot off;
    waitForSettledPicture(x, window, off,
                          [&](const Shot& s) { return s.near(260, 4, navy[0], navy[1], navy[2], 3); });
    keep(off, "instflip_2_off");
    EXPECT_TRUE(off.near(272, 4, teal[0], teal[1], teal[2], 3));
    EXPECT_TRUE(off.near(260, 4, navy[0], navy[1], navy[2], 3)) << "gone with instflip";
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
}

// Bad data: a section "areaname" without show_sec fails game init with the lookup error naming the
// key; a letterbox colour that does not parse is recorded, and the game runs on.
TEST(GameProgram, BadBannerAndLetterboxData) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    {
        ProgramFolder program(false);
        const std::string caption = program.writePackage(
            "showsec", "en", {},
            {{"system", "areaname", "ini", "position = {center-top,0,24}\nfade_sec = 0.5\n"}});
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0);
        const Window box = x.windowNamed(caption.c_str(), 30s);
        ASSERT_NE(box, 0u) << "the failure box\n" << readAll(child.errors);
        int code = -1;
        for (int i = 0; i < 40 && code < 0; ++i) {
            x.sendKey(box, XK_Return);
            code = finish(child, 250ms, nullptr, false);
        }
        EXPECT_EQ(code, 1);
        const std::string log = program.dayLog();
        EXPECT_NE(log.find(",Err:areaname.ini(show_sec)\n"), std::string::npos) << log;
        EXPECT_EQ(log.find(",- game init end\n"), std::string::npos) << log;
    }
    {
        ProgramFolder program(false);
        program.writePackage(
            "letterbox", "en", {},
            {{"system", "letterbox", "ini", "height = 32\ndelay = 30\ncolor = {0,0\n"}, shortSplash()});
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0);
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << readAll(child.errors);
        // The game runs on to its first scene, the recorded error on the error screen over it.
        bool scene = false;
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!scene && std::chrono::steady_clock::now() < until) {
            x.keepFocus(window, std::chrono::steady_clock::now());
            scene = program.dayLog().find(",scene[field]\n") != std::string::npos;
        }
        EXPECT_TRUE(scene) << program.dayLog();
        x.waitFrames(window, 30);
        keep(take(x, window), "letterbox_colour_error");
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
        EXPECT_NE(program.dayLog().find(",Err:ltbxc:{0,0\n"), std::string::npos) << program.dayLog();
    }
}

// lang_init "selist" and no "region": state 1 asks for the language in font0 over the splash
// colour; Return on the heading and cancel keep the list; the second language restarts the game
// in Japanese; a second start asks no more.
TEST(GameProgram, TheLanguageListChoosesJapaneseAndRestarts) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("langlist", "selist", {}, {shortSplash()}).empty());
    program.storeMagnification(2);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    Shot list;
    ASSERT_TRUE(waitForLanguageList(x, window, list)) << readAll(child.errors);
    // The cursor under the heading (the current item), its bar behind the middle of the row (y + 4
    // to y + 12) with a cap at each end; none under the other two. It grows in.
    const auto underlined = [](const Shot& shot, int top) {
        const int splash[3] = {32, 64, 128};
        return cursorBarIn(shot, 2 * 100, 2 * (top + 4), 2 * 236, 2 * (top + 12), splash);
    };
    waitForSettledPicture(x, window, list, [&](const Shot& s) { return underlined(s, 94) > 300; });
    keep(list, "6_language_list");
    // Words 62, 60 and 61, centred on 160 + font0's frame padding of 8, rows of 18 from 94.
    expectCaption(list, expectedText("English", 168 - 28, 112, 2));
    expectCaption(list, expectedText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 168 - 24, 130, 2));
    EXPECT_GT(list.whiteIn(2 * 108, 2 * 94, 2 * 228, 2 * 110), 200) << "the heading";
    EXPECT_GT(underlined(list, 94), 300) << "the underline under the heading";
    EXPECT_EQ(underlined(list, 112), 0);
    EXPECT_EQ(underlined(list, 130), 0);

    // Return on the heading: decided, then armed again; cancel is refused. The list stays, 24
    // updates after each.
    tapKey(x, window, "Return");
    x.waitFrames(window, 24);
    tapKey(x, window, "x");
    x.waitFrames(window, 36);
    EXPECT_TRUE(isLanguageList(take(x, window))) << "the list stays";
    EXPECT_FALSE(fs::exists(program.folder / "profile" / "region"));

    // Down twice and Return: "region" holds 1, and the game restarts through loading into scene 8,
    // its first room.
    tapKey(x, window, "Down");
    tapKey(x, window, "Down");
    Shot chosen;
    waitForSettledPicture(x, window, chosen, [&](const Shot& s) { return underlined(s, 130) > 100; });
    keep(chosen, "7_language_chosen");
    EXPECT_GT(underlined(chosen, 130), 100) << "the underline under the third item";
    EXPECT_EQ(underlined(chosen, 94), 0);
    tapKey(x, window, "Return");
    for (int i = 0; i < 100 && regionOf(program).size() != 4; ++i)
        x.keepFocus(window, std::chrono::steady_clock::now());
    EXPECT_EQ(regionOf(program), std::string("\x01\x00\x00\x00", 4));
    Shot scene;
    bool sawList = false;
    ASSERT_TRUE(waitForFirstScene(x, window, scene, sawList)) << readAll(child.errors);
    keep(scene, "8_room_after_the_restart");
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    std::string log = program.dayLog();
    EXPECT_NE(log.find(",splash save: "), std::string::npos) << log;
    EXPECT_NE(log.find(",scene[field]\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;

    // A second start with that file: straight to the splash, no list.
    fs::remove_all(program.folder / "dlog");
    Child again = start(program, "errors2.txt");
    ASSERT_GT(again.pid, 0);
    const Window second = x.waitForWindow(again.pid, 30s);
    ASSERT_NE(second, 0u) << readAll(again.errors);
    sawList = false;
    ASSERT_TRUE(waitForFirstScene(x, second, scene, sawList)) << readAll(again.errors);
    EXPECT_FALSE(sawList) << "no language list";
    x.askToClose(second);
    EXPECT_EQ(finish(again, 20s), 0) << readAll(again.errors);
}

// The player's bindings: with ok on F1 in a "key-user.ini" as the game writes it, F1 decides and
// the package's ok key does nothing; with another code the file is refused and the package's
// bindings apply.
TEST(GameProgram, TheBindingsOfKeyUser) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    const struct {
        const char* name;
        const char* code;
        const char* deciding;
        const char* ignored;
    } cases[] = {
        {"ok on F1", "210119a", "F1", "z"},
        {"a wrong code: the defaults", "210119x", "z", "F1"},
    };
    for (const auto& c : cases) {
        ProgramFolder program(false);
        ASSERT_FALSE(program.writePackage("keyuser", "selist", {}, {shortSplash()}).empty());
        program.storeMagnification(2);
        std::ofstream(program.folder / "profile" / "key-user.ini", std::ios::binary)
            << keyUserFile("F1 ", c.code);
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0) << c.name;
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << c.name << readAll(child.errors);
        Shot list;
        ASSERT_TRUE(waitForLanguageList(x, window, list)) << c.name << readAll(child.errors);
        tapKey(x, window, "Down");
        tapKey(x, window, "Down");
        tapKey(x, window, c.ignored);
        // Given 42 updates to decide.
        x.waitFrames(window, 42);
        EXPECT_FALSE(fs::exists(program.folder / "profile" / "region")) << c.name << ": " << c.ignored;
        EXPECT_TRUE(isLanguageList(take(x, window))) << c.name;
        tapKey(x, window, c.deciding);
        for (int i = 0; i < 100 && regionOf(program).size() != 4; ++i)
            x.keepFocus(window, std::chrono::steady_clock::now());
        EXPECT_EQ(regionOf(program), std::string("\x01\x00\x00\x00", 4)) << c.name << ": " << c.deciding;
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << c.name << readAll(child.errors);
    }
}

// ---- the events of the first room

// The first room's INTRO in the real window at magnification 2: the splash tells the first save
// status, then the talk window in the middle of the screen types the first words beside the
// player's face (amber, centred at (52, 120)) and waits for ok (z); the question opens the two
// answers, and the second (Down, z) leads to its own section, typed right-aligned; the call into
// "fix" returns; the boot's state section counts the coins to ten and tests its flags, its sound
// section plays the music; the event ends, taking its window. The day log holds each section
// started and each achievement unlocked once.
TEST(GameProgram, TheIntroTalksWaitsAndChooses) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("intro", "en").empty());
    program.storeMagnification(2);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);

    // The text area of the balloon (its three lines of font0, 18 pixels apart, from base (72, 94)
    // to the balloon's right edge at 288) and the face.
    const auto talking = [](const Shot& s) { return s.whiteIn(144, 192, 576, 288) > 0; };
    // Kix's face: the skin between the eyes, below the cap's brim (face-kix pixel (16, 14)).
    const auto face = [](const Shot& s) { return s.near(104, 236, 240, 196, 150); };
    Shot shot;
    ASSERT_TRUE(waitForPicture(
        x, window, shot, [](const Shot& s) { return s.whiteIn(56, 24, 460, 56) > 50; }, 20s))
        << "a status line on the splash";
    keep(shot, "intro_1_splash_status");
    expectCaption(shot, expectedText("Checking the save data...", 28, 12, 2));
    ASSERT_TRUE(waitForPicture(
        x, window, shot, [&](const Shot& s) { return roomShown(s, 2) && talking(s); }, 20s))
        << "INTRO's talk window over 00boot";
    keep(shot, "intro_2_typing");
    EXPECT_TRUE(face(shot)) << "the player's face beside the text";
    // Typed to its end, the page icon (amber) after it while the key is awaited.
    ASSERT_TRUE(
        waitForPicture(x, window, shot, [](const Shot& s) { return s.near(410, 202, 220, 150, 40); }));
    keep(shot, "intro_3_key_wait");
    expectCaption(shot, expectedText("Hello! I am Kix.", 72, 94, 2));

    // Ok counts after ten updates of the wait (twelve frames are given once it shows); then the
    // next text, typed to its end.
    const auto next = [&](const char* keyName, const Caption& text, const char* keepAs) {
        if (!waitForOkAwaited(x, window, shot)) return false;
        x.waitFrames(window, framesBeforeOk(shot));
        tapKey(x, window, keyName);
        const bool shown =
            waitForPicture(x, window, shot, [&](const Shot& s) { return pixelsNotOfCaption(s, text) == 0; });
        keep(shot, keepAs);
        return shown;
    };
    // The question, and above the balloon's right end the framed list of the two answers.
    ASSERT_TRUE(next("z", expectedText("Shall we look around?", 72, 94, 2), "intro_4_choice"));
    ASSERT_TRUE(waitForPicture(x, window, shot, answersShown)) << "the answers' cursor";
    EXPECT_GT(shot.whiteIn(470, 105, 620, 185), 200) << "the answers";
    // The second answer: its own section, typed right-aligned to the balloon's right edge.
    tapKey(x, window, "Down");
    ASSERT_TRUE(next("z", expectedText("Oh... later, then.", 288 - 18 * 8, 94, 2), "intro_5_second_answer"));
    EXPECT_EQ(shot.whiteIn(470, 105, 620, 185), 0) << "the answers closed";
    // Then the section after it, which calls the note of "fix"; its exit returns to the last words.
    ASSERT_TRUE(next("z", expectedText("A word from the fix file.", 72, 94, 2), "intro_6_fix_note"));
    // The boot's state section: goods, the coins counted to ten, the flags; then its sound section.
    // Ok (z) goes on page by page until the text shows.
    const auto onTo = [&](const Caption& text, const char* keepAs) {
        const bool shown =
            okUntil(x, window, shot, [&](const Shot& s) { return pixelsNotOfCaption(s, text) == 0; });
        keep(shot, keepAs);
        return shown;
    };
    ASSERT_TRUE(onTo(expectedText("You found a secret.", 72, 94, 2), "intro_7_state"))
        << "the coin flag and the global flag were set and tested";
    ASSERT_TRUE(onTo(expectedText("And now the fanfare!", 72, 94, 2), "intro_8_sound"));
    ASSERT_TRUE(onTo(expectedText("Off you go.", 72, 94, 2), "intro_9_last_words"));
    EXPECT_TRUE(face(shot));
    ASSERT_TRUE(waitForOkAwaited(x, window, shot));
    x.waitFrames(window, framesBeforeOk(shot));
    tapKey(x, window, "z");
    // The event ends, taking its window, and leads to the save slots (no slot holds a game yet).
    ASSERT_TRUE(waitForPicture(x, window, shot, [&](const Shot& s) { return !roomShown(s, 2); }))
        << "the save slots in place of the room";
    ASSERT_TRUE(waitForLog(x, window, program, ",scene[slots]\n", 1)) << program.dayLog();
    ASSERT_TRUE(waitForSettledPicture(x, window, shot,
                                      [](const Shot& s) { return s.whiteIn(0, 0, 640, 480) > 1000; }));
    keep(shot, "intro_10_slots");

    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    // The jump of the answer and the call are logged; running on into the next section is not.
    for (const char* line : {",*[INTRO]\n", ",*[INTRO_NO]\n", ",*[FIX_NOTE]\n", ",*[INTRO_COUNTED]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    // Both achievements, the coins reaching ten and "achi", each reported once.
    size_t unlocks = 0;
    for (size_t p = log.find(",ignr cloud:set_on\n"); p != std::string::npos;
         p = log.find(",ignr cloud:set_on\n", p + 1))
        ++unlocks;
    EXPECT_EQ(unlocks, 2u) << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_EQ(log.find("EVER"), std::string::npos) << log;
}

// Bad events in the first room. An unknown code at row 3 of 00boot fails its load: the error screen
// (its red band over the uncovered room) names the file and row while the game runs on, and it
// closes cleanly. A section that jumps to itself yields each update: the room shows, the program
// keeps near its 60 updates a second (a loop that spun on the event would make few or none; a
// loaded machine drops a few) and closes.
TEST(GameProgram, BadEventsOfTheFirstRoom) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    const struct {
        const char* name;
        const char* events;
        const char* error; // null: none
    } cases[] = {
        {"unknown code", "*[INTRO]\n<fadI Hi\n<zzzz\n", "Err:00boot.zneve[ row 3 ]:-6:check tags\n"},
        {"self jump", "*[INTRO]\n<fadI <jump[INTRO]\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program(false);
        ASSERT_FALSE(
            program
                .writePackage("badevents", "en", {}, {{"text", "00boot", "zneve", c.events}, shortSplash()})
                .empty());
        program.storeMagnification(2);
        Child child = start(program, "errors.txt");
        ASSERT_GT(child.pid, 0);
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << readAll(child.errors);
        // The error screen's band: red at half opacity over whatever is below.
        const auto band = [](const Shot& s) {
            const uint8_t* p = s.at(30, 240);
            return p[0] > 90 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
        };
        Shot shot;
        if (c.error) {
            ASSERT_TRUE(waitForPicture(x, window, shot, band, 20s)) << "the error screen";
        } else {
            ASSERT_TRUE(waitForPicture(
                x, window, shot, [](const Shot& s) { return roomShown(s, 2); }, 20s));
            // Two seconds of the clock over which the rate is measured.
            x.keepFocus(window, std::chrono::steady_clock::now() + 2s);
            shot = take(x, window);
            EXPECT_FALSE(band(shot));
            EXPECT_TRUE(roomShown(shot, 2));
        }
        keep(shot, c.error ? "bad_events_unknown_code" : "bad_events_self_jump");
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
        const std::string log = program.dayLog();
        EXPECT_NE(log.find(",end\n"), std::string::npos) << log;
        if (c.error) {
            EXPECT_NE(log.find(c.error), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
        // "main loop: U updates, F frames, T ms, ..."
        const size_t at = log.find("main loop: ");
        ASSERT_NE(at, std::string::npos) << log;
        long updates = 0, frames = 0, ms = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "main loop: %ld updates, %ld frames, %ld ms", &updates,
                              &frames, &ms),
                  3);
        ASSERT_GT(ms, 1000);
        const double rate = 1000.0 * double(updates) / double(ms);
        EXPECT_GT(rate, 45.0);
        EXPECT_LT(rate, 65.0);
    }
}

// ---- the menu scenes

// In the field, Menu opens the command menu and its last item the system menu; the manual turns a
// page and returns; the key configuration takes new keys (a repeat in the first group refused, one
// key in both groups) and writes them, F2 keeps the file; Japanese restarts the game and the menu
// speaks it; to the title restarts; quit and yes end the program after the last-played time. The
// next start uses the keys, and F3 then F1 writes the defaults.
TEST(GameProgram, TheMenuScenes) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("menus", "en", {}, {quietBoot(), shortSplash()}).empty());
    program.storeMagnification(1);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, w, "8_before_the_menu")) << readAll(child.errors);
    ASSERT_TRUE(openSystemMenu(x, w, program, "a")) << program.dayLog();
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu")) << readAll(child.errors);

    // The manual: its first page, right turns it, ok returns.
    tapKeys(x, w, {"Down", "z"});
    ASSERT_TRUE(waitForText(x, w, "How to play", 24, 40, 40, "12_manual"));
    tapKey(x, w, "Right");
    ASSERT_TRUE(waitForText(x, w, "The buttons", 24, 40, 40, "12_manual_page_2"));
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_again"));

    // Key configuration: ok z, then z again (refused: the group starts again), z, cancel x; left,
    // up, right, down, jump c, shot v, menu m, arm left q, arm right z (ok's key, another group).
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForText(x, w, "OK", 4 + 32, 88, 88, "10_key_configuration"));
    tapKey(x, w, "F1");
    tapKeys(x, w, {"z", "z", "z", "x", "Left", "Up", "Right", "Down", "c", "v", "m", "q"});
    keep(take(x, w), "10_key_configuration_assigning");
    // The last key, then the question, which takes F1 after 30 updates.
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForLog(x, w, program, ",*[KeyCfg_AftSure]\n", 1)) << program.dayLog();
    x.waitFrames(w, 36);
    tapKey(x, w, "F1");
    for (int i = 0; i < 100 && keyUserOf(program).empty(); ++i)
        x.keepFocus(w, std::chrono::steady_clock::now());
    const std::string written = keyUserOf(program);
    const std::string expected =
        std::string("\xEF\xBB\xBF") +
        "code=210119a\r\nkeyOk=z\r\nkeyCancel=x\r\nkeyL=\xE2\x86\x90\r\nkeyU=\xE2\x86\x91\r\n"
        "keyR=\xE2\x86\x92\r\nkeyD=\xE2\x86\x93\r\nkeyJump=c\r\nkeyShot=v\r\nkeyMenu=m\r\n"
        "keyStop=no-use\r\nkeyArmL=q\r\nkeyArmR=z\r\nbtnOk=0\r\nbtnCancel=1\r\nbtnJump=2\r\n"
        "btnShot=3\r\nbtnMenu=7\r\nbtnStop=no-use\r\nbtnArmL=4\r\nbtnArmR=5";
    EXPECT_EQ(written, expected);
    // The result, which takes ok after 20 updates.
    ASSERT_TRUE(waitForLog(x, w, program, ",*[KeyCfg_Applied]\n", 1)) << program.dayLog();
    x.waitFrames(w, 26);
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_after_the_keys"));
    // Again, all rows given, then F2: the file stays.
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForText(x, w, "OK", 4 + 32, 88, 88, "10_key_configuration_again"));
    tapKeys(x, w, {"F1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "p"});
    ASSERT_TRUE(waitForLog(x, w, program, ",*[KeyCfg_AftSure]\n", 2)) << program.dayLog();
    x.waitFrames(w, 36);
    tapKey(x, w, "F2");
    ASSERT_TRUE(waitForLog(x, w, program, ",*[KeyCfg_Canceled]\n", 1)) << program.dayLog();
    x.waitFrames(w, 26);
    EXPECT_EQ(keyUserOf(program), written);
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_after_f2"));

    // Language: Japanese writes 1 into "region" and restarts; the menu is then in Japanese.
    tapKeys(x, w, {"Down", "Down", "Down", "z"});
    ASSERT_TRUE(waitForText(x, w, "English", 160 - 28, 30, 50, "11_language"));
    // The first start wrote the package's language, English.
    const std::string english = regionOf(program);
    tapKeys(x, w, {"Up", "z"});
    for (int i = 0; i < 100 && regionOf(program) == english; ++i)
        x.keepFocus(w, std::chrono::steady_clock::now());
    EXPECT_EQ(regionOf(program), std::string("\x01\x00\x00\x00", 4));
    ASSERT_TRUE(waitForTheScene(x, w, "8_after_the_language"));
    ASSERT_TRUE(openSystemMenu(x, w, program, "m")) << program.dayLog();
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_japanese", true)) << readAll(child.errors);
    // Back to the game.
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForTheScene(x, w, "8_back_from_the_menu"));
    // To the title, yes: the game restarts.
    ASSERT_TRUE(openSystemMenu(x, w, program, "m")) << program.dayLog();
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_to_the_title", true));
    // A decision of the menu's list takes 10 updates before the question shows.
    tapKeys(x, w, {"Down", "Down", "Down", "Down", "z"});
    x.waitFrames(w, 14);
    tapKeys(x, w, {"Up", "z"});
    ASSERT_TRUE(waitForTheScene(x, w, "8_after_to_the_title"));
    // Quit, yes.
    ASSERT_TRUE(openSystemMenu(x, w, program, "m")) << program.dayLog();
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_quit", true));
    tapKeys(x, w, {"Down", "Down", "Down", "Down", "Down", "z"});
    x.waitFrames(w, 14);
    keep(take(x, w), "13_system_menu_the_question");
    tapKeys(x, w, {"Up", "z"});
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find("scene[sysmenu]"), std::string::npos) << log;
    EXPECT_NE(log.find("end"), std::string::npos) << log;
    EXPECT_NE(readAll(program.folder / "save" / "game.sav").find("lasttime.bin"), std::string::npos)
        << "the last-played time in the save image";
    // Three starts of "INTRO": the boot, the language's restart and the title's.
    size_t intros = 0;
    for (size_t at = log.find("fld-ent:INTRO"); at != std::string::npos;
         at = log.find("fld-ent:INTRO", at + 1))
        ++intros;
    EXPECT_EQ(intros, 3u) << log;

    // The next start takes the keys of the file: m opens the menus (in English: the package's
    // lang_init is "en"); F3 then F1 writes the defaults.
    Child second = start(program, "errors2.txt");
    ASSERT_GT(second.pid, 0);
    w = x.waitForWindow(second.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(second.errors);
    ASSERT_TRUE(waitForTheScene(x, w, "8_second_start")) << readAll(second.errors);
    ASSERT_TRUE(openSystemMenu(x, w, program, "m")) << program.dayLog();
    ASSERT_TRUE(waitForSystemMenu(x, w, "13_system_menu_second_start")) << readAll(second.errors);
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForText(x, w, "OK", 4 + 32, 88, 88, "10_key_configuration_second_start"));
    tapKey(x, w, "F3");
    // The defaults' question takes F1 after 30 updates.
    ASSERT_TRUE(waitForLog(x, w, program, ",*[KeyCfg_InitSure]\n", 1)) << program.dayLog();
    x.waitFrames(w, 36);
    tapKey(x, w, "F1");
    for (int i = 0; i < 100 && keyUserOf(program) == written; ++i)
        x.keepFocus(w, std::chrono::steady_clock::now());
    const std::string defaults = keyUserOf(program);
    EXPECT_NE(defaults.find("keyMenu=a\r\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("keyArmR=w\r\n"), std::string::npos) << defaults;
    x.askToClose(w);
    EXPECT_EQ(finish(second, 20s), 0) << readAll(second.errors);
}

// ---- the music and sounds of the first room, heard

// On the disk driver, the boot room's sound section is heard: while its first line waits for the
// key the capture holds a stretch of the library's render of the demo tune at the configured
// volume 0.6; while the last waits, one of the fanfare at 0.6 x muVo's 80 percent. The fanfare
// loops on (muFI plays looped) into the save slots the event leads to, and each move of their
// selection adds its sound to it.
TEST(GameProgram, TheFirstRoomsMusicAndSoundsAreHeard) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("heard", "en", {}, {shortSplash()}).empty());
    program.storeMagnification(2);
    const fs::path capture = program.folder / "heard.raw";
    Child child = start(program, "errors.txt", false,
                        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()});
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    Shot shot;
    // Ok page by page until the text shows.
    const auto onTo = [&](const char* text, const char* keepAs) {
        const Caption c = expectedText(text, 72, 94, 2);
        const bool shown = okUntil(x, w, shot, [&](const Shot& s) { return pixelsNotOfCaption(s, c) == 0; });
        keep(shot, keepAs);
        return shown;
    };
    // The frames of the capture once it holds `more` frames past what it held when called (the
    // device writes it as it plays).
    const auto captureOn = [&](size_t more) {
        const size_t from = captureFrames(capture);
        for (int i = 0; i < 600 && captureFrames(capture) < from + more; ++i) x.waitFrames(w, 1);
        return captureFrames(capture);
    };
    const size_t half = 22050, window = 2048;
    // Each stretch is taken half a second before the capture's end, once the capture holds a
    // second of the key's wait.
    ASSERT_TRUE(onTo("Hear the tune of this room?", "heard_1_tune")) << readAll(child.errors);
    const size_t tuneAt = captureOn(2 * half);
    ASSERT_TRUE(onTo("And now the fanfare!", "heard_2_fanfare"));
    const size_t fanfareAt = captureOn(2 * half);
    ASSERT_TRUE(onTo("Off you go.", "heard_3_last_words"));
    ASSERT_TRUE(waitForOkAwaited(x, w, shot));
    x.waitFrames(w, framesBeforeOk(shot));
    tapKey(x, w, "z");
    // The save slots, and a second of the fanfare in them before the moves.
    ASSERT_TRUE(waitForLog(x, w, program, ",scene[slots]\n", 1)) << program.dayLog();
    const size_t menuAt = captureOn(2 * half);
    tapKey(x, w, "Down");
    const size_t firstMoveAt = captureOn(half + window);
    tapKey(x, w, "Down");
    const size_t secondMoveAt = captureOn(half + window);
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);

    const std::string bytes = readAll(capture);
    std::vector<int16_t> heard(bytes.size() / 2);
    std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
    const PieceRender demo("demo", 0.6f, 0, 30), loud("fanfare", 0.6f * 0.8f, 0.5f, 30);
    ASSERT_GT(tuneAt, half + window);
    const std::vector<int16_t> tune = framesOf(heard, tuneAt - half, window);
    ASSERT_FALSE(tune.empty() || silent(tune)) << "the tune plays while the key is awaited";
    EXPECT_TRUE(demo.holds(tune)) << "a stretch of the demo tune at volume 0.6";
    const std::vector<int16_t> fanfare = framesOf(heard, fanfareAt - half, window);
    ASSERT_FALSE(fanfare.empty() || silent(fanfare));
    EXPECT_FALSE(demo.holds(fanfare)) << "no longer the demo tune";
    EXPECT_TRUE(loud.holds(fanfare)) << "the fanfare at 80 percent";
    // A move's sound is there where the capture leaves the fanfare's render.
    EXPECT_TRUE(loud.holds(framesOf(heard, menuAt - half, window))) << "only the fanfare before the moves";
    const auto effectIn = [&](size_t from, size_t to) {
        for (size_t f = from; f + window <= to; f += window)
            if (!loud.holds(framesOf(heard, f, window))) return true;
        return false;
    };
    EXPECT_TRUE(effectIn(menuAt, firstMoveAt)) << "the first move's sound";
    EXPECT_TRUE(effectIn(firstMoveAt, secondMoveAt)) << "the second move's sound";
}

// ---- room units

// The first zoo room, z01, played as the game's first room (its file and events in place of
// 00boot's). Its colour filter tints the view (0.8, 0.2, 0.2) at alpha 0.3: the sky (60, 90, 140)
// shows as 0.7 x sky + 0.3 x (204, 51, 51) = (103, 78, 113), the grass (60, 170, 60) as
// (103, 134, 57). Its tile line (flag 1) lies grown as a bridge of grass from cell (4, 9) to the
// brick at (12, 9); the parallax strip of layer 2's clouds drifts left along base rows 48..63, and
// snow falls over the view.
// Walking right the player touches the trigger "zooTouch", whose event starts (the events' stand-in
// logs it; it never ends there, so later touches wait).
TEST(GameProgram, TheFirstZooRoomsUnits) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    const std::string zoo = readAll(fs::path(ZN_GENDATA_DIR) / "field/z01.znpack");
    const std::string events = readAll(
        fs::path(std::getenv("ZN_SOURCE_DIR") ? std::getenv("ZN_SOURCE_DIR") : ".") / "data/text/z01.zneve");
    ASSERT_FALSE(zoo.empty());
    ASSERT_FALSE(events.empty());
    ASSERT_FALSE(
        program
            .writePackage(
                "zoo", "en", {},
                {{"field", "00boot", "znpack", zoo}, {"text", "00boot", "zneve", events}, shortSplash()})
            .empty());
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    const auto tinted = [](const Shot& s) {
        return s.width == 320 && s.near(40, 100, 103, 78, 113, 4) && s.near(150, 210, 103, 134, 57, 4);
    };
    Shot first;
    bool shown = false;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!shown && std::chrono::steady_clock::now() < until) {
        x.keepFocus(window, std::chrono::steady_clock::now());
        first = take(x, window);
        shown = tinted(first);
    }
    keep(first, "zoo1_1_tinted");
    ASSERT_TRUE(shown) << "the tinted sky and grass";
    // The bridge: grass on row 9 from column 4 to 11, as on the floor's top row; none at 12.
    const uint8_t* floor = first.at(8 * 16 + 8, 13 * 16 + 2);
    // A snow flake may lie over one sample point: one of three in the cell's top row suffices.
    const auto grassAt = [&](int column) {
        int n = 0;
        for (int dx : {3, 8, 13})
            n += first.near(column * 16 + dx, 9 * 16 + 1, floor[0], floor[1], floor[2], 0);
        return n > 0;
    };
    for (int column = 4; column <= 11; ++column) EXPECT_TRUE(grassAt(column)) << column;
    EXPECT_FALSE(grassAt(13));
    // The strip moves between shots 30 updates apart.
    x.waitFrames(window, 30);
    const Shot later = take(x, window);
    keep(later, "zoo1_2_strip_moved");
    int changed = 0;
    for (int y = 48; y < 64; ++y)
        for (int px = 0; px < 320; ++px)
            changed += std::memcmp(first.at(px, y), later.at(px, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(changed, 50) << "the parallax strip's band";
    // The snow falls: pixels change below the strip too.
    int snow = 0;
    for (int y = 70; y < 200; ++y)
        for (int px = 20; px < 300; ++px)
            snow += std::memcmp(first.at(px, y), later.at(px, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(snow, 40) << "the snow between two shots";
    // Walk right onto the trigger.
    EXPECT_TRUE(holdKeyUntil(x, window, program, "Right", ",*[zooTouch]\n", 1)) << program.dayLog();
    x.waitFrames(window, 10);
    keep(take(x, window), "zoo1_3_walked");
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    EXPECT_NE(log.find(",*[zooTouch]\n"), std::string::npos) << "the touch trigger's section ran\n" << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

// The zoo rooms z02 to z05, each entered from the boot event and played with the keys its units
// need. Units without pictures of their own show by what they do to the map and the log:
// z02: the timer and the enemy counter fire by themselves; walking right the player touches
// z2Touch and collects the two dots at cells (11, 12) and (12, 12), completing z2Dots (the dot
// tiles are gone from the picture).
// z03: walking right the player touches z3Shake (the quake's flag: the screen shakes) and z3Calm.
// z04: walking right the player touches z4Grow (a grass bridge grows on row 9 from column 4 to 11),
// z4Eat (the bricks of cells (8..10, 4..5) go), z4Break (the chain on row 7) and z4Swap (a hill's
// top of layer 1 at cells (4..6, 2)); the rising block leaves the floor before it, and the player
// walks on to z4Past.
// z05: the player jumps off the bounce pad, walks into the passage of the wall at column 12 and
// comes out on its right side onto z5Past.
// z06 .. z10: walking right the player touches the room's trigger zNNTouch, whose section runs
// (z06's sends the gondola up out of the room and back, z08's sets the flag of the second gate,
// z09's sends the cover dissolver on, z10's calls the atten's mark), and the view changes while the
// units move; in z08 the door's touch sets the door's own flag, so it opens and the player walks on
// past it.
TEST(GameProgram, TheZooRoomsUnits) {
    const auto cellChanged = [](const ZooPictures& p, size_t step, int column, int row) {
        return changedIn(p.shown, p.steps.at(step), column * 16, row * 16, column * 16 + 16, row * 16 + 16) >
               20;
    };
    const auto moved = [](const ZooPictures& p) {
        EXPECT_GT(changedIn(p.shown, p.steps.at(0), 0, 0, 320, 240), 100) << "the player and the units moved";
    };
    const struct {
        ZooVisit visit;
        std::function<void(const ZooPictures&)> check;
    } rooms[] = {
        {{"z02",
          "pos1",
          70,
          110,
          90,
          {{"keydown Right", "z2Dots", "keyup Right", "walked"}},
          {"z2Count", "z2Timer", "z2Touch", "z2Dots"}},
         [&](const ZooPictures& p) {
             EXPECT_TRUE(cellChanged(p, 0, 11, 12)) << "the first dot";
             EXPECT_TRUE(cellChanged(p, 0, 12, 12)) << "the second dot";
         }},
        {{"z03",
          "pos1",
          90,
          80,
          120,
          {{"keydown Right", "z3Shake", "", "shaking"}, {"", "z3Calm", "keyup Right", "calm"}},
          {"z3Shake", "z3Calm"}},
         nullptr},
        {{"z04",
          "pos1",
          110,
          90,
          70,
          {{"keydown Right", "z4Past", "keyup Right", "changed"}},
          {"z4Grow", "z4Eat", "z4Break", "z4Swap", "z4Past"}},
         [&](const ZooPictures& p) {
             // The bridge: the floor's grass on row 9 from column 4 to 11.
             const uint8_t* grass = p.shown.at(8 * 16 + 8, 13 * 16 + 2);
             for (int column = 4; column <= 11; ++column)
                 EXPECT_TRUE(p.steps[0].near(column * 16 + 8, 9 * 16 + 2, grass[0], grass[1], grass[2], 0))
                     << column;
             for (int column = 8; column <= 10; ++column)
                 for (int row = 4; row <= 5; ++row) EXPECT_TRUE(cellChanged(p, 0, column, row)) << "eaten";
             for (int column = 4; column <= 6; ++column) EXPECT_TRUE(cellChanged(p, 0, column, 2)) << "hills";
         }},
        {{"z05",
          "pos1",
          80,
          100,
          130,
          {{"keydown Right frames 21 keydown c frames 6 keyup c", "z5Past", "keyup Right", "through"}},
          {"z5Past"}},
         [&](const ZooPictures& p) {
             // The player's suit right of the wall.
             EXPECT_GT(pixelsNear(p.steps[0], 60, 90, 200, 208, 150, 300, 208), 10)
                 << "the player beyond the wall";
         }},
        {{"z06", "pos1", 100, 70, 70, {{"keydown Right", "z06Touch", "keyup Right", "walked"}}, {"z06Touch"}},
         moved},
        {{"z07", "pos1", 80, 60, 100, {{"keydown Right", "z07Touch", "keyup Right", "walked"}}, {"z07Touch"}},
         moved},
        {{"z08",
          "pos1",
          50,
          100,
          70,
          {{"keydown Right", "z08Door", "frames 60 keyup Right", "walked"}},
          {"z08Touch", "z08Door"}},
         [&](const ZooPictures& p) {
             // The player's suit beyond the door at column 7.
             EXPECT_GT(pixelsNear(p.steps[0], 60, 90, 200, 7 * 16, 150, 320, 240), 20)
                 << "the player past the door";
         }},
        {{"z09",
          "pos1",
          110,
          90,
          120,
          {{"keydown Right", "z09Touch", "keyup Right", "walked"}},
          {"z09Touch"}},
         moved},
        {{"z10", "pos1", 70, 90, 60, {{"keydown Right", "z10Touch", "keyup Right", "walked"}}, {"z10Touch"}},
         moved},
    };
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.visit.room);
        ZooPictures pictures;
        visitZooRoom(r.visit, pictures);
        if (::testing::Test::HasFatalFailure()) return;
        if (r.check) r.check(pictures);
    }
}

// ---- the renderers and the debug scenes

// The room as each renderer draws it: OpenGL, OpenGL without framebuffer objects (Mesa told to
// offer GL 2.1 without them: frames drawn straight into the window), the second renderer on SDL's
// accelerated driver and forced to its software driver, and, where GL cannot run (no driver for the
// display's GLX, or a display without GLX), draw = OpenGL falling back to the second renderer in
// software. Each picture is the OpenGL one's within a small tolerance, before and after Alt+Enter;
// the day log says whether frames went through an offscreen target or straight to the window.
TEST(GameProgram, EveryRendererDrawsTheRoomAlike) {
    {
        Display x;
        ZN_REQUIRE_DISPLAY(x);
    }
    const struct {
        const char* name;
        const char* draw;
        std::vector<std::string> environment;
        bool withoutGl;
        std::vector<const char*> logged;
    } runs[] = {
        {"opengl", "OpenGL", {}, false, {",drwplt:OpenGL\n", ",drw-slct:GL\n", ",drw-off:320x240\n"}},
        {"opengl_without_framebuffers",
         "OpenGL",
         {"MESA_GL_VERSION_OVERRIDE=2.1",
          "MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object"},
         false,
         {",drwplt:OpenGL\n", ",drw-slct:GL\n", ",drw-dir\n"}},
        {"sdl_accelerated",
         "DirectX11",
         {},
         false,
         {",drwplt:DirectX11\n", ",sdr-cr-acc\n", ",sdr-drv:opengl\n", ",sdr-blend:pm\n", ",drw-slct:DX\n",
          ",drw-off:320x240\n"}},
        {"sdl_software",
         "DirectX11",
         {"SDL_RENDER_DRIVER=software"},
         false,
         {",sdr-cr-acc\n", ",sdr-drv:software\n", ",sdr-blend:str\n", ",drw-slct:DX\n",
          ",drw-off:320x240\n"}},
        // The system's GL library, failing to find its driver, leaks from a module it unloads
        // again, which no suppression can name: the sanitizer build's leak check is off here.
        {"sdl_without_gl_driver",
         "OpenGL",
         {"LIBGL_DRIVERS_PATH=/nonexistent", "LSAN_OPTIONS=detect_leaks=0"},
         false,
         {",drwplt:OpenGL\n", ",sdr-drv:software\n", ",drw-slct:DX\n", ",drw-off:320x240\n"}},
        {"sdl_without_gl",
         "OpenGL",
         {},
         true,
         {",win-plain:", ",drwplt:OpenGL\n", ",sdr-cr-soft\n", ",sdr-drv:software\n", ",drw-slct:DX\n",
          ",drw-off:320x240\n"}},
    };
    Shot reference[2];
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        std::optional<ServerWithoutGl> server;
        std::vector<std::string> environment = run.environment;
        if (run.withoutGl) {
            server.emplace();
            ASSERT_FALSE(server->name.empty()) << "an X server without GLX";
            environment.push_back("DISPLAY=" + server->name);
        }
        Display x;
        ASSERT_TRUE(x);
        ProgramFolder program(false);
        ASSERT_FALSE(
            program.writePackage((std::string("renderer_") + run.name).c_str(), "en", {}, {shortSplash()})
                .empty());
        std::ofstream(program.folder / "option.ini") << "draw = " << run.draw << "\nquicktalk = no\n";
        const fs::path screensize = program.storeMagnification(2);
        ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
        Child child = start(program, "errors.txt", false, environment);
        ASSERT_GT(child.pid, 0);
        const Window window = x.waitForWindow(child.pid, 30s);
        ASSERT_NE(window, 0u) << readAll(child.errors);
        Shot shots[2];
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            x.keepFocus(window, std::chrono::steady_clock::now());
            shots[0] = take(x, window);
            if (shots[0].width == 640 && shots[0].height == 480 && roomShown(shots[0], 2)) break;
        }
        ASSERT_TRUE(roomShown(shots[0], 2)) << "the room at magnification 2";
        keep(shots[0], (std::string("renderer_") + run.name).c_str());
        EXPECT_EQ(runTool({"xdotool", "mousemove", "640", "500", "key", "alt+Return"}), 0);
        for (int i = 0; i < 100 && readAll(screensize) != int32Bytes(1); ++i)
            std::this_thread::sleep_for(50ms);
        // The toolbar the pointer's move showed hides again first.
        waitForSettledPicture(x, window, shots[1],
                              [](const Shot& s) { return s.width == 320 && roomShown(s, 1); });
        keep(shots[1], (std::string("renderer_") + run.name + "_smaller").c_str());
        ASSERT_EQ(shots[1].width, 320);
        EXPECT_TRUE(roomShown(shots[1], 1)) << "the picture kept after Alt+Enter";
        x.askToClose(window);
        EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
        const std::string log = program.dayLog();
        for (const char* line : run.logged)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
        if (reference[0].rgba.empty()) {
            reference[0] = shots[0];
            reference[1] = shots[1];
            continue;
        }
        // The sparkles of the room move between pictures; everything else is the same within a
        // few levels (the software path rounds straight-alpha copies).
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(shots[i].rgba.size(), reference[i].rgba.size());
            size_t differing = 0;
            for (size_t p = 0; p < shots[i].rgba.size(); p += 4)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(shots[i].rgba[p + c] - reference[i].rgba[p + c]) > 8) {
                        ++differing;
                        break;
                    }
            EXPECT_LT(differing, shots[i].rgba.size() / 4 / 100) << "pixels unlike OpenGL's, picture " << i;
        }
    }
}

// F1 in room play: in a development build the debug menu, whose toggles turn the information
// overlay and the screen log on and whose "export png" writes the named surfaces into profile/tex;
// in the player's build nothing.
TEST(GameProgram, FOneOpensTheDebugMenuInADevelopmentBuildOnly) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("debugmenu", "en", {}, {quietBoot(), shortSplash()}).empty());
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, window, "debug_0_room")) << readAll(child.errors);
    const Shot room = take(x, window);
    EXPECT_EQ(room.whiteIn(0, 0, 320, 240) - room.whiteIn(0, 0, 64, 32), 0)
        << "no text over the room but the gems' count in the HUD's corner";
    tapKey(x, window, "F1");
#ifdef ZN_DEBUG_SCENES
    ASSERT_TRUE(waitForLog(x, window, program, ",scene[dMenu]\n", 1)) << program.dayLog();
    Shot menu;
    // Its texts in white, faded in.
    waitForSettledPicture(x, window, menu, [](const Shot& s) { return s.whiteIn(0, 0, 320, 120) > 300; });
    keep(menu, "debug_1_menu");
    EXPECT_FALSE(roomShown(menu, 1)) << "the menu over its back image";
    // "show logs" at (52, 27) and "show info" at (52, 49), then "export png" at (136, 38).
    for (const auto& at : {std::pair{52, 27}, {52, 49}, {136, 38}}) click(x, window, at.first, at.second);
    keep(take(x, window), "debug_2_toggled");
    // "CLOSE" at (136, 104): the field again, now with the overlay's texts and the screen log.
    click(x, window, 136, 104);
    ASSERT_TRUE(waitForLog(x, window, program, ",scene[field]\n", 2)) << program.dayLog();
    Shot overlays;
    waitForSettledPicture(x, window, overlays, [](const Shot& s) { return s.whiteIn(0, 0, 320, 240) > 50; });
    keep(overlays, "debug_3_room_with_overlays");
    EXPECT_GT(overlays.whiteIn(0, 0, 320, 240), 50) << "texts over the room";
#else
    // The 30 updates it would take.
    x.waitFrames(window, 30);
    EXPECT_TRUE(roomShown(take(x, window), 1)) << "F1 does nothing in the player's build";
#endif
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    const fs::path tex = program.folder / "profile" / "tex";
#ifdef ZN_DEBUG_SCENES
    EXPECT_NE(log.find(",scene[dMenu]\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",scene[field]\n", log.find(",scene[dMenu]\n")), std::string::npos) << log;
    EXPECT_NE(log.find(",tex export:"), std::string::npos) << log;
    for (const char* name : {"tex14-dialog.png", "tex19-Font1.png", "tex07-fuMain.png"})
        EXPECT_TRUE(fs::exists(tex / name)) << name;
#else
    EXPECT_EQ(log.find("scene[dMenu]"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(tex));
#endif
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

#ifdef ZN_DEBUG_SCENES
// The four scenes the debug menu leads to, each opened from it, shown, and left back to it.
TEST(GameProgram, TheDebugScenesOpenFromTheMenuAndGoBack) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("debugscenes", "en", {}, {quietBoot(), shortSplash()}).empty());
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window window = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(window, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, window, "debug_4_room")) << readAll(child.errors);
    // A click, and the scene it leads to (its n-th start in the day log) shown for 24 updates;
    // without one, 12 updates for the click to be taken.
    const auto clickThere = [&](int px, int py, const char* scene = nullptr, size_t n = 0) {
        click(x, window, px, py);
        if (scene)
            ASSERT_TRUE(waitForLog(x, window, program, std::string(",scene[") + scene + "]\n", n))
                << scene << " " << n << "\n"
                << program.dayLog();
        x.waitFrames(window, scene ? 24 : 12);
    };
    tapKey(x, window, "F1");
    ASSERT_TRUE(waitForLog(x, window, program, ",scene[dMenu]\n", 1)) << program.dayLog();
    x.waitFrames(window, 24);
    // "user flag": the flag editor, left by the pad's "exit" at (100, 104).
    clickThere(80, 38, "dFlags", 1);
    keep(take(x, window), "debug_5_flags");
    clickThere(100, 104, "dMenu", 2);
    // "Integer": a click on the first row opens the pad; its "exit" closes it, "CLOSE" goes back.
    clickThere(136, 16, "dInteger", 1);
    clickThere(30, 30);
    keep(take(x, window), "debug_6_integer");
    clickThere(100, 104);
    clickThere(136, 104, "dMenu", 3);
    // "params": the goods grid (the demo defines no equipment: no cell is checked, which would
    // record "invgds:i%d" when the grid is left), then "close" at (300, 208).
    clickThere(80, 16, "dParams", 1);
    keep(take(x, window), "debug_7_goods");
    clickThere(300, 208, "dMenu", 4);
    // "BGM test": the music player; cancel decides its exit item.
    clickThere(108, 71, "dBGM", 1);
    x.waitFrames(window, 24);
    keep(take(x, window), "debug_8_music");
    tapKey(x, window, "x");
    ASSERT_TRUE(waitForLog(x, window, program, ",scene[dMenu]\n", 5)) << program.dayLog();
    x.waitFrames(window, 24);
    keep(take(x, window), "debug_9_menu_again");
    x.askToClose(window);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line :
         {",scene[dMenu]\n", ",scene[dFlags]\n", ",scene[dMenu]\n", ",scene[dInteger]\n", ",scene[dMenu]\n",
          ",scene[dParams]\n", ",scene[dMenu]\n", ",scene[dBGM]\n", ",scene[dMenu]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}
#endif

// ---- the cut-scene

// A boot room whose INTRO opens the demo cut-scene "opening" with "AFTER" to continue with: the
// drama stage shows in place of the room, its layers scroll (two shots differ) under a blue tint,
// ok goes through its two lines, and room play returns with "scene[field]" and runs "AFTER".
TEST(GameProgram, TheDemoDramaScrollsTintsAndReturns) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ProgramFolder::Added boot = quietBoot();
    const std::string intro = "*[INTRO]\n<fadI <exit\n";
    boot.data.replace(boot.data.find(intro), intro.size(),
                      "*[INTRO]\n<fadI <drma[opening;AFTER]\n*[AFTER]\n<fadI <exit\n");
    ASSERT_FALSE(program.writePackage("drama", "en", {}, {boot, shortSplash()}).empty());
    program.storeMagnification(1);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    // The day log tells when the drama scene has been entered; its first line, white to the
    // level, once its fade-in is over and the line typed.
    ASSERT_TRUE(waitForLog(x, w, program, ",scene[drama]\n", 1, 20s)) << readAll(child.errors);
    ASSERT_TRUE(waitForText(x, w, "The night is long.", 16, 0, 32, "drama_0_first_line"));
    const Shot first = take(x, w);
    EXPECT_FALSE(roomShown(first, 1)) << "the stage in place of the room";
    x.waitFrames(w, 30);
    const Shot later = take(x, w);
    keep(later, "drama_1_stage");
    int differ = 0, blue = 0;
    for (int py = 120; py < 240; py += 4)
        for (int px = 0; px < 320; px += 4) {
            const uint8_t* now = later.at(px, py);
            differ += first.near(px, py, now[0], now[1], now[2]) ? 0 : 1;
            blue += now[2] > now[0] ? 1 : 0;
        }
    EXPECT_GT(differ, 20) << "the layers scroll";
    EXPECT_GT(blue, 1000) << "under the blue tint";
    // Ok, each given 48 updates to bring the room back.
    bool back = false;
    for (int taps = 0; taps < 8 && !back; ++taps) {
        tapKey(x, w, "z");
        for (int frames = 0; frames < 48 && !back; frames += 3) {
            x.waitFrames(w, 3);
            back = roomShown(take(x, w), 1);
        }
    }
    ASSERT_TRUE(back) << "room play again";
    keep(take(x, w), "drama_2_back");
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line : {",*[opening]\n", ",scene[drama]\n", ",*[AFTER]\n", ",scene[field]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

// ---- walking the rooms

// From the quiet boot room (its INTRO only fades in) the player walks right into r01 and talks
// through its IN event; jumping while walking right it clears the step and the wall of two cells,
// stops at the ladder, climbs it onto the upper floor and walks right into r02, then left back into
// r01. At magnification 1 each room shows its fill colour above the backdrop: r01 (70, 110, 80),
// r02 (110, 60, 100). r01 is two screens wide: at its left end no tile lies on base row 114 (the
// upper floor's grass, cells 29 to 39 of row 7), at the ladder the view has scrolled onto it.
TEST(GameProgram, TheRoomsAreWalkedThroughAndBack) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    ASSERT_FALSE(program.writePackage("walk", "en", {}, {quietBoot(), shortSplash()}).empty());
    program.storeMagnification(1);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, w, "walk_1_00boot")) << readAll(child.errors);

    // Sky between the gems in the top-left corner and the coins in the top-right.
    const auto fillOf = [](const Shot& s, int r, int g, int b) {
        return s.width == 320 && s.near(100, 5, r, g, b) && s.near(200, 5, r, g, b);
    };
    const auto grassOnTheUpperFloor = [](const Shot& s) {
        return pixelsNear(s, 60, 170, 60, 0, 114, 320, 115);
    };
    ASSERT_TRUE(holdKeyUntil(x, w, program, "Right", ",fld:r01[ph:-]\n", 1)) << program.dayLog();
    // r01's IN event talks, and ends with ok.
    ASSERT_TRUE(okThroughTalk(x, w)) << program.dayLog();
    Shot left;
    ASSERT_TRUE(waitForSmallPicture(
        x, w, left, [&](const Shot& s) { return fillOf(s, 70, 110, 80); }, "walk_2_r01_left"))
        << "r01's fill";
    EXPECT_GT(suitPixels(left), 20) << "the player";
    EXPECT_EQ(grassOnTheUpperFloor(left), 0);

    // Right held, jump tapped every 30 updates: the step, the wall, then the ladder's foot.
    std::string jumps = "keydown Right";
    for (int i = 0; i < 8; ++i) jumps += " frames 24 keydown c frames 6 keyup c";
    playKeys(x, w, jumps + " frames 60 keyup Right");
    x.waitFrames(w, 18);
    const Shot ladder = take(x, w);
    keep(ladder, "walk_3_r01_ladder");
    EXPECT_TRUE(fillOf(ladder, 70, 110, 80));
    EXPECT_GT(suitPixels(ladder), 20);
    EXPECT_GT(grassOnTheUpperFloor(ladder), 100) << "the view scrolled right";
    playKeys(x, w, "keydown Up frames 150 keyup Up");
    ASSERT_TRUE(holdKeyUntil(x, w, program, "Right", ",fld:r02[ph:-]\n", 1)) << program.dayLog();
    Shot second;
    ASSERT_TRUE(waitForSmallPicture(
        x, w, second, [&](const Shot& s) { return fillOf(s, 110, 60, 100); }, "walk_4_r02"))
        << "r02's fill";
    x.waitFrames(w, 30);
    second = take(x, w);
    keep(second, "walk_4_r02");
    EXPECT_GT(suitPixels(second), 20);

    ASSERT_TRUE(holdKeyUntil(x, w, program, "Left", ",fld:r01[ph:-]\n", 2)) << program.dayLog();
    ASSERT_TRUE(okThroughTalk(x, w)) << program.dayLog();
    Shot back;
    ASSERT_TRUE(waitForSmallPicture(
        x, w, back, [&](const Shot& s) { return fillOf(s, 70, 110, 80); }, "walk_5_r01_back"));
    x.waitFrames(w, 30);
    back = take(x, w);
    keep(back, "walk_5_r01_back");
    EXPECT_GT(grassOnTheUpperFloor(back), 100) << "placed at fromR on the upper floor, the view at the right";

    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line :
         {",fld:00boot[ph:-]\n", ",fld:r01[ph:-]\n", ",fld:r02[ph:-]\n", ",fld:r01[ph:-]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

// r01's file cut short in its first layer's table: walking into it fails the room's load with the
// layer's key, then the load's "fld ld(r01)", which finds an error held and is not kept (the first
// error stands, and only a kept one is logged). The "game error" box shows, then the error screen
// with the layer's key, and the program still closes in order.
TEST(GameProgram, ATransferIntoACutRoomFileShowsTheGameError) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    const std::string room = readAll(fs::path(ZN_GENDATA_DIR) / "field/r01.znpack");
    const size_t header = roomHeaderLength(room);
    ASSERT_GT(header, 0u);
    ASSERT_GT(room.size(), header + 12);
    ASSERT_FALSE(
        program
            .writePackage(
                "cutroom", "en", {},
                {quietBoot(), {"field", "r01", "znpack", room.substr(0, header + 12)}, shortSplash()})
            .empty());
    program.storeMagnification(1);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    const Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    ASSERT_TRUE(waitForTheScene(x, w, "cut_1_00boot")) << readAll(child.errors);
    // Walking right while the focus is kept for the box.
    x.takeFocus(w);
    runTool({"xdotool", "keydown", "Right"});
    const bool box = closeGameErrorBox(x, w);
    runTool({"xdotool", "keyup", "Right"});
    EXPECT_TRUE(box) << "the game error box\n" << program.dayLog();
    Shot screen;
    waitForSettledPicture(x, w, screen, [](const Shot& s) { return s.whiteIn(90, 104, 230, 112) > 50; });
    keep(screen, "cut_2_error_screen");
    // The panel from base (8, 100) to (312, 140), red 0.9, 0.1, 0.1 at half over what lies under it
    // (the dark of the room's fade, as just outside it); its heading, the time and the key in three
    // lines of white.
    ASSERT_EQ(screen.width, 320);
    const uint8_t* under = screen.at(5, 101);
    EXPECT_GT(pixelsNear(screen, 115 + under[0] / 2, 13 + under[1] / 2, 13 + under[2] / 2, 8, 100, 312, 140),
              5000)
        << "the error panel";
    EXPECT_GT(screen.whiteIn(90, 104, 230, 112), 50);
    EXPECT_GT(screen.whiteIn(80, 116, 240, 124), 50);
    EXPECT_GT(screen.whiteIn(100, 128, 220, 136), 30) << "the key";
    x.askToClose(w);
    EXPECT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string log = program.dayLog();
    size_t at = 0;
    for (const char* line : {",fld:r01[ph:-]\n", ",Err:LDf-tbl:r01[0]\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
        at = found + 1;
    }
    EXPECT_EQ(log.find("Err:fld ld("), std::string::npos) << "the first error stands\n" << log;
}

// ---- the title and the save slots

// A first start runs INTRO into the empty save slots; the third slot and yes start a new game
// in "00title", whose save goes through the slots into the same slot. Closing the window ends the
// program with the slot, the resume record, the index and a dated backup in the save image. The
// next start's INTRO leads to the title with that slot's header, and continue puts the game back
// into "00title" through its "IN".
TEST(GameProgram, ANewGameInASlotIsContinuedFromTheTitle) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ProgramFolder program(false);
    // The new game without the opening drama: its first words and the save question.
    ASSERT_FALSE(program.writePackage("slots", "en", {}, {shortSplash(), {"text", "00title", "zneve", quietNewGameEvents}})
                     .empty());
    program.storeMagnification(2);
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);
    const fs::path save = program.folder / "save";
    Child child = start(program, "errors.txt");
    ASSERT_GT(child.pid, 0);
    Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    ASSERT_TRUE(throughTheIntro(x, w)) << readAll(child.errors);
    // The slot scene's event text stands at (16, 28), the title's at (8, 28), the talk window's at
    // (72, 94).
    ASSERT_TRUE(waitForWords(x, w, "Choose a slot to play.", 16, 24, 32, "slots_1_empty"));
    // The third slot, then yes (the question opens on no). A list takes ok 8 updates after it
    // shows, a talk page 10 updates after it awaits it.
    x.waitFrames(w, 12);
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForWords(x, w, "Play in this slot?", 16, 24, 32, "slots_2_play_here"));
    tapKeys(x, w, {"Up", "z"});
    ASSERT_TRUE(waitForWords(x, w, "A new game begins.", 72, 94, 94, "slots_3_new_game"))
        << "the new game's words in the talk window";
    // Then the save's question (yes), and the slots in their save mode on the current slot.
    Shot shot;
    ASSERT_TRUE(waitForOkAwaited(x, w, shot));
    x.waitFrames(w, framesBeforeOk(shot));
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForWords(x, w, "Save the game?", 72, 94, 94, "slots_4_save_question"));
    ASSERT_TRUE(waitForOkAwaited(x, w, shot));
    x.waitFrames(w, framesBeforeOk(shot));
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForWords(x, w, "Choose a slot to save into.", 16, 24, 32, "slots_5_save_into"));
    x.waitFrames(w, 12);
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForPicture(x, w, shot, inTheHarbour)) << "back in the room";
    x.waitFrames(w, 10);
    keep(take(x, w), "slots_6_saved");
    x.askToClose(w);
    ASSERT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string firstLog = program.dayLog();
    EXPECT_EQ(firstLog.find("Err:"), std::string::npos) << firstLog;
    size_t at = 0;
    for (const char* line :
         {",*[StartSlot]\n", ",scene[slots]\n", ",*[SureStart]\n", ",fld:00title[ph:-]\n",
          ",fld-ent:newgame\n", ",*[sureSave]\n", ",*[SaveSlot]\n", ",*[AfterSave]\n", ",end\n"}) {
        const size_t found = firstLog.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << firstLog;
        at = found;
    }

    const std::map<std::string, std::string> records = imageRecords(readAll(save / "game.sav"));
    std::vector<std::string> backups;
    for (const auto& entry : records)
        if (entry.first.rfind("profile ", 0) == 0) backups.push_back(entry.first);
    for (const char* name : {"profidx", "profile2", "profileR"}) EXPECT_EQ(records.count(name), 1u) << name;
    EXPECT_EQ(records.count("profile0"), 0u);
    EXPECT_EQ(records.count("profile1"), 0u);
    EXPECT_EQ(records.count("profidx") ? records.at("profidx") : "", std::string("\x02\0\0\0", 4));
    ASSERT_EQ(records.count("profile2"), 1u);
    const std::string saved = records.at("profile2");
    EXPECT_EQ(records.count("profileR") ? records.at("profileR") : "", saved);
    // "profile MMDD-hhmmss 00title"
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].size(), 27u) << backups[0];
    EXPECT_EQ(backups[0].substr(19), " 00title") << "a dated backup named with the room";
    EXPECT_EQ(records.at(backups[0]), saved);

    Child second = start(program, "errors2.txt");
    ASSERT_GT(second.pid, 0);
    w = x.waitForWindow(second.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(second.errors);
    ASSERT_TRUE(throughTheIntro(x, w)) << readAll(second.errors);
    ASSERT_TRUE(waitForWords(x, w, "Welcome back.", 8, 24, 32, "title_1_saved_slot"));
    x.waitFrames(w, 30);
    shot = take(x, w);
    keep(shot, "title_1_saved_slot");
    // The preview box, centred 52 left of the middle from base y 64: slot 3 in use (its play time
    // and date, where an empty slot says "Not in use"), in every picture of a second of the title.
    std::vector<Caption> notInUse;
    for (int y = 64; y <= 90; ++y) notInUse.push_back(expectedText("Not in use", 108 - 8, y, 2));
    const auto saysNotInUse = [&](const Shot& s) {
        return std::any_of(notInUse.begin(), notInUse.end(),
                           [&](const Caption& c) { return pixelsNotOfCaption(s, c) == 0; });
    };
    Shot title = shot;
    bool said = saysNotInUse(title);
    for (int frames = 0; frames < 60 && !said; frames += 3) {
        x.waitFrames(w, 3);
        title = take(x, w);
        said = saysNotInUse(title);
    }
    keep(title, "title_1_not_in_use");
    EXPECT_FALSE(said);
    EXPECT_GT(shot.whiteIn(0, 2 * 64, 2 * 160, 2 * 92), 300) << "the header's texts";
    // Continue, the item the title opens on.
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForPicture(x, w, shot, inTheHarbour)) << "the saved room";
    x.waitFrames(w, 10);
    keep(take(x, w), "title_2_continued");
    x.askToClose(w);
    ASSERT_EQ(finish(second, 20s), 0) << readAll(second.errors);
    const std::string log = program.dayLog().substr(firstLog.size());
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    at = 0;
    for (const char* line :
         {",fld:00boot[ph:-]\n", ",*[ThereIsRelay]\n", ",scene[auto]\n", ",fld:00title[ph:-]\n",
          ",fld-ent:IN\n", ",*[IN]\n", ",scene[field]\n", ",end\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(imageRecords(readAll(save / "game.sav"))["profile2"], saved) << "continuing writes no slot";
}

} // namespace programtest
