#pragma once
// Depends on: music. A library of tools and tests (music_write): the game never links it.
// Writers of the music library's formats: projects of every format version, voice files, noise
// designs, PCM, Ogg Vorbis (through libvorbisenc) and WAV. Test and tool code only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zmw {

using Bytes = std::vector<uint8_t>;

// Little-endian appenders.
struct Writer {
    Bytes out;
    void u8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void varint(uint32_t v);
    void raw(const void* data, size_t n);
    void raw(const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
    void text(const char* s, size_t width);           // zero-padded to width
    void chunk(const char tag[8], const Bytes& body); // tag, u32 size, body
};

uint32_t floatBits(float v);

// ---- noise designs ----
struct NoiseWave {
    int type = 1;
    bool reverse = false;
    double frequency = 0; // Hz
    double volume = 100;  // percent
    double offset = 0;    // percent
};
struct NoiseUnit {
    std::vector<std::pair<int, int>> envelope; // (ms, percent); written when not empty
    std::optional<int> pan;
    std::optional<NoiseWave> main, frequencyModulator, volumeModulator;
};
struct NoiseDesign {
    uint32_t version = 20120418;
    int32_t samples = 44100;
    std::vector<NoiseUnit> units;
};
Bytes writeNoise(const NoiseDesign& d);

// ---- voice files ----
struct VoiceWave {
    int kind = 1; // 0 coordinate, 1 overtone
    int resolution = 400;
    std::vector<std::pair<int, int>> points; // (x, y) or (harmonic, amplitude)
};
struct VoiceEnvelope {
    int fps = 100;
    std::vector<std::pair<int, int>> head;
    std::pair<int, int> tail{0, 0};
};
struct VoiceUnit {
    int basicKey = 0x4500;
    int volume = 128;
    int pan = 64;
    float tuning = 1.0f;
    uint32_t voiceFlags = 2;
    std::optional<VoiceWave> wave;
    std::optional<VoiceEnvelope> envelope;
};
struct VoiceFile {
    uint32_t version = 20060111;
    int basicKey = 0x4500;
    std::vector<VoiceUnit> units;
};
Bytes writeVoice(const VoiceFile& v);

// ---- PCM, Ogg Vorbis and WAV ----
Bytes pcm16(const std::vector<int16_t>& samples);
// Encodes interleaved 16-bit samples; empty when the encoder fails.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.4f);
// Interleaved frames of a noise that does not pack small: an Ogg stream of it takes many pages.
std::vector<int16_t> noiseSamples(int frames, int channels);
// The Ogg stream with the granule position of a page (`fromEnd` 0 the last one, 1 the one before)
// set to `granule` and that page's CRC made anew, so that the stream says other lengths than it
// holds. Empty when it is no Ogg stream or has fewer pages.
Bytes withGranule(const Bytes& ogg, int fromEnd, int64_t granule);
// `count` copies of an Ogg stream one after another, each with a serial number of its own: a chained
// stream of `count` links. Empty when it is no Ogg stream.
Bytes chainOgg(const Bytes& link, int count);
Bytes writeWav(const std::vector<int16_t>& samples, int channels, int rate);

// ---- projects ----
enum class WoiceKind { pcm, voice, noise, ogg };
struct Woice {
    WoiceKind kind = WoiceKind::pcm;
    std::string name;
    int basicKey = 0x4500; // header key (a voice file carries its own)
    uint32_t voiceFlags = 0;
    float tuning = 1.0f;
    // PCM
    int channels = 1, bits = 16, rate = 44100;
    Bytes data;
    // voice file and noise design
    VoiceFile voice;
    NoiseDesign noise;
    // Ogg Vorbis: the encoded bytes and the holder's header
    int oggChannels = 1, oggRate = 44100, oggSamples = 0;

    // The woice's basic key as the reader keeps it.
    int woiceKey() const { return kind == WoiceKind::voice ? voice.basicKey : basicKey; }
};
struct Event {
    int32_t clock;
    int unit;
    int kind;
    int32_t value;
};
struct Unit {
    std::string name;
    int group = 0;
};
struct Delay {
    int unit = 0, group = 0;
    float rate = 33, frequency = 3;
};
struct OverDrive {
    int group = 0;
    float cut = 90, amplification = 2;
};
struct Tune {
    float tempo = 120;
    int beatClock = 480, beatNum = 4;
    int repeatMeasure = 0, lastMeasure = 0;
    std::string name, comment;
    std::vector<Unit> units;
    std::vector<Woice> woices;
    std::vector<Event> events; // unit events; unit n starts with woice n
    std::vector<Delay> delays;
    std::vector<OverDrive> overDrives;
};
Bytes writeWoiceChunk(const Woice& w, bool oldPcmTag = false);
// Writes the tune as format version 1 to 5; empty when the tune cannot be said in that version
// (version 1 counts note lengths into the clock, so one unit's notes must not overlap there).
Bytes writeProject(const Tune& t, int version);

// Event kinds, as the reader names them.
enum : int {
    evNote = 1,
    evKey = 2,
    evPanVolume = 3,
    evVelocity = 4,
    evVolume = 5,
    evPortamento = 6,
    evWoice = 12,
    evGroup = 13,
    evTuning = 14,
    evPanTime = 15,
};

} // namespace zmw
