// Loading sounds of every kind through the bank.
#include "engine/audio/sound_bank.h"

#include "engine/audio/mixer.h"
#include "engine/audio/ogg_reader.h"
#include "engine/audio/wav_reader.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "music/noise.h"
#include "music/write/zmwrite.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(bank.init());
        ASSERT_TRUE(noise.init());
        ASSERT_TRUE(ogg.init());
        bank.attachReaders(&wav, &noise, &ogg);
    }
    void TearDown() override { bank.release(); }
    bool load(const std::vector<uint8_t>& bytes, int32_t kind, znAudioUnit*& unit) {
        znStream s;
        if (!s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
        return bank.loadSound(unit, s, kind);
    }
    static zmw::NoiseDesign tone(int32_t samples) {
        zmw::NoiseDesign d;
        d.samples = samples;
        zmw::NoiseUnit u;
        u.envelope = {{0, 100}};
        u.main = zmw::NoiseWave{3, false, 441, 100, 0};
        d.units = {u};
        return d;
    }

    znTestHost host;
    znwXAudio2Bank bank;
    znWavReader wav;
    znmeloNoise noise;
    znOggReader ogg;
};

// A noise design is built at 44100 Hz in two channels; an unpanned one has the same two sides and
// is kept as one (below).
TEST_F(SoundBankTest, NoiseDesignBecomes44100) {
    znAudioUnit* unit = nullptr;
    ASSERT_TRUE(load(zmw::writeNoise(tone(4410)), soundNoise, unit));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->channels(), 1);
    EXPECT_EQ(unit->store()->rate(), 44100);
    EXPECT_EQ(unit->store()->frameCount(), 4410);
    EXPECT_EQ(unit->voice()->channels(), 1);
    bool sound = false;
    for (int32_t i = 0; i < 4410; ++i) sound = sound || unit->store()->samples()[i] != 0;
    EXPECT_TRUE(sound);
    EXPECT_TRUE(unit->play(false));
    delete unit;
}

// Two sides that are the same throughout are kept as one: half the memory, and what is heard is
// the same, since a voice of one channel plays into both sides alike (both mixes below match
// sample for sample). Sides that differ anywhere, even in one frame, stay two.
TEST_F(SoundBankTest, TheSameTwoSidesAreKeptAsOne) {
    constexpr int32_t frames = 300;
    std::vector<int16_t> same(2 * frames), lastDiffers, oneSide(frames);
    for (int32_t f = 0; f < frames; ++f) {
        same[2 * f] = same[2 * f + 1] = static_cast<int16_t>((f * 337) % 20000 - 10000);
        oneSide[f] = same[2 * f];
    }
    lastDiffers = same;
    lastDiffers.back() = static_cast<int16_t>(lastDiffers.back() + 1);
    zmw::NoiseDesign panned = tone(frames);
    panned.units[0].pan = 60;
    // The panned design as the library builds it, both sides.
    std::vector<int16_t> pannedBuilt;
    {
        const std::vector<uint8_t> bytes = zmw::writeNoise(panned);
        znStream s;
        ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
        void* block = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(noise.build(&s, &block, &size));
        pannedBuilt.assign(static_cast<int16_t*>(block), static_cast<int16_t*>(block) + size / 2);
        std::free(block);
    }
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t kind;
        const std::vector<int16_t>& heard; // the two sides as decoded
        int32_t channelsKept;
    } cases[] = {
        {"a stereo WAV with the same sides", zmw::writeWav(same, 2, 44100), soundWav, same, 1},
        {"one frame differs", zmw::writeWav(lastDiffers, 2, 44100), soundWav, lastDiffers, 2},
        {"a panned noise design", zmw::writeNoise(panned), soundNoise, pannedBuilt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znAudioUnit* unit = nullptr;
        ASSERT_TRUE(load(c.bytes, c.kind, unit));
        const znPlayPCM* store = unit->store();
        ASSERT_EQ(store->channels(), c.channelsKept);
        EXPECT_EQ(unit->voice()->channels(), c.channelsKept);
        ASSERT_EQ(store->frameCount(), frames);
        const std::vector<int16_t> kept(store->samples(), store->samples() + c.channelsKept * frames);
        EXPECT_EQ(kept, c.channelsKept == 1 ? oneSide : c.heard);
        // Mixed as kept and as decoded, at half the speed so that every sample is interpolated.
        std::vector<int32_t> mixes[2];
        for (int m = 0; m < 2; ++m) {
            znMixer mixer;
            const std::unique_ptr<znMixVoice> v(m == 0 ? mixer.createVoice(2, 22050, 1)
                                                       : mixer.createVoice(c.channelsKept, 22050, 1));
            ASSERT_NE(v, nullptr);
            ASSERT_TRUE(v->submit(m == 0 ? c.heard.data() : kept.data(), frames, 0) && v->start());
            mixes[m].assign(4 * frames, 0);
            mixer.mixInto(mixes[m].data(), 2 * frames);
        }
        EXPECT_EQ(mixes[0], mixes[1]);
        delete unit;
    }
}

TEST_F(SoundBankTest, BadInputFailsWithoutAUnit) {
    const std::vector<uint8_t> design = zmw::writeNoise(tone(4410));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t kind;
    } cases[] = {
        {"noise cut short", std::vector<uint8_t>(design.begin(), design.begin() + design.size() / 2),
         soundNoise},
        {"noise of garbage", std::vector<uint8_t>(64, 0x33), soundNoise},
        {"wav of garbage", std::vector<uint8_t>(64, 0x33), soundWav},
        {"ogg of garbage", std::vector<uint8_t>(64, 0x33), soundOgg},
        {"unknown kind", design, 4},
        {"kind 0", design, 0},
    };
    for (const Case& c : cases) {
        znAudioUnit* unit = nullptr;
        EXPECT_FALSE(load(c.bytes, c.kind, unit)) << c.name;
        EXPECT_EQ(unit, nullptr) << c.name;
    }
}

TEST_F(SoundBankTest, KindWithoutItsDecoderFails) {
    bank.attachReaders(nullptr, nullptr, nullptr);
    znAudioUnit* unit = nullptr;
    EXPECT_FALSE(load(zmw::writeNoise(tone(100)), soundNoise, unit));
    EXPECT_EQ(unit, nullptr);
}

TEST_F(SoundBankTest, StopAllWithAnEmptyTable) {
    bank.stopAll(true);
    bank.stopAll(false);
    EXPECT_TRUE(bank.isOpen());
    EXPECT_NE(bank.mixer(), nullptr);
}

TEST_F(SoundBankTest, UnitOutlivesTheBank) {
    znAudioUnit* unit = nullptr;
    ASSERT_TRUE(load(zmw::writeNoise(tone(441)), soundNoise, unit));
    ASSERT_TRUE(unit->play(true));
    bank.release(); // its voice stops mixing; deleting it later is safe
    delete unit;
}

} // namespace
