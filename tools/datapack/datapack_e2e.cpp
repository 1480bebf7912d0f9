// The datapack program as the build runs it: its command line, and the demo package it made.
#include "engine/data/pack/datapack.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DatapackProgram : public ::testing::Test {
protected:
    std::string tree() const { return host.path("tree"); }
    std::string output() const { return host.path("out/data.bin"); }
    void file(const std::string& relative, const std::string& bytes) {
        host.writeFile("tree/" + relative, bytes);
    }
    // The tool with its output into stdout.txt and stderr.txt; its exit code.
    int run(const std::string& args) {
        const std::string command = std::string("\"") + ZN_PROGRAM_PATH + "\" " + args + " >\"" +
                                    host.path("stdout.txt") + "\" 2>\"" + host.path("stderr.txt") + "\"";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    znTestHost host;
};

TEST_F(DatapackProgram, PacksListsAndRefuses) {
    file("system/app.ini", "name = Kix\n");
    file("text/words@zh-Hans.txt", "a;\xE4\xB8\xAD\n");
    fs::create_directories(host.path("out"));
    EXPECT_EQ(run("\"" + tree() + "\" \"" + output() + "\""), 0) << host.readFile("stderr.txt");
    EXPECT_EQ(run("--list \"" + output() + "\""), 0);
    EXPECT_NE(host.readFile("stdout.txt").find("zh-Hans  words"), std::string::npos)
        << host.readFile("stdout.txt");

    file("se/blank.ogg", "");
    fs::remove(output());
    EXPECT_EQ(run("\"" + tree() + "\" \"" + output() + "\""), 1);
    EXPECT_NE(host.readFile("stderr.txt").find("se/blank.ogg"), std::string::npos);
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_EQ(run(""), 2);
}

// The listing of the demo package the build made: its groups with their entries, and an exit
// code of 0 (a listing that fails is no listing, whatever it printed before).
TEST_F(DatapackProgram, ListsTheDemoPackage) {
    ASSERT_EQ(run("--list \"" ZN_DATA_PACKAGE "\""), 0) << host.readFile("stderr.txt");
    const std::string out = host.readFile("stdout.txt");
    EXPECT_TRUE(std::regex_search(out, std::regex("group system: [0-9]+ entr[\\s\\S]*app +ini[\\s\\S]*"
                                                  "group text: [0-9]+ entr[\\s\\S]*ja +words +txt")))
        << out;
}

// The package the build makes from data/ and the generated tree lists exactly the files of the tree, each
// with its language, name, extension and size; data/src holds sources the build compiles, not data.
TEST_F(DatapackProgram, BuiltDemoPackageListsTheTree) {
    std::multiset<std::string> expected;
    std::set<std::string> groups;
    for (const fs::path& data : {fs::path(testSourceDir()) / "data", fs::path(ZN_GENDATA_DIR)})
        for (const auto& groupFolder : fs::directory_iterator(data)) {
            if (!groupFolder.is_directory() || groupFolder.path().filename() == "src") continue;
            if (groups.insert(groupFolder.path().filename().string()).second)
                expected.insert("group " + groupFolder.path().filename().string());
            for (const auto& f : fs::directory_iterator(groupFolder.path())) {
                const std::string stem = f.path().stem().string();
                const size_t at = stem.rfind('@');
                const std::string language = at == std::string::npos ? "*" : stem.substr(at + 1);
                const std::string dotted = f.path().extension().string();
                char line[512];
                std::snprintf(line, sizeof line, "%s %s %s %d", language.c_str(), stem.substr(0, at).c_str(),
                              dotted.empty() ? "-" : dotted.substr(1).c_str(),
                              static_cast<int>(fs::file_size(f.path())));
                expected.insert(line);
            }
        }
    ASSERT_FALSE(expected.empty());

    std::string out, error;
    ASSERT_TRUE(dpList(ZN_DATA_PACKAGE, out, error)) << error;
    std::multiset<std::string> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        ASSERT_GE(w.size(), 4u) << line;
        listed.insert(w[0] == "group" ? "group " + w[1].substr(0, w[1].size() - 1)
                                      : w[0] + " " + w[1] + " " + w[2] + " " + w[3]);
    }
    EXPECT_EQ(listed, expected) << out;
}

} // namespace
