// zmseed DIR: writes the fuzz seed corpora of the music library (DIR/project, DIR/noise) and Ogg
// Vorbis sound effects for the sound bank (DIR/ogg).

#include "music/write/demo.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
void save(const std::filesystem::path& p, const zmw::Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zmseed DIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    // Missing parent folders are made as well, so DIR need not exist yet.
    std::filesystem::create_directories(dir / "project");
    std::filesystem::create_directories(dir / "noise");
    std::filesystem::create_directories(dir / "ogg");

    // A small tune of every instrument kind and effect, short enough to be a good seed.
    zmw::Tune t;
    t.tempo = 120;
    t.repeatMeasure = 0;
    t.units = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}};
    zmw::Woice voice;
    voice.kind = zmw::WoiceKind::voice;
    zmw::VoiceUnit vu;
    vu.wave = zmw::VoiceWave{1, 0, {{1, 128}, {2, 40}}};
    vu.envelope = zmw::VoiceEnvelope{100, {{2, 128}, {5, 60}}, {4, 0}};
    zmw::VoiceUnit cu;
    cu.wave = zmw::VoiceWave{0, 400, {{0, 0}, {100, 100}, {300, -100}}};
    voice.voice.units = {vu, cu};
    zmw::Woice pcm;
    pcm.kind = zmw::WoiceKind::pcm;
    pcm.channels = 1;
    pcm.bits = 8;
    pcm.rate = 11025;
    pcm.voiceFlags = 3;
    // Unsigned 8-bit samples swing around 128. An amplitude of 100 keeps them between 28 and 228,
    // so the cast does not wrap.
    for (int i = 0; i < 64; ++i) pcm.data.push_back(static_cast<uint8_t>(128 + 100 * std::sin(i / 5.0)));
    zmw::Woice noise;
    noise.kind = zmw::WoiceKind::noise;
    noise.noise.samples = 400;
    noise.noise.units = {
        zmw::NoiseUnit{{{0, 100}, {5, 0}}, 20, zmw::NoiseWave{8, false, 5000, 100, 0}, {}, {}}};
    zmw::Woice ogg;
    ogg.kind = zmw::WoiceKind::ogg;
    std::vector<int16_t> s(2000);
    for (int i = 0; i < 2000; ++i) s[i] = static_cast<int16_t>(8000 * std::sin(i / 7.0));
    // The rate and sample count set below repeat what is encoded here, 22050 and 2000; change them
    // together.
    ogg.data = zmw::encodeOgg(s, 1, 22050, 0.0f);
    ogg.oggRate = 22050;
    ogg.oggSamples = 2000;
    t.woices = {voice, pcm, noise, ogg};
    t.delays = {{2, 1, 40, 100}};
    t.overDrives = {{2, 80, 2}};
    // Every unit gets four notes, at clocks 0, 120, 240 and 360. Each lasts 100 clocks, which
    // leaves a gap of 20, and its key is 300 above the one before.
    for (int u = 0; u < 4; ++u)
        for (int b = 0; b < 4; ++b) {
            t.events.push_back({b * 120, u, zmw::evNote, 100});
            t.events.push_back({b * 120, u, zmw::evKey, 0x6000 + b * 300});
        }
    // These events at clock 0 are appended after later ones, so the list is not in clock order
    // when it is handed to writeProject.
    t.events.push_back({0, 0, zmw::evPortamento, 30});
    t.events.push_back({0, 1, zmw::evPanTime, 100});
    t.events.push_back({0, 2, zmw::evPanVolume, 20});
    t.name = "seed";
    for (int version = 1; version <= 5; ++version) {
        // Each version starts from a fresh copy, so the instrument list swapped in for version 1
        // does not reach the others. That list has no ogg instrument; pcm stands in it twice to
        // keep four entries for the four units.
        zmw::Tune tv = t;
        if (version == 1) tv.woices = {pcm, pcm, noise, voice};
        save(dir / "project" / ("tune_v" + std::to_string(version) + ".zmmop"),
             zmw::writeProject(tv, version));
    }

    zmw::NoiseDesign d;
    d.samples = 2000;
    // The first unit fills all three waves and the second leaves two of them empty, so one design
    // covers both forms.
    d.units = {zmw::NoiseUnit{{{0, 100}, {20, 30}, {40, 0}},
                              -40,
                              zmw::NoiseWave{4, false, 800, 100, 50},
                              zmw::NoiseWave{1, true, 10, 50, 0},
                              zmw::NoiseWave{3, false, 30, 80, 100}},
               zmw::NoiseUnit{{{5, 100}}, 60, zmw::NoiseWave{16, false, 220, 120, 0}, {}, {}}};
    save(dir / "noise" / "two_units.zmnoise", zmw::writeNoise(d));
    // Only the first unit is kept. Its main wave was filled above, which the dereference on the
    // next line relies on.
    d.units.resize(1);
    d.units[0].main->type = 2;
    save(dir / "noise" / "saw.zmnoise", zmw::writeNoise(d));
    // Short sounds: mono and stereo, a chain of two links, and one that announces more than it holds.
    std::vector<int16_t> mono(1500), stereo(2 * 700);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(9000 * std::sin(double(i) / 9.0));
    // Samples are interleaved: i / 2 is the frame and i % 2 the channel. Samples 10 and 11 both
    // belong to frame 5 and take sin(5 / 13) and sin(5 / 5), so the two channels differ in pitch.
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = static_cast<int16_t>(7000 * std::sin(double(i / 2) / (i % 2 ? 5.0 : 13.0)));
    // Encoded once, since the chained file and the one with the altered length below are both made
    // from these bytes.
    const zmw::Bytes monoOgg = zmw::encodeOgg(mono, 1, 22050, 0.0f);
    save(dir / "ogg" / "mono22050.ogg", monoOgg);
    save(dir / "ogg" / "stereo44100.ogg", zmw::encodeOgg(stereo, 2, 44100, 0.0f));
    save(dir / "ogg" / "chain2.ogg", zmw::chainOgg(monoOgg, 2));
    // The stream holds 1500 samples but its granule position says 100000.
    save(dir / "ogg" / "announces_more.ogg", zmw::withGranule(monoOgg, 0, 100000));
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
