/*
 * Checks noise designs at three levels: the builder's wave tables and rendering, the design
 * reader's error codes, and the front end that joins the two. Most designs are made in memory,
 * written to bytes with zmw::writeNoise and read back before they are rendered, so those tests
 * also depend on writer and reader agreeing. Expected samples are exact integers, which pins the
 * truncation as well as the shape.
 */
#include "music/noise.h"

#include "engine/data/stream.h"
#include "music/detail/noise_design.h"
#include "music/write/zmwrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class NoiseBuilderTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test renders with tables that
    // were not made.
    void SetUp() override { ASSERT_TRUE(builder.init()); }

    // Renders a design made of the given units at the rate, 16-bit stereo.
    std::unique_ptr<znmlPulse_PCM> render(const zmw::NoiseDesign& d, int rate = 44100, int bits = 16,
                                          int channels = 2) {
        // The design takes the whole way through bytes and reader instead of being filled in
        // directly. EXPECT is used because the ASSERT macros cannot stand in a function that
        // returns a value.
        const zmw::Bytes bytes = zmw::writeNoise(d);
        znStream s;
        EXPECT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
        znmlPulse_Noise design;
        EXPECT_EQ(design.read(&s), znmlOk);
        return std::unique_ptr<znmlPulse_PCM>(builder.build(design, channels, rate, bits));
    }
    // Reads interleaved 16-bit samples only; 8-bit tests look at the bytes themselves. In stereo,
    // frame 3 of channel 1 is sample 3 x 2 + 1 = 7, at byte 14. The copy avoids reading bytes
    // through an int16_t pointer.
    static int16_t at(const znmlPulse_PCM& p, int frame, int channel) {
        int16_t v;
        std::memcpy(&v, &p.data[(frame * p.channels + channel) * 2], 2);
        return v;
    }

    znmlPulse_NoiseBuilder builder;
};

// A steady full-volume rectangle: main value 32767 or -32767.
zmw::NoiseUnit rectangleUnit(double frequency, std::vector<std::pair<int, int>> envelope = {{0, 100}}) {
    zmw::NoiseUnit u;
    u.envelope = std::move(envelope);
    u.main = zmw::NoiseWave{3, false, frequency, 100, 0};
    return u;
}

TEST_F(NoiseBuilderTest, TablesHoldTheirShapes) {
    // The falling saw is the line 32767 - i x 65534 / 441, truncated toward zero.
    const std::pair<int, int> saw[] = {{0, 32767}, {1, 32618}, {220, 74}, {221, -74}, {440, -32618}};
    for (auto [i, value] : saw) EXPECT_EQ(builder.tables[2][i], value) << "saw sample " << i;
    struct Run {
        int table, start, count, value;
    };
    // A cycle is 441 samples, and run edges are fractions of it, truncated. Tables 9 to 12 stay
    // high for 441/3, 441/4, 441/8 and 441/16 samples: 147, 110, 55 and 27. In table 15 the edges
    // are sixths: 5 x 441 / 6 = 367.5 gives 367.
    const Run runs[] = {
        {3, 0, 220, 32767},    {3, 220, 221, -32767},  {9, 0, 147, 32767},     {9, 147, 294, -32767},
        {10, 0, 110, 32767},   {10, 110, 331, -32767}, {11, 0, 55, 32767},     {11, 55, 386, -32767},
        {12, 0, 27, 32767},    {12, 27, 414, -32767},  {13, 147, 147, 0},      {13, 294, 147, -32767},
        {14, 110, 110, 10922}, {14, 220, 110, -10922}, {14, 330, 111, -32767}, {15, 73, 74, 19661},
        {15, 147, 73, 6553},   {15, 220, 74, -6553},   {15, 294, 73, -19661},  {15, 367, 74, -32767},
        {16, 55, 55, 23405},   {16, 165, 55, 4681},    {16, 330, 55, -23405},  {16, 385, 56, -32767},
        {0, 0, 441, 0}};
    // ASSERT ends the test at the first wrong sample, where EXPECT could report hundreds from one
    // shifted edge.
    for (const Run& r : runs)
        for (int i = r.start; i < r.start + r.count; ++i)
            ASSERT_EQ(builder.tables[r.table][i], r.value) << "table " << r.table << " sample " << i;
    // Sine: the peak a quarter cycle in; triangle through its points.
    EXPECT_EQ(builder.tables[1][0], 0);
    // A quarter of 441 is 110.25, so sample 110 lies just beside the true peak; the tolerance
    // allows for that and for rounding.
    EXPECT_NEAR(builder.tables[1][110], 32767, 2);
    EXPECT_EQ(builder.tables[7][0], 0);
    EXPECT_EQ(builder.tables[7][110], 32767);
    EXPECT_EQ(builder.tables[7][330], -32767);
    EXPECT_EQ(builder.tables[7][220], 0);
}

// The sequence has to be the same for each new builder, or designs with random waves would sound
// different from run to run.
TEST_F(NoiseBuilderTest, RandomTableBeginsAsStated) {
    const int16_t expected[] = {-13108, 4113, -8740, -4627, -13877, -18249};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(builder.random[i], expected[i]) << i;
}

TEST_F(NoiseBuilderTest, PanHalvesTheFarChannel) {
    zmw::NoiseDesign d;
    d.samples = 100;
    zmw::NoiseUnit u = rectangleUnit(100);
    u.pan = -50;
    d.units = {u};
    auto pcm = render(d);
    ASSERT_TRUE(pcm);
    // v = 0 without a volume modulator: the main value is halved.
    EXPECT_EQ(at(*pcm, 0, 0), 16383);
    // The far channel is halved once more: 32767 / 4 = 8191.75, truncated to 8191.
    EXPECT_EQ(at(*pcm, 0, 1), 8191);
}

TEST_F(NoiseBuilderTest, HalfRateGivesHalfTheFrames) {
    zmw::NoiseDesign d;
    d.samples = 44100;
    d.units = {rectangleUnit(440)};
    auto pcm = render(d, 22050);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->body, 22050);
    // Four bytes a frame: two channels of 16 bits.
    EXPECT_EQ(pcm->data.size(), 22050u * 4);
}

TEST_F(NoiseBuilderTest, EnvelopeFallsLinearlyThenHolds) {
    zmw::NoiseDesign d;
    d.samples = 6000;
    zmw::NoiseUnit u = rectangleUnit(0, {{0, 100}, {100, 0}}); // frequency 0: the table's first sample
    u.volumeModulator = zmw::NoiseWave{3, false, 0, 100, 0};   // v = 32767: full main value
    d.units = {u};
    auto pcm = render(d);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(at(*pcm, 0, 0), 32767);
    // Envelope times are in milliseconds, so the point at 100 lies at frame 4410 at this rate.
    // Frame 2205 is halfway: 0.5 x 32767 = 16383.5, truncated to 16383. Frame 4409 is the last one
    // above zero, with 7.
    for (int f : {1, 1000, 2205, 4000, 4409})
        EXPECT_EQ(at(*pcm, f, 0), static_cast<int16_t>((1.0 - f / 4410.0) * 32767)) << f;
    EXPECT_EQ(at(*pcm, 4410, 0), 0);
    EXPECT_EQ(at(*pcm, 5999, 1), 0);
}

TEST_F(NoiseBuilderTest, EightBitOutputMapsTheExtremes) {
    zmw::NoiseDesign d;
    d.samples = 10;
    zmw::NoiseUnit up = rectangleUnit(0);
    up.volumeModulator = zmw::NoiseWave{3, false, 0, 100, 0};
    zmw::NoiseUnit down = up;
    // Reversing turns the first sample from 32767 into -32767, which must land on byte 0.
    down.main->reverse = true;
    d.units = {up};
    auto pcm = render(d, 44100, 8);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->data[0], 255);
    d.units = {down};
    pcm = render(d, 44100, 8);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->data[0], 0);
}

TEST_F(NoiseBuilderTest, FullCycleOffsetStaysInsideTheTables) {
    // An offset of 100% is a whole cycle: the wave starts at its first sample, the random
    // waves at the first random value.
    for (int type : {2, 4, 8}) {
        zmw::NoiseDesign d;
        d.samples = 2000;
        zmw::NoiseUnit u = rectangleUnit(1000);
        u.main->type = type;
        u.main->offset = 100;
        // This modulator also starts at the top of its saw, so frame 0 has the full main value;
        // without that the check for type 2 below would not see 32767.
        u.volumeModulator = zmw::NoiseWave{2, false, 10, 100, 100};
        u.frequencyModulator = zmw::NoiseWave{8, false, 10, 100, 100};
        d.units = {u};
        auto pcm = render(d);
        ASSERT_TRUE(pcm) << type;
        if (type == 2) {
            EXPECT_EQ(at(*pcm, 0, 0), 32767);
        }
    }
}

TEST_F(NoiseBuilderTest, SampleCountAndRatesAreLimited) {
    znmlPulse_Noise design;
    design.sampleCount = -5;
    std::unique_ptr<znmlPulse_PCM> pcm(builder.build(design, 2, 44100, 16));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->body, 0);
    // Counts are clamped, not refused: -5 gave an empty result above, and this one is cut to
    // 480000.
    design.sampleCount = 10000000;
    pcm.reset(builder.build(design, 2, 44100, 16));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->body, 480000);
    // Above 44100 the frame count grows with the rate instead of dividing by zero.
    design.sampleCount = 44100;
    pcm.reset(builder.build(design, 1, 88200, 16));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->body, 88200);
    EXPECT_EQ(builder.build(design, 2, 44100, 12), nullptr);
    EXPECT_EQ(builder.build(design, 3, 44100, 16), nullptr);
    EXPECT_EQ(builder.build(design, 2, 0, 16), nullptr);
    // Without init there are no tables, so even a valid format gives null.
    znmlPulse_NoiseBuilder idle;
    EXPECT_EQ(idle.build(design, 2, 44100, 16), nullptr);
}

struct ReadCase {
    const char* name;
    zmw::Bytes bytes;
    int code;
};

// Writes the header alone and checks nothing, so that cases can carry bad versions and unit counts
// or append broken unit bytes.
zmw::Bytes header(uint32_t version, uint32_t samples, uint8_t units) {
    zmw::Writer w;
    w.raw("ZMNOISE-", 8);
    w.u32(version);
    w.varint(samples);
    w.u8(units);
    return w.out;
}

TEST(NoiseReadTest, RefusesBadDesigns) {
    auto with = [](zmw::Bytes b, std::initializer_list<uint8_t> more) {
        b.insert(b.end(), more);
        return b;
    };
    // Each case breaks one thing. The newer version is one above the one the other cases use. 0x85
    // has both the top bit and a count of 5, so its code shows that the top bit is tested before
    // the count. Wave type 17 is one past table 16.
    const ReadCase cases[] = {
        {"magic", with({'Z', 'M', 'N', 'O', 'I', 'S', 'E', '_'}, {0, 0, 0, 0, 0, 0}), znmlErrMagic},
        {"newer", header(20120419, 100, 0), znmlErrNewer},
        {"top bit", header(20120418, 100, 0x85), znmlErrNoiseUnits},
        {"five units", header(20120418, 100, 5), znmlErrValue},
        {"unit flags", with(header(20120418, 100, 1), {0x01}), znmlErrValue},
        {"four points", with(header(20120418, 100, 1), {0x04, 4}), znmlErrValue},
        {"wave type", with(header(20120418, 100, 1), {0x10, 17, 0, 0, 0, 0}), znmlErrValue},
        {"short", with(header(20120418, 100, 1), {0x10, 1, 0}), znmlErrRead},
        {"empty", {}, znmlErrRead},
        {"no units", header(20120418, 100, 0), znmlOk},
    };
    for (const ReadCase& c : cases) {
        znStream s;
        const uint8_t dummy = 0;
        // For the empty case a single dummy byte is opened and the position moved off it, so the
        // very first read finds nothing.
        ASSERT_TRUE(c.bytes.empty() ? s.openMemory(&dummy, 1) && s.seek(2, 0)
                                    : s.openMemory(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
        znmlPulse_Noise design;
        EXPECT_EQ(design.read(&s), c.code) << c.name;
        if (c.code != znmlOk) {
            // A refused design must not keep units from a partial read.
            EXPECT_EQ(design.unitCount, 0) << c.name;
        }
    }
}

TEST(NoiseReadTest, EveryTruncationFails) {
    zmw::NoiseDesign d;
    zmw::NoiseUnit u = rectangleUnit(440, {{0, 100}, {50, 30}, {200, 0}});
    u.pan = 20;
    u.frequencyModulator = zmw::NoiseWave{1, true, 5, 30, 25};
    u.volumeModulator = zmw::NoiseWave{4, false, 8, 100, 0};
    // Two units with an envelope, pan and both modulators let the cuts fall inside many kinds of
    // field, and also between the units.
    d.units = {u, u};
    const zmw::Bytes bytes = zmw::writeNoise(d);
    // Stops one short of the full size, since the complete design is valid.
    for (size_t n = 1; n < bytes.size(); ++n) {
        znStream s;
        ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(n)));
        znmlPulse_Noise design;
        EXPECT_NE(design.read(&s), znmlOk) << n;
    }
}

TEST(NoiseFrontTest, BuildsSixteenBitStereoOfTheDesignLength) {
    znmeloNoise noise;
    ASSERT_TRUE(noise.init());
    zmw::NoiseDesign d;
    d.samples = 12345;
    d.units = {rectangleUnit(440)};
    const zmw::Bytes bytes = zmw::writeNoise(d);
    znStream s;
    ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
    void* buffer = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(noise.build(&s, &buffer, &size));
    // The default format is 16-bit stereo, so 12345 frames take 49380 bytes.
    EXPECT_EQ(size, 12345 * 4);
    int16_t first;
    std::memcpy(&first, buffer, 2);
    EXPECT_EQ(first, 16383);
    std::free(buffer);

    const uint8_t junk[] = {1, 2, 3};
    ASSERT_TRUE(s.openMemory(junk, 3));
    // Starts as a non-null value, so the check below proves that a failed build clears the pointer
    // and leaves the caller nothing to free.
    buffer = reinterpret_cast<void*>(1);
    EXPECT_FALSE(noise.build(&s, &buffer, &size));
    EXPECT_EQ(buffer, nullptr);

    // The same good bytes are opened again, so only the skipped init can make this build fail.
    znmeloNoise idle;
    ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_FALSE(idle.build(&s, &buffer, &size));
}

} // namespace
