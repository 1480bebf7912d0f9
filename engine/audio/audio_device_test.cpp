// The real SDL audio device, captured through SDL's disk driver: what the device plays is written
// to a file byte for byte, as fast as it can be made. Waits count device callbacks, not time.
#include "engine/audio/sound_bank.h"
#include "engine/audio/wav_reader.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/wave_out.h"
#include "tests/support/test_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits until the device has served `count` more callbacks; false when it never does.
bool waitCallbacks(uint64_t count) {
    const uint64_t target = audioDeviceCallbacks() + count;
    for (int i = 0; i < 20000 && audioDeviceCallbacks() < target; ++i) SDL_Delay(1);
    return audioDeviceCallbacks() >= target;
}

std::vector<int16_t> toSamples(const std::string& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// The header's flags as the device thread left them.
uint32_t flagsOf(const znWaveHeader& h) {
    znAudioDeviceGuard device;
    return h.flags;
}

// Where `needle` starts in `hay`, or -1.
long find(const std::vector<int16_t>& hay, const std::vector<int16_t>& needle) {
    const auto at = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
    return at == hay.end() ? -1 : static_cast<long>(at - hay.begin());
}

class DiskDeviceTest : public ::testing::Test {
protected:
    DiskDeviceTest()
        : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", host.path("out.raw").c_str()),
          delay_("SDL_DISKAUDIODELAY", "0") {}
    std::vector<int16_t> captured() { return toSamples(host.readFile("out.raw")); }

    znTestHost host;

private:
    znScopedEnv driver_, file_, delay_;
};

// 16-bit stereo 44100 Hz samples no silence or clamp can produce by chance.
std::vector<int16_t> pattern(int32_t frames, int seed) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(((i * 37 + seed * 101) % 20000) + 1);
    return s;
}

std::string wavOf(const std::vector<int16_t>& samples) {
    auto le = [](std::string& b, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string b = "RIFF";
    le(b, 36 + dataBytes, 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, 2, 2);
    le(b, 44100, 4);
    le(b, 44100 * 4, 4);
    le(b, 4, 2);
    le(b, 16, 2);
    b += "data";
    le(b, dataBytes, 4);
    b.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return b;
}

TEST_F(DiskDeviceTest, PlayedSoundIsInTheCapture) {
    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    ASSERT_STREQ(audioDeviceDriver(), "disk");
    znWavReader reader;
    bank.attachReaders(&reader, nullptr, nullptr);
    const std::vector<int16_t> sound = pattern(3000, 1);
    const std::string wav = wavOf(sound);
    znStream s;
    ASSERT_TRUE(s.openMemory(wav.data(), static_cast<int32_t>(wav.size())));
    znAudioUnit* unit = nullptr;
    ASSERT_TRUE(bank.loadSound(unit, s, soundWav));
    ASSERT_TRUE(waitCallbacks(2));
    ASSERT_TRUE(unit->play(false));
    ASSERT_TRUE(waitCallbacks(3000 / audioDeviceFrames + 3));
    delete unit;
    bank.release(); // closes the device: the file is complete

    const std::vector<int16_t> out = captured();
    const long at = find(out, sound);
    ASSERT_GE(at, 0) << "captured " << out.size() << " samples";
    EXPECT_EQ(at % 2, 0); // frame-aligned
    // Silence before it and after it: the sound played once.
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + at, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(out.begin() + at + static_cast<long>(sound.size()), out.end(),
                            [](int16_t v) { return v == 0; }));
}

// A streaming thread in miniature: takes the queue's messages until the closed one.
class Streamer {
public:
    explicit Streamer(znWaveNotify& notify) : notify_(notify), thread_([this] { run(); }) {}
    ~Streamer() {
        if (thread_.joinable()) thread_.join();
    }
    void join() { thread_.join(); }
    std::vector<znWaveMessage> messages;

private:
    void run() {
        znWaveMessage m;
        for (int waited = 0; waited < 200; ++waited) {
            if (!notify_.take(m, 100)) continue;
            messages.push_back(m);
            if (m.kind == znWaveMessageKind::closed) return;
        }
    }
    znWaveNotify& notify_;
    std::thread thread_;
};

TEST_F(DiskDeviceTest, QueueDeliversInOrderWithOneDoneEach) {
    znWaveNotify notify;
    znWaveOut out;
    ASSERT_TRUE(out.open(44100, 2, 16, &notify));
    Streamer streamer(notify);
    std::vector<std::vector<int16_t>> data;
    std::vector<znWaveHeader> headers(3);
    for (int i = 0; i < 3; ++i) data.push_back(pattern(1500 + 100 * i, 10 + i));
    {
        znAudioDeviceGuard device; // all three queued before the device plays any
        for (int i = 0; i < 3; ++i) {
            headers[i].data = data[i].data();
            headers[i].bytes = static_cast<uint32_t>(data[i].size() * 2);
            headers[i].user = reinterpret_cast<void*>(static_cast<intptr_t>(i));
            ASSERT_TRUE(out.prepare(&headers[i]));
            ASSERT_TRUE(out.write(&headers[i]));
        }
    }
    for (int i = 0; i < 200 && !(flagsOf(headers[2]) & waveDone); ++i) waitCallbacks(1);
    for (const znWaveHeader& h : headers) {
        EXPECT_TRUE(h.flags & waveDone);
        EXPECT_FALSE(h.flags & waveInQueue);
        EXPECT_TRUE(h.flags & wavePrepared);
    }
    ASSERT_TRUE(out.reset()); // nothing left to return
    for (znWaveHeader& h : headers) EXPECT_TRUE(out.unprepare(&h));
    ASSERT_TRUE(out.close());
    streamer.join();

    ASSERT_EQ(streamer.messages.size(), 5u);
    EXPECT_EQ(streamer.messages[0].kind, znWaveMessageKind::opened);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(streamer.messages[1 + i].kind, znWaveMessageKind::done);
        EXPECT_EQ(streamer.messages[1 + i].header, &headers[i]);
    }
    EXPECT_EQ(streamer.messages[4].kind, znWaveMessageKind::closed);

    // The three buffers follow each other without a gap.
    std::vector<int16_t> all;
    for (const auto& d : data) all.insert(all.end(), d.begin(), d.end());
    EXPECT_GE(find(captured(), all), 0);
}

TEST_F(DiskDeviceTest, ResetReturnsEveryQueuedBuffer) {
    znWaveNotify notify;
    znWaveOut out;
    ASSERT_TRUE(out.open(44100, 1, 8, &notify));
    znWaveMessage m;
    ASSERT_TRUE(notify.take(m, 0));
    EXPECT_EQ(m.kind, znWaveMessageKind::opened);
    std::vector<uint8_t> data(44100, 200);
    std::vector<znWaveHeader> headers(4);
    {
        znAudioDeviceGuard device;
        for (znWaveHeader& h : headers) {
            h.data = data.data();
            h.bytes = static_cast<uint32_t>(data.size());
            ASSERT_TRUE(out.prepare(&h));
            ASSERT_TRUE(out.write(&h));
            EXPECT_FALSE(out.write(&h)); // already queued
            EXPECT_FALSE(out.unprepare(&h));
        }
        EXPECT_FALSE(out.close()); // still playing
        ASSERT_TRUE(out.reset());
    }
    for (size_t i = 0; i < headers.size(); ++i) {
        ASSERT_TRUE(notify.take(m, 0));
        EXPECT_EQ(m.kind, znWaveMessageKind::done);
        EXPECT_EQ(m.header, &headers[i]);
        EXPECT_EQ(headers[i].flags & (waveDone | waveInQueue), waveDone);
    }
    EXPECT_EQ(notify.pending(), 0u);
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(notify.take(m, 0));
    EXPECT_EQ(m.kind, znWaveMessageKind::closed);
    EXPECT_FALSE(out.write(&headers[0])); // closed
}

TEST_F(DiskDeviceTest, QueueAndEffectsMixOnOneDevice) {
    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    znWaveNotify notify;
    znWaveOut out;
    ASSERT_TRUE(out.open(44100, 2, 16, &notify));
    std::vector<int16_t> music(2 * 2048, 1000);
    std::vector<int16_t> effect(2 * 2048, 234);
    znAudioUnit unit;
    ASSERT_TRUE(unit.create(bank.mixer(), 2, 44100, effect.data(), 2048));
    znWaveHeader h;
    h.data = music.data();
    h.bytes = static_cast<uint32_t>(music.size() * 2);
    {
        znAudioDeviceGuard device; // both start in the same callback
        ASSERT_TRUE(out.prepare(&h));
        ASSERT_TRUE(out.write(&h));
        ASSERT_TRUE(unit.play(false));
    }
    for (int i = 0; i < 200 && !(flagsOf(h) & waveDone); ++i) waitCallbacks(1);
    ASSERT_TRUE(out.close());
    unit.release();
    bank.release();
    EXPECT_GE(find(captured(), std::vector<int16_t>(2 * 2048, 1234)), 0);
}

// The unpaced disk device mixes all the time, so every main-thread change below meets a device
// callback somewhere: units made, played, restarted, stopped and deleted, and queue buffers
// written and taken back and freed. Under the address sanitizer a sample read after its free, or a
// voice or header touched after it left, fails here.
TEST_F(DiskDeviceTest, MainThreadChangesWhileTheDeviceMixes) {
    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    znWaveNotify notify;
    znWaveOut out;
    ASSERT_TRUE(out.open(44100, 2, 16, &notify));
    const uint64_t before = audioDeviceCallbacks();
    for (int round = 0; round < 300; ++round) {
        const std::vector<int16_t> samples = pattern(64 + round % 50, round);
        znAudioUnit* unit = new znAudioUnit;
        ASSERT_TRUE(unit->create(bank.mixer(), 1 + round % 2, 22050 + 1000 * (round % 7), samples.data(),
                                 static_cast<int32_t>(samples.size() / 2 / (1 + round % 2))));
        ASSERT_TRUE(unit->play(round % 3 == 0));
        unit->voice()->setVolume(0.5f);
        ASSERT_TRUE(unit->play(true)); // a restart while it mixes
        if (round % 4 == 0) {
            unit->voice()->exitLoop();
            SDL_Delay(1); // long enough for the pass to end on the device thread
        }
        if (round % 5 == 0) {
            unit->voice()->stop();
            unit->voice()->flush();
        }

        std::vector<int16_t>* data = new std::vector<int16_t>(pattern(200, round));
        znWaveHeader* h = new znWaveHeader;
        h->data = data->data();
        h->bytes = static_cast<uint32_t>(data->size() * 2);
        ASSERT_TRUE(out.prepare(h));
        ASSERT_TRUE(out.write(h));
        // Asking about a voice or a buffer while the device may be working on it: a buffer is
        // taken back only once the device is done with it.
        const bool prepared = out.prepare(h), unprepared = out.unprepare(h);
        if (prepared || unprepared) {
            EXPECT_TRUE(flagsOf(*h) & waveDone);
        }
        EXPECT_LE(unit->voice()->loopsLeft(), mixLoopEndless);
        const bool playing = unit->voice()->hasBuffer(); // the device ends a voice whose loop was left
        if (round % 5 == 0) {
            EXPECT_FALSE(playing);
        }
        if (round % 2) SDL_Delay(0);
        delete unit; // its samples go with it
        ASSERT_TRUE(out.reset());
        ASSERT_EQ(flagsOf(*h) & waveInQueue, 0u);
        ASSERT_TRUE(out.unprepare(h));
        delete h;
        delete data;
    }
    EXPECT_GT(audioDeviceCallbacks(), before);
    ASSERT_TRUE(out.close());
    bank.release();
    // One done message for every buffer, whether played out or returned.
    size_t done = 0;
    znWaveMessage m;
    while (notify.take(m, 0)) done += m.kind == znWaveMessageKind::done;
    EXPECT_EQ(done, 300u);
}

TEST(WaveOutFormat, OnlyWhatTheDevicePlays) {
    EXPECT_TRUE(znWaveOut::formatSupported(44100, 2, 16));
    EXPECT_TRUE(znWaveOut::formatSupported(44100, 1, 8));
    EXPECT_FALSE(znWaveOut::formatSupported(22050, 2, 16));
    EXPECT_FALSE(znWaveOut::formatSupported(44100, 3, 16));
    EXPECT_FALSE(znWaveOut::formatSupported(44100, 2, 24));
    znWaveNotify notify;
    znWaveOut out;
    EXPECT_FALSE(out.open(48000, 2, 16, &notify));
    EXPECT_FALSE(out.open(44100, 2, 16, nullptr));
    EXPECT_FALSE(audioDeviceIsOpen());
}

// No device anywhere: the bank still comes up, on the dummy driver, and says so in the log.
TEST(NoDevice, BankFallsBackToDummy) {
    znTestHost host;
    znScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ASSERT_TRUE(logOpen());
    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    EXPECT_STREQ(audioDeviceDriver(), "dummy");
    EXPECT_FALSE(bank.init()); // already open
    bank.release();
    logClose();
    std::string log;
    for (const std::string& line : host.debugLines) log += line;
    EXPECT_NE(log.find("dummy driver"), std::string::npos);
    EXPECT_NE(log.find("xa-ok"), std::string::npos);
    EXPECT_FALSE(audioDeviceIsOpen());
}

// A driver that loads but whose device does not open (the disk driver aimed at a folder, as ALSA
// without a sound card): the dummy driver takes over too.
TEST(NoDevice, DriverWithoutItsDeviceFallsBack) {
    znTestHost host;
    znScopedEnv driver("SDL_AUDIODRIVER", "disk");
    znScopedEnv file("SDL_DISKAUDIOFILE", host.path("").c_str());
    znScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    ASSERT_TRUE(logOpen());
    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    EXPECT_STREQ(audioDeviceDriver(), "dummy");
    // Sounds still play into it: the device keeps calling back.
    const std::vector<int16_t> samples(2 * 100, 500);
    znAudioUnit unit;
    ASSERT_TRUE(unit.create(bank.mixer(), 2, 44100, samples.data(), 100));
    EXPECT_TRUE(unit.play(true));
    EXPECT_TRUE(waitCallbacks(2));
    unit.release();
    bank.release();
    logClose();
    std::string log;
    for (const std::string& line : host.debugLines) log += line;
    EXPECT_NE(log.find("dummy driver"), std::string::npos);
    EXPECT_FALSE(audioDeviceIsOpen());
    // The subsystem is down again: the next open starts from the driver asked for.
    znScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(audioDeviceOpen(), znAudioOpen::ok);
    EXPECT_STREQ(audioDeviceDriver(), "dummy");
    audioDeviceClose();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(NoDevice, UnitsCannotBeMadeWithoutTheEngine) {
    znTestHost host;
    znwXAudio2Bank bank; // never initialised
    znWavReader reader;
    bank.attachReaders(&reader, nullptr, nullptr);
    const std::string wav = wavOf(pattern(10, 3));
    znStream s;
    ASSERT_TRUE(s.openMemory(wav.data(), static_cast<int32_t>(wav.size())));
    znAudioUnit* unit = nullptr;
    EXPECT_FALSE(bank.loadSound(unit, s, soundWav));
    EXPECT_EQ(unit, nullptr);
}

} // namespace
