// zmgendata OUT_DIR: writes the demo package's generated music and sound effects into
// OUT_DIR/<group>/<name>.<extension>, the tree that datapack packs beside data/.

#include "music/write/sound_demo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmgendata OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::vector<zmw::DemoFile> files = zmw::demoMusic();
    // The effects are moved behind the music, so their byte buffers change owner instead of being
    // copied.
    for (zmw::DemoFile& f : zmw::demoSoundEffects()) files.push_back(std::move(f));
    for (const zmw::DemoFile& f : files) {
        const fs::path folder = fs::path(argv[1]) / f.group;
        // With an error code the call does not throw. A folder that could not be made shows up
        // below, when the file in it fails to open.
        std::error_code ec;
        fs::create_directories(folder, ec);
        const fs::path path = folder / (f.name + "." + f.extension);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()),
                  static_cast<std::streamsize>(f.bytes.size()));
        // Closing flushes the buffer, so a write that fails only at the end is still seen by the
        // test below.
        out.close();
        // The first failure ends the run; files written before it stay in place.
        if (f.bytes.empty() || !out) {
            std::fprintf(stderr, "zmgendata: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("zmgendata: %zu files into %s\n", files.size(), argv[1]);
    return 0;
}
