/*
 * Runs the include checker on a fixture tree kept on disk, on small trees written through a test
 * host and on tables built in memory. Expected faults are compared as whole lists, so wording,
 * number and order are all pinned, and a reworded message means a changed test. Reading and
 * checking are tested apart: a table that cannot be parsed makes icReadTable return false with one
 * error, while a table that parses but contradicts itself gives a list of faults from
 * icCheckTable.
 */
#include "tools/include_check/include_check.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The fixture is read in place from the source folder, so an edit there shifts the line numbers
// and totals expected below.
std::string fixture() {
    return testSourceDir() + "/tools/include_check/fixture";
}

// The fixture tree breaks each rule once, beside includes that are allowed: through a chain of
// dependencies, within a module's own detail/ folder, from tests to their writers and support.
TEST(IncludeCheck, FixtureTreeFaultsNamedByFileAndLine) {
    std::vector<icModule> modules;
    std::string error;
    ASSERT_TRUE(icReadTable(fixture() + "/modules.txt", modules, error)) << error;
    // Modules 0, 1 and 3 are indexed below, so a wrong count has to end the test here instead of
    // reading past the vector.
    ASSERT_EQ(modules.size(), 6u);
    EXPECT_EQ(modules[1].name, "low_write");
    EXPECT_EQ(modules[1].kind, "tooling");
    EXPECT_EQ(modules[0].dirs, (Lines{"low", "low/detail"}));
    EXPECT_EQ(modules[3].testDepends, Lines{"low_write"});

    // Faults in the table do not stop the tree check: the same faulty modules go on to icCheckTree
    // below.
    EXPECT_EQ(icCheckTable(modules), (Lines{
                                         "future depends on later, which is not declared",
                                         "future depends on low_write, which the game never links",
                                     }));

    const icTreeResult tree = icCheckTree(fixture(), modules);
    EXPECT_EQ(
        tree.faults,
        (Lines{
            "high/extra/stray.h: belongs to no module: name its folder in a zn_add_module call",
            "high/high.cpp:3: \"low/write/writer.h\" is in low_write, which high does not depend on",
            "high/high.cpp:4: \"high/test_probe.h\" is a test-only header, for test sources only",
            "high/high.cpp:5: \"high/nowhere.h\" is not a file of the tree (includes start at the root)",
            "high/high.cpp:6: <low/low.h> is a header of the tree: include it with quotes",
            "low/low.cpp:4: \"mid/mid.h\" is in mid, which low does not depend on",
            "mid/mid.h:3: \"low/detail/inner.h\" is private to low",
            "support/test_help.h:3: \"high/extra/stray.h\" belongs to no module",
        }));
    // The totals catch a scan that silently skips files or includes, which the fault list cannot
    // show when the skipped ones have no fault.
    EXPECT_EQ(tree.files, 10);
    EXPECT_EQ(tree.includes, 19);
}

// A folder rule holds inside one module, for a folder's subfolders, tests included; the folder
// beside it and the one a name only begins like it are free.
TEST(IncludeCheck, FolderRuleKeepsTwoFoldersOfOneModuleApart) {
    znTestHost host;
    // All the folders belong to the one module core, so the module rules allow every include
    // between them and only the folder rule can give a fault.
    host.writeFile("modules.txt", "never unit play\n"
                                  "module core library\ndir unit\ndir unit/role\ndir play\ndir player\n");
    host.writeFile("unit/unit.h", "#pragma once\n");
    // "player" begins with the letters of "play", so a plain prefix comparison would wrongly fault
    // this include.
    host.writeFile("unit/unit.cpp", "#include \"unit/unit.h\"\n#include \"player/player.h\"\n");
    // The one expected fault: unit/role lies under unit, and being a test source does not exempt
    // it.
    host.writeFile("unit/role/role_test.cpp", "#include \"unit/unit.h\"\n#include \"play/play.h\"\n");
    // The rule runs one way, so play may include unit.
    host.writeFile("play/play.h", "#pragma once\n#include \"unit/unit.h\"\n");
    host.writeFile("player/player.h", "#pragma once\n");
    std::vector<icModule> modules;
    std::vector<icFolderRule> rules;
    std::string error;
    ASSERT_TRUE(icReadTable(host.path("modules.txt"), modules, rules, error)) << error;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].from, "unit");
    EXPECT_EQ(rules[0].to, "play");
    EXPECT_EQ(icCheckTree(host.path(""), modules, rules).faults,
              Lines{"unit/role/role_test.cpp:2: \"play/play.h\" is under play, which unit never includes"});
    EXPECT_TRUE(icCheckTree(host.path(""), modules).faults.empty()) << "without the rule one module is free";

    host.writeFile("modules.txt", "never unit\n");
    EXPECT_FALSE(icReadTable(host.path("modules.txt"), modules, rules, error));
    EXPECT_EQ(error, host.path("modules.txt") + ":1: never unit without the folder it never includes");
}

TEST(IncludeCheck, TableFaults) {
    const auto module = [](std::string name, std::string kind, Lines dirs, Lines depends,
                           Lines testDepends = {}) {
        return icModule{std::move(name), std::move(kind), std::move(dirs), std::move(depends),
                        std::move(testDepends)};
    };
    // A dependency gives one fault even where two would fit: "later" names "plan", which is both
    // planned and declared further down, and only the order is reported. "writer" stands after
    // "plan", so there the planned kind shows.
    const std::vector<icModule> modules = {
        module("core", "library", {"core"}, {}),
        module("again", "library", {"core"}, {"later"}),
        module("core", "odd", {"odd"}, {}, {"tool"}),
        module("later", "library", {"later"}, {"tool", "plan"}),
        module("tool", "tool", {"tools/tool"}, {"core"}),
        module("plan", "planned", {"plan"}, {"core"}),
        module("writer", "tooling", {"writer"}, {"plan"}, {"nothing"}),
    };
    // Faults of the declarations come first for the whole table, then those of the dependencies in
    // module order. The tests of core name a tool declared later and are faulted only for its
    // missing library, so test dependencies are not held to the declaration order.
    EXPECT_EQ(icCheckTable(modules), (Lines{
                                         "again: core is already a folder of core",
                                         "core: unknown kind \"odd\"",
                                         "core: declared twice",
                                         "again depends on later, which is declared after it",
                                         "the tests of core depend on tool, which has no library",
                                         "later depends on tool, which is declared after it",
                                         "later depends on plan, which is declared after it",
                                         "writer depends on plan, which is only planned",
                                         "the tests of writer depend on nothing, which is not declared",
                                     }));
}

TEST(IncludeCheck, UnreadableTablesNameTheLine) {
    znTestHost host;
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"dir engine\n", ":1: \"dir\" before the first module"},
        {"# note\nmodule a library\nsize 3\n", ":3: unknown key \"size\""},
        {"module a\n", ":1: module a without a kind"},
        {"module a library\ndir\n", ":2: \"dir\" without a value"},
        {"module a library\ndir x y\n", ":2: more than one value"},
    };
    for (const Case& c : cases) {
        host.writeFile("modules.txt", c.text);
        std::vector<icModule> modules;
        std::string error;
        EXPECT_FALSE(icReadTable(host.path("modules.txt"), modules, error)) << c.text;
        EXPECT_EQ(error, host.path("modules.txt") + c.message) << c.text;
    }
    std::vector<icModule> modules;
    std::string error;
    // For a missing file only the failure is pinned, not the wording of the error.
    EXPECT_FALSE(icReadTable(host.path("none.txt"), modules, error));
}

} // namespace
