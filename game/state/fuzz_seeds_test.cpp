#include "game/state/test_fuzz_fixtures.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The committed seeds are what the writers make; ZN_WRITE_SEEDS=1 writes them anew.
void expectSeeds(const char* entry, const vqFuzzFixtures::Seeds& seeds) {
    const std::string folder = testSourceDir() + "/game/state/corpus/" + entry + "/";
    const bool write = std::getenv("ZN_WRITE_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = folder + name;
        if (write) {
            std::ofstream(path, std::ios::binary) << bytes;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(in.good() || in.eof()) << path;
        EXPECT_EQ(committed, bytes) << path;
    }
}

TEST(FuzzSeeds, AreWhatTheWritersMake) {
    znTestHost host;
    expectSeeds("flags", vqFuzzFixtures::flagSeeds());
    expectSeeds("goods", vqFuzzFixtures::goodsSeeds());
    expectSeeds("integers", vqFuzzFixtures::integerSeeds());
    expectSeeds("slot_header", vqFuzzFixtures::slotHeaderSeeds());
}

} // namespace
