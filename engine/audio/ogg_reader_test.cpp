#include "engine/audio/ogg_reader.h"

#include "engine/audio/sound_bank.h"
#include "engine/data/stream.h"
#include "music/write/zmwrite.h"
#include "tests/support/test_allocation_watch.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
    bool opened = false, ok = false;
    int32_t channels = 0, rate = 0, bits = 0;
    int64_t total = 0, frames = 0;
};

Decoded decode(const Bytes& file, int32_t piece) {
    Decoded d;
    znStream s;
    if (!s.openMemory(file.data(), static_cast<int32_t>(file.size()))) return d;
    znOggReader r;
    if (!r.init()) return d;
    d.opened = r.open(s, d.channels, d.rate, d.bits, d.total);
    if (!d.opened) return d;
    std::vector<int16_t> buffer(static_cast<size_t>(piece) * d.channels);
    d.ok = true;
    while (!r.atEnd()) {
        int32_t got = 0;
        if (!r.readFrames(buffer.data(), piece, got)) {
            d.ok = false;
            break;
        }
        d.frames += got;
        if (got == 0) break;
    }
    return d;
}

class OggTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        stereo = zmw::encodeOgg(zmw::noiseSamples(30000, 2), 2, 44100);
        mono = zmw::encodeOgg(zmw::noiseSamples(5001, 1), 1, 22050);
    }
    znTestHost host;
    static Bytes stereo, mono;
};
Bytes OggTest::stereo, OggTest::mono;

// Loads through the bank, with one Ogg reader that serves every load.
class OggBankTest : public OggTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(bank.init());
        ASSERT_TRUE(reader.init());
        bank.attachReaders(nullptr, nullptr, &reader);
    }
    // The unit of `file`, or null when it does not load.
    znAudioUnit* load(const Bytes& file) {
        znStream s;
        znAudioUnit* unit = nullptr;
        if (!s.openMemory(file.data(), static_cast<int32_t>(file.size()))) return nullptr;
        return bank.loadSound(unit, s, soundOgg) ? unit : nullptr;
    }
    bool loads(const Bytes& file) {
        znAudioUnit* unit = load(file);
        delete unit;
        return unit != nullptr;
    }

    znwXAudio2Bank bank;
    znOggReader reader;
};

TEST_F(OggTest, FullLengthFromMemory) {
    ASSERT_FALSE(stereo.empty());
    // Read in pieces that do not divide the decoder's own: nothing is lost between calls.
    for (int32_t piece : {30000, 4096, 1000, 333, 1}) {
        const Decoded d = decode(stereo, piece);
        ASSERT_TRUE(d.opened) << piece;
        EXPECT_TRUE(d.ok) << piece;
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.bits, 16);
        EXPECT_EQ(d.total, 30000);
        EXPECT_EQ(d.frames, 30000) << piece;
    }
    const Decoded m = decode(mono, 700);
    EXPECT_EQ(m.channels, 1);
    EXPECT_EQ(m.rate, 22050);
    EXPECT_EQ(m.frames, 5001);
}

TEST_F(OggBankTest, ThroughTheBank) {
    znAudioUnit* unit = load(stereo);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 30000);
    EXPECT_EQ(unit->store()->channels(), 2);
    EXPECT_TRUE(unit->play(true));
    delete unit;

    // The same reader serves the next load.
    unit = load(mono);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 5001);
    delete unit;
}

TEST_F(OggBankTest, DamagedFailsCleanly) {
    ASSERT_TRUE(loads(stereo));

    Bytes garbage(4000, 0x5A);
    EXPECT_FALSE(loads(garbage));
    EXPECT_FALSE(loads(Bytes(stereo.begin(), stereo.begin() + 200))); // headers cut
    Bytes flipped = stereo;
    // A page lost between others is a hole in the stream (a lost first page only starts it later).
    for (size_t i = flipped.size() * 2 / 3; i < flipped.size() * 2 / 3 + 64; ++i) flipped[i] ^= 0xA5;
    EXPECT_FALSE(loads(flipped));
    // Every cut of the file is refused or gives fewer frames; none crashes.
    for (size_t n = 1; n < stereo.size(); n += stereo.size() / 97 + 1) {
        const Decoded d = decode(Bytes(stereo.begin(), stereo.begin() + static_cast<long>(n)), 512);
        if (d.opened && d.ok) {
            EXPECT_LE(d.frames, 30000) << n;
        }
    }
}

// The stream says its length in the granule position of its last page: forged positions make
// streams that announce more than they hold.

TEST_F(OggBankTest, AnnouncedLengthsPastTheCapAreRefused) {
    // 84 links of 200000 frames announce 16800000 frames, past the 2^24 = 16777216 a sound may hold.
    std::vector<int16_t> tone(200000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(1000 * std::sin(0.01 * double(i)));
    const Bytes link = zmw::encodeOgg(tone, 1, 44100, 0.0f);
    ASSERT_FALSE(link.empty());
    const Bytes past = zmw::chainOgg(link, 84);
    ASSERT_EQ(decode(zmw::chainOgg(link, 2), 65536).frames, 400000) << "chains decode whole";
    largestAllocation = 0;
    EXPECT_FALSE(loads(past));
    if (allocationsWatched) {
        EXPECT_LT(largestAllocation.load(), size_t(1) << 20) << "refused before any sample buffer";
    }
    // Below the cap the chain is a sound.
    znAudioUnit* unit = load(zmw::chainOgg(link, 3));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 600000);
    delete unit;
}

TEST_F(OggBankTest, TheBufferGrowsWithTheFramesDecoded) {
    // Announced at the cap, with 30000 frames behind it: the stream is refused as short, and no
    // buffer of the announced 2^24 frames (64 MB) is ever made on its word.
    const Bytes atCap = zmw::withGranule(stereo, 0, int64_t(1) << 24);
    ASSERT_EQ(decode(atCap, 4096).total, int64_t(1) << 24);
    largestAllocation = 0;
    EXPECT_FALSE(loads(atCap));
    if (allocationsWatched) {
        EXPECT_LT(largestAllocation.load(), size_t(4) << 20);
    }
    // A stream longer than the first buffer (65536 frames) grows to hold all of it, in order.
    const Bytes longer = zmw::encodeOgg(zmw::noiseSamples(150000, 1), 1, 44100);
    const Decoded whole = decode(longer, 150000);
    ASSERT_EQ(whole.frames, 150000);
    znAudioUnit* unit = load(longer);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->store()->frameCount(), 150000);
    znStream s;
    ASSERT_TRUE(s.openMemory(longer.data(), static_cast<int32_t>(longer.size())));
    znOggReader direct;
    ASSERT_TRUE(direct.init());
    int32_t c, r, b;
    int64_t total;
    ASSERT_TRUE(direct.open(s, c, r, b, total));
    std::vector<int16_t> frames(150000);
    int32_t got = 0;
    ASSERT_TRUE(direct.readFrames(frames.data(), 150000, got));
    ASSERT_EQ(got, 150000);
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), unit->store()->samples()));
    delete unit;
}

TEST_F(OggBankTest, AStreamShorterThanAnnouncedIsRefused) {
    // The last packet may decode a little past 30000 frames, never 5000.
    for (int64_t announced : {int64_t(35000), int64_t(1) << 20}) {
        const Bytes forged = zmw::withGranule(stereo, 0, announced);
        const Decoded d = decode(forged, 4096);
        ASSERT_EQ(d.total, announced);
        ASSERT_LT(d.frames, announced);
        EXPECT_FALSE(loads(forged)) << announced;
    }
    // Announcing less cuts the sound there.
    znAudioUnit* unit = load(zmw::withGranule(stereo, 0, 20000));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 20000);
    delete unit;
}

TEST_F(OggTest, ReaderRefusals) {
    znOggReader r;
    znStream s;
    ASSERT_TRUE(s.openMemory(stereo.data(), static_cast<int32_t>(stereo.size())));
    int32_t c, rate, bits;
    int64_t total;
    EXPECT_FALSE(r.open(s, c, rate, bits, total)); // not initialised
    int16_t buffer[8];
    int32_t got = 0;
    EXPECT_FALSE(r.readFrames(buffer, 1, got)); // not open
}

TEST(OggCallbacks, OverAMemoryStream) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    znStream s;
    ASSERT_TRUE(s.openMemory(bytes, 10));
    uint8_t out[16] = {};
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 4u);
    EXPECT_EQ(oggStreamTell(&s), 4);
    EXPECT_EQ(oggStreamSeek(&s, 0, SEEK_END), 0);
    EXPECT_EQ(oggStreamTell(&s), 10);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 0u);
    EXPECT_EQ(oggStreamSeek(&s, 11, SEEK_SET), 1);
    EXPECT_EQ(oggStreamSeek(&s, int64_t(1) << 40, SEEK_SET), 1);
    EXPECT_EQ(oggStreamSeek(&s, 8, SEEK_SET), 0);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 2u);
    EXPECT_EQ(oggStreamClose(&s), 0);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 0u);
}

} // namespace
