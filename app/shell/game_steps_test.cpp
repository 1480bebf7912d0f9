// The order of the game object's restart and teardown, told by what each step has done once it
// has run: after every step the test looks at the services, and each one must be released (or
// reset) in the place its table gives it, no earlier and no later. Also the restart's failures.
#include "app/shell/game.h"

#include "app/scenes/scene_table.h"
#include "app/shell/test_game_run.h"
#include "engine/data/catalog.h"
#include "engine/data/stream.h"
#include "engine/data/strings.h"
#include "engine/data/words.h"
#include "engine/graphics/surface.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/save/save_storage.h"
#include "game/script/game_script.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"
#include "game/state/achievements.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/letterbox.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a row of the table has done, as a test that is false before it and true from it on.
using Done = std::pair<const char*, std::function<bool()>>;

// Runs `steps` with the observer recording after each step which of `done` hold; gives, in the
// order of `done`, the step (counted from 1) after which each first held, 0 for one that held
// before the first step and -1 for one that never held. The observer stays: a game object that
// lives on must be given another (or none) before its teardown.
std::vector<int32_t> whenDone(vqGame& game, const std::vector<Done>& done, const std::function<void()>& steps,
                              std::vector<std::string>& names) {
    std::vector<int32_t> at(done.size(), -1);
    for (size_t i = 0; i < done.size(); ++i)
        if (done[i].second()) at[i] = 0;
    int32_t step = 0;
    game.stepObserver = [&](const char* name) {
        ++step;
        names.emplace_back(name);
        for (size_t i = 0; i < done.size(); ++i)
            if (at[i] < 0 && done[i].second()) at[i] = step;
    };
    steps();
    return at;
}

// Each in its own step, in the order given, none before the first step.
void expectInOrder(const std::vector<Done>& done, const std::vector<int32_t>& at,
                   const std::vector<std::string>& names) {
    int32_t last = 0;
    for (size_t i = 0; i < done.size(); ++i) {
        const std::string after = at[i] > 0 ? names[size_t(at[i] - 1)] : "-";
        EXPECT_GT(at[i], last) << done[i].first << " is done after step " << at[i] << " (" << after
                               << "), the one before it after step " << last;
        if (at[i] > last) last = at[i];
    }
}

// The whole game loaded, with everything the teardown releases made.
class GameSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.init()) << recorded();
        ASSERT_TRUE(run.startPlaying()) << recorded();
    }

    GameRun run;
};

// The teardown's rows in their order: step 1 the load stopwatch and the achievements; 2 the
// random bags; 3 the music shut down; 4 the sound effects; 5 the language list, the scene manager,
// the event reader, the world, the screen fade, the world link, the goods lists artifact, item
// and equip, the field, the drama stage, faders A and B, the flag sets flgU and flgG, the play
// time, font0 and font1, the word table, the input bindings, the random generator, the area-name
// banner and the named integers; 6 the music service; 7 the pop-up message, the screen log, the
// profiles, the last-played time, the unit-type registry, the frames, the list cursor, the
// toolbar and the draw context; 8 the save storage; 9 the font names. The log keys stand between.
TEST_F(GameSteps, TheTeardownReleasesEachServiceInItsPlace) {
    ASSERT_TRUE(setWorldLinkRoom(gWorldLink, "r01"));
    vqGame* game = run.game.get();
    const std::vector<Done> done = {
        {"load stopwatch", [game] { return !game->loadWatchRunning; }},
        {"achievements", [] { return !gAchievements; }},
        {"random bags", [] { return !gRandBags[randBagType1]; }},
        {"sound effects", [] { return !gameSe(); }},
        {"language list", [game] { return !game->languageList; }},
        {"scene manager", [] { return !gScenes; }},
        {"event reader", [] { return !gEventReader; }},
        {"world", [] { return !gWorld; }},
        {"screen fade", [] { return !gScreenFade; }},
        {"world link", [] { return gWorldLink.room[0] == '\0'; }},
        {"goods list artifact", [] { return !gArtifacts; }},
        {"goods list item", [] { return !gItems; }},
        {"goods list equip", [] { return !gEquip; }},
        {"field", [] { return !gField; }},
        {"drama stage", [] { return !gDramaStage; }},
        {"fader A", [] { return !gFaderA; }},
        {"fader B", [] { return !gFaderB; }},
        {"flag set flgU", [] { return !gUserFlags; }},
        {"flag set flgG", [] { return !gGlobalFlags; }},
        {"play time", [] { return !gPlayTime; }},
        {"font0", [] { return !gFont0; }},
        {"font1", [] { return !gFont1; }},
        {"word table", [] { return !gWordTable.ready; }},
        {"input bindings", [] { return !gInput; }},
        {"random generator", [] { return !gGameRand; }},
        {"area-name banner", [] { return !gAreaName; }},
        {"named integers", [] { return !gIntegers; }},
        {"music service", [] { return !gameBgm(); }},
        {"pop-up message", [] { return !gPopMsg; }},
        {"screen log", [] { return !gScreenLog; }},
        {"profiles", [] { return !gProfiles; }},
        {"last-played time", [] { return !gLastTime; }},
        {"unit-type registry", [] { return !gUnitTypeRegistry; }},
        {"frames", [] { return !gFrames; }},
        {"list cursor", [] { return !gListCursor; }},
        {"toolbar", [] { return !gToolbar; }},
        {"draw context", [] { return !gDraw; }},
        {"save storage", [] { return !gSaveStorage; }},
        {"font names", [game] { return !game->font0Name && !game->font1Name; }},
    };
    std::vector<std::string> names;
    const std::vector<int32_t> at = whenDone(
        *game, done, [&] { run.game.reset(); }, names);
    expectInOrder(done, at, names);
    // The log keys: the music's shut-down between 1010 and 1020, the save storage's waits last.
    const std::string log = run.log();
    size_t from = 0;
    for (const char* line : {",end1000.\n", ",end1010.\n", ",bgmexit(0).\n", ",end1020.\n", ",end1030.\n",
                             ",end1040.\n", ",end1050.\n", ",svto:0\n"}) {
        const size_t found = log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log.substr(from);
        from = found;
    }
}

class ReloadSpy : public vqScene {
public:
    explicit ReloadSpy(bool& reloaded) : reloaded_(reloaded) { strDup(name, "spy"); }
    void onResourcesReloaded() override { reloaded_ = true; }

private:
    bool& reloaded_;
};

// The restart's steps in their order, each told by its effect on a state made to differ from it:
// 1 the pop-up cleared, the sound effects unmuted; 2 the music's resume and play request dropped;
// 3 the user flags made anew; 4 surface 14 cleared and its images loaded; 5 the field's letterbox
// and the world file loaded again; 6 the scenes told; 7 surface 6 dropped; 8 the extra sounds
// dropped; 9 the named integers, the area-name banner, the screen log, the drama stage, the screen
// fade, then the bags of the goods lists; 10 the faders; 11 the boot into "00boot"; 12 scene 8
// with "INTRO".
TEST_F(GameSteps, TheRestartTakesEffectStepByStep) {
    bool reloaded = false;
    delete gScenes->scenes[sceneDebugMenu];
    gScenes->scenes[sceneDebugMenu] = new ReloadSpy(reloaded);
    ASSERT_TRUE(gScenes->selectNamed(sceneDebugMenu, true, nullptr, nullptr, 0));
    gScenes->update(*gDraw, *gInput, gToolbar, run.window->request);
    ASSERT_TRUE(enterFirstRoom(*gField, "00title")) << recorded();
    gPopMsg->show("shown");
    gameSe()->mute = true;
    gameBgm()->requestPlay(0, true);
    ASSERT_TRUE(gUserFlags->set(45));
    const vqImageArea* dialog = gDraw->area(30);
    uint8_t* dialogPixel = gDraw->surface(dialog->slot)->pixel(int32_t(dialog->x), int32_t(dialog->y));
    const uint8_t marker[4] = {1, 2, 3, 4};
    std::memcpy(dialogPixel, marker, 4);
    gField->letterbox.height = 999;
    gWorld->findRoom("r02")->open();
    ASSERT_TRUE(gDraw->surface(6)->resize(4, 4));
    ASSERT_TRUE(gameSe()->loadExtra("chime")) << recorded();
    ASSERT_TRUE(gIntegers->set("coins", 77));
    ASSERT_TRUE(gAreaName->readSlot(reinterpret_cast<const uint8_t*>("moor\0\0\0\0\0\0\0\0\0\0\0\0")));
    gScreenLog->push("before");
    std::snprintf(gDramaStage->layers[1]->pictureName, sizeof gDramaStage->layers[1]->pictureName, "dhill");
    gScreenFade->startFade(30, 1, 1, 1, 1);
    ASSERT_TRUE(gItems->define(3, "stone", "a stone"));
    ASSERT_TRUE(gItems->addById(3));
    gFaderA->fadeOut();
    const auto logged = [](const char* text) {
        for (int32_t i = 0; i < gScreenLog->capacity; ++i)
            if (gScreenLog->lines[i].used && std::string(gScreenLog->lines[i].text) == text) return true;
        return false;
    };
    const std::vector<Done> done = {
        {"1 pop-up cleared", [] { return gPopMsg->timer == 0; }},
        {"1 sound effects unmuted", [] { return !gameSe()->mute; }},
        {"2 music stopped", [] { return !gameBgm()->resume(); }},
        {"3 user flags", [] { return !gUserFlags->isSet(45); }},
        {"4 surface 14", [&] { return std::memcmp(dialogPixel, marker, 4) != 0; }},
        {"5 letterbox", [] { return gField->letterbox.height != 999; }},
        {"5 world file", [] { return gWorld->findRoom("r02") && !gWorld->findRoom("r02")->isOpen(); }},
        {"6 scenes told", [&] { return reloaded; }},
        {"7 surface 6", [] { return gDraw->surface(6)->pixels == nullptr; }},
        {"8 extra sounds", [] { return gameSe()->nextExtraSlot() == vqSe::firstExtraSlot; }},
        {"9 named integers",
         [] {
             int32_t coins = -1;
             return gIntegers->get(&coins, "coins") && coins == 0;
         }},
        {"9 area-name banner", [] { return gAreaName->key[0] == '\0'; }},
        {"9 screen log", [&] { return !logged("before"); }},
        {"9 drama stage", [] { return gDramaStage->layers[1]->pictureName[0] == '\0'; }},
        {"9 screen fade", [] { return gScreenFade->mode == vqScreenFade::none; }},
        {"9 goods bags", [] { return !gItems->has(3); }},
        {"10 faders", [] { return gFaderA->state != vqFadeImage::fadingOut; }},
        // The room file's own name: the field's room is the world's, which step 5 makes anew.
        {"11 boot", [] { return std::strcmp(gField->header.room, "00boot") == 0; }},
        {"12 scene 8 with INTRO",
         [] { return gScenes->entry.index == sceneField && std::strcmp(gScenes->entry.name, "INTRO") == 0; }},
    };
    std::vector<std::string> names;
    bool restarted = false;
    const std::vector<int32_t> at = whenDone(
        *run.game, done, [&] { restarted = run.game->restart(); }, names);
    run.game->stepObserver = nullptr;
    EXPECT_TRUE(restarted) << recorded();
    expectInOrder(done, at, names);
    EXPECT_EQ(names.size(), gameRestartStepCount) << "every step told";
}

// The real game object's restart fails when the field's letterbox, the world file or the boot
// fails, and stops there: the steps after the failing one do not run.
TEST_F(GameSteps, TheRestartFailsWithTheLetterboxTheWorldFileOrTheBoot) {
    const struct {
        const char* what;
        const char* entry[3]; // group, name, extension of what is taken from the catalog
        const char* lastRun;  // the last step that ran
    } cases[] = {
        {"letterbox",
         {"system", "letterbox", "ini"},
         "surface 14 cleared; texts, dialog, font and texture images"},
        {"world file", {"field", "world", "znwld"}, "letterbox of the field"},
        {"boot", {"field", "00boot", "znpack"}, "faders A and B reset"},
    };
    // The catalog's entries are its own copies: it can take another package while the game runs.
    const auto importPackage = [&](const std::string& package) {
        run.catalog.clear();
        znStream stream;
        return stream.openMemory(package.data(), static_cast<int32_t>(package.size())) &&
               run.catalog.importStream(stream);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string without =
            znUiFixture::demoPackage({diskSave, {c.entry[0], c.entry[1], c.entry[2], ""}}, 1);
        ASSERT_TRUE(importPackage(without));
        ASSERT_FALSE(run.catalog.exists(c.entry[0], c.entry[1], c.entry[2]));
        std::vector<std::string> names;
        run.game->stepObserver = [&](const char* name) { names.emplace_back(name); };
        errorClear();
        EXPECT_FALSE(run.game->restart());
        EXPECT_TRUE(errorRecorded());
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), c.lastRun);
        EXPECT_LT(names.size(), gameRestartStepCount);
        run.game->stepObserver = nullptr;
        // The package whole again, and the restart goes through.
        ASSERT_TRUE(importPackage(run.package));
        errorClear();
        EXPECT_TRUE(run.game->restart()) << recorded();
    }
}

} // namespace
