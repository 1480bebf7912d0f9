// Loading sounds of every kind through the bank.
#include "engine/audio/sound_bank.h"

#include "engine/audio/ogg_reader.h"
#include "engine/audio/wav_reader.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "music/noise.h"
#include "music/write/zmwrite.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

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

TEST_F(SoundBankTest, NoiseDesignBecomesStereo44100) {
    znAudioUnit* unit = nullptr;
    ASSERT_TRUE(load(zmw::writeNoise(tone(4410)), soundNoise, unit));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->channels(), 2);
    EXPECT_EQ(unit->store()->rate(), 44100);
    EXPECT_EQ(unit->store()->frameCount(), 4410);
    EXPECT_EQ(unit->voice()->channels(), 2);
    bool sound = false;
    for (int32_t i = 0; i < 2 * 4410; ++i) sound = sound || unit->store()->samples()[i] != 0;
    EXPECT_TRUE(sound);
    EXPECT_TRUE(unit->play(false));
    delete unit;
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
