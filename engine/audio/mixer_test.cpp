// The mixer rendered straight into a buffer, without a device.
#include "engine/audio/mixer.h"

#include "engine/audio/sound_bank.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test renders through the fixture's mixer and compares exact samples. Voices made with
// voice() are owned by the list and deleted in TearDown, which runs before the fixture's members
// are destroyed, so the mixer is still there for them to unlink from.
class MixerTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (znMixVoice* v : voices) delete v;
    }
    znMixVoice* voice(int32_t channels, int32_t rate, float maxRatio = 2.0f) {
        znMixVoice* v = mixer.createVoice(channels, rate, maxRatio);
        // Refused voices are not recorded, and the null goes back to the test.
        if (v) voices.push_back(v);
        return v;
    }
    // Left channel of `frames` rendered frames.
    std::vector<int> left(int32_t frames) {
        // Filled with a value the tests never expect, so a sample that render failed to write
        // would show up, silence included.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
        mixer.render(out.data(), frames);
        lastRight.clear();
        std::vector<int> l;
        for (int32_t i = 0; i < frames; ++i) {
            l.push_back(out[2 * i]);
            lastRight.push_back(out[2 * i + 1]);
        }
        return l;
    }

    // Declared ahead of the mixer, so it is built before it and destroyed after it.
    znTestHost host;
    znMixer mixer;
    std::vector<znMixVoice*> voices;
    std::vector<int> lastRight;
};

using V = std::vector<int>;

TEST_F(MixerTest, OnceThenSilence) {
    const int16_t s[] = {100, 200, 300};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 3, 0));
    ASSERT_TRUE(v->start());
    EXPECT_EQ(left(5), (V{100, 200, 300, 0, 0}));
    EXPECT_EQ(lastRight, (V{100, 200, 300, 0, 0})); // mono goes to both sides
    // The fourth output frame found the position at the end and dropped the buffer. After only
    // three frames the voice would still report it as held.
    EXPECT_FALSE(v->isPlaying());
    EXPECT_FALSE(v->hasBuffer());
    EXPECT_EQ(left(2), (V{0, 0}));
}

TEST_F(MixerTest, NothingBeforeStart) {
    const int16_t s[] = {100, 200};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 2, 0));
    EXPECT_EQ(left(2), (V{0, 0}));
    v->start();
    EXPECT_EQ(left(2), (V{100, 200}));
}

TEST_F(MixerTest, EndlessLoop) {
    const int16_t s[] = {1, 2, 3};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 3, mixLoopEndless));
    v->start();
    EXPECT_EQ(left(8), (V{1, 2, 3, 1, 2, 3, 1, 2}));
    std::vector<int16_t> many(2 * 3000);
    mixer.render(many.data(), 3000); // still going after many passes
    // 3008 frames have gone by, and 3008 modulo 3 is 2, so the next sample is the third one.
    EXPECT_EQ(left(3), (V{3, 1, 2}));
    EXPECT_TRUE(v->isPlaying());
}

TEST_F(MixerTest, FiniteLoopCount) {
    const int16_t s[] = {1, 2};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 2, 2)); // two extra passes
    v->start();
    // The first pass is not counted: the count goes 2, 1, 0 over the two wraps, and the seventh
    // frame finds 0 left and ends the buffer.
    EXPECT_EQ(left(8), (V{1, 2, 1, 2, 1, 2, 0, 0}));
}

TEST_F(MixerTest, StereoKeepsSides) {
    const int16_t s[] = {10, -10, 20, -20};
    znMixVoice* v = voice(2, 44100);
    ASSERT_TRUE(v->submit(s, 2, 0));
    v->start();
    EXPECT_EQ(left(3), (V{10, 20, 0}));
    EXPECT_EQ(lastRight, (V{-10, -20, 0}));
}

TEST_F(MixerTest, StopHoldsPlaceFlushDrops) {
    const int16_t s[] = {1, 2, 3, 4};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 4, mixLoopEndless));
    v->start();
    EXPECT_EQ(left(2), (V{1, 2}));
    v->stop();
    EXPECT_EQ(left(2), (V{0, 0}));
    v->start(); // a stop alone keeps the position
    EXPECT_EQ(left(2), (V{3, 4}));
    v->stop();
    v->flush();
    EXPECT_FALSE(v->hasBuffer());
    v->start();
    EXPECT_EQ(left(2), (V{0, 0}));
    ASSERT_TRUE(v->submit(s, 4, 0)); // after a flush the next buffer starts from its beginning
    // The voice was started again while empty, so the new buffer sounds as soon as it is
    // submitted.
    EXPECT_EQ(left(2), (V{1, 2}));
}

TEST_F(MixerTest, SecondBufferRefusedUntilFlushed) {
    const int16_t s[] = {1, 2};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 2, 0));
    EXPECT_FALSE(v->submit(s, 2, 0));
    // These three fail on their arguments alone, before the held buffer is looked at; 256 is one
    // past mixLoopEndless.
    EXPECT_FALSE(v->submit(nullptr, 2, 0));
    EXPECT_FALSE(v->submit(s, 0, 0));
    EXPECT_FALSE(v->submit(s, 2, 256));
}

TEST_F(MixerTest, LoopExitFinishesItsPass) {
    const int16_t s[] = {1, 2, 3, 4};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->submit(s, 4, mixLoopEndless));
    v->start();
    EXPECT_EQ(left(6), (V{1, 2, 3, 4, 1, 2}));
    v->exitLoop();
    // Two frames of the second pass were already played, so only 3 and 4 remain before silence.
    EXPECT_EQ(left(5), (V{3, 4, 0, 0, 0}));
    EXPECT_FALSE(v->hasBuffer());
}

TEST_F(MixerTest, Volume) {
    const int16_t s[] = {1000, -1000, 20000};
    znMixVoice* v = voice(1, 44100);
    ASSERT_TRUE(v->setVolume(0.5f));
    ASSERT_TRUE(v->submit(s, 3, 0));
    v->start();
    // Volume 0.5 is a gain of 32768, and 20000 * 32768 >> 16 is 10000.
    EXPECT_EQ(left(3), (V{500, -500, 10000}));
    v->flush();
    v->setVolume(0);
    // The flush made room for this buffer, and the voice is still started, so the zeros come from
    // the volume and not from a halted voice.
    v->submit(s, 3, 0);
    EXPECT_EQ(left(3), (V{0, 0, 0}));
    v->setVolume(1e9f);
    // An excessive volume is limited rather than refused, and volume() reports the limited value.
    EXPECT_EQ(v->volume(), mixMaxVolume);
}

TEST_F(MixerTest, Resample22050To44100) {
    const int16_t s[] = {0, 1000, 2000, 3000};
    znMixVoice* v = voice(1, 22050);
    ASSERT_TRUE(v->submit(s, 4, 0));
    v->start();
    // Two output frames per source frame, the second halfway between its neighbours.
    EXPECT_EQ(left(10), (V{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));

    // Stereo: each side between its own neighbours.
    const int16_t st[] = {0, 0, 1000, -1000, 2000, -2000};
    // The first voice ran out within its ten frames, so it adds nothing to the sums checked below.
    znMixVoice* w = voice(2, 22050);
    ASSERT_TRUE(w->submit(st, 3, 0));
    w->start();
    // The last source frame has no neighbour after it and is held, which gives 2000 twice before
    // the end.
    EXPECT_EQ(left(7), (V{0, 500, 1000, 1500, 2000, 2000, 0}));
    EXPECT_EQ(lastRight, (V{0, -500, -1000, -1500, -2000, -2000, 0}));
}

TEST_F(MixerTest, ResampledLoopBlendsIntoItsStart) {
    const int16_t s[] = {0, 1000};
    znMixVoice* v = voice(1, 22050);
    ASSERT_TRUE(v->submit(s, 2, mixLoopEndless));
    v->start();
    // At position 1.5 the neighbour of the last frame is the first one, so 1000 blends halfway to
    // 0 and gives 500. Without a loop it would stay at 1000.
    EXPECT_EQ(left(6), (V{0, 500, 1000, 500, 0, 500}));
}

TEST_F(MixerTest, FrequencyRatioLimitedToTwo) {
    const int16_t s[] = {0, 1, 2, 3, 4, 5, 6, 7};
    znMixVoice* v = voice(1, 44100);
    // The call succeeds although 4 exceeds the voice's maximum of 2. The ratio used is 2, so every
    // second source frame is heard and position 8 ends the buffer.
    ASSERT_TRUE(v->setFrequencyRatio(4.0f));
    ASSERT_TRUE(v->submit(s, 8, 0));
    v->start();
    EXPECT_EQ(left(5), (V{0, 2, 4, 6, 0}));
}

TEST_F(MixerTest, LoudSumsClamp) {
    const int16_t hi[] = {30000, -30000, 100};
    znMixVoice* a = voice(1, 44100);
    znMixVoice* b = voice(1, 44100);
    a->submit(hi, 3, 0);
    b->submit(hi, 3, 0);
    a->start();
    b->start();
    // The sums are 60000, -60000 and 200. Only the totals are clamped, so the quiet third frame
    // comes through unchanged.
    EXPECT_EQ(left(3), (V{32767, -32768, 200}));
}

TEST_F(MixerTest, VoiceRefusals) {
    // Each call breaks one limit: channels on both sides of 1 and 2, rates just outside 1000 to
    // 200000, and a ratio below 1/1024.
    EXPECT_EQ(mixer.createVoice(0, 44100, 2.0f), nullptr);
    EXPECT_EQ(mixer.createVoice(3, 44100, 2.0f), nullptr);
    EXPECT_EQ(mixer.createVoice(1, 999, 2.0f), nullptr);
    EXPECT_EQ(mixer.createVoice(1, 200001, 2.0f), nullptr);
    EXPECT_EQ(mixer.createVoice(1, 44100, 0.0f), nullptr);
}

TEST_F(MixerTest, VoicesLeaveTheMixer) {
    znMixVoice* a = voice(1, 44100);
    voice(2, 22050);
    EXPECT_EQ(mixer.voiceCount(), 2);
    // Taken off the list first, or TearDown would delete the same voice again.
    voices.erase(voices.begin());
    delete a;
    EXPECT_EQ(mixer.voiceCount(), 1);
}

TEST(MixerLifetime, VoiceOutlivesMixer) {
    znMixer* mixer = new znMixer;
    znMixVoice* v = mixer->createVoice(1, 44100, 2.0f);
    ASSERT_NE(v, nullptr);
    // The mixer's destructor clears the voice's link to it, so the voice's own destructor has
    // nothing to unlink.
    delete mixer;
    delete v; // must not touch the mixer that is gone
}

// The unit over the mixer: every play restarts from the start, once or looping.
TEST_F(MixerTest, UnitPlayRestartsFromTheStart) {
    const int16_t s[] = {1, 2, 3, 4};
    znAudioUnit unit;
    ASSERT_TRUE(unit.create(&mixer, 1, 44100, s, 4));
    ASSERT_TRUE(unit.play(false));
    EXPECT_EQ(unit.voice()->loopsLeft(), 0);
    EXPECT_EQ(left(2), (V{1, 2}));
    ASSERT_TRUE(unit.play(false));
    // The second play comes two frames into the first, yet all four samples are heard again from
    // 1, then silence.
    EXPECT_EQ(left(6), (V{1, 2, 3, 4, 0, 0}));
    ASSERT_TRUE(unit.play(true));
    EXPECT_EQ(unit.voice()->loopsLeft(), mixLoopEndless);
    EXPECT_EQ(left(6), (V{1, 2, 3, 4, 1, 2}));
    unit.voice()->stop();
    unit.voice()->flush();
    EXPECT_EQ(left(2), (V{0, 0}));
}

TEST_F(MixerTest, UnitCreateRefusals) {
    const int16_t s[] = {1, 2};
    znAudioUnit unit;
    EXPECT_FALSE(unit.play(false)); // nothing made
    EXPECT_FALSE(unit.create(nullptr, 1, 44100, s, 2));
    EXPECT_EQ(unit.store(), nullptr);
    EXPECT_FALSE(unit.create(&mixer, 1, 0, s, 2)); // no voice at rate 0
    EXPECT_EQ(unit.store(), nullptr);
    // Neither refused create left a voice linked in the mixer.
    EXPECT_EQ(mixer.voiceCount(), 0);
    ASSERT_TRUE(unit.create(&mixer, 1, 44100, s, 2));
    EXPECT_FALSE(unit.create(&mixer, 1, 44100, s, 2)); // already made
    EXPECT_TRUE(unit.setName("dlg_ok"));
    EXPECT_STREQ(unit.name(), "dlg_ok");
}

} // namespace
