// The bank's marks heard through SDL's disk driver, with the real sound units: what the device
// plays is written to a file. Waits count device callbacks, never time.
#include "game/sound/se_bank.h"

#include "engine/data/error.h"
#include "engine/platform/audio_device.h"
#include "game/sound/test_sound.h"
#include "music/noise.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace soundtest;

// Polls about once a millisecond and gives up after 20000 polls, so false means the device has
// stalled. The target is counted from the moment of the call.
bool waitCallbacks(uint64_t count) {
    const uint64_t target = audioDeviceCallbacks() + count;
    for (int i = 0; i < 20000 && audioDeviceCallbacks() < target; ++i) SDL_Delay(1);
    return audioDeviceCallbacks() >= target;
}

// Returns an index in single sample values, not stereo frames, or -1 when the needle does not
// occur as one exact run. `from` must not exceed the size of hay.
long find(const Samples& hay, const Samples& needle, size_t from = 0) {
    const auto at =
        std::search(hay.begin() + static_cast<long>(from), hay.end(), needle.begin(), needle.end());
    return at == hay.end() ? -1 : static_cast<long>(at - hay.begin());
}

// An empty tail counts as silent, so a test must show by other means that the device wrote
// something.
bool silentFrom(const Samples& s, size_t from) {
    return std::all_of(s.begin() + static_cast<long>(from), s.end(), [](int16_t v) { return v == 0; });
}

// A tenth of a second of a 441 Hz rectangle and a fifth of a second of a falling sine.
zmw::NoiseDesign blip(int32_t samples, int type, double hz) {
    zmw::NoiseDesign d;
    d.samples = samples;
    zmw::NoiseUnit u;
    u.envelope = {{0, 80}};
    u.main = zmw::NoiseWave{type, false, hz, 80, 0};
    d.units = {u};
    return d;
}

class SeDiskTest : public ::testing::Test {
protected:
    // The variables must be in place before se.init() opens the device. A delay of 0 keeps the
    // driver from pacing its writes, so elapsed time says nothing about how much has been played.
    SeDiskTest()
        : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", host.path("out.raw").c_str()),
          delay_("SDL_DISKAUDIODELAY", "0") {}
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        ok = bytesOf(zmw::writeNoise(blip(4410, 3, 441)));
        loop = bytesOf(zmw::writeNoise(blip(8820, 1, 300)));
        ASSERT_TRUE(makeCatalog(catalog, {{"system/se.ini", "csv_mode = keyed\ndlg_ok = zmn\nstream = zmn\n"},
                                          {"se/dlg_ok.zmnoise", ok},
                                          {"se/stream.zmnoise", loop}}));
        ASSERT_TRUE(se.init());
        // With another driver there would be no out.raw to read back.
        ASSERT_STREQ(audioDeviceDriver(), "disk");
        ASSERT_TRUE(se.readList(catalog));
        int32_t total = 0, done = 0;
        ASSERT_TRUE(se.loadStep(total, done));
        ASSERT_EQ(done, total);
    }
    // The library's render of a design, as the bank plays it.
    static Samples rendered(const std::string& design) {
        // The built block belongs to the caller: its bytes / 2 values are copied out before it is
        // freed.
        znmeloNoise noise;
        EXPECT_TRUE(noise.init());
        znStream s;
        s.openMemory(design.data(), static_cast<int32_t>(design.size()));
        void* block = nullptr;
        int32_t bytes = 0;
        EXPECT_TRUE(noise.build(&s, &block, &bytes));
        Samples out(static_cast<const int16_t*>(block), static_cast<const int16_t*>(block) + bytes / 2);
        std::free(block);
        return out;
    }
    // Ends the bank's use, so a test calls it once, after its last update and wait.
    Samples capture() {
        se.release(); // the device closes: the file is complete
        const std::string bytes = host.readFile("out.raw");
        Samples s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }

    // Declared before the variables below because their values are built from host.path(), and
    // members are initialized in declaration order.
    znTestHost host;

private:
    znScopedEnv driver_, file_, delay_;

protected:
    std::string ok, loop;
    znCatalog catalog;
    vqSe se;
};

TEST_F(SeDiskTest, AMarkedSlotPlaysOnceFromTheNextUpdate) {
    const Samples sound = rendered(ok);
    ASSERT_TRUE(se.playIndex(30));
    // The second mark of the same slot must not give a second playing.
    ASSERT_TRUE(se.playIndex(30));
    // These callbacks pass with the slot marked but no update run, so they must stay silent.
    ASSERT_TRUE(waitCallbacks(3));
    const uint64_t before = audioDeviceCallbacks();
    se.update();
    ASSERT_TRUE(waitCallbacks(8));
    const Samples out = capture();
    const long at = find(out, sound);
    ASSERT_GE(at, 0);
    // Turns callbacks into sample values, two per frame, with one callback of slack: at 1024
    // frames and before = 4, the sound may not start below 3 * 1024 * 2 = 6144.
    EXPECT_GE(at, static_cast<long>((before - 1) * audioDeviceFrames * 2)) << "not before the update";
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + at, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(silentFrom(out, static_cast<size_t>(at) + sound.size())) << "once";
}

// A loop starts at the sound's beginning, repeats it whole, and a stop ends it flushed.
TEST_F(SeDiskTest, ALoopStartsAtItsBeginningAndStopsFlushed) {
    const Samples sound = rendered(loop);
    ASSERT_TRUE(se.loop("stream"));
    se.update();
    // Size / 2 is frames. For 8820 stereo frames and 1024 per callback this is 26460 / 1024 = 25,
    // plus 4: 29 callbacks, or 29696 frames, which covers three passes and the rounding.
    ASSERT_TRUE(waitCallbacks(3 * sound.size() / 2 / audioDeviceFrames + 4));
    ASSERT_TRUE(se.stopLoop("stream"));
    se.update();
    ASSERT_TRUE(waitCallbacks(4));
    const Samples out = capture();
    const long at = find(out, sound);
    ASSERT_GE(at, 0);
    // Walks on to the first value that differs from the repeated sound. The stop may fall inside a
    // pass, so only a minimum length is checked.
    size_t i = static_cast<size_t>(at);
    while (i < out.size() && out[i] == sound[(i - at) % sound.size()]) ++i;
    EXPECT_GE(i - at, 3 * sound.size()) << "three passes at least";
    EXPECT_TRUE(silentFrom(out, i)) << "nothing of the loop after its stop";
}

TEST_F(SeDiskTest, MuteStartsNothing) {
    se.mute = true;
    ASSERT_TRUE(se.play("dlg_ok"));
    ASSERT_TRUE(se.loop("stream"));
    se.update();
    ASSERT_TRUE(waitCallbacks(8));
    const Samples out = capture();
    // Guards the silence check below, which an empty file would pass too.
    EXPECT_GT(out.size(), 8u * audioDeviceFrames);
    EXPECT_TRUE(silentFrom(out, 0));
}

} // namespace
