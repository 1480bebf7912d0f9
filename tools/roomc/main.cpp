// roomc: the room and attribute sources of data/src compiled into the generated tree.
#include "tools/roomc/room_source.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string out, err;
    const int code = rc::compilerMain(argc, argv, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
