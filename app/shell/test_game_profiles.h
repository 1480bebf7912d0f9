#pragma once
// The whole game for the profiles' tests, headless: loaded and running in room "00boot" with the
// sound marks recorded, the slot and title scenes at hand, a new game started in slot 2 through
// the slot scene, and the parts of the state a save takes.

#include "app/scenes/slot_scenes.h"
#include "app/scenes/title_scene.h"
#include "app/shell/test_game_run.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "field/world/game_world.h"
#include "game/state/flags.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "ui/scene/scene.h"
#include "ui/screen/test_ui_hooks.h"
#include "ui/screen/ui_services.h"

#include "field/play/events/event_seam.h"
#include "field/play/game_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<int32_t> marked;
inline void recordMark(int32_t slot) {
    marked.push_back(slot);
}

// The game loaded and running in room "00boot" with no event running, sound marks recorded.
class GameProfiles : public ::testing::Test {
protected:
    explicit GameProfiles(std::vector<znUiFixtureOptions::Entry> entries = {})
        : run(quiet(std::move(entries))) {}
    static std::vector<znUiFixtureOptions::Entry> quiet(std::vector<znUiFixtureOptions::Entry> entries) {
        entries.push_back(quietNewGame);
        return entries;
    }
    void SetUp() override {
        ASSERT_TRUE(run.init()) << recorded();
        ASSERT_EQ(run.prepare(100), 60);
        run.host.clock.hundredNs += 30000000;
        ASSERT_GT(run.load(20), 0) << recorded();
        update();
        // The boot room's INTRO would lead to the slots: these tests start from quiet room play.
        if (vqFieldEvents* events = gameFieldEvents()) events->stopEvent();
        hooks.onMarkSound = recordMark;
        hooks.install();
        marked.clear();
    }
    void TearDown() override { hooks.remove(); }
    void update() { run.game->updateRunning(nullptr, run.window->mouse, run.window->request); }
    vqScene_slots& slots() { return *static_cast<vqScene_slots*>(gScenes->scene(sceneSlots)); }
    vqScene_auto& title() { return *static_cast<vqScene_auto*>(gScenes->scene(sceneAuto)); }
    static void decide(vqSelectList& list, int32_t item) {
        list.setCursor(item);
        list.state = vqSelectList::decided;
    }
    std::string record(const std::string& name) { return run.host.readFile("save/" + name); }
    bool hasRecord(const std::string& name) { return run.host.fileExists("save/" + name); }
    // A new game in slot 2 through the slot scene's start mode.
    void newGameInSlot2() {
        ASSERT_TRUE(gScenes->switchSceneWithArg(sceneSlots, true, vqScene_slots::modeStart));
        update();
        ASSERT_EQ(gScenes->current(), &slots());
        slots().askStartSlot(2);
        decide(slots().yesNo, vqScene_slots::answerYes);
        update();
        update();
        ASSERT_EQ(gScenes->entry.index, sceneField) << recorded();
        ASSERT_NE(gField->room, nullptr);
    }
    // What a save takes and a load gives back.
    struct State {
        int32_t coins = 0;
        bool flag = false, roomBit = false, item = false;
        std::string room;
        float x = 0, y = 0;
        bool operator==(const State&) const = default;
    };
    static State state() {
        State s;
        gIntegers->get(&s.coins, "coins");
        s.flag = gUserFlags->isSet(44);
        s.item = gItems->has(3);
        s.room = gField->room ? gField->room->name : "";
        s.roomBit = gField->room && gField->room->bit(5);
        s.x = gField->player.x;
        s.y = gField->player.y;
        return s;
    }
    static void play() {
        gIntegers->set("coins", 7);
        gUserFlags->set(44);
        gItems->define(3, "key", "Key");
        gItems->addById(3);
        gWorld->setCurrentRoomBit(5, true);
        gField->player.x += 24;
    }
    // Changes every part of State.
    static void elsewhere() {
        gIntegers->set("coins", 1);
        gUserFlags->clear(44);
        gItems->clearBag();
        ASSERT_TRUE(enterFirstRoom(*gField, "00boot")) << recorded();
    }
    // Continue on the title: true when it went to the field.
    bool continueOnTitle() {
        if (!gScenes->switchScene(sceneAuto, true)) return false;
        update();
        decide(title().menu, vqScene_auto::itemContinue);
        update();
        update();
        return gScenes->entry.index == sceneField;
    }

    GameRun run;
    znUiHooksDouble hooks;
};
