// The demo package's music and sound effects, as the build made and packed them, through the real
// services (the sound effects on the audio device SDL's test environment gives).
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using namespace soundtest;

class SoundDemoData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        ASSERT_TRUE(catalog.setPackagePath(ZN_DEMO_PACKAGE));
        ASSERT_TRUE(catalog.import());
    }
    // The effect bank with every sound of the list loaded.
    void loadList(vqSe& se) {
        ASSERT_TRUE(se.init());
        ASSERT_TRUE(se.readList(catalog));
        int32_t total = 0, done = 0, calls = 0;
        do {
            ASSERT_TRUE(se.loadStep(total, done)) << recorded();
        } while (done < total && ++calls < 1000);
    }
    znTestHost host;
    znCatalog catalog;
};

TEST_F(SoundDemoData, TheEffectsOfTheListLoadAndTheExtraOneToo) {
    vqSe se;
    loadList(se);
    if (HasFatalFailure()) return;
    for (int32_t slot : {24, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 100}) {
        ASSERT_NE(se.slot(slot).unit, nullptr) << slot;
        EXPECT_STREQ(se.slot(slot).unit->name(), seNameTable[slot].name);
        const int32_t frames = se.slot(slot).unit->store()->frameCount();
        // Interface sounds are short; the stream is a two-second loop.
        if (slot == 100)
            EXPECT_EQ(frames, 88200);
        else
            EXPECT_LT(frames, 44100) << slot;
    }
    EXPECT_TRUE(se.loadExtra("chime")) << recorded();
    EXPECT_EQ(se.find("chime"), vqSe::firstExtraSlot);
}

// The sounds that room play marks (the player's, the damage classes', the room units'): each
// loads, is short and not silent, and no two are the same sound (they are told apart by ear).
TEST_F(SoundDemoData, TheSoundsOfRoomPlayLoadAndDiffer) {
    vqSe se;
    loadList(se);
    if (HasFatalFailure()) return;
    const int32_t slots[] = {1,  3,  4,  5,  6,  11, 12, 13, 19, 20, 28, 33, 41, 42, 43,  46,
                             47, 48, 49, 50, 51, 52, 59, 61, 64, 65, 68, 70, 71, 72, 74,  78,
                             80, 81, 82, 83, 85, 86, 87, 89, 90, 91, 92, 93, 95, 96, 104, 106};
    std::map<std::vector<int16_t>, int32_t> seen;
    for (int32_t slot : slots) {
        ASSERT_NE(se.slot(slot).unit, nullptr) << slot;
        const znPlayPCM* store = se.slot(slot).unit->store();
        ASSERT_NE(store, nullptr) << slot;
        const int32_t frames = store->frameCount();
        EXPECT_GT(frames, 0) << slot;
        EXPECT_LT(frames, 44100) << slot;
        const std::vector<int16_t> samples(store->samples(), store->samples() + frames * store->channels());
        int32_t peak = 0;
        for (int16_t v : samples) peak = std::max(peak, std::abs(int32_t(v)));
        EXPECT_GT(peak, 32768 / 20) << slot << " is heard";
        const auto [at, added] = seen.emplace(samples, slot);
        EXPECT_TRUE(added) << slot << " sounds like " << at->second;
    }
}

// The demo tune loops; the fanfare, played once, ends by itself after its four bars.
TEST_F(SoundDemoData, BothPiecesLoadAndTheFanfareEnds) {
    ScriptedQueue queue;
    vqBgm bgm;
    bgm.setQueue(&queue);
    ASSERT_TRUE(bgm.init(catalog));
    EXPECT_FLOAT_EQ(bgm.configuredVolume(), 0.6f);
    for (const char* name : {"demo", "fanfare"}) {
        ASSERT_TRUE(bgm.requestName(name));
        ASSERT_TRUE(bgm.requestLoad());
        ASSERT_TRUE(pumpWhileLoading(bgm)) << name << ": " << recorded();
        ASSERT_TRUE(bgm.isCurrent(name));
    }
    ASSERT_TRUE(bgm.requestPlay(0, false));
    ASSERT_TRUE(bgm.update());
    int refills = 0;
    while (bgm.outputState() != vqBgm::outputIdle || refills == 0) {
        ASSERT_TRUE(queue.refill());
        ASSERT_LT(++refills, 200) << "it never ended";
    }
    // 4 bars of 4 beats at 150 a minute: 6.4 s, 68.9 buffers of 4096 frames.
    EXPECT_EQ(refills, 70) << "the buffer after the last one with music finds it stopped";
}

} // namespace
