#include "engine/audio/ogg_reader.h"

#include "engine/audio/sound_bank.h"
#include "engine/data/stream.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An Ogg Vorbis file of a sine tone, made with the reference encoder.
Bytes encodeOgg(int channels, long rate, long frames) {
    Bytes file;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) return file;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_page og;
    ogg_packet op;
    auto putPage = [&](const ogg_page& page) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og)) putPage(og);
    }
    long done = 0;
    bool eos = false;
    while (!eos) {
        const long n = frames - done < 1024 ? frames - done : 1024;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.5f * std::sin(static_cast<float>(done + i) * 0.05f * (c + 1));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    putPage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

struct Decoded {
    bool opened = false, ok = false;
    int32_t channels = 0, rate = 0, bits = 0;
    int64_t total = 0, frames = 0;
};

Decoded decode(const Bytes& file, int32_t piece) {
    Decoded d;
    znStream s;
    if (!s.openMemory(file.data(), static_cast<int32_t>(file.size()))) return d;
    znOggReader r;
    if (!r.init()) return d;
    d.opened = r.open(s, d.channels, d.rate, d.bits, d.total);
    if (!d.opened) return d;
    std::vector<int16_t> buffer(static_cast<size_t>(piece) * d.channels);
    d.ok = true;
    while (!r.atEnd()) {
        int32_t got = 0;
        if (!r.readFrames(buffer.data(), piece, got)) {
            d.ok = false;
            break;
        }
        d.frames += got;
        if (got == 0) break;
    }
    return d;
}

class OggTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        stereo = encodeOgg(2, 44100, 30000);
        mono = encodeOgg(1, 22050, 5001);
    }
    znTestHost host;
    static Bytes stereo, mono;
};
Bytes OggTest::stereo, OggTest::mono;

// Loads through the bank, with one Ogg reader that serves every load.
class OggBankTest : public OggTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(bank.init());
        ASSERT_TRUE(reader.init());
        bank.attachReaders(nullptr, nullptr, &reader);
    }
    // The unit of `file`, or null when it does not load.
    znAudioUnit* load(const Bytes& file) {
        znStream s;
        znAudioUnit* unit = nullptr;
        if (!s.openMemory(file.data(), static_cast<int32_t>(file.size()))) return nullptr;
        return bank.loadSound(unit, s, soundOgg) ? unit : nullptr;
    }
    bool loads(const Bytes& file) {
        znAudioUnit* unit = load(file);
        delete unit;
        return unit != nullptr;
    }

    znwXAudio2Bank bank;
    znOggReader reader;
};

TEST_F(OggTest, FullLengthFromMemory) {
    ASSERT_FALSE(stereo.empty());
    // Read in pieces that do not divide the decoder's own: nothing is lost between calls.
    for (int32_t piece : {30000, 4096, 1000, 333, 1}) {
        const Decoded d = decode(stereo, piece);
        ASSERT_TRUE(d.opened) << piece;
        EXPECT_TRUE(d.ok) << piece;
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.bits, 16);
        EXPECT_EQ(d.total, 30000);
        EXPECT_EQ(d.frames, 30000) << piece;
    }
    const Decoded m = decode(mono, 700);
    EXPECT_EQ(m.channels, 1);
    EXPECT_EQ(m.rate, 22050);
    EXPECT_EQ(m.frames, 5001);
}

TEST_F(OggBankTest, ThroughTheBank) {
    znAudioUnit* unit = load(stereo);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 30000);
    EXPECT_EQ(unit->store()->channels(), 2);
    EXPECT_TRUE(unit->play(true));
    delete unit;

    // The same reader serves the next load.
    unit = load(mono);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->store()->frameCount(), 5001);
    delete unit;
}

TEST_F(OggBankTest, DamagedFailsCleanly) {
    ASSERT_TRUE(loads(stereo));

    Bytes garbage(4000, 0x5A);
    EXPECT_FALSE(loads(garbage));
    EXPECT_FALSE(loads(Bytes(stereo.begin(), stereo.begin() + 200))); // headers cut
    Bytes flipped = stereo;
    for (size_t i = flipped.size() / 3; i < flipped.size() / 3 + 64; ++i) flipped[i] ^= 0xA5;
    EXPECT_FALSE(loads(flipped)); // a lost page is a hole in the stream
    // Every cut of the file is refused or gives fewer frames; none crashes.
    for (size_t n = 1; n < stereo.size(); n += stereo.size() / 97 + 1) {
        const Decoded d = decode(Bytes(stereo.begin(), stereo.begin() + static_cast<long>(n)), 512);
        if (d.opened && d.ok) {
            EXPECT_LE(d.frames, 30000) << n;
        }
    }
}

TEST_F(OggTest, ReaderRefusals) {
    znOggReader r;
    znStream s;
    ASSERT_TRUE(s.openMemory(stereo.data(), static_cast<int32_t>(stereo.size())));
    int32_t c, rate, bits;
    int64_t total;
    EXPECT_FALSE(r.open(s, c, rate, bits, total)); // not initialised
    int16_t buffer[8];
    int32_t got = 0;
    EXPECT_FALSE(r.readFrames(buffer, 1, got)); // not open
}

TEST(OggCallbacks, OverAMemoryStream) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    znStream s;
    ASSERT_TRUE(s.openMemory(bytes, 10));
    uint8_t out[16] = {};
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 4u);
    EXPECT_EQ(oggStreamTell(&s), 4);
    EXPECT_EQ(oggStreamSeek(&s, 0, SEEK_END), 0);
    EXPECT_EQ(oggStreamTell(&s), 10);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 0u);
    EXPECT_EQ(oggStreamSeek(&s, 11, SEEK_SET), 1);
    EXPECT_EQ(oggStreamSeek(&s, int64_t(1) << 40, SEEK_SET), 1);
    EXPECT_EQ(oggStreamSeek(&s, 8, SEEK_SET), 0);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 2u);
    EXPECT_EQ(oggStreamClose(&s), 0);
    EXPECT_EQ(oggStreamRead(out, 1, 4, &s), 0u);
}

} // namespace
