// datacheck: the demo data measured and followed before it is packed (tools/datacheck/data_check.h).
#include "tools/datacheck/data_check.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string out, err;
    const int code = dc::checkerMain(argc, argv, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
