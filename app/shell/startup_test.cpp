/*
 * Runs the whole program in-process through gameMain and judges it by what it leaves behind: the
 * exit code, the message boxes, the day log, the files and what the doubles recorded. A test
 * writes a data.bin whose section app steers start-up, calls gameMain, then reads the results. The
 * fixture puts a fake window host, a fake loop clock and an observing game in place first and
 * takes them out afterwards. The host, the window double and the global record outlive a single
 * gameMain call, so a test that runs the program several times must reset what it compares.
 */
#include "app/shell/startup.h"

#include "app/shell/test_shell.h"
#include "engine/data/catalog.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/graphics/test_png_writer.h"
#include "engine/graphics/test_recording_draw.h"
#include "engine/platform/single_instance.h"
#include "game/state/cloud_doubles.h"
#include "ui/draw/draw_context.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/language_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string appSection(const std::string& mutex,
                       const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    // The mapping "kix.window" is repeated literally by the tests that make a znwSingleInstance of
    // their own; the two must stay equal or the instances do not meet. "en" fixes the language, so
    // no dialog or list comes up unless a test changes lang_init.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"name", "Kix"},     {"mutex", mutex},     {"mapping", "kix.window"}, {"mod", "kix"},
        {"prof", "profile"}, {"save", "save"},     {"screenw", "320"},        {"screenh", "240"},
        {"def_mag", "max"},  {"catrihex", "1a2b"}, {"lang_init", "en"},
    };
    for (const auto& c : changes) {
        bool found = false;
        for (auto& k : keys)
            if (k.first == c.first) k.second = c.second, found = true;
        if (!found) keys.push_back(c);
    }
    std::string s;
    for (const auto& k : keys)
        if (k.second != "<none>") s += k.first + " = " + k.second + "\n";
    return s;
}

// What the game double saw, and how it is to answer. The counters are results; initResult is set
// by the test before the run.
struct Observed {
    int32_t inits = 0;
    // Stays -1 when init is not reached, which no real state (1 or 2) can be mistaken for.
    int32_t stateAtInit = -1;
    bool initResult = true;
};
// Global because the game is made by a plain function pointer inside gameMain and is gone when
// that returns: the test has no object to ask and the factory cannot capture one.
Observed observed;

class ObservingGame : public znFakeGame {
public:
    // The state is read here because initService sets it just before this call: 1 when the
    // language list is needed, else 2. On refusal the double records "game-ini" itself, since the
    // failure box takes its words from the recorded error.
    bool init(vqMainWindow& window, znCatalog&, float, znPointerSet&, vqCloud*) override {
        ++observed.inits;
        observed.stateAtInit = window.gameState;
        if (!observed.initResult) errorSet("game-ini");
        return observed.initResult;
    }
};

// Holds the doubles and the helpers that write the package and read the results. Each test gets a
// new one, and with it a new mutex name.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global, so the counts of the previous test would otherwise still be in it.
        observed = Observed{};
        windowSetHost(&windowHostFake);
        loopSetClock(&clock);
        savedFactory = vqMainWindow::makeGame;
        vqMainWindow::makeGame = [] { return std::unique_ptr<vqGame>(new ObservingGame); };
        windowHostFake.pollsUntilQuit = 2; // the main loop ends at once
        // Process id and serial keep the name apart from other tests and from test processes
        // running side by side. With a shared name, a run could find another one's instance and
        // leave quietly instead of starting.
        static int serial = 0;
        mutex = "shell.test." + std::to_string(getpid()) + "." + std::to_string(++serial);
    }
    // The host and the clock are members of the fixture, so the shell's pointers to them are taken
    // back here, before the members are destroyed.
    void TearDown() override {
        vqMainWindow::makeGame = savedFactory;
        loopSetClock(nullptr);
        windowSetHost(nullptr);
    }
    // Replaces data.bin, so a test can write another one between two runs. It holds no section
    // "game", which the test of the failing language dialog relies on.
    void writePackage(const std::string& app, bool withWords = false) {
        std::vector<znTestPackEntry> entries = {{"system", "app", "ini", app}};
        if (withWords) entries.push_back({"text", "words", "txt", "w0;zero\nw1;one\n"});
        host.writeFile("data.bin", znTestPackage(entries));
    }
    // The host's clock stands on a fixed day, hence the fixed name. Messages are searched for with
    // the comma before them and the newline after: ",end\n" therefore does not match the line "-
    // game init end".
    std::string log() { return host.readFile("dlog/20260115.txt"); }
    // The boxes in the order they were shown, reduced to caption and text so that they compare
    // with plain pairs.
    std::vector<std::pair<std::string, std::string>> boxes() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : host.boxes.shown) out.emplace_back(b.caption, b.text);
        return out;
    }

    // Must stay before the loop clock, which is built from this host's clock; members are
    // initialised in the order of their declaration.
    znTestHost host;
    znFakeWindowHost windowHostFake;
    znFakeLoopClock clock{host.clock};
    std::unique_ptr<vqGame> (*savedFactory)() = nullptr;
    std::string mutex;
};

using Boxes = std::vector<std::pair<std::string, std::string>>;

// With no data.bin the third start-up step fails and shows its own box; gameMain then adds the
// failure box. Only one place was searched, so the text leaves out "It was looked for at:".
TEST_F(Startup, WithoutThePackagePrepPathThenTheFailureBox) {
    EXPECT_EQ(gameMain(), 1);
    const Boxes shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"ERROR", "prep-path"}));
    EXPECT_EQ(shown[1].first, "") << "no caption before section app";
    EXPECT_EQ(shown[1].second, "The game's data file could not be read.\n" + host.path("data.bin") +
                                   ": No such file or directory");
    EXPECT_EQ(windowHostFake.createCount, 0);
    const std::string text = log();
    EXPECT_NE(text.find(",start\n"), std::string::npos);
    EXPECT_NE(text.find(",xa2-keep:1\n"), std::string::npos);
    EXPECT_NE(text.find(",ctlgimpt\n"), std::string::npos);
    EXPECT_EQ(text.find(",ctlgimpted\n"), std::string::npos) << "only after an import that worked";
    EXPECT_NE(text.rfind(",end\n"), std::string::npos);
    // The region was made before the import failed, so null here shows that shut-down cleared it.
    // The profile folder was not yet made, as section app was not reached.
    EXPECT_EQ(gRegion, nullptr);
    EXPECT_EQ(gProfileFolder, nullptr);
    // The day log's lines reach the debugger output (stderr) in a development build only.
    const bool echoed =
        std::find(host.debugLines.begin(), host.debugLines.end(), "ctlgimpt\r\n") != host.debugLines.end();
#ifdef ZN_DEBUG_SCENES
    EXPECT_TRUE(echoed);
#else
    EXPECT_FALSE(echoed) << "the player's build keeps them in the day log";
#endif
    EXPECT_TRUE(logEchoes()) << "as it was before the start";
}

// What the failure box says of a package that cannot be had: each place it was looked for with the
// system's reason, installed both; one that was read but is damaged, by its name. The day log
// keeps the recorded key.
TEST_F(Startup, ThePackagesFailureNamesTheFileAndTheReason) {
    // The program folder's place and the installed place. The day log goes to the third folder,
    // "player", so it can be written whatever becomes of the package.
    const std::string beside = host.path("bin/data.bin"), installed = host.path("share/kix/data.bin");
    std::filesystem::create_directories(host.path("bin"));
    std::filesystem::create_directories(host.path("player"));
    const struct {
        const char* what;
        std::vector<std::string> places;
        std::function<void()> prepare;
        std::string text;
        const char* recorded; // "" none
    } cases[] = {
        {"installed, missing from both places",
         {beside, installed},
         [] {},
         "The game's data file could not be read. It was looked for at:\n" + beside +
             ": No such file or directory\n" + installed + ": No such file or directory",
         ""},
        {"a folder in its place",
         {beside},
         [&] { std::filesystem::create_directories(beside); },
         "The game's data file could not be read.\n" + beside + ": Is a directory",
         ""},
        {"damaged",
         {beside},
         [&] {
             // The case before left a folder under this name, and a file cannot be written over
             // it. The cases therefore depend on their order.
             std::filesystem::remove_all(beside);
             host.writeFile("bin/data.bin", "not a package at all");
         },
         "The game's data file is damaged: " + beside + " (ctlg-bad)",
         "ctlg-bad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.boxes.shown.clear();
        c.prepare();
        // With one place the package root is "bin", with two it is "share/kix". The list of places
        // is given as well, because the failure text goes through that list and not just the path
        // that was tried.
        hostSetRoots(znHostRoots{host.path(c.places.size() == 1 ? "bin" : "share/kix"), host.path("player"),
                                 true, c.places});
        EXPECT_EQ(gameMain(), 1);
        const Boxes shown = boxes();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].second, "prep-path");
        EXPECT_EQ(shown[1].second, c.text);
        // The day log is not removed between the cases, so the one that records a key stands last;
        // before the others, its Err line could be found where none is expected.
        const std::string day = host.readFile("player/dlog/20260115.txt");
        if (*c.recorded)
            EXPECT_NE(day.find(std::string(",Err:") + c.recorded + "\n"), std::string::npos) << day;
        else
            EXPECT_EQ(day.find(",Err:"), std::string::npos) << day;
    }
    hostSetProgramFolder(host.folder());
}

TEST_F(Startup, BrokenAppSectionTable) {
    // Each case spoils one key of a good section. The order of the checks is keys, names, sides,
    // then def_mag. The limits are met from outside: 0 is below the smallest side 1, and 16385 is
    // one above the largest, 16384.
    const struct {
        std::vector<std::pair<std::string, std::string>> changes;
        const char* recorded;
    } cases[] = {
        {{{"catrihex", "<none>"}}, "app.ini(catrihex)"}, // required though nothing reads it
        {{{"lang_init", "<none>"}}, "app.ini(lang_init)"},
        {{{"def_mag", "MAX"}}, "dfmg:MAX"},
        {{{"mod", "zzz"}}, "app(mod):zzz"},
        {{{"screenw", "0"}}, "app(screenw):0"},
        {{{"screenh", "-240"}}, "app(screenh):-240"},
        {{{"screenw", "wide"}}, "app(screenw):wide"},
        {{{"screenw", "3000000000"}}, "app(screenw):3000000000"}, // no side too big to show
        {{{"screenh", "16385"}}, "app(screenh):16385"},
        {{{"prof", "../elsewhere"}}, "app(prof):../elsewhere"},
        {{{"save", "a/b"}}, "app(save):a/b"},
        {{{"save", ".."}}, "app(save):.."},
        {{{"mutex", "two words"}}, "app(mutex):two words"},
        {{{"mapping", "x/y"}}, "app(mapping):x/y"},
    };
    for (const auto& c : cases) {
        host.boxes.shown.clear();
        writePackage(appSection(mutex, c.changes));
        EXPECT_EQ(gameMain(), 1);
        const Boxes shown = boxes();
        ASSERT_EQ(shown.size(), 2u) << c.recorded;
        EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"ERROR", "prep-game"}));
        // The caption is kept as soon as "name" is read, so the box has it although the section as
        // a whole was refused.
        EXPECT_EQ(shown[1].first, "Kix");
        EXPECT_EQ(shown[1].second, c.recorded);
        EXPECT_EQ(windowHostFake.createCount, 0);
        EXPECT_FALSE(host.fileExists("elsewhere")) << "no folder made outside";
    }
}

TEST_F(Startup, ARunThroughToShutDownInOrder) {
    writePackage(appSection(mutex), true);
    EXPECT_EQ(gameMain(), 0) << "a normal end";
    EXPECT_TRUE(host.boxes.shown.empty());
    EXPECT_EQ(observed.inits, 1);
    // "en" gives language mode 0, which does not need the language list, so the game begins in
    // state 2.
    EXPECT_EQ(observed.stateAtInit, 2);
    EXPECT_TRUE(windowHostFake.shown) << "shown after placement";
    // Height decides: 240 * 4 = 960 fits into 1080, while 240 * 5 = 1200 does not, although 320 *
    // 5 = 1600 would fit the width. Centred, this gives the logged position: (1920 - 1280) / 2 =
    // 320 and (1080 - 960) / 2 = 60.
    EXPECT_EQ(windowHostFake.width, 320 * 4) << "the largest that fits 1920 x 1080";
    const std::string text = log();
    // Each search starts where the line before was found, so the lines have to appear in this
    // order; other lines may stand between them.
    size_t at = 0;
    for (const char* line :
         {",ctlgimpt\n", ",ctlgimpted\n", ",game[ kix ]\n", ",mag and center:(320,60),1280x960\n",
          ",- game init begin\n", ",ignr cloud:init\n", ",- game init end\n", ",main loop: ", ",end1000.\n",
          ",end1010.\n", ",end1020.\n", ",end1030.\n", ",end1040.\n", ",end1050.\n", ",end1400.\n",
          ",end\n"}) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
    // The file is four bytes with the language index in the first. The length is given because a
    // string made from the bare literal would end at its first zero byte.
    EXPECT_EQ(host.readFile("profile/region"), std::string("\0\0\0\0", 4)) << "lang_init en";
    EXPECT_EQ(gMainWindow, nullptr);
    EXPECT_EQ(gScreenMetrics, nullptr);
}

// The window takes the program's icon from the package, its colours as the file has them (not
// premultiplied as the renderer's pictures are); without one, or with one that cannot be read, the
// log says so and start-up goes on as before.
TEST_F(Startup, TheWindowTakesTheIconOfThePackage) {
    znTestPng png;
    png.width = 2;
    png.height = 1;
    // Two pixels of four bytes, alpha last. The first is half transparent: premultiplied it would
    // come out near 100, 50, 25, so finding 200, 100, 50 proves the colours untouched. The second
    // is opaque and would be the same either way.
    png.rows = {200, 100, 50, 128, 9, 8, 7, 255};
    const std::string icon = makeTestPng(png);
    ASSERT_FALSE(icon.empty());
    znTestPng wide = png;
    // A well-formed picture of 257 by 1, its row filled to the new width, so that its size and not
    // broken data is what gets it refused.
    wide.width = 257;
    wide.rows.assign(257 * 4, 40);
    const struct {
        const char* what;
        std::string entry; // "": none in the package
        std::vector<uint8_t> shown;
        const char* logged; // null: nothing about the icon
    } cases[] = {
        {"the package's icon", icon, {200, 100, 50, 128, 9, 8, 7, 255}, nullptr},
        {"none", "", {}, ",win-icon:none\n"},
        {"cut short", icon.substr(0, icon.size() - 20), {}, ",win-icon:bad\n"},
        {"not a picture", "icon", {}, ",win-icon:bad\n"},
        {"wider than any icon of the theme", makeTestPng(wide), {}, ",win-icon:bad\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window double keeps the icon of the run before, which would hide that a bad or
        // absent one was not set.
        windowHostFake.icon.clear();
        std::vector<znTestPackEntry> entries = {{"system", "app", "ini", appSection(mutex)}};
        if (!c.entry.empty()) entries.push_back({"img", "icon", "png", c.entry});
        host.writeFile("data.bin", znTestPackage(entries));
        // The first case expects no win-icon line and the later ones a certain one, so each run
        // needs a log of its own.
        std::remove(host.path("dlog/20260115.txt").c_str());
        EXPECT_EQ(gameMain(), 0);
        EXPECT_TRUE(host.boxes.shown.empty());
        EXPECT_EQ(windowHostFake.icon, c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(windowHostFake.iconWidth, 2);
        }
        const std::string text = log();
        EXPECT_NE(text.find(",- game init end\n"), std::string::npos) << text;
        if (c.logged) {
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find(",win-icon:"), std::string::npos) << text;
        }
        // Trouble with the icon is logged but not recorded as an error, so it cannot turn up later
        // in a failure box.
        EXPECT_EQ(text.find(",Err:"), std::string::npos) << text;
    }
}

// The dialog is drawn in the main window once it is made (on the recording renderer here, with the
// demo package's font0) and takes the keys the window gets.
TEST_F(Startup, LanguageChoiceTable) {
    // The maker is a process-wide setting and is put back at the end of the test. It offers a
    // renderer for the OpenGL kind alone, the one named in the options that start-up writes by
    // default.
    drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
        return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
    });
    using Events = std::vector<znWindowEvent>;
    const auto key = [](int32_t k) { return znWindowEvent{.kind = znWindowEventKind::keyDown, .key = k}; };
    const znWindowEvent down = key(dialogKeyDown), enter = key(dialogKeyReturn);
    // A click in client pixels at the window's magnification, 4 (the largest on 1920 x 1080), on a
    // point in base pixels: Français's row (44..156 by 136..154), OK (62..126 by 182..202).
    const auto click = [](float x, float y) {
        // The window reports client pixels, so base points are scaled up: (100, 145) becomes (400,
        // 580), inside the row's 176..624 by 544..616.
        const int32_t cx = static_cast<int32_t>(x * 4), cy = static_cast<int32_t>(y * 4);
        return Events{{.kind = znWindowEventKind::buttonDown, .x = cx, .y = cy, .button = 0},
                      {.kind = znWindowEventKind::buttonUp, .x = cx, .y = cy, .button = 0}};
    };
    // Four events in this order: press and release on the row to select it, then on OK to accept.
    // OK first would close the dialog with the language it started on.
    Events clicks = click(100, 145);
    for (const znWindowEvent& e : click(94, 192)) clicks.push_back(e);
    // How lang_init leads to the state: "fr" is unknown, giving mode 0 and index 9, which is
    // refused without touching the file, so state 2. "selist" without a readable region gives
    // state 1, with one state 2. "dialog" asks only when the region cannot be read, and the stored
    // choice then gives state 2. The dialog starts on index 0 and each down key moves one on, so
    // three give 3.
    const struct {
        const char* langInit;
        const char* storedRegion; // null: none
        Events events;            // what the window gets while the dialog shows
        bool asked;
        int32_t state;      // -1: quit quietly once the window showed the dialog
        // "\x00" is a pointer to a zero byte and not null, which keeps index 0 apart from "no
        // file". For the same reason the byte is taken below with an explicit length of 1.
        const char* region; // the file afterwards, null: none
    } cases[] = {
        {"en", nullptr, {}, false, 2, "\x00"},
        {"ja", nullptr, {}, false, 2, "\x01"},
        {"fr", nullptr, {}, false, 2, nullptr}, // the stored language is not changed
        {"selist", nullptr, {}, false, 1, nullptr},
        {"selist", "\x03", {}, false, 2, "\x03"},
        {"dialog", "\x01", {}, false, 2, "\x01"},     // a readable region file: no dialog
        {"dialog", "\x09", {enter}, true, 2, "\x00"}, // 9 is no language
        {"dialog", nullptr, {down, enter}, true, 2, "\x01"},
        {"dialog", nullptr, {down, down, down, enter}, true, 2, "\x03"},
        {"dialog", nullptr, clicks, true, 2, "\x03"},
        {"dialog", nullptr, {down, key(dialogKeyEscape)}, true, -1, nullptr}, // Cancel
        {"dialog", nullptr, {}, true, -1, nullptr},                           // the window closed
    };
    for (const auto& c : cases) {
        host.boxes.shown.clear();
        windowHostFake.createCount = 0;
        windowHostFake.shown = false;
        // In the case without events the dialog is still open when this quit arrives, which counts
        // as closing the window; in the others the quit ends the main loop.
        windowHostFake.pollsUntilQuit = 2;
        for (const znWindowEvent& e : c.events) windowHostFake.events.push_back(e);
        observed = Observed{};
        // The run before may have left a region file, so the case without one has to remove it, or
        // no dialog would be asked for.
        if (c.storedRegion)
            host.writeFile("profile/region", std::string(c.storedRegion, 1) + std::string(3, '\0'));
        else
            std::remove(host.path("profile/region").c_str());
        std::remove(host.path("dlog/20260115.txt").c_str());
        host.writeFile("data.bin",
                       znUiFixture::demoPackage(
                           {{"system", "app", "ini", appSection(mutex, {{"lang_init", c.langInit}})}}, 1));
        // Zero for the cancelled cases too: Cancel and a closed window make the end quiet, and a
        // quiet end is a normal one.
        EXPECT_EQ(gameMain(), 0) << c.langInit;
        EXPECT_TRUE(host.boxes.shown.empty()) << c.langInit << ": nothing to say";
        EXPECT_TRUE(windowHostFake.events.empty()) << c.langInit << ": every event taken";
        // Should the check above fail, the leftovers would otherwise be fed to the next case.
        windowHostFake.events.clear();
        const std::string text = log();
        EXPECT_EQ(text.find(",- lang begin\n") != std::string::npos, c.asked) << c.langInit;
        if (c.asked && c.region) {
            // The stored byte is also the row's index in the radio table. The cast keeps it from
            // becoming a negative index where char is signed.
            const std::string chosen = languageRadios[static_cast<uint8_t>(c.region[0])].logText;
            EXPECT_NE(text.find("," + chosen + "\n"), std::string::npos) << text;
        }
        // One window even when the dialog was asked for, since the dialog is drawn in the main
        // window and opens none of its own.
        EXPECT_EQ(windowHostFake.createCount, 1) << c.langInit;
        if (c.asked) {
            // Asked in the window, before the game.
            const size_t window = text.find(",mag and center:"), asked = text.find(",- lang begin\n");
            EXPECT_LT(window, asked) << text;
            EXPECT_TRUE(windowHostFake.shown);
        }
        // A cancelled dialog leaves askLanguage before "- lang end" is logged, and the step that
        // initialises the game is not reached.
        if (c.state < 0) {
            EXPECT_EQ(observed.inits, 0) << c.langInit;
            EXPECT_EQ(text.find(",- lang end\n"), std::string::npos) << text;
        } else {
            EXPECT_EQ(observed.stateAtInit, c.state) << c.langInit;
            if (c.asked) {
                EXPECT_LT(text.find(",- lang end\n"), text.find(",- game init begin\n")) << text;
            }
        }
        if (c.region)
            EXPECT_EQ(host.readFile("profile/region"), std::string(c.region, 1) + std::string(3, '\0'))
                << c.langInit;
        else
            EXPECT_FALSE(host.fileExists("profile/region")) << c.langInit;
    }
    drawSetRendererMaker(nullptr);
}

// A dialog that cannot be drawn (a package without section "game") or whose choice cannot be kept
// (a folder where "region" would go) ends in the failure box, before the game.
TEST_F(Startup, ALanguageDialogThatFailsShowsTheFailureBox) {
    drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
        return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
    });
    const std::string app = appSection(mutex, {{"lang_init", "dialog"}});
    // The dialog fails without a quit having been asked for, so the end is not quiet: exit code 1
    // and a box with the recorded error.
    writePackage(app);
    EXPECT_EQ(gameMain(), 1);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].caption, "Kix");
    EXPECT_EQ(host.boxes.shown[0].text, "no game.ini");
    EXPECT_EQ(observed.inits, 0);

    host.boxes.shown.clear();
    host.writeFile("data.bin", znUiFixture::demoPackage({{"system", "app", "ini", app}}, 1));
    // A folder with something in it can be neither read as the region file nor simply replaced by
    // one. So the dialog is asked for, and storing its answer fails.
    std::filesystem::create_directories(host.path("profile/region/taken"));
    windowHostFake.events.push_back({znWindowEventKind::keyDown, dialogKeyReturn});
    EXPECT_EQ(gameMain(), 1);
    EXPECT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(observed.inits, 0);
    EXPECT_NE(log().find(",set lang: en\n"), std::string::npos) << "chosen, not kept";
    drawSetRendererMaker(nullptr);
}

// The test itself plays the instance already running and gameMain the second start. It finds the
// first, asks it to come forward and ends quietly with 0 before any window is made.
TEST_F(Startup, SecondInstanceHandsOverAndLeavesQuietly) {
    znwSingleInstance first;
    // Both names must equal those in the package's section app, as this is how the two find each
    // other.
    ASSERT_TRUE(first.setNames(mutex.c_str(), "kix.window"));
    ASSERT_TRUE(first.create(nullptr, nullptr));
    ASSERT_TRUE(first.holding());
    writePackage(appSection(mutex));
    EXPECT_EQ(gameMain(), 0) << "the hand-over is no failure";
    EXPECT_TRUE(host.boxes.shown.empty());
    EXPECT_EQ(windowHostFake.createCount, 0) << "no window of its own";
    int served = 0;
    // The request may take a moment to arrive, so it is polled for up to 100 times 10 ms, about a
    // second, and the loop stops at the first one served.
    for (int i = 0; i < 100 && served == 0; ++i) {
        served = first.poll();
        if (!served) usleep(10000);
    }
    EXPECT_EQ(served, 1) << "the first one was asked to come to the front";
}

TEST_F(Startup, FirstInstanceComesToTheFrontWhenAsked) {
    writePackage(appSection(mutex));
    // No quit by count here: the loop runs until the other thread closes the window.
    windowHostFake.pollsUntilQuit = -1;
    // A second start knocks while the first one runs its loop; the fake host quits soon after.
    std::thread second([&] {
        // Knocks until the first one is there (a slow build takes a while to start), then leaves
        // its loop time to raise the window before the close.
        znwSingleInstance other;
        bool found = false;
        other.setNames(mutex.c_str(), "kix.window");
        // Gives up after 500 tries of 10 ms, about five seconds. The close below is requested even
        // then, so a first instance that was not found makes the test fail instead of run on.
        for (int i = 0; i < 500 && !found; ++i) {
            usleep(10000);
            other.activateRunning(found);
        }
        usleep(300000);
        windowHostFake.closeFromAnotherThread = true;
    });
    // The fake loop clock never really sleeps: let real time pass in the loop's naps.
    struct NappingClock : znFakeLoopClock {
        using znFakeLoopClock::znFakeLoopClock;
        // Sleeps for real and then advances the fake time, so the loop's own reckoning stays as
        // with the plain fake while the other thread gets its turn.
        void sleepMicroseconds(uint64_t us) override {
            usleep(static_cast<useconds_t>(us));
            znFakeLoopClock::sleepMicroseconds(us);
        }
    } napping{host.clock};
    loopSetClock(&napping);
    EXPECT_EQ(gameMain(), 0);
    // The thread uses this function's locals and the fixture, and destroying a joinable
    // std::thread would end the process, so it is joined before the last check.
    second.join();
    // Exactly one, since the knocking stops as soon as an instance answers.
    EXPECT_EQ(windowHostFake.raiseCount, 1);
}

TEST_F(Startup, WindowOrGameFailureShowsTheFailureBox) {
    writePackage(appSection(mutex));
    windowHostFake.createFails = true;
    EXPECT_EQ(gameMain(), 1);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].caption, "Kix");
    EXPECT_EQ(host.boxes.shown[0].text, "No window could be opened: no display here")
        << "the system's reason";
    EXPECT_NE(log().find(",Err:mwnd-crt\n"), std::string::npos) << "the day log keeps the key";

    host.boxes.shown.clear();
    // The second run gets its window and fails in the game's init. That step has no words of its
    // own, so the box falls back to the recorded error.
    windowHostFake.createFails = false;
    observed.initResult = false;
    EXPECT_EQ(gameMain(), 1);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].text, "game-ini");
    const std::string text = log();
    EXPECT_NE(text.find(",- game init begin\n"), std::string::npos);
    EXPECT_NE(text.rfind(",end1050.\n"), std::string::npos) << "the game is torn down all the same";
}

// Counts the services deleted, so the test sees shut-down delete the one start-up made.
int32_t refusingDeleted = 0;
// A service whose init refuses, counting its deletions in a global because the object is made and
// freed inside gameMain.
class CountedRefusingCloud : public vqRefusingCloud {
public:
    ~CountedRefusingCloud() override { ++refusingDeleted; }
};

TEST_F(Startup, ARefusingServiceStopsStartUp) {
    writePackage(appSection(mutex));
    refusingDeleted = 0;
    cloudSetMaker([]() -> vqCloud* { return new CountedRefusingCloud; });
    EXPECT_EQ(gameMain(), 1);
    // Put back before the first ASSERT, which would leave the test on failure and keep the
    // refusing maker for the tests that follow.
    cloudSetMaker(nullptr);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].caption, "Kix");
    EXPECT_EQ(host.boxes.shown[0].text, "init service [ unknown ]");
    EXPECT_EQ(observed.inits, 0) << "the game is not initialised";
    // One means that the service is freed although its init failed, and freed once.
    EXPECT_EQ(refusingDeleted, 1);
}

// Installed, the package is read from the read-only root and everything the game writes goes to
// the writable root: the read-only root is left as it was.
TEST_F(Startup, InstalledItReadsOneRootAndWritesTheOther) {
    const std::string package = host.path("share/kix"), player = host.path("data/kix");
    host.writeFile("share/kix/data.bin", znTestPackage({{"system", "app", "ini", appSection(mutex)},
                                                        {"text", "words", "txt", "w0;zero\nw1;one\n"}}));
    std::filesystem::create_directories(player);
    hostSetRoots(package, player);
    EXPECT_EQ(gameMain(), 0);
    EXPECT_TRUE(host.boxes.shown.empty());
    // The whole listing is compared, so any file written beside the package would show.
    EXPECT_EQ(host.entries("share/kix"), std::vector<std::string>{"data.bin"});
    // The parentheses are needed: the commas inside the braces would otherwise split the macro's
    // arguments.
    EXPECT_EQ(host.entries("data/kix"), (std::vector<std::string>{"dlog", "option.ini", "profile", "save"}));
    EXPECT_NE(host.readFile("data/kix/dlog/20260115.txt").find(",ctlgimpted\n"), std::string::npos);
    EXPECT_EQ(host.readFile("data/kix/option.ini"), "draw = OpenGL\nquicktalk = no\n");
    EXPECT_EQ(host.readFile("data/kix/profile/region"), std::string("\0\0\0\0", 4));
    hostSetProgramFolder(host.folder());
}

// Without a writable root nothing can be logged or kept: the failure box, and nothing written.
TEST_F(Startup, WithoutAWritableRootTheFailureBox) {
    host.writeFile("share/kix/data.bin", znTestPackage({{"system", "app", "ini", appSection(mutex)}}));
    // An empty writable root makes opening the day log fail, the very first step. The error record
    // is not yet set up and no step has shown a box, so a single box appears with the default text
    // "FATAL ERROR".
    hostSetRoots(host.path("share/kix"), "");
    EXPECT_EQ(gameMain(), 1);
    const Boxes shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "FATAL ERROR");
    EXPECT_EQ(host.entries(""), std::vector<std::string>{"share"});
    EXPECT_EQ(host.entries("share/kix"), std::vector<std::string>{"data.bin"});
    hostSetProgramFolder(host.folder());
}

} // namespace
