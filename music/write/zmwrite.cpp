/*
 * Turns tunes, instruments and samples held in memory into project, voice, noise, WAV and Ogg
 * Vorbis bytes. The format writers append to a Writer whose `out` becomes the result, and a nested
 * part is built in its own Writer first, because its size goes ahead of its body. writeProject
 * drives the tune side: header and tempo data, then units, then woices, effects and names through
 * writeCommon, then events put in order by playingOrder, then an end tag. The version number picks
 * tags and layouts throughout. The Ogg helpers patch finished streams in place of re-encoding
 * them, so they recompute a page's CRC after changing it.
 */
#include "music/write/zmwrite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include <vorbis/vorbisenc.h>

namespace zmw {

// Copies the bit pattern rather than converting the value, and memcpy does so without breaking
// aliasing rules: 1.0f gives 0x3F800000.
uint32_t floatBits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

void Writer::f32(float v) {
    u32(floatBits(v));
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. The do loop makes zero still take one byte. A negative int cast to uint32_t has its high
// bits set and takes five bytes.
void Writer::varint(uint32_t v) {
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        u8(b);
    } while (v);
}

void Writer::raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}

// Fills a field of exactly `width` bytes: a shorter string is padded with zeros, a longer one is
// cut. A string that fills the field has no terminator.
void Writer::text(const char* s, size_t width) {
    size_t n = std::min(std::strlen(s), width);
    raw(s, n);
    for (; n < width; ++n) u8(0);
}

// The size counts the body alone, not the tag or the size field. The tag is exactly eight bytes,
// so shorter names carry their padding in the literal.
void Writer::chunk(const char tag[8], const Bytes& body) {
    raw(tag, 8);
    u32(static_cast<uint32_t>(body.size()));
    raw(body);
}

// ---- noise ----

static void writeNoiseWave(Writer& w, const NoiseWave& wave) {
    w.varint(wave.type);
    w.varint(wave.reverse ? 1 : 0);
    // Stored in tenths. The cast truncates toward zero, so the half is added with the value's own
    // sign to round to nearest: 12.5 gives 125 and -0.25 gives -3.
    w.varint(static_cast<uint32_t>(
        static_cast<int32_t>(wave.frequency * 10 + (wave.frequency >= 0 ? 0.5 : -0.5))));
    w.varint(static_cast<uint32_t>(static_cast<int32_t>(wave.volume * 10 + (wave.volume >= 0 ? 0.5 : -0.5))));
    w.varint(static_cast<uint32_t>(static_cast<int32_t>(wave.offset * 10 + (wave.offset >= 0 ? 0.5 : -0.5))));
}

Bytes writeNoise(const NoiseDesign& d) {
    Writer w;
    w.raw("ZMNOISE-", 8);
    w.u32(d.version);
    w.varint(static_cast<uint32_t>(d.samples));
    // The count has a single byte, so a design can hold at most 255 units.
    w.u8(static_cast<uint32_t>(d.units.size()));
    for (const NoiseUnit& u : d.units) {
        // The flags announce which optional parts follow, and the parts are then written in
        // ascending order of their bits. An envelope, a main wave and a pitch modulator give 0x04
        // + 0x10 + 0x20 = 0x34. A new part needs both its bit and its place in this order.
        uint32_t flags = 0;
        if (!u.envelope.empty()) flags |= 0x04;
        if (u.pan) flags |= 0x08;
        if (u.main) flags |= 0x10;
        if (u.frequencyModulator) flags |= 0x20;
        if (u.volumeModulator) flags |= 0x40;
        w.varint(flags);
        if (!u.envelope.empty()) {
            w.varint(static_cast<uint32_t>(u.envelope.size()));
            for (auto [x, y] : u.envelope) w.varint(x), w.varint(y);
        }
        // Going through int8_t keeps the sign in one byte: -1 is stored as 0xFF.
        if (u.pan) w.u8(static_cast<uint8_t>(static_cast<int8_t>(*u.pan)));
        if (u.main) writeNoiseWave(w, *u.main);
        if (u.frequencyModulator) writeNoiseWave(w, *u.frequencyModulator);
        if (u.volumeModulator) writeNoiseWave(w, *u.volumeModulator);
    }
    return w.out;
}

// ---- voice ----

Bytes writeVoice(const VoiceFile& v) {
    Writer w;
    w.raw("ZMVOICE-", 8);
    w.u32(v.version);
    w.varint(v.basicKey);
    w.varint(0);
    w.varint(0);
    w.varint(static_cast<uint32_t>(v.units.size()));
    for (const VoiceUnit& u : v.units) {
        w.varint(u.basicKey);
        w.varint(u.volume);
        w.varint(u.pan);
        // Floats in a voice go out as the varint of their bit pattern, not as four fixed bytes;
        // 1.0f takes five.
        w.varint(floatBits(u.tuning));
        w.varint(u.voiceFlags);
        // Bit 0 announces the wave and bit 1 the envelope; an absent part writes nothing further.
        w.varint((u.wave ? 1 : 0) | (u.envelope ? 2 : 0));
        if (u.wave) {
            w.varint(u.wave->kind);
            w.varint(static_cast<uint32_t>(u.wave->points.size()));
            // Kind 0 stores its resolution and then byte pairs, so x must fit 0..255 and y
            // -128..127. Other kinds have no resolution field and store both numbers as varints.
            if (u.wave->kind == 0) {
                w.varint(u.wave->resolution);
                for (auto [x, y] : u.wave->points)
                    w.u8(static_cast<uint8_t>(x)), w.u8(static_cast<uint8_t>(static_cast<int8_t>(y)));
            } else {
                for (auto [h, a] : u.wave->points) w.varint(h), w.varint(a);
            }
        }
        if (u.envelope) {
            w.varint(u.envelope->fps);
            // Counts the head points alone; the tail pair written after them is not included.
            w.varint(static_cast<uint32_t>(u.envelope->head.size()));
            w.varint(0);
            w.varint(1);
            for (auto [x, y] : u.envelope->head) w.varint(x), w.varint(y);
            w.varint(u.envelope->tail.first);
            w.varint(u.envelope->tail.second);
        }
    }
    return w.out;
}

// ---- PCM, Ogg, WAV ----

Bytes pcm16(const std::vector<int16_t>& samples) {
    Bytes b(samples.size() * 2);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!b.empty()) std::memcpy(b.data(), samples.data(), b.size());
    return b;
}

// Takes interleaved samples and returns the whole stream, or nothing when the encoder rejects the
// combination of channels, rate and quality. `channels` must not be zero, and samples beyond the
// last whole frame are left out.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5A4D); // a fixed serial keeps the bytes reproducible
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // A page points into memory that the stream reuses, so its bytes are copied out at once. The
    // flush that follows forces the three header packets onto pages of their own, since Vorbis
    // audio has to start on a fresh page.
    auto take = [&](ogg_page& pg) {
        out.insert(out.end(), pg.header, pg.header + pg.header_len);
        out.insert(out.end(), pg.body, pg.body + pg.body_len);
    };
    while (ogg_stream_flush(&os, &page)) take(page);
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds up to 1024 frames per pass, then a pass of zero to signal the end: 2500 frames go
        // in as 1024, 1024, 452 and 0. Without that last call the encoder would hold back its
        // final blocks and never mark the end of the stream.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // One write may complete several blocks or none, so the encoder is drained before more
        // input is given. Passing null to vorbis_analysis leaves the packet to the bitrate
        // manager, which hands it out through flushpacket.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    take(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Once the end has been signalled and the encoder drained, nothing more can arrive.
        // Flushing what is left and setting eos here guarantees that the loop ends even if no page
        // carried the end mark.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) take(page);
            eos = true;
        }
    }
    // The states are released in reverse order of dependence; vorbis_info goes last because the
    // dsp state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {
// The pages of an Ogg stream as [start, end) byte ranges; empty when it is no Ogg stream. A page:
// "OggS", version, flags, granule (8 bytes), serial, sequence, CRC, segment count, the lacing
// values, then the body.
std::vector<std::pair<size_t, size_t>> oggPages(const Bytes& ogg) {
    std::vector<std::pair<size_t, size_t>> pages;
    for (size_t at = 0; at < ogg.size();) {
        // 27 bytes is the fixed part of a page header, so this check makes the segment count at
        // offset 26 readable. The next one does the same for the lacing values.
        if (ogg.size() - at < 27 || std::memcmp(&ogg[at], "OggS", 4) != 0) return {};
        const size_t segments = ogg[at + 26];
        if (ogg.size() - at < 27 + segments) return {};
        size_t end = at + 27 + segments;
        // The body length is the sum of the lacing values: two segments of 255 and 10 make a page
        // of 27 + 2 + 265 = 294 bytes. A page that runs past the data rejects the whole stream,
        // not just its tail.
        for (size_t i = 0; i < segments; ++i) end += ogg[at + 27 + i];
        if (end > ogg.size()) return {};
        pages.emplace_back(at, end);
        at = end;
    }
    return pages;
}

// Overwrites bytes in place, lowest first whatever the host's order. The caller must make sure
// that the range exists.
void putLittle(Bytes& b, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// CRC-32 with polynomial 0x04C11DB7, not reflected, over the page with its CRC field zero, stored
// lowest byte first.
void setPageCrc(Bytes& b, size_t start, size_t end) {
    // Must run after the other edits to a page, since the sum covers header and body alike.
    putLittle(b, start + 22, 0, 4);
    uint32_t crc = 0;
    for (size_t i = start; i < end; ++i) {
        // Each byte enters at the top of the register, and the bit shifted out there decides
        // whether the polynomial is mixed in.
        crc ^= static_cast<uint32_t>(b[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    putLittle(b, start + 22, crc, 4);
}
} // namespace

// The seed is local and fixed, so equal arguments give equal samples. The top 16 bits are centred
// on zero and quartered, which keeps values within -8192..8191. Channels get successive numbers
// and therefore differ.
std::vector<int16_t> noiseSamples(int frames, int channels) {
    std::vector<int16_t> s(size_t(frames) * size_t(channels));
    uint32_t x = 12345;
    for (int16_t& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>((static_cast<int32_t>(x >> 16) - 32768) / 4);
    }
    return s;
}

// Returns a copy with the granule position of one page replaced; `fromEnd` 0 is the last page. An
// index outside the stream, or data that is not an Ogg stream, gives an empty result.
Bytes withGranule(const Bytes& ogg, int fromEnd, int64_t granule) {
    const auto pages = oggPages(ogg);
    if (fromEnd < 0 || size_t(fromEnd) >= pages.size()) return {};
    const auto [start, end] = pages[pages.size() - 1 - size_t(fromEnd)];
    Bytes out = ogg;
    // The granule sits at offset 6 of the page. Its size is fixed, so the ranges found in the
    // original also hold for the copy.
    putLittle(out, start + 6, static_cast<uint64_t>(granule), 8);
    setPageCrc(out, start, end);
    return out;
}

// Joins `count` copies of a stream end to end. Chained Ogg streams need distinct serials, so copy
// i gets the original serial plus i on its pages, and the first copy keeps its own. A count of
// zero or less gives an empty result.
Bytes chainOgg(const Bytes& link, int count) {
    const auto pages = oggPages(link);
    if (pages.empty()) return {};
    Bytes out;
    for (int i = 0; i < count; ++i) {
        Bytes copy = link;
        for (const auto& [start, end] : pages) {
            uint32_t serial;
            std::memcpy(&serial, &copy[start + 14], 4);
            putLittle(copy, start + 14, serial + static_cast<uint32_t>(i), 4);
            setPageCrc(copy, start, end);
        }
        out.insert(out.end(), copy.begin(), copy.end());
    }
    return out;
}

Bytes writeWav(const std::vector<int16_t>& samples, int channels, int rate) {
    Writer w;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    w.raw("RIFF", 4);
    // The RIFF size excludes its own eight-byte header: 4 for "WAVE", 8 + 16 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    w.u32(36 + data);
    w.raw("WAVE", 4);
    w.raw("fmt ", 4);
    w.u32(16);
    // Format 1 is plain PCM. The later fields follow from 16-bit samples: stereo at 44100 gives
    // 176400 bytes per second and 4 bytes per frame.
    w.u16(1);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * channels * 2);
    w.u16(channels * 2);
    w.u16(16);
    w.raw("data", 4);
    w.u32(data);
    w.raw(samples.data(), data);
    return w.out;
}

// ---- projects ----

Bytes writeWoiceChunk(const Woice& wo, bool oldPcmTag) {
    Writer b;
    const char* tag = nullptr;
    switch (wo.kind) {
    case WoiceKind::pcm:
        tag = oldPcmTag ? "matePCM=" : "matePCM ";
        b.u16(0);
        b.u16(wo.basicKey);
        b.u32(wo.voiceFlags);
        b.u16(wo.channels);
        b.u16(wo.bits);
        b.u32(wo.rate);
        b.f32(wo.tuning);
        b.u32(static_cast<uint32_t>(wo.data.size()));
        b.raw(wo.data);
        break;
    case WoiceKind::voice: {
        tag = "mateZMV ";
        // Built ahead because its size comes first. The basic key and flags are absent from this
        // header, as a voice carries them per unit.
        const Bytes file = writeVoice(wo.voice);
        b.u16(0);
        b.u16(0);
        b.f32(wo.tuning);
        b.u32(static_cast<uint32_t>(file.size()));
        b.raw(file);
        break;
    }
    case WoiceKind::noise:
        tag = "mateZMN ";
        b.u16(0);
        b.u16(wo.basicKey);
        b.u32(wo.voiceFlags);
        b.f32(wo.tuning);
        b.i32(0);
        // Written without a length field, unlike the other three kinds, so a reader has to find
        // the end by parsing the design itself.
        b.raw(writeNoise(wo.noise));
        break;
    case WoiceKind::ogg:
        tag = "mateOGGV";
        b.u16(0);
        b.u16(wo.basicKey);
        b.u32(wo.voiceFlags);
        b.f32(wo.tuning);
        // Channels, rate and sample count come from the woice and are not read from the stream, so
        // they must agree with `data`.
        b.i32(wo.oggChannels);
        b.i32(wo.oggRate);
        b.i32(wo.oggSamples);
        b.i32(static_cast<int32_t>(wo.data.size()));
        b.raw(wo.data);
        break;
    }
    // A kind without a case above yields no chunk at all, rather than one without a tag.
    if (!tag) return {};
    Writer c;
    c.chunk(tag, b.out);
    return c.out;
}

namespace {
// Rank of an event kind among events at the same clock, lower first: kind 12 (10) precedes 13
// (20), which precedes 6 (30), while kind 11 (255) comes last.
constexpr uint8_t priorities[16] = {0, 50, 40, 60, 70, 80, 30, 0, 0, 0, 0, 255, 10, 20, 90, 100};

// Events in playing order; for old versions, key values undo the reader's basic-key shift.
std::vector<Event> playingOrder(const Tune& t, int version) {
    std::vector<Event> events = t.events;
    if (version <= 3) {
        // The reader gives every unit without a key event one of 0x6000 and then shifts all keys
        // by its woice's basic key: an explicit key keeps the pitch the newer versions play.
        for (size_t u = 0; u < t.units.size(); ++u) {
            bool has = false;
            for (const Event& e : events) has = has || (e.unit == int(u) && e.kind == evKey);
            if (!has) events.push_back({0, int(u), evKey, 0x6000});
        }
        // Subtracts what the reader will add: with a woice key of 0x4800 the shift is 0x300, so
        // 0x6000 is stored as 0x5D00. The woice is looked up by the unit's own index; a unit
        // beyond the woice list keeps its value.
        for (Event& e : events)
            if (e.kind == evKey && e.unit < static_cast<int>(t.woices.size()))
                e.value -= t.woices[e.unit].woiceKey() - 0x4500;
    }
    // The sort must be stable: events with equal clock and rank stay in input order, and
    // writeProject relies on this to let a tune's own start events follow its defaults.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.clock != b.clock) return a.clock < b.clock;
        return priorities[a.kind & 15] < priorities[b.kind & 15];
    });
    return events;
}

void writeCommon(Writer& w, const Tune& t, int version) {
    for (const Woice& wo : t.woices) w.raw(writeWoiceChunk(wo, version == 1 && wo.kind == WoiceKind::pcm));
    for (const Delay& d : t.delays) {
        Writer b;
        b.u16(d.unit);
        b.u16(d.group);
        b.f32(d.rate);
        b.f32(d.frequency);
        w.chunk("effeDELA", b.out);
    }
    for (const OverDrive& o : t.overDrives) {
        Writer b;
        b.u16(0);
        b.u16(o.group);
        b.f32(o.cut);
        b.f32(o.amplification);
        b.u32(0);
        w.chunk("effeOVER", b.out);
    }
    // Version 1 has no name chunks here; writeProject puts its tune and unit names into fixed
    // 16-byte fields instead. Woice names start with version 4.
    if (version >= 2) {
        if (!t.name.empty()) w.chunk("textNAME", Bytes(t.name.begin(), t.name.end()));
        if (!t.comment.empty()) w.chunk("textCOMM", Bytes(t.comment.begin(), t.comment.end()));
        for (size_t i = 0; i < t.units.size(); ++i) {
            // Unnamed units are skipped, which is why the chunk carries the index: names at 0 and
            // 2 still reach the right units.
            if (t.units[i].name.empty()) continue;
            Writer b;
            b.u16(static_cast<uint32_t>(i));
            b.u16(0);
            b.text(t.units[i].name.c_str(), 16);
            w.chunk("assiUNIT", b.out);
        }
        if (version >= 4)
            for (size_t i = 0; i < t.woices.size(); ++i) {
                if (t.woices[i].name.empty()) continue;
                Writer b;
                b.u16(static_cast<uint32_t>(i));
                b.u16(0);
                b.text(t.woices[i].name.c_str(), 16);
                w.chunk("assiWOIC", b.out);
            }
    }
}

// Writes one chunk per pair of unit and event kind, for versions 1 to 4. The map orders the
// chunks, while events inside a chunk keep their playing order. Returns false when a clock step
// would be negative.
bool writeUnitEvents(Writer& w, const Tune& t, int version) {
    const std::vector<Event> events = playingOrder(t, version);
    std::map<std::pair<int, int>, std::vector<Event>> byUnitKind;
    for (const Event& e : events) byUnitKind[{e.unit, e.kind}].push_back(e);
    for (const auto& [key, list] : byUnitKind) {
        Writer b;
        b.u16(key.first);
        b.u16(key.second);
        b.u16(2);
        b.u16(0);
        b.i32(static_cast<int32_t>(list.size()));
        int64_t clock = 0;
        for (const Event& e : list) {
            const int64_t delta = e.clock - clock;
            if (delta < 0) return false;
            b.varint(static_cast<uint32_t>(delta));
            b.varint(static_cast<uint32_t>(e.value));
            clock = e.clock;
            // Version 1 counts from the end of a note or portamento, not its start. After a note
            // at 0 of length 480, an event of that kind at 480 has delta 0, and one at 240 gives
            // -240, which makes the function fail.
            if (version == 1 && (e.kind == evNote || e.kind == evPortamento)) clock += e.value;
        }
        w.chunk(version == 1 ? "EVENT===" : "evenUNIT", b.out);
    }
    return true;
}
} // namespace

Bytes writeProject(const Tune& t, int version) {
    // Slot 0 is a filler so that the version indexes the table directly. Each real entry is
    // exactly the 16 bytes written below.
    static const char* const magic[] = {"",
                                        "ZMMOSAICS-050227",
                                        "ZMMOSAICS-050608",
                                        "ZMMOSAICS-060115",
                                        "ZMMOSAICS-060930",
                                        "ZMMOSAICS-071119"};
    if (version < 1 || version > 5) return {};
    Writer w;
    w.raw(magic[version], 16);
    if (version >= 3) w.u16(0), w.u16(0);
    // Clocks per measure, in 64 bits so that the products below do not overflow early: 480 clocks
    // and 4 beats give 1920, so measure 2 starts at 3840.
    const int64_t measure = int64_t(t.beatClock) * t.beatNum;
    if (version == 1) {
        Writer b;
        b.text(t.name.c_str(), 16);
        b.f32(t.tempo);
        b.u16(t.beatClock);
        b.u16(t.beatNum);
        for (int i = 0; i < 12; ++i) b.u8(0);
        w.chunk("PROJECT=", b.out);
    } else if (version <= 4) {
        Writer b;
        std::vector<std::pair<int64_t, std::pair<int, uint32_t>>> master = {
            {0, {7, uint32_t(t.beatClock)}}, {0, {8, floatBits(t.tempo)}}, {0, {9, uint32_t(t.beatNum)}}};
        // A zero means the mark is not set and gets no entry. The list is not sorted and its
        // deltas are unsigned, so a last measure must not come before the repeat measure. The
        // version 5 chunk writes both numbers even when they are zero.
        if (t.repeatMeasure) master.push_back({t.repeatMeasure * measure, {10, 0}});
        if (t.lastMeasure) master.push_back({t.lastMeasure * measure, {11, 0}});
        b.u16(3);
        b.u16(0);
        b.i32(static_cast<int32_t>(master.size()));
        int64_t clock = 0;
        for (auto& [c, kv] : master) {
            b.varint(kv.first);
            b.varint(static_cast<uint32_t>(c - clock));
            b.varint(kv.second);
            clock = c;
        }
        w.chunk("evenMAST", b.out);
    } else {
        Writer b;
        b.u16(static_cast<uint16_t>(t.beatClock));
        b.u8(static_cast<uint8_t>(t.beatNum));
        b.f32(t.tempo);
        b.i32(static_cast<int32_t>(t.repeatMeasure * measure));
        b.i32(static_cast<int32_t>(t.lastMeasure * measure));
        w.chunk("MasterV5", b.out);
    }

    if (version == 5) {
        Writer b;
        b.u16(static_cast<uint32_t>(t.units.size()));
        b.u16(0);
        w.chunk("num UNIT", b.out);
    } else {
        for (const Unit& u : t.units) {
            Writer b;
            if (version == 1) b.text(u.name.c_str(), 16);
            b.u16(1);
            b.u16(u.group);
            w.chunk(version == 1 ? "UNIT====" : "znmlUNIT", b.out);
        }
    }
    writeCommon(w, t, version);

    if (version == 5) {
        // Unit chunks would add each unit's group and woice at clock 0; here they are events.
        // They come first, so that a tune's own woice or group event at clock 0 is the one that
        // holds, as it does where a later event chunk replaces them.
        Tune withStart = t;
        // The copy keeps the tune's other fields, and its event list is rebuilt with the defaults
        // in front. Unit i starts on woice i, and its group is capped at 6.
        withStart.events.clear();
        for (size_t i = 0; i < t.units.size(); ++i) {
            withStart.events.push_back({0, int(i), evGroup, std::min(t.units[i].group, 6)});
            withStart.events.push_back({0, int(i), evWoice, int(i)});
        }
        withStart.events.insert(withStart.events.end(), t.events.begin(), t.events.end());
        const std::vector<Event> events = playingOrder(withStart, version);
        Writer b;
        b.i32(static_cast<int32_t>(events.size()));
        int64_t clock = 0;
        // One list serves every unit here, so the delta runs from the previous event of any unit.
        // Sorting keeps the steps from going backwards, provided no clock is negative.
        for (const Event& e : events) {
            b.varint(static_cast<uint32_t>(e.clock - clock));
            b.u8(e.unit);
            b.u8(e.kind);
            b.varint(static_cast<uint32_t>(e.value));
            clock = e.clock;
        }
        w.chunk("Event V5", b.out);
    } else if (!writeUnitEvents(w, t, version)) {
        // Drops everything built so far, so a caller gets a whole project or nothing.
        return {};
    }
    // The closing tag is written raw, as it has neither a size field nor a body.
    w.raw(version == 1 ? "END=====" : "znmeloND", 8);
    return w.out;
}

} // namespace zmw
