// The composing toolkit: instruments made and normalised, and score texts read into events.

#include "music/write/compose.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zmw {

namespace {
constexpr double twoPi = 6.283185307179586;
constexpr int rate = 44100;

// Splits a text at spaces; a bar line is a token of its own wherever it stands.
std::vector<std::string_view> tokens(std::string_view text) {
    // The views point into the caller's text, so they last only as long as it does. "C4|E4" gives
    // three tokens, with or without spaces around the bar line.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
        } else if (text[i] == '|') {
            out.push_back(text.substr(i++, 1));
        } else {
            size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '|') ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

std::vector<int16_t> normalised(const std::vector<double>& v) {
    // The small floor keeps silent input from dividing by zero, so it stays silent. Otherwise the
    // loudest sample, of either sign, lands at 0.9 x 32767, about 29490, and the rest keep their
    // proportion.
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::lround(v[i] / peak * 0.9 * 32767));
    return out;
}

// The peak of an overtone cycle as the oscillator makes it (amplitude a / h / 128 per harmonic).
double overtonePeak(const Harmonics& harmonics) {
    // Samples the same 400 steps that make up an oscillator tone, so the result is the peak that
    // will really sound: 1.0 for {1, 128} alone. Harmonic numbers start at 1, since they divide.
    double peak = 1e-9;
    for (int i = 0; i < 400; ++i) {
        double s = 0;
        for (auto [h, a] : harmonics) s += std::sin(h * twoPi * i / 400) * a / h / 128;
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

int pitchClass(char letter) {
    // Semitones above C, in the order of the letters from A, so A is 9 and C is 0.
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    return letter >= 'A' && letter <= 'G' ? classes[letter - 'A'] : -1;
}

// The lowest note at or above `low` of a pitch class.
int noteAtOrAbove(int pc, int low) {
    // The remainder of a negative number is negative in C++, hence the second step: for C from 45,
    // -45 % 12 is -9, plus 12 is 3, giving 48. The result lies within low to low + 11, even for a
    // pc outside 0 to 11.
    int n = low + ((pc - low) % 12 + 12) % 12;
    return n;
}
} // namespace

int midiKey(int midi) {
    // A semitone is 256 key units and note 45 sits at 0x6000, so note 60 becomes 0x6F00. Notes too
    // far out stick at the ends of the key range.
    return std::clamp(0x6000 + (midi - 45) * 256, 0, 0xBFFF);
}

int noteNumber(std::string_view name) {
    if (name.empty()) return -1;
    int pc = pitchClass(name[0]);
    if (pc < 0) return -1;
    size_t i = 1;
    // The accidental moves the pitch but not the octave: Cb4 is 59 and B#4 is 72.
    if (i < name.size() && name[i] == '#') ++pc, ++i;
    else if (i < name.size() && name[i] == 'b') --pc, ++i;
    // Exactly one octave digit must follow and end the name. The length test comes first, so
    // name[i] is not read past the end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
    // C4 gives (4 + 1) x 12 = 60. The lowest valid name, Cb0, gives 11, which leaves -1 free to
    // mean an error.
    return (name[i] - '0' + 1) * 12 + pc;
}

Woice layeredWoice(const char* name, const std::vector<Layer>& layers) {
    Woice w;
    w.kind = WoiceKind::voice;
    w.name = name;
    double total = 0;
    for (const Layer& l : layers) total += l.level;
    for (const Layer& l : layers) {
        VoiceUnit u;
        // Each layer gets its share of the level, divided by the peak of its own wave, so the
        // layers together stay within 0.9 of full scale. Two equal sines get 0.9 x 128 / 2 = 57.6,
        // cut to 57. The levels must not add up to 0.
        u.volume = std::min(128, static_cast<int>(0.9 * 128 * l.level / total / overtonePeak(l.harmonics)));
        u.pan = l.pan;
        u.tuning = l.tuning;
        // Includes the loop bit 1: an oscillator tone is one cycle of 400 frames and would end at
        // once without it.
        u.voiceFlags = 3;
        u.wave = VoiceWave{1, 0, l.harmonics};
        u.envelope = l.envelope;
        w.voice.units.push_back(u);
    }
    return w;
}

Woice voiceWoice(const char* name, const Harmonics& harmonics, VoiceEnvelope envelope, double detune, int spread) {
    if (detune <= 0) return layeredWoice(name, {{harmonics, envelope}});
    // A detune of 0.01 tunes the layers to 0.995 and 1.005, so they beat around the written pitch.
    // Equal levels give each half the volume, and spread moves them the same way out from the
    // centre at 64.
    return layeredWoice(name, {{harmonics, envelope, static_cast<float>(1 - detune / 2), 1, 64 - spread},
                               {harmonics, envelope, static_cast<float>(1 + detune / 2), 1, 64 + spread}});
}

Woice noiseWoice(const char* name, int32_t samples, std::vector<NoiseUnit> units) {
    Woice w;
    w.kind = WoiceKind::noise;
    w.name = name;
    // Lacks the loop bit 1, so the noise plays through once.
    w.voiceFlags = 2;
    w.noise.samples = samples;
    w.noise.units = std::move(units);
    return w;
}

Woice sampleWoice(const char* name, const std::vector<int16_t>& samples, int rootMidi) {
    Woice w;
    w.kind = WoiceKind::pcm;
    w.name = name;
    w.voiceFlags = 2;
    // A root of 0 means none given and keeps the plain 0x4500, which stands for note 45. Other
    // roots move it by 256 a semitone, so 57 gives 0x5100.
    w.basicKey = rootMidi ? 0x4500 + (rootMidi - 45) * 256 : 0x4500;
    w.data = pcm16(samples);
    return w;
}

std::vector<int16_t> partialSamples(double hz, double seconds, const std::vector<Partial>& partials, double attack) {
    const int frames = static_cast<int>(seconds * rate);
    std::vector<double> out(frames);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials from 19845 Hz up are dropped, since near and above half the rate they would
        // fold back as false tones.
        if (f >= rate * 0.45) continue;
        for (int i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            // Each partial fades at its own pace: a decay of 3 leaves about 5 percent after one
            // second.
            out[i] += p.level * std::sin(twoPi * f * t) * std::exp(-p.decay * t);
        }
    }
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The test keeps an attack of 0 from dividing by zero; the sound then starts at full
        // level.
        const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        // The last 50 ms, 2205 frames, fade out in a line so that the sample does not end in a
        // click.
        const double tail = std::min(1.0, double(frames - i) / (rate * 0.05));
        out[i] *= rise * tail;
    }
    return normalised(out);
}

std::vector<int16_t> kickSamples(double fromHz, double toHz, double seconds) {
    const int frames = static_cast<int>(seconds * rate);
    std::vector<double> out(frames);
    double phase = 0;
    // A fixed seed makes the same click on every call, so equal arguments give equal samples.
    uint32_t seed = 0x1234567u;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // Falls quickly towards toHz: from 150 to 50 Hz it has reached about 55 after 0.1 s.
        const double hz = toHz + (fromHz - toHz) * std::exp(-t * 30);
        // The phase is summed step by step because the frequency changes all the time; sin(twoPi *
        // hz * t) would jump in phase.
        phase += twoPi * hz / rate;
        seed = seed * 1664525u + 1013904223u;
        // Takes the upper 24 bits, which vary better than the low ones, and spreads them over -1
        // to 1. The burst is down to about 1 percent after 5 ms.
        const double click = (static_cast<double>(seed >> 8) / (1 << 24) * 2 - 1) * std::exp(-t * 900) * 0.3;
        const double body = std::sin(phase) * std::exp(-t * 7) * std::min(1.0, t / 0.001);
        const double tail = std::min(1.0, double(frames - i) / (rate * 0.03));
        out[i] = (body + click) * tail;
    }
    return normalised(out);
}

// ---- the score ----

Score::Score(Tune& t, int beatsPerBar, int beatClock)
    : tune(t), beatClocks(beatClock), barClocks(beatsPerBar * beatClock) {
    // The tune gets the same metre that the score counts in. Four beats of 480 clocks make a bar
    // of 1920, which the bar-line check and the chord lengths rely on.
    tune.beatClock = beatClock;
    tune.beatNum = beatsPerBar;
}

int Score::woice(Woice w) {
    tune.woices.push_back(std::move(w));
    // The index is what unit and setup expect as their woice.
    return static_cast<int>(tune.woices.size()) - 1;
}

int Score::unit(const char* name, int group, int woice, int volume, int pan, int panTime) {
    tune.units.push_back({name, group});
    const int u = static_cast<int>(tune.units.size()) - 1;
    setup(u, woice, volume, 120, pan, panTime);
    return u;
}

void Score::setup(int unit, int woice, int volume, int velocity, int pan, int panTime) {
    event(0, unit, evWoice, woice);
    event(0, unit, evVolume, volume);
    event(0, unit, evVelocity, velocity);
    // A value of 64 writes no event, so calling setup again with 64 does not bring a panned unit
    // back to the centre.
    if (pan != 64) event(0, unit, evPanVolume, pan);
    if (panTime != 64) event(0, unit, evPanTime, panTime);
}

void Score::note(int unit, int clock, int midi, int length, int velocity) {
    // A velocity of 0 or less writes nothing, and the note keeps whatever velocity the unit had.
    if (velocity > 0) event(clock, unit, evVelocity, velocity);
    event(clock, unit, evKey, midiKey(midi));
    // Callers subtract their gate without checking, so a gate longer than the note still leaves a
    // length of 1.
    event(clock, unit, evNote, std::max(1, length));
}

int Score::line(int unit, int start, int tick, std::string_view text, int gate, int transpose) {
    // A note can be written only once its length is known, so the current one waits in midi, from
    // and held until flush. A midi of -1 means that none is waiting.
    int clock = start, from = 0, held = 0, midi = -1;
    auto flush = [&] {
        if (midi >= 0) {
            const int length = held * tick;
            // With tick 120 and gate 20, "C4 -" sounds for 240 - 20 = 220 clocks. A gate as long
            // as the note or longer would leave nothing, so half the length is used.
            note(unit, from, midi + transpose, gate < length ? length - gate : length / 2);
        }
        midi = -1;
    };
    for (std::string_view t : tokens(text)) {
        if (t == "|") {
            // The clock is absolute, so bar lines fit only if the line's start keeps step with the
            // bars.
            if (clock % barClocks) ++faults;
        } else if (t == "-") {
            if (midi >= 0) ++held;
            clock += tick;
        } else if (t == ".") {
            flush();
            clock += tick;
        } else {
            flush();
            midi = noteNumber(t);
            // A name that cannot be read is counted and stays silent, but it still takes its tick,
            // so the notes after it keep their places.
            if (midi < 0) ++faults;
            from = clock;
            held = 1;
            clock += tick;
        }
    }
    flush();
    return clock;
}

bool Score::parseChord(std::string_view text, Chord& out) {
    if (text.empty()) return false;
    int root = pitchClass(text[0]);
    if (root < 0) return false;
    size_t i = 1;
    if (i < text.size() && (text[i] == '#' || text[i] == 'b')) root += text[i++] == '#' ? 1 : -1;
    const size_t slash = text.find('/');
    // The quality is what lies between root and slash: "F#m7/C#" has root 6, quality "m7" and bass
    // 1. It must match a name as a whole, so "maj7" is not taken for "m".
    const std::string_view quality = text.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    static const std::pair<std::string_view, std::vector<int>> qualities[] = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},   {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}},  {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},    {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},       {"add9", {0, 4, 7, 14}},  {"6", {0, 4, 7, 9}},    {"m6", {0, 3, 7, 9}},
        {"madd9", {0, 3, 7, 14}}, {"9", {0, 4, 7, 10, 14}}, {"7sus4", {0, 5, 7, 10}}};
    bool found = false;
    for (const auto& [name, tones] : qualities)
        if (name == quality) out.tones = tones, found = true;
    if (!found) return false;
    // Cb arrives as -1 and wraps to 11.
    out.root = (root + 12) % 12;
    // Set before the slash is looked at, so a chord whose bass cannot be read keeps its root as
    // bass.
    out.bassNote = out.root;
    if (slash != std::string_view::npos) {
        if (slash + 1 >= text.size()) return false;
        int b = pitchClass(text[slash + 1]);
        if (b < 0) return false;
        if (slash + 2 < text.size()) b += text[slash + 2] == '#' ? 1 : text[slash + 2] == 'b' ? -1 : 0;
        out.bassNote = (b + 12) % 12;
    }
    return true;
}

std::vector<Score::Placed> Score::placeChords(int start, std::string_view chords) {
    std::vector<Placed> out;
    int clock = start;
    for (std::string_view t : tokens(chords)) {
        if (t == "|") continue;
        // One token fills one bar, and commas divide it: "C,G" in a bar of 1920 gives 960 clocks
        // to each. The number of parts should divide the bar evenly, as the remainder is dropped.
        std::vector<std::string_view> parts;
        size_t i = 0;
        while (true) {
            const size_t comma = t.find(',', i);
            parts.push_back(t.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
            if (comma == std::string_view::npos) break;
            i = comma + 1;
        }
        const int length = barClocks / static_cast<int>(parts.size());
        for (std::string_view p : parts) {
            Chord c;
            if (p != "." && !parseChord(p, c)) ++faults;
            // A "." leaves a gap. A chord with an unreadable bass counts as a fault but is still
            // placed, because its tones were already found.
            if (p != "." && !c.tones.empty()) out.push_back({c, clock, length});
            clock += length;
        }
    }
    return out;
}

int Score::pad(const std::vector<int>& units, int start, std::string_view chords, int centre, int gate) {
    const int voices = static_cast<int>(units.size());
    struct Held {
        int midi, from, length;
    };
    std::vector<std::vector<Held>> parts(voices);
    std::vector<int> previous;
    int end = start;
    for (const Placed& p : placeChords(start, chords)) {
        std::vector<int> tones = p.chord.tones;
        while (static_cast<int>(tones.size()) > voices) tones.erase(tones.begin() + (tones.size() > 3 ? 2 : 1));
        // With fewer tones than voices the chord repeats an octave up, so {0, 4, 7} for five
        // voices becomes {0, 4, 7, 12, 16}. With more, inner tones go first: {0, 4, 7, 10} for
        // three voices becomes {0, 4, 10}.
        for (int k = 0; static_cast<int>(tones.size()) < voices; ++k) tones.push_back(tones[k] + 12);
        std::vector<int> best;
        double bestCost = 1e9;
        for (int inversion = 0; inversion < voices; ++inversion) {
            // The 17 base notes span more than an octave, so every inversion finds at least one
            // place and best is filled for each chord.
            for (int base = centre - 14; base <= centre + 2; ++base) {
                std::vector<int> v;
                for (int k = 0; k < voices; ++k) {
                    const int pc = (p.chord.root + tones[(inversion + k) % voices]) % 12;
                    // Each voice takes the nearest fitting note above the one below it, so voices
                    // never cross or meet.
                    v.push_back(noteAtOrAbove(pc, v.empty() ? base : v.back() + 1));
                }
                if (v[0] != base) continue;
                double mean = 0, cost = 0;
                for (int k = 0; k < voices; ++k) mean += v[k];
                mean /= voices;
                if (!previous.empty())
                    for (int k = 0; k < voices; ++k) cost += std::abs(v[k] - previous[k]);
                // The cost is the semitones all voices move, plus a pull towards the centre that
                // keeps the pad from drifting over many chords. From 60 64 67, A minor as 60 64 69
                // costs only 2 in movement. The tiny inversion term settles ties.
                cost += 0.6 * std::fabs(mean - centre) + 0.01 * inversion;
                if (cost < bestCost) bestCost = cost, best = v;
            }
        }
        previous = best;
        for (int k = 0; k < voices; ++k) {
            std::vector<Held>& held = parts[k];
            // A voice that keeps its pitch into a chord that follows directly is lengthened
            // instead of struck again; after a gap it starts anew.
            if (!held.empty() && held.back().midi == best[k] && held.back().from + held.back().length == p.clock)
                held.back().length += p.length;
            else
                held.push_back({best[k], p.clock, p.length});
        }
        end = p.clock + p.length;
    }
    // Notes are written only now, when no later chord can lengthen them.
    for (int k = 0; k < voices; ++k)
        for (const Held& h : parts[k]) note(units[k], h.from, h.midi, h.length - gate);
    return end;
}

int Score::arpeggio(int unit, int start, int tick, std::string_view chords, std::string_view pattern, int low,
                    int gate) {
    int end = start;
    for (const Placed& p : placeChords(start, chords)) {
        std::vector<int> notes;
        // Collects chord tones upwards from low, so for C from 60 the digits 0 to 3 play 60, 64,
        // 67 and 72. low must leave enough tones below 128 for the digits used.
        for (int n = low; static_cast<int>(notes.size()) < 12 && n < 128; ++n)
            for (int t : p.chord.tones)
                if ((p.chord.root + t) % 12 == n % 12) {
                    notes.push_back(n);
                    break;
                }
        playPattern(unit, p, tick, pattern, gate, [&](char c) {
            if (c >= '0' && c <= '9') return notes[c - '0'];
            return c == '.' ? rest : notANote;
        });
        // Only placed chords move the end, so a "." after the last chord is not counted in the
        // returned clock.
        end = p.clock + p.length;
    }
    return end;
}

int Score::bass(int unit, int start, int tick, std::string_view chords, std::string_view pattern, int low, int gate) {
    const std::vector<Placed> placed = placeChords(start, chords);
    int end = start;
    for (size_t n = 0; n < placed.size(); ++n) {
        const Placed& p = placed[n];
        const int root = noteAtOrAbove(p.chord.bassNote, low);
        // Looks for the chord's root in the octave ending at the bass note, but not under low. For
        // C/E from 36 the bass is 40 and the root 36, so thirds and fifths are counted from C, not
        // from E.
        const int chordRoot = noteAtOrAbove(p.chord.root, root - 11 > low ? root - 11 : low);
        // A 3 takes the chord's minor or major third and a 10 its minor or major seventh. Where
        // the chord has neither, the fallback is used: '7' over plain C plays the minor seventh.
        auto tone = [&](int wanted, int fallback) {
            for (int t : p.chord.tones)
                if (t == wanted || (wanted == 3 && t == 4) || (wanted == 10 && t == 11)) return chordRoot + t;
            return chordRoot + fallback;
        };
        // Lets '<' lead into the next chord from a semitone below: before F at 41 it plays 40. The
        // last chord leads to its own root.
        const int nextRoot = n + 1 < placed.size() ? noteAtOrAbove(placed[n + 1].chord.bassNote, low) : root;
        playPattern(unit, p, tick, pattern, gate, [&](char c) {
            switch (c) {
            case 'R': return root;
            case '8': return root + 12;
            case '3': return tone(3, 4);
            case '5': return tone(7, 7);
            case '7': return tone(10, 10);
            case '<': return nextRoot - 1;
            case '.': return rest;
            default: return notANote;
            }
        });
        end = p.clock + p.length;
    }
    return end;
}

void Score::playPattern(int unit, const Placed& p, int tick, std::string_view pattern, int gate,
                        const std::function<int(char)>& noteOf) {
    int clock = p.clock, from = 0, held = 0, midi = -1;
    auto flush = [&] {
        if (midi >= 0) note(unit, from, midi, held * tick - gate);
        midi = -1;
    };
    // The pattern starts afresh with each chord and repeats until the chord's length is filled.
    // Spaces take no time, so it needs at least one other character for the loop to end.
    for (size_t i = 0; clock < p.clock + p.length; ++i) {
        const char c = pattern[i % pattern.size()];
        if (c == ' ') continue;
        if (c == '-') {
            if (midi >= 0) ++held;
        } else {
            flush();
            const int m = noteOf(c);
            // An unknown sign is counted and then passes as a silent tick; a value below 0 starts
            // no note.
            if (m == notANote) ++faults;
            if (m >= 0) midi = m, from = clock, held = 1;
        }
        clock += tick;
    }
    // Ends the last note with the chord, so a '-' at the start of the next chord is silence, not a
    // tie.
    flush();
}

int Score::drums(int unit, int start, int tick, std::string_view pattern, int bars, int length) {
    std::string hits;
    for (char c : pattern)
        if (c != ' ' && c != '|') hits += c;
    // Without any step there is nothing to repeat, and the remainder by hits.size() below would
    // divide by zero.
    if (hits.empty()) return start;
    const int end = start + bars * barClocks;
    // No hit has this velocity, so the first one always writes its own; after that only a change
    // does.
    int lastVelocity = -1;
    for (int clock = start, i = 0; clock < end; clock += tick, ++i) {
        const char c = hits[i % hits.size()];
        const int velocity = c == 'X' ? 127 : c == 'x' ? 108 : c == 'o' ? 72 : 0;
        // Counted at every repeat, so one wrong sign in a pattern played four times adds four
        // faults.
        if (c != '.' && velocity == 0) ++faults;
        if (velocity == 0) continue;
        if (velocity != lastVelocity) event(clock, unit, evVelocity, velocity);
        lastVelocity = velocity;
        event(clock, unit, evNote, length);
    }
    return end;
}

} // namespace zmw
