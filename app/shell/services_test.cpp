// The shell's entries into the sound services: pause, stop all, mark a slot.
#include "app/shell/services.h"

#include "engine/data/error.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

namespace {

using namespace soundtest;

TEST(ShellSoundServices, ReachTheGamesMusicAndBank) {
    znTestHost host;
    errorInit();
    // Before the game makes its services they do nothing.
    serviceSetMusicPaused(true);
    serviceStopAllSoundEffects();
    serviceMarkSoundEffect(30);

    znCatalog catalog;
    ASSERT_TRUE(makeCatalog(catalog, {{"system/bgm.ini", bgmIni},
                                      {"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\n"},
                                      {"se/dlg_ok.zmnoise", "n"}}));
    ScriptedQueue queue;
    auto recording = std::make_unique<RecordingUnits>();
    RecordingUnits* units = recording.get();
    ASSERT_TRUE(soundInit(catalog, std::move(recording), &queue));
    ASSERT_TRUE(soundLoadList(catalog));
    bool done = false;
    ASSERT_TRUE(soundLoadSlice(done));

    serviceSetMusicPaused(true);
    EXPECT_TRUE(gameBgm()->output()->paused());
    serviceSetMusicPaused(false);
    EXPECT_FALSE(gameBgm()->output()->paused());

    serviceMarkSoundEffect(30);
    EXPECT_EQ(gameSe()->slot(30).state, vqSe::slotPlayOnce);
    serviceMarkSoundEffect(171);
    serviceMarkSoundEffect(-1);
    serviceStopAllSoundEffects();
    EXPECT_EQ(gameSe()->slot(30).state, vqSe::slotIdle);
    EXPECT_EQ(units->calls, std::vector<std::string>{"stop:dlg_ok"});

    soundShutdownMusic();
    soundReleaseEffects();
    soundReleaseMusic();
}

} // namespace
