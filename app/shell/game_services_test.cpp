// The game object with the state, sound and save services it makes: the init steps that make
// them, the save preparation of state 2 in both storage modes, loading with the sound effects,
// the running update, the report and the teardown.
#include "app/shell/game.h"
#include "game/state/edition.h"

#include "app/shell/services.h"
#include "app/shell/test_game_run.h"
#include "engine/data/catalog.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/outside_game.h"
#include "field/profiles/game_profiles.h"
#include "field/world/game_world.h"
#include "field/world/world.h"
#include "field/units/type_registry.h"
#include "game/save/save_storage.h"
#include "game/save/test_save.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"
#include "game/state/achievements.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "game/state/section_texts.h"
#include "tests/support/test_chunk_bytes.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/scene/scene.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The demo "flgG" record (version 1, 32 flags) with flag 5 set.
const std::string savedGlobalFlags("\x01\0\0\0\x04\0\0\0\x22\0\0\0", 12);

// Save preparation in the memory mode: every update waits for the job it started.
int32_t prepareWithWorker(GameRun& run, int32_t limit) {
    return run.prepare(limit, [] {
        if (gSaveStorage) waitIdle(*gSaveStorage);
    });
}

std::vector<std::string> saveFiles(const GameRun& run) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(run.host.path("save"), ec))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GameServices, InitMakesTheStateAndSoundServicesAndHandsTheListOver) {
    GameRun run({{"system", "game", "ini", gameSection("steam", "yes")}});
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_NE(gIntegers, nullptr);
    EXPECT_EQ(gIntegers->count(), 4);
    EXPECT_EQ(gIntegers->iconArea, 31);
    ASSERT_NE(gAchievements, nullptr);
    EXPECT_EQ(gAchievements->count(), 4);
    EXPECT_EQ(run.cloud.calls,
              std::vector<std::string>{"applyUnits 4 3000 coin_collector first_steps all_coins lights_home"});
    EXPECT_FALSE(run.game->cloudListRefused);
    ASSERT_NE(gGlobalFlags, nullptr);
    EXPECT_EQ(gGlobalFlags->flagCount(), 32);
    EXPECT_TRUE(gGlobalFlags->hasStorage()) << "flgG keeps its record in the save storage";
    ASSERT_TRUE(gUserFlags);
    EXPECT_EQ(gUserFlags->flagCount(), 128);
    EXPECT_FALSE(gUserFlags->hasStorage());
    ASSERT_TRUE(gItems && gEquip && gArtifacts);
    EXPECT_EQ(gItems->layout, vqGoodsList::listbox);
    EXPECT_EQ(gEquip->layout, vqGoodsList::listbox);
    EXPECT_EQ(gArtifacts->layout, vqGoodsList::hidden);
    ASSERT_NE(gPlayTime, nullptr);
    EXPECT_EQ(gPlayTime->step, 1);
    EXPECT_EQ(gPlayTime->frames, 0);
    ASSERT_NE(gSaveStorage, nullptr);
    EXPECT_TRUE(gSaveStorage->ready());
    EXPECT_EQ(gSaveStorage->mode(), vqSaveStorage::modeDisk);
    ASSERT_NE(gLastTime, nullptr);
    EXPECT_EQ(gLastTime->date().year, 2000) << "no record yet";
    EXPECT_NE(gUnitTypeRegistry, nullptr);
    EXPECT_NE(gameBgm(), nullptr);
    EXPECT_NE(gameSe(), nullptr);
    const std::string log = run.log();
    EXPECT_NE(log.find(",gini[ sound ]\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;

    // The flag changes go to the screen log, which copies them into the day log.
    ASSERT_TRUE(gUserFlags->set(41));
    EXPECT_STREQ(gScreenLog->lines[0].text, "flgU:field_jump(41) +");
    EXPECT_NE(run.log().find(",flgU:field_jump(41) +\n"), std::string::npos);
}

// The field is handed the services the owner made before it (step 36), and its outside a copy; the
// user flags by their slot, so that the set the restart makes anew is the one units read and set.
TEST(GameServices, TheFieldIsHandedTheOwnersServices) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_NE(gField, nullptr);
    const vqFieldServices& s = gField->services;
    const struct {
        const char* name;
        const void* given;
        const void* owner;
    } rows[] = {
        {"unit types", s.unitTypes, gUnitTypeRegistry},
        {"fader A", s.faderA, gFaderA},
        {"font0", s.font0, gFont0},
        {"font1", s.font1, gFont1},
        {"frames", s.frames, gFrames},
        {"integers", s.integers, gIntegers},
        {"items", s.items, gItems},
        {"last-played time", s.lastTime, gLastTime},
        {"debug flags", s.debugFlags, &gDebugFlags},
        {"screen log", s.screenLog, gScreenLog},
        {"game random", s.gameRand, gGameRand},
        {"world", s.world, gWorld},
        {"event reader", s.eventReader, gEventReader},
        {"context's unit types", gField->context.unitTypes, gUnitTypeRegistry},
    };
    for (const auto& r : rows) {
        EXPECT_NE(r.owner, nullptr) << r.name;
        EXPECT_EQ(r.given, r.owner) << r.name;
    }
    EXPECT_EQ(s.screen.stretch, gScreenMetrics->stretch);
    EXPECT_EQ(s.screen.baseWidth, gScreenMetrics->baseWidth);
    vqFieldOutside* outside = gameFieldOutside();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->services.integers, gIntegers);
    ASSERT_NE(s.userFlags, nullptr);
    ASSERT_TRUE(run.game->restart()) << recorded();
    ASSERT_NE(gUserFlags, nullptr);
    EXPECT_EQ(s.userFlags->get(), gUserFlags);
    // A set made while the old one still exists, so that it cannot take the old one's place.
    std::unique_ptr<vqFlags> fresh;
    ASSERT_TRUE(loadUserFlags(fresh, run.catalog, &gameStateLog())) << recorded();
    vqFlags* made = fresh.get();
    run.game->services.userFlags.adopt(std::move(fresh));
    ASSERT_TRUE(made->set(45));
    EXPECT_TRUE(outside->userFlag(45));
    outside->setUserFlag(46);
    EXPECT_TRUE(made->isSet(46));
}

// The reader is made at step 24 with the owner's slots: the screen log (25) and the screen fade
// (35), made after it, reach it at once, without the boot handing it anything again; and its
// scripts reach the user flags the restart makes anew, not the set it freed.
TEST(GameServices, TheEventsReachTheServicesMadeAfterTheReaderAndTheFlagsMadeAnew) {
    GameRun run({{"text", "late", "zneve", "*[LATE]\n<efct[flash;3]<nodE\n*[FLAG]\n<flgF[44;1]<nodE\n"}});
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_TRUE(gEventReader && gScreenLog && gScreenFade);
    ASSERT_TRUE(gEventReader->switchFile("late")) << recorded();
    ASSERT_TRUE(gEventReader->startSection("LATE", 2, nullptr)) << recorded();
    EXPECT_STREQ(gScreenLog->lines[0].text, "*[LATE]");
    vqInput input;
    vqSysRequest request;
    gEventReader->update(input, &request);
    EXPECT_EQ(gScreenFade->mode, vqScreenFade::flash);
    EXPECT_EQ(gScreenFade->count, 3);

    gEventReader->stopEvent();
    ASSERT_TRUE(run.game->restartUserFlagSet()) << recorded();
    ASSERT_FALSE(gUserFlags->isSet(44));
    ASSERT_TRUE(gEventReader->startSection("FLAG", 2, nullptr)) << recorded();
    gEventReader->update(input, &request);
    EXPECT_TRUE(gUserFlags->isSet(44)) << recorded();
}

TEST(GameServices, SteamOffHandsNothingOverAndARefusedListStillInitialises) {
    {
        GameRun run({{"system", "game", "ini", gameSection("steam", "no")}});
        ASSERT_TRUE(run.init()) << recorded();
        EXPECT_TRUE(run.cloud.calls.empty());
    }
    {
        GameRun run({{"system", "game", "ini", gameSection("steam", "yes")}});
        vqRefusingCloud refusing;
        ASSERT_TRUE(run.imported);
        ASSERT_TRUE(run.game->init(*run.window, run.catalog, 1, run.pointers, &refusing)) << recorded();
        EXPECT_TRUE(run.game->cloudListRefused);
        EXPECT_NE(gAchievements, nullptr);
    }
}

TEST(GameServices, InitFailuresOfTheNewSteps) {
    const struct {
        std::vector<znUiFixtureOptions::Entry> entries;
        int32_t edition;
        const char* error;
    } cases[] = {
        {{{"system", "bgm", "ini", "volume = 0.6\nchannel = 2\nbps = 8\nsps = 44100\n"}}, 5, "prep-bgm"},
        {{{"system", "save", "ini", "mode = on_disk\n"}}, 5, "save(mode):on_disk"},
        {{{"system", "achieve", "ini", "achinum = 1\nachi00 = rich = int = \"coins>5\"\n"}},
         5,
         "achiu:coins>5"},
        {{{"system", "flgG", "ini", "version = 1\nflag_num = 1\nname_begin = 0\nname_num = 0\n"}},
         5,
         "flgs:flgG"},
        {{{"system", "item", "ini", "table = 300\nbag = 8\n"}}, 5, "item.ini"},
        // Edition "vor": the generator tables are registered, the edition's are not.
        {{}, 4, "game-ini"},
    };
    for (const auto& c : cases) {
        GameRun run(c.entries);
        gameEdition = c.edition;
        errorClear();
        EXPECT_FALSE(run.init()) << c.error;
        EXPECT_EQ(recorded(), c.error);
        run.game.reset();
        EXPECT_EQ(gUnitTypeRegistry, nullptr) << c.error;
        EXPECT_EQ(gSaveStorage, nullptr) << c.error;
        EXPECT_EQ(gameBgm(), nullptr) << c.error;
    }
    // The registry of "vor" failed after step 21 and before step 26.
    GameRun run;
    gameEdition = 4;
    EXPECT_FALSE(run.init());
    EXPECT_NE(gSaveStorage, nullptr);
    EXPECT_EQ(gGlobalFlags, nullptr);
}

TEST(GameServices, TheMemoryImageIsLoadedAndTheGlobalFlagsReadAgain) {
    GameRun run({}, "draw = OpenGL\nquicktalk = no\n", true);
    const std::string image = chunk("flgG", savedGlobalFlags);
    run.host.writeFile("save/game.sav", image);
    ASSERT_TRUE(run.init()) << recorded();
    EXPECT_EQ(gSaveStorage->mode(), vqSaveStorage::modeMemory);
    EXPECT_FALSE(gGlobalFlags->isSet(5)) << "the image is not loaded at init";
    const int32_t updates = prepareWithWorker(run, 400);
    EXPECT_GT(updates, 60);
    EXPECT_LT(updates, 400);
    EXPECT_TRUE(gGlobalFlags->isSet(5)) << "read again once the image is in";
    EXPECT_EQ(gSaveStorage->status(), vqSaveStatus::complete);
    const std::string log = run.log();
    EXPECT_NE(log.find(",splash save: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    // Unchanged, it is not written again, the teardown included.
    run.game.reset();
    EXPECT_EQ(run.host.readFile("save/game.sav"), image);
    EXPECT_EQ(saveFiles(run), std::vector<std::string>{"game.sav"});
    const std::string end = run.log();
    EXPECT_NE(end.find(",svto:0\n"), std::string::npos) << end;
    EXPECT_NE(end.find(",svend:ok,"), std::string::npos) << end;
    EXPECT_EQ(end.find("svlast"), std::string::npos) << end;
}

TEST(GameServices, ADamagedImageHoldsTheSplashWithItsCauseAndIsNeverWritten) {
    GameRun run({}, "draw = OpenGL\nquicktalk = no\n", true);
    const std::string damaged = chunk("flgG", savedGlobalFlags) + "garbage";
    run.host.writeFile("save/game.sav", damaged);
    ASSERT_TRUE(run.init()) << recorded();
    errorClear();
    EXPECT_EQ(prepareWithWorker(run, 200), 200) << "never done";
    EXPECT_EQ(gSaveStorage->status(), vqSaveStatus::error);
    EXPECT_EQ(recorded().rfind("svprep:255,", 0), 0u) << recorded();
    // A change made now is not saved over the image that could not be read.
    ASSERT_TRUE(gGlobalFlags->set(7));
    run.game.reset();
    EXPECT_EQ(run.host.readFile("save/game.sav"), damaged);
    EXPECT_EQ(saveFiles(run), std::vector<std::string>{"game.sav"});
    EXPECT_NE(run.log().find(",svlast:unloaded\n"), std::string::npos);
}

// The demo's image of 1 MiB with its dated backups on: two thousand saves, one a second, in turns
// over slots 0 and 1; then the third slot, never used, is saved, and slot 0 cleared, slot 1 saved
// (its backup comes next) and slot 0 saved again: each save goes in, the backups stay the newest
// few and the image file takes them all. (Unbounded, backups of the demo's records of about 900
// bytes fill the image after some 1100 saves; from then on only a slot's own room is left.)
TEST(GameServices, TwoThousandSavesKeepEverySlotSaveable) {
    GameRun run({}, "draw = OpenGL\nquicktalk = no\n", true);
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_LT(prepareWithWorker(run, 400), 400);
    run.host.clock.hundredNs += 30000000;
    ASSERT_GT(run.load(20), 0) << recorded();
    ASSERT_TRUE(gProfiles && gProfiles->backupOn()) << "the demo keeps backups";
    const auto backups = [] {
        std::vector<std::string> names, found;
        EXPECT_TRUE(gSaveStorage->listRecords(names));
        for (const std::string& name : names)
            if (vqProfiles::isBackupName(name)) found.push_back(name);
        return found;
    };
    int32_t second = 0;
    const auto saveSlot = [&](int32_t slot) {
        run.host.clock.now = {2026, 1, 15, 12 + second / 3600, second / 60 % 60, second % 60, 0};
        ++second;
        gProfiles->setCurrentSlot(slot);
        return gProfiles->saveCurrent();
    };
    for (int32_t i = 0; i < 2000; ++i) ASSERT_TRUE(saveSlot(i % 2)) << "save " << i << ": " << recorded();
    const std::vector<std::string> kept = backups();
    EXPECT_EQ(kept.size(), size_t(vqProfiles::keptBackups));
    // The newest: saves 1991 to 1999, at 12:33:11 to 12:33:19.
    for (int32_t at = 11; at <= 19; ++at) {
        const std::string name = "profile 0115-1233" + std::to_string(at) + " 00boot";
        EXPECT_NE(std::find(kept.begin(), kept.end(), name), kept.end()) << name;
    }
    EXPECT_TRUE(saveSlot(2)) << "a new slot: " << recorded();
    gProfiles->setCurrentSlot(0);
    ASSERT_TRUE(gProfiles->clearSlot());
    EXPECT_TRUE(saveSlot(1)) << recorded();
    EXPECT_TRUE(saveSlot(0)) << "a cleared slot: " << recorded();
    for (int32_t slot = 0; slot < 3; ++slot) EXPECT_TRUE(gProfiles->checkTag(slot)) << slot;
    EXPECT_EQ(backups().size(), size_t(vqProfiles::keptBackups));
    EXPECT_FALSE(errorRecorded()) << recorded();
    // The teardown writes the image: every record of it is in the file.
    std::vector<std::string> names;
    ASSERT_TRUE(gSaveStorage->listRecords(names));
    run.game.reset();
    const std::string file = run.host.readFile("save/game.sav");
    EXPECT_LT(file.size(), 1048576u / 16) << "far from full";
    for (const std::string& name : names) EXPECT_NE(file.find(name), std::string::npos) << name;
}

TEST(GameServices, LoadingReadsTheEffectsInSlicesAndTheBootClearsTheState) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.prepare(100), 60);
    gUserFlags->set(44);
    gEquip->define(3, "sword", "Sword");
    gEquip->addById(3);
    gIntegers->set("coins", 7);
    gPlayTime->frames = 99;
    ASSERT_EQ(run.load(10), 10);
    EXPECT_EQ(run.game->loadingStep, 4);
    EXPECT_EQ(gameSe()->loadPosition(), seBuiltinCount) << "every entry of the list was taken";
    EXPECT_FALSE(gameSe()->mute);
    EXPECT_FALSE(gUserFlags->isSet(44));
    EXPECT_EQ(gEquip->heldCount(), 0);
    int32_t coins = -1;
    EXPECT_TRUE(gIntegers->get(&coins, "coins"));
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(gPlayTime->frames, 0);
    const std::string log = run.log();
    const size_t voices = log.find(",ldng[voices]: ");
    ASSERT_NE(voices, std::string::npos) << log;
    EXPECT_LT(log.find(",ldng[base]: 0.00 end\n"), voices);
    EXPECT_LT(voices, log.find(",ldng[textures]: "));
}

TEST(GameServices, AMuteFileInTheProfileMutesTheEffects) {
    GameRun run;
    znFolder profile;
    ASSERT_TRUE(profile.setBase("profile"));
    run.host.writeFile("profile/mute-se", "");
    gProfileFolder = &profile;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.load(10), 10);
    EXPECT_TRUE(gameSe()->mute);
    gProfileFolder = nullptr;
}

// After loading, each running update counts a play frame, checks the achievements and pumps the
// music; the scene manager runs the save storage's play machine and draws its lines.
TEST(GameServices, TheRunningUpdateAndTheSaveStatusOverPlay) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.prepare(100), 60);
    run.host.clock.hundredNs += 30000000;
    ASSERT_GT(run.load(20), 0);
    ASSERT_NE(gScenes->current(), nullptr);
    EXPECT_EQ(gSaveStorage->status(), vqSaveStatus::complete);
    for (int i = 0; i < 3; ++i) run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_EQ(gPlayTime->frames, 3);
    EXPECT_EQ(gSaveStorage->status(), vqSaveStatus::idle) << "the play machine took over";
    run.cloud.calls.clear();
    gIntegers->set("coins", 10);
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    run.game->updateRunning(nullptr, run.window->mouse, run.window->request);
    EXPECT_EQ(run.cloud.calls, std::vector<std::string>{"setOn coin_collector"}) << "once";
    EXPECT_TRUE(gAchievements->isUnlocked(0));
    EXPECT_EQ(run.log().find("Err:bgm"), std::string::npos);

    // The play lines, right-aligned 32 before the right edge, in font0 (8 a character here).
    vqTableSectionTexts texts;
    texts.texts["sv_stat_error"] = "Save failed";
    gSaveStorage->setTexts(&texts);
    gSaveStorage->setStatus(vqSaveStatus::playError);
    run.game->resetQueues();
    run.game->drawRunning({0, 0, 320, 240}, run.pointers);
    std::vector<znQueueItem> glyphs; // the scene's caption is font0 too, higher up
    for (const znQueueItem& item : run.queueFromArea(areaFont0))
        if (item.destination.top == 12) glyphs.push_back(item);
    ASSERT_EQ(glyphs.size(), 10u) << "Save failed, the blank drawn as nothing";
    EXPECT_EQ(glyphs.front().destination.left, 320 - 32 - 11 * 8);
    EXPECT_EQ(glyphs.front().destination.top, 12);
    gSaveStorage->setTexts(nullptr);
}

TEST(GameServices, TheReportShowsUserFlags103To112) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    gUserFlags->set(103);
    gUserFlags->set(105);
    gUserFlags->set(112);
    gPlayTime->frames = 600;
    char report[256] = {};
    ASSERT_TRUE(run.game->buildReport(report, sizeof report));
    EXPECT_NE(std::string(report).find(",10,oxoxxxxxxo,"), std::string::npos) << report;
}

// After the boot, scene 8 runs the first room's INTRO from its event file. An event's request into a
// room the world does not hold leaves play going on in the room it was in, the error recorded to
// show over it; one whose load failed after it emptied the room it left ends the running state
// with the room's error.
TEST(GameServices, TheFirstRoomRunsItsIntroAndARoomThatCannotBeEnteredShowsItsError) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    ASSERT_EQ(run.prepare(100), 60);
    run.host.clock.hundredNs += 30000000;
    ASSERT_GT(run.load(20), 0);
    ASSERT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request)) << recorded();
    ASSERT_NE(gEventReader, nullptr);
    EXPECT_STREQ(gEventReader->currentFile(), "00boot");
    EXPECT_STREQ(gEventReader->currentSection(), "INTRO");
    EXPECT_NE(gEventReader->state(), eventIdle);

    const auto transferTo = [](const char* room) {
        vqEventExit& exit = gEventReader->exitBlock();
        ASSERT_TRUE(exit.setRoom(room) && exit.setLabel("IN"));
        exit.placement = 2;
        gEventReader->setState(eventTransferFade);
        gFaderA->show();
        errorClear();
    };
    transferTo("nowhere");
    EXPECT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    EXPECT_EQ(recorded(), "rm:nowhere");
    ASSERT_NE(gField->room, nullptr);
    EXPECT_EQ(gField->room->name, "00boot");
    EXPECT_TRUE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request)) << "and goes on";

    const znCatalog* catalog = gField->catalog;
    znCatalog empty;
    gField->catalog = &empty;
    transferTo("r01");
    EXPECT_FALSE(run.game->updateRunning(nullptr, run.window->mouse, run.window->request));
    gField->catalog = catalog;
    EXPECT_EQ(recorded(), "LDf-prm:r01");
}

TEST(GameServices, TheSplashShowsTheStorageMarker) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    run.prepare(5);
    run.game->resetQueues();
    run.game->drawSavePrepare();
    // Frame (blink 5 / 2) mod 4 = 2 of area 30 (at 512, 0 of surface 14), its corner at (16, 12).
    const auto markers = run.queueFromArea(areaDialog);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].source.left, 512 + 24);
    EXPECT_EQ(markers[0].source.top, 108);
    EXPECT_EQ(markers[0].destination.left, 16);
    EXPECT_EQ(markers[0].destination.top, 12);
    EXPECT_FALSE(run.queueFromArea(areaFont0).empty()) << "the status text, from the resident \"explain\"";
    char text[64] = {};
    ASSERT_TRUE(serviceSectionTexts()->copySectionText("sv_prep_start", text, sizeof text, true))
        << recorded();
    EXPECT_STREQ(text, "Checking the save data...");
    // Without splash_prog nothing of the storage is drawn.
    run.game->splashFlags = 2;
    run.game->resetQueues();
    run.game->drawSavePrepare();
    EXPECT_TRUE(run.queueFromArea(areaDialog).empty());
}

TEST(GameServices, TeardownReleasesEveryServiceInItsSteps) {
    GameRun run;
    ASSERT_TRUE(run.init()) << recorded();
    run.game.reset();
    for (const void* service : {static_cast<const void*>(gIntegers), static_cast<const void*>(gAchievements),
                                static_cast<const void*>(gGlobalFlags), static_cast<const void*>(gUserFlags),
                                static_cast<const void*>(gItems), static_cast<const void*>(gEquip),
                                static_cast<const void*>(gArtifacts), static_cast<const void*>(gPlayTime),
                                static_cast<const void*>(gSaveStorage), static_cast<const void*>(gLastTime),
                                static_cast<const void*>(gEventReader), static_cast<const void*>(gEventTalk),
                                static_cast<const void*>(gUnitTypeRegistry),
                                static_cast<const void*>(gameBgm()), static_cast<const void*>(gameSe())})
        EXPECT_EQ(service, nullptr);
    const std::string log = run.log();
    size_t at = 0;
    for (const char* line : {",end1000.\n", ",end1010.\n", ",bgmexit(0).\n", ",end1020.\n", ",end1030.\n",
                             ",end1040.\n", ",end1050.\n", ",svto:0\n", ",svend:ok,joinerr,0\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
}

} // namespace
