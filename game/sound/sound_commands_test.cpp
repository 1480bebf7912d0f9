// The sound commands and the runner's music states over the real music service (its queue handing
// buffers back one at a time) and the bank (over recording units). One "update" here is what the
// game does each frame: the runner's state, then the music's update, then one refill.
#include "game/sound/sound_commands.h"

#include "engine/data/error.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace soundtest;

class SoundCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        std::map<std::string, std::string> files = {
            {"system/bgm.ini", bgmIni}, {"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = ogg\n"},
            {"bgm/tune.zmmop", tune},   {"bgm/other.zmmop", testTuneBytes(62)},
            {"se/dlg_ok.zmnoise", "n"}, {"se/stream.ogg", "o"},
            {"se/chime.zmnoise", "n"},
        };
        // None of these is in se.ini, so they can only come in through effectLoadExtra. With chime
        // they make one more than the bank has room for.
        for (int i = 0; i < 64; ++i) files["se/x" + std::to_string(i) + ".zmnoise"] = "n";
        ASSERT_TRUE(makeCatalog(catalog, files));
        gate.catalog = &catalog;
        bgm.setQueue(&queue);
        ASSERT_TRUE(bgm.init(catalog));
        se = recordingBank(catalog, units);
        ASSERT_TRUE(se) << recorded();
    }
    // One frame; a load in progress is waited for, so that frames count what the runner sees.
    void frame() {
        // The runner goes first, so what it requests is seen by the music's update in the same
        // frame and by the refill after it.
        runMusicState(bgm, runner);
        runner.stop = false;
        // While the gate holds the loader, pumpWhileLoading would sit through its whole timeout
        // inside one frame, so a gated test runs the plain update.
        if (gated)
            bgm.update();
        else
            pumpWhileLoading(bgm);
        queue.refill();
    }
    // Gives 0 when the runner is already running, and the limit when it never gets there, so a
    // stuck state fails a comparison instead of hanging.
    int framesUntilRun(int limit = 200) {
        int n = 0;
        while (runner.state != runnerRun && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void playTune() {
        ASSERT_TRUE(musicLoad(bgm, "tune", runner));
        framesUntilRun();
        ASSERT_TRUE(musicPlayLooped(bgm));
        frame();
        ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    }

    znTestHost host;
    const std::string tune = testTuneBytes();
    // The queue, catalog and gate are declared before bgm, which is given their addresses, so they
    // are destroyed after it.
    ScriptedQueue queue;
    znCatalog catalog;
    Gate gate;
    bool gated = false;
    vqBgm bgm;
    RecordingUnits* units = nullptr;
    std::unique_ptr<vqSe> se;
    vqRunnerMusic runner;
};

TEST_F(SoundCommandsTest, MuLdThenMuLpPlaysOnceTheLoadArrives) {
    ASSERT_TRUE(musicLoad(bgm, "tune", runner));
    EXPECT_EQ(runner.state, runnerMusicStopLoad);
    EXPECT_EQ(runner.counter, 30);
    EXPECT_TRUE(runner.stop);
    EXPECT_STREQ(bgm.requestedName(), "tune");
    const int waited = framesUntilRun();
    EXPECT_EQ(waited, 1) << "nothing played: the stop is taken at once";
    ASSERT_TRUE(musicPlayLooped(bgm));
    EXPECT_TRUE(bgm.resume());
    // Stops at the first playing frame, so the queue's last buffer is the first one of the piece
    // and can be compared with the reference's first render.
    for (int i = 0; i < 3 && bgm.outputState() != vqBgm::outputPlaying; ++i) frame();
    ASSERT_TRUE(bgm.loaded());
    ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    Reference ref(tune);
    EXPECT_EQ(queue.last(), ref.next()) << "from the start";
}

TEST_F(SoundCommandsTest, MuLdOfTheCurrentPieceNeitherChangesNorWaits) {
    playTune();
    // Clears what playTune left behind, so the checks below see only this command's effect.
    runner = vqRunnerMusic{};
    ASSERT_TRUE(musicLoad(bgm, "tune", runner));
    EXPECT_EQ(runner.state, runnerRun);
    EXPECT_FALSE(runner.stop);
    frame();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying) << "the music goes on";
    // The name is sixteen characters long and is refused, with the error recorded by the music
    // service.
    EXPECT_FALSE(musicLoad(bgm, "0123456789abcdef", runner)) << "a refused name is the command's error";
    EXPECT_EQ(recorded(), "bgmn-ov:0123456789abcdef");
}

// muLd of another piece while one plays: stopped at once, then loaded; muFI plays it faded in.
TEST_F(SoundCommandsTest, ChangingThePieceStopsThenLoads) {
    playTune();
    ASSERT_TRUE(musicLoad(bgm, "other", runner));
    // The stop is only a request here; the streamer acts on it when a buffer comes back.
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying) << "until the next refill";
    framesUntilRun();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    ASSERT_TRUE(musicFadeIn(bgm, 1.0f));
    for (int i = 0; i < 3 && bgm.outputState() != vqBgm::outputPlaying; ++i) frame();
    EXPECT_TRUE(bgm.isCurrent("other"));
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    // The reference fades in over the same second, so the very first buffer shows whether the fade
    // length got through.
    Reference ref(testTuneBytes(62), 1.0f);
    EXPECT_EQ(queue.last(), ref.next());
}

TEST_F(SoundCommandsTest, MuReLoadsAPendingPieceAndPlaysItLooped) {
    ASSERT_TRUE(musicReload(bgm, runner));
    EXPECT_EQ(runner.state, runnerRun) << "nothing pending";
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(musicReload(bgm, runner));
    EXPECT_EQ(runner.state, runnerMusicStopReload);
    EXPECT_TRUE(runner.stop);
    // Nothing plays, so one frame ends the stop wait, requests the load and starts the second
    // count at 30.
    frame();
    EXPECT_EQ(runner.state, runnerMusicLoadWait);
    EXPECT_EQ(runner.counter, 30);
    framesUntilRun();
    EXPECT_TRUE(bgm.resume()) << "looped";
    frame();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    EXPECT_FALSE(errorRecorded());
}

TEST_F(SoundCommandsTest, MuReRecordsMuldWhenTheLoadTakesThirtyUpdates) {
    bgm.setPieceOpener(Gate::openPiece, &gate);
    gated = true;
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(musicReload(bgm, runner));
    // This frame belongs to the stop wait and takes nothing from the load's thirty.
    frame();
    ASSERT_EQ(runner.state, runnerMusicLoadWait);
    int n = 0;
    while (runner.state == runnerMusicLoadWait && n < 100) {
        // Checked before each frame, so the error can appear only on the last one: the counter
        // goes from 30 to 0 over thirty frames.
        EXPECT_FALSE(errorRecorded()) << "after " << n;
        frame();
        ++n;
    }
    EXPECT_EQ(n, 30);
    EXPECT_EQ(recorded(), "muld");
    // Otherwise the loader would still be blocked in openPiece when the fixture is torn down.
    gate.let();
}

TEST_F(SoundCommandsTest, MuWSWaitsWhileBusyAtMostItsCount) {
    playTune();
    struct Case {
        // The looping piece keeps the service busy, so the count alone ends these waits. It is
        // lowered before it is tested: 5 lasts five frames, while 1, 0 and negative counts last
        // one.
        int32_t count;
        int frames;
    } cases[] = {{0, 1}, {-1, 1}, {-100, 1}, {1, 1}, {5, 5}};
    for (const Case& c : cases) {
        runner = vqRunnerMusic{};
        ASSERT_TRUE(musicWaitFor(c.count, runner));
        EXPECT_EQ(runner.state, runnerMusicWait);
        EXPECT_TRUE(runner.hidePageIcon);
        EXPECT_TRUE(runner.stop);
        EXPECT_EQ(framesUntilRun(), c.frames) << "count " << c.count << ", the music looping";
    }
    ASSERT_TRUE(musicStop(bgm));
    frame();
    frame();
    EXPECT_FALSE(bgm.isBusy());
    // The other way out: an idle service ends the wait on the first frame, with 49 still on the
    // counter.
    ASSERT_TRUE(musicWaitFor(50, runner));
    EXPECT_EQ(framesUntilRun(), 1) << "not busy";
}

TEST_F(SoundCommandsTest, MuVoFiftyHalvesTheConfiguredVolume) {
    playTune();
    Reference ref(tune);
    // playTune has already had one buffer written, so the reference skips one to stay in step.
    ref.next();
    ASSERT_TRUE(musicVolume(bgm, 50));
    EXPECT_EQ(bgm.volumeRequest(), 0.5f);
    ASSERT_TRUE(queue.refill());
    // The request scales the configured volume: 0.6 * 0.5 = 0.3.
    ref.service().setMasterVolume(0.3f);
    EXPECT_EQ(queue.last(), ref.next());
}

TEST_F(SoundCommandsTest, MuOcPlaysOnceAndMuFOFades) {
    ASSERT_TRUE(musicLoad(bgm, "tune", runner));
    framesUntilRun();
    ASSERT_TRUE(musicPlayOnce(bgm));
    EXPECT_FALSE(bgm.resume());
    frame();
    frame();
    ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    ASSERT_TRUE(musicFadeOut(bgm, 0.2f));
    frame();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputFading);
    // At 44100 a second, 0.2 s is 8820 frames, so with buffers of 4096 the fade is over within
    // three refills and ten leave a margin.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle) << "the fade ran down";
    EXPECT_FALSE(bgm.isBusy());
}

TEST_F(SoundCommandsTest, SoundEffectCommands) {
    EXPECT_TRUE(effectPlay(*se, "dlg_ok"));
    // No update runs in this test, so the slots show the marks just as the commands left them.
    EXPECT_EQ(se->slot(30).state, vqSe::slotPlayOnce);
    EXPECT_TRUE(effectLoop(*se, "stream"));
    EXPECT_EQ(se->slot(100).state, vqSe::slotStartLoop);
    EXPECT_TRUE(effectStopLoop(*se, "stream"));
    EXPECT_EQ(se->slot(100).state, vqSe::slotIdle);
    EXPECT_TRUE(effectVolume(*se, "dlg_ok", 0.25f));
    EXPECT_EQ(se->slot(30).volume, 0.25f);
    // Any value but 0 mutes, not just 1.
    EXPECT_TRUE(effectMute(*se, 2));
    EXPECT_TRUE(se->mute);
    EXPECT_TRUE(effectMute(*se, 0));
    EXPECT_FALSE(se->mute);
    EXPECT_FALSE(errorRecorded());

    EXPECT_TRUE(effectPlay(*se, "nothing")) << "its result is not used";
    EXPECT_EQ(recorded(), "inv-se:nothing");
    // Clears the recorded error, so the next check cannot pass on the text left by the play above.
    errorInit();
    EXPECT_FALSE(effectVolume(*se, "nothing", 0.5f));
    EXPECT_EQ(recorded(), "inv-se:nothing");

    errorInit();
    EXPECT_TRUE(effectLoadExtra(*se, "chime"));
    EXPECT_TRUE(effectPlay(*se, "chime"));
    EXPECT_EQ(se->slot(107).state, vqSe::slotPlayOnce);
    // A second load of the same name is refused, although the first one remains playable.
    EXPECT_FALSE(effectLoadExtra(*se, "chime"));
    EXPECT_EQ(recorded(), "extse:chime");
    EXPECT_FALSE(effectLoadExtra(*se, "nowhere"));
    errorInit();
    // chime and x0 to x62 make 64 extras, which fills the reserve, so x63 is the one too many. The
    // failed loads above took no place, or this loop would fail early.
    for (int i = 0; i < 63; ++i) ASSERT_TRUE(effectLoadExtra(*se, ("x" + std::to_string(i)).c_str()));
    EXPECT_FALSE(effectLoadExtra(*se, "x63"));
    EXPECT_EQ(recorded(), "ovseres");
}

} // namespace
