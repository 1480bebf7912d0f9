// The game object's sound steps over the game's one music service and bank.
#include "game/sound/game_sound.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "game/sound/bgm.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace soundtest;

// Releasing an empty slot does nothing, so TearDown suits tests that have already released the
// sound themselves as well as those stopped half-way by a failed check.
class GameSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logOpen());
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(makeCatalog(catalog, {{"system/bgm.ini", bgmIni},
                                          {"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = zmn\n"},
                                          {"bgm/tune.zmmop", testTuneBytes()},
                                          {"se/dlg_ok.zmnoise", "n"},
                                          {"se/stream.zmnoise", "n"},
                                          {"se/chime.zmnoise", "n"}}));
    }
    void TearDown() override {
        soundReleaseEffects(sound);
        soundReleaseMusic(sound);
    }
    // The bank owns the units; the returned pointer is borrowed and good only until the effects
    // are released. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    RecordingUnits* init() {
        auto recording = std::make_unique<RecordingUnits>();
        RecordingUnits* units = recording.get();
        EXPECT_TRUE(soundInit(sound, catalog, std::move(recording), &queue)) << recorded();
        return units;
    }

    znTestHost host;
    ScriptedQueue queue;
    znCatalog catalog;
    vqGameSound sound;
};

TEST_F(GameSoundTest, InitFailuresFailGameInit) {
    EXPECT_EQ(gameBgm(), nullptr);
    EXPECT_EQ(gameSe(), nullptr);
    // The bank is initialised before the music, so its error is the one recorded and the music
    // service is never opened.
    auto refusing = std::make_unique<RecordingUnits>();
    refusing->initResult = false;
    EXPECT_FALSE(soundInit(sound, catalog, std::move(refusing), &queue));
    EXPECT_EQ(recorded(), "voice init");

    errorInit();
    znCatalog noMusic;
    ASSERT_TRUE(
        makeCatalog(noMusic, {{"system/bgm.ini", "volume = 0.6\nchannel = 2\nbps = 8\nsps = 44100\n"}}));
    // Runs on the slots the failed init left filled, so it also covers freeing the old pair before
    // making the new one.
    EXPECT_FALSE(soundInit(sound, noMusic, std::make_unique<RecordingUnits>(), &queue));
    EXPECT_EQ(recorded(), "prep-bgm");
    bool logged = false;
    for (const std::string& l : host.debugLines)
        logged = logged || l.find("gini[ sound ]") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(GameSoundTest, LoadingReadsTheListLoadsInSlicesAndTakesMuteFromTheProfile) {
    init();
    ASSERT_TRUE(soundLoadList(catalog));
    bool done = false;
    ASSERT_TRUE(soundLoadSlice(done));
    EXPECT_TRUE(done) << "the fake clock stands still: one slice takes all";
    EXPECT_EQ(gameSe()->find("dlg_ok"), 30);

    znFolder profile;
    ASSERT_TRUE(profile.setBase("profile"));
    // The file is empty because only its presence counts. Taking it away and asking again must
    // turn mute off, not leave it as it was.
    host.writeFile("profile/mute-se", "");
    soundSetMuteFromProfile(&profile);
    EXPECT_TRUE(gameSe()->mute);
    ASSERT_TRUE(profile.removeFile(nullptr, "mute-se", nullptr));
    soundSetMuteFromProfile(&profile);
    EXPECT_FALSE(gameSe()->mute);

    znCatalog empty;
    ASSERT_TRUE(makeCatalog(empty, {{"system/app.ini", "name = x\n"}}));
    EXPECT_FALSE(soundLoadList(empty));
}

TEST_F(GameSoundTest, RunningStepsUpdateTheBankAndTheMusic) {
    RecordingUnits* units = init();
    ASSERT_TRUE(soundLoadList(catalog));
    bool done = false;
    ASSERT_TRUE(soundLoadSlice(done));
    // Drops the calls recorded while loading, so the comparison below sees what the update alone
    // caused. playIndex only marks the sound; the update plays it.
    units->calls.clear();
    ASSERT_TRUE(gameSe()->playIndex(30));
    soundUpdateEffects();
    EXPECT_EQ(units->calls, std::vector<std::string>{"play:dlg_ok"});

    ASSERT_TRUE(gameBgm()->requestName("missing"));
    ASSERT_TRUE(gameBgm()->requestLoad());
    // The load runs as a job beside this thread, so the loop polls. Its bound of 5000 passes ends
    // the test if the failure never shows.
    for (int i = 0; i < 5000 && gameBgm()->loaderState() != vqBgm::loaderFailed; ++i) {
        soundUpdateMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(recorded(), "vbgm-jo");
    // The error of the load stands until it is cleared. After that, the next update finds the
    // loader failed and soundUpdateMusic records its own.
    errorClear();
    soundUpdateMusic();
    EXPECT_EQ(recorded(), "bgm") << "every later update records it; the game goes on";
}

TEST_F(GameSoundTest, RestartAndTeardown) {
    RecordingUnits* units = init();
    ASSERT_TRUE(soundLoadList(catalog));
    bool done = false;
    ASSERT_TRUE(soundLoadSlice(done));
    // Both references are good only until the releases at the end of the test, so nothing may use
    // them after that.
    vqSe& se = *gameSe();
    vqBgm& bgm = *gameBgm();
    se.mute = true;
    ASSERT_TRUE(se.setVolume("dlg_ok", 0.5f));
    ASSERT_TRUE(se.loop("stream"));
    se.update();
    ASSERT_TRUE(se.loadExtra("chime"));
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(bgm.requestLoad());
    for (int i = 0; i < 5000 && !bgm.loaded(); ++i) {
        bgm.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);

    units->calls.clear();
    soundRestartEffects();
    // Every loaded effect is stopped in slot order: 30, 100, then the extra one at 107. Only
    // dlg_ok gets a volume call, since its 0.5 was the only volume that differed from 1.0.
    EXPECT_EQ(units->calls,
              (std::vector<std::string>{"stop:dlg_ok", "stop:stream", "stop:chime", "vol:dlg_ok=1.00"}));
    EXPECT_FALSE(se.mute);
    EXPECT_EQ(se.slot(30).volume, 1.0f);

    // The device goes on calling back while the music stops.
    std::atomic<bool> stop{false};
    // The restart blocks this thread until the output is idle, and only refills can bring it
    // there. Without this thread the wait would run into its bound and log the line that must not
    // appear below.
    std::thread device([&] {
        while (!stop) {
            queue.refill();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    soundRestartMusic();
    // The join comes before the checks, so the output no longer changes while they read it.
    stop = true;
    device.join();
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    for (const std::string& l : host.debugLines) EXPECT_EQ(l.find("bgmrst:idle"), std::string::npos);

    soundDropExtras();
    // The chime held slot 107, the first for extras, which must be empty and next in line again.
    EXPECT_EQ(se.nextExtraSlot(), 107);
    EXPECT_EQ(se.slot(107).unit, nullptr);

    // The shut-down comes before the release and logs its line; the count below shows that the
    // release adds no second one.
    soundShutdownMusic();
    soundReleaseEffects(sound);
    EXPECT_EQ(gameSe(), nullptr);
    soundReleaseMusic(sound);
    EXPECT_EQ(gameBgm(), nullptr);
    int exits = 0;
    for (const std::string& l : host.debugLines) exits += l.find("bgmexit(0).") != std::string::npos;
    EXPECT_EQ(exits, 1);
    // With both objects gone these steps must return without touching anything.
    soundUpdateEffects();
    soundUpdateMusic();
    soundRestartMusic();
}

} // namespace
