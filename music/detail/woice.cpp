/*
 * Loads an instrument in one of four forms (PCM, voice file, noise design or Ogg) and turns its
 * voices into tones that can be played. A reader fills the voices array first; buildTones then
 * renders voice i into tone i as 16-bit stereo samples at 44100 Hz, and buildEnvelopes expands the
 * envelope points of the same voice into a level table at the rate it is given. Both builders
 * leave the loaded voice data in place, so tones can be built again without reading the stream
 * again. Both also draw on a budget that the caller passes in, counted in frames by the one and in
 * table entries by the other.
 */
#include "music/detail/woice.h"

#include <algorithm>
#include <cmath>

znmlWoice::~znmlWoice() {
    freeTones();
    freeVoices();
}

// Frees the old voices before it checks the count, so a refused count also leaves the woice
// without voices. A count of 0 succeeds with a null array.
bool znmlWoice::allocVoices(int32_t count) {
    freeVoices();
    if (count < 0 || count > maxVoices) return false;
    if (count == 0) return true;
    voices = new (std::nothrow) znmlVoiceUnit[count];
    if (!voices) return false;
    for (int i = 0; i < count; ++i) {
        // The nested holders read from the stream themselves (noise and ogg in their own read), so
        // they need the callbacks of this woice instead of their defaults.
        voices[i].pcm.io = io;
        voices[i].noise.io = io;
        voices[i].ogg.io = io;
    }
    // Set last: loops over voiceCount must not run while the array is null.
    voiceCount = count;
    return true;
}

void znmlWoice::freeVoices() {
    delete[] voices;
    voices = nullptr;
    voiceCount = 0;
}

void znmlWoice::setName(const char* text, size_t length) {
    const size_t n = std::min<size_t>(length, 16);
    // The name ends at the first NUL or after 16 bytes, whichever comes first. Five bytes "ab",
    // NUL, "cd" store "ab" with a length of 2.
    size_t used = 0;
    while (used < n && text[used]) ++used;
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, used);
    nameLength = static_cast<int32_t>(used);
}

namespace {
#pragma pack(push, 1)
// These structs are filled straight from the stream, so the order, width and packing of their
// fields are the file layout. The static_assert below stops the build if a size drifts.
struct PcmHeader {
    uint16_t unused;
    uint16_t basicKey;
    uint32_t voiceFlags;
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
    float tuning;
    uint32_t dataBytes;
};
struct VoiceHeader {
    uint16_t unused;
    uint16_t reserved;
    float tuning;
    uint32_t size;
};
struct NoiseHeader {
    uint16_t unused;
    uint16_t basicKey;
    uint32_t voiceFlags;
    float tuning;
    int32_t mode;
};
struct OggHeader {
    uint16_t unused;
    uint16_t basicKey;
    uint32_t voiceFlags;
    float tuning;
};
#pragma pack(pop)
static_assert(sizeof(PcmHeader) == 24 && sizeof(VoiceHeader) == 12 && sizeof(NoiseHeader) == 16 &&
              sizeof(OggHeader) == 12);

// The one voice unit of a PCM, noise or Ogg woice takes its key, flags and tuning from the header.
void takeHeader(znmlWoice& w, int32_t kind, int32_t type, uint16_t key, uint32_t flags, float tuning) {
    // Needs allocVoices(1) to have succeeded. The readers call this as their last step, so a
    // failed load does not change the woice's type, key or old tuning.
    znmlVoiceUnit& v = w.voices[0];
    v.kind = kind;
    v.basicKey = key;
    v.voiceFlags = flags;
    v.tuning = tuning;
    w.basicKey = key;
    w.oldTuning = 0;
    w.type = type;
}
} // namespace

int znmlWoice::readPcm(void* stream) {
    PcmHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (h.voiceFlags > 7) return znmlErrValue;
    if (h.channels != 1 && h.channels != 2) return znmlErrValue;
    if (h.bits != 8 && h.bits != 16) return znmlErrPcmCopy;
    if (h.rate == 0 || h.rate > INT32_MAX) return znmlErrValue;
    // The size is checked against the stream before memory is taken for it, so a wrong header
    // cannot ask for more than is there. A negative result skips the check, and a short stream is
    // then caught by the read itself.
    const int64_t left = bytesLeft(stream);
    if (left >= 0 && int64_t(h.dataBytes) > left) return znmlErrRead;
    const int32_t frameBytes = h.channels * h.bits / 8;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 2 frames of 4 bytes, and the
    // other 2 bytes are skipped after the read.
    const int64_t frames = int64_t(h.dataBytes) / frameBytes;
    if (frames > INT32_MAX) return znmlErrValue;
    if (!allocVoices(1)) return znmlErrMemory;
    znmlVoiceUnit& v = voices[0];
    int code = v.pcm.create(h.channels, static_cast<int32_t>(h.rate), h.bits, static_cast<int32_t>(frames));
    if (code == znmlOk && !readBytes(stream, v.pcm.data.data(), static_cast<int32_t>(v.pcm.data.size())))
        code = znmlErrRead;
    // Bytes that make no whole frame are passed over.
    if (code == znmlOk && !skip(stream, int64_t(h.dataBytes) - frames * frameBytes)) code = znmlErrRead;
    // One exit for the failures after the allocation, so a half-filled voice is not left behind.
    if (code != znmlOk) {
        freeVoices();
        return code;
    }
    takeHeader(*this, znmlKindPcm, znmlWoicePcm, h.basicKey, h.voiceFlags, h.tuning);
    return znmlOk;
}

int znmlWoice::readVoice(void* stream) {
    VoiceHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (h.reserved != 0) return znmlErrValue;
    const int code = readVoiceFile(stream);
    if (code != znmlOk) {
        freeVoices();
        return code;
    }
    // A tuning of exactly 1.0 is stored as 0, the same value that takeHeader gives the other
    // forms.
    oldTuning = h.tuning == 1.0f ? 0.0f : h.tuning;
    type = znmlWoiceVoice;
    return znmlOk;
}

// Returns from the middle on an error with the voices still allocated and partly filled. The
// caller has to free them, as readVoice does.
int znmlWoice::readVoiceFile(void* stream) {
    char magic[8];
    if (!readBytes(stream, magic, 8)) return znmlErrRead;
    if (std::memcmp(magic, "ZMVOICE-", 8) != 0) return znmlErrMagic;
    uint32_t version;
    if (!readValue(stream, version)) return znmlErrRead;
    if (version > 20060111u) return znmlErrNewer;
    int32_t key, reserved1, reserved2, count;
    if (!readVarInt(stream, key) || !readVarInt(stream, reserved1) || !readVarInt(stream, reserved2) ||
        !readVarInt(stream, count))
        return znmlErrRead;
    if (reserved1 != 0 || reserved2 != 0) return znmlErrValue;
    // A unit plays at most two tones.
    if (count < 0 || count > maxVoices) return znmlErrValue;
    if (!allocVoices(count)) return znmlErrMemory;
    basicKey = key;
    // Every point takes at least two bytes: a count beyond that cannot be there.
    auto countFits = [&](int32_t n) {
        if (n < 0) return false;
        const int64_t left = bytesLeft(stream);
        // Without a known stream length the count is capped at 1048576 points. Otherwise the
        // product is taken in 64 bits, so a large n cannot wrap and pass.
        return left < 0 ? n <= (1 << 20) : int64_t(n) * 2 <= left;
    };
    for (int i = 0; i < count; ++i) {
        znmlVoiceUnit& v = voices[i];
        int32_t tuningBits;
        uint32_t voiceFlags, dataFlags;
        if (!readVarInt(stream, v.basicKey) || !readVarInt(stream, v.volume) || !readVarInt(stream, v.pan) ||
            !readVarInt(stream, tuningBits) || !readVarInt(stream, voiceFlags) ||
            !readVarInt(stream, dataFlags))
            return znmlErrRead;
        // The tuning travels as the bit pattern of a float inside a variable-length integer. The
        // bits are copied, not converted: 0x3F800000 becomes 1.0.
        std::memcpy(&v.tuning, &tuningBits, 4);
        if (voiceFlags > 7 || dataFlags > 3) return znmlErrValue;
        v.voiceFlags = voiceFlags;
        v.dataFlags = dataFlags;
        if (dataFlags & znmlDataWave) {
            int32_t kind, points;
            if (!readVarInt(stream, kind)) return znmlErrRead;
            if (kind == 3) return znmlErrValue;
            if (kind != 0 && kind != 1) return znmlErrWaveKind;
            v.kind = kind;
            if (!readVarInt(stream, points)) return znmlErrRead;
            // Only kind 0 stores a resolution; for kind 1 the stream goes straight on to the
            // points, so reading one there would shift everything after it.
            if (kind == 0 && !readVarInt(stream, v.resolution)) return znmlErrRead;
            if (!countFits(points)) return znmlErrValue;
            if (!v.points.alloc(static_cast<size_t>(points))) return znmlErrMemory;
            v.pointCount = points;
            for (int p = 0; p < points; ++p) {
                // Points of kind 0 are two fixed bytes, x unsigned (0..255) and y signed
                // (-128..127). Points of kind 1 are two variable-length integers.
                if (kind == 0) {
                    uint8_t x;
                    int8_t y;
                    if (!readValue(stream, x) || !readValue(stream, y)) return znmlErrRead;
                    v.points[p] = {x, y};
                } else if (!readVarInt(stream, v.points[p].x) || !readVarInt(stream, v.points[p].y)) {
                    return znmlErrRead;
                }
            }
        }
        if (dataFlags & znmlDataEnvelope) {
            if (!readVarInt(stream, v.envelopeFps) || !readVarInt(stream, v.headCount) ||
                !readVarInt(stream, v.bodyCount) || !readVarInt(stream, v.tailCount))
                return znmlErrRead;
            // Only one envelope shape is accepted: any number of head points, no body and exactly
            // one tail point. The tail is therefore the last entry, where buildEnvelopes looks for
            // it.
            if (v.envelopeFps <= 0 || v.bodyCount != 0 || v.tailCount != 1) return znmlErrValue;
            // INT32_MAX is refused before the + 1, which would overflow.
            if (v.headCount < 0 || v.headCount == INT32_MAX || !countFits(v.headCount + 1))
                return znmlErrValue;
            const int32_t n = v.headCount + 1;
            if (!v.envelope.alloc(static_cast<size_t>(n))) return znmlErrMemory;
            for (int p = 0; p < n; ++p)
                if (!readVarInt(stream, v.envelope[p].x) || !readVarInt(stream, v.envelope[p].y))
                    return znmlErrRead;
        }
    }
    return znmlOk;
}

int znmlWoice::readNoise(void* stream) {
    NoiseHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (h.mode != 0 && h.mode != 1) return znmlErrValue;
    if (!allocVoices(1)) return znmlErrMemory;
    znmlVoiceUnit& v = voices[0];
    const int code = v.noise.read(stream);
    if (code != znmlOk) {
        freeVoices();
        return code;
    }
    takeHeader(*this, znmlKindNoise, znmlWoiceNoise, h.basicKey, h.voiceFlags, h.tuning);
    return znmlOk;
}

int znmlWoice::readOgg(void* stream) {
    OggHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (h.voiceFlags > 7) return znmlErrValue;
    if (!allocVoices(1)) return znmlErrMemory;
    znmlVoiceUnit& v = voices[0];
    const int code = v.ogg.read(stream);
    if (code != znmlOk) {
        freeVoices();
        // A short stream keeps its own code; the other failures are folded into one.
        return code == znmlErrRead ? znmlErrRead : znmlErrOldUnit;
    }
    takeHeader(*this, znmlKindOgg, znmlWoiceOgg, h.basicKey, h.voiceFlags, h.tuning);
    return znmlOk;
}

// ---- tones ----

void znmlWoice::freeTones() {
    for (auto& t : tones) {
        t.clearSamples();
        t.clearEnvelope();
    }
}

// Fills tone `index` from voice `index`. The tone must already hold oscillatorFrames * 2 samples.
void znmlWoice::renderOscillator(int index) {
    znmlVoiceUnit& v = voices[index];
    znmlTone& tone = tones[index];
    // 64 is full level. The pan only lowers the side it moves away from: 96 gives 32 and 64, 32
    // gives 64 and 32, and 64 leaves both full.
    int32_t volume[2] = {64, 64};
    if (v.pan > 64) volume[0] = 128 - v.pan;
    if (v.pan < 64) volume[1] = v.pan;
    znmlPulse_Oscillator osc;
    osc.points = v.points.data();
    osc.pointCount = v.pointCount;
    osc.resolution = v.resolution;
    osc.volume = v.volume;
    osc.sampleCount = oscillatorFrames;
    for (int i = 0; i < oscillatorFrames; ++i) {
        const double s = v.kind == znmlKindOvertone ? osc.overtoneSample(i) : osc.coordinateSample(i);
        for (int c = 0; c < 2; ++c) {
            double d = volume[c] * s / 64.0;
            // Values are limited before the cast because a double outside the int16_t range has no
            // defined result. A NaN fails both comparisons and is caught by being unequal to
            // itself, then becomes silence.
            if (d > 1.0) {
                d = 1.0;
                tone.clipped = true;
            } else if (d < -1.0) {
                d = -1.0;
                tone.clipped = true;
            } else if (!(d == d)) {
                d = 0;
            }
            tone.samples[i * 2 + c] = static_cast<int16_t>(d * 32767);
        }
    }
}

namespace {
// Takes over a 16-bit stereo 44100 Hz PCM as the tone's samples.
int takePcm(znmlPulse_PCM& pcm, znmlTone& tone, int64_t& budget) {
    // Converts the caller's PCM in place, so a caller that wants to keep its original passes a
    // copy. The rate comes last, when the PCM is already 16-bit stereo.
    if (!pcm.toStereo() || !pcm.to16Bit() || !pcm.to44100()) return znmlErrPcmConvert;
    const int64_t frames = pcm.totalFrames();
    // Checked after the conversion, because the budget counts frames at 44100 Hz: one second at
    // 22050 Hz costs 44100 and not 22050.
    if (frames > budget) return znmlErrPcmConvert;
    budget -= frames;
    tone.head = pcm.head;
    tone.body = pcm.body;
    tone.tail = pcm.tail;
    const size_t samples = pcm.data.size() / 2;
    // The buffer changes owner without being copied. Its length is given in 16-bit samples, half
    // the number of bytes.
    tone.samples.adopt(reinterpret_cast<int16_t*>(pcm.data.take()), samples);
    return znmlOk;
}
} // namespace

// Stops at the first voice that fails and then clears every tone, so a woice ends up with all of
// its tones or with none.
int znmlWoice::buildTones(const znmlPulse_NoiseBuilder* builder, int64_t& budget) {
    int code = znmlOk;
    for (int i = 0; i < voiceCount && code == znmlOk; ++i) {
        znmlVoiceUnit& v = voices[i];
        znmlTone& tone = tones[i];
        tone.clearSamples();
        switch (v.kind) {
        case znmlKindCoordinate:
        case znmlKindOvertone:
            if (!tone.samples.alloc(oscillatorFrames * 2)) {
                code = znmlErrMemory;
                break;
            }
            tone.body = oscillatorFrames;
            budget -= oscillatorFrames;
            renderOscillator(i);
            break;
        case znmlKindNoise: {
            if (!builder || !builder->on) {
                code = znmlErrNoiseBuilder;
                break;
            }
            // The design is asked for in the final format, so the conversions in takePcm have
            // nothing to do. The call also clamps v.noise in place.
            znmlPulse_PCM* pcm = builder->build(v.noise, 2, 44100, 16);
            if (!pcm) {
                code = znmlErrNoiseRender;
                break;
            }
            code = takePcm(*pcm, tone, budget);
            if (code != znmlOk) code = znmlErrNoiseRender;
            // The holder belongs to this function; its samples have already moved to the tone if
            // takePcm succeeded.
            delete pcm;
            break;
        }
        case znmlKindPcm: {
            // takePcm rewrites and empties what it is given. Working on a copy keeps v.pcm in its
            // loaded format for the next build.
            znmlPulse_PCM copy;
            if (!copy.copyFrom(v.pcm)) {
                code = znmlErrPcmCopy;
                break;
            }
            code = takePcm(copy, tone, budget);
            break;
        }
        case znmlKindOgg: {
            znmlPulse_PCM decoded;
            code = v.ogg.decode(decoded);
            if (code == znmlOk) code = takePcm(decoded, tone, budget);
            break;
        }
        default:
            break;
        }
    }
    if (code != znmlOk)
        for (auto& t : tones) t.clearSamples();
    return code;
}

// The rate is the number of table entries per second. The budget may be null, which means no limit
// beyond maxEnvelopeLength.
int znmlWoice::buildEnvelopes(int32_t rate, int64_t* budget) {
    for (int i = 0; i < voiceCount; ++i) {
        znmlVoiceUnit& v = voices[i];
        znmlTone& tone = tones[i];
        tone.clearEnvelope();
        // A voice without an envelope may have no usable fps; 1 keeps the divisions below defined.
        const int64_t fps = v.envelopeFps > 0 ? v.envelopeFps : 1;
        if (v.headCount > 0 && !v.envelope.empty()) {
            struct Mark {
                int64_t position;
                int64_t y;
            };
            znmlBuffer<Mark> marks;
            if (!marks.alloc(static_cast<size_t>(v.headCount))) {
                for (auto& t : tones) t.clearEnvelope();
                return znmlErrMemory;
            }
            int64_t sumX = 0, position = 0;
            size_t kept = 0;
            for (int p = 0; p < v.headCount; ++p) {
                const znmlPoint& pt = v.envelope[p];
                sumX += pt.x;
                // Each x is a distance from the point before, so positions add up. At 100 fps and
                // a rate of 44100, an x of 10 moves 4410 entries on. The clamp keeps the running
                // sum inside 64 bits however many points follow.
                position = std::clamp<int64_t>(position + int64_t(pt.x) * rate / fps, -(int64_t(1) << 62),
                                               int64_t(1) << 62);
                // After the first point, a point with no distance and level 0 is dropped;
                // otherwise it would pull the level to 0 at that spot.
                if (p > 0 && pt.x == 0 && pt.y == 0) continue;
                marks[kept++] = {position, pt.y};
            }
            // sumX x rate can pass 64 bits; the table is capped long before.
            const double exact = std::floor(double(sumX) * rate / double(fps));
            // The double decides first, so the integer product is evaluated only when the result
            // is under the cap. A sum of zero or less gives one entry.
            int64_t length = exact < 1.0                         ? 1
                             : exact > double(maxEnvelopeLength) ? maxEnvelopeLength
                                                                 : sumX * rate / fps;
            // A small budget shortens the table, and a used-up one still leaves a single entry, so
            // the table is never empty.
            if (budget) length = std::min(length, *budget);
            if (length < 1) length = 1;
            if (budget) *budget -= length;
            if (!tone.envelope.alloc(static_cast<size_t>(length))) {
                for (auto& t : tones) t.clearEnvelope();
                return znmlErrMemory;
            }
            tone.envelopeLength = static_cast<int32_t>(length);
            // Entry p lies on the line from the last point at or before p to the next one. Between two
            // points the set of passed points stays the same, so each stretch is one line, and a
            // stretch whose ends are equal is one value.
            uint8_t* table = tone.envelope.data();
            // The first line starts at position 0 and level 0. With a first point of level 128 at
            // 4410, entry 2205 is 64.
            int64_t prevPos = 0, prevY = 0;
            size_t next = 0;
            int64_t p = 0;
            while (p < length) {
                // Of several points at one position the last one wins, which makes a jump in
                // level.
                while (next < kept && marks[next].position <= p) {
                    prevPos = marks[next].position;
                    prevY = marks[next].y;
                    ++next;
                }
                // No point is left ahead, so the last level is held to the end of the table.
                if (next == kept) {
                    std::memset(table + p, static_cast<uint8_t>(prevY), static_cast<size_t>(length - p));
                    break;
                }
                // The next mark lies beyond p and prevPos does not, so the stretch has at least
                // one entry and the span below is above zero.
                const int64_t end = std::min(length, marks[next].position);
                const int64_t dy = marks[next].y - prevY; // within 33 bits
                const __int128 span = __int128(marks[next].position) - prevPos;
                // Far-apart points of extreme levels pass 64 bits in the product; near ones do not.
                const bool narrow = end - prevPos < (int64_t(1) << 30);
                auto line = [&](int64_t at) -> int64_t {
                    if (narrow) return prevY + dy * (at - prevPos) / static_cast<int64_t>(span);
                    return prevY + static_cast<int64_t>(__int128(dy) * (at - prevPos) / span);
                };
                if (line(p) == line(end - 1)) {
                    std::memset(table + p, static_cast<uint8_t>(line(p)), static_cast<size_t>(end - p));
                    p = end;
                    continue;
                }
                for (; p < end; ++p) table[p] = static_cast<uint8_t>(line(p));
            }
        }
        if (v.tailCount > 0 && !v.envelope.empty()) {
            // The tail's x is the release time in table entries: 20 at 100 fps and a rate of 44100
            // gives 8820. It is set even when there are no head points, saturates at 32 bits, and
            // a negative x counts as 0.
            const znmlPoint& tail = v.envelope[v.envelope.size() - 1];
            tone.release = znmlSat32(int64_t(tail.x) * rate / fps);
            if (tone.release < 0) tone.release = 0;
        }
    }
    return znmlOk;
}
