// The music service's states and interleavings, over a queue that hands its buffers back one at a
// time, so that each refill happens exactly where the test says.
#include "game/sound/bgm.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "game/save/memory_records.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace soundtest;

// Members are destroyed in reverse order, so bgm goes first, while the queue, catalog and gate it
// may still use are alive. Host is declared first and outlasts them all.
class BgmTest : public ::testing::Test {
protected:
    // The queue is handed over before any init, because init opens it. The file named broken is
    // listed in the catalog but holds no project, so it gets past the name lookup and fails at
    // opening.
    void SetUp() override {
        ASSERT_TRUE(logOpen());
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(makeCatalog(catalog, {{"system/bgm.ini", bgmIni},
                                          {"bgm/tune.zmmop", tune},
                                          {"bgm/other.zmmop", testTuneBytes(62)},
                                          {"bgm/broken.zmmop", "not a project"}}));
        gate.catalog = &catalog;
        bgm.setQueue(&queue);
    }
    void init() { ASSERT_TRUE(bgm.init(catalog)) << recorded(); }
    // Pumps the update while a load runs; the update's last result.
    bool finishLoad() { return pumpWhileLoading(bgm); }
    // An ASSERT here returns from the helper only, not from the calling test. The two requests
    // just note what is wanted; the updates that finishLoad pumps start the job and collect its
    // result.
    void load(const char* name) {
        ASSERT_TRUE(bgm.requestName(name));
        ASSERT_TRUE(bgm.requestLoad());
        ASSERT_TRUE(finishLoad()) << recorded();
        ASSERT_TRUE(bgm.loaded());
    }
    // Loads the tune and has the output take a looped play in one refill.
    void playTune() {
        // A play takes two steps: update posts it, and the next refill takes it up. This uses up
        // the first buffer of the tune, so a test that compares later buffers calls next() once on
        // its reference first.
        load("tune");
        ASSERT_TRUE(bgm.requestPlay(0, true));
        ASSERT_TRUE(bgm.update());
        ASSERT_TRUE(queue.refill());
        ASSERT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    }

    znTestHost host;
    const std::string tune = testTuneBytes();
    ScriptedQueue queue;
    znCatalog catalog;
    Gate gate;
    vqBgm bgm;
};

TEST_F(BgmTest, InitReadsItsSectionAndRefusesWhatTheDeviceCannotPlay) {
    // The first case leaves out sps and is refused by key name. The next four are complete but
    // hold one value that is refused each: 8 bits, 22050 a second, three channels, none. A null
    // ini leaves the section out of the catalog altogether.
    struct Case {
        const char* ini;
        const char* error;
    } cases[] = {
        {"volume = 0.6\nchannel = 2\nbps = 16\n", "bgm.ini(sps)"},
        {"volume = 0.6\nchannel = 2\nbps = 8\nsps = 44100\n", "prep-bgm"},
        {"volume = 0.6\nchannel = 2\nbps = 16\nsps = 22050\n", "prep-bgm"},
        {"volume = 0.6\nchannel = 3\nbps = 16\nsps = 44100\n", "prep-bgm"},
        {"volume = 0.6\nchannel = 0\nbps = 16\nsps = 44100\n", "prep-bgm"},
        {nullptr, "no bgm.ini"},
    };
    for (const Case& c : cases) {
        // Clears what the case before recorded, so that recorded() can only show this case's
        // error.
        errorInit();
        znCatalog other;
        std::map<std::string, std::string> files = {{"bgm/tune.zmmop", tune}};
        if (c.ini) files["system/bgm.ini"] = c.ini;
        ASSERT_TRUE(makeCatalog(other, files));
        // Declared before the service, so that the queue outlives it at the end of each pass.
        ScriptedQueue own;
        vqBgm music;
        music.setQueue(&own);
        EXPECT_FALSE(music.init(other)) << (c.ini ? c.ini : "no section");
        EXPECT_EQ(recorded(), c.error);
        EXPECT_FALSE(music.ready());
        EXPECT_FALSE(music.requestName("tune"));
        EXPECT_FALSE(music.update());
    }
    errorInit();
    // A refused open is not final: the same object initialises once the queue accepts. A second
    // init on a ready service is refused.
    queue.refuseOpen = true;
    EXPECT_FALSE(bgm.init(catalog));
    EXPECT_EQ(recorded(), "prep-bgm");
    queue.refuseOpen = false;
    init();
    EXPECT_FALSE(bgm.init(catalog)) << "already ready";
    {
        znCatalog monoCatalog;
        ASSERT_TRUE(makeCatalog(monoCatalog,
                                {{"system/bgm.ini", "volume = 0.6\nchannel = 1\nbps = 16\nsps = 44100\n"}}));
        ScriptedQueue monoQueue;
        vqBgm music;
        music.setQueue(&monoQueue);
        EXPECT_TRUE(music.init(monoCatalog));
        // Init has already written buffers before any refill. A buffer is 4096 frames, so one
        // channel gives 4096 samples where two would give 8192.
        EXPECT_EQ(monoQueue.written.buffers().at(0).size(), 4096u) << "one channel";
    }
}

TEST_F(BgmTest, NamesOfSixteenCharactersAreRefused) {
    init();
    // Fifteen characters is the longest name taken. Sixteen are refused with the name in the
    // error, and isCurrent applies the same limit as requestName.
    EXPECT_FALSE(bgm.requestName("0123456789abcdef"));
    EXPECT_EQ(recorded(), "bgmn-ov:0123456789abcdef");
    errorInit();
    EXPECT_FALSE(bgm.isCurrent("0123456789abcdef"));
    EXPECT_EQ(recorded(), "bgmn-ov:0123456789abcdef");
    EXPECT_TRUE(bgm.requestName("0123456789abcde"));
    EXPECT_STREQ(bgm.requestedName(), "0123456789abcde");
    EXPECT_TRUE(bgm.requestName(nullptr));
    EXPECT_STREQ(bgm.requestedName(), "") << "no name clears it";
    EXPECT_TRUE(bgm.requestLoad());
    EXPECT_FALSE(bgm.isBusy()) << "no load without a name";
}

// Each step of a load, a play and a stop, with what isBusy and the other tests say in it.
TEST_F(BgmTest, LoadPlayAndStopWalkTheStates) {
    init();
    // Plays the same tune apart from the service; each next() gives the buffer the output should
    // produce at that point.
    Reference ref(tune);
    ASSERT_TRUE(ref.ok());
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_FALSE(bgm.isLoadPending());

    ASSERT_TRUE(bgm.requestName("tune"));
    EXPECT_TRUE(bgm.isLoadPending());
    EXPECT_FALSE(bgm.isBusy()) << "named, not yet asked to load";
    ASSERT_TRUE(bgm.requestLoad());
    EXPECT_TRUE(bgm.isBusy()) << "load requested";

    // The gate holds the load inside its opener until let(), so the loading state can be looked at
    // for as long as needed. It has to be in place before the update that starts the job.
    bgm.setPieceOpener(Gate::openPiece, &gate);
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderLoading);
    EXPECT_TRUE(bgm.update()) << "still loading";
    EXPECT_TRUE(bgm.isBusy());
    EXPECT_FALSE(bgm.isCurrent("tune"));
    gate.let();
    ASSERT_TRUE(finishLoad());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle);
    EXPECT_TRUE(bgm.isCurrent("tune"));
    EXPECT_FALSE(bgm.isCurrent("other"));
    EXPECT_FALSE(bgm.isLoadPending());
    EXPECT_FALSE(bgm.isBusy());

    ASSERT_TRUE(bgm.requestPlay(0, true));
    // The resume flag follows the request itself, before any update or refill. The busy state does
    // so too, while isPlayPending waits for the update that posts the play.
    EXPECT_TRUE(bgm.resume());
    EXPECT_TRUE(bgm.isBusy()) << "play requested";
    EXPECT_FALSE(bgm.isPlayPending());
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderPlayPosted);
    EXPECT_TRUE(bgm.isPlayPending()) << "posted";
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);

    // Only a refill moves the output. Until this one the loader says posted while the output is
    // still idle.
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
    EXPECT_EQ(queue.last(), ref.next()) << "the first refill after the post plays from the start";
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(queue.last(), ref.next());
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderPlayPosted) << "stays while the piece plays";
    EXPECT_TRUE(bgm.isBusy());

    // A stop reaches the output without an update in between. The loader lags behind: it stays at
    // loaderPlayPosted until an update finds the output idle.
    ASSERT_TRUE(bgm.requestStop(0));
    EXPECT_FALSE(bgm.resume());
    ASSERT_TRUE(queue.refill());
    EXPECT_TRUE(isSilent(queue.last())) << "silent from the next refill";
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle);
    EXPECT_FALSE(bgm.isBusy());
}

TEST_F(BgmTest, AFailedLoadFailsForGood) {
    init();
    // The first name is in the catalog with unusable content, the second is not in it. The loader
    // never leaves its failed state, so the error of the first load still stands on the second
    // pass.
    for (const char* name : {"broken", "missing"}) {
        ASSERT_TRUE(bgm.requestName(name));
        ASSERT_TRUE(bgm.requestLoad());
        EXPECT_FALSE(finishLoad()) << name;
        EXPECT_EQ(recorded(), "vbgm-jo");
    }
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderFailed);
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_FALSE(bgm.update());
    // The request is accepted even now, but the update that would post it fails first, so the
    // output never hears of it.
    ASSERT_TRUE(bgm.requestPlay(0, true));
    EXPECT_FALSE(bgm.update());
    EXPECT_FALSE(bgm.isBusy()) << "failed, never busy";
    ASSERT_TRUE(queue.refill());
    EXPECT_TRUE(isSilent(queue.last())) << "the play was never posted";
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
}

// A load asked for while a piece plays waits for the output to stop; a name cleared in between (a
// slot read without music) leaves nothing to load, and the service goes on working.
TEST_F(BgmTest, ALoadForANameClearedSinceLoadsNothing) {
    init();
    playTune();
    // The new name replaces the requested one at once, while the piece that is playing stays
    // loaded and goes on.
    ASSERT_TRUE(bgm.requestName("other"));
    ASSERT_TRUE(bgm.requestLoad());
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderPlayPosted) << "the load waits while the tune plays";
    // Takes away the name but not the wait: the loader still has to see the output stop before it
    // is idle again.
    bgm.clearSlotState();
    ASSERT_TRUE(bgm.requestStop(0));
    ASSERT_TRUE(queue.refill());
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle);
    // This is the first update with a free loader and the old load request behind it. Finding no
    // name, it starts no job and records no error.
    EXPECT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle) << "no job for no name";
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_EQ(recorded(), "");
    load("other");
    EXPECT_TRUE(bgm.isCurrent("other"));
}

TEST_F(BgmTest, PlayBeforeAnyLoadFailsTheOutputForGood) {
    init();
    // Nothing refuses a play without a piece until the output takes it: request and post succeed,
    // and the refill finds nothing to play and fails.
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputFailed);
    ASSERT_TRUE(bgm.update());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle);
    EXPECT_FALSE(bgm.isBusy());
    // The loader and the output fail separately. Loading still works here, but the output stays
    // failed, so even a proper play gives silence.
    load("tune");
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputFailed) << "later commands are dropped";
    EXPECT_TRUE(isSilent(queue.last()));
}

TEST_F(BgmTest, AFadingStopThenAnImmediateOneEndsAtOnce) {
    init();
    playTune();
    Reference ref(tune);
    // Skips the buffer playTune used up, so that the next one compared is the second of the tune,
    // as in the queue.
    ref.next();
    ASSERT_TRUE(bgm.requestStop(2.0f));
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputFading);
    EXPECT_FALSE(isSilent(queue.last()));
    // Neither silent nor equal to the full-volume reference, which leaves only a tune being turned
    // down. The second stop must cut this short instead of waiting for the fade to run out.
    EXPECT_NE(queue.last(), ref.next()) << "fading";
    ASSERT_TRUE(bgm.requestStop(0));
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    EXPECT_TRUE(isSilent(queue.last()));
}

TEST_F(BgmTest, VolumeChangesAtTheNextRefillAndAPlayRestoresIt) {
    init();
    playTune();
    Reference ref(tune);
    ref.next();
    // The request is a factor on the configured volume, so the reference is set to the product. It
    // is set between the same two buffers, which shows that the change covers the next buffer from
    // its first sample.
    ASSERT_TRUE(bgm.setVolume(0.5f));
    EXPECT_EQ(bgm.volumeRequest(), 0.5f);
    ASSERT_TRUE(queue.refill());
    ref.service().setMasterVolume(0.3f); // 0.6 x 0.5
    EXPECT_EQ(queue.last(), ref.next());

    ASSERT_TRUE(bgm.requestStop(0));
    ASSERT_TRUE(queue.refill());
    ASSERT_TRUE(bgm.update());
    // The factor of 0.5 does not carry over to a new play: the buffer matches a new reference
    // whose volume was left alone.
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    Reference fresh(tune);
    EXPECT_EQ(queue.last(), fresh.next()) << "from the start at the configured 0.6";
}

TEST_F(BgmTest, ShutdownOfAnIdleServiceLogsOnce) {
    init();
    // The number in the log line tells how the shut-down ended: 0 for an idle service here, 8 in
    // the test where a load is still held. Requests are refused once release has followed.
    bgm.shutdown();
    EXPECT_EQ(countLines(host.debugLines, "bgmexit(0)."), 1);
    EXPECT_EQ(countLines(host.debugLines, "bgmexit(2)."), 0);
    bgm.release();
    EXPECT_FALSE(bgm.ready());
    EXPECT_FALSE(bgm.requestPlay(0, true));
}

// The output never comes round (nothing hands buffers back): the restart's wait ends at its bound
// and leaves the service idle, and the next load and play still work.
TEST_F(BgmTest, RestartWaitIsBoundedWhenTheOutputNeverComesRound) {
    init();
    playTune();
    const auto start = std::chrono::steady_clock::now();
    // The output is playing and no refill follows, so the stop is never taken up. The wait can end
    // only at its own bound, which logs the line checked below and sets the output idle by force.
    bgm.stopForRestart();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A generous ceiling, there to catch a wait without end rather than to measure the bound.
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(countLines(host.debugLines, "bgmrst:idle"), 1);
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_FALSE(bgm.resume());
    // Goes through the whole path again, since a service that only looked idle could still refuse
    // a load or lose the play.
    load("other");
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputPlaying);
}

// A restart during a load takes the load first, then stops.
TEST_F(BgmTest, RestartCollectsARunningLoad) {
    init();
    bgm.setPieceOpener(Gate::openPiece, &gate);
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(bgm.requestLoad());
    ASSERT_TRUE(bgm.update());
    // The restart blocks this thread, so another one must open the gate. It waits until the job
    // has entered the opener, which makes sure the restart meets a load that is really running.
    std::thread letGo([&] {
        while (!gate.entered) std::this_thread::yield();
        gate.let();
    });
    bgm.stopForRestart();
    letGo.join();
    // The running load is kept, not thrown away. The missing log line shows that the wait ended by
    // itself, before its bound.
    EXPECT_TRUE(bgm.loaded());
    EXPECT_EQ(bgm.loaderState(), vqBgm::loaderIdle);
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_EQ(countLines(host.debugLines, "bgmrst:idle"), 0);
}

// Shut-down gives up on a load that is still running; release waits for it before the player goes
// (under ASan a job outliving the player would be a use after free).
TEST_F(BgmTest, ReleaseCollectsASlowLoadThatShutdownGaveUpOn) {
    init();
    bgm.setPieceOpener(Gate::openPiece, &gate);
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(bgm.requestLoad());
    ASSERT_TRUE(bgm.update());
    // The gate is still closed, so the job cannot end however long the shut-down waits. It returns
    // with the job inside the opener, which the unset flag confirms.
    bgm.shutdown();
    EXPECT_EQ(countLines(host.debugLines, "bgmexit(8)."), 1) << "five rounds, busy all along";
    EXPECT_FALSE(gate.returned);
    // Release blocks until the job returns, so the gate must be opened from elsewhere. The pause
    // gives release time to be waiting already when that happens.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.let();
    });
    bgm.release();
    EXPECT_TRUE(gate.returned) << "release waited for the job";
    letGo.join();
    EXPECT_FALSE(bgm.ready());
}

// writeSlot: 65 name bytes, the resume byte, the volume as a little-endian float.
TEST_F(BgmTest, WriteSlotGivesItsSeventyBytes) {
    init();
    // The slot is written from the requests alone: no load or update has run, yet name, resume
    // flag and volume are all there.
    ASSERT_TRUE(bgm.requestName("demo"));
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.setVolume(0.5f));
    vqMemoryRecords io;
    ASSERT_TRUE(io.openWrite("prof"));
    ASSERT_TRUE(bgm.writeSlot(io));
    ASSERT_TRUE(io.close());
    std::string expected = "demo";
    // Four letters and 61 zeros fill the 65 name bytes; with one byte and four more that makes 70.
    expected.append(61, '\0');
    expected += '\x01';
    // 0.5f is 0x3F000000, lowest byte first. The length is given because the text starts with zero
    // bytes and would otherwise end up empty.
    expected += std::string("\x00\x00\x00\x3F", 4); // 0.5f
    ASSERT_EQ(io.records["prof"].size(), 70u);
    EXPECT_EQ(io.records["prof"], expected);
}

TEST_F(BgmTest, ReadSlotTakesDamagedFormsSafely) {
    // Writes the bits lowest byte first by shifting, so the records are the same whatever the byte
    // order of the machine.
    const auto f32 = [](float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        std::string b;
        for (int i = 0; i < 4; ++i) b += static_cast<char>(bits >> (8 * i));
        return b;
    };
    const auto name = [](const std::string& text, size_t width) {
        std::string b = text;
        b.resize(width, '\0');
        return b;
    };
    // With shortName the name field is 16 bytes wide and a record 21 bytes long, otherwise 65 and
    // 70. Names are cut to 15 characters, any nonzero resume byte counts as set, a volume that is
    // not finite becomes 1.0 and a negative one 0. A record that ends early fails and leaves no
    // name, no resume and volume 1.0, even if its name was whole.
    struct Case {
        const char* what;
        std::string record;
        bool shortName;
        bool ok;
        const char* name;
        bool resume;
        float volume;
    } cases[] = {
        {"whole", name("demo", 65) + '\x01' + f32(0.25f), false, true, "demo", true, 0.25f},
        {"older tag", name("tune", 16) + '\x00' + f32(1.0f), true, true, "tune", false, 1.0f},
        {"older tag, no terminator", "ABCDEFGHIJKLMNOP" + std::string(1, '\x02') + f32(0.5f), true, true,
         "ABCDEFGHIJKLMNO", true, 0.5f},
        {"long name", name("abcdefghijklmnopqrstuvwxyz", 65) + '\x01' + f32(0.5f), false, true,
         "abcdefghijklmno", true, 0.5f},
        {"bytes after a terminator", name(std::string("ab\0cd", 5), 65) + '\x00' + f32(0.5f), false, true,
         "ab", false, 0.5f},
        {"not a number", name("demo", 65) + '\x01' + f32(std::numeric_limits<float>::quiet_NaN()), false,
         true, "demo", true, 1.0f},
        {"infinite", name("demo", 65) + '\x01' + f32(std::numeric_limits<float>::infinity()), false, true,
         "demo", true, 1.0f},
        {"negative", name("demo", 65) + '\x01' + f32(-0.5f), false, true, "demo", true, 0.0f},
        {"cut in the volume", name("demo", 65) + '\x01' + std::string("\x00\x00", 2), false, false, "", false,
         1.0f},
        {"older tag read as whole", name("tune", 16) + '\x00' + f32(1.0f), false, false, "", false, 1.0f},
        {"empty", "", false, false, "", false, 1.0f},
    };
    for (const Case& c : cases) {
        // A new service for each case, so that nothing read from an earlier record can pass for a
        // default.
        ScriptedQueue own;
        vqBgm music;
        music.setQueue(&own);
        ASSERT_TRUE(music.init(catalog));
        vqMemoryRecords io;
        io.records["prof"] = c.record;
        ASSERT_TRUE(io.openRead("prof"));
        EXPECT_EQ(music.readSlot(io, c.shortName), c.ok) << c.what;
        EXPECT_STREQ(music.requestedName(), c.name) << c.what;
        EXPECT_EQ(music.resume(), c.resume) << c.what;
        EXPECT_EQ(music.volumeRequest(), c.volume) << c.what;
        // Reading a slot only notes the wishes; the piece itself waits for a load request and
        // updates.
        EXPECT_FALSE(music.loaded());
        EXPECT_EQ(music.isLoadPending(), c.ok) << c.what << ": a saved name is a pending load";
    }
}

} // namespace
