#pragma once
// Shared by the music tests: written fixtures read into a service and rendered.

#include "engine/data/stream.h"
#include "music/detail/project.h"
#include "music/service.h"
#include "music/write/zmwrite.h"

#include <gtest/gtest.h>

#include <vector>

namespace musictest {

// Mono 16-bit PCM woice from sample values; voice flags 0 (no loop, no smoothing) unless given.
inline zmw::Woice pcmWoice(const std::vector<int16_t>& samples, uint32_t flags = 0, int rate = 44100) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::pcm;
    w.channels = 1;
    w.bits = 16;
    w.rate = rate;
    w.voiceFlags = flags;
    w.data = zmw::pcm16(samples);
    return w;
}
inline zmw::Woice dcWoice(int16_t value, int frames, uint32_t flags = 0) {
    return pcmWoice(std::vector<int16_t>(frames, value), flags);
}
inline zmw::Woice rampWoice(int frames) {
    std::vector<int16_t> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(i);
    return pcmWoice(s);
}
inline zmw::Woice impulseWoice(int16_t value, int frames) {
    std::vector<int16_t> s(frames, 0);
    s[0] = value;
    return pcmWoice(s);
}
// A voice-file woice of coordinate oscillators, each a one-point wave: a constant level.
inline zmw::Woice levelWoice(std::vector<int> levels) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::voice;
    for (int y : levels) {
        zmw::VoiceUnit u;
        u.voiceFlags = 1; // loop, no smoothing
        u.wave = zmw::VoiceWave{0, 400, {{0, y}}};
        w.voice.units.push_back(u);
    }
    return w;
}

// A one-unit tune at full velocity and volume.
inline zmw::Tune oneUnit(float tempo, zmw::Woice woice) {
    zmw::Tune t;
    t.tempo = tempo;
    t.units = {{"u0", 0}};
    t.woices = {std::move(woice)};
    t.events = {{0, 0, zmw::evVelocity, 128}, {0, 0, zmw::evVolume, 128}};
    return t;
}

inline int readBytes(znmlService& s, const zmw::Bytes& bytes) {
    znStream stream;
    if (bytes.empty()) {
        static const uint8_t none = 0;
        stream.openMemory(&none, 1);
        stream.seek(2, 0);
        return s.read(&stream);
    }
    if (!stream.openMemory(bytes.data(), static_cast<int32_t>(bytes.size()))) return -1;
    return s.read(&stream);
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(service.init(), znmlOk);
        service.setOutputFormat(2, 44100);
    }
    // Reads, builds and prepares; false with a message on any failure.
    ::testing::AssertionResult load(const zmw::Tune& t, int version = 5, const znmlPrepare* p = nullptr) {
        return loadBytes(zmw::writeProject(t, version), p);
    }
    ::testing::AssertionResult loadBytes(const zmw::Bytes& bytes, const znmlPrepare* p = nullptr) {
        if (bytes.empty()) return ::testing::AssertionFailure() << "tune not writable";
        if (int code = readBytes(service, bytes)) return ::testing::AssertionFailure() << "read " << code;
        if (int code = service.buildTones()) return ::testing::AssertionFailure() << "buildTones " << code;
        if (!service.prepare(p)) return ::testing::AssertionFailure() << "prepare";
        return ::testing::AssertionSuccess();
    }
    // Renders n frames (interleaved, channel count of the service).
    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * service.channels());
        EXPECT_TRUE(service.render(out.data(), static_cast<int32_t>(out.size() * 2)));
        return out;
    }
    znmlService service;
};

inline double samplesPerClock(float tempo, int rate = 44100) {
    return rate * 60.0 / (tempo * 480.0);
}

} // namespace musictest
