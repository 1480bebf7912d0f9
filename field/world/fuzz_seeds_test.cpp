/*
 * Compares each committed fuzz seed, byte for byte, with what its writer makes now, or rewrites
 * the files when the environment variable is set.
 */
#include "field/world/test_world_seeds.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The committed seeds are what the writers make; ZN_WRITE_SEEDS=1 writes them anew.
void expectSeeds(const std::string& folder, const vqWorldSeeds::Seeds& seeds) {
    const std::string path = testSourceDir() + "/" + folder + "/";
    // Only the variable's presence counts, so even an empty or zero value makes the run write
    // instead of compare.
    const bool write = std::getenv("ZN_WRITE_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        if (write) {
            std::ofstream(path + name, std::ios::binary) << bytes;
            continue;
        }
        // A file that cannot be opened reads as empty and so differs from any seed that has bytes.
        std::ifstream in(path + name, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(committed, bytes) << path + name;
    }
}

TEST(FieldFuzzSeeds, AreWhatTheWritersMake) {
    znTestHost host; // 2026-01-15 12:00:00 in every header
    expectSeeds("field/world/corpus/world_file", vqWorldSeeds::worldFileSeeds());
    expectSeeds("field/profiles/corpus/profile_record", vqWorldSeeds::profileSeeds());
}

} // namespace
