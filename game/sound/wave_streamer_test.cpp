// The streaming thread over a queue that hands its buffers back one at a time.
#include "game/sound/wave_streamer.h"

#include "engine/data/log.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace soundtest;

// Fills every buffer with its call number, or refuses every third call.
struct Counter {
    std::atomic<int> calls{0};
    bool refuseThird = false;
    static bool fill(void* owner, void* buffer, uint32_t& written, uint32_t length) {
        auto& self = *static_cast<Counter*>(owner);
        const int n = ++self.calls;
        if (self.refuseThird && n % 3 == 0) return false;
        auto* s = static_cast<int16_t*>(buffer);
        for (uint32_t i = 0; i < length / 2; ++i) s[i] = static_cast<int16_t>(n);
        written = length;
        return true;
    }
};

bool allEqual(const Samples& s, int16_t v) {
    return std::all_of(s.begin(), s.end(), [&](int16_t x) { return x == v; });
}

TEST(WaveStreamer, TwoSilentBuffersThenEachReturnedOneRefilled) {
    znTestHost host;
    ScriptedQueue queue;
    Counter counter;
    vqWaveOut out(&queue);
    ASSERT_TRUE(out.open(44100, 2, 16, Counter::fill, &counter));
    EXPECT_FALSE(out.open(44100, 2, 16, Counter::fill, &counter)) << "already open";
    ASSERT_EQ(queue.written.count(), 2u);
    for (const Samples& b : queue.written.buffers()) {
        EXPECT_EQ(b.size(), 4096u * 2);
        EXPECT_TRUE(isSilent(b));
    }
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(queue.refill());
        EXPECT_TRUE(allEqual(queue.last(), static_cast<int16_t>(i))) << "refill " << i;
    }
    out.sync(); // the last refill counts itself after its write
    EXPECT_EQ(out.refills(), 3u);
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.close()) << "not open";
}

TEST(WaveStreamer, PauseSendsSilenceWithoutAskingAndRefusalsAreSilenceToo) {
    znTestHost host;
    ScriptedQueue queue;
    Counter counter;
    counter.refuseThird = true;
    vqWaveOut out(&queue);
    ASSERT_TRUE(out.open(44100, 1, 16, Counter::fill, &counter));
    ASSERT_TRUE(queue.refill());
    out.setPaused(true);
    ASSERT_TRUE(queue.refill());
    ASSERT_TRUE(queue.refill());
    EXPECT_EQ(counter.calls.load(), 1) << "the position stands still while paused";
    out.setPaused(false);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.refill());
    const std::vector<Samples> b = queue.written.buffers();
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[2].size(), 4096u) << "mono";
    EXPECT_TRUE(allEqual(b[2], 1));
    EXPECT_TRUE(isSilent(b[3]) && isSilent(b[4]));
    EXPECT_TRUE(allEqual(b[5], 2));
    EXPECT_TRUE(isSilent(b[6])) << "the third call refused";
    EXPECT_TRUE(allEqual(b[7], 4));
    EXPECT_TRUE(out.close());
}

TEST(WaveStreamer, CloseCountsBuffersReturnedAfterTheStopAndJoins) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    ScriptedQueue queue;
    Counter counter;
    {
        vqWaveOut out(&queue);
        ASSERT_TRUE(out.open(44100, 2, 16, Counter::fill, &counter));
        ASSERT_TRUE(out.close());
        // Reopened after a close, and closed by its destructor.
        ASSERT_TRUE(out.open(44100, 2, 16, Counter::fill, &counter));
    }
    EXPECT_EQ(counter.calls.load(), 0) << "returned buffers are only counted";
    bool sawCount = false, sawEnd = false;
    for (const std::string& line : host.debugLines) {
        sawCount = sawCount || line.find("wvmp-r[0050] 2") != std::string::npos;
        sawEnd = sawEnd || line.find("wvmp-r[close]") != std::string::npos;
    }
    EXPECT_TRUE(sawCount);
    EXPECT_TRUE(sawEnd);
}

// A buffer the queue refuses is kept and written again, with the sound it holds, before the next
// returned one is refilled; with both refused, the thread's second tick writes them. The music
// never stops for good.
TEST(WaveStreamer, ARefusedWriteIsTriedAgainAndTheMusicGoesOn) {
    znTestHost host;
    ASSERT_TRUE(logOpen());
    ScriptedQueue queue;
    Counter counter;
    vqWaveOut out(&queue);
    ASSERT_TRUE(out.open(44100, 2, 16, Counter::fill, &counter));
    ASSERT_EQ(queue.written.count(), 2u);
    queue.refuseWrites(1);
    ASSERT_TRUE(queue.refillRefused()) << "refill 1 refused";
    EXPECT_EQ(queue.queuedCount(), 1u);
    ASSERT_TRUE(queue.refill());
    ASSERT_TRUE(queue.written.waitFor(4));
    // Both refused (the second returned buffer after the first one's new try): nothing comes
    // back, and the tick sends them.
    queue.refuseWrites(3);
    ASSERT_TRUE(queue.refillRefused()) << "refill 3";
    ASSERT_TRUE(queue.refillRefused(2)) << "refill 3 again, refill 4";
    EXPECT_EQ(queue.queuedCount(), 0u);
    ASSERT_TRUE(queue.written.waitFor(6)) << "sent again without a buffer coming back";
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(queue.refill());
    out.sync();
    EXPECT_EQ(queue.queuedCount(), 2u) << "both buffers go round again";
    const std::vector<Samples> b = queue.written.buffers();
    ASSERT_EQ(b.size(), 10u);
    // Silence twice, then every refill's sound once, in its order.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(isSilent(b[size_t(i)])) << i;
    for (int i = 2; i < 10; ++i) EXPECT_TRUE(allEqual(b[size_t(i)], static_cast<int16_t>(i - 1))) << i;
    EXPECT_EQ(out.refills(), 8u);
    EXPECT_TRUE(out.close());
    int32_t refusals = 0;
    for (const std::string& line : host.debugLines) refusals += line.find("wvmp-r[wrt]") != std::string::npos;
    EXPECT_EQ(refusals, 3) << "once for each refused buffer";
}

TEST(WaveStreamer, RefusedFormatsAndQueues) {
    znTestHost host;
    ScriptedQueue queue;
    Counter counter;
    vqWaveOut out(&queue);
    EXPECT_FALSE(out.open(48000, 2, 16, Counter::fill, &counter));
    EXPECT_FALSE(out.open(44100, 3, 16, Counter::fill, &counter));
    EXPECT_FALSE(out.open(44100, 2, 16, nullptr, &counter));
    queue.refuseOpen = true;
    EXPECT_FALSE(out.open(44100, 2, 16, Counter::fill, &counter)) << "the thread ends and is joined";
    EXPECT_FALSE(out.isOpen());
    queue.refuseOpen = false;
    ASSERT_TRUE(out.open(44100, 2, 8, Counter::fill, &counter));
    const std::vector<Samples> b = queue.written.buffers();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].size(), 4096u) << "8-bit stereo: 8192 bytes";
    EXPECT_TRUE(allEqual(b[0], static_cast<int16_t>(0x8080))) << "8-bit silence is 128";
}

} // namespace
