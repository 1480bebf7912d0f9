// The recorded-behaviour fixtures of field/units/traces, each run in the sandbox, and the runner's
// own answers to fixtures that are bad or do not hold.
#include "engine/data/error.h"
#include "field/units/sandbox/trace_fixture.h"
#include "field/units/type_registry.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs fixture texts through runTraceFixture and checks both its verdict and the mismatches it
// hands back. One test takes the .trace files of a folder on disk; the others use inline texts,
// one with expectations that do not hold and a table of malformed ones. Every run gets its own
// empty mismatch vector, so the entries a test indexes or prints belong to that run alone. SetUp
// clears the recorded error before each test.
class TraceFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
    }

    static std::string report(const std::string& file, const std::vector<vqTraceMismatch>& mismatches) {
        std::string out;
        for (const vqTraceMismatch& m : mismatches)
            out += file + ":" + std::to_string(m.line) + ": " + m.what +
                   (m.rule.empty() ? "" : " [" + m.rule + "]") + "\n";
        return out;
    }

    znTestHost host;
};

TEST_F(TraceFixtures, EveryFixtureOfTheFolderHolds) {
    // Without ZN_SOURCE_DIR the folder is looked up from the current directory, so the test then
    // has to be started at the source root.
    const char* root = std::getenv("ZN_SOURCE_DIR");
    const fs::path folder = fs::path(root ? root : ".") / "field" / "units" / "traces";
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code overload a folder that cannot be opened gives an empty range instead of
    // an exception; the check for no files below then fails the test.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".trace") files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the order of runs and of failure reports
    // the same everywhere.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no fixtures in " << folder;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<vqTraceMismatch> mismatches;
        // SetUp clears only once per test, while this loop runs many fixtures; clearing here keeps
        // an error left by one file out of the next.
        errorClear();
        const bool held = runTraceFixture(text.str(), mismatches);
        EXPECT_TRUE(held) << report(file.filename().string(), mismatches);
    }
}

// A placement marker (npc 59) only waits where it is placed, so a wrong expectation about it
// must be reported with its line and rule.
TEST_F(TraceFixtures, AMismatchNamesItsLineAndRule) {
    const std::string text = "map ....\n"
                             "place a 59 8 8\n"
                             "expect 1 a 8 8 0 - - - : stays where placed\n"
                             "expect 2 a 30 8 - - - - : a wrong x\n"
                             "expect 2 sounds 5 : no sound is made\n"
                             "expect 2 error none : nothing recorded\n";
    std::vector<vqTraceMismatch> mismatches;
    EXPECT_FALSE(runTraceFixture(text, mismatches));
    // Both failed expectations must be reported, so the runner goes on past the first one. The
    // assert also guards the indexing below.
    ASSERT_EQ(mismatches.size(), 2u) << report("inline", mismatches);
    EXPECT_EQ(mismatches[0].line, 4);
    EXPECT_EQ(mismatches[0].rule, "a wrong x");
    EXPECT_NE(mismatches[0].what.find("got 8.00 8.00"), std::string::npos) << mismatches[0].what;
    EXPECT_EQ(mismatches[1].line, 5);
    EXPECT_NE(mismatches[1].what.find("expected 5, got -"), std::string::npos) << mismatches[1].what;
}

TEST_F(TraceFixtures, ABadStatementStopsAtItsLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"map ..\nfrobnicate 1\n", 2},
        {"legend X 1\nmap XX\nmap XXX\n", 3},
        {"map .x\n", 1},
        {"legend A 1 1 1\nlegend B 1 1 1\n", 2},
        {"legend A 1 0 0\n", 1},
        {"legend A 1 0 15\n", 1},
        {"legend A 1 32 1\n", 1},
        {"cell 0 16\n", 1},
        {"map ..\nplace a 1 x 8\n", 2},
        {"map ..\nplace a 1 8 8 param=300\n", 2},
        {"map ..\nexpect 1 a 8 8 0 shown 0 0\n", 2},
        {"map ..\nexpect 1 a 8 8 : too few fields\n", 2},
        {"map ..\nexpect -1 error none : before the placements\n", 2},
        {"map ..\ninput 5 3 left\n", 2},
        {"map ..\ninput 1 3 sideways\n", 2},
        {"seed game 70000 1\n", 1},
        {"map ..\nat 1 teleport a\n", 2},
        {"map ..\nat 1 unflag x\n", 2},
        {"map ..\nexpect 1 request 0 npc:1 8 : no y\n", 2},
        {"map ..\n# nothing to check\n", 2},
        {"map ..\nplace a 1 8 8\nwatch a 1\nexpect 1 a removed : twice\n", 4},
    };
    for (const auto& c : cases) {
        std::vector<vqTraceMismatch> mismatches;
        EXPECT_FALSE(runTraceFixture(c.text, mismatches)) << c.text;
        // Unlike a failed expectation, a bad statement ends the run, so exactly one mismatch is
        // expected even where more text follows.
        ASSERT_EQ(mismatches.size(), 1u) << c.text;
        EXPECT_EQ(mismatches[0].line, c.line) << c.text << mismatches[0].what;
        EXPECT_FALSE(mismatches[0].what.empty());
    }
}

} // namespace
