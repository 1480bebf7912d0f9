// The game object over the demo package, headless: the draw context on the recording renderer,
// the window on the fake host, the clock the test's.
#include "app/shell/game.h"

#include "app/scenes/core/scene.h"
#include "app/shell/main_window.h"
#include "app/shell/services.h"
#include "app/shell/test_shell.h"
#include "app/ui/draw_context.h"
#include "app/ui/faders.h"
#include "app/ui/fixture/ui_fixture.h"
#include "app/ui/font.h"
#include "app/ui/game_rand.h"
#include "app/ui/screen_log.h"
#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/words.h"
#include "engine/graphics/test_recording_draw.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/world_stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string recorded() {
    char text[1024] = {};
    errorText(text, sizeof text);
    return text;
}

// The demo game section with one key changed ("" removes it).
std::string gameSection(const std::string& key, const std::string& value) {
    std::string s = "splash_prog = yes\nload_prog = yes\nsplash_sec = 2\nsplash_bg = {0.125,0.25,0.5,1}\n"
                    "font0 = font0\nfont1 = font1\nfade_delay = 20\nsel_pre_delay = 8\nblur_ani_wt = 4\n"
                    "blur_num = 3\nsteam = no\nsave_bkup = no\ntest_fps = no\n";
    const size_t at = s.find(key + " = ");
    if (at != std::string::npos) s.erase(at, s.find('\n', at) - at + 1);
    if (!value.empty()) s += key + " = " + value + "\n";
    return s;
}

class GameRun {
public:
    explicit GameRun(const std::vector<znUiFixtureOptions::Entry>& entries = {},
                     const std::string& options = "draw = OpenGL\nquicktalk = no\n") {
        windowSetHost(&windowHost);
        gScreenMetrics = &metrics;
        gameEdition = 5; // the demo's "mod = kix"
        drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
            return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
        });
        if (!options.empty()) host.writeFile("option.ini", options);
        package = znUiFixture::demoPackage(entries, 1);
        region.index = 0;
        catalog.setRegion(&region);
        znStream stream;
        imported = stream.openMemory(package.data(), static_cast<int32_t>(package.size())) &&
                   catalog.importStream(stream);
        window = std::make_unique<vqMainWindow>();
        pointers.init(8);
        pointers.setArea(320, 240);
        logOpen();
        game = std::make_unique<vqGame>();
    }
    ~GameRun() {
        game.reset();
        window.reset();
        drawSetRendererMaker(nullptr);
        gScreenMetrics = nullptr;
        windowSetHost(nullptr);
    }
    bool init() { return imported && game->init(*window, catalog, 1, pointers, nullptr); }
    std::string log() {
        logClose();
        const std::string text = host.readFile("dlog/20260115.txt");
        logOpen();
        return text;
    }
    znRecordingDraw& renderer() { return *static_cast<znRecordingDraw*>(gDraw->renderer); }
    std::vector<znQueueItem> queue(int32_t slot) {
        const znwTexture* t = gDraw->texture(slot);
        return t ? std::vector<znQueueItem>(t->queue, t->queue + t->count) : std::vector<znQueueItem>{};
    }
    // Runs the loading state until it is done or `limit` updates passed; the updates it took.
    int32_t load(int32_t limit) {
        bool done = false;
        int32_t n = 0;
        while (!done && n < limit) {
            if (!game->updateLoading(done)) return -1;
            ++n;
        }
        return n;
    }

    znTestHost host;
    znFakeWindowHost windowHost;
    vqScreenMetrics metrics{320, 240, 1};
    znRegion region;
    znCatalog catalog;
    std::string package;
    bool imported = false;
    std::unique_ptr<vqMainWindow> window;
    znPointerSet pointers;
    std::unique_ptr<vqGame> game;
};

TEST(Game, InitialisationFailuresKeepTheirError) {
    const struct {
        std::vector<znUiFixtureOptions::Entry> entries;
        std::string options;
        const char* error;
    } cases[] = {
        {{}, "", "no option.ini"},
        {{}, "draw = OpenGL\n", "option.ini(quicktalk)"},
        {{}, "quicktalk = yes\n", "option.ini(draw)"},
        {{}, "draw = Metal\nquicktalk = no\n", "drwplt:Metal"},
        {{{"system", "game", "ini", gameSection("test_fps", "")}}, "", "game.ini(test_fps)"},
        {{{"system", "game", "ini", gameSection("splash_bg", "blue")}}, "", "game-ini"},
        {{{"system", "game", "ini", gameSection("font1", "nofont")}}, "", "no nofont.ini"},
        {{{"img", "splash", "png", ""}}, "", "splash.png1"},
        {{{"system", "frames", "ini", "frame_num = 6\n"}}, "", "frames.ini"},
        {{{"system", "popmsg", "ini", "layout = {centers,0,0}\n"}}, "", "popmsg.ini(type)"},
        {{{"system", "backimg", "ini", "img_file = back\nrect_num = 9\n"}}, "", "backimg.ini"},
        {{{"img", "cursor", "png", ""}}, "", "pngld:cursor"},
        {{{"text", "words", "txt", ""}, {"text", "other", "txt", "a; b\n"}}, "", "no words.txt"},
    };
    for (const auto& c : cases) {
        GameRun run(c.entries, c.options.empty() && std::string(c.error) != "no option.ini"
                                   ? "draw = OpenGL\nquicktalk = no\n"
                                   : c.options);
        errorClear();
        EXPECT_TRUE(run.imported) << c.error;
        EXPECT_FALSE(run.init()) << c.error;
        EXPECT_EQ(recorded(), c.error);
        run.game.reset(); // the teardown releases what was made
        EXPECT_EQ(gDraw, nullptr);
        EXPECT_EQ(gFont0, nullptr);
        EXPECT_EQ(gScenes, nullptr);
    }
}

TEST(Game, StatesTwoToFourOnTheClock) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_TRUE(run.log().find(",drw-slct:GL\n") != std::string::npos);
    // State 2: the stand-in save storage is prepared after 60 updates.
    bool done = false;
    int32_t updates = 0;
    while (!done && updates < 100) {
        ASSERT_TRUE(run.game->updateSavePrepare(done));
        ++updates;
    }
    EXPECT_EQ(updates, 60);
    // State 3: step 0 takes 10 updates and the 10th runs on through steps 1 to 3.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(run.load(1), 1);
        EXPECT_EQ(run.game->loadingStep, 0) << i;
    }
    ASSERT_EQ(run.load(1), 1);
    EXPECT_EQ(run.game->loadingStep, 4);
    EXPECT_NE(gRandBags[randBagType1], nullptr) << "the bags of step 1";
    // Step 4 holds until splash_sec (2) since the game object was made.
    EXPECT_EQ(run.load(50), 50);
    run.host.clock.hundredNs += 20000000;
    EXPECT_EQ(run.load(5), 1);
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
    ASSERT_NE(gScenes->current(), nullptr);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "INTRO");
    // Loading step 3 booted the game into room "00boot"; the end of loading took fader A off.
    ASSERT_NE(gField, nullptr);
    ASSERT_NE(gField->room, nullptr);
    EXPECT_STREQ(gField->room->name, "00boot");
    EXPECT_EQ(gFaderA->state, vqFadeImage::off);
    // State 4: scene 8 enters: fader B fades in over the room, and no caption shows.
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(gFaderB->state, vqFadeImage::fadingIn);
    std::vector<std::string> shown;
    for (int32_t i = 0; i < gScreenLog->capacity; ++i)
        if (gScreenLog->lines[i].used) shown.push_back(gScreenLog->lines[i].text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "fld:00boot[ph:-]"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "scene[field]"), shown.end());
    EXPECT_FALSE(gScenes->caption.shown);
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line : {",game init\n", ",gini[ draw ]\n", ",drwplt:OpenGL\n", ",gini[ draw ] fin\n",
                             ",gini[ input ]\n", ",splash save: ", ",ldng[base]: ", ",ldng[base]: 0.00 end\n",
                             ",ldng[voices]: ", ",fld:00boot[ph:-]\n",
                             ",ldng[textures]: ", ",ldng[finish]: ", ",fld-ent:INTRO\n", ",scene[field]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    // The generator steps once a running update.
    const uint16_t a = gGameRand->a;
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_NE(gGameRand->a, a);
}

TEST(Game, SplashSecondsZeroEndsLoadingTheUpdateAfterStepThree) {
    GameRun run({{"system", "game", "ini", gameSection("splash_sec", "0")}});
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_EQ(run.load(100), 11);
}

TEST(Game, LoadingFailsWithoutTheAttributeImage) {
    GameRun run({{"img", "attribute", "png", ""}});
    ASSERT_TRUE(run.init()) << recorded();
    errorClear();
    EXPECT_EQ(run.load(20), -1);
    EXPECT_EQ(recorded(), "pngld:attribute");
}

TEST(Game, DrawingOfTheLoadingStateAndTheErrorScreen) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    run.game->resetQueues();
    run.game->drawLoading();
    const auto background = run.queue(1);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].a, 1.0f);
    EXPECT_EQ(background[0].r + background[0].g + background[0].b, 0.0f) << "opaque black";
    // The 200 x 100 splash centred on the 320 x 240 screen.
    const auto splash = run.queue(2);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0].destination.left, 60);
    EXPECT_EQ(splash[0].destination.top, 70);
    EXPECT_EQ(splash[0].destination.right, 260);
    // Five boxes of area 32 (at 512, 720 of surface 14), centred at (16 + 8 i, 15); lit up to the step.
    std::vector<znQueueItem> boxes;
    for (const znQueueItem& item : run.queue(14))
        if (item.source.top == 720 + 24) boxes.push_back(item);
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes[i].destination.left, 16 + 8 * i - 4) << i;
        EXPECT_EQ(boxes[i].destination.top, 11) << i;
        EXPECT_EQ(boxes[i].source.left, 512 + (i == 0 ? 224 : 216)) << i;
    }
    // The splash background of state 2.
    run.game->resetQueues();
    run.game->drawSavePrepare();
    ASSERT_EQ(run.queue(1).size(), 1u);
    EXPECT_FLOAT_EQ(run.queue(1)[0].b, 0.5f);
    EXPECT_FLOAT_EQ(run.queue(1)[0].g, 0.25f);

    // The error screen: a panel 8 in from each side, 4 + 2 h about the middle (h = 8), then three
    // lines centred: word 14, the time, the text.
    errorClear();
    errorSet("boom");
    run.game->resetQueues();
    run.game->drawError();
    const auto panel = run.queue(18);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0].destination.left, 8);
    EXPECT_EQ(panel[0].destination.top, 100);
    EXPECT_EQ(panel[0].destination.right, 312);
    EXPECT_EQ(panel[0].destination.bottom, 140);
    EXPECT_FLOAT_EQ(panel[0].r, 0.9f);
    EXPECT_FLOAT_EQ(panel[0].a, 0.5f);
    const auto lines = run.queue(19);
    // "An error occurred" (17), "2026/01/15,12:00:00" (19), "boom" (4), blanks drawn as nothing.
    ASSERT_EQ(lines.size(), 15u + 19u + 4u);
    EXPECT_EQ(lines[0].destination.top, 104);
    EXPECT_EQ(lines[0].destination.left, 160 - 17 * 8 / 2);
    EXPECT_EQ(lines[15].destination.top, 116);
    EXPECT_EQ(lines[15 + 19].destination.top, 128);
    EXPECT_EQ(lines[15 + 19].destination.left, 160 - 16);
}

TEST(Game, OverlaysAndTheSpeedAndFpsTexts) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    const auto firstLeftOn19 = [&] {
        const auto q = run.queue(19);
        return q.empty() ? -1.0f : q.front().destination.left;
    };
    run.game->resetQueues();
    run.game->drawFps(60);
    // "FPS: 60" is 7 x 8 wide, right-aligned at 320 - 8, its top 8 + 8 above the bottom.
    EXPECT_EQ(firstLeftOn19(), 312 - 56);
    EXPECT_EQ(run.queue(19).front().destination.top, 224);
    run.game->resetQueues();
    run.game->speedOverlayRate = 120;
    run.game->speedOverlayStart = 0;
    gScenes->update(*gDraw, *gInput, run.window->request);
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    EXPECT_EQ(firstLeftOn19(), 312 - 9 * 8) << "speed 2.0";
    run.game->resetQueues();
    run.game->speedOverlayRate = 60;
    gDebugFlags.showInfo = true;
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    EXPECT_EQ(firstLeftOn19(), 2) << "scns stck:0";
    EXPECT_EQ(run.queue(19).front().destination.top, 0);
    run.game->resetQueues();
    run.window->phase[0] = 0;
    run.game->drawInfoOverlay(60);
    gDebugFlags.showInfo = false;
    std::vector<znQueueItem> markers;
    for (const znQueueItem& item : run.queue(14))
        if (item.source.left == 512 + 224 && item.source.top == 688 + 24) markers.push_back(item);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].destination.left, 303) << "sin(0) x 16 + 320 - 16 - 0.5, truncated";
    EXPECT_EQ(markers[0].destination.top, 232);
    // Three lines of font1 upwards from 240 - 10, at 320 - 16 x 8.
    const auto lines = run.queue(19);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().destination.left, 192);
    EXPECT_EQ(lines.front().destination.top, 222);
    EXPECT_EQ(lines.back().destination.top, 206);
    // show tch: a marker for every pointer point.
    run.game->resetQueues();
    gDebugFlags.showTouch = true;
    run.pointers.add(100, 50);
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    gDebugFlags.showTouch = false;
    bool found = false;
    for (const znQueueItem& item : run.queue(14))
        found = found ||
                (item.source.left == 512 + 248 && item.destination.left == 96 && item.destination.top == 46);
    EXPECT_TRUE(found);
}

// Present draws the queues in the configured layer order, and the blank frame only black.
TEST(Game, PresentInTheLayerOrder) {
    std::string texture = "stretch = 1\nfont_w = 512\norder = arrange\nsprm_font0 = 64\nsprm_font1 = 64\n"
                          "sprm_fu_main = 8\nsprm_notify = 8\nsprm_wall = 8\nsprm_city = 8\nsprm_ptcl = 8\n"
                          "sprm_fu_map = 8\nsprm_item2 = 8\n";
    const char* names[] = {"FIL_debug",  "FIL_back",   "FIL_system", "FIL_field", "TEX_font_1",
                           "TEX_map_2",  "TEX_map_1",  "TEX_wall",   "TEX_city",  "TEX_fu_map",
                           "TEX_fu_reg", "TEX_ptcl",   "TEX_map_0",  "TEX_map_a", "TEX_notify",
                           "TEX_mpc2",   "TEX_dialog", "TEX_item2",  "TEX_local"};
    for (int i = 0; i < 19; ++i)
        texture += "odr" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = " + names[i] + "\n";
    GameRun run({{"system", "texture", "ini", texture}});
    ASSERT_TRUE(run.init()) << recorded();
    run.game->resetQueues();
    for (const int32_t slot : {1, 12, 17, 18})
        gDraw->fill(slot, {static_cast<float>(slot), 0, 100, 100}, 1, 1, 1, 1);
    run.renderer().calls.clear();
    ASSERT_TRUE(run.game->present(true));
    std::vector<std::string> fills;
    for (const std::string& call : run.renderer().calls)
        if (call.rfind("fill ", 0) == 0) fills.push_back(call);
    EXPECT_EQ(fills, (std::vector<std::string>{"fill 18 0 100 100", "fill 1 0 100 100", "fill 17 0 100 100",
                                               "fill 12 0 100 100"}));
    const auto& calls = run.renderer().calls;
    const auto begin = std::find(calls.begin(), calls.end(), "begin");
    ASSERT_NE(begin, calls.end());
    for (auto it = calls.begin(); it != begin; ++it)
        EXPECT_EQ(it->rfind("upload ", 0), 0u) << "uploads first";
    EXPECT_EQ(calls.back(), "end 1");
    run.renderer().calls.clear();
    ASSERT_TRUE(run.game->presentBlankFrame());
    fills.clear();
    for (const std::string& call : run.renderer().calls)
        if (call.rfind("fill ", 0) == 0) fills.push_back(call);
    EXPECT_EQ(fills, (std::vector<std::string>{"fill 0 0 320 240"}));
    EXPECT_EQ(run.renderer().calls.back(), "end 0");
    EXPECT_EQ(gDraw->texture(18)->count, 0) << "queues emptied after";
}

TEST(Game, TheReportNamesTheRendererInUseAndTheOneAskedFor) {
    GameRun run({}, "draw = DirectX11\nquicktalk = no\n");
    ASSERT_TRUE(run.init()) << recorded();
    char report[256] = {};
    ASSERT_TRUE(run.game->buildReport(report, sizeof report));
    EXPECT_NE(std::string(report).find(",GL(DX),"), std::string::npos) << report;
}

TEST(Game, TeardownInItsLogSteps) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_EQ(gUiHooks.markSound, &serviceMarkSoundEffect) << "the interface's sound marks reach the shell";
    run.game.reset();
    for (void* service :
         {static_cast<void*>(gDraw), static_cast<void*>(gFont0), static_cast<void*>(gFont1),
          static_cast<void*>(gFrames), static_cast<void*>(gScreenLog), static_cast<void*>(gPopMsg),
          static_cast<void*>(gFaderA), static_cast<void*>(gFaderB), static_cast<void*>(gScreenFade),
          static_cast<void*>(gScenes), static_cast<void*>(gInput), static_cast<void*>(gGameRand)})
        EXPECT_EQ(service, nullptr);
    EXPECT_FALSE(gWordTable.ready);
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line :
         {",end1000.\n", ",end1010.\n", ",end1020.\n", ",end1030.\n", ",end1040.\n", ",end1050.\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(gUiHooks.savePlayStatus(), 256) << "the stand-ins are back";
}

} // namespace
