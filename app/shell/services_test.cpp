// The shell's entries into the sound services (pause, stop all, mark a slot) and its speakers.
#include "app/shell/services.h"
#include "game/state/edition.h"

#include "engine/data/error.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/test_sound.h"
#include "ui/screen/screen_metrics.h"
#include "ui/text/speakers.h"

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
    vqGameSound sound;
    ASSERT_TRUE(soundInit(sound, catalog, std::move(recording), &queue));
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
    soundReleaseEffects(sound);
    soundReleaseMusic(sound);
}

// The talk window's speakers: unit-type rows by id and by name from the generator tables while the
// game has no registry (those of edition 5); no place without the game's field.
TEST(ShellSpeakers, RowsByIdAndNameAndNoPlaceWithoutAField) {
    const int32_t edition = gameEdition;
    gameEdition = 5; // the edition whose tables hold the player
    speakersSet(serviceSpeakers());
    EXPECT_STREQ(speakers().typeRowName(1, 0), "kix");
    EXPECT_EQ(speakers().typeRowName(1, 1), nullptr);
    int32_t typeId = -1, damageClass = -1;
    ASSERT_TRUE(speakers().findType(1, "kix", typeId, damageClass));
    EXPECT_EQ(typeId, 0);
    EXPECT_EQ(damageClass, 9) << "the player's row";
    EXPECT_FALSE(speakers().findType(2, "kix", typeId, damageClass)) << "not an npc type";
    EXPECT_FALSE(speakers().findType(1, nullptr, typeId, damageClass));
    vqSpeakerPlace place;
    EXPECT_FALSE(speakers().place(nullptr, place));
    speakersSet(nullptr);
    gameEdition = edition;
}

} // namespace
