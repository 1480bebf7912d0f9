// Room play's command menu in the whole game, headless, on the demo package: save from the menu
// into the current slot, the relay line of r01 with its resume record, and a continue after death
// that starts from it, also after a real death at r02's enemy.
#include "app/scenes/field_scene.h"
#include "app/shell/test_game_profiles.h"
#include "engine/data/words.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "ui/input/input_latch.h"
#include "ui/screen/pop_msg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t keyRight = 39;

class RoomMenu : public GameProfiles {
protected:
    vqScene_field& field() { return *static_cast<vqScene_field*>(gScenes->scene(sceneField)); }
    // Updates with a key held (0: none) until `done` holds or the limit passes.
    template <typename Done> bool updateUntil(Done done, int32_t key = 0, int32_t limit = 600) {
        for (int32_t n = 0; n < limit; ++n) {
            if (done()) return true;
            clearKeyTables();
            if (key) recordInputMessage(true, key);
            update();
        }
        clearKeyTables();
        update();
        return done();
    }
    // Ok tapped every 30 updates until `done` holds.
    template <typename Done> bool okUntil(Done done, int32_t limit = 600) {
        for (int32_t n = 0; n < limit && !done(); ++n) {
            clearKeyTables();
            if (n % 30 == 29) recordInputMessage(true, 'Z');
            update();
        }
        clearKeyTables();
        return done();
    }
    // A new game in slot 2 carried into r01, the player right of its left marker, no event running.
    void intoR01() {
        newGameInSlot2();
        fromTheLeft("r01", true);
    }
    // A room entered as the line on its left leads there: the player right of its left marker,
    // the room's IN talked through until ok, and the music it asked for loaded.
    void fromTheLeft(const char* name, bool reset) {
        vqRoom* room = nullptr;
        ASSERT_TRUE(selectWorldRoom(name, room));
        ASSERT_TRUE(loadField(*gField, room, reset)) << recorded();
        ASSERT_TRUE(placePlayer(*gField, "fromL", placeRightOfUnit, 1)) << recorded();
        ASSERT_TRUE(gScenes->switchToField("IN"));
        update();
        ASSERT_TRUE(okUntil([] { return gEventReader->state() == eventIdle; })) << recorded();
        ASSERT_TRUE(musicLoaded()) << recorded();
    }
    // A piece loads on the music's worker in real time, while these updates take none: a loaded
    // machine can leave it loading after many of them, where the game's 60 a second would have
    // had it long since. The updates wait for it (each one collects a load that has ended).
    bool musicLoaded() {
        vqBgm* bgm = gameBgm();
        if (!bgm || !bgm->ready()) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (bgm->isLoadPending() && bgm->loaderState() != vqBgm::loaderFailed &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            update();
        }
        return !bgm->isLoadPending();
    }
    static bool relayed() { return gField->restart.valid && gField->restart.x == 18 * 16 + 8; }
    // Once the death is carried out, the game-over menu's continue: the resume record's room r01,
    // the player at the relay line, its IN.
    void continueAtTheRelayLine() {
        ASSERT_TRUE(updateUntil([&] { return field().subMode == vqScene_field::subGameOver; }, 0, 400));
        decide(field().gameOverMenu, 0);
        update();
        EXPECT_EQ(field().subMode, vqScene_field::subPlay);
        EXPECT_STREQ(gField->room->name.c_str(), "r01");
        EXPECT_FLOAT_EQ(gField->player.x, 18 * 16 + 8) << "back at the relay line";
        EXPECT_STREQ(gEventReader->currentSection(), "IN");
    }
    // Right held over the coins and the stones (jumped at their wall) until the relay line has
    // kept the restart point.
    void toTheRelayLine() {
        for (int32_t n = 0; n < 900 && !relayed(); ++n) {
            clearKeyTables();
            recordInputMessage(true, keyRight);
            if ((gField->player.prevContact & contactRight) && n % 40 < 30) recordInputMessage(true, 'C');
            update();
        }
        clearKeyTables();
    }
};

// Save: the menu's item asks "sureSave"; its yes leads into the slot scene in save mode on the
// current slot, whose decision writes the slot and returns to the room.
TEST_F(RoomMenu, SaveFromTheMenuWritesTheSlot) {
    intoR01();
    ASSERT_TRUE(gField->flags & fieldSaveAllowed) << "r01's IN allows saving";
    std::remove(run.host.path("save/profile2").c_str());
    field().openCommandMenu();
    vqSelectList& menu = field().commandMenu;
    decide(menu, int32_t(menu.itemOfType(vqScene_field::commandSave) - menu.items));
    update();
    EXPECT_STREQ(gEventReader->currentSection(), "sureSave");
    ASSERT_TRUE(okUntil([&] { return gScenes->entry.index == sceneSlots; })) << recorded();
    EXPECT_EQ(slots().mode, vqScene_slots::modeSave);
    decide(slots().slotMenu, 2);
    ASSERT_TRUE(okUntil([&] { return hasRecord("profile2"); })) << recorded();
    ASSERT_TRUE(updateUntil([] { return gScenes->entry.index == sceneField; }));
    EXPECT_STREQ(gField->room->name.c_str(), "r01");
    EXPECT_TRUE(gField->restart.valid);
    EXPECT_STREQ(gField->restart.room, "r01") << "sureSave's chkP: where the player stood";
}

// r01's gate on the floor takes the player only wholly inside it, at its x: stood there, the
// menu's first item says "Enter" (word 16, a gate's kind), and the item starts the gate's event,
// which leads home to the boot room. The real window walks there (room_menu_e2e.cpp).
TEST_F(RoomMenu, AtTheFloorGateTheMenuEntersIt) {
    intoR01();
    vqFieldUnit* gate = nullptr;
    ASSERT_TRUE(gField->npc.findByName(gate, "r01Gate"));
    gField->player.x = gate->x - 8;
    ASSERT_TRUE(updateUntil([] { return true; }, 0, 1));
    EXPECT_NE(gField->context.interactionTarget, gate)
        << "a few pixels short: "
        << (gField->context.interactionTarget ? gField->context.interactionTarget->name : "");
    gField->player.x = gate->x;
    ASSERT_TRUE(updateUntil([&] { return gField->context.interactionTarget == gate; }, 0, 5));
    field().openCommandMenu();
    ASSERT_EQ(field().subMode, vqScene_field::subCommandMenu);
    EXPECT_EQ(field().commandMenu.itemOfType(vqScene_field::commandInteract)->word, 16);
    decide(field().commandMenu, 0);
    ASSERT_TRUE(updateUntil([] { return std::strcmp(gEventReader->currentSection(), "r01Gate") == 0; }, 0, 5))
        << recorded();
    ASSERT_TRUE(updateUntil([] { return gField->room && gField->room->name == "00boot"; }, 0, 600))
        << recorded();
}

// The relay line between the stones and the gate: walking through it keeps the restart point
// at the line, writes the resume record and shows "progress recorded" (word 38). After a death
// the game-over menu's continue loads that record: the room again, the player at the line.
TEST_F(RoomMenu, TheRelayLineAndAContinueAfterDeath) {
    intoR01();
    std::remove(run.host.path("save/profileR").c_str());
    gField->restart = vqRestartPoint{};
    toTheRelayLine();
    ASSERT_TRUE(relayed()) << gField->player.x;
    EXPECT_STREQ(gField->restart.room, "r01");
    EXPECT_TRUE(hasRecord("profileR"));
    ASSERT_NE(gPopMsg, nullptr);
    EXPECT_STREQ(gPopMsg->text, wordGet(38));
    EXPECT_GT(gPopMsg->timer, 0);
    int32_t coins = 0;
    gIntegers->get(&coins, "coins");
    EXPECT_EQ(coins, 5 + 3) << "r01's five and the three coins on the way";

    // On to the gate, then the death: the music stops at once with its fade, the field freezes,
    // then the game-over menu.
    updateUntil([] { return gField->player.x > 22 * 16; }, keyRight);
    vqBgm* bgm = gameBgm();
    ASSERT_TRUE(bgm && bgm->ready());
    EXPECT_TRUE(bgm->resume()) << "r01's music plays on";
    gField->player.lifeState |= unitLifeDied;
    update();
    EXPECT_FALSE(bgm->resume()) << "asked to stop";
    gField->player.lifeState |= unitLifeDeathDone;
    continueAtTheRelayLine();
}

// A real death: past the relay line the player goes on into r02 and walks into its enemy, each
// touch one life less on the HUD's meter, until none is left. The death stops the music; the
// game-over menu's continue starts at the relay line in r01 with a full life, the room's IN and
// its music.
TEST_F(RoomMenu, R02sEnemyTakesTheLifeAndAContinueStartsAtTheRelayLine) {
    intoR01();
    std::remove(run.host.path("save/profileR").c_str());
    toTheRelayLine();
    ASSERT_TRUE(relayed()) << gField->player.x;
    ASSERT_TRUE(hasRecord("profileR"));
    // Into r02 as r01's right line leads there.
    fromTheLeft("r02", false);
    vqBgm* bgm = gameBgm();
    ASSERT_TRUE(bgm && bgm->resume()) << "the music plays on";
    const auto life = [] {
        int32_t v = -1;
        gIntegers->get(&v, "mpc_life");
        return v;
    };
    ASSERT_EQ(life(), 5);
    EXPECT_EQ(gField->playerMeter.lastValue, 5);
    // Right until a touch hurts, then still until the blink is over, again and again.
    std::vector<int32_t> lives;
    vqFieldUnit& p = gField->player;
    for (int32_t touches = 0; touches < 8 && !(p.lifeState & unitLifeContactOff); ++touches) {
        const int32_t before = life();
        ASSERT_TRUE(updateUntil([&] { return life() < before; }, keyRight, 300)) << p.x;
        lives.push_back(life());
        EXPECT_EQ(gField->playerMeter.lastValue, life()) << "the meter follows";
        ASSERT_TRUE(updateUntil([&] { return p.hurtTimer == 0; }));
    }
    EXPECT_EQ(lives, (std::vector<int32_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(p.act, unitActDying2) << "dead";
    EXPECT_FALSE(bgm->resume()) << "the music asked to stop at the death";
    continueAtTheRelayLine();
    EXPECT_EQ(p.act, 1) << "alive again";
    EXPECT_EQ(p.lifeState, unitLifeAlive);
    EXPECT_EQ(life(), 5) << "whole";
    EXPECT_EQ(gField->playerMeter.lastValue, 5);
    EXPECT_STREQ(bgm->requestedName(), "fanfare") << "the room's music, as the record keeps it";
    ASSERT_TRUE(okUntil([] { return gEventReader->state() == eventIdle; })) << recorded();
    EXPECT_EQ(life(), 5);
}

} // namespace
