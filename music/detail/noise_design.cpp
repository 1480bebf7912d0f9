/*
 * Reads a noise design from a stream and renders it to PCM. The builder's init must succeed first,
 * as it fills the wave tables and the random table that rendering reads. Then build clamps the
 * design, turns each unit into running state at the output rate, and alternates between writing a
 * frame and stepping that state. Each unit has a main wave, a frequency modulator that bends its
 * speed, a volume modulator that scales it, and an envelope of up to three points.
 */
#include "music/detail/noise_design.h"

#include <cmath>
#include <initializer_list>

// ---- design ----

void znmlPulse_Noise::release() {
    sampleCount = 0;
    unitCount = 0;
    for (auto& u : units) u = znmlNoiseUnit{};
}

// The fields are stored in tenths, so 4405 gives 440.5. The wave is changed only once all five
// have been read and the type accepted.
int znmlPulse_Noise::readWave(void* stream, znmlNoiseWave& wave) {
    int32_t type, reverse, frequency, volume, offset;
    if (!readVarInt(stream, type) || !readVarInt(stream, reverse) || !readVarInt(stream, frequency) ||
        !readVarInt(stream, volume) || !readVarInt(stream, offset))
        return znmlErrRead;
    // The unsigned comparison refuses negative types as well as those above 16.
    if (static_cast<uint32_t>(type) > 16) return znmlErrValue;
    wave.type = type;
    wave.reverse = reverse != 0;
    wave.frequency = static_cast<float>(frequency / 10.0);
    wave.volume = static_cast<float>(volume / 10.0);
    wave.offset = static_cast<float>(offset / 10.0);
    return znmlOk;
}

int znmlPulse_Noise::read(void* stream) {
    release();
    // Each failure goes through here, so a partly read design is emptied before the code is
    // returned.
    auto fail = [this](int code) {
        release();
        return code;
    };
    char magic[8];
    if (!readBytes(stream, magic, 8)) return fail(znmlErrRead);
    if (std::memcmp(magic, "ZMNOISE-", 8) != 0) return fail(znmlErrMagic);
    uint32_t version;
    if (!readValue(stream, version)) return fail(znmlErrRead);
    if (version >= 20120419u) return fail(znmlErrNewer);
    int32_t samples;
    uint8_t count;
    if (!readVarInt(stream, samples) || !readValue(stream, count)) return fail(znmlErrRead);
    // The top bit is tested first because it has its own result code; other counts above maxUnits
    // give znmlErrValue.
    if (count & 0x80) return fail(znmlErrNoiseUnits);
    if (count > maxUnits) return fail(znmlErrValue);
    // Taken as read, even if negative or huge; fix brings it into range before rendering.
    sampleCount = samples;
    unitCount = count;
    for (int i = 0; i < count; ++i) {
        znmlNoiseUnit& u = units[i];
        u.on = true;
        uint32_t unitFlags;
        if (!readVarInt(stream, unitFlags)) return fail(znmlErrRead);
        // Bits 2 to 6 each announce one part of the unit. Any other bit is refused, since the
        // reader would not know what data it brings.
        if (unitFlags & ~uint32_t(0x7C)) return fail(znmlErrValue);
        if (unitFlags & 0x04) {
            int32_t points;
            if (!readVarInt(stream, points)) return fail(znmlErrRead);
            if (static_cast<uint32_t>(points) > 3) return fail(znmlErrValue);
            u.envelopeCount = points;
            for (int p = 0; p < points; ++p)
                if (!readVarInt(stream, u.envelope[p].x) || !readVarInt(stream, u.envelope[p].y))
                    return fail(znmlErrRead);
        }
        // The parts follow in ascending bit order, and a part whose bit is clear keeps the
        // defaults that release set.
        if (unitFlags & 0x08) {
            int8_t pan;
            if (!readValue(stream, pan)) return fail(znmlErrRead);
            u.pan = pan;
        }
        int code;
        if ((unitFlags & 0x10) && (code = readWave(stream, u.main)) != znmlOk) return fail(code);
        if ((unitFlags & 0x20) && (code = readWave(stream, u.frequencyModulator)) != znmlOk)
            return fail(code);
        if ((unitFlags & 0x40) && (code = readWave(stream, u.volumeModulator)) != znmlOk) return fail(code);
    }
    return znmlOk;
}

namespace {
template <class T> T clampTo(T v, T lo, T hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
float clampFloat(float v, float hi) {
    if (!(v > 0)) return 0; // at or below 0, and NaN
    return v > hi ? hi : v;
}
// The type must end up in 0..16 because prepareWave uses it as a table index without a check.
void fixWave(znmlNoiseWave& w) {
    if (w.type < 0 || w.type > 16) w.type = 0;
    w.frequency = clampFloat(w.frequency, 44100.0f);
    w.volume = clampFloat(w.volume, 200.0f);
    w.offset = clampFloat(w.offset, 100.0f);
}
} // namespace

// A design can also be filled in by hand, so the ranges are enforced here and not only in read.
// The unit and point counts bound loops over fixed arrays. All units are clamped, even those
// beyond unitCount.
void znmlPulse_Noise::fix() {
    sampleCount = clampTo<int32_t>(sampleCount, 0, maxSamples);
    unitCount = clampTo<int32_t>(unitCount, 0, maxUnits);
    for (auto& u : units) {
        u.envelopeCount = clampTo<int32_t>(u.envelopeCount, 0, 3);
        for (auto& p : u.envelope) {
            p.x = clampTo<int32_t>(p.x, 0, 10000);
            p.y = clampTo<int32_t>(p.y, 0, 100);
        }
        u.pan = clampTo<int32_t>(u.pan, -100, 100);
        fixWave(u.main);
        fixWave(u.frequencyModulator);
        fixWave(u.volumeModulator);
    }
}

// ---- builder ----

bool znmlPulse_NoiseBuilder::init() {
    // Stays false until every table is filled, so build refuses to run after a failed init.
    on = false;
    if (!pitch.init()) return false;
    // The allocation zero-fills. Slots 0, 4 and 8 are never written below: type 0 is therefore
    // silent, and types 4 and 8 draw on the random table instead.
    for (auto& t : tables)
        if (!t.alloc(tableSize)) return false;
    if (!random.alloc(randomSize)) return false;

    // Clips to full scale before the cast, as a sum of several overtones can exceed 1.0 and would
    // not fit an int16_t.
    auto store = [](double v) {
        if (v > 1.0) v = 1.0;
        if (v < -1.0) v = -1.0;
        return static_cast<int16_t>(v * 32767);
    };
    znmlPulse_Oscillator osc;
    osc.volume = 128;
    osc.sampleCount = tableSize;
    {
        // The oscillator is pointed at an array local to this block, so each later block sets
        // points and pointCount again before it samples.
        const znmlPoint sine[] = {{1, 128}};
        osc.points = sine;
        osc.pointCount = 1;
        for (int i = 0; i < tableSize; ++i) tables[1][i] = store(osc.overtoneSample(i));
    }
    {
        znmlPoint saw[16];
        for (int h = 0; h < 16; ++h) saw[h] = {h + 1, 128};
        osc.points = saw;
        osc.pointCount = 16;
        for (int i = 0; i < tableSize; ++i) tables[5][i] = store(osc.overtoneSample(i));
    }
    {
        const double twoPi = 2.0 * 3.14159265358979323846;
        for (int i = 0; i < tableSize; ++i) {
            double sum = 0;
            // Adds the odd harmonics 1 to 15, each at 1/h of the strength, which gives a square
            // wave with rounded edges.
            for (int h = 1; h <= 15; h += 2) sum += std::sin(h * twoPi * i / tableSize) * 128 / h / 128;
            tables[6][i] = store(sum);
        }
    }
    {
        const znmlPoint triangle[] = {{0, 0}, {110, 128}, {330, -128}, {441, 0}};
        osc.points = triangle;
        osc.pointCount = 4;
        osc.resolution = tableSize;
        for (int i = 0; i < tableSize; ++i) tables[7][i] = store(osc.coordinateSample(i));
    }
    // A falling ramp: entry 0 is 32767, entry 220 is 74 and entry 440 is -32618.
    for (int i = 0; i < tableSize; ++i) tables[2][i] = static_cast<int16_t>(32767 - i * 65534.0 / 441);

    struct Run {
        int count;
        int16_t value;
    };
    // Fills a table from the front with stretches of constant value. The bound on i keeps a list
    // that is too long inside the table.
    auto runs = [&](int slot, std::initializer_list<Run> list) {
        int i = 0;
        for (const Run& r : list)
            for (int k = 0; k < r.count && i < tableSize; ++k) tables[slot][i++] = r.value;
    };
    // The counts of each list add up to 441. Slots 3 and 9 to 12 are pulses that are high for
    // about 1/2, 1/3, 1/4, 1/8 and 1/16 of the cycle; slots 13 to 16 are falling stairs of 3, 4, 6
    // and 8 levels.
    runs(3, {{220, 32767}, {221, -32767}});
    runs(9, {{147, 32767}, {294, -32767}});
    runs(10, {{110, 32767}, {331, -32767}});
    runs(11, {{55, 32767}, {386, -32767}});
    runs(12, {{27, 32767}, {414, -32767}});
    runs(13, {{147, 32767}, {147, 0}, {147, -32767}});
    runs(14, {{110, 32767}, {110, 10922}, {110, -10922}, {111, -32767}});
    runs(15, {{73, 32767}, {74, 19661}, {73, 6553}, {74, -6553}, {73, -19661}, {74, -32767}});
    runs(16, {{55, 32767},
              {55, 23405},
              {55, 14043},
              {55, 4681},
              {55, -4681},
              {55, -14043},
              {55, -23405},
              {56, -32767}});

    // Fixed seeds make the noise the same on every run. Each value is the sum of the previous two,
    // cut to 16 bits with its bytes swapped: 0x4444 + 0x8888 gives 0xCCCC, and the next sum,
    // 0x1110, gives 0x1011.
    int32_t a = 0x4444, b = 0x8888;
    for (int i = 0; i < randomSize; ++i) {
        // The addition is unsigned so that it wraps instead of overflowing a signed type.
        const uint32_t s = static_cast<uint32_t>(b) + static_cast<uint32_t>(static_cast<int16_t>(a));
        b = a;
        a = static_cast<int16_t>(static_cast<uint16_t>(((s >> 8) & 0xFF) | ((s & 0xFF) << 8)));
        random[i] = static_cast<int16_t>(a);
    }
    on = true;
    return true;
}

namespace {
constexpr int tableSize = znmlPulse_NoiseBuilder::tableSize;
constexpr int randomSize = znmlPulse_NoiseBuilder::randomSize;

struct WaveState {
    const int16_t* table;
    int mode; // 0 table, 1 random interpolated, 2 random stepped
    // Table entries to move on per output frame; the main wave's is also multiplied by the pitch
    // factor.
    double increment;
    double position;
    double volume;
    bool reverse;
    // The random value that the current cycle is heading for; it becomes the base at the next
    // wrap.
    int32_t randomIndex;
    int32_t base;
    // The difference between the coming random value and base, covered over one whole cycle.
    int32_t step;
};

struct UnitState {
    double pan[2];
    int32_t count;
    // In output frames, not milliseconds.
    int64_t duration[3];
    double level[3];
    // The envelope point being approached; once it equals count, the level stays at envelope.
    int32_t index;
    int64_t counter;
    double envelope;
    // The full change of level over the current segment, not the change per frame.
    double envelopeStep;
    WaveState main, fm, vm;
};

// Points without duration take effect at once, so the division by duration in writeFrame never
// meets a zero. With points (0, 1.0) and (500, 0.0), the envelope starts at 1.0 with a change of
// -1.0 ahead.
void skipZeroDurations(UnitState& u) {
    while (u.index < u.count) {
        u.envelopeStep = u.level[u.index] - u.envelope;
        if (u.duration[u.index] != 0) break;
        u.envelope = u.level[u.index];
        ++u.index;
    }
}

// ---- set-up

void prepareWave(const znmlNoiseWave& w, const znmlBuffer<int16_t>* tables, const int16_t* randomTable,
                 int32_t rate, WaveState& s) {
    s.table = tables[w.type].data();
    s.mode = w.type == 4 ? 1 : w.type == 8 ? 2 : 0;
    // A frequency of 440 at an output rate of 22050 gives 4.4 * 2 = 8.8 entries per frame.
    s.increment = w.frequency / 100.0 * 44100.0 / rate;
    s.position = s.mode == 0 ? w.offset / 100.0 * tableSize : 0.0;
    // An offset of a whole cycle is the cycle's start.
    if (s.position >= tableSize) s.position -= tableSize;
    s.volume = w.volume / 100.0;
    s.reverse = w.reverse != 0;
    // For the random modes the offset chooses where in the random table to begin, instead of a
    // phase.
    s.randomIndex = static_cast<int32_t>(w.offset / 100.0 * randomSize);
    if (s.randomIndex >= randomSize) s.randomIndex -= randomSize;
    // The first cycle starts from 0: the interpolated mode ramps up to the first random value, and
    // the stepped mode gives 0 until the first wrap.
    s.base = 0;
    s.step = randomTable[s.randomIndex];
}

// The pan of both channels, the envelope points at the output rate and the three waves.
void prepareUnit(const znmlNoiseUnit& u, const znmlBuffer<int16_t>* tables, const int16_t* randomTable,
                 int32_t rate, UnitState& s) {
    // Panning only lowers one channel and never raises the other: -50 leaves channel 0 at 1.0 and
    // sets channel 1 to 0.5.
    s.pan[0] = s.pan[1] = 1.0;
    if (u.pan < 0) s.pan[1] = (100 + u.pan) / 100.0;
    if (u.pan > 0) s.pan[0] = (100 - u.pan) / 100.0;
    s.count = u.envelopeCount;
    for (int p = 0; p < s.count; ++p) {
        // 250 ms at 44100 becomes 11025 frames. The product needs 64 bits, since 10000 ms at the
        // highest rate passes INT32_MAX.
        s.duration[p] = int64_t(u.envelope[p].x) * rate / 1000;
        s.level[p] = u.envelope[p].y / 100.0;
    }
    s.index = 0;
    s.counter = 0;
    s.envelope = 0;
    s.envelopeStep = 0;
    // Must follow the loop that fills the points and come before the first frame is written.
    skipZeroDurations(s);
    prepareWave(u.main, tables, randomTable, rate, s.main);
    prepareWave(u.frequencyModulator, tables, randomTable, rate, s.fm);
    prepareWave(u.volumeModulator, tables, randomTable, rate, s.vm);
}

// ---- one frame

int32_t waveValue(const WaveState& w) {
    if (w.position < 0) return 0;
    const int32_t p = static_cast<int32_t>(w.position);
    int32_t v;
    if (w.mode == 0)
        v = w.table[p < tableSize ? p : tableSize - 1];
    else if (w.mode == 1)
        v = p * w.step / tableSize + w.base;
    else
        v = w.base;
    return w.reverse ? -v : v;
}

// Every unit's level (its envelope over the main wave under the volume modulator), panned and
// summed into each channel and written as one 8- or 16-bit sample; gives the byte after the frame.
uint8_t* writeFrame(const UnitState* states, int count, int32_t channels, int32_t bits, uint8_t* out) {
    double contribution[znmlPulse_Noise::maxUnits];
    for (int i = 0; i < count; ++i) {
        const UnitState& s = states[i];
        const double m = waveValue(s.main);
        const double v = waveValue(s.vm) * s.vm.volume;
        // Linear between points: a rise from 0 to 1.0 over 100 frames stands at 0.25 when the
        // counter is 25.
        const double e =
            s.index < s.count ? s.counter * s.envelopeStep / s.duration[s.index] + s.envelope : s.envelope;
        // Adding 32767 and dividing by 65534 maps the modulator's swing to a gain of 0 to 1. A
        // silent modulator gives one half, so a full-scale main wave then peaks near 16383.
        contribution[i] = e * ((v + 32767) * s.main.volume * m / 65534);
    }
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (int i = 0; i < count; ++i) sum += contribution[i] * states[i].pan[c];
        // The sum of several units can pass 16 bits, so it is clipped evenly to -32767..32767
        // before it is narrowed.
        int32_t sample = static_cast<int32_t>(znmlTrunc64(sum) > 32767    ? 32767
                                              : znmlTrunc64(sum) < -32767 ? -32767
                                                                          : znmlTrunc64(sum));
        if (bits == 8) {
            *out++ = static_cast<uint8_t>((sample >> 8) + 128);
        } else {
            const int16_t s16 = static_cast<int16_t>(sample);
            // Copied as bytes because out is a plain byte pointer with no promise of int16_t
            // alignment.
            std::memcpy(out, &s16, 2);
            out += 2;
        }
    }
    return out;
}

// ---- one step

void advanceWave(WaveState& w, double by, const int16_t* randomTable) {
    w.position += by;
    if (w.position >= tableSize) {
        w.position -= tableSize;
        // A step longer than a cycle can still be past the end after one subtraction; restarting
        // at 0 keeps the position inside the table.
        if (w.position >= tableSize) w.position = 0;
        if (w.mode != 0) {
            // The base must be read before the index moves on: it is the value the ramp has just
            // reached, which keeps the interpolated noise continuous.
            w.base = randomTable[w.randomIndex];
            if (++w.randomIndex >= randomSize) w.randomIndex = 0;
            w.step = randomTable[w.randomIndex] - w.base;
        }
    }
}

// The frequency modulator bends the main wave's step through the pitch table; the three waves
// and the envelope move on.
void stepUnit(UnitState& s, const znmlPulse_Frequency& pitch, const int16_t* randomTable) {
    double fv;
    if (s.fm.position < 0) {
        fv = 0;
    } else if (s.fm.mode == 0) {
        const int32_t p = static_cast<int32_t>(s.fm.position);
        // Table waves are scaled so that full swing is 12800, while the random modes below use
        // their values unscaled.
        int32_t t = s.fm.table[p < tableSize ? p : tableSize - 1] * 12800 / 32767;
        fv = s.fm.reverse ? -t : t;
    } else {
        fv = waveValue(s.fm);
    }
    fv *= s.fm.volume;
    // No modulation gives 0x6000 / 16 = 1536, the middle of the range, and a full swing of 12800
    // at volume 1.0 gives 2336. The result is held to 0..3071 before the lookup.
    int64_t index = (znmlTrunc64(fv) + 0x6000) * 16 / 256;
    // The main wave moves first, using the modulator's value at the current frame; only then do
    // the modulators advance.
    advanceWave(s.main,
                pitch.at(static_cast<int>(index < 0      ? 0
                                          : index > 3071 ? 3071
                                                         : index)) *
                    s.main.increment,
                randomTable);
    advanceWave(s.fm, s.fm.increment, randomTable);
    advanceWave(s.vm, s.vm.increment, randomTable);
    if (s.index < s.count) {
        ++s.counter;
        if (s.counter >= s.duration[s.index]) {
            s.counter = 0;
            // The level is set to the point's exact value rather than added up, so no rounding
            // error is carried into the next segment.
            s.envelope = s.level[s.index];
            s.envelopeStep = 0;
            ++s.index;
            skipZeroDurations(s);
        }
    }
}
} // namespace

znmlPulse_PCM* znmlPulse_NoiseBuilder::build(znmlPulse_Noise& design, int32_t channels, int32_t rate,
                                             int32_t bits) const {
    if (!on) return nullptr;
    if (channels != 1 && channels != 2) return nullptr;
    if (bits != 8 && bits != 16) return nullptr;
    if (rate <= 0 || rate > 44100 * 16) return nullptr;
    // Changes the caller's design. It must come before the states are made, as the unit count,
    // point counts and wave types are used as indices from here on.
    design.fix();

    UnitState states[znmlPulse_Noise::maxUnits];
    const int count = design.unitCount;
    for (int i = 0; i < count; ++i) prepareUnit(design.units[i], tables, random.data(), rate, states[i]);

    // The sample count is given at 44100 Hz, so 44100 samples at a rate of 22050 make 22050 frames
    // and the sound lasts equally long.
    const int32_t frames = static_cast<int32_t>(double(design.sampleCount) * rate / 44100.0);
    // Allocated without throwing; on success it passes to the caller, who must delete it.
    auto* pcm = new (std::nothrow) znmlPulse_PCM;
    if (!pcm) return nullptr;
    pcm->io = io;
    if (pcm->create(channels, rate, bits, frames) != znmlOk) {
        delete pcm;
        return nullptr;
    }
    uint8_t* out = pcm->data.data();
    for (int32_t f = 0; f < frames; ++f) {
        // Each frame is written before the states step, so the first one sounds the waves at their
        // starting offsets.
        out = writeFrame(states, count, channels, bits, out);
        for (int i = 0; i < count; ++i) stepUnit(states[i], pitch, random.data());
    }
    return pcm;
}
