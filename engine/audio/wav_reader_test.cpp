/*
 * Builds WAV files in memory, with good and deliberately wrong fields, and checks what the reader
 * makes of them. Each test fills a WavSpec, makeWav() turns it into bytes, and openWav() or a
 * reader held by the test parses them from a memory stream. Header cases compare the reported
 * format and frame count; the others read frames in pieces or send 8-bit samples through the sound
 * bank.
 */
#include "engine/audio/wav_reader.h"

#include "engine/audio/sound_bank.h"
#include "engine/data/stream.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putId(Bytes& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}
// The size field holds the body's length without the pad byte, as RIFF wants: a body of 3 bytes
// states 3 and takes 4.
void putChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
    putId(b, id);
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
}

// The defaults make a valid 16-bit mono file with no samples, so a case sets just the fields it is
// about.
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t fmtExtra = 0;     // bytes beyond the 16 of the format
    bool extensiblePcm = true; // sub-format of tag 0xFFFE
    Bytes before;              // chunks between "fmt " and "data"
    Bytes samples;
    int64_t statedDataSize = -1; // -1: the real size
};

// Lays the file out as RIFF header, "fmt ", the chunks of `before`, then "data". Fields are
// written as given, even when they contradict each other, because refused files are built here
// too.
Bytes makeWav(const WavSpec& w) {
    Bytes fmt;
    put16(fmt, w.tag);
    put16(fmt, w.channels);
    put32(fmt, w.rate);
    // Bytes per second, then bytes per frame: 22050 Hz in 16-bit stereo gives 88200 and 4. The
    // reader looks at neither; it works out the frame size from channels and bits.
    put32(fmt, w.rate * w.channels * w.bits / 8);
    put16(fmt, w.channels * w.bits / 8);
    put16(fmt, w.bits);
    if (w.tag == 0xFFFE) {
        // The 22 bytes that follow this field bring the chunk to 16 + 2 + 22 = 40, the least the
        // reader takes for the extensible tag.
        put16(fmt, 22);
        put16(fmt, w.bits);
        // Speaker mask: 3 is front left and right, 4 is front centre.
        put32(fmt, w.channels == 2 ? 3 : 4);
        put16(fmt, w.extensiblePcm ? 1 : 3);
        const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    for (uint32_t i = 0; i < w.fmtExtra; ++i) fmt.push_back(0);
    Bytes body;
    putId(body, "WAVE");
    putChunk(body, "fmt ", fmt);
    body.insert(body.end(), w.before.begin(), w.before.end());
    putId(body, "data");
    // Written by hand instead of with putChunk(), so that the stated size can differ from the
    // bytes that follow. No pad byte is added after odd samples.
    put32(body, w.statedDataSize < 0 ? static_cast<uint32_t>(w.samples.size())
                                     : static_cast<uint32_t>(w.statedDataSize));
    body.insert(body.end(), w.samples.begin(), w.samples.end());
    Bytes file;
    putId(file, "RIFF");
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes pcm16(std::initializer_list<int16_t> values) {
    Bytes b;
    for (int16_t v : values) put16(b, static_cast<uint16_t>(v));
    return b;
}

struct Opened {
    bool ok = false;
    int32_t channels = 0, rate = 0, bits = 0, frames = 0;
};

// The stream and reader live only for this call, so the result holds just the header values. With
// `ok` false they are not to be relied on.
Opened openWav(const Bytes& file) {
    znStream s;
    Opened o;
    if (!s.openMemory(file.data(), static_cast<int32_t>(file.size()))) return o;
    znWavReader r;
    o.ok = r.open(s, o.channels, o.rate, o.bits, o.frames);
    return o;
}

TEST(WavReader, Table) {
    Bytes list;
    putChunk(list, "LIST", Bytes{'I', 'N', 'F', 'O', 'x', 'y'});
    Bytes odd;
    putChunk(odd, "odd ", Bytes{1, 2, 3}); // stated size 3, then a pad byte
    Bytes two;
    putChunk(two, "junk", Bytes(10, 7));
    putChunk(two, "cue ", Bytes(5, 1));

    struct Case {
        const char* name;
        WavSpec spec;
        bool ok;
        int32_t channels, bits, frames;
    };
    // Leaves the tag at 1 and the rate at 22050, which is why the loop below can expect one rate
    // for every accepted case.
    auto spec = [](uint16_t channels, uint16_t bits, Bytes samples) {
        WavSpec w;
        w.channels = channels;
        w.bits = bits;
        w.samples = std::move(samples);
        return w;
    };
    std::vector<Case> cases = {
        {"8-bit mono", spec(1, 8, Bytes{0, 128, 255}), true, 1, 8, 3},
        {"8-bit stereo", spec(2, 8, Bytes{0, 128, 255, 1}), true, 2, 8, 2},
        {"16-bit mono", spec(1, 16, pcm16({1, 2, 3})), true, 1, 16, 3},
        {"16-bit stereo", spec(2, 16, pcm16({1, 2, 3, 4})), true, 2, 16, 2},
        {"24-bit refused", spec(1, 24, Bytes(9, 0)), false, 0, 0, 0},
        {"3 channels refused", spec(3, 16, Bytes(12, 0)), false, 0, 0, 0},
    };
    {
        WavSpec w = spec(1, 16, pcm16({5, 6}));
        w.before = list;
        cases.push_back({"LIST before data", w, true, 1, 16, 2});
    }
    {
        WavSpec w = spec(1, 16, pcm16({5, 6}));
        w.fmtExtra = 2;
        cases.push_back({"18-byte fmt", w, true, 1, 16, 2});
    }
    {
        WavSpec w = spec(1, 16, pcm16({5, 6}));
        // The chunk is 17 bytes: the reader takes 16, skips 1, then skips the pad. Missing the pad
        // would shift the next chunk header by one byte.
        w.fmtExtra = 1; // odd fmt chunk: its pad byte follows
        cases.push_back({"odd fmt", w, true, 1, 16, 2});
    }
    {
        WavSpec w = spec(2, 16, pcm16({5, 6, 7, 8}));
        w.before = odd;
        cases.push_back({"odd-sized chunk", w, true, 2, 16, 2});
    }
    {
        WavSpec w = spec(1, 8, Bytes{1, 2});
        w.before = two;
        cases.push_back({"two chunks", w, true, 1, 8, 2});
    }
    {
        WavSpec w = spec(1, 16, pcm16({1, 2}));
        w.tag = 6; // A-law
        // 8 bits is a depth the reader accepts, so the tag alone must cause the refusal.
        w.bits = 8;
        cases.push_back({"A-law refused", w, false, 0, 0, 0});
    }
    {
        WavSpec w = spec(1, 16, pcm16({1, 2}));
        w.tag = 3; // float
        cases.push_back({"float refused", w, false, 0, 0, 0});
    }
    {
        WavSpec w = spec(2, 16, pcm16({1, 2, 3, 4}));
        w.tag = 0xFFFE;
        cases.push_back({"extensible PCM", w, true, 2, 16, 2});
    }
    {
        WavSpec w = spec(2, 16, pcm16({1, 2, 3, 4}));
        w.tag = 0xFFFE;
        w.extensiblePcm = false;
        cases.push_back({"extensible float refused", w, false, 0, 0, 0});
    }
    {
        WavSpec w = spec(1, 16, pcm16({1, 2, 3}));
        // The 6 bytes really there decide the count, giving 3 frames.
        w.statedDataSize = 0xFFFFFFFF;
        cases.push_back({"data size beyond the file", w, true, 1, 16, 3});
    }
    {
        WavSpec w = spec(1, 16, pcm16({1, 2}));
        // 5 bytes at 2 per frame: the count rounds down to 2.
        w.samples.push_back(9); // half a frame at the end
        cases.push_back({"partial last frame", w, true, 1, 16, 2});
    }
    for (const Case& c : cases) {
        const Opened o = openWav(makeWav(c.spec));
        EXPECT_EQ(o.ok, c.ok) << c.name;
        // A refused file has no format to compare.
        if (!c.ok || !o.ok) continue;
        EXPECT_EQ(o.channels, c.channels) << c.name;
        EXPECT_EQ(o.bits, c.bits) << c.name;
        EXPECT_EQ(o.frames, c.frames) << c.name;
        EXPECT_EQ(o.rate, 22050) << c.name;
    }
}

TEST(WavReader, BadHeadersAndTruncation) {
    WavSpec w;
    w.samples = pcm16({1, 2, 3, 4});
    w.before.clear();
    putChunk(w.before, "LIST", Bytes(8, 0));
    const Bytes good = makeWav(w);
    ASSERT_TRUE(openWav(good).ok);
    // Every cut before the data chunk's header ends fails; none crashes.
    const size_t dataAt = good.size() - w.samples.size() - 8;
    // The header part is 12 + 24 + 16 + 8 = 60 bytes, so cuts of 1 to 59 bytes are tried. From 60
    // on the file would open, with fewer frames.
    for (size_t n = 1; n < dataAt + 8; ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(openWav(cut).ok) << n;
    }
    Bytes bad = good;
    std::memcpy(bad.data(), "RIFX", 4);
    EXPECT_FALSE(openWav(bad).ok);
    bad = good;
    std::memcpy(bad.data() + 8, "AVI ", 4);
    EXPECT_FALSE(openWav(bad).ok);
    bad = good;
    std::memcpy(bad.data() + 12, "junk", 4); // "fmt " must come first
    EXPECT_FALSE(openWav(bad).ok);
    bad = good;
    // Offset 16 is the low byte of the "fmt " size, after the 12-byte RIFF header and the 4-byte
    // id.
    bad[16] = 14; // fmt shorter than 16
    EXPECT_FALSE(openWav(bad).ok);
    bad = good;
    // RIFF header 12, "fmt " chunk 8 + 16, then the id "LIST": its size field starts at 40.
    const size_t listSize = 12 + 24 + 4;
    bad[listSize] = 0xFF; // LIST size far beyond the end
    // With the low byte above, the size becomes 0x7F0000FF: still positive as an int32, but far
    // past the end of the stream.
    bad[listSize + 3] = 0x7F;
    EXPECT_FALSE(openWav(bad).ok);
}

TEST(WavReader, ReadFrames) {
    WavSpec w;
    w.channels = 2;
    w.samples = pcm16({1, 2, 3, 4, 5, 6});
    const Bytes file = makeWav(w);
    znStream s;
    ASSERT_TRUE(s.openMemory(file.data(), static_cast<int32_t>(file.size())));
    znWavReader r;
    int16_t buffer[8] = {};
    int32_t got = -1;
    EXPECT_FALSE(r.readFrames(s, buffer, 1, got)); // not open
    int32_t ch, rate, bits, frames;
    ASSERT_TRUE(r.open(s, ch, rate, bits, frames));
    ASSERT_TRUE(r.readFrames(s, buffer, 2, got));
    EXPECT_EQ(got, 2);
    // Two stereo frames fill 4 samples, so the third frame lands at buffer[4] and buffer[5].
    ASSERT_TRUE(r.readFrames(s, buffer + 4, 5, got)); // only one frame is left
    EXPECT_EQ(got, 1);
    EXPECT_EQ(buffer[5], 6);
    // Reading past the end is a success with 0 frames, not an error; callers must look at the
    // count.
    ASSERT_TRUE(r.readFrames(s, buffer, 5, got));
    EXPECT_EQ(got, 0);
}

// Through the bank: 8-bit samples widened to 16 bits exactly.
TEST(WavReader, EightBitConversionExact) {
    znTestHost host;
    WavSpec w;
    w.bits = 8;
    w.rate = 44100;
    w.samples = Bytes{0, 128, 255, 1, 127};
    const Bytes file = makeWav(w);
    znStream s;
    ASSERT_TRUE(s.openMemory(file.data(), static_cast<int32_t>(file.size())));

    znwXAudio2Bank bank;
    ASSERT_TRUE(bank.init());
    znWavReader reader;
    bank.attachReaders(&reader, nullptr, nullptr);
    znAudioUnit* unit = nullptr;
    ASSERT_TRUE(bank.loadSound(unit, s, soundWav));
    ASSERT_NE(unit, nullptr);
    const int16_t* pcm = unit->store()->samples();
    ASSERT_EQ(unit->store()->frameCount(), 5);
    // Each value is (byte - 128) * 256, since 8-bit WAV samples are unsigned with silence at 128:
    // 255 gives 127 * 256 = 32512, and 127 gives -256.
    EXPECT_EQ(pcm[0], -32768);
    EXPECT_EQ(pcm[1], 0);
    EXPECT_EQ(pcm[2], 32512);
    EXPECT_EQ(pcm[3], -32512);
    EXPECT_EQ(pcm[4], -256);
    delete unit;
    bank.release();
}

} // namespace
