/*
 * Renders small synthetic tunes through the player and compares single output frames with values
 * worked out by hand. A test builds a one-unit tune, appends events, hands it to load() and reads
 * the result with render(), whose successive calls continue from the current position. The tests
 * keep using one fixture service, so an output format set on it must come before the load() that
 * builds tones for that rate. Expected values follow the player's integer arithmetic, including
 * where it truncates. Many frame numbers rest on 45.9375 samples a clock at tempo 120 and 44100
 * Hz: 480 clocks are 22050 frames and a measure of 1920 clocks is 88200.
 */
#include "music/test_fixture.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

using namespace musictest;

namespace {

using Frames = std::vector<int16_t>;

// Stereo output is interleaved, so frame i has its left sample at 2i and its right one at 2i + 1.
// The index is not checked: i must lie below the number of frames rendered.
int16_t left(const Frames& f, int i) {
    return f[size_t(i) * 2];
}
int16_t right(const Frames& f, int i) {
    return f[size_t(i) * 2 + 1];
}

// ---- timing and exact tones ----

class TempoTest : public Player, public ::testing::WithParamInterface<float> {};

// Checks both edges of a note to the frame. At tempo 120 the note starts at frame 22050 and lasts
// 11025 frames, so 22049 and 33075 are silent while 22050 and 33074 sound. The body is only 100
// frames long and must loop to fill the note.
TEST_P(TempoTest, LoopedDcNoteSoundsExactlyItsLength) {
    const float tempo = GetParam();
    zmw::Tune t = oneUnit(tempo, dcWoice(1000, 100, 1)); // looping body
    t.events.push_back({480, 0, zmw::evNote, 240});
    ASSERT_TRUE(load(t));
    const double spc = samplesPerClock(tempo);
    EXPECT_DOUBLE_EQ(service.samplesPerClock(), spc);
    // The start is rounded up because an event takes effect at the first frame whose clock has
    // reached it, whereas the length is truncated.
    const int start = static_cast<int>(std::ceil(480 * spc));
    const int length = static_cast<int>(240 * spc);
    const Frames f = render(start + length + 100);
    for (int i : {0, start - 1, start + length, start + length + 99}) EXPECT_EQ(left(f, i), 0) << i;
    for (int i : {start, start + 1, start + length / 2, start + length - 1}) {
        EXPECT_EQ(left(f, i), 1000) << i;
        EXPECT_EQ(right(f, i), 1000) << i;
    }
}

// These tempos give 45.9375, 55.125, 61.25 and 39.375 samples a clock, all exact in binary, so the
// double arithmetic in the test and the player's value agree without a tolerance. A tempo without
// that property needs its rounding worked out separately, as for 130 below.
INSTANTIATE_TEST_SUITE_P(BinaryFractionTempos, TempoTest, ::testing::Values(120.0f, 100.0f, 90.0f, 140.0f));

TEST_F(Player, AtTempo130EventsLandWhereTheFloatSamplesPerClockPutsThem) {
    // 44100 x 60 / (130 x 480) = 2205 / 52 samples a clock, held as the float 42.403846740722656, a
    // little above. Clock 52 is reached at the first frame f with trunc(f / 42.4038467...) >= 52:
    // frame 2205 gives 51.9999993, so frame 2206 (the exact quotient would give 2205). The note of 52
    // clocks sounds trunc(52 x 42.4038467...) = trunc(2205.00003) = 2205 frames.
    zmw::Tune t = oneUnit(130, dcWoice(1000, 100, 1));
    t.events.push_back({52, 0, zmw::evNote, 52});
    ASSERT_TRUE(load(t));
    EXPECT_EQ(service.samplesPerClock(), 42.403846740722656f);
    const Frames f = render(4500);
    EXPECT_EQ(left(f, 2205), 0);
    EXPECT_EQ(left(f, 2206), 1000);
    EXPECT_EQ(left(f, 2206 + 2204), 1000);
    EXPECT_EQ(left(f, 2206 + 2205), 0);
}

// With a ramp as the body, a sample's value is its own position, so the output shows directly how
// far the player steps per frame. The furthest position read is about 2000, well inside the
// 4000-frame ramp.
TEST_F(Player, RampPlaysFrameByFrameAndAnOctaveUpTwice) {
    zmw::Tune t = oneUnit(120, rampWoice(4000));
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    Frames f = render(1000);
    for (int i = 0; i < 1000; i += 37) ASSERT_EQ(left(f, i), i);

    // 0x6C00 lies 0xC00 above the base key 0x6000, which is one octave and doubles the step.
    t.events.push_back({0, 0, zmw::evKey, 0x6C00});
    ASSERT_TRUE(load(t));
    f = render(1000);
    for (int i = 0; i < 1000; i += 37) ASSERT_EQ(left(f, i), 2 * i);

    // Half the output rate: every output sample steps two frames.
    t.events.pop_back();
    // The format is changed before load() because prepare() refuses tones built for another rate.
    service.setOutputFormat(2, 22050);
    ASSERT_TRUE(load(t));
    f = render(1000);
    for (int i = 0; i < 1000; i += 37) ASSERT_EQ(left(f, i), 2 * i);
}

// The note lasts 960 clocks, or 44100 frames, so the silence from frame 1000 on comes from the end
// of the body and not from the end of the note.
TEST_F(Player, TonePlaysOnceWithoutLoop) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 1000));
    t.events.push_back({0, 0, zmw::evNote, 960});
    ASSERT_TRUE(load(t));
    const Frames f = render(1200);
    EXPECT_EQ(left(f, 999), 1000);
    EXPECT_EQ(left(f, 1000), 0);
}

// Each level is applied with its own truncating division: 1000 becomes 500, then 375, and the
// right channel 375 x 32 / 64 = 187.5 becomes 187. The loop then covers both pan extremes, where
// one channel is fully off, and the centre, where both keep full level.
TEST_F(Player, VelocityVolumeAndPanVolumeScaleInSteps) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    t.events = {{0, 0, zmw::evVelocity, 64},
                {0, 0, zmw::evVolume, 96},
                {0, 0, zmw::evPanVolume, 32},
                {0, 0, zmw::evNote, 480}};
    ASSERT_TRUE(load(t));
    Frames f = render(10);
    EXPECT_EQ(left(f, 5), 375);  // 1000 x 64 / 128 x 96 / 128
    EXPECT_EQ(right(f, 5), 187); // then x 32 / 64
    for (auto [pan, l, r] : {std::tuple{0, 1000, 0}, std::tuple{128, 0, 1000}, std::tuple{64, 1000, 1000}}) {
        t.events = {{0, 0, zmw::evVelocity, 128},
                    {0, 0, zmw::evVolume, 128},
                    {0, 0, zmw::evPanVolume, pan},
                    {0, 0, zmw::evNote, 480}};
        ASSERT_TRUE(load(t));
        f = render(10);
        EXPECT_EQ(left(f, 5), l) << pan;
        EXPECT_EQ(right(f, 5), r) << pan;
    }
}

// ---- the mix of one tone

// The mix of one frame as written out: sample x velocity / 128 x volume / 128 x pan / 64 x envelope
// / 128, then, with a smoothed end and a life below the smoothing length (44100 / 250 = 176),
// x life / 176; every division truncates toward zero. The output is limited to -32767..32767.
int64_t mixedFrame(int64_t sample, int64_t velocity, int64_t volume, int64_t pan, int64_t envelope,
                   int64_t life, bool smooth) {
    // Dividing after each factor is part of the expected result. For sample -3 with velocity and
    // volume 2047, -6141 / 128 gives -47 and -96209 / 128 gives -751, while a single division at
    // the end would give -767.
    int64_t e = sample * velocity / 128 * volume / 128 * pan / 64;
    e = e * envelope / 128;
    // For the 551-frame notes below, frame 376 is the first with a life under 176 and is scaled by
    // 175 / 176; the last sounding frame, 550, has life 1.
    if (smooth && life < 176) e = life * e / 176;
    // The limit comes last, after smoothing, and is symmetric: sample -32768 at unity levels comes
    // out as -32767.
    return std::clamp<int64_t>(e, -32767, 32767);
}

// Pan volumes (left, right) of a pan-volume event: below 64 the right one, else the left one.
std::pair<int32_t, int32_t> panOf(int32_t value) {
    // Both formulas give 64 and 64 at the centre. A value outside 0..128 is not clamped: -1 yields
    // a right volume of -1, so sample -1000 at unity levels turns into 1000 / 64 = 15 on that
    // side.
    return value < 64 ? std::pair{64, value} : std::pair{128 - value, 64};
}

// Runs every level combination with and without the smoothed end and compares all 600 frames on
// both channels with mixedFrame(). That covers the sounding note, its fading tail and the silence
// after it.
TEST_F(Player, LevelsAroundTheFastPathMixAsWrittenOut) {
    // The fast path takes velocity and volume 0..2048 and pan volumes 0..128; 4096 bounds the plain
    // 64-bit path, beyond it every step saturates. Levels on both sides of each bound, with
    // samples of both signs whose divisions leave remainders.
    const struct {
        int16_t sample;
        int32_t velocity, volume, panValue;
    } cases[] = {
        {127, 2048, 2048, 64}, {-127, 2048, 2048, 64}, {-3, 2047, 2047, 64},   {3, 2047, 2047, 64},
        {-3, 2049, 2049, 64},  {3, 2049, 2048, 64},    {-5, 4096, 4096, 64},   {-5, 4097, 4097, 64},
        {5, 4097, 4096, 64},   {-77, 0, 2048, 64},     {30000, -1, 128, 64},   {-30000, 128, -1, 64},
        {-127, 128, 128, 1},   {127, 128, 128, 1},     {-1000, 128, 128, 127}, {-1000, 128, 128, -1},
        {-1000, 128, 128, 0},  {-12345, 100, 77, 63},  {12345, 100, 77, 65},   {-32768, 128, 128, 64},
        {32767, 127, 129, 50}, {-32768, 2048, 1, 33},
    };
    for (const auto& c : cases) {
        for (bool smooth : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.sample << " x " << c.velocity << " x " << c.volume << " pan "
                                            << c.panValue << (smooth ? " smoothed" : ""));
            // Flag 1 loops the 100-frame body through the whole note, and flag 2 turns on the
            // smoothed end.
            zmw::Tune t = oneUnit(120, dcWoice(c.sample, 100, smooth ? 1 | 2 : 1));
            t.events = {{0, 0, zmw::evVelocity, c.velocity},
                        {0, 0, zmw::evVolume, c.volume},
                        {0, 0, zmw::evPanVolume, c.panValue},
                        {0, 0, zmw::evNote, 12}}; // trunc(12 x 45.9375) = 551 frames
            ASSERT_TRUE(load(t));
            const Frames f = render(600);
            const auto [panLeft, panRight] = panOf(c.panValue);
            for (int i = 0; i < 600; ++i) {
                // The life counts the current frame too, so it runs from 551 at frame 0 down to 1
                // at frame 550.
                const int64_t life = 551 - i;
                const int64_t l =
                    i < 551 ? mixedFrame(c.sample, c.velocity, c.volume, panLeft, 128, life, smooth) : 0;
                const int64_t r =
                    i < 551 ? mixedFrame(c.sample, c.velocity, c.volume, panRight, 128, life, smooth) : 0;
                ASSERT_EQ(left(f, i), l) << i;
                ASSERT_EQ(right(f, i), r) << i;
            }
        }
    }
}

// Adds a changing envelope to the mix check. The note ends after 551 of the 4410 rising samples,
// so the envelope is still climbing when smoothing sets in, and the two factors have to be applied
// in the right order to match.
TEST_F(Player, EnvelopeVolumesMixOnTheFastPathAsWrittenOut) {
    zmw::Woice w = levelWoice({-40});
    w.voice.units[0].envelope = zmw::VoiceEnvelope{100, {{10, 128}}, {0, 0}}; // a rise over 4410 samples
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smoothed" : "plain");
        w.voice.units[0].voiceFlags = smooth ? 1 | 2 : 1;
        zmw::Tune t = oneUnit(120, w);
        t.events = {{0, 0, zmw::evVelocity, 2000}, {0, 0, zmw::evVolume, 3}, {0, 0, zmw::evNote, 12}};
        ASSERT_TRUE(load(t));
        const znmlTone& tone = service.woice(0).tones[0];
        ASSERT_EQ(tone.envelopeLength, 4410);
        // The level is read back from the built tone instead of being calculated here. It must be
        // negative, so that truncation toward zero can be told apart from rounding down.
        const int16_t sample = tone.samples[0];
        ASSERT_LT(sample, 0);
        const Frames f = render(600);
        // A note starts at envelope volume 0; frame n reads table entry n - 1.
        for (int i = 0; i < 600; ++i) {
            const int64_t envelope = i == 0 ? 0 : tone.envelope[size_t(i) - 1];
            const int64_t expected = i < 551 ? mixedFrame(sample, 2000, 3, 64, envelope, 551 - i, smooth) : 0;
            ASSERT_EQ(left(f, i), expected) << i;
        }
    }
}

// Without the second note the release would run on to frame 91 + 441 = 532. The cut at 137 and the
// later start at 138 are rounded in different directions, and that leaves the one silent frame
// between the notes.
TEST_F(Player, TheNextNoteCutsTheReleaseWhereItsClockFalls) {
    zmw::Woice w = levelWoice({64});
    w.voice.units[0].envelope = zmw::VoiceEnvelope{100, {{0, 128}}, {1, 0}}; // full at once, 441 release
    zmw::Tune t = oneUnit(120, w);
    // On for trunc(2 x 45.9375) = 91 frames. The next note at clock 3 cuts the life to
    // trunc(3 x 45.9375) = 137 frames, though it starts only at frame 138, the first whose clock
    // trunc(f / 45.9375) is 3: frame 137 is silent.
    t.events.push_back({0, 0, zmw::evNote, 2});
    t.events.push_back({3, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    const znmlTone& tone = service.woice(0).tones[0];
    // The frame numbers below depend on these two lengths: a one-entry table brings full level at
    // frame 1, and 441 sets the slope of the release.
    ASSERT_EQ(tone.envelopeLength, 1);
    ASSERT_EQ(tone.release, 441);
    const int32_t s = tone.samples[0];
    ASSERT_GT(s, 0);
    const Frames f = render(200);
    EXPECT_EQ(left(f, 0), 0); // a note starts at envelope volume 0
    EXPECT_EQ(left(f, 1), s);
    EXPECT_EQ(left(f, 90), s);
    // The release falls from 128: frame 91 + c has 128 - 128 x c / 441.
    EXPECT_EQ(left(f, 91), s);
    EXPECT_EQ(left(f, 91 + 4), s * 127 / 128);
    // 45 frames into the release, 128 x 45 / 441 truncates to 13, which leaves an envelope of 115.
    EXPECT_EQ(left(f, 136), s * (128 - 128 * 45 / 441) / 128);
    EXPECT_EQ(left(f, 137), 0);
    EXPECT_EQ(left(f, 138), 0); // the next note's first frame
    EXPECT_EQ(left(f, 139), s);
}

// The probed frames sit at the start and around each wrap, where a drifting step or a loop off by
// one frame would show. At step 0.5, frame 3 reads position 1.5 and so gives 1, and frame 22050 is
// back at 0.
TEST_F(Player, BeatFitStretchesTheBodyOverOneBeat) {
    // A body of 11025 frames at 120 beats a minute steps 11025 x 120 / (2646000 x tuning) frames a
    // sample: 0.5 at tuning 1, so that the body lasts one beat (22050 samples); 1 at tuning 0.5.
    std::vector<int16_t> ramp(11025);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    for (const auto& [tuning, step, period] : {std::tuple{1.0f, 0.5, 22050}, std::tuple{0.5f, 1.0, 11025}}) {
        SCOPED_TRACE(tuning);
        zmw::Tune t = oneUnit(120, pcmWoice(ramp, 1 | 4));
        t.woices[0].tuning = tuning;
        t.events.push_back({0, 0, zmw::evNote, 1920});
        ASSERT_TRUE(load(t));
        const Frames f = render(50000);
        for (int n : {0, 1, 2, 3, period - 1, period, period + 1, 2 * period - 1, 2 * period + 3})
            EXPECT_EQ(left(f, n), static_cast<int16_t>(step * (n % period))) << n;
    }
}

// Velocity alone takes 30000 to about 5 x 10^11, and multiplying that by the volume gives about
// 10^21, past the 64-bit range. A wrapped product could come out with any sign or size, so the
// exact maximum is expected.
TEST_F(Player, HugeVelocityAndVolumeSaturateInsteadOfOverflowing) {
    zmw::Tune t = oneUnit(120, dcWoice(30000, 100, 1));
    t.events = {
        {0, 0, zmw::evVelocity, INT32_MAX}, {0, 0, zmw::evVolume, INT32_MAX}, {0, 0, zmw::evNote, 480}};
    ASSERT_TRUE(load(t));
    const Frames f = render(10);
    EXPECT_EQ(left(f, 5), 32767);
}

// A single non-zero frame makes the delay visible as a position. Pan time 127 is 63 above the
// centre and holds back the left channel by 63 frames, 64 delays neither, and 0 holds back the
// right one.
TEST_F(Player, PanTimeDelaysOneChannelWithinTheRing) {
    zmw::Tune t = oneUnit(120, impulseWoice(10000, 200));
    t.events.push_back({0, 0, zmw::evPanTime, 127});
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    Frames f = render(100);
    EXPECT_EQ(right(f, 0), 10000);
    EXPECT_EQ(left(f, 0), 0);
    EXPECT_EQ(left(f, 63), 10000);

    // Index 2 has to be the pan-time event, so the test counts on oneUnit() putting exactly two
    // events in front of it.
    t.events[2].value = 64;
    ASSERT_TRUE(load(t));
    f = render(10);
    EXPECT_EQ(left(f, 0), 10000);

    // At 22050 Hz the delay would be 126 samples: it is held at 63, the ring's reach.
    t.events[2].value = 0;
    service.setOutputFormat(2, 22050);
    ASSERT_TRUE(load(t));
    f = render(100);
    EXPECT_EQ(left(f, 0), 10000);
    EXPECT_EQ(right(f, 63), 10000);
    // Checking every frame shows that the impulse comes out exactly once, and not also at some
    // wrapped position in the ring.
    for (int i = 1; i < 100; ++i) ASSERT_EQ(right(f, i), i == 63 ? 10000 : 0) << i;
}

// Rebuilds the glide step by step and compares the read position at each frame. The position ends
// near 4700, so the 8000-frame ramp does not run out.
TEST_F(Player, PortamentoGlidesOverItsLength) {
    zmw::Tune t = oneUnit(120, rampWoice(8000));
    t.events.push_back({0, 0, zmw::evPortamento, 48}); // 2205 samples
    t.events.push_back({0, 0, zmw::evNote, 480});
    t.events.push_back({1, 0, zmw::evKey, 0x6C00}); // after the note, which would finish a glide
    ASSERT_TRUE(load(t));
    const Frames f = render(3000);
    znmlPulse_Frequency pitch;
    ASSERT_TRUE(pitch.init());
    const int glide = static_cast<int>(48 * samplesPerClock(120));
    const int keyFrame = static_cast<int>(std::ceil(samplesPerClock(120)));
    EXPECT_EQ(glide, 2205);
    double position = 0;
    for (int n = 0; n < 3000; ++n) {
        // The frame is compared before the step is added, because the player reads at the current
        // position and then advances.
        ASSERT_EQ(left(f, n), static_cast<int16_t>(position)) << n;
        int64_t key = 0x6000;
        if (n >= keyFrame) {
            // The counter is already 1 on the key event's own frame, 46. There the key is 0x6000 +
            // 3072 / 2205, truncated to 0x6001, and the target is reached at frame 46 + 2204 =
            // 2250.
            const int counter = std::min(n - keyFrame + 1, glide);
            key = counter >= glide ? 0x6C00 : int64_t(double(counter) * 0xC00 / glide + 0x6000);
        }
        position += double(pitch.forKey(key));
    }
}

// ---- woices and tone states ----

TEST_F(Player, SwitchingToAOneVoiceWoiceSilencesTheSecondTone) {
    zmw::Tune t = oneUnit(120, levelWoice({64, 32}));
    t.woices.push_back(dcWoice(1000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 480});
    t.events.push_back({480, 0, zmw::evWoice, 1});
    t.events.push_back({480, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    const Frames f = render(30000);
    EXPECT_EQ(left(f, 100), 16383 + 8191);
    EXPECT_EQ(left(f, 22050 + 100), 1000);
}

// The doubled level is the evidence: the overdrive works on group 0, so 2000 appears only if the
// bad group numbers left the unit there. Had either moved the unit, 1000 would come out.
TEST_F(Player, EventsForMissingUnitsAndBadGroupsAreSkipped) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    t.events.push_back({0, 7, zmw::evNote, 480});
    t.events.push_back({0, 0, zmw::evGroup, 9});
    t.events.push_back({0, 0, zmw::evGroup, -1});
    t.events.push_back({0, 0, zmw::evNote, 480});
    t.overDrives = {{0, 90, 2}}; // group 0 must still hold the unit
    ASSERT_TRUE(load(t));
    const Frames f = render(10);
    EXPECT_EQ(left(f, 5), 2000);
}

// A tuning of zero is the exception among these values: the position stands still and the note
// holds its first sample. The negative, NaN and infinite ones must be silent from frame 2 on.
TEST_F(Player, BadTuningsEndTheTone) {
    for (float tuning : {0.0f, -1.0f, NAN, INFINITY}) {
        zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
        int32_t bits;
        // An event carries only an integer, so the float's bit pattern is copied into it; a cast
        // would convert the number instead.
        std::memcpy(&bits, &tuning, 4);
        t.events.push_back({0, 0, zmw::evTuning, bits});
        t.events.push_back({0, 0, zmw::evNote, 480});
        ASSERT_TRUE(load(t));
        const Frames f = render(300);
        for (int i = 2; i < 300; ++i) ASSERT_EQ(left(f, i), tuning == 0 ? 1000 : 0) << tuning << " " << i;
    }
    // A woice tuning of 0 with beat fit gives an infinite step: the tone ends after its first frame.
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1 | 4));
    t.woices[0].tuning = 0;
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    const Frames f = render(10);
    EXPECT_EQ(left(f, 0), 1000);
    EXPECT_EQ(left(f, 5), 0);
}

// The loop flag is set on purpose, because wrapping a position into a body of length 0 is the
// risky case.
TEST_F(Player, EmptyPcmNeverSounds) {
    zmw::Tune t = oneUnit(120, pcmWoice({}, 1));
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    const Frames f = render(100);
    for (int16_t v : f) ASSERT_EQ(v, 0);
}

// Frame 2206 reads entry 2205, which is 2205 x 128 / 4410 = 64. The last entry, 4409, truncates to
// 127, so the held level and the start of the release are 127 and not 128.
TEST_F(Player, EnvelopeShapesAndReleasesTheTone) {
    zmw::Woice w = levelWoice({64});                                           // 16383
    w.voice.units[0].envelope = zmw::VoiceEnvelope{100, {{10, 128}}, {10, 0}}; // 4410 up, release 4410
    zmw::Tune t = oneUnit(120, w);
    t.events.push_back({0, 0, zmw::evNote, 480}); // 22050 samples on
    ASSERT_TRUE(load(t));
    const znmlTone& tone = service.woice(0).tones[0];
    ASSERT_EQ(tone.envelopeLength, 4410);
    EXPECT_EQ(tone.release, 4410);
    const Frames f = render(30000);
    // Frame n reads entry n - 1; past the table the last entry (127) holds.
    EXPECT_EQ(left(f, 0), 0);
    EXPECT_EQ(left(f, 2206), 16383 * 64 / 128);
    EXPECT_EQ(left(f, 10000), 16383 * 127 / 128);
    // Release from 127 over 4410 samples, starting when the on count runs out.
    EXPECT_EQ(left(f, 22050), 16383 * 127 / 128);
    // Halfway through, 127 x 2205 / 4410 truncates to 63 and the envelope is 64. One frame before
    // the end it is still 1, which gives 16383 / 128 = 127, hence not zero.
    EXPECT_EQ(left(f, 22050 + 2205), 16383 * (127 - 127 * 2205 / 4410) / 128);
    EXPECT_NE(left(f, 22050 + 4409), 0);
    EXPECT_EQ(left(f, 22050 + 4410), 0);
}

// ---- groups and effects ----

TEST_F(Player, OverdriveClipsAndAmplifiesItsGroup) {
    zmw::Tune t = oneUnit(120, dcWoice(3000, 100, 1));
    t.units.push_back({"u1", 0});
    t.woices.push_back(dcWoice(3000, 100, 1));
    t.overDrives = {{0, 90, 2}};
    for (int u : {0, 1}) {
        t.events.push_back({0, u, zmw::evVelocity, 128});
        t.events.push_back({0, u, zmw::evVolume, 128});
        t.events.push_back({0, u, zmw::evNote, 480});
    }
    ASSERT_TRUE(load(t));
    EXPECT_EQ(service.overDrive(0).clip, 3276);
    Frames f = render(10);
    EXPECT_EQ(left(f, 5), 6552);
    // Another group is untouched.
    t.units[1].group = 3;
    ASSERT_TRUE(load(t));
    f = render(10);
    EXPECT_EQ(left(f, 5), 6000 + 3000);
}

// The impulse body is silent after its first frame, so whatever sounds at 100 and 200 is feedback,
// halved on each pass by the rate of 50.
TEST_F(Player, DelayFeedsBackItsGroup) {
    zmw::Tune t = oneUnit(120, impulseWoice(10000, 500));
    t.delays = {{2, 0, 50, 441}}; // 100 samples
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    EXPECT_EQ(service.delay(0).length, 100);
    const Frames f = render(400);
    EXPECT_EQ(left(f, 0), 10000);
    EXPECT_EQ(left(f, 100), 5000);
    EXPECT_EQ(left(f, 200), 2500);
    EXPECT_EQ(left(f, 150), 0);
}

// The first field selects the unit of the last one: 0 divides a beat, 1 a measure and 2 a second.
// A length that cannot be used must become 0.
TEST_F(Player, DelayLengthsFollowTheirUnit) {
    zmw::Tune t = oneUnit(120, dcWoice(1, 10));
    t.delays = {{0, 0, 33, 2}, {1, 0, 33, 1}, {2, 0, 33, 0}, {2, 0, 33, 1e-9f}};
    ASSERT_TRUE(load(t));
    EXPECT_EQ(service.delay(0).length, 11025); // half a beat
    EXPECT_EQ(service.delay(1).length, 88200); // one measure
    EXPECT_EQ(service.delay(2).length, 0);     // frequency 0: silent
    EXPECT_EQ(service.delay(3).length, 0);     // far too long: silent
    // 88200 a second would be half a sample, which truncates to 0. Negative and NaN frequencies
    // have to end up there as well.
    t.delays = {{2, 0, 33, -3}, {2, 0, 33, 88200}, {2, 0, 33, NAN}};
    ASSERT_TRUE(load(t));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(service.delay(i).length, 0) << i;
    const Frames f = render(100);
    EXPECT_EQ(left(f, 50), 0);
}

TEST_F(Player, HugeDelayFeedbackSaturates) {
    zmw::Tune t = oneUnit(120, dcWoice(30000, 100, 1));
    t.delays = {{2, 0, 1e9f, 44100}}; // one sample, enormous rate
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    const Frames f = render(10);
    EXPECT_EQ(left(f, 5), 32767);
}

// ---- song end, loop, fades ----

TEST_F(Player, SongEndsAtItsLastMeasureOrLoops) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 4 * 1920}); // 4 measures
    znmlPrepare p;
    p.flags = 0;
    ASSERT_TRUE(load(t, 5, &p));
    EXPECT_EQ(service.master().measureCount, 4);
    EXPECT_EQ(service.endSample(), 352800);
    EXPECT_EQ(service.totalSamples(), 352800);
    Frames f = render(352800 - 2);
    EXPECT_FALSE(service.isStopped());
    // Ends two frames into the buffer: two frames, then zeros, still true.
    f = render(4096);
    EXPECT_NE(left(f, 0), 0);
    EXPECT_NE(left(f, 1), 0);
    for (int i = 2; i < 4096; ++i) ASSERT_EQ(left(f, i), 0);
    EXPECT_TRUE(service.isStopped());
    int16_t more[4];
    EXPECT_FALSE(service.render(more, sizeof more));

    t.repeatMeasure = 1;
    p.flags = 1;
    ASSERT_TRUE(load(t, 5, &p));
    EXPECT_EQ(service.repeatSample(), 88200);
    render(352800);
    EXPECT_FALSE(service.isStopped());
    // The position is already back at the repeat point once the last frame has been rendered,
    // without waiting for the next call.
    EXPECT_EQ(service.position(), 88200);
}

// A loop needs the repeat point to lie before the end. In each of these cases it does not, so the
// song must stop at its end despite the loop flag; an override of 0 leaves the file's value in
// force.
TEST_F(Player, RepeatAtOrPastTheEndEndsTheSongThere) {
    // A four-measure note; a measure is 88200 samples. Loop is on in every case.
    struct Case {
        int lastMeasure, repeatMeasure;   // in the file
        int lastOverride, repeatOverride; // in the prepare record
        int64_t end;
    } cases[] = {
        {1, 2, 0, 0, 88200},  // last measure before the repeat measure
        {1, 1, 0, 0, 88200},  // repeat at the end
        {2, 0, 0, 3, 176400}, // repeat override past the last measure
        {0, 1, 1, 0, 88200},  // last override at the repeat
        {0, 0, 1, 1, 88200},  // both overrides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastMeasure << " " << c.repeatMeasure << " " << c.lastOverride
                                        << " " << c.repeatOverride);
        zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
        t.events.push_back({0, 0, zmw::evNote, 4 * 1920});
        t.lastMeasure = c.lastMeasure;
        t.repeatMeasure = c.repeatMeasure;
        znmlPrepare p;
        p.lastMeasure = c.lastOverride;
        p.repeatMeasure = c.repeatOverride;
        p.flags = 1;
        ASSERT_TRUE(load(t, 5, &p));
        ASSERT_EQ(service.endSample(), c.end);
        // Stopping one frame short proves that the song is still playing there. The next buffer
        // must then hold exactly one sounding frame.
        render(static_cast<int>(c.end) - 1);
        ASSERT_FALSE(service.isStopped());
        const Frames f = render(4096);
        EXPECT_EQ(left(f, 0), 1000);
        for (int i = 1; i < 4096; ++i) ASSERT_EQ(left(f, i), 0) << i;
        EXPECT_TRUE(service.isStopped());
        EXPECT_EQ(service.position(), c.end);
        int16_t more[4];
        EXPECT_FALSE(service.render(more, sizeof more));
        // Turning the loop on again after prepare does not make it loop either.
        ASSERT_TRUE(service.prepare(&p));
        service.setLoop(true);
        render(static_cast<int>(c.end) + 10);
        EXPECT_TRUE(service.isStopped());
    }
}

// A fade moves in steps of 256 frames: 44100 / 256 truncates to 172 steps. Frame 22016 begins step
// 86, which is half level, and full level arrives at 172 x 256 = 44032.
TEST_F(Player, FadeInReachesFullLevelAfterItsLength) {
    zmw::Tune t = oneUnit(120, dcWoice(10000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 4 * 1920});
    znmlPrepare p;
    p.fadeInSeconds = 1;
    ASSERT_TRUE(load(t, 5, &p));
    EXPECT_EQ(service.fadeLength(), 172);
    const Frames f = render(44100);
    EXPECT_EQ(left(f, 0), 0);
    EXPECT_EQ(left(f, 86 * 256), 5000);
    EXPECT_EQ(left(f, 44031), 10000 * 171 / 172);
    EXPECT_EQ(left(f, 44032), 10000);
}

// Half a second is 22050 / 256 = 86 steps, or 22016 frames. The note itself lasts much longer, so
// the silence and the stop come from the fade.
TEST_F(Player, FadeOutEndsPlaybackAndZerosTheRest) {
    zmw::Tune t = oneUnit(120, dcWoice(10000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 4 * 1920});
    ASSERT_TRUE(load(t));
    service.fadeOut(0.5f);
    EXPECT_EQ(service.fadeLength(), 86);
    const Frames f = render(30000);
    EXPECT_EQ(left(f, 0), 10000);
    EXPECT_GT(left(f, 22015 - 256), 0);
    for (int i = 22016; i < 30000; ++i) ASSERT_EQ(left(f, i), 0) << i;
    EXPECT_TRUE(service.isStopped());
}

// 44 / 256 truncates to a fade of 0 steps, which must not be used as a divisor.
TEST_F(Player, FadesShorterThan256SamplesDoNotDivideByZero) {
    zmw::Tune t = oneUnit(120, dcWoice(10000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 4 * 1920});
    znmlPrepare p;
    p.flags = 1;
    p.fadeInSeconds = 0.001f; // 44 samples: no fade at all
    ASSERT_TRUE(load(t, 5, &p));
    EXPECT_EQ(service.fadeLength(), 0);
    Frames f = render(10);
    EXPECT_EQ(left(f, 0), 10000);
    // A fade-out that short ends playback at once.
    service.fadeOut(0.001f);
    f = render(10);
    for (int16_t v : f) ASSERT_EQ(v, 0);
    EXPECT_TRUE(service.isStopped());
}

// The setter accepts values outside 0..1 and returns true, but stores the nearest bound. NaN has
// no nearest bound, and plain comparisons with it are false; it has to end up as silence.
TEST_F(Player, MasterVolumeScalesAndIsClamped) {
    zmw::Tune t = oneUnit(120, dcWoice(10000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 480});
    znmlPrepare p;
    p.masterVolume = 0.5f;
    ASSERT_TRUE(load(t, 5, &p));
    Frames f = render(10);
    EXPECT_EQ(left(f, 5), 5000);
    EXPECT_TRUE(service.setMasterVolume(1.5f));
    EXPECT_EQ(service.masterVolume(), 1.0f);
    EXPECT_TRUE(service.setMasterVolume(-0.2f));
    EXPECT_EQ(service.masterVolume(), 0.0f);
    p.masterVolume = NAN;
    ASSERT_TRUE(load(t, 5, &p));
    f = render(10);
    EXPECT_EQ(left(f, 5), 0);
}

TEST_F(Player, MonoOutputAveragesTheChannels) {
    zmw::Tune t = oneUnit(120, pcmWoice({1000, 1000, 1000, 1000}, 1));
    t.woices[0].channels = 2;
    // The woice is turned into a two-channel one with 1000 on the left and 3000 on the right, so
    // that the average, 2000, differs from either side.
    t.woices[0].data = zmw::pcm16({1000, 3000, 1000, 3000});
    t.events.push_back({0, 0, zmw::evNote, 480});
    service.setOutputFormat(1, 44100);
    ASSERT_TRUE(load(t));
    const Frames f = render(4);
    // In mono a frame is a single sample, so left() and right() do not apply and index 1 is the
    // second frame.
    EXPECT_EQ(f[1], 2000);
}

// The song has 352800 samples, so a fraction of 0.5 starts at 176400. It takes precedence over the
// start sample of 1000 that is still set. Both are cleared before the start measure is tried: 2 x
// 88200 is 176400 again.
TEST_F(Player, StartFractionAndSampleChooseTheStart) {
    zmw::Tune t = oneUnit(120, rampWoice(1000));
    t.events.push_back({0, 0, zmw::evNote, 4 * 1920});
    znmlPrepare p;
    p.startSample = 1000;
    ASSERT_TRUE(load(t, 5, &p));
    EXPECT_EQ(service.position(), 1000);
    p.startFraction = 0.5f;
    ASSERT_TRUE(service.prepare(&p));
    EXPECT_EQ(service.position(), 176400);
    p.startFraction = 0;
    p.startSample = 0;
    p.startMeasure = 2;
    ASSERT_TRUE(service.prepare(&p));
    EXPECT_EQ(service.position(), 176400);
}

// ---- the service's states ----

TEST(Service, InitTwiceAndRelease) {
    znmlService s;
    EXPECT_FALSE(s.release());
    EXPECT_TRUE(s.isStopped());
    EXPECT_EQ(s.buildTones(), znmlErrNotInit);
    EXPECT_EQ(readBytes(s, {1, 2, 3}), znmlErrNotInit);
    EXPECT_FALSE(s.setMasterVolume(0.5f));
    ASSERT_EQ(s.init(), znmlOk);
    EXPECT_EQ(s.init(), znmlErrNotInit);
    EXPECT_TRUE(s.initialised());
    EXPECT_TRUE(s.release());
    EXPECT_FALSE(s.initialised());
    EXPECT_EQ(s.init(), znmlOk);
}

// Runs reading, building and preparing one by one so that prepare() can be tried between them. A
// changed rate makes the built tones unusable until buildTones() runs again, and a refused
// prepare() leaves the service stopped.
TEST_F(Player, PrepareNeedsAFormatAndTonesForIt) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 480});
    const zmw::Bytes bytes = zmw::writeProject(t, 5);
    ASSERT_EQ(readBytes(service, bytes), znmlOk);
    EXPECT_FALSE(service.prepare()); // tones never built
    ASSERT_EQ(service.buildTones(), znmlOk);
    ASSERT_TRUE(service.prepare());
    service.setOutputFormat(2, 22050);
    EXPECT_FALSE(service.prepare()); // built for another rate
    EXPECT_TRUE(service.isStopped());
    ASSERT_EQ(service.buildTones(), znmlOk);
    EXPECT_TRUE(service.prepare());
    service.setOutputFormat(3, 44100);
    EXPECT_FALSE(service.prepare());
}

// Reading and building replace data that playback uses, so either one stops it. Playback resumes
// only through another prepare(), which is why it is called between the two checks.
TEST_F(Player, ReadAndBuildStopPlayback) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    t.events.push_back({0, 0, zmw::evNote, 480});
    ASSERT_TRUE(load(t));
    EXPECT_FALSE(service.isStopped());
    ASSERT_EQ(service.buildTones(), znmlOk);
    EXPECT_TRUE(service.isStopped());
    ASSERT_TRUE(service.prepare());
    ASSERT_EQ(readBytes(service, zmw::writeProject(t, 5)), znmlOk);
    EXPECT_TRUE(service.isStopped());
    int16_t frame[2];
    EXPECT_FALSE(service.render(frame, 4));
}

// The size is given in bytes and a stereo frame takes 4, so 6 bytes are one and a half frames. The
// refused call must leave the buffer untouched, while 8 bytes are two whole frames.
TEST_F(Player, RenderRefusesPartialFrames) {
    zmw::Tune t = oneUnit(120, dcWoice(1000, 100, 1));
    ASSERT_TRUE(load(t));
    int16_t buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(service.render(buffer, 6));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_TRUE(service.render(buffer, 8));
}

} // namespace
