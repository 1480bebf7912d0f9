/*
 * Tests the generator's fixed sequence and the bags filled from it. The fixture points the global
 * generator at its own fresh one, so each test starts from the same state and exact slots can be
 * expected. Some tests use the six global bags, others a local bag with a shape that is hard to
 * fill.
 */
#include "game/state/game_rand.h"

#include "engine/data/error.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GameRand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        gGameRand = &rand;
    }
    // The global pointer leads to a member of the fixture, so it is cleared before that member
    // goes away.
    void TearDown() override {
        freeGameRand(bags);
        gGameRand = nullptr;
    }
    static std::vector<int> hitsOf(const vqRandBag& bag) {
        std::vector<int> out;
        for (int32_t i = 0; i < bag.size; ++i)
            if (bag.slots[i]) out.push_back(i);
        return out;
    }
    znTestHost host;
    vqGameRandBags bags;
    znRand16 rand;
};

TEST_F(GameRand, PinnedSequenceFromTheStartValues) {
    const int expected[] = {0x5649, 0x8e67, 0xb0e4, 0x4b3f, 0x23fc};
    EXPECT_EQ(rand.next(0), 0);
    EXPECT_EQ(rand.a, 0x1145) << "n = 0 does not step";
    // With this range the result is the 16-bit value modulo 0xffff, so 0x5649 comes back
    // unchanged.
    for (int v : expected) EXPECT_EQ(rand.next(0x10000 - 1), v % 0xffff);
}

TEST_F(GameRand, BagsFilledInTableOrderFromOneGenerator) {
    ASSERT_TRUE(createGameRand(bags));
    // The bags draw from one generator in turn, so a change to the shape or order of one bag
    // shifts the slots expected for those after it.
    EXPECT_EQ(hitsOf(*gRandBags[randBagType1]), (std::vector<int>{28, 44, 89}));
    EXPECT_EQ(hitsOf(*gRandBags[randBagType2]), (std::vector<int>{3}));
    EXPECT_EQ(hitsOf(*gRandBags[randBagType3]), (std::vector<int>{0}));
    EXPECT_EQ(hitsOf(*gRandBags[randBagType4]), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(hitsOf(*gRandBags[randBagValue]), (std::vector<int>{0}));
    EXPECT_EQ(hitsOf(*gRandBags[randBagSpare]), (std::vector<int>{8}));
    // The final state also pins how many steps the six fills took, collisions included.
    EXPECT_EQ(rand.a, 0xbb92);
    EXPECT_EQ(rand.b, 0x1a0e);
    EXPECT_FALSE(errorRecorded());
}

TEST_F(GameRand, EveryPassOfABagHoldsItsHits) {
    ASSERT_TRUE(createGameRand(bags));
    for (int pass = 0; pass < 20; ++pass) {
        int hits3 = 0, hits2 = 0;
        uint8_t value = 0;
        // Two draws of type 3 and five of type 2 are one whole pass of those bags, and each holds
        // a single hit. Slots are 0 or 1, so the sums count hits.
        for (int i = 0; i < 2; ++i) {
            uint8_t hit = 0;
            gameRandByte(3, hit, value);
            hits3 += hit;
        }
        for (int i = 0; i < 5; ++i) {
            uint8_t hit = 0;
            gameRandByte(2, hit, value);
            hits2 += hit;
        }
        EXPECT_EQ(hits3, 1) << "pass " << pass;
        EXPECT_EQ(hits2, 1) << "pass " << pass;
    }
}

TEST_F(GameRand, CrowdedBagMayEndShortButNeverOverfills) {
    vqRandBag bag;
    // With 8 hits in 10 slots, late steps often land on marked slots and ten in a row end the fill
    // early. The first step finds an empty bag, so there is at least one hit.
    ASSERT_TRUE(bag.create(10, 8, &rand));
    for (int i = 0; i < 200; ++i) {
        bag.refill();
        const size_t n = hitsOf(bag).size();
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 8u);
    }
    vqRandBag full;
    ASSERT_TRUE(full.create(3, 5, &rand)); // more hits than slots: the bag fills, then gives up
    full.refill();
    EXPECT_EQ(hitsOf(full).size(), 3u);
    EXPECT_EQ(recordedError(), "game rand over");
}

TEST_F(GameRand, ValueBagOnlyAfterAHit) {
    ASSERT_TRUE(createGameRand(bags));
    vqRandBag& valueBag = *gRandBags[randBagValue];
    const int32_t before = valueBag.position;
    uint8_t hit = 0, value = 77;
    gameRandByte(0, hit, value);
    EXPECT_EQ(value, 77) << "no hit: the value byte stays";
    EXPECT_EQ(valueBag.position, before);
    hit = 1;
    gameRandByte(0, hit, value); // type 0 with a hit draws only from the value bag
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(value, valueBag.slots[before]);
    // The value bag has 5 slots and stood at 0 after its fill, so one draw cannot wrap it.
    EXPECT_EQ(valueBag.position, before + 1);
}

TEST_F(GameRand, WithoutAGeneratorBagsStayEmptyAndReadZero) {
    gGameRand = nullptr;
    ASSERT_TRUE(createGameRand(bags));
    EXPECT_EQ(recordedError(), "game rand");
    // Starting from 9 shows that 0 is really stored, not left over.
    uint8_t hit = 9, value = 9;
    gameRandByte(1, hit, value);
    EXPECT_EQ(hit, 0);
    hit = 1;
    gameRandByte(0, hit, value);
    EXPECT_EQ(value, 0);
    refillGameRand(); // harmless on empty bags
}

} // namespace
