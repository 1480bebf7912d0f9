// zmdemo OUT.zmmop: writes the demo tune as a format-5 music project.

#include "music/write/demo.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmdemo OUT.zmmop\n");
        return 2;
    }
    const zmw::Bytes bytes = zmw::writeProject(zmw::demoTune(), 5);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream failed and the write does nothing, so this
    // one test covers opening and writing as well as an empty project.
    if (bytes.empty() || !out) {
        std::fprintf(stderr, "zmdemo: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
