#pragma once
// The include check: every #include "..." of the tree against the module declarations, as
// cmake/modules.cmake writes them into the build (one block a module, lowest first):
//
//   module NAME KIND        KIND: library, tooling (the game never links it), tool, support
//                           (tests/support) or planned (no sources yet)
//   dir FOLDER              one a folder, from the repository root, one level
//   depends NAME            one a dependency
//   test_depends NAME       one a dependency of its tests, fuzz entries and benchmarks
//   never FROM TO           a folder rule, anywhere in the table: no file under FROM includes
//                           one under TO (subfolders of either count)
//
// A file may include the headers of its own module and of the modules that module depends on,
// directly or through others. Test sources (*_test.cpp, *_fuzz.cpp, *_bench.cpp, *_e2e.cpp, the
// test-only headers test_*.h, and every file of a support module) may also include those of
// their module's test dependencies and of the support modules. Besides: only a module's own files
// include its detail/ folders, only test sources include test-only headers, project headers are
// included with quotes and from the root, and every .cpp and .h file belongs to a module.

#include <string>
#include <vector>

struct icModule {
    std::string name;
    std::string kind;
    std::vector<std::string> dirs, depends, testDepends;
};

struct icFolderRule {
    std::string from, to;
};

// Reads the table; false with a message naming the line.
bool icReadTable(const std::string& path, std::vector<icModule>& out, std::vector<icFolderRule>& rules,
                 std::string& error);
bool icReadTable(const std::string& path, std::vector<icModule>& out, std::string& error);

// The faults of the declarations themselves, one line each: names declared twice, folders in two
// modules, dependencies that are unknown, declared later, planned, tools, or (for what the game
// links) tooling.
std::vector<std::string> icCheckTable(const std::vector<icModule>& modules);

struct icTreeResult {
    std::vector<std::string> faults; // "path:line: what" (or "path: what"), in path and line order
    int files = 0, includes = 0;
};

// Walks the top folders of every declared folder under `root`, leaving out folders named
// "fixture" (test trees of their own), and checks every .cpp and .h file found, against the
// modules and then the folder rules.
icTreeResult icCheckTree(const std::string& root, const std::vector<icModule>& modules,
                         const std::vector<icFolderRule>& rules = {});
