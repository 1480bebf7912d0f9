#pragma once
// A small toolkit for writing tunes as code: instruments (oscillator voices, noise designs and
// synthesised samples) and a score that reads notes, chords and drum patterns from short texts.
// Every instrument is normalised to just under full scale, so that a unit's volume alone sets its
// place in the mix.

#include "music/write/zmwrite.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zmw {

// MIDI note to key: instruments are made so that key 0x6000 sounds MIDI note 45 (A2).
int midiKey(int midi);
// "C4", "F#5", "Bb3" to a MIDI note (C4 = 60); -1 when the text is not a note.
int noteNumber(std::string_view name);

using Harmonics = std::vector<std::pair<int, int>>; // (harmonic number, amplitude)

// ---- instruments ----
// One of the (at most two) oscillators of a voice: its harmonics under an envelope, at `tuning`
// times the note (a ratio that is no whole number gives a bell's partials), `level` its share.
struct Layer {
    Harmonics harmonics;
    VoiceEnvelope envelope;
    float tuning = 1.0f;
    double level = 1.0;
    int pan = 64;
};
Woice layeredWoice(const char* name, const std::vector<Layer>& layers);
// One overtone oscillator under an envelope; `detune` above 0 makes two oscillators tuned that far
// apart (a ratio, 0.004 is about 7 cents) and panned `spread` either side of the centre.
Woice voiceWoice(const char* name, const Harmonics& harmonics, VoiceEnvelope envelope, double detune = 0,
                 int spread = 0);
// A noise design as an instrument (smooth end, no loop).
Woice noiseWoice(const char* name, int32_t samples, std::vector<NoiseUnit> units);
// Mono samples made at MIDI note `rootMidi` (0: unpitched, played as recorded at key 0x6000).
Woice sampleWoice(const char* name, const std::vector<int16_t>& samples, int rootMidi);

// Sample synthesis at 44100 Hz, each normalised to a peak of 0.9 of full scale. A sample plays
// exactly only at its own pitch (the player steps through it without filtering): these are for
// drums and low, slow sounds; pitched voices are oscillators.
// Partials (frequency ratio, level, decay per second) over a fundamental, with a soft attack of
// `attack` seconds: bells, mallets and gongs.
struct Partial {
    double ratio, level, decay;
};
std::vector<int16_t> partialSamples(double hz, double seconds, const std::vector<Partial>& partials,
                                    double attack = 0.002);
// A kick drum: a sine falling from `fromHz` to `toHz`, with a click.
std::vector<int16_t> kickSamples(double fromHz, double toHz, double seconds);

// ---- the score ----
// Writes a tune's events. Texts are read token by token, one token a tick of `tick` clocks:
// a note name starts a note, "-" holds the one before, "." rests, "|" closes a bar (a bar of
// another length than the score's counts a fault). Chord texts give one chord a bar ("Am", "G7",
// "Fmaj7", "Dsus4", "C/E"); "Em,A" splits a bar between two.
class Score {
public:
    Score(Tune& tune, int beatsPerBar = 4, int beatClock = 480);

    int bar() const { return barClocks; }
    int at(int bars, int beats = 0) const { return bars * barClocks + beats * beatClocks; }

    // Adds a woice to the tune; gives its index.
    int woice(Woice w);
    // Adds a unit in `group` playing `woice`; gives its index.
    int unit(const char* name, int group, int woice, int volume, int pan = 64, int panTime = 64);
    // Woice, volume, velocity and pan of a unit at clock 0 (so that they hold again after a loop).
    void setup(int unit, int woice, int volume, int velocity = 120, int pan = 64, int panTime = 64);
    void event(int clock, int unit, int kind, int value) { tune.events.push_back({clock, unit, kind, value}); }
    void note(int unit, int clock, int midi, int length, int velocity = 0);

    // A melody; `gate` clocks are cut from every note's end. Gives the clock after its last token.
    int line(int unit, int start, int tick, std::string_view text, int gate = 30, int transpose = 0);
    // Chords as held voices on `units` (one note each, low to high), voiced near `centre` and led
    // smoothly from one to the next.
    int pad(const std::vector<int>& units, int start, std::string_view chords, int centre = 62, int gate = 40);
    // Each bar's chord broken by a pattern: digits index the chord's notes from low to high
    // (continuing an octave up past the last), "-" holds, "." rests.
    int arpeggio(int unit, int start, int tick, std::string_view chords, std::string_view pattern, int low = 60,
                 int gate = 20);
    // A bass line under the chords: "R" the root, "3" "5" "7" the chord's third, fifth and seventh,
    // "8" the octave, "<" the note a step below the next bar's root, "-" holds, "." rests.
    int bass(int unit, int start, int tick, std::string_view chords, std::string_view pattern, int low = 36,
             int gate = 30);
    // A drum part: "X" accent, "x" normal, "o" soft, "." nothing; each hit lasts `length`.
    int drums(int unit, int start, int tick, std::string_view pattern, int bars, int length = 240);

    int faults = 0; // bars of the wrong length and tokens that are not notes

private:
    struct Chord {
        int root = 0, bassNote = 0;
        std::vector<int> tones; // intervals from the root
    };
    static bool parseChord(std::string_view text, Chord& out);
    // The chords of a text with their start and length in clocks from `start`.
    struct Placed {
        Chord chord;
        int clock, length;
    };
    std::vector<Placed> placeChords(int start, std::string_view chords);
    // One chord's span of a pattern, a token every `tick` clocks: " " skipped, "-" holds the note
    // sounding, any other token ends it and starts `noteOf(token)`: a MIDI note, `rest` for
    // silence, or `notANote` (counted as a fault, then silence).
    static constexpr int rest = -1, notANote = -2;
    void playPattern(int unit, const Placed& p, int tick, std::string_view pattern, int gate,
                     const std::function<int(char)>& noteOf);

    Tune& tune;
    int beatClocks, barClocks;
};

} // namespace zmw
