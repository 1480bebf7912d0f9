// include_check ROOT TABLE: checks every #include "..." under ROOT against the module table the
// build writes (build/modules.txt); prints each fault as "path:line: what" and fails on any.
#include "tools/include_check/include_check.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: include_check ROOT TABLE\n");
        return 2;
    }
    std::vector<icModule> modules;
    std::vector<icFolderRule> rules;
    std::string error;
    if (!icReadTable(argv[2], modules, rules, error)) {
        std::fprintf(stderr, "include_check: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> faults = icCheckTable(modules);
    for (const std::string& f : faults) std::printf("%s: %s\n", argv[2], f.c_str());
    const icTreeResult tree = icCheckTree(argv[1], modules, rules);
    for (const std::string& f : tree.faults) std::printf("%s\n", f.c_str());
    const size_t count = faults.size() + tree.faults.size();
    std::printf("include_check: %d files, %d includes, %zu fault%s\n", tree.files, tree.includes, count,
                count == 1 ? "" : "s");
    return count == 0 ? 0 : 1;
}
