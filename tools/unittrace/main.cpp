// unittrace: runs a unit scenario headless and prints what every unit does, update by update.
#include "engine/data/error.h"
#include "field/units/sandbox/unit_trace.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    // The argument count is tested first, so argv[1] is read only when it exists. Asked-for help
    // is a success on standard output.
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(unitTraceHelp, argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "unittrace: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The error state is set up before the run, which returns nonzero for a bad scenario and fills
    // out either way.
    errorInit();
    std::string out;
    const int bad = runUnitTrace(text.str(), out);
    std::fputs(out.c_str(), bad ? stderr : stdout);
    return bad ? 1 : 0;
}
