// The pad path of the menus in the game object, with the first pad a virtual device on SDL's
// joystick layer: its Menu button opens the command menu from room play, whose last item opens
// the system menu, the key configuration
// chosen with the pad opens in pad mode, its directions and buttons assign, and left writes the
// buttons to "key-user.ini".
#include "app/scenes/menu_scenes.h"
#include "app/shell/test_game_run.h"
#include "app/shell/test_virtual_pad.h"
#include "engine/input/pad_input.h"
#include "ui/draw/faders.h"
#include "ui/input/input.h"
#include "ui/scene/scene.h"

#include "field/play/events/event_seam.h"
#include "field/play/game_field.h"
#include <SDL.h>

#include <gtest/gtest.h>

namespace {

TEST(GamePad, AVirtualPadRebindsThePadButtons) {
    znVirtualPad pad;
    ASSERT_TRUE(pad.ready) << pad.failure;
    SDL_Joystick* stick = pad.stick;
    {
        GameRun run;
        ASSERT_TRUE(run.init()) << recorded();
        ASSERT_GT(run.prepare(200), 0);
        run.host.clock.hundredNs += 30000000;
        ASSERT_GT(run.load(200), 0);
        znPadInput pads;
        ASSERT_TRUE(pads.open());
        // One running update with the pad's axes (x, y) and the buttons held.
        const auto update = [&](int16_t x, int16_t y, std::initializer_list<int> buttons) {
            SDL_JoystickSetVirtualAxis(stick, 0, x);
            SDL_JoystickSetVirtualAxis(stick, 1, y);
            for (int b = 0; b < 24; ++b) {
                bool held = false;
                for (const int h : buttons) held = held || h == b;
                SDL_JoystickSetVirtualButton(stick, b, held ? SDL_PRESSED : SDL_RELEASED);
            }
            pads.poll();
            return run.game->updateRunning(&pads, run.window->mouse, run.window->request);
        };
        const auto press = [&](int16_t x, int16_t y, std::initializer_list<int> buttons) {
            update(x, y, buttons);
            update(0, 0, {});
        };
        const auto settle = [&](int n) {
            for (int i = 0; i < n; ++i) update(0, 0, {});
        };
        settle(40);
        // The first room's INTRO runs at priority 2, which holds the menu: it is ended here.
        ASSERT_NE(gameFieldEvents(), nullptr);
        gameFieldEvents()->stopEvent();
        ASSERT_EQ(gScenes->entry.index, sceneField);
        ASSERT_EQ(gFaderB->state, vqFadeImage::off);
        press(0, 0, {7}); // btnMenu of the demo bindings
        settle(10);
        // The command menu's two columns: right to equipment, down twice to system, ok.
        press(32767, 0, {});
        press(0, 32767, {});
        press(0, 32767, {});
        press(0, 0, {0});
        settle(30);
        ASSERT_EQ(gScenes->entry.index, sceneSystemMenu);
        press(0, 32767, {});
        press(0, 32767, {});
        press(0, 0, {0}); // btnOk
        settle(12);
        ASSERT_EQ(gScenes->entry.index, sceneKeyConfig);
        auto* keyco = static_cast<vqScene_keyco*>(gScenes->current());
        EXPECT_TRUE(keyco->padMode) << "chosen with the pad";
        settle(25);
        ASSERT_EQ(keyco->state, vqScene_keyco::stateChoose);
        press(0, -32767, {}); // up assigns
        ASSERT_EQ(keyco->state, vqScene_keyco::stateAssign);
        for (const int b : {3, 4, 5, 6, 8, 9, 10}) press(0, 0, {b});
        ASSERT_EQ(keyco->state, vqScene_keyco::stateConfirmPad);
        update(0, 0, {2});
        EXPECT_EQ(keyco->rows->lamps.lit[2], 1) << "the lamp of a held button";
        settle(30);
        press(-32767, 0, {}); // left applies
        EXPECT_EQ(keyco->state, vqScene_keyco::stateDone);
        const std::string file = run.host.readFile("profile/key-user.ini");
        for (const char* row : {"btnOk=3", "btnCancel=4", "btnJump=5", "btnShot=6", "btnMenu=8",
                                "btnStop=no-use", "btnArmL=9", "btnArmR=10", "keyOk=z"})
            EXPECT_NE(file.find(row), std::string::npos) << row << "\n" << file;
        EXPECT_EQ(gInput->padButtons[0], 3);
        settle(20);
        press(0, 0, {4}); // the new cancel returns
        settle(2);
        EXPECT_EQ(gScenes->entry.index, sceneSystemMenu);
        pads.close();
    }
}

} // namespace
