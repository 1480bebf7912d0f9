// The game object over the demo package, headless: the draw context on the recording renderer,
// the window on the fake host, the clock the test's.
#include "app/shell/game.h"

#include "app/shell/main_window.h"
#include "app/shell/services.h"
#include "app/shell/startup.h"
#include "app/shell/test_game_run.h"
#include "app/shell/test_shell.h"
#include "app/shell/test_virtual_pad.h"
#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/words.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_recording_draw.h"
#include "engine/input/pad_input.h"
#include "engine/input/test_pad_host.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/script/command_table.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/program_seam.h"
#include "game/script/script_families.h"
#include "game/script/talk_parts.h"
#include "game/state/cloud_doubles.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/letterbox.h"
#include "ui/draw/texture_slots.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/test_sound_marks.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each row breaks one resource or option and names the one error text that init must leave behind.
// An entry with empty content takes that file out of the package, and other content replaces it.
// The rows run independently, each with a game of its own, so a row can be added without regard to
// its neighbours.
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
        {{{"system", "areaname", "ini", "position = {center-top,0,24}\nfade_sec = 0.5\n"}},
         "",
         "areaname.ini(show_sec)"},
        {{{"text", "areas", "txt", ""}}, "", "areas.txt"},
        {{{"system", "letterbox", "ini", "height = 32\ncolor = {0,0,0,1}\n"}}, "", "letterbox"},
    };
    for (const auto& c : cases) {
        // Empty options mean two things here. In the first row they really stand for a missing
        // option file, so they are passed on as they are. In the other rows they mean that the
        // options do not matter, and a valid pair is put in so that init gets past them to the
        // broken resource.
        GameRun run(c.entries, c.options.empty() && std::string(c.error) != "no option.ini"
                                   ? "draw = OpenGL\nquicktalk = no\n"
                                   : c.options);
        // Cleared after the run is built and before init, so that the text compared below was
        // recorded by init and not by the package import or the row before.
        errorClear();
        EXPECT_TRUE(run.imported) << c.error;
        EXPECT_FALSE(run.init()) << c.error;
        EXPECT_EQ(recorded(), c.error);
        // Released by hand, ahead of the end of the run's scope, because the globals below can be
        // checked only once the teardown has run. It has to cope with a game whose init stopped
        // part of the way through.
        run.game.reset(); // the teardown releases what was made
        EXPECT_EQ(gDraw, nullptr);
        EXPECT_EQ(gFont0, nullptr);
        EXPECT_EQ(gScenes, nullptr);
    }
}

// Walks one game from init through saving preparation and loading to the first running update. The
// stages lean on each other: the counts of load updates hold only if nothing has loaded before,
// and the log check at the end expects the lines of all these stages in turn.
TEST(Game, StatesTwoToFourOnTheClock) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_TRUE(run.log().find(",drw-slct:GL\n") != std::string::npos);
    // State 2: the stand-in save storage is prepared after 60 updates.
    bool done = false;
    int32_t updates = 0;
    // The bound of 100 keeps a preparation that does not finish from hanging the test. The update
    // that sets done is counted too, so 60 means that the 60th call reports it.
    while (!done && updates < 100) {
        ASSERT_TRUE(run.game->updateSavePrepare(done));
        ++updates;
    }
    EXPECT_EQ(updates, 60);
    // State 3: step 0 takes 10 updates and the 10th runs on through steps 1 to 3.
    for (int i = 0; i < 9; ++i) {
        // load gives back the number of updates it made, or -1 on a failure. Asking for one at a
        // time lets the step be read in between: nine calls leave loadingStep at 0, and the tenth
        // call moves it straight to 4.
        ASSERT_EQ(run.load(1), 1);
        EXPECT_EQ(run.game->loadingStep, 0) << i;
    }
    ASSERT_EQ(run.load(1), 1);
    EXPECT_EQ(run.game->loadingStep, 4);
    // The bags prove that the steps run through inside the tenth update did their work and were
    // not merely counted.
    EXPECT_NE(gRandBags[randBagType1], nullptr) << "the bags of step 1";
    // Step 4 holds until splash_sec (2) since the game object was made.
    EXPECT_EQ(run.load(50), 50);
    // The clock counts in units of 100 ns, so 20000000 of them are the 2 seconds of splash_sec.
    // The 50 updates before moved no time, which is why they could not end the loading; now the
    // first of the 5 allowed does.
    run.host.clock.hundredNs += 20000000;
    EXPECT_EQ(run.load(5), 1);
    // Loading ends with scene 8 selected but not yet entered. Fader B is therefore still fully
    // shown here, and starts to fade in with the first running update below.
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
    ASSERT_NE(gScenes->current(), nullptr);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "INTRO");
    // Loading step 3 booted the game into room "00boot"; the end of loading took fader A off.
    ASSERT_NE(gField, nullptr);
    ASSERT_NE(gField->room, nullptr);
    EXPECT_EQ(gField->room->name, "00boot");
    EXPECT_EQ(gFaderA->state, vqFadeImage::off);
    // State 4: scene 8 enters: fader B fades in over the room, and no caption shows.
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(gFaderB->state, vqFadeImage::fadingIn);
    std::vector<std::string> shown;
    // The used lines are collected and then searched by text, as their place in the screen log is
    // not part of what is tested.
    for (int32_t i = 0; i < gScreenLog->capacity; ++i)
        if (gScreenLog->lines[i].used) shown.push_back(gScreenLog->lines[i].text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "fld:00boot[ph:-]"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "scene[field]"), shown.end());
    EXPECT_FALSE(gScenes->caption.shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "flgU:clear"), shown.end())
        << "the boot's reset of the user flags";
    const std::string log = run.log();
    size_t at = 0;
    // Each search starts where the last match was found, so the lines must come in this order
    // while other lines may stand between them. A new log line in the shell does not break the
    // test, but moving one of these past another does.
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

// With no splash time to wait for, the count is the bare length of loading: ten updates up to the
// end of step 3, then one more in which step 4 finds its time over, 11 in all. The limit of 100 is
// not reached.
TEST(Game, SplashSecondsZeroEndsLoadingTheUpdateAfterStepThree) {
    GameRun run({{"system", "game", "ini", gameSection("splash_sec", "0")}});
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_EQ(run.load(100), 11);
}

// The attribute image is not needed by init, so its absence shows up first in loading. The failure
// comes back as -1 from load, and the recorded text names the image.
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
    // The queues keep what is drawn until they are reset. Every drawing checked in this test
    // starts from empty queues, or the counts would include the items of the drawing before.
    run.game->resetQueues();
    run.game->drawLoading();
    const auto background = run.queue(textureBack);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].a, 1.0f);
    EXPECT_EQ(background[0].r + background[0].g + background[0].b, 0.0f) << "opaque black";
    // The 240 x 120 splash centred on the 320 x 240 screen.
    const auto splash = run.queue(textureMap2);
    ASSERT_EQ(splash.size(), 1u);
    // Centring gives (320 - 240) / 2 = 40 on the left and (240 - 120) / 2 = 60 at the top, and the
    // right edge is 40 + 240 = 280.
    EXPECT_EQ(splash[0].destination.left, 40);
    EXPECT_EQ(splash[0].destination.top, 60);
    EXPECT_EQ(splash[0].destination.right, 280);
    // Five boxes of area 32 (at 512, 720 of surface 14), centred at (16 + 8 i, 15); lit up to the step.
    std::vector<znQueueItem> boxes;
    // The dialog queue can hold pictures from other parts of the surface, so the boxes are picked
    // out by the source row they are cut from.
    for (const znQueueItem& item : run.queue(textureDialog))
        if (item.source.top == 720 + 24) boxes.push_back(item);
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(boxes[i].destination.left, 16 + 8 * i - 4) << i;
        EXPECT_EQ(boxes[i].destination.top, 11) << i;
        // No loading update has run, so the step is 0 and just the first box uses the lit picture
        // at offset 224. The other four use the unlit one at 216. A box is 8 wide and high, hence
        // the 4 taken off its centre: the first lies at 16 - 4 = 12 and its top is 15 - 4 = 11.
        EXPECT_EQ(boxes[i].source.left, 512 + (i == 0 ? 224 : 216)) << i;
    }
    // The splash background of state 2.
    run.game->resetQueues();
    run.game->drawSavePrepare();
    ASSERT_EQ(run.queue(textureBack).size(), 1u);
    EXPECT_FLOAT_EQ(run.queue(textureBack)[0].b, 0.5f);
    EXPECT_FLOAT_EQ(run.queue(textureBack)[0].g, 0.25f);

    // The error screen: a panel 8 in from each side, 4 + 2 h about the middle (h = 8), then three
    // lines centred: word 14, the time, the text.
    errorClear();
    // The text set here becomes the third line of the screen, so it is set before drawError.
    errorSet("boom");
    run.game->resetQueues();
    run.game->drawError();
    const auto panel = run.queue(textureDebug);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0].destination.left, 8);
    // With h = 8 the half height is 4 + 2 x 8 = 20, which puts the panel from 120 - 20 = 100 to
    // 120 + 20 = 140.
    EXPECT_EQ(panel[0].destination.top, 100);
    EXPECT_EQ(panel[0].destination.right, 312);
    EXPECT_EQ(panel[0].destination.bottom, 140);
    EXPECT_FLOAT_EQ(panel[0].r, 0.9f);
    EXPECT_FLOAT_EQ(panel[0].a, 0.5f);
    const auto lines = run.queue(textureFont1);
    // "An error occurred" (17), "2026/01/15,12:00:00" (19), "boom" (4), blanks drawn as nothing.
    ASSERT_EQ(lines.size(), 15u + 19u + 4u);
    // The lines are 12 apart: 104, 116 and 128. Blanks queue no glyph, so the second line begins
    // at index 15 and not 17, and the third at 15 + 19 = 34. Centring does count the blanks: the
    // first line starts at 160 - 17 x 8 / 2 = 92.
    EXPECT_EQ(lines[0].destination.top, 104);
    EXPECT_EQ(lines[0].destination.left, 160 - 17 * 8 / 2);
    EXPECT_EQ(lines[15].destination.top, 116);
    EXPECT_EQ(lines[15 + 19].destination.top, 128);
    EXPECT_EQ(lines[15 + 19].destination.left, 160 - 16);
}

TEST(Game, OverlaysAndTheSpeedAndFpsTexts) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    // Gives the left edge of the first glyph queued in font1, or -1 when there is none. An overlay
    // that draws nothing then fails the comparison instead of reading the front of an empty queue.
    const auto firstLeftOn19 = [&] {
        const auto q = run.queue(textureFont1);
        return q.empty() ? -1.0f : q.front().destination.left;
    };
    run.game->resetQueues();
    run.game->drawFps(60);
    // "FPS: 60" is 7 x 8 wide, right-aligned at 320 - 8, its top 8 + 8 above the bottom.
    EXPECT_EQ(firstLeftOn19(), 312 - 56);
    EXPECT_EQ(run.queue(textureFont1).front().destination.top, 224);
    run.game->resetQueues();
    // A rate of 120 is shown as 2.0, twice the rate of 60 that is set further down. The text has 9
    // characters of 8 pixels, so its first glyph stands at 312 - 72 = 240.
    run.game->speedOverlayRate = 120;
    run.game->speedOverlayStart = 0;
    gScenes->update(*gDraw, *gInput, gToolbar, run.window->request);
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    EXPECT_EQ(firstLeftOn19(), 312 - 9 * 8) << "speed 2.0";
    run.game->resetQueues();
    run.game->speedOverlayRate = 60;
    gDebugFlags.showInfo = true;
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    // "scns stck:0" in the top-left corner, after the field's own debug lines.
    float topLeft = 10000;
    for (const znQueueItem& glyph : run.queue(textureFont1))
        if (glyph.destination.top == 0) topLeft = std::min(topLeft, glyph.destination.left);
    EXPECT_EQ(topLeft, 2) << "scns stck:0";
    run.game->resetQueues();
    // The markers move with the sine of the window's phase. Fixing the phase at 0 makes the first
    // one's place computable: 320 - 16 - 0.5 = 303.5, cut to 303.
    run.window->phase[0] = 0;
    run.game->drawInfoOverlay(60);
    // The debug flags are global and outlive this run, so they are put back for the tests that
    // follow. Between setting a flag and clearing it the test uses no ASSERT, which would return
    // early and leave the flag on; keep it that way.
    gDebugFlags.showInfo = false;
    std::vector<znQueueItem> markers;
    for (const znQueueItem& item : run.queue(textureDialog))
        if (item.source.left == 512 + 224 && item.source.top == 688 + 24) markers.push_back(item);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[0].destination.left, 303) << "sin(0) x 16 + 320 - 16 - 0.5, truncated";
    EXPECT_EQ(markers[0].destination.top, 232);
    // Three lines of font1 upwards from 240 - 10, at 320 - 16 x 8.
    const auto lines = run.queue(textureFont1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().destination.left, 192);
    // The lowest line is queued first, at 230 - 8 = 222. Each line above it is 8 higher, so the
    // third and last is at 222 - 16 = 206.
    EXPECT_EQ(lines.front().destination.top, 222);
    EXPECT_EQ(lines.back().destination.top, 206);
    // show tch: a marker for every pointer point.
    run.game->resetQueues();
    gDebugFlags.showTouch = true;
    // The marker is centred on the point and is 8 wide and high, so (100, 50) gives a left edge of
    // 96 and a top of 46.
    run.pointers.add(100, 50);
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    gDebugFlags.showTouch = false;
    bool found = false;
    for (const znQueueItem& item : run.queue(textureDialog))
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
    // Writes the keys odr00 to odr18, with a zero in front of the single digits. The limit of 19
    // must match the length of the names table above.
    for (int i = 0; i < 19; ++i)
        texture += "odr" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " = " + names[i] + "\n";
    GameRun run({{"system", "texture", "ini", texture}});
    ASSERT_TRUE(run.init()) << recorded();
    run.game->resetQueues();
    // The slot number doubles as the left edge of its rectangle, so the recorded call tells which
    // slot it came from. The slots are filled in rising order, and the expected drawing order 18,
    // 1, 17, 12 is neither that order nor its reverse, so it must come from the configuration.
    for (const int32_t slot : {1, 12, 17, 18})
        gDraw->fill(slot, {static_cast<float>(slot), 0, 100, 100}, 1, 1, 1, 1);
    // Init has already used the recording renderer. Its calls are dropped so that the list holds
    // one present and nothing else.
    run.renderer().calls.clear();
    ASSERT_TRUE(run.game->present(true));
    std::vector<std::string> fills;
    // rfind with position 0 matches at the very start of the text, so this is a test for a prefix.
    for (const std::string& call : run.renderer().calls)
        if (call.rfind("fill ", 0) == 0) fills.push_back(call);
    EXPECT_EQ(fills, (std::vector<std::string>{"fill 18 0 100 100", "fill 1 0 100 100", "fill 17 0 100 100",
                                               "fill 12 0 100 100"}));
    // A reference to the renderer's own list, not a copy. The iterators taken from it end with the
    // clear below, so the checks that use them have to stay before it.
    const auto& calls = run.renderer().calls;
    const auto begin = std::find(calls.begin(), calls.end(), "begin");
    ASSERT_NE(begin, calls.end());
    for (auto it = calls.begin(); it != begin; ++it)
        EXPECT_EQ(it->rfind("upload ", 0), 0u) << "uploads first";
    // present(true) closes its frame with "end 1", while the blank frame below closes with "end
    // 0".
    EXPECT_EQ(calls.back(), "end 1");
    run.renderer().calls.clear();
    ASSERT_TRUE(run.game->presentBlankFrame());
    fills.clear();
    for (const std::string& call : run.renderer().calls)
        if (call.rfind("fill ", 0) == 0) fills.push_back(call);
    // One black fill of the whole screen is all that the blank frame draws; none of the queued
    // slots may show up in it.
    EXPECT_EQ(fills, (std::vector<std::string>{"fill 0 0 320 240"}));
    EXPECT_EQ(run.renderer().calls.back(), "end 0");
    EXPECT_EQ(gDraw->texture(18)->count, 0) << "queues emptied after";
}

TEST(Game, InitMakesTheBannerTheToolbarAndTheFieldLetterbox) {
    GameRun run;
    // The title must be in the window before init, as the toolbar is made and given its title
    // there.
    std::strcpy(run.window->title, "Kix title");
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_NE(gAreaName, nullptr);
    EXPECT_EQ(gAreaName->frame, gFrames->frame(frameSubject)) << "frame 3";
    EXPECT_EQ(gAreaName->showLength, 120);
    ASSERT_TRUE(gAreaName->setArea("forest")) << "the area names came with the texts";
    EXPECT_STREQ(gAreaName->text, "Old Forest");
    ASSERT_NE(gField, nullptr);
    EXPECT_EQ(gField->letterbox.height, 32);
    EXPECT_EQ(gField->letterbox.delay, 30);
    ASSERT_NE(gToolbar, nullptr);
    EXPECT_STREQ(gToolbar->title, "Kix title");
    EXPECT_STREQ(gToolbar->version, "1.00.0");
    EXPECT_EQ(gToolbar->instflip, nullptr) << "until the frame timer is made";
    run.window->setupFrameTimer();
    // The toolbar keeps a pointer into the window's timer, not a copy of the value. It is set when
    // the timer is made, which is after init, so code reading it has to allow for null until then.
    EXPECT_EQ(gToolbar->instflip, &run.window->timer->instflip);
    // The restart's pieces: the letterbox read again, the banner hidden without a key.
    gField->letterbox.height = 5;
    EXPECT_TRUE(reloadFieldLetterbox(run.catalog));
    EXPECT_EQ(gField->letterbox.height, 32);
    // The banner is started with the area set above, so the reset has both a state and a key to
    // take away.
    ASSERT_TRUE(gAreaName->start());
    resetAreaName();
    EXPECT_EQ(gAreaName->state, vqAreaName::hidden);
    EXPECT_STREQ(gAreaName->key, "");
    run.game.reset();
    EXPECT_EQ(gAreaName, nullptr);
    EXPECT_EQ(gField, nullptr);
    EXPECT_EQ(gToolbar, nullptr);
}

// The colour lacks its closing brace. Init records the error and still returns true, so a recorded
// error alone does not mean that init failed. The height from the same file is used all the same.
TEST(Game, ABadLetterboxColourIsRecordedAndInitGoesOn) {
    GameRun run({{"system", "letterbox", "ini", "height = 20\ndelay = 10\ncolor = {1,2\n"}});
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_EQ(recorded(), "ltbxc:{1,2");
    EXPECT_EQ(gField->letterbox.height, 20);
    EXPECT_FLOAT_EQ(gField->letterbox.color[0], 1) << "opaque black kept";
}

// The running state copies the mouse, updates the toolbar after the scenes, and its requests are
// served by the main window on the window host.
TEST(Game, TheToolbarInTheRunningState) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    // The toolbar's requests are served by the real main window code, which is made reachable
    // through this global for the length of the test. It is set back to null at the end, because
    // the window goes away with the run.
    gMainWindow = run.window.get();
    run.window->magnification = 1;
    // Makes one update with the mouse at a place and with the given buttons held. The pressed and
    // released bits come from comparing the new buttons with the old ones, so they must be worked
    // out before m.buttons is overwritten. Passing 1, 1, 0 in turn gives a press, a hold and a
    // release.
    const auto update = [&](int32_t x, int32_t y, uint8_t buttons) {
        vqMouseState& m = run.window->mouse;
        m.pressed = buttons & ~m.buttons;
        m.released = m.buttons & ~buttons;
        m.buttons = buttons;
        m.x = x, m.y = y;
        ASSERT_TRUE(run.game->updateRunning(nullptr, m, run.window->request));
    };
    const auto serve = [&] {
        bool quit = false;
        run.window->serveRequest(quit);
        return quit;
    };
    // The first update merely places the mouse, so that the second is a move to the top edge. That
    // move is what brings the toolbar up.
    update(100, 100, 0);
    update(290, 6, 0);
    EXPECT_EQ(gToolbar->mode, vqToolbar::modeShown) << "a diagonal move";
    EXPECT_EQ(gInput->mouseX, 290);
    // A click takes a press and a release over the same button. The request is looked at after the
    // release, and stays with the window until serve handles it.
    update(290, 6, 1);
    update(290, 6, 1);
    update(290, 6, 0);
    EXPECT_EQ(run.window->request.code, vqSysRequest::minimise);
    serve();
    EXPECT_EQ(run.windowHost.minimiseCount, 1);
    // Just the third of the volume programs is installed. The list of tries below shows that they
    // are tried in order and that the search goes on past those that will not start.
    run.windowHost.installed = {"mate-volume-control"};
    update(278, 6, 1);
    update(278, 6, 0);
    serve();
    EXPECT_EQ(run.windowHost.startTried,
              (std::vector<std::string>{"pavucontrol", "pavucontrol-qt", "mate-volume-control"}));
    // The magnification rows: the fake screen of 1920 x 1080 holds 4 x 320 x 240.
    update(302, 6, 1);
    update(302, 6, 0);
    // The width would allow 1920 / 320 = 6 times and the height 1080 / 240 = 4.5, so the smaller,
    // cut to 4, sets the number of rows.
    EXPECT_EQ(gToolbar->rowCount, 4);
    update(281, 41, 0);
    update(281, 41, 1);
    // Unlike the buttons, a row makes its request on the press: the mouse is still held down here.
    EXPECT_EQ(run.window->request.value, 2);
    serve();
    EXPECT_EQ(run.window->magnification, 2);
    run.game->resizeDraw(640, 480, 2); // what the window does with a game of its own
    update(281, 41, 0);
    // The quit button asks first: No keeps the game.
    run.windowHost.answers = {};
    update(628, 12, 0); // base (314, 6) at magnification 2
    EXPECT_EQ(gInput->mouseX, 314) << "in game pixels";
    update(628, 12, 1);
    update(628, 12, 0);
    EXPECT_EQ(run.window->request.code, vqSysRequest::askQuit);
    EXPECT_FALSE(serve());
    // The drawing is the last thing of the running frame.
    update(100, 100, 0);
    run.game->resetQueues();
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    EXPECT_FALSE(run.queue(textureFont1).empty());
    gMainWindow = nullptr;
}

// The strip covers the tops from 0 up to but not including 16, hence the pairs 15.9 and 16, and 0
// and -1. Inside it the buttons are cut out: (314, 6) lies on one, while (314, 12) is below it and
// drags again.
TEST(Game, TheTopStripDragsExceptOnTheButtonsAndInTheDebugScenes) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    const struct {
        float x, y;
        bool drag;
    } cases[] = {{100, 0, true},  {100, 15.9f, true}, {100, 16, false}, {100, -1, false},
                 {314, 6, false}, {266, 6, false},    {258, 6, true},   {314, 12, true}};
    for (const auto& c : cases) EXPECT_EQ(run.game->isDragArea(c.x, c.y), c.drag) << c.x << ", " << c.y;
    // Scene 3 switches the toolbar off: nothing drags.
    ASSERT_TRUE(gScenes->switchScene(sceneDebugMenu, true));
    // The toolbar follows the scene in the running update, so one update is needed after each
    // switch before its mode or the drag area can be read.
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(gToolbar->mode, vqToolbar::modeOff);
    EXPECT_FALSE(run.game->isDragArea(100, 4));
    ASSERT_TRUE(gScenes->switchScene(sceneField, true));
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_TRUE(run.game->isDragArea(100, 4));
}

// Which back ends open for the report's rows: bit 0 OpenGL, bit 1 the second renderer.
int reportBackEnds = 0;

// A renderer that cannot be opened. It stands for a back end the machine does not have, and makes
// the draw context fall back on the other kind.
class RefusingDraw : public znRecordingDraw {
public:
    bool open(znWindowHandle, int32_t, int32_t, int32_t) override { return false; }
};

// In an item such as ",DX(GL)," the first name is the renderer in use and the one in brackets is
// the one asked for. In the second row OpenGL is asked for while backEnds is 2, so its bit 1 is
// missing: OpenGL refuses, the second renderer opens, and the two names differ.
TEST(Game, TheReportNamesTheRendererInUseAndTheOneAskedFor) {
    const struct {
        const char* draw;
        int backEnds;
        const char* item;
    } rows[] = {
        {"OpenGL", 3, ",GL(GL),"},    {"OpenGL", 2, ",DX(GL),"},    {"DirectX11", 3, ",DX(DX),"},
        {"DirectX11", 1, ",GL(DX),"}, {"DirectX11", 2, ",DX(DX),"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.draw) + " " + std::to_string(row.backEnds));
        GameRun run({}, std::string("draw = ") + row.draw + "\nquicktalk = no\n");
        reportBackEnds = row.backEnds;
        // The maker captures nothing and reads the row's bits from the file-level variable. Both
        // the variable and the maker must therefore be set before init, which is when the renderer
        // is opened.
        drawSetRendererMaker([](vqRendererKind kind) -> zniDraw* {
            const int bit = kind == vqRendererKind::openGl ? 1 : 2;
            if (reportBackEnds & bit) return new znRecordingDraw;
            return new RefusingDraw;
        });
        ASSERT_TRUE(run.init()) << recorded();
        char report[256] = {};
        ASSERT_TRUE(run.game->buildReport(report, sizeof report));
        EXPECT_NE(std::string(report).find(row.item), std::string::npos) << report;
    }
}

TEST(Game, TeardownInItsLogSteps) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_NE(&uiHooks(), &uiStandInHooks()) << "the interface's calls reach the shell";
    run.game.reset();
    for (void* service :
         {static_cast<void*>(gDraw), static_cast<void*>(gFont0), static_cast<void*>(gFont1),
          static_cast<void*>(gFrames), static_cast<void*>(gScreenLog), static_cast<void*>(gPopMsg),
          static_cast<void*>(gFaderA), static_cast<void*>(gFaderB), static_cast<void*>(gScreenFade),
          static_cast<void*>(gScenes), static_cast<void*>(gInput), static_cast<void*>(gGameRand)})
        EXPECT_EQ(service, nullptr);
    EXPECT_FALSE(gWordTable.ready);
    // The log is read through the run and not the game, so it is still there after the game object
    // has gone.
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line :
         {",end1000.\n", ",end1010.\n", ",end1020.\n", ",end1030.\n", ",end1040.\n", ",end1050.\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(&uiHooks(), &uiStandInHooks()) << "the stand-ins are back";
    EXPECT_EQ(uiHooks().savePlayStatus(), 256);
}

// Init step 28 makes the drama stage for the screen and gives the scripts its commands; the
// restart resets it; the teardown takes both away.
TEST(Game, TheDramaStageFromInitToTeardown) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_NE(gDramaStage, nullptr);
    ASSERT_NE(scriptFamilyRunner(familyDrama), nullptr);
    EXPECT_EQ(gDramaStage->layers[0]->spanX(), 320);
    EXPECT_EQ(gDramaStage->layers[0]->spanY(), 240);
    EXPECT_EQ(gDramaStage->registry, gUnitTypeRegistry);
    // A script command is put together by hand, as the script reader would deliver it: the row
    // found by name, the table entry of that row, and two parameters. Number 0 picks layer 1, and
    // text 1 is the picture for it.
    vqScriptCommand command;
    ASSERT_TRUE(findScriptCommand(command.row, "stiL"));
    command.entry = &scriptCommandTable[command.row];
    command.params.count = 2;
    command.params.numbers[0] = 1;
    std::snprintf(command.params.texts[1], sizeof command.params.texts[1], "dhill");
    vqProgramScriptSeam seam;
    vqEventReader reader;
    // The command takes the way a script's command takes, through the seam, and must arrive at the
    // stage made by init. The picture name on layer 1 shows that it did.
    ASSERT_TRUE(seam.dramaCommand(command, reader));
    EXPECT_STREQ(gDramaStage->layers[1]->pictureName, "dhill");
    ASSERT_TRUE(run.game->restartDramaStage());
    EXPECT_STREQ(gDramaStage->layers[1]->pictureName, "");
    run.game.reset();
    EXPECT_EQ(gDramaStage, nullptr);
    // The runner has to go together with the stage. One left behind would let a later script
    // command act on a stage that no longer exists.
    EXPECT_EQ(scriptFamilyRunner(familyDrama), nullptr);
}

// Scene 6 in the running game: the drama runs its section to the end and room play resumes with
// the second name.
TEST(Game, TheDramaSceneReturnsToTheFieldWithItsSecondName) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    bool done = false;
    for (int32_t i = 0; i < 100 && !done; ++i) ASSERT_TRUE(run.game->updateSavePrepare(done));
    // The splash time is passed before loading begins, so the loading can end as soon as its steps
    // are done, well inside the 100 updates allowed.
    run.host.clock.hundredNs += 20000000;
    ASSERT_GT(run.load(100), 0);
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    // The first name is the section that the drama plays. The second is kept for the field, which
    // is selected with it once the section is over.
    ASSERT_TRUE(gScenes->selectNamed(sceneDrama, true, "closing", "IN", 0));
    // The demo's closing scene plays to its end (it awaits no key), then room play resumes.
    for (int32_t i = 0; i < 3000 && gScenes->entry.index != sceneField; ++i)
        ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "IN");
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request)); // its enter
    // The start of the game has already logged a field scene. As the search goes on from the
    // drama's line, the last entry can be matched only by the return to the field.
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line : {",*[closing]\n", ",scene[drama]\n", ",scene[field]\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
}

// ---- the input bindings, the language list and the restart

TEST(Game, InitMakesTheListCursorTheBindingsAndTheLanguageList) {
    const struct {
        const char* name;
        std::string file; // "" none
        uint8_t ok;
    } cases[] = {
        {"no key-user: the package's", "", 'Z'},
        {"the player's, ok on F1", keyUserFile("F1 "), 112},
        {"another code: the package's", keyUserFile("F1 ", "210119c"), 'Z'},
        {"an arrow, read once its label is set", keyUserFile("\xE2\x86\x90"), 37},
    };
    for (const auto& c : cases) {
        GameRun run;
        // The player's file must be there before init, which is when the bindings are read.
        if (!c.file.empty()) run.host.writeFile("profile/key-user.ini", c.file);
        ASSERT_TRUE(run.init()) << recorded();
        // A file with another code is passed over without an error. The package's bindings are
        // then used in full, as if the player had no file.
        EXPECT_FALSE(errorRecorded()) << c.name << ": " << recorded();
        EXPECT_EQ(gInput->keys[0], c.ok) << c.name;
        EXPECT_EQ(gInput->keys[1], 'X') << c.name;
        EXPECT_EQ(gInput->keys[9], 255) << c.name << ": stop is not bound";
    }
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_NE(gListCursor, nullptr);
    EXPECT_EQ(gListCursor->frameA, gFrames->frame(frameBlur0));
    EXPECT_EQ(gListCursor->frameB, gFrames->frame(frameBlur1));
    EXPECT_FALSE(gListCursor->visible);
    vqSelectList& list = run.list();
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.font, gFont0);
    EXPECT_EQ(list.listCursor, gListCursor);
    // Item 0 is the heading and items 1 and 2 are the languages, so the language index is the
    // item's place less one. The decision tests below rely on this order.
    const int32_t words[] = {62, 60, 61};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.items[i].word, words[i]) << i;
        EXPECT_EQ(list.items[i].type, i) << i;
        EXPECT_EQ(list.items[i].state, vqSelectItem::enabled) << i;
        // Laid out down one column at font0's frame padding, rows of 16 + 2.
        EXPECT_EQ(list.items[i].centreX(), 8) << i;
        EXPECT_EQ(list.items[i].centreY(), 18 * i) << i;
    }
    run.game.reset();
    EXPECT_EQ(gListCursor, nullptr) << "released by the teardown";
}

TEST(Game, TheLanguageListDrawsCentredOverTheSplashColour) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    // The underline grows with the updates of the list. Six of them bring it to its full width,
    // which is measured at the end.
    for (int i = 0; i < 6; ++i) run.languageUpdate();
    run.game->resetQueues();
    run.game->drawLanguageList({0, 0, 320, 240});
    const auto background = run.queue(textureBack);
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].destination.right, 320);
    EXPECT_FLOAT_EQ(background[0].b, 0.5f);
    EXPECT_FLOAT_EQ(background[0].a, 1.0f);
    // Three rows of font0 (52 high) from 120 - 26; each text centred on 160 + the padding 8.
    std::vector<znQueueItem> glyphs;
    for (const znQueueItem& item : run.queue(textureDialog))
        if (item.source.left < 512) glyphs.push_back(item);
    // "Language / 言語" (11 bytes and 2 wide characters, the blanks drawn as nothing),
    // "English", "日本語".
    ASSERT_EQ(glyphs.size(), 11u - 2 + 2 + 7 + 3);
    // A plain character is 8 wide and a Japanese one 16, so the heading is 11 x 8 + 2 x 16 = 120
    // wide, the second row 7 x 8 = 56 and the third 3 x 16 = 48. The heading queues 9 + 2 = 11
    // glyphs and the second row 7, so the rows begin at indices 0, 11 and 18.
    EXPECT_EQ(glyphs[0].destination.left, 168 - 120 / 2);
    EXPECT_EQ(glyphs[0].destination.top, 94);
    EXPECT_EQ(glyphs[11].destination.left, 168 - 56 / 2);
    EXPECT_EQ(glyphs[11].destination.top, 112);
    EXPECT_EQ(glyphs[18].destination.left, 168 - 48 / 2);
    EXPECT_EQ(glyphs[18].destination.top, 130);
    // The underline under the heading, grown full after six updates: 120 wide about 168.
    std::vector<znQueueItem> underline;
    for (const znQueueItem& item : run.queue(textureDialog))
        if (item.source.left >= 512 && item.source.top >= 720 + 24) underline.push_back(item);
    ASSERT_EQ(underline.size(), 3u);
    EXPECT_EQ(underline[0].destination.left, 108);
    EXPECT_EQ(underline[0].destination.right, 228);
    EXPECT_EQ(underline[0].destination.top, 94 + 8 - 4);
}

TEST(Game, TheLanguageListDecides) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    znSoundMarks sounds;
    // Return on the heading: decided after ten updates, then armed again where it stands.
    EXPECT_FALSE(run.tap(13));
    EXPECT_EQ(run.list().state, vqSelectList::deciding);
    EXPECT_EQ(run.waitForDone(9), -1);
    EXPECT_EQ(run.list().state, vqSelectList::choosing);
    EXPECT_EQ(run.list().cursor, 0);
    EXPECT_EQ(run.list().inputDelay, 8);
    EXPECT_EQ(sounds.take(), std::vector<int32_t>{seDlgOk});
    // Cancel ('X') has no cancel mode here: refused, and the list stays.
    for (int i = 0; i < 8; ++i) run.languageUpdate();
    EXPECT_FALSE(run.tap('X'));
    EXPECT_EQ(run.list().state, vqSelectList::refusing);
    EXPECT_EQ(sounds.take(), std::vector<int32_t>{seDlgError});
    EXPECT_EQ(run.waitForDone(12), -1);
    EXPECT_EQ(run.list().state, vqSelectList::choosing);
    EXPECT_FALSE(run.host.fileExists("profile/region"));
    // Init selects no scene, while the restart ends by selecting one. A null current scene
    // therefore shows that neither the heading nor the refused cancel has restarted the game.
    EXPECT_EQ(gScenes->current(), nullptr) << "no restart";
    // Down twice and Return: language 1, kept in "region", and the restart.
    EXPECT_FALSE(run.tap(40));
    EXPECT_FALSE(run.tap(40));
    EXPECT_EQ(run.list().cursor, 2);
    EXPECT_FALSE(run.tap(13));
    EXPECT_EQ(run.waitForDone(20), 9) << "done in the tenth update after the press";
    EXPECT_EQ(sounds.take(), (std::vector<int32_t>{seDlgSelect, seDlgSelect, seDlgOk}));
    // The file holds the index as four bytes, lowest first. The length is given because a string
    // made from the literal alone would stop at the first zero byte.
    EXPECT_EQ(run.host.readFile("profile/region"), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(gRegion->index, 1);
    EXPECT_STREQ(wordGet(2), "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x88")
        << "the words again, in Japanese";
    ASSERT_NE(gScenes->current(), nullptr);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "INTRO");
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
}

TEST(Game, TheFirstItemChoosesLanguageZero) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    // Starting from language 1 makes the choice of 0 a real change; otherwise the last check would
    // hold even if nothing had been stored.
    run.region.index = 1;
    EXPECT_FALSE(run.tap(40));
    EXPECT_FALSE(run.tap('Z')) << "ok of the package's bindings";
    EXPECT_EQ(run.waitForDone(20), 9);
    EXPECT_EQ(run.host.readFile("profile/region"), std::string(4, '\0'));
    EXPECT_EQ(gRegion->index, 0);
}

// A key pressed and let go between two updates, as a loaded machine delivers a quick tap: both
// events come in one batch, and the update after it still moves the cursor, once.
TEST(Game, ATapWithinOneEventBatchMovesTheLanguageList) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    // The key tables are global, so keys left over from an earlier test could move the cursor.
    clearKeyTables();
    // The order is that of a real frame: the window's events are read, the edges are latched, and
    // then the list looks at them. Latching keeps the press of a key that is already up again when
    // the list is updated.
    const auto update = [&] {
        ASSERT_TRUE(run.window->pumpMessages());
        latchInputEdges();
        bool done = false;
        run.game->updateLanguageList(done, nullptr, run.window->mouse, run.window->request);
    };
    ASSERT_EQ(run.list().cursor, 0);
    run.windowHost.events = {{znWindowEventKind::keyDown, 40}, {znWindowEventKind::keyUp, 40}};
    update();
    EXPECT_EQ(run.list().cursor, 1) << "the tap moved it";
    update();
    update();
    EXPECT_EQ(run.list().cursor, 1) << "and only once";
    // The key counts as up although its press was acted on, so the move came from the latched edge
    // and not from a key still held.
    EXPECT_EQ(gKeyDown[40], 0);
}

// A scene that counts its enters and leaves and, when the restart reloads resources, notes what
// the other steps had done by then.
struct SceneSpy {
    int32_t enters = 0, leaves = 0;
    std::function<void()> onReload;
};
// Passes its calls on to a SceneSpy that belongs to the test. The scene itself sits in the scene
// manager, so the test can read the counts without holding on to the scene.
class SpyScene : public vqScene {
public:
    explicit SpyScene(SceneSpy& spy) : spy_(spy) { strDup(name, "spy"); }
    bool enter(znCatalog&, vqDraw&, vqSceneCaption&) override {
        ++spy_.enters;
        return true;
    }
    bool leave() override {
        ++spy_.leaves;
        return true;
    }
    void onResourcesReloaded() override {
        if (spy_.onReload) spy_.onReload();
    }

private:
    SceneSpy& spy_;
};

// Replaces one scene of the manager, releasing the scene that was there. Call it before the scene
// at that index is selected, as both tests do, so that the one deleted is not in use.
void putSpy(int32_t index, SceneSpy& spy) {
    delete gScenes->scenes[index];
    gScenes->scenes[index] = new SpyScene(spy);
}

TEST(Game, TheRestartInItsStepOrder) {
    // The twelve steps in order, each at least once, the services still to come named.
    int32_t last = 0;
    std::vector<int32_t> seen;
    for (size_t i = 0; i < gameRestartStepCount; ++i) {
        const vqGameStep& step = gameRestartSteps[i];
        // Several rows may share a number, so the numbers must not fall but may repeat. Runs of
        // the same number are folded into one entry of seen, which must then be exactly 1 to 12: a
        // gap fails the comparison.
        EXPECT_GE(step.number, last) << step.name;
        EXPECT_NE(std::string(step.name), "") << step.number;
        if (seen.empty() || seen.back() != step.number) seen.push_back(step.number);
        last = step.number;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    SceneSpy spy;
    putSpy(sceneDebugMenu, spy);
    ASSERT_TRUE(gScenes->selectNamed(sceneDebugMenu, true, nullptr, nullptr, 0));
    // The spy is entered by this update, so the restart finds it as the current scene and has to
    // leave it, once, when it selects scene 8.
    gScenes->update(*gDraw, *gInput, gToolbar, run.window->request);
    gScreenLog->push("before");
    gPopMsg->show("shown");
    gFaderA->fadeOut();
    gScreenFade->startFade(30, 1, 1, 1, 1);
    ASSERT_TRUE(gDraw->surface(6)->resize(4, 4));
    // The language is changed without reloading the texts. The words are still the old ones until
    // step 4 loads them again, which is how the spy can tell that step 4 has run.
    run.region.index = 1;
    bool reloaded = false;
    // Runs inside the restart, at step 6, and looks at the state in mid-course: the marks of steps
    // 1 and 4 must be gone already, and those of steps 7, 9, 10 and 12 still there. The flag is
    // checked afterwards, as these expectations would go unnoticed if the call did not come.
    spy.onReload = [&] {
        reloaded = true;
        EXPECT_EQ(gPopMsg->timer, 0) << "1 before 6";
        EXPECT_STREQ(wordGet(2), "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x88") << "4 before 6";
        EXPECT_TRUE(gScreenLog->lines[0].used) << "9 after 6";
        EXPECT_EQ(gScreenFade->mode, vqScreenFade::fade) << "9 after 6";
        EXPECT_EQ(gFaderA->state, vqFadeImage::fadingOut) << "10 after 6";
        EXPECT_EQ(gScenes->entry.index, sceneDebugMenu) << "12 after 6";
        EXPECT_NE(gDraw->surface(6)->pixels, nullptr) << "7 after 6";
    };
    // 3 and 9: the user flags made anew, integers back to their initial values, bags emptied
    // (the boot's clear keeps the item bag, so only 9 empties it).
    ASSERT_TRUE(gUserFlags && gIntegers && gItems && gEquip);
    ASSERT_TRUE(gUserFlags->set(45));
    // Both values differ from the initial ones, 77 from 0 and 1 from 5, so a restart that left the
    // integers alone would be seen. The two initial values also differ from each other, so
    // clearing everything to zero would fail as well.
    ASSERT_TRUE(gIntegers->set("coins", 77));
    ASSERT_TRUE(gIntegers->set("mpc_life", 1));
    ASSERT_TRUE(gItems->define(3, "stone", "a stone"));
    ASSERT_TRUE(gItems->addById(3));
    ASSERT_TRUE(gEquip->define(4, "boots", "boots"));
    ASSERT_TRUE(gEquip->addById(4));
    ASSERT_TRUE(run.game->restart());
    EXPECT_TRUE(reloaded);
    EXPECT_FALSE(gUserFlags->isSet(45));
    // Started at -1, a value neither integer should have, so that a read which writes nothing is
    // not taken for a good one.
    int32_t coins = -1, life = -1;
    ASSERT_TRUE(gIntegers->get(&coins, "coins"));
    ASSERT_TRUE(gIntegers->get(&life, "mpc_life"));
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(life, 5) << "integer.ini gives mpc_life the initial value 5";
    EXPECT_FALSE(gItems->has(3));
    EXPECT_FALSE(gEquip->has(4));
    // The boot (11) may log again after the clear (9); what was there before is gone.
    for (int32_t i = 0; i < gScreenLog->capacity; ++i)
        EXPECT_FALSE(gScreenLog->lines[i].used && std::string(gScreenLog->lines[i].text) == "before");
    EXPECT_EQ(gScreenFade->mode, vqScreenFade::none);
    // 10 reset it; the boot (11) then puts the first room under its fade.
    EXPECT_NE(gFaderA->state, vqFadeImage::fadingOut);
    EXPECT_EQ(gFaderB->state, vqFadeImage::shown);
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "INTRO");
    EXPECT_EQ(spy.leaves, 1);
    EXPECT_EQ(gDraw->surface(6)->pixels, nullptr) << "7: surface 6's pixels dropped";
}

// The opaque pixels of a loaded face's first cell in the atlas (image area 36 of surface 14).
int32_t faceCellPixels(const char* name) {
    const vqFaceEntry* face = gEventTalk ? gEventTalk->faces.find(name) : nullptr;
    const vqImageArea* area = gDraw->area(36);
    const znSurface* atlas = gDraw->surface(area->slot);
    if (!face || !atlas || !atlas->pixels) return -1;
    const vqFaces& faces = gEventTalk->faces;
    int32_t opaque = 0;
    const int32_t left = int32_t(area->x + float(face->column) * faces.cellWidth);
    const int32_t top = int32_t(area->y + float(face->row) * faces.cellHeight);
    for (int32_t y = top; y < top + int32_t(faces.cellHeight); ++y)
        for (int32_t x = left; x < left + int32_t(faces.cellWidth); ++x) opaque += atlas->pixel(x, y)[3] != 0;
    return opaque;
}

// The restart clears surface 14, which holds the face atlas: the faces loaded before are loaded
// again when an event asks for them, so the boot room's INTRO shows the player's face as it did
// at the first start.
TEST(Game, TheRestartLoadsTheFacesAgain) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_TRUE(run.startPlaying()) << recorded();
    const auto update = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    };
    update(4);
    const int32_t first = faceCellPixels("kix");
    // Must be above 0 before it is used for comparison: if the face were missing both times, -1
    // would equal -1 and the test would pass for nothing.
    ASSERT_GT(first, 0) << "INTRO loaded the player's face";
    ASSERT_TRUE(run.game->restart()) << recorded();
    // The restart just selects the scene. The updates let it be entered and its event ask for the
    // face, which loads it into the cleared surface.
    update(5);
    EXPECT_EQ(faceCellPixels("kix"), first) << "the face is in the atlas again";
}

TEST(Game, FromTheLanguageListSceneEightIsSelectedTwice) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    SceneSpy spy;
    putSpy(sceneField, spy);
    // One step down stands on the first language, and Return decides it. The restart that follows
    // selects scene 8 for the first time.
    run.tap(40);
    EXPECT_FALSE(run.tap(13));
    ASSERT_EQ(run.waitForDone(20), 9);
    EXPECT_EQ(spy.leaves, 0) << "nothing was current to leave";
    // State 2, then loading, whose last step selects scene 8 again.
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) run.game->updateSavePrepare(done);
    run.host.clock.hundredNs += 30000000;
    ASSERT_GT(run.load(100), 0);
    // Selecting over a scene leaves it, even one that was selected and not yet entered. A scene's
    // leave must therefore cope with an enter that has not happened.
    EXPECT_EQ(spy.leaves, 1) << "left once, never entered";
    EXPECT_EQ(spy.enters, 0);
    EXPECT_EQ(gScenes->depth, 1) << "the first select, stacked by the second";
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(spy.enters, 1);
    EXPECT_EQ(gScenes->depth, 0) << "entered with the stack cleared";
    EXPECT_STREQ(gScenes->entry.name, "INTRO");
}

// The fake host is set before the pads are opened and taken away after the inner block. The block
// makes the run and the pads end first, while the host they use is still there.
TEST(Game, TheRunningUpdateReadsTheBindingsAndTheReportTheLastDevice) {
    znFakePadHost padHost;
    padSetHost(&padHost);
    padHost.pads.resize(1);
    {
        GameRun run;
        ASSERT_TRUE(run.init()) << recorded();
        znPadInput pads;
        ASSERT_TRUE(pads.open());
        const auto report = [&] {
            char text[256] = {};
            run.game->buildReport(text, sizeof text);
            return std::string(text);
        };
        const auto lastDeviceItem = [&] {
            // Version, three display items, the system, the renderer, the magnification, then it.
            const std::string r = report();
            size_t at = 0;
            // Each turn moves past one comma, so seven turns skip seven items and stand on the
            // first letter of the eighth: "k" for the keyboard or "p" for a pad.
            for (int i = 0; i < 7; ++i) at = r.find(',', at) + 1;
            return r.substr(at, 1);
        };
        EXPECT_EQ(lastDeviceItem(), "k");
        padHost.pads[0].state.buttons[1] = 0x80; // btnCancel
        // The update reads the state of the last poll, so a change on the fake pad has no effect
        // until it has been polled.
        pads.poll();
        ASSERT_TRUE(run.game->updateRunning(&pads, run.window->mouse, run.window->request));
        EXPECT_EQ(gInput->held, buttonCancel);
        EXPECT_EQ(gInput->lastDevice, 1);
        EXPECT_EQ(lastDeviceItem(), "p") << report();
        // The pad's cancel button has not been let go, yet the next update holds jump alone. The
        // two devices are not added together: the key just pressed takes over from the pad.
        recordInputMessage(true, 'C');
        ASSERT_TRUE(run.game->updateRunning(&pads, run.window->mouse, run.window->request));
        EXPECT_EQ(gInput->held, buttonJump);
        EXPECT_EQ(lastDeviceItem(), "k");
        pads.close();
    }
    padSetHost(nullptr);
}

// The first pad on SDL's joystick layer, as a virtual device: its down axis moves the language
// list and its button 0 (btnOk of the package) decides.
TEST(GamePad, AVirtualPadChoosesTheLanguage) {
    // Declared outside the block, so the virtual device outlives the pads and the run that read
    // it.
    znVirtualPad pad;
    ASSERT_TRUE(pad.ready) << pad.failure;
    SDL_Joystick* stick = pad.stick;
    {
        GameRun run;
        ASSERT_TRUE(run.init()) << recorded();
        znPadInput pads;
        ASSERT_TRUE(pads.open());
        ASSERT_EQ(pads.padCount(), 1);
        // SDL takes up the values of a virtual device at its next joystick update, so the axis and
        // button are set first, then polled, and then the list is updated.
        const auto update = [&](int16_t y, bool button) {
            SDL_JoystickSetVirtualAxis(stick, 1, y);
            SDL_JoystickSetVirtualButton(stick, 0, button ? SDL_PRESSED : SDL_RELEASED);
            pads.poll();
            return run.languageUpdate({}, &pads);
        };
        // Each push of the axis is followed by a return to the middle, which makes two separate
        // presses of down: the cursor goes from 0 to 1 to 2.
        for (int i = 0; i < 2; ++i) {
            update(32767, false);
            update(0, false);
        }
        EXPECT_EQ(run.list().cursor, 2);
        EXPECT_EQ(gInput->lastDevice, 1);
        update(0, true);
        EXPECT_EQ(run.list().state, vqSelectList::deciding);
        EXPECT_EQ(run.list().decisionDevice, 1);
        bool done = false;
        // The button is up from here on. Once deciding, the list needs no further input and
        // reports done within ten updates.
        for (int i = 0; i < 10 && !done; ++i) done = update(0, false);
        EXPECT_TRUE(done);
        EXPECT_EQ(run.host.readFile("profile/region"), std::string("\x01\x00\x00\x00", 4));
        pads.close();
    }
}

} // namespace
