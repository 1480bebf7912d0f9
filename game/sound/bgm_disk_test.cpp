// The music path heard through SDL's disk driver: what the device plays is written to a file, as
// fast as the streamer keeps up. The queue keeps a copy of each buffer written, so a test knows
// which refill carried what; the capture must hold those buffers in order, with only the silence
// of the device waiting for the streamer between them. Waits count refills, never time.
#include "game/sound/bgm.h"

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/platform/audio_device.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace soundtest;

// How many frames of `played` the capture holds in order, with only silent frames between them;
// -1 when it holds a frame that belongs nowhere. Matching early is never worse than skipping a
// silent frame, so the greedy walk is exact.
long gapMatch(const Samples& capture, const Samples& played) {
    size_t p = 0;
    for (size_t c = 0; c + 1 < capture.size(); c += 2) {
        if (p + 1 < played.size() && capture[c] == played[p] && capture[c + 1] == played[p + 1])
            p += 2;
        else if (capture[c] != 0 || capture[c + 1] != 0)
            return -1;
    }
    return static_cast<long>(p / 2);
}

size_t firstSound(const std::vector<Samples>& buffers, size_t from = 0) {
    for (size_t i = from; i < buffers.size(); ++i)
        if (!isSilent(buffers[i])) return i;
    return buffers.size();
}

class BgmDiskTest : public ::testing::Test {
protected:
    BgmDiskTest()
        : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", host.path("out.raw").c_str()),
          delay_("SDL_DISKAUDIODELAY", "0") {}
    void SetUp() override {
        ASSERT_TRUE(logOpen());
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(makeCatalog(catalog, {{"system/bgm.ini", bgmIni}, {"bgm/tune.zmmop", tune}}));
        bgm.setQueue(&queue);
        ASSERT_TRUE(bgm.init(catalog));
        ASSERT_STREQ(audioDeviceDriver(), "disk");
    }
    void play(float fadeIn = 0) {
        ASSERT_TRUE(bgm.requestName("tune"));
        ASSERT_TRUE(bgm.requestLoad());
        pumpWhileLoading(bgm);
        ASSERT_TRUE(bgm.loaded());
        ASSERT_TRUE(bgm.requestPlay(fadeIn, true));
        ASSERT_TRUE(bgm.update());
    }
    // Makes a request between two counts of buffers written: a refill that began before the
    // request wrote a buffer below `after` + 1; one that began after it, at `before` or later.
    struct Span {
        size_t before, after;
        bool holds(size_t index) const { return index >= before && index <= after + 1; }
    };
    template <typename Request> Span request(Request r) {
        Span s;
        s.before = queue.written.count();
        r();
        s.after = queue.written.count();
        return s;
    }
    // Waits for `more` refills; the count of buffers written before them.
    size_t waitMore(size_t more) {
        const size_t now = queue.written.count();
        EXPECT_TRUE(queue.written.waitFor(now + more));
        return now;
    }
    // Releases the service (the device closes, the capture is complete) and checks that the
    // device played every buffer written but the last two, which the close returned.
    std::vector<Samples> finish() {
        bgm.release();
        const std::vector<Samples> written = queue.written.buffers();
        Samples played;
        for (const Samples& b : written) played.insert(played.end(), b.begin(), b.end());
        const std::string bytes = host.readFile("out.raw");
        Samples capture(bytes.size() / 2);
        std::memcpy(capture.data(), bytes.data(), capture.size() * 2);
        const long matched = gapMatch(capture, played);
        EXPECT_GE(matched, static_cast<long>(played.size() / 2) - 2 * bufferFrames)
            << "capture " << capture.size() << " samples, written " << played.size();
        return written;
    }

    znTestHost host;

private:
    znScopedEnv driver_, file_, delay_;

protected:
    const std::string tune = testTuneBytes();
    RecordingDeviceQueue queue;
    znCatalog catalog;
    vqBgm bgm;
};

TEST_F(BgmDiskTest, ALoopedPieceEqualsTheLibrarysRender) {
    play();
    waitMore(16);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    ASSERT_GE(start, 2u) << "the two first buffers are silence";
    ASSERT_GE(b.size() - start, 12u) << "more than one pass of the one-second tune";
    Reference ref(tune);
    for (size_t i = start; i < b.size(); ++i) ASSERT_EQ(b[i], ref.next()) << "buffer " << i;
}

TEST_F(BgmDiskTest, PauseInsertsWholeBuffersOfSilenceAndTheMusicGoesOn) {
    play();
    waitMore(4);
    bgm.setPaused(true);
    waitMore(3);
    bgm.setPaused(false);
    waitMore(5);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    Reference ref(tune);
    size_t silent = 0, gaps = 0;
    for (size_t i = start; i < b.size(); ++i) {
        if (isSilent(b[i])) {
            ++silent;
            if (!isSilent(b[i - 1])) ++gaps;
            continue;
        }
        ASSERT_EQ(b[i], ref.next()) << "buffer " << i << " goes on where the music stood";
    }
    EXPECT_GE(silent, 2u);
    EXPECT_EQ(gaps, 1u);
}

TEST_F(BgmDiskTest, AnImmediateStopIsSilentFromTheNextRefill) {
    play();
    waitMore(3);
    const Span k = request([&] { bgm.requestStop(0); });
    waitMore(4);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    Reference ref(tune);
    for (size_t i = start; i < k.before; ++i) EXPECT_EQ(b[i], ref.next()) << "buffer " << i;
    for (size_t i = k.after + 1; i < b.size(); ++i) EXPECT_TRUE(isSilent(b[i])) << "buffer " << i;
}

// A fade of 2 s, then a stop at once before it ran down.
TEST_F(BgmDiskTest, AFadeThenAnImmediateStopEndsAtOnce) {
    play();
    waitMore(3);
    const Span k1 = request([&] { bgm.requestStop(2.0f); });
    waitMore(4);
    const Span k2 = request([&] { bgm.requestStop(0); });
    waitMore(3);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    Reference plain(tune), faded(tune);
    size_t d = start;
    while (d < k2.before && b[d] == plain.next()) ++d;
    EXPECT_TRUE(k1.holds(d)) << "the fade starts at the next refill: " << d << " after " << k1.before;
    for (size_t i = start; i < d; ++i) faded.next();
    faded.service().fadeOut(2.0f);
    for (size_t i = d; i < k2.before; ++i) EXPECT_EQ(b[i], faded.next()) << "fading buffer " << i;
    for (size_t i = k2.after + 1; i < b.size(); ++i) EXPECT_TRUE(isSilent(b[i])) << "buffer " << i;
}

TEST_F(BgmDiskTest, AFadeInMatchesTheLibrarys) {
    play(1.0f);
    waitMore(14);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    ASSERT_LT(start, b.size());
    Reference ref(tune, 1.0f);
    for (size_t i = start; i < b.size(); ++i) ASSERT_EQ(b[i], ref.next()) << "buffer " << i;
}

// A fade-out of 0.5 s runs down to silence and the service goes idle by itself.
TEST_F(BgmDiskTest, AFadeOutMatchesTheLibrarysAndEnds) {
    play();
    waitMore(3);
    const Span k = request([&] { bgm.requestStop(0.5f); });
    waitMore(10);
    for (int i = 0; i < 100 && bgm.isBusy(); ++i) {
        waitMore(1);
        bgm.update();
    }
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    Reference plain(tune), faded(tune);
    size_t d = start;
    while (d < b.size() && b[d] == plain.next()) ++d;
    EXPECT_TRUE(k.holds(d)) << d << " after " << k.before;
    for (size_t i = start; i < d; ++i) faded.next();
    faded.service().fadeOut(0.5f);
    size_t i = d;
    for (; i < b.size() && !faded.service().isStopped(); ++i) EXPECT_EQ(b[i], faded.next()) << "buffer " << i;
    EXPECT_LE(i - d, 7u) << "0.5 s is under six buffers";
    for (; i < b.size(); ++i) EXPECT_TRUE(isSilent(b[i])) << "buffer " << i;
}

TEST_F(BgmDiskTest, HalfVolumeAtTheNextRefillAndALaterPlayRestoresIt) {
    play();
    waitMore(3);
    const Span k = request([&] { bgm.setVolume(0.5f); });
    waitMore(3);
    const size_t stop = queue.written.count();
    ASSERT_TRUE(bgm.requestStop(0));
    waitMore(3);
    ASSERT_TRUE(bgm.update());
    EXPECT_FALSE(bgm.isBusy());
    const size_t replay = queue.written.count();
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    waitMore(4);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    Reference plain(tune), quiet(tune);
    size_t d = start;
    while (d < stop && b[d] == plain.next()) ++d;
    EXPECT_TRUE(k.holds(d)) << d << " after " << k.before;
    for (size_t i = start; i < d; ++i) quiet.next();
    quiet.service().setMasterVolume(0.3f);
    for (size_t i = d; i < stop; ++i) EXPECT_EQ(b[i], quiet.next()) << "0.6 x 0.5 from buffer " << i;
    const size_t again = firstSound(b, replay);
    ASSERT_LT(again, b.size());
    Reference fresh(tune);
    for (size_t i = again; i < b.size(); ++i) EXPECT_EQ(b[i], fresh.next()) << "0.6 again, buffer " << i;
}

// The stream refills while idle and takes a pending volume change there, so a volume set while a
// piece loads meets the load's own master volume (the configured one) from two threads: the
// command lock orders them (ThreadSanitizer reports the pair without it; nothing in between may
// order the threads, so the test waits for two refills on the relaxed count). Played afterwards,
// the piece is at the configured volume.
TEST_F(BgmDiskTest, AVolumeSetWhileAPieceLoadsMeetsTheLoadsOwnVolumeUnderTheLock) {
    waitMore(2); // the stream runs, idle
    ASSERT_TRUE(bgm.requestName("tune"));
    ASSERT_TRUE(bgm.requestLoad());
    ASSERT_TRUE(bgm.update());
    ASSERT_EQ(bgm.loaderState(), vqBgm::loaderLoading);
    const size_t seen = queue.unorderedWrites.load(std::memory_order_relaxed);
    ASSERT_TRUE(bgm.setVolume(0.5f));
    for (int i = 0; i < 10000 && queue.unorderedWrites.load(std::memory_order_relaxed) < seen + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(queue.unorderedWrites.load(std::memory_order_relaxed), seen + 2) << "idle refills took the change";
    ASSERT_TRUE(pumpWhileLoading(bgm));
    ASSERT_TRUE(bgm.loaded());
    ASSERT_TRUE(bgm.requestPlay(0, true));
    ASSERT_TRUE(bgm.update());
    waitMore(4);
    const std::vector<Samples> b = finish();
    const size_t start = firstSound(b);
    ASSERT_LT(start, b.size());
    Reference ref(tune);
    for (size_t i = start; i < b.size(); ++i) ASSERT_EQ(b[i], ref.next()) << "0.6, buffer " << i;
}

TEST_F(BgmDiskTest, TheRestartStopsWithAShortFade) {
    play();
    waitMore(3);
    bgm.stopForRestart();
    EXPECT_FALSE(bgm.isBusy());
    EXPECT_EQ(bgm.outputState(), vqBgm::outputIdle);
    EXPECT_EQ(countLines(host.debugLines, "bgmrst:idle"), 0) << "the output came round by itself";
    finish();
}

// The device stops calling back underneath a playing piece: the restart's wait ends at its bound;
// shut-down and release end within theirs, and nothing is freed under the streaming thread.
TEST_F(BgmDiskTest, WithTheDeviceStoppedTheRestartEndsAtItsBound) {
    play();
    waitMore(3);
    audioDeviceSetPaused(true);
    ASSERT_TRUE(queue.waitAllQueued());
    const auto start = std::chrono::steady_clock::now();
    bgm.stopForRestart();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    EXPECT_EQ(countLines(host.debugLines, "bgmrst:idle"), 1);
    EXPECT_FALSE(bgm.isBusy());
    audioDeviceSetPaused(false);
    finish();
}

TEST_F(BgmDiskTest, WithTheDeviceStoppedShutdownAndReleaseEndWithinTheirBounds) {
    play();
    waitMore(3);
    audioDeviceSetPaused(true);
    ASSERT_TRUE(queue.waitAllQueued());
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    bgm.shutdown();
    EXPECT_LT(std::chrono::duration<double>(clock::now() - start).count(), 10.0);
    EXPECT_EQ(countLines(host.debugLines, "bgmexit(8)."), 1) << "the stop is never taken";
    start = clock::now();
    bgm.release();
    EXPECT_LT(std::chrono::duration<double>(clock::now() - start).count(), 10.0);
    EXPECT_EQ(countLines(host.debugLines, "wvmp-r[0070]"), 1);
}

} // namespace
