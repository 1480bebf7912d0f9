// The sound commands as scripts: the real runner over the program's seam, the real music service
// (its queue handing buffers back one at a time) and the effect bank (over recording units). One
// frame is what the game does each update: the runner, then the music's update, then one refill.
#include "game/script/program_seam.h"
#include "game/script/test_script.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

namespace {

using namespace scripttest;
using namespace soundtest;

// Runs scripts against one music service and one effect bank per test. Members are destroyed in
// reverse order, so the runner goes before the seam it is attached to, and the music service
// before the queue, gate and catalog it was given.
class SoundScripts : public ::testing::Test {
protected:
    void SetUp() override {
        std::map<std::string, std::string> files = {
            {"system/bgm.ini", bgmIni}, {"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = ogg\n"},
            {"bgm/tune.zmmop", tune},   {"bgm/other.zmmop", other},
            {"se/dlg_ok.zmnoise", "n"}, {"se/stream.ogg", "o"},
            {"se/chime.zmnoise", "n"},
        };
        ASSERT_TRUE(makeCatalog(catalog, files));
        gate.catalog = &catalog;
        bgm.setQueue(&queue);
        ASSERT_TRUE(bgm.init(catalog));
        se = recordingBank(catalog, units);
        ASSERT_TRUE(se) << recorded();
        seam.bgm = &bgm;
        seam.se = se.get();
    }
    // The event file "fix" with section T (the script, then frozen) and P (the tune loaded and
    // played looped); T started.
    bool start(const std::string& script) {
        // Each script gets a closing frez, which is why the tests take eventFrozen as the sign
        // that the whole script has run.
        if (!rig->make({{"fix", "*[T]\n<lump[1]" + script + "<frez\n*[P]\n<muLd[tune]<muLp<frez\n"}}))
            return false;
        rig->reader.attach(&seam, &rig->talk, rig->services);
        return rig->reader.loadFile("fix", true) && rig->reader.startSection("T", 2, nullptr);
    }
    // The tune playing looped, by section P, before T starts.
    bool startPlaying(const std::string& script) {
        // start() has already started T, but no frame runs before P replaces it, so the script
        // under test first runs in the caller's own frame.
        if (!start(script) || !rig->reader.startSection("P", 2, nullptr)) return false;
        frames(60);
        // Drops what section P may have recorded, so that later error checks see only what T does.
        errorClear();
        return bgm.outputState() == vqBgm::outputPlaying && rig->reader.startSection("T", 2, nullptr);
    }
    void frame() {
        rig->update();
        // With the gate in use the music gets a single update per frame, so a held load lasts over
        // many frames. Otherwise a load is pumped through within the frame, and the frame counts
        // do not hang on how fast it goes.
        if (gated)
            bgm.update();
        else
            pumpWhileLoading(bgm);
        queue.refill();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames while the runner is in `state`, at most `limit`.
    int framesIn(int32_t state, int limit = 200) {
        // The state is looked at before each frame: 0 means the runner was not in it at all, and a
        // result equal to the limit can mean that it never left.
        int n = 0;
        while (rig->reader.state() == state && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    znTestHost host;
    const std::string tune = testTuneBytes();
    const std::string other = testTuneBytes(62);
    ScriptedQueue queue;
    znCatalog catalog;
    Gate gate;
    bool gated = false;
    vqBgm bgm;
    RecordingUnits* units = nullptr;
    std::unique_ptr<vqSe> se;
    vqProgramScriptSeam seam;
    std::unique_ptr<vqScriptRig> rig = std::make_unique<vqScriptRig>();
};

TEST_F(SoundScripts, MuLdThenMuLpPlaysOnceTheLoadArrives) {
    // The first frame stops at muLd, in the stop state with the counter at 30. One more frame
    // leaves that state, and within the next three the load arrives, muLp plays it and the closing
    // frez is reached.
    ASSERT_TRUE(start("<muLd[tune]<muLp"));
    frame();
    EXPECT_EQ(rig->reader.state(), eventMusicStopLoad);
    EXPECT_EQ(rig->reader.musicWaitCounter(), 30);
    EXPECT_STREQ(bgm.requestedName(), "tune");
    EXPECT_EQ(framesIn(eventMusicStopLoad), 1) << "nothing played: the stop is taken at once";
    frames(3);
    EXPECT_EQ(rig->reader.state(), eventFrozen);
    ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    EXPECT_TRUE(bgm.resume()) << "looped";
    EXPECT_FALSE(errorRecorded());
}

TEST_F(SoundScripts, MuLdOfTheCurrentPieceNeitherChangesNorWaits) {
    // The tune is already the current piece, so muLd has nothing to change. N being typed after a
    // single frame shows that no wait state was entered.
    ASSERT_TRUE(startPlaying("<muLd[tune]N"));
    frame();
    EXPECT_EQ(rig->talk.typed, "N");
    EXPECT_EQ(rig->reader.state(), eventFrozen) << "in the same update";
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying) << "the music goes on";
}

TEST_F(SoundScripts, ChangingThePieceFadesTheNewOneIn) {
    // muFO, muLd, muFI with seconds read as decimals: the second piece from silence over 1.5 s.
    ASSERT_TRUE(startPlaying("<muFO[0.5]<muLd[other]<muFI[1.5]"));
    frame();
    EXPECT_EQ(rig->reader.state(), eventMusicStopLoad);
    framesIn(eventMusicStopLoad);
    // Ends at the very frame in which the second piece starts to sound: a further refill would put
    // a later buffer into queue.last(), and the comparison below needs the first one.
    for (int i = 0; i < 4 && !(bgm.isCurrent("other") && bgm.outputState() == vqBgm::outputPlaying); ++i)
        frame();
    ASSERT_TRUE(bgm.isCurrent("other"));
    ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    // The expected samples are made separately from the same tune bytes with a fade of 1.5
    // seconds, so a wrongly read decimal would show up as a different buffer.
    Reference ref(other, 1.5f);
    EXPECT_EQ(queue.last(), ref.next()) << "the fade-in's first buffer";
    EXPECT_EQ(rig->reader.state(), eventFrozen);
}

TEST_F(SoundScripts, MuFOFadesAndMuStStops) {
    ASSERT_TRUE(startPlaying("<muFO[0.2]"));
    frame();
    frame();
    EXPECT_EQ(bgm.outputState(), vqBgm::outputFading);
    frames(10);
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle) << "the fade ran down";
    // Starting again goes through section P, so muSt is tried on music that plays and not on the
    // silence the fade has left.
    ASSERT_TRUE(startPlaying("<muSt"));
    frames(2);
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
}

TEST_F(SoundScripts, MuVoFiftyHalvesTheConfiguredVolume) {
    // The service applies the request at its next refill (its own tests hear it).
    ASSERT_TRUE(startPlaying("<muVo[50]"));
    frame();
    // The parameter is a percentage: 50 becomes a request of 0.5, while the configured 0.6 stays
    // as it is.
    EXPECT_EQ(bgm.volumeRequest(), 0.5f);
    EXPECT_EQ(bgm.configuredVolume(), 0.6f);
}

TEST_F(SoundScripts, MuWSEndsAtItsCountOrWhenTheMusicIsIdle) {
    struct Case {
        const char* script;
        bool playing;
        int frames; // in the wait state
    } cases[] = {
        {"<muWS[50]N", false, 1}, // first: nothing has played yet
        {"<muWS[0]N", true, 1},   {"<muWS[-1]N", true, 1}, {"<muWS[-50]N", true, 1}, {"<muWS[5]N", true, 5},
    };
    // A wait takes at least one frame: counts of 0, -1 and -50 all end after one, and 5 ends after
    // five. With no music the count of 50 does not matter and one frame is enough. The music
    // service is shared by the cases, so the silent one has to come before any that plays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        rig = std::make_unique<vqScriptRig>();
        ASSERT_TRUE(c.playing ? startPlaying(c.script) : start(c.script));
        // Set beforehand so that there is an icon for muWS to hide.
        rig->talk.pageIcon = true;
        frame();
        ASSERT_EQ(rig->reader.state(), eventMusicWait);
        EXPECT_TRUE(rig->talk.called("page icon 0"));
        EXPECT_EQ(framesIn(eventMusicWait), c.frames);
        frame();
        EXPECT_EQ(rig->talk.typed, "N");
    }
}

TEST_F(SoundScripts, MuReLoadsAPendingPieceAndPlaysItLooped) {
    ASSERT_TRUE(start("<muRe<muRe N"));
    // The name is requested directly and not by muLd, so that it is still pending when the first
    // muRe runs.
    ASSERT_TRUE(bgm.requestName("tune"));
    frame();
    EXPECT_EQ(rig->reader.state(), eventMusicStopReload);
    // The reload passes through two states: the first frame ends in the stop, the second in the
    // load wait, whose count starts at 30.
    frame();
    EXPECT_EQ(rig->reader.state(), eventMusicLoadWait);
    EXPECT_EQ(rig->reader.musicWaitCounter(), 30);
    framesIn(eventMusicLoadWait);
    frames(2);
    EXPECT_EQ(rig->talk.typed, "N") << "the second muRe has nothing pending";
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    EXPECT_TRUE(bgm.resume());
    EXPECT_FALSE(errorRecorded());
}

// The gate holds the piece back, so the load wait runs its full count of 30 frames, records the
// error and then lets the event go on to type N.
TEST_F(SoundScripts, MuReRecordsMuldWhenTheLoadTakesThirtyUpdates) {
    bgm.setPieceOpener(Gate::openPiece, &gate);
    gated = true;
    ASSERT_TRUE(start("<muRe N"));
    ASSERT_TRUE(bgm.requestName("tune"));
    frames(2);
    ASSERT_EQ(rig->reader.state(), eventMusicLoadWait);
    EXPECT_EQ(framesIn(eventMusicLoadWait), 30);
    EXPECT_EQ(recordedError(), "muld");
    frame();
    EXPECT_EQ(rig->talk.typed, "N") << "the event goes on";
    // Lets the held load finish before the fixture is torn down.
    gate.let();
    pumpWhileLoading(bgm);
}

TEST_F(SoundScripts, EffectCommands) {
    ASSERT_TRUE(start("<souv[dlg_ok]<soul[stream]<sovo[dlg_ok;0.25]<ldSE[chime]<souv[chime]"
                      "<souv[nothing]<soul[nothing]<sous[nothing]N"));
    frame();
    EXPECT_EQ(rig->talk.typed, "N");
    EXPECT_EQ(recordedError(), "inv-se:nothing") << "souv, soul and sous go on";
    EXPECT_EQ(se->slot(30).volume, 0.25f);
    // The unit calls are compared after one update of the bank. The script has sovo after souv,
    // yet the volume is sent before the play, so the sound starts at 0.25.
    se->update();
    EXPECT_EQ(units->calls,
              (std::vector<std::string>{"vol:dlg_ok=0.25", "play:dlg_ok", "loop:stream", "play:chime"}));
    units->calls.clear();

    // The mute comes before souv in the same script, so the only call left is the stop of the loop
    // started above.
    ASSERT_TRUE(start("<sous[stream]<soum[1]<souv[dlg_ok]N"));
    frame();
    se->update();
    EXPECT_TRUE(se->mute);
    EXPECT_EQ(units->calls, (std::vector<std::string>{"stop:stream"})) << "muted: nothing starts";
}

// A refusal that records its own error keeps that text, as with sovo; one that records none ends
// with the reader's EVER line naming file, section and command. Either way the N behind the
// command is not typed.
TEST_F(SoundScripts, RefusedNamesAreCommandErrors) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"<muLd[0123456789abcdef]N", "EVER f:fix, s:T, t:muLd"}, // longer than its field
        {"<sovo[nothing;1]N", "inv-se:nothing"},
        {"<ldSE[nowhere]N", "EVER f:fix, s:T, t:ldSE"},
        {"<ldSE[chime]<ldSE[chime]N", "extse:chime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        rig = std::make_unique<vqScriptRig>();
        ASSERT_TRUE(start(c.script));
        // Clears the record so that each case is judged by its own error.
        errorClear();
        frame();
        EXPECT_EQ(rig->reader.state(), eventError);
        EXPECT_EQ(recordedError(), c.error);
        EXPECT_EQ(rig->talk.typed, "");
        // The bank outlives the rig of each case, so the chime loaded by one case must not remain
        // as an extra for another.
        se->dropExtras();
    }
}

} // namespace
