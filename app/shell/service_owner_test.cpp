// One owner for every service: after the game object's teardown and after shut-down no global
// name of a service points anywhere, each cleared by a row of its table rather than by a slot's
// destructor after them; shut-down's names each at its own row; and the scenes' record holds the
// owner's services. The place of each service in the game's teardown, and its log keys, are
// game_steps_test.cpp's.
#include "app/scenes/debug_scenes.h"
#include "app/scenes/scene_services.h"
#include "app/shell/services.h"
#include "app/shell/startup.h"
#include "app/shell/test_game_run.h"
#include "app/shell/test_shell.h"
#include "engine/data/catalog.h"
#include "engine/data/folder.h"
#include "engine/data/region.h"
#include "engine/platform/single_instance.h"
#include "field/play/events/drama_stage.h"
#include "field/play/game_field.h"
#include "field/profiles/game_profiles.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/script/game_script.h"
#include "game/sound/game_sound.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "ui/input/input_latch.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Name = std::pair<const char*, std::function<const void*()>>;

// Every global name the game object's services are reached by.
std::vector<Name> gameNames() {
    std::vector<Name> names = {
        {"gFaderA", [] { return gFaderA; }},
        {"gFaderB", [] { return gFaderB; }},
        {"gDraw", [] { return gDraw; }},
        {"gFrames", [] { return gFrames; }},
        {"gListCursor", [] { return gListCursor; }},
        {"gFont0", [] { return gFont0; }},
        {"gFont1", [] { return gFont1; }},
        {"gAreaName", [] { return gAreaName; }},
        {"gIntegers", [] { return gIntegers; }},
        {"gAchievements", [] { return gAchievements; }},
        {"gameBgm", [] { return gameBgm(); }},
        {"gameSe", [] { return gameSe(); }},
        {"gInput", [] { return gInput; }},
        {"gGameRand", [] { return gGameRand; }},
        {"gPlayTime", [] { return gPlayTime; }},
        {"gSaveStorage", [] { return gSaveStorage; }},
        {"gUnitTypeRegistry", [] { return gUnitTypeRegistry; }},
        {"gToolbar", [] { return gToolbar; }},
        {"gEventReader", [] { return gEventReader; }},
        {"gEventTalk", [] { return gEventTalk; }},
        {"gScreenLog", [] { return gScreenLog; }},
        {"gGlobalFlags", [] { return gGlobalFlags; }},
        {"gUserFlags", [] { return gUserFlags; }},
        {"gPopMsg", [] { return gPopMsg; }},
        {"gDramaStage", [] { return gDramaStage; }},
        {"gWorld", [] { return gWorld; }},
        {"gItems", [] { return gItems; }},
        {"gArtifacts", [] { return gArtifacts; }},
        {"gEquip", [] { return gEquip; }},
        {"gLastTime", [] { return gLastTime; }},
        {"gProfiles", [] { return gProfiles; }},
        {"gScreenFade", [] { return gScreenFade; }},
        {"gField", [] { return gField; }},
        {"gameFieldOutside", [] { return gameFieldOutside(); }},
        {"gameFieldEvents", [] { return gameFieldEvents(); }},
        {"gScenes", [] { return gScenes; }},
    };
    for (int32_t i = 0; i < randBagCount; ++i)
        names.emplace_back("gRandBags[i]", [i] { return gRandBags[i]; });
    return names;
}

TEST(ServiceOwner, TheTeardownsRowsClearEveryName) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_TRUE(run.startPlaying()) << recorded();
    const std::vector<Name> names = gameNames();
    for (const auto& [name, get] : names) ASSERT_NE(get(), nullptr) << name << " is made by the game";
    // What is still set once the last row has run: the rows themselves clear every name, not the
    // slots' own destructors after them.
    std::vector<std::string> ran, setAfterLastRow;
    run.game->stepObserver = [&](const char* step) {
        ran.emplace_back(step);
        if (ran.size() != gameTeardownStepCount) return;
        for (const auto& [name, get] : names)
            if (get()) setAfterLastRow.emplace_back(name);
    };
    run.game.reset();
    EXPECT_EQ(ran.size(), gameTeardownStepCount) << "the names were looked at after the last row";
    EXPECT_EQ(setAfterLastRow, std::vector<std::string>{});
    for (const auto& [name, get] : names) EXPECT_EQ(get(), nullptr) << name;
}

// Shut-down over everything start-up makes: each row clears its own name, in the table's order.
TEST(ServiceOwner, ShutDownClearsEachNameAtItsRow) {
    znTestHost host;
    znFakeWindowHost windowHost;
    windowSetHost(&windowHost);
    {
        vqProcessServices process;
        ASSERT_NE(process.region.make(), nullptr);
        ASSERT_NE(process.catalog.make(), nullptr);
        ASSERT_NE(process.profileFolder.make(), nullptr);
        ASSERT_NE(process.saveFolder.make(), nullptr);
        ASSERT_NE(process.metrics.make(320.0f, 240.0f, 1.0f), nullptr);
        ASSERT_NE(process.window.make(), nullptr);
        ASSERT_TRUE(strDup(process.config.caption, "Kix"));
        const std::vector<Name> rows = {
            {"main window", [] { return gMainWindow; }},
            {"screen metrics", [] { return gScreenMetrics; }},
            {"catalog", [] { return gCatalog; }},
            {"profile folder", [] { return gProfileFolder; }},
            {"save folder", [] { return gSaveFolder; }},
            {"region", [] { return gRegion; }},
            {"single-instance guard", [&process] { return process.instance.get(); }},
            {"caption", [&process] { return process.config.caption; }},
        };
        for (const auto& [name, get] : rows) ASSERT_NE(get(), nullptr) << name;
        std::vector<std::string> ran;
        shutDownProcess(process, [&](const char* step) {
            ran.emplace_back(step);
            // The row just run has cleared its name and those before it; the rows after it not yet.
            for (size_t i = 0; i < rows.size(); ++i) {
                const bool cleared = rows[i].second() == nullptr;
                const bool reached = i < ran.size();
                EXPECT_EQ(cleared, reached) << rows[i].first << " after " << step;
            }
        });
        ASSERT_GE(ran.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(ran[i], rows[i].first);
    }
    windowSetHost(nullptr);
}

// The scenes reach the services through the record the game made them with: each of its entries is
// the owner's service, every scene holds that one record and is registered with the game's
// manager, and the restart, which makes the user flags anew, hands the record the new set.
TEST(ServiceOwner, TheScenesRecordHoldsTheOwnersServices) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_TRUE(run.startPlaying()) << recorded();
    const vqSceneServices& s = run.game->sceneServices.services;
    const std::vector<std::tuple<const char*, const void*, const void*>> entries = {
        {"metrics", s.metrics, gScreenMetrics},
        {"font0", s.font0, gFont0},
        {"font1", s.font1, gFont1},
        {"frames", s.frames, gFrames},
        {"listCursor", s.listCursor, gListCursor},
        {"faderA", s.faderA, gFaderA},
        {"faderB", s.faderB, gFaderB},
        {"areaName", s.areaName, gAreaName},
        {"debugFlags", s.debugFlags, &gDebugFlags},
        {"listSettings", s.listSettings, &gListSettings},
        {"keyPressed", s.keyPressed, gKeyPressed},
        {"region", s.region, gRegion},
        {"profileFolder", s.profileFolder, gProfileFolder},
        {"integers", s.integers, gIntegers},
        {"items", s.items, gItems},
        {"equip", s.equip, gEquip},
        {"artifacts", s.artifacts, gArtifacts},
        {"achievements", s.achievements, gAchievements},
        {"globalFlags", s.globalFlags, gGlobalFlags},
        {"userFlags", s.userFlags, gUserFlags},
        {"lastTime", s.lastTime, gLastTime},
        {"eventReader", s.eventReader, gEventReader},
        {"events", s.events, gameFieldEvents()},
        {"sectionTexts", s.sectionTexts, serviceSectionTexts()},
        {"dramaStage", s.dramaStage, gDramaStage},
        {"field", s.field, gField},
        {"fieldOutside", s.fieldOutside, gameFieldOutside()},
        {"world", s.world, gWorld},
        {"worldLink", s.worldLink, &gWorldLink},
        {"music", s.music, gameBgm()},
        {"requests", s.requests, &run.game->sceneServices.requests},
        {"menus", s.menus, &run.game->sceneServices.menus},
    };
    for (const auto& [name, held, owners] : entries) {
        EXPECT_NE(held, nullptr) << name;
        EXPECT_EQ(held, owners) << name;
    }
    for (int32_t i = 0; i < sceneCount; ++i) {
        const auto* scene = dynamic_cast<const vqGameScene*>(gScenes->scene(i));
        ASSERT_NE(scene, nullptr) << i;
        EXPECT_EQ(&scene->services, &s) << i;
        EXPECT_EQ(scene->manager, gScenes) << i;
    }
    ASSERT_TRUE(run.game->restart()) << recorded();
    EXPECT_EQ(s.userFlags, gUserFlags) << "the new set";
    const auto* flags = static_cast<const vqScene_dFlag*>(gScenes->scene(sceneDebugFlags));
    EXPECT_EQ(flags->flags(), gUserFlags) << "the flag editor edits the set in force";
}

} // namespace
