// zmrender [-r RATE] [-c CHANNELS] IN OUT.wav: renders a music project once to its end (no loop),
// or a noise design, into a WAV file and prints the rendering speed.

#include "engine/data/stream.h"
#include "music/noise.h"
#include "music/service.h"
#include "music/write/zmwrite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// Returns the exit status, so that main can end with "return usage()".
int usage() {
    std::fprintf(stderr, "usage: zmrender [-r RATE] [-c CHANNELS] IN.zmmop|IN.zmnoise OUT.wav\n");
    return 2;
}
// False when the file could not be opened too, since a failed stream stays failed through the
// write.
bool save(const char* path, const zmw::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv) {
    int rate = 44100, channels = 2;
    int arg = 1;
    // Options come as pairs of name and value, so the loop steps by two and stops at the first
    // argument without a leading dash, which has to be IN.
    for (; arg < argc && argv[arg][0] == '-'; arg += 2) {
        if (arg + 1 >= argc) return usage();
        if (!std::strcmp(argv[arg], "-r"))
            rate = std::atoi(argv[arg + 1]);
        else if (!std::strcmp(argv[arg], "-c"))
            channels = std::atoi(argv[arg + 1]);
        else
            return usage();
    }
    // atoi gives 0 for text that is no number, and the lower bounds turn that away: "-r abc"
    // becomes rate 0 and ends in the usage text.
    if (argc - arg != 2 || rate < 1000 || rate > 384000 || (channels != 1 && channels != 2)) return usage();
    const char* inPath = argv[arg];
    const char* outPath = argv[arg + 1];

    std::ifstream in(inPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zmrender: cannot open %s\n", inPath);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    znStream stream;
    // The stream takes its size as int32_t, so a larger file is refused before the cast. It is
    // opened on the memory of bytes, which is declared first and so outlives it.
    if (bytes.empty() || bytes.size() > INT32_MAX ||
        !stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()))) {
        std::fprintf(stderr, "zmrender: %s is empty or too large\n", inPath);
        return 1;
    }

    // The clock starts after the file is read and stops before the WAV is written, so the speed
    // covers decoding and rendering only.
    const auto start = std::chrono::steady_clock::now();
    std::vector<int16_t> samples;
    int outRate = rate, outChannels = channels;
    // The first eight bytes choose the path, not the file's extension.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "ZMNOISE-", 8) == 0) {
        znmeloNoise noise;
        if (!noise.init()) {
            std::fprintf(stderr, "zmrender: the noise builder could not be made\n");
            return 1;
        }
        void* buffer = nullptr;
        int32_t size = 0;
        if (!noise.build(&stream, &buffer, &size)) {
            const int code = noise.lastResult();
            if (code == znmlErrNoiseRender)
                std::fprintf(stderr, "zmrender: %s: the noise design could not be rendered\n", inPath);
            else
                std::fprintf(stderr, "zmrender: %s: result code %d (%s)\n", inPath, code,
                             znmlResultText(code));
            return 1;
        }
        // The size is in bytes and a sample takes two, so 8 bytes give 4 samples. They are copied
        // before the buffer, which is the caller's to free, goes away.
        samples.assign(static_cast<int16_t*>(buffer), static_cast<int16_t*>(buffer) + size / 2);
        std::free(buffer);
        // The -r and -c options have no effect on a noise design: the header takes the builder's
        // own rate and channels.
        outRate = noise.sampleRate;
        outChannels = noise.channels;
    } else {
        znmlService service;
        // Each step runs only while the code is still znmlOk, so the code printed below belongs to
        // the first step that failed.
        int code = service.init();
        if (code == znmlOk) {
            service.setOutputFormat(channels, rate);
            code = service.read(&stream);
        }
        if (code == znmlOk) code = service.buildTones();
        if (code != znmlOk) {
            std::fprintf(stderr, "zmrender: %s: result code %d (%s)\n", inPath, code, znmlResultText(code));
            return 1;
        }
        znmlPrepare p;
        p.flags = 0; // once through, no loop
        if (!service.prepare(&p)) {
            std::fprintf(stderr, "zmrender: %s: playback could not be prepared\n", inPath);
            return 1;
        }
        // A song may last far longer than anyone listens (or a WAV file can hold): ten minutes are kept.
        const size_t limit = static_cast<size_t>(rate) * 600 * channels;
        // Room for 4096 frames. render is given the size in bytes, hence the doubling in the loop.
        std::vector<int16_t> block(4096 * channels);
        while (!service.isStopped() && service.render(block.data(), static_cast<int32_t>(block.size() * 2))) {
            samples.insert(samples.end(), block.begin(), block.end());
            // Blocks seldom end on the limit. At 1000 Hz mono it is 600000 samples, passed by
            // block 147 at 602112, and the surplus is cut off.
            if (samples.size() >= limit) {
                std::fprintf(stderr, "zmrender: %s: stopped after ten minutes of sound\n", inPath);
                samples.resize(limit);
                break;
            }
        }
        // Drop the zeros after the end inside the last block.
        const size_t total = static_cast<size_t>(service.endSample() - 0) * channels;
        // A song of 3840 mono frames fills one block of 4096 and is cut back to 3840. The size
        // test keeps resize from adding silence to a song already cut at ten minutes, and an end
        // of 0 leaves the samples as they are.
        if (samples.size() > total && total > 0) samples.resize(total);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t frames = samples.size() / outChannels;
    if (!save(outPath, zmw::writeWav(samples, outChannels, outRate))) {
        std::fprintf(stderr, "zmrender: cannot write %s\n", outPath);
        return 1;
    }
    const double audio = double(frames) / outRate;
    std::printf("%s: %zu frames (%.2f s at %d Hz, %d channel%s) in %.3f s: %.1f x realtime\n", outPath,
                frames, audio, outRate, outChannels, outChannels == 1 ? "" : "s", seconds,
                seconds > 0 ? audio / seconds : 0.0);
    return 0;
}
