// The profiles in the whole game, headless: a new game started from a slot of the slot scene,
// saved there, changed and continued from the title; damaged records that a continue refuses
// without changing anything; the save commands of the event scripts.
#include "app/scenes/slot_scenes.h"
#include "app/scenes/title_scene.h"
#include "app/shell/services.h"
#include "app/shell/test_game_profiles.h"
#include "app/shell/test_game_run.h"
#include "engine/data/words.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "field/profiles/profile_commands.h"
#include "field/units/behaviours.h"
#include "field/world/game_world.h"
#include "game/save/memory_records.h"
#include "game/save/save_storage.h"
#include "game/script/command_table.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/program_seam.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "ui/input/input.h"
#include "ui/input/input_latch.h"
#include "ui/scene/scene.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(GameProfiles, ANewGameSavedAndContinued) {
    ASSERT_EQ(gWorld->rooms().size(), 23u)
        << "the demo world: 00boot, the island's nine rooms, r01, r02, z01..z10, the cave";
    EXPECT_EQ(gProfiles->currentSlot(), -1);
    newGameInSlot2();
    EXPECT_STREQ(gScenes->entry.name, "newgame");
    EXPECT_EQ(gField->room->name, "00title");
    EXPECT_EQ(gProfiles->currentSlot(), 2);
    EXPECT_EQ(record("profidx"), std::string("\x02\0\0\0", 4));

    play();
    const State saved = state();
    ASSERT_TRUE(gScenes->selectNamed(sceneSlots, false, "AfterSave", nullptr, vqScene_slots::modeSave));
    update();
    slots().saveToSlot(2);
    update();
    EXPECT_EQ(gScenes->entry.index, sceneField);
    EXPECT_STREQ(gScenes->entry.name, "AfterSave");
    EXPECT_TRUE(hasRecord("profile2"));
    EXPECT_EQ(record("profile2").size(), record("profileR").size());
    EXPECT_FALSE(hasRecord("profile0"));
    EXPECT_TRUE(marked.empty());
    // The demo keeps dated backups, named with the room: "profile MMDD-hhmmss 00title".
    int32_t backups = 0;
    for (const std::string& name : run.host.entries("save"))
        if (name.size() == 27 && name.rfind("profile ", 0) == 0 && name.substr(19) == " 00title") {
            ++backups;
            EXPECT_EQ(record(name), record("profile2"));
        }
    EXPECT_EQ(backups, 1);

    elsewhere();
    ASSERT_NE(state(), saved);
    ASSERT_TRUE(continueOnTitle()) << recorded();
    EXPECT_EQ(title().previewSlot, 2);
    EXPECT_TRUE(title().preview.inUse());
    EXPECT_STREQ(gScenes->entry.name, "IN");
    EXPECT_EQ(state(), saved) << "the room, restart point, flag, goods, integer and room bit";
    EXPECT_EQ(record("profileR"), record("profile2")) << "the resume record written again";
}

TEST_F(GameProfiles, DamagedRecordsChangeNothing) {
    newGameInSlot2();
    play();
    ASSERT_TRUE(gProfiles->saveCurrent());
    const std::string good = record("profile2");
    // The field state's restart point: its room 77 + 16 bytes before the end, after life and maximum.
    const size_t roomAt = good.size() - 16 - 77 + 5;
    ASSERT_EQ(good.compare(roomAt, 8, std::string("00title\0", 8)), 0);
    std::string unknownRoom = good;
    unknownRoom.replace(roomAt, 8, std::string("nowhere\0", 8));
    std::string foreign = good;
    foreign[0] = 'X';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut inside the goods", good.substr(0, 200)},
        {"cut before the area key", good.substr(0, good.size() - 3)},
        {"a foreign tag", foreign},
        {"an unknown room", unknownRoom},
    };
    elsewhere();
    const State before = state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.host.writeFile("save/profile2", c.bytes);
        const std::string resume = record("profileR");
        marked.clear();
        EXPECT_FALSE(continueOnTitle());
        EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
        EXPECT_EQ(state(), before);
        EXPECT_EQ(record("profile2"), c.bytes);
        EXPECT_EQ(record("profileR"), resume);
        EXPECT_EQ(gScenes->entry.index, sceneAuto) << "the title takes input again";
    }
}

// The rows of the scene family that the profiles carry out, on the real game state.
// One profile command run on the reader: its result and whether it stopped the event.
std::pair<bool, bool> runCommand(vqEventReader& reader, const char* code, std::vector<std::string> texts = {},
                                 int32_t number = 0) {
    vqScriptCommand command;
    EXPECT_TRUE(findScriptCommand(command.row, code)) << code;
    command.entry = &scriptCommandTable[command.row];
    command.params.count = int32_t(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        std::snprintf(command.params.texts[i], sizeof command.params.texts[i], "%s", texts[i].c_str());
    command.params.numbers[0] = number;
    bool handled = false;
    const bool ok = runProfileCommand(command, reader, handled);
    EXPECT_TRUE(handled) << code;
    return std::make_pair(ok, command.stop);
}

TEST_F(GameProfiles, TheSaveAndSlotCommands) {
    newGameInSlot2();
    vqEventReader reader;
    const auto exec = [&](const char* code, std::vector<std::string> texts, int32_t number = 0) {
        return runCommand(reader, code, std::move(texts), number);
    };
    const struct {
        const char* word;
        int32_t code;
    } slots[] = {
        {"auto", vqEventExit::slotAuto}, {"start", vqEventExit::slotStart}, {"save", vqEventExit::slotSave}};
    for (const auto& s : slots) {
        reader.setState(eventRun);
        EXPECT_EQ(exec("slot", {s.word, "after", "back"}), std::make_pair(true, true)) << s.word;
        EXPECT_EQ(reader.exitBlock().code, s.code);
        EXPECT_STREQ(reader.exitBlock().label(), "after");
        EXPECT_STREQ(reader.exitBlock().secondLabel(), "back");
        EXPECT_EQ(reader.state(), eventIdle);
    }
    EXPECT_FALSE(exec("slot", {"Save", "-", "-"}).first) << "case matters";
    reader.setState(eventRun);
    EXPECT_EQ(exec("load", {}), std::make_pair(true, true));
    EXPECT_EQ(reader.exitBlock().code, vqEventExit::reload);
    EXPECT_EQ(reader.state(), eventRun) << "load keeps the runner state";

    EXPECT_FALSE(exec("slNo", {}, 3).first);
    EXPECT_EQ(gProfiles->currentSlot(), 2);
    EXPECT_TRUE(exec("slNo", {}, 0).first);
    EXPECT_EQ(gProfiles->currentSlot(), 0);
    EXPECT_EQ(record("profidx"), std::string("\0\0\0\0", 4));
    EXPECT_TRUE(exec("ncon", {}).first);
    EXPECT_EQ(record("profidx"), std::string("\xff\xff\xff\xff", 4));

    EXPECT_TRUE(exec("sav1", {}).first);
    EXPECT_TRUE(gField->flags & fieldSaveAllowed);
    EXPECT_TRUE(exec("sav0", {}).first);
    EXPECT_FALSE(gField->flags & fieldSaveAllowed);
    EXPECT_TRUE(exec("skLT", {}, 1).first);
    EXPECT_TRUE(gLastTime->frozen());
    EXPECT_TRUE(exec("skLT", {}, 0).first);
    EXPECT_FALSE(gLastTime->frozen());

    // save: the restart point at the player, the slot, the resume record and the pop-up; a save
    // that does not go in plays the error sound instead.
    gField->restart = vqRestartPoint{};
    gProfiles->setCurrentSlot(1);
    marked.clear();
    EXPECT_TRUE(exec("save", {}).first);
    EXPECT_TRUE(marked.empty());
    EXPECT_TRUE(gField->restart.valid);
    EXPECT_STREQ(gField->restart.room, "00title");
    EXPECT_TRUE(hasRecord("profile1"));
    vqMemoryRecords failing;
    failing.failCloseIn = 1;
    ASSERT_TRUE(gProfiles->init(&failing, false, gameProfileParts()));
    gProfiles->setCurrentSlot(1);
    EXPECT_TRUE(exec("save", {}).first);
    EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
    ASSERT_TRUE(gProfiles->init(gSaveStorage, false, gameProfileParts()));
    EXPECT_FALSE(exec("savN", {}).first) << "no current unit";
    std::remove(run.host.path("save/profileR").c_str());
    EXPECT_TRUE(exec("rely", {}).first);
    EXPECT_TRUE(hasRecord("profileR"));
    EXPECT_FALSE(hasRecord("profile0"));

    gIntegers->set("coins", 5);
    EXPECT_TRUE(exec("upro", {"keep"}).first);
    int32_t coins = 0;
    gIntegers->get(&coins, "coins");
    EXPECT_EQ(coins, 5);
    EXPECT_TRUE(exec("upro", {"default"}).first);
    gIntegers->get(&coins, "coins");
    EXPECT_EQ(coins, 0);

    // The game's script seam reads the current slot and the current room from the profiles and
    // the world.
    vqScriptSeam& seam = *serviceScriptSeam(run.game->services);
    EXPECT_EQ(seam.currentSlot(), gProfiles->currentSlot());
    ASSERT_TRUE(gWorld->selectRoomByName("00title")) << "upro default left no current room";
    ASSERT_TRUE(gWorld->setCurrentRoomBit(7, true));
    EXPECT_TRUE(seam.roomBit(7));
    seam.setRoomBit(7, false);
    EXPECT_FALSE(gWorld->testCurrentRoomBit(7));
    EXPECT_TRUE(seam.isCurrentRoomPhase("-")) << "00title has no phase";
    EXPECT_FALSE(seam.isCurrentRoomPhase("dark"));

    vqScriptCommand other;
    ASSERT_TRUE(findScriptCommand(other.row, "fadO"));
    other.entry = &scriptCommandTable[other.row];
    bool handled = true;
    EXPECT_TRUE(runProfileCommand(other, reader, handled));
    EXPECT_FALSE(handled);
}

// save and rely over storage whose open, write or close fails: the record is not there, the error
// sound plays and no pop-up tells of a save; only a save that went in shows its word.
TEST_F(GameProfiles, SaveAndRelyTellOnlyASaveThatWentIn) {
    newGameInSlot2();
    vqEventReader reader;
    const struct {
        const char* code;
        const char* record;
        int32_t word;
    } commands[] = {{"save", "profile2", 39}, {"rely", "profileR", 38}};
    const struct {
        const char* what;
        int32_t vqMemoryRecords::*fault;
    } faults[] = {{"no fault", nullptr},
                  {"open", &vqMemoryRecords::failOpenIn},
                  {"write", &vqMemoryRecords::failWriteIn},
                  {"close", &vqMemoryRecords::failCloseIn}};
    for (const auto& c : commands)
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(c.code) + ", " + f.what);
            vqMemoryRecords storage;
            ASSERT_TRUE(gProfiles->init(&storage, false, gameProfileParts()));
            gProfiles->setCurrentSlot(2);
            if (f.fault) storage.*f.fault = 1;
            marked.clear();
            gPopMsg->clear();
            errorClear();
            EXPECT_EQ(runCommand(reader, c.code), std::make_pair(true, false));
            // The profiles let go of this storage before it goes.
            ASSERT_TRUE(gProfiles->init(gSaveStorage, false, gameProfileParts()));
            if (!f.fault) {
                EXPECT_EQ(storage.records.count(c.record), 1u);
                EXPECT_TRUE(marked.empty());
                EXPECT_GT(gPopMsg->timer, 0);
                EXPECT_STREQ(gPopMsg->text, wordGet(c.word));
                continue;
            }
            EXPECT_EQ(storage.*f.fault, 0) << "the fault struck";
            EXPECT_EQ(storage.records.count(c.record), 0u);
            EXPECT_EQ(storage.records.count("profileR"), 0u) << "no resume record after a failed slot";
            EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
            EXPECT_EQ(gPopMsg->timer, 0) << "no word of a save";
            EXPECT_EQ(recorded(), std::string("prof save(") + c.record + ")");
        }
}

// The save point's touch event asks first; a yes saves the game into the current slot with the
// restart point at the save point, not where the player stands.
TEST_F(GameProfiles, TheSavePointSavesAtItselfAfterAYes) {
    newGameInSlot2();
    ASSERT_TRUE(enterFirstRoom(*gField, "z01")) << recorded();
    update();
    if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
    vqFieldUnit* point = nullptr;
    for (int32_t i = 0; i < gField->npc.capacity && !point; ++i)
        if (gField->npc.units[i].behaviour == unitBehaviourSavePoint) point = &gField->npc.units[i];
    ASSERT_NE(point, nullptr) << "z01 holds a save point";
    std::remove(run.host.path("save/profile2").c_str());
    gField->restart = vqRestartPoint{};
    ASSERT_TRUE(gameFieldEvents()->startSection("gSaveByNPC", 2, point));
    // The question types out; ok then takes the first answer, yes.
    for (int32_t n = 0; n < 400 && !hasRecord("profile2"); ++n) {
        clearKeyTables();
        if (n % 40 == 39) recordInputMessage(true, 'Z');
        update();
    }
    clearKeyTables();
    ASSERT_TRUE(hasRecord("profile2")) << recorded();
    EXPECT_TRUE(gField->restart.valid);
    EXPECT_STREQ(gField->restart.room, "z01");
    EXPECT_FLOAT_EQ(gField->restart.x, point->homeX);
    EXPECT_FLOAT_EQ(gField->restart.y, point->homeY);
}

} // namespace

namespace {

// One update of the current scene with buttons newly pressed.
void press(vqScene& scene, uint32_t buttons) {
    vqInput input;
    input.pressed = buttons;
    vqSysRequest request;
    scene.update(input, request);
}

TEST_F(GameProfiles, CopyPasteAndClearThroughTheSlotScenes) {
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, true, vqScene_slots::modeStart));
    update();
    vqSelectList& menu = slots().slotMenu;
    // Start mode: every row usable, the copy item shown above the back item.
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(menu.items[j].state, vqSelectItem::enabled) << j;
    EXPECT_EQ(menu.cursor, 2) << "on the current slot's row";
    EXPECT_FLOAT_EQ(menu.items[1].centreY(), 58 + 36);
    EXPECT_FLOAT_EQ(menu.itemOfType(vqScene_slots::itemCopy)->centreY(), 150);
    EXPECT_FLOAT_EQ(menu.itemOfType(vqScene_slots::itemBack)->centreY(), 150 + 16 + 2)
        << "a line of font0 (its cell and spacing) below copy";

    // Copy opens the operations over the slot scene; its copy item the slot scene in copy mode.
    decide(menu, vqScene_slots::itemCopy);
    update();
    update();
    ASSERT_EQ(gScenes->entry.index, sceneSlotOperations);
    EXPECT_EQ(gScenes->depth, 1);
    auto& operations = *static_cast<vqScene_oprSlot*>(gScenes->scene(sceneSlotOperations));
    decide(operations.menu, vqScene_oprSlot::itemCopy);
    update();
    update();
    ASSERT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(gScenes->depth, 2);
    EXPECT_EQ(slots().mode, vqScene_slots::modeCopy);
    EXPECT_EQ(menu.items[0].state, vqSelectItem::greyed);
    EXPECT_EQ(menu.items[1].state, vqSelectItem::greyed);
    EXPECT_EQ(menu.items[2].state, vqSelectItem::enabled);
    EXPECT_FALSE(menu.itemOfType(vqScene_slots::itemCopy)->shown());
    update();
    EXPECT_FLOAT_EQ(menu.itemOfType(vqScene_slots::itemBack)->centreY(), 150 + 6) << "150s + trunc(6.5s)";

    // The source, then the target: slot 0 gets slot 2's bytes.
    decide(menu, 2);
    update();
    EXPECT_EQ(slots().mode, vqScene_slots::modePaste);
    EXPECT_EQ(slots().pasteMark, 2);
    EXPECT_EQ(menu.items[0].state, vqSelectItem::enabled);
    decide(menu, 0);
    update();
    EXPECT_EQ(record("profile0"), record("profile2"));
    EXPECT_EQ(slots().confirm, vqScene_slots::showingResult);
    EXPECT_EQ(slots().pasteMark, -1);
    // With no event running (the operations' text is ended here), the key alone leaves both scenes.
    if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
    press(slots(), 0);
    EXPECT_EQ(gScenes->depth, 2);
    press(slots(), 0x1000);
    update();
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(gScenes->depth, 0);
    EXPECT_EQ(slots().mode, vqScene_slots::modeStart);

    // Clear: the row of slot 0, yes: the record becomes the single byte 0xFF, sound 68.
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, false, vqScene_slots::modeClear));
    update();
    marked.clear();
    decide(menu, 0);
    update();
    EXPECT_EQ(slots().confirm, vqScene_slots::confirmClear);
    EXPECT_EQ(gProfiles->currentSlot(), 0);
    EXPECT_EQ(slots().yesNo.cursor, vqScene_slots::answerNo);
    decide(slots().yesNo, vqScene_slots::answerYes);
    update();
    EXPECT_EQ(record("profile0"), "\xff");
    EXPECT_EQ(marked, std::vector<int32_t>{seMpcDead});

    // Pasting a slot onto itself is refused with dlg_error.
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, false, vqScene_slots::modeCopy));
    update();
    slots().startPaste(2);
    marked.clear();
    slots().pasteToSlot(2);
    EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
    EXPECT_EQ(slots().confirm, vqScene_slots::showingResult);
}

// The slot scene's text is an event of priority 2, which a start at priority 1 may not replace:
// the operations stop it before they start their own.
TEST_F(GameProfiles, TheOperationsShowTheirExplanationOverTheSlotScenesText) {
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, true, vqScene_slots::modeStart));
    update();
    ASSERT_STREQ(gEventReader->currentSection(), "StartSlot");
    ASSERT_EQ(gEventReader->runningPriority(), 2);
    decide(slots().slotMenu, vqScene_slots::itemCopy);
    update();
    update();
    ASSERT_EQ(gScenes->entry.index, sceneSlotOperations);
    EXPECT_STREQ(gEventReader->currentSection(), "EditSlots");
    EXPECT_EQ(gEventReader->runningPriority(), 1);
    for (int i = 0; i < 200 && gEventReader->state() != eventAttention; ++i) update();
    EXPECT_EQ(gEventReader->state(), eventAttention) << "its text typed and held";
}

TEST_F(GameProfiles, ClearModeWithNoSlotInUseGreysEveryRow) {
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, true, vqScene_slots::modeClear));
    update();
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(slots().slotMenu.items[j].state, vqSelectItem::greyed) << j;
}

// A slot whose header reads but whose record does not: the start is refused once with dlg_error
// and the slots are chosen again.
TEST_F(GameProfiles, AFailedStartAsksAgain) {
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    run.host.writeFile("save/profile2", record("profile2").substr(0, 300));
    ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, true, vqScene_slots::modeStart));
    update();
    ASSERT_TRUE(slots().headers[2].inUse());
    marked.clear();
    slots().askStartSlot(2);
    decide(slots().yesNo, vqScene_slots::answerYes);
    update();
    update();
    EXPECT_EQ(marked, std::vector<int32_t>{seDlgError});
    EXPECT_EQ(slots().confirm, vqScene_slots::choosing);
    EXPECT_EQ(gScenes->entry.index, sceneSlots);
    EXPECT_EQ(recorded(), "upro load(2)");
}

// With no slot chosen the title's preview keeps the header it showed last, under slot number 1.
TEST_F(GameProfiles, TheTitlesPreviewOfTheCurrentSlot) {
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    ASSERT_TRUE(gScenes->switchScene(sceneAuto, true));
    update();
    EXPECT_EQ(title().previewSlot, 2);
    EXPECT_TRUE(title().preview.inUse());
    gProfiles->setCurrentSlot(-1);
    ASSERT_TRUE(gScenes->switchScene(sceneAuto, true));
    update();
    EXPECT_EQ(title().previewSlot, 0);
    EXPECT_TRUE(title().preview.inUse()) << "the stale preview";
}

// Continue leaves the title's menu decided; the title entered again (after the system menu's
// restart) waits for a new choice instead of continuing at once.
TEST_F(GameProfiles, TheTitleEnteredAgainWaitsForAChoice) {
    newGameInSlot2();
    ASSERT_TRUE(gProfiles->saveCurrent());
    ASSERT_TRUE(continueOnTitle()) << recorded();
    ASSERT_TRUE(gScenes->switchScene(sceneAuto, true));
    for (int32_t i = 0; i < 30; ++i) update();
    EXPECT_EQ(gScenes->entry.index, sceneAuto);
    EXPECT_EQ(title().menu.state, vqSelectList::choosing);
    EXPECT_EQ(title().menu.cursor, vqScene_auto::itemContinue);
}

// Leave with an empty scene stack writes the last-played time and asks for a restart.
TEST_F(GameProfiles, LeavingTheTitleRestarts) {
    ASSERT_TRUE(gScenes->switchScene(sceneAuto, true));
    update();
    decide(title().menu, vqScene_auto::itemLeave);
    vqInput input;
    vqSysRequest request;
    title().update(input, request);
    EXPECT_EQ(request.code, vqSysRequest::restart);
    EXPECT_TRUE(hasRecord("lasttime.bin"));
}

} // namespace
