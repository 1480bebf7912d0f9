/*
 * Checks how written instruments turn into playable tones, from single oscillator values up to
 * whole projects. The low-level tests fill oscillators, PCM buffers and voice units by hand, while
 * the fixture tests write a tune, read it into the service, build it and look at the tones that
 * result. Tones are 16-bit stereo at 44100 Hz, so frame n has its left sample at index 2n and its
 * right one at 2n + 1. Building also spends limits on envelope entries and tone frames that the
 * voices share, and several tests pin down what happens on either side of such a limit.
 */
#include "music/test_fixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace musictest;

namespace {

// ---- oscillators ----

TEST(Oscillator, CoordinateWaveInterpolatesAndWraps) {
    // Each point is a position within the 400 steps of the cycle and a level out of 128. Position
    // 100 lies halfway from 0 to 127, hence 63.5 / 128. After the last point the line runs on to
    // the first point one cycle later.
    const znmlPoint points[] = {{0, 0}, {200, 127}, {300, -128}};
    znmlPulse_Oscillator o;
    o.points = points;
    o.pointCount = 3;
    o.resolution = 400;
    o.volume = 128;
    o.sampleCount = 400;
    EXPECT_DOUBLE_EQ(o.coordinateSample(100), 63.5 / 128);
    EXPECT_DOUBLE_EQ(o.coordinateSample(200), 127.0 / 128);
    EXPECT_DOUBLE_EQ(o.coordinateSample(350), -64.0 / 128); // from (300, -128) toward (400, 0)
    // The first point stands at 10, so position 5 has nothing before it to interpolate from and
    // takes that point's level of 50.
    const znmlPoint late[] = {{10, 50}, {20, 0}};
    o.points = late;
    o.pointCount = 2;
    EXPECT_DOUBLE_EQ(o.coordinateSample(5), 50.0 / 128);
    o.pointCount = 0;
    EXPECT_DOUBLE_EQ(o.coordinateSample(5), 0.0);
}

TEST(Oscillator, OvertonesSumAndSkipHarmonicZero) {
    // Here a point is a harmonic number and its amplitude. Frame 100 of 400 is a quarter cycle,
    // where the first harmonic gives sin(90 degrees) x 128 / 128 = 1. Harmonic 0 must add nothing,
    // as the amplitude is divided by the harmonic number.
    const znmlPoint sine[] = {{1, 128}, {0, 128}};
    znmlPulse_Oscillator o;
    o.points = sine;
    o.pointCount = 2;
    o.volume = 128;
    o.sampleCount = 400;
    EXPECT_NEAR(o.overtoneSample(100), 1.0, 1e-12);
    EXPECT_NEAR(o.overtoneSample(0), 0.0, 1e-12);
}

class Tones : public Player {
protected:
    // The reference points into the service, so use it up before the next toneOf, which loads
    // another project over this one.
    const znmlTone& toneOf(const zmw::Woice& w, int voice = 0) {
        EXPECT_TRUE(load(oneUnit(120, w)));
        return service.woice(0).tones[voice];
    }
};

TEST_F(Tones, OvertoneToneReachesFullScaleAndClips) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::voice;
    zmw::VoiceUnit u;
    u.wave = zmw::VoiceWave{1, 0, {{1, 128}}};
    w.voice.units = {u};
    const znmlTone& t = toneOf(w);
    ASSERT_EQ(t.body, 400);
    // Frame 100 is the crest and frame 300 the trough of a full-scale sine; reaching the limits
    // exactly does not count as clipping.
    EXPECT_EQ(t.samples[100 * 2], 32767);
    EXPECT_EQ(t.samples[300 * 2 + 1], -32767);
    EXPECT_FALSE(t.clipped);
    w.voice.units[0].wave->points = {{1, 128}, {2, 128}}; // peaks near 1.3
    w.voice.units[0].pan = 100;                           // left 28, right 64
    const znmlTone& c = toneOf(w);
    EXPECT_TRUE(c.clipped);
    // At frame 100 the second harmonic crosses zero, so the sum is 1.0 and the left side keeps 28
    // / 64 of it. The clipping comes from the crest near 1.3 on the right side, which the pan
    // leaves at full gain.
    EXPECT_LT(c.samples[100 * 2], 32767);
}

TEST_F(Tones, OnePointWaveIsALevel) {
    const znmlTone& t = toneOf(levelWoice({64}));
    // 64 / 128 of 32767 is 16383.5, truncated to 16383.
    for (int i = 0; i < 400; i += 50) EXPECT_EQ(t.samples[i * 2], 16383);
}

TEST_F(Tones, WavelessVoiceIsSilent) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::voice;
    w.voice.units = {zmw::VoiceUnit{}};
    const znmlTone& t = toneOf(w);
    ASSERT_EQ(t.body, 400);
    for (int i = 0; i < 800; ++i) ASSERT_EQ(t.samples[i], 0);
}

TEST_F(Tones, EnvelopeLeavesOutEmptyMiddlePoints) {
    zmw::Woice w = levelWoice({10});
    // At 100 ticks a second one tick is 441 samples, and each point counts its ticks from the
    // point before. The (0, 0) point would drop the level to 0 at entry 4410; left out, the line
    // runs from 128 straight to 64 over the next 20 ticks.
    w.voice.units[0].envelope = zmw::VoiceEnvelope{100, {{10, 128}, {0, 0}, {20, 64}}, {5, 0}};
    const znmlTone& t = toneOf(w);
    ASSERT_EQ(t.envelopeLength, 30 * 441);
    EXPECT_EQ(t.envelope[0], 0);
    EXPECT_EQ(t.envelope[2205], 64);
    EXPECT_EQ(t.envelope[4410], 128);
    EXPECT_EQ(t.envelope[4410 + 4410], 96);
    // The quotient 63.99 is cut to 63 before it is subtracted, which is why the entry is 65 and
    // not 64.
    EXPECT_EQ(t.envelope[13229], 65); // 128 - 64 x 8819 / 8820, truncated
    EXPECT_EQ(t.release, 5 * 441);
}

TEST_F(Tones, EnormousEnvelopesAreCapped) {
    zmw::Woice w = levelWoice({10});
    // Two billion ticks at one a second are about 8.8 x 10^13 samples, far past 32 bits. The table
    // stops at its cap and the release saturates instead of wrapping.
    w.voice.units[0].envelope = zmw::VoiceEnvelope{1, {{2000000000, 128}, {2000000000, 3}}, {2000000000, 0}};
    const znmlTone& t = toneOf(w);
    EXPECT_EQ(t.envelopeLength, znmlWoice::maxEnvelopeLength);
    EXPECT_EQ(t.release, INT32_MAX);
}

TEST_F(Tones, FarApartExtremeEnvelopePointsInterpolateExactly) {
    // Points far before the table's start with levels at both ends of 32 bits: the products of the
    // interpolation pass 64 bits, the entries are still the exact integer line.
    zmw::Woice w = levelWoice({10});
    w.voice.units[0].envelope =
        zmw::VoiceEnvelope{100, {{-(1 << 30), INT32_MIN}, {INT32_MAX, INT32_MAX}}, {0, 0}};
    const znmlTone& t = toneOf(w);
    ASSERT_EQ(t.envelopeLength, znmlWoice::maxEnvelopeLength);
    // y = -2^31 + (2^32 - 1) x (p + 473520144384) / 947040288327, kept as a byte.
    EXPECT_EQ(t.envelope[0], 0);
    // The line climbs about 0.0045 an entry from 0.5, so entry 1000 is 5.03.
    EXPECT_EQ(t.envelope[1000], 5);
    // 4755 = 18 x 256 + 147, and only the low byte is kept.
    EXPECT_EQ(t.envelope[znmlWoice::maxEnvelopeLength - 1], 147); // 4755
}

TEST(Envelope, ASharedBudgetCutsTablesThatHoldTheirLastValue) {
    // Two voices rising from 0 to 100 over 1000 samples each; room for 1500 entries in all.
    znmlWoice w;
    ASSERT_TRUE(w.allocVoices(2));
    for (int i = 0; i < 2; ++i) {
        znmlVoiceUnit& v = w.voices[i];
        // 10 ticks at 441 a second last 1000 samples, the tail's 5 ticks last 500. The array holds
        // the head points first and the tail after them.
        v.envelopeFps = 441;
        v.headCount = 1;
        v.tailCount = 1;
        ASSERT_TRUE(v.envelope.alloc(2));
        v.envelope[0] = {10, 100};
        v.envelope[1] = {5, 0};
    }
    int64_t budget = 1500;
    // The first voice takes 1000 entries and the second gets the 500 that remain.
    ASSERT_EQ(w.buildEnvelopes(44100, &budget), znmlOk);
    EXPECT_EQ(w.tones[0].envelopeLength, 1000);
    EXPECT_EQ(w.tones[1].envelopeLength, 500);
    // A cut table keeps the slope of the whole one: entry 499 is 49 on the way to 100 at 1000, not
    // squeezed to arrive early. The release does not draw on the budget.
    EXPECT_EQ(w.tones[1].envelope[499], 100 * 499 / 1000);
    EXPECT_EQ(w.tones[1].release, 500);
    EXPECT_EQ(budget, 0);
    // Without a budget every table is whole; an empty budget still leaves one entry.
    ASSERT_EQ(w.buildEnvelopes(44100), znmlOk);
    EXPECT_EQ(w.tones[1].envelopeLength, 1000);
    // The budget is still 0 from the first build, so even the first voice falls to the single
    // entry that a table keeps at least.
    ASSERT_EQ(w.buildEnvelopes(44100, &budget), znmlOk);
    EXPECT_EQ(w.tones[0].envelopeLength, 1);
}

// Projects of two-voice woices whose envelopes rise over `seconds`; a unit per woice.
zmw::Tune envelopeTune(int woices, int seconds) {
    zmw::Woice w = levelWoice({64, 64});
    // At 100 ticks a second, seconds x 100 ticks give the rise its length.
    for (auto& u : w.voice.units) u.envelope = zmw::VoiceEnvelope{100, {{seconds * 100, 128}}, {1, 0}};
    zmw::Tune t = oneUnit(120, w);
    for (int i = 1; i < woices; ++i) {
        t.units.push_back({"u" + std::to_string(i), 0});
        t.woices.push_back(w);
    }
    return t;
}

TEST_F(Player, EnvelopeTablesShareOneBudgetPerProject) {
    // A 24-second rise asks for 24 x 44100 = 1058400 entries, which is over the cap, so each table
    // counts as one whole table.
    const int64_t full = znmlWoice::maxEnvelopeLength;
    // 20 woices of two 24-second envelopes ask for 40 whole tables; the project has room for 32.
    ASSERT_TRUE(load(envelopeTune(20, 24)));
    ASSERT_EQ(service.woiceCount(), 20);
    int64_t total = 0;
    for (int i = 0; i < 20; ++i)
        for (int v = 0; v < 2; ++v) {
            const int64_t length = service.woice(i).tones[v].envelopeLength;
            total += length;
            // Woices are served in order: 16 of them with two voices each use up the 32 whole
            // tables, and those after get one entry per voice.
            EXPECT_EQ(length, i < 16 ? full : 1) << i << " " << v;
        }
    // The last 4 woices have 8 voices, and their single entries come on top of the budget.
    EXPECT_EQ(total, znmlMaxProjectEnvelopeEntries + 8);

    // An ordinary project keeps every table whole, also when built again.
    ASSERT_TRUE(load(envelopeTune(8, 1)));
    ASSERT_EQ(service.buildTones(), znmlOk);
    for (int i = 0; i < 8; ++i)
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(service.woice(i).tones[v].envelopeLength, 44100) << i << " " << v;
}

// ---- pitch table ----

TEST(PitchTable, OctavesFromOneTwoHundredFiftySixthUpward) {
    znmlPulse_Frequency pitch;
    ASSERT_TRUE(pitch.init());
    // The 3072 entries cover 16 octaves of 192 steps, from 2^-8 to just under 2^8, with ratio 1 at
    // entry 1536.
    EXPECT_EQ(pitch.at(0), 1.0f / 256);
    EXPECT_EQ(pitch.at(1536), 1.0f);
    EXPECT_EQ(pitch.at(1536 + 192), 2.0f);
    EXPECT_LT(pitch.at(3071), 256.0f);
    EXPECT_GT(pitch.at(3071), 255.0f);
    EXPECT_NEAR(pitch.at(1536 + 16), std::pow(2.0, 1.0 / 12), 1e-6); // a semitone
    // Keys read entry key / 16; keys outside 0..0xBFFF read the ends.
    const std::pair<int64_t, int> keys[] = {{0x6000, 1536}, {0x600F, 1536}, {0x6010, 1537},
                                            {-1, 0},        {0xBFFF, 3071}, {0xC000, 3071}};
    for (auto [key, entry] : keys) EXPECT_EQ(pitch.forKey(key), pitch.at(entry)) << key;
    const double a = znmlPulse_Frequency::octaveRoot();
    // The root stays a hair below the true 192nd root of 2, yet 192 steps still round to exactly
    // 2.0f in the table.
    EXPECT_LT(std::pow(a, 192), 2.0);
    EXPECT_NEAR(std::pow(a, 192), 2.0, 1e-13);
}

// ---- PCM ----

TEST(Pcm, EightBitMonoBecomesSixteenBitStereoAt44100) {
    znmlPulse_PCM p;
    ASSERT_EQ(p.create(1, 22050, 8, 3), znmlOk);
    // Eight-bit samples are unsigned with 128 as silence, so 255 becomes (255 - 128) x 256 = 32512
    // and 0 becomes -32768.
    p.data[0] = 0, p.data[1] = 128, p.data[2] = 255;
    ASSERT_TRUE(p.toStereo());
    ASSERT_TRUE(p.to16Bit());
    ASSERT_TRUE(p.to44100());
    ASSERT_EQ(p.body, 6);
    // Three frames at 22050 Hz become six by repeating each one, and every frame carries the mono
    // sample twice.
    const int16_t expected[] = {-32768, -32768, -32768, -32768, 0, 0, 0, 0, 32512, 32512, 32512, 32512};
    for (int i = 0; i < 12; ++i) {
        int16_t v;
        std::memcpy(&v, &p.data[i * 2], 2);
        EXPECT_EQ(v, expected[i]) << i;
    }
    EXPECT_EQ(p.create(1, 44100, 12, 3), znmlErrPcmCopy);
}

TEST(Pcm, TinyRatesCannotMakeGiantTones) {
    znmlPulse_PCM p;
    ASSERT_EQ(p.create(2, 1, 16, 1000), znmlOk);
    EXPECT_FALSE(p.to44100()); // 44.1 million frames
}

// ---- voice files ----

zmw::Bytes voiceChunk(const zmw::Bytes& file) {
    // Builds the smallest project around a voice file: header, one chunk and the end mark. The
    // file's bytes go in unchanged, so damaged ones reach the reader as they are.
    zmw::Writer b;
    b.u16(0), b.u16(0), b.f32(1), b.u32(static_cast<uint32_t>(file.size()));
    b.raw(file);
    zmw::Writer c;
    c.raw("ZMMOSAICS-071119", 16);
    c.u16(0), c.u16(0);
    c.chunk("mateZMV ", b.out);
    c.raw("znmeloND", 8);
    return c.out;
}

TEST_F(Player, VoiceFilesAreChecked) {
    // Starts from a file that reads well and changes one thing, so a case's code can only come
    // from that change.
    auto file = [](std::function<void(zmw::VoiceFile&)> change) {
        zmw::VoiceFile v;
        zmw::VoiceUnit u;
        u.wave = zmw::VoiceWave{1, 0, {{1, 100}}};
        u.envelope = zmw::VoiceEnvelope{100, {{1, 128}}, {1, 0}};
        v.units = {u};
        change(v);
        return zmw::writeVoice(v);
    };
    // Puts down the numbers one by one after the magic and the version, for counts and reserved
    // fields that a VoiceFile does not express.
    auto raw = [](std::vector<uint32_t> varints) {
        zmw::Writer w;
        w.raw("ZMVOICE-", 8);
        w.u32(20060111);
        for (uint32_t v : varints) w.varint(v);
        return w.out;
    };
    // A file without units and a wave without points are accepted as they stand; three units are
    // not.
    const std::pair<zmw::Bytes, int> cases[] = {
        {file([](zmw::VoiceFile&) {}), znmlOk},
        {file([](zmw::VoiceFile& v) { v.version = 20060112; }), znmlErrNewer},
        {file([](zmw::VoiceFile& v) { v.units.resize(3, v.units[0]); }), znmlErrValue},
        {file([](zmw::VoiceFile& v) { v.units.clear(); }), znmlOk},
        {file([](zmw::VoiceFile& v) { v.units[0].voiceFlags = 8; }), znmlErrValue},
        {file([](zmw::VoiceFile& v) { v.units[0].wave->kind = 3; }), znmlErrValue},
        {file([](zmw::VoiceFile& v) { v.units[0].wave->kind = 2; }), znmlErrWaveKind},
        {file([](zmw::VoiceFile& v) { v.units[0].wave->points.clear(); }), znmlOk},
        {file([](zmw::VoiceFile& v) { v.units[0].envelope->fps = 0; }), znmlErrValue},
        // header key, reserved, reserved, one unit: key, volume, pan, tuning, flags, data flags,
        // overtone wave with a point count far beyond the bytes left
        {raw({0x4500, 0, 0, 1, 0x4500, 128, 64, zmw::floatBits(1), 0, 1, 1, 0x7FFFFFF}), znmlErrValue},
        {raw({0x4500, 0, 0, 1, 0x4500, 128, 64, zmw::floatBits(1), 0, 2, 100, 0x7FFFFFF, 0, 1}),
         znmlErrValue},
        {raw({0x4500, 0, 0, 1, 0x4500, 128, 64, zmw::floatBits(1), 0, 2, 100, 1, 1, 1}), znmlErrValue},
        {raw({0x4500, 1, 0, 0}), znmlErrValue},
    };
    int i = 0;
    for (const auto& [bytes, code] : cases) {
        // The same service reads all cases in turn, so a refused file must not disturb the next
        // read.
        EXPECT_EQ(readBytes(service, voiceChunk(bytes)), code) << "case " << i;
        ++i;
    }
    zmw::Bytes bad = voiceChunk(file([](zmw::VoiceFile&) {}));
    // Skips 20 bytes of project header, 12 of chunk tag and size and 12 of fields before the file,
    // and so hits the first letter of the voice file's magic.
    bad[20 + 12 + 12] = 'X';
    EXPECT_EQ(readBytes(service, bad), znmlErrMagic);
}

// ---- Ogg Vorbis ----

std::vector<int16_t> sine(int frames, int channels, double hz, int rate) {
    std::vector<int16_t> s(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i) * channels + c] = int16_t(12000 * std::sin(6.283185307 * hz * i / rate));
    return s;
}

zmw::Woice oggWoice(const std::vector<int16_t>& pcm, int channels, int rate) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::ogg;
    w.voiceFlags = 1;
    w.data = zmw::encodeOgg(pcm, channels, rate);
    w.oggChannels = channels;
    w.oggRate = rate;
    // The length is counted in frames, so the interleaved samples are divided by the channels.
    w.oggSamples = static_cast<int>(pcm.size() / channels);
    return w;
}

TEST_F(Tones, OggInstrumentsDecodeToTheirLength) {
    // Both cases last half a second: 22050 frames stay as they are, while 11025 frames at 22050 Hz
    // double to the same 22050.
    for (auto [channels, rate] : {std::pair{1, 44100}, std::pair{2, 22050}}) {
        const int frames = rate / 2;
        const zmw::Woice w = oggWoice(sine(frames, channels, 441, rate), channels, rate);
        ASSERT_FALSE(w.data.empty());
        const znmlTone& t = toneOf(w);
        EXPECT_EQ(t.body, 22050) << channels;
        // Lossy but close: the decoded peak is near the written one.
        int peak = 0;
        for (int i = 0; i < t.body * 2; ++i) peak = std::max(peak, std::abs(int(t.samples[i])));
        EXPECT_NEAR(peak, 12000, 1500) << channels;
    }
}

TEST_F(Player, BrokenOggDataGivesItsCode) {
    zmw::Woice w = oggWoice(sine(4410, 1, 441, 44100), 1, 44100);
    zmw::Woice junk = w;
    // Only the bytes are spoilt while the length stays, so the project still reads and the failure
    // shows up when the tones are built.
    for (size_t i = 0; i < junk.data.size(); ++i) junk.data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(readBytes(service, zmw::writeProject(oneUnit(120, junk), 5)), znmlOk);
    EXPECT_EQ(service.buildTones(), znmlErrOggOpen);
    // After a failed build the service must refuse to play.
    EXPECT_FALSE(service.prepare());
    // Damage past the headers: decoding goes on or fails with a code, never past the buffer.
    for (size_t at = w.data.size() / 2; at < w.data.size(); at += 97) {
        zmw::Woice hurt = w;
        // Inverting some bits of up to 40 bytes changes each byte it touches but never the size of
        // the data.
        for (size_t k = at; k < std::min(at + 40, hurt.data.size()); ++k) hurt.data[k] ^= 0x5A;
        ASSERT_EQ(readBytes(service, zmw::writeProject(oneUnit(120, hurt), 5)), znmlOk);
        const int code = service.buildTones();
        EXPECT_TRUE(code == znmlOk || code == znmlErrOldUnit || code == znmlErrOggOpen) << code;
    }
    // Three channels cannot be a tone.
    zmw::Woice three = oggWoice(sine(4410, 3, 441, 44100), 3, 44100);
    ASSERT_EQ(readBytes(service, zmw::writeProject(oneUnit(120, three), 5)), znmlOk);
    EXPECT_EQ(service.buildTones(), znmlErrOggOpen);
}

TEST_F(Tones, NoiseInstrumentsRenderTheirDesign) {
    zmw::Woice w;
    w.kind = zmw::WoiceKind::noise;
    w.noise.samples = 5000;
    w.noise.units = {zmw::NoiseUnit{{{0, 100}}, {}, zmw::NoiseWave{3, false, 441, 100, 0}, {}, {}}};
    const znmlTone& t = toneOf(w);
    EXPECT_EQ(t.body, 5000);
    EXPECT_EQ(t.samples[0], 16383);
}

// ---- what tones may cost ----

// One voice unit of each kind, set up in place.
using VoiceSetup = std::function<void(znmlVoiceUnit&)>;
VoiceSetup pcmVoice(int32_t frames, int32_t rate = 44100) {
    // The setup runs later, once allocVoices has made the unit, so it captures its numbers by
    // value. A failing ASSERT leaves only this lambda, and the build still goes on.
    return [=](znmlVoiceUnit& v) {
        v.kind = znmlKindPcm;
        ASSERT_EQ(v.pcm.create(1, rate, 16, frames), znmlOk);
    };
}
VoiceSetup noiseVoice(int32_t samples) {
    return [=](znmlVoiceUnit& v) {
        v.kind = znmlKindNoise;
        zmw::NoiseDesign d;
        d.samples = samples;
        d.units = {zmw::NoiseUnit{{{0, 100}}, {}, zmw::NoiseWave{3, false, 441, 100, 0}, {}, {}}};
        // The design takes the way through writer and reader, since the unit's noise is filled
        // from a stream.
        const zmw::Bytes bytes = zmw::writeNoise(d);
        znStream s;
        ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(bytes.size())));
        ASSERT_EQ(v.noise.read(&s), znmlOk);
    };
}
VoiceSetup oggVoice(const zmw::Bytes& bytes) {
    return [=](znmlVoiceUnit& v) {
        v.kind = znmlKindOgg;
        // Nothing but the bytes is set here, so the 1000 frames expected later have to come from
        // the stream itself.
        ASSERT_TRUE(v.ogg.bytes.alloc(bytes.size()));
        std::memcpy(v.ogg.bytes.data(), bytes.data(), bytes.size());
    };
}
VoiceSetup oscillatorVoice() {
    return [](znmlVoiceUnit& v) { v.kind = znmlKindCoordinate; };
}

// Builds the woice of `voices` with `budget` frames left to the project: the code, and the budget
// after.
std::pair<int, int64_t> buildWithBudget(const std::vector<VoiceSetup>& voices, int64_t budget, znmlWoice& w) {
    // The budget arrives as a copy that buildTones lowers, and the caller's woice stays filled for
    // further checks.
    znmlPulse_NoiseBuilder builder;
    EXPECT_TRUE(builder.init());
    EXPECT_TRUE(w.allocVoices(static_cast<int32_t>(voices.size())));
    for (size_t i = 0; i < voices.size(); ++i) voices[i](w.voices[i]);
    const int code = w.buildTones(&builder, budget);
    return {code, budget};
}

TEST(ToneBudget, EveryToneSpendsTheProjectsFramesOrFailsWithItsKindsCode) {
    const zmw::Bytes ogg = zmw::encodeOgg(sine(1000, 1, 441, 44100), 1, 44100);
    ASSERT_FALSE(ogg.empty());
    // A tone may use the budget to the last frame. One that does not fit spends nothing, so 999
    // stays 999, but what earlier voices spent is not given back: 1399 - 400 leaves 999. An Ogg
    // tone that is too long fails with the PCM conversion code.
    const struct {
        const char* what;
        std::vector<VoiceSetup> voices;
        int64_t budget;
        int code;
        int64_t left;
    } cases[] = {
        {"pcm", {pcmVoice(1000)}, 1000, znmlOk, 0},
        {"pcm a frame over", {pcmVoice(1000)}, 999, znmlErrPcmConvert, 999},
        // 500 frames at 22050 Hz are 1000 at 44100.
        {"pcm at 22050", {pcmVoice(500, 22050)}, 1000, znmlOk, 0},
        {"pcm at 22050 a frame over", {pcmVoice(500, 22050)}, 999, znmlErrPcmConvert, 999},
        {"noise", {noiseVoice(1000)}, 1000, znmlOk, 0},
        {"noise a frame over", {noiseVoice(1000)}, 999, znmlErrNoiseRender, 999},
        {"ogg", {oggVoice(ogg)}, 1000, znmlOk, 0},
        {"ogg a frame over", {oggVoice(ogg)}, 999, znmlErrPcmConvert, 999},
        // An oscillator tone is 400 frames, always made; what it spends is gone for the next tone.
        {"oscillator and pcm", {oscillatorVoice(), pcmVoice(1000)}, 1400, znmlOk, 0},
        {"oscillator and pcm a frame over",
         {oscillatorVoice(), pcmVoice(1000)},
         1399,
         znmlErrPcmConvert,
         999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znmlWoice w;
        const auto [code, left] = buildWithBudget(c.voices, c.budget, w);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(left, c.left);
        for (int i = 0; i < w.voiceCount; ++i) {
            // In the last case the oscillator tone had already been made, and the failure of the
            // PCM voice removes it too.
            const bool made = !w.tones[i].samples.empty();
            EXPECT_EQ(made, c.code == znmlOk) << "a failed woice keeps no tone, voice " << i;
        }
    }
}

TEST(ToneBudget, NoToneGrowsPastItsCap) {
    // 2^24 = 16777216 frames a tone. At 1000 Hz a frame becomes 44.1: 380435 frames make 16777183,
    // 380436 would make 16777227.
    const int64_t plenty = znmlMaxToneFrames * 4;
    // The budget is four times the cap, so a refusal below can only come from the cap.
    znmlWoice under, over;
    EXPECT_EQ(buildWithBudget({pcmVoice(380435, 1000)}, plenty, under).first, znmlOk);
    EXPECT_EQ(under.tones[0].body, 16777183);
    EXPECT_EQ(buildWithBudget({pcmVoice(380436, 1000)}, plenty, over).first, znmlErrPcmConvert);
    EXPECT_TRUE(over.tones[0].samples.empty());

    // An Ogg stream says its length in its last page; past the cap it is refused before decoding.
    const zmw::Bytes ogg = zmw::encodeOgg(zmw::noiseSamples(30000, 1), 1, 44100);
    // The stream really holds 30000 frames, and only the length it claims is changed. The memory
    // code tells this refusal from the conversion error above.
    znmlWoice past, at;
    EXPECT_EQ(
        buildWithBudget({oggVoice(zmw::withGranule(ogg, 0, znmlMaxToneFrames + 1))}, plenty, past).first,
        znmlErrMemory);
    EXPECT_EQ(buildWithBudget({oggVoice(zmw::withGranule(ogg, 0, znmlMaxToneFrames))}, plenty, at).first,
              znmlOk);
    // The tone gets the claimed length, not that of the audio inside.
    EXPECT_EQ(at.tones[0].body, znmlMaxToneFrames);
}

} // namespace
