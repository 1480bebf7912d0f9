/*
 * Compares the seed files in the source tree with what the seed writers produce now, or writes
 * those files when the environment asks for it. One helper does both for a folder and a list of
 * named byte strings, and the test calls it for each kind of seed.
 */
#include "game/state/test_fuzz_fixtures.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The committed seeds are what the writers make; ZN_WRITE_SEEDS=1 writes them anew. Seeds of the
// demo's files are written with them, and only have to be there.
void expectSeeds(const char* entry, const vqFuzzFixtures::Seeds& seeds, bool compared = true) {
    const std::string folder = testSourceDir() + "/game/state/corpus/" + entry + "/";
    // Only the presence of the variable counts, so a value of 0 also switches to writing.
    const bool write = std::getenv("ZN_WRITE_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = folder + name;
        if (write) {
            // Tested before the file is opened, so an empty seed does not wipe an existing one.
            // The assertion leaves this call, but the test goes on with the next list.
            ASSERT_FALSE(bytes.empty()) << path;
            std::ofstream(path, std::ios::binary) << bytes;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The iterators read the stream's buffer directly and do not touch its state, so this
        // fails when the file could not be opened.
        EXPECT_TRUE(in.good() || in.eof()) << path;
        if (compared)
            EXPECT_EQ(committed, bytes) << path << " (ZN_WRITE_SEEDS=1 writes it anew)";
        else
            EXPECT_FALSE(committed.empty()) << path;
    }
}

TEST(FuzzSeeds, AreWhatTheWritersMake) {
    znTestHost host;
    expectSeeds("flags", vqFuzzFixtures::flagSeeds());
    expectSeeds("goods", vqFuzzFixtures::goodsSeeds());
    expectSeeds("integers", vqFuzzFixtures::integerSeeds());
    expectSeeds("slot_header", vqFuzzFixtures::slotHeaderSeeds());
    const std::string source = testSourceDir();
    expectSeeds("flags", vqFuzzFixtures::demoFlagSeeds(source), false);
    expectSeeds("goods", vqFuzzFixtures::demoGoodsSeeds(source), false);
    expectSeeds("slot_header", vqFuzzFixtures::demoSlotHeaderSeeds(source), false);
}

} // namespace
