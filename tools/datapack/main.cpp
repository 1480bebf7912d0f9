// datapack: packs the data tree into the data package, or lists a package.
#include "engine/data/pack/datapack.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string out, err;
    const int status = dpMain(argc, argv, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return status;
}
