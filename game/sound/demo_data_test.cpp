// The demo package's music and sound effects, as the build made and packed them, through the real
// services (the sound effects on the audio device SDL's test environment gives).
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"
#include "game/sound/test_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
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

// Every slot of the table has its noise design (room play, the interface and the events mark
// them by number or by name): each loads, is short and not silent, and no two are the same sound
// (they are told apart by ear). The two Ogg Vorbis sounds are the test above's.
TEST_F(SoundDemoData, EverySoundOfTheTableLoadsAndTheyDiffer) {
    vqSe se;
    loadList(se);
    if (HasFatalFailure()) return;
    std::map<std::vector<int16_t>, int32_t> seen;
    for (int32_t slot = 0; slot < seBuiltinCount; ++slot) {
        if (slot == 34 || slot == 100) continue;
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

// Every piece of the package, played once through the game's music service at the configured
// volume: heard from its first note to its last (no second without sound), never at full scale,
// and the game's own tunes 30 to 90 seconds long.
TEST_F(SoundDemoData, EveryPieceIsHeardThroughoutAndNeverClips) {
    znStringList* listed = nullptr;
    ASSERT_TRUE(catalog.listBgmEntries(listed)) << recorded();
    const std::unique_ptr<znStringList> hold(listed);
    const std::vector<std::string> names(listed->items, listed->items + listed->count);
    const std::set<std::string> gameTunes = {"title", "map", "harbour", "grove", "caves", "ruins", "shrine", "ending"};
    std::set<std::string> wanted = gameTunes;
    wanted.insert({"demo", "fanfare"});
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), wanted);

    ScriptedQueue queue;
    vqBgm bgm;
    bgm.setQueue(&queue);
    ASSERT_TRUE(bgm.init(catalog));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(bgm.requestName(name.c_str()));
        ASSERT_TRUE(bgm.requestLoad());
        ASSERT_TRUE(pumpWhileLoading(bgm)) << recorded();
        ASSERT_TRUE(bgm.isCurrent(name.c_str()));
        ASSERT_TRUE(bgm.requestPlay(0, false));
        ASSERT_TRUE(bgm.update());
        Samples heard;
        for (int refills = 0; bgm.outputState() != vqBgm::outputIdle || refills == 0;) {
            ASSERT_TRUE(queue.refill());
            for (const Samples& b : queue.written.take()) heard.insert(heard.end(), b.begin(), b.end());
            ASSERT_LT(++refills, 1200) << "it never ended";
        }
        ASSERT_TRUE(bgm.update()); // the play is over: the loader is free for the next piece
        size_t first = 0, last = heard.size();
        while (first < last && heard[first] == 0) ++first;
        while (last > first && heard[last - 1] == 0) --last;
        ASSERT_LT(first, last) << "nothing was heard";
        int32_t peak = 0;
        double power = 0;
        for (size_t i = first; i < last; ++i) {
            peak = std::max(peak, std::abs(int32_t(heard[i])));
            power += double(heard[i]) * heard[i];
        }
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(std::sqrt(power / double(last - first)), 32768 * 0.03) << "too quiet (-30 dBFS)";
        // Every whole second from the first note on holds sound above -60 dBFS.
        const size_t second = 2 * 44100;
        for (size_t at = first; at + second <= last; at += second) {
            double p = 0;
            for (size_t i = at; i < at + second; ++i) p += double(heard[i]) * heard[i];
            EXPECT_GT(std::sqrt(p / double(second)), 32768 * 0.001) << "silent at " << (at - first) / second << " s";
        }
        const double seconds = double(last - first) / second;
        if (gameTunes.count(name)) {
            EXPECT_GE(seconds, 30.0);
            EXPECT_LE(seconds, 90.0);
        }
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
