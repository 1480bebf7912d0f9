// The zmrender program: a song is rendered to its end but never past ten minutes, and input it
// cannot read ends it with status 1 and the library's result code and its meaning.

#include "music/base.h"
#include "music/write/zmwrite.h"
#include "tests/support/test_host.h"
#include "tests/support/test_spawn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

class Zmrender : public ::testing::Test {
protected:
    std::string write(const std::string& name, const zmw::Bytes& bytes) {
        host.writeFile(name, std::string(bytes.begin(), bytes.end()));
        return host.path(name);
    }
    // zmrender with `args`, its standard error kept.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), ZN_PROGRAM_PATH);
        Outcome r;
        r.status = runProgram(args, "", host.path("errors.txt"));
        r.errors = host.readFile("errors.txt");
        return r;
    }
    // Channels, rate and frames of a WAV file as written: the format chunk at 20, data size at 40.
    struct Wav {
        int channels = 0, rate = 0;
        size_t frames = 0;
    };
    Wav wav(const std::string& name) {
        const std::string b = host.readFile(name);
        Wav w;
        if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return w;
        auto little = [&](size_t at, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + size_t(i)]);
            return v;
        };
        w.channels = static_cast<int>(little(22, 2));
        w.rate = static_cast<int>(little(24, 4));
        const uint32_t data = little(40, 4);
        if (w.channels > 0 && data == b.size() - 44) w.frames = data / 2 / size_t(w.channels);
        return w;
    }
    znTestHost host;
};

// One looping note from clock 0 over `measures` measures at `tempo`.
zmw::Tune longNote(float tempo, int measures) {
    zmw::Tune t;
    t.tempo = tempo;
    t.units = {{"u0", 0}};
    zmw::Woice w;
    w.kind = zmw::WoiceKind::pcm;
    w.voiceFlags = 1;
    w.data = zmw::pcm16(std::vector<int16_t>(100, 1000));
    t.woices = {w};
    t.events = {{0, 0, zmw::evNote, measures * 1920}, {measures * 1920 - 1, 0, zmw::evVelocity, 100}};
    return t;
}

TEST_F(Zmrender, ASongLongerThanTenMinutesIsCutThere) {
    // 160 measures of four beats at 60 beats a minute: 640 seconds.
    const std::string song = write("long.zmmop", zmw::writeProject(longNote(60, 160), 5));
    for (const char* channels : {"1", "2"}) {
        SCOPED_TRACE(channels);
        const Outcome r = run({"-r", "1000", "-c", channels, song, host.path("long.wav")});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_NE(r.errors.find("stopped after ten minutes of sound"), std::string::npos) << r.errors;
        const Wav w = wav("long.wav");
        EXPECT_EQ(w.rate, 1000);
        EXPECT_EQ(w.channels, std::atoi(channels));
        EXPECT_EQ(w.frames, 600000u);
    }
    // Two measures at 125 beats a minute and 1000 Hz are 2 x 1920 clocks of one sample: whole, no
    // more, and nothing said.
    const Outcome r =
        run({"-r", "1000", "-c", "1", write("short.zmmop", zmw::writeProject(longNote(125, 2), 5)),
             host.path("short.wav")});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(wav("short.wav").frames, 3840u);
}

TEST_F(Zmrender, InputItCannotReadEndsWithStatusOneAndTheCodesMeaning) {
    const zmw::Bytes tune = zmw::writeProject(longNote(120, 1), 5);
    zmw::NoiseDesign design;
    design.version = 20991231; // from the future
    const struct {
        const char* name;
        zmw::Bytes bytes;
        int code;
    } cases[] = {
        {"cut.zmmop", zmw::Bytes(tune.begin(), tune.begin() + static_cast<long>(tune.size() / 2)),
         znmlErrRead},
        {"newer.zmnoise", zmw::writeNoise(design), znmlErrNewer},
        {"unknown.zmmop", zmw::Bytes(64, 'x'), znmlErrValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = write(c.name, c.bytes);
        const Outcome r = run({in, host.path("out.wav")});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "zmrender: " + in + ": result code " + std::to_string(c.code) + " (" +
                                znmlResultText(c.code) + ")\n");
        EXPECT_FALSE(host.fileExists("out.wav"));
    }
    // Nothing to read at all.
    Outcome r = run({host.path("missing.zmmop"), host.path("out.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "zmrender: cannot open " + host.path("missing.zmmop") + "\n");
    const std::string empty = write("empty.zmmop", {});
    r = run({empty, host.path("out.wav")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "zmrender: " + empty + " is empty or too large\n");
    // A wrong call is a usage error, status 2.
    r = run({"-c", "3", empty, host.path("out.wav")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("usage: zmrender"), std::string::npos);
    EXPECT_FALSE(host.fileExists("out.wav"));
}

} // namespace
