/*
 * Runs fgMain, prints its messages to stderr, returns its code.
 */
#include "tools/fontgen/fontgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string err;
    const int code = fgMain(argc, argv, err);
    if (!err.empty()) std::fputs(err.c_str(), stderr);
    return code;
}
