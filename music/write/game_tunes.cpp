// The demo game's tunes, written with the composing toolkit. Each is a loop of 30 to 90 seconds:
// the repeat point comes after any intro, and every unit's woice, volume and pan are set at
// clock 0, so that they hold again when the player jumps back. Groups: 0 dry (drums and bass),
// 1 the lead under its echo, 2 the accompaniment under a longer one, 3 the bells.

#include "music/write/game_tunes.h"

#include "music/write/compose.h"

namespace zmw {

namespace {

// Builds eight looping tunes as data. The helpers at the top make instruments (woices) from
// harmonic lists, envelopes, noise recipes or computed samples. A tune function registers the ones
// it needs with a Score over its own Tune, adds units that play them, then writes melody, chords,
// bass and drums as text patterns at clock positions. The Score gathers faults on the way, and the
// function copies them out beside the Tune at the end. The title and ending tunes share one set of
// theme strings, and gameTunes() runs the builders and returns their results together. Step
// lengths count clocks, 480 to a quarter.
constexpr int eighth = 240, sixteenth = 120, quarter = 480;

// ---- instruments ----

VoiceEnvelope envelope(std::vector<std::pair<int, int>> head, int release) {
    // The head is a list of (time, level) points, with time counted from the point before: brass
    // climbs for 4, then 4 more, then eases down over 20. The release adds a single point at level
    // 0. The list is taken by value and moved in, since the callers pass temporaries.
    return VoiceEnvelope{100, std::move(head), {release, 0}};
}

Woice flute() {
    // Harmonics are (number, strength) pairs. Strengths are relative to one another, so raising
    // the upper ones brightens the tone.
    return voiceWoice("flute", {{1, 128}, {2, 36}, {3, 34}, {4, 10}, {5, 6}},
                      envelope({{5, 128}, {25, 104}}, 16), 0.003, 10);
}
Woice ocarina() {
    return voiceWoice("ocarina", {{1, 128}, {2, 12}, {3, 20}}, envelope({{3, 128}, {30, 96}}, 10));
}
Woice accordion() {
    // The odd harmonics stand above their even neighbours (3 over 2, 5 over 4, 7 over 6), which
    // gives the hollow, reedy colour.
    return voiceWoice("accordion", {{1, 128}, {2, 70}, {3, 100}, {4, 40}, {5, 60}, {6, 20}, {7, 30}},
                      envelope({{3, 120}, {10, 110}}, 8), 0.007, 16);
}
Woice brass() {
    return voiceWoice("brass", {{1, 128}, {2, 110}, {3, 96}, {4, 80}, {5, 60}, {6, 44}, {7, 30}, {8, 20}},
                      envelope({{4, 100}, {4, 128}, {20, 104}}, 10), 0.003, 8);
}
Woice sawLead() {
    return voiceWoice("saw", {{1, 128}, {2, 128}, {3, 128}, {4, 128}, {5, 110}, {6, 90}, {7, 70}, {8, 50}},
                      envelope({{1, 128}, {12, 96}}, 6), 0.006, 12);
}
Woice strings() {
    Harmonics h;
    // Strengths fall in a straight line, from 122 at the first harmonic to 68 at the tenth. The
    // formula turns negative from n = 22 (128 - 132), so the loop bound can't be raised that far
    // without another falloff.
    for (int n = 1; n <= 10; ++n) h.push_back({n, 128 - n * 6});
    return voiceWoice("strings", h, envelope({{30, 128}}, 50), 0.008, 26);
}
Woice warmPad() {
    return voiceWoice("warm", {{1, 128}, {2, 60}, {3, 36}, {4, 16}}, envelope({{60, 128}}, 80), 0.006, 28);
}
Woice organ() {
    // Harmonics 5 and 7 are left out. What remains is octaves (1, 2, 4, 8) and fifths above them
    // (3, 6), so a held chord gains no stray thirds or sevenths.
    return voiceWoice("organ", {{1, 128}, {2, 110}, {3, 50}, {4, 90}, {6, 40}, {8, 50}},
                      envelope({{8, 128}}, 30), 0.002, 18);
}
Woice choir() {
    return voiceWoice("choir", {{1, 128}, {2, 100}, {3, 150}, {4, 50}, {5, 24}}, envelope({{70, 128}}, 90), 0.01,
                      30);
}
Woice roundBass() {
    return voiceWoice("bass", {{1, 128}, {2, 90}, {3, 40}, {4, 12}}, envelope({{1, 128}, {25, 92}}, 6));
}
Woice pluckBass() {
    return voiceWoice("pluckbass", {{1, 128}, {2, 110}, {3, 70}, {4, 40}, {5, 24}},
                      envelope({{1, 128}, {45, 36}}, 5));
}
Woice marimba() {
    // The head runs down to level 0 by itself after 1 + 12 + 25, so a long note in the score still
    // sounds as a short stroke. The partials at 4 and 10 give the wooden bar sound.
    return voiceWoice("marimba", {{1, 128}, {4, 130}, {10, 60}}, envelope({{1, 128}, {12, 60}, {25, 0}}, 4));
}
// The fourth harmonic is missing on purpose: in a pulse a quarter wide, the multiples of four
// vanish. Adding it would pull the tone towards a sawtooth.
Woice pulse() {
    // A quarter-wide pulse's spectrum.
    return voiceWoice("pulse", {{1, 128}, {2, 128}, {3, 128}, {5, 128}, {6, 128}, {7, 128}},
                      envelope({{1, 128}, {8, 70}}, 3));
}
Woice kick() {
    return sampleWoice("kick", kickSamples(150, 48, 0.35), 0);
}
// Plucked and struck: a bright layer that dies fast over a round one that rings.
Woice guitar() {
    // The round layer needs 1 + 40 + 110 to die, the bright one only 1 + 9. The bright layer also
    // has no first harmonic, so when it stops the pitch carries on undisturbed in the round layer.
    return layeredWoice("guitar", {{{{1, 128}, {2, 90}, {3, 60}, {4, 30}}, envelope({{1, 128}, {40, 40}, {110, 0}}, 8)},
                                   {{{2, 128}, {3, 128}, {4, 128}, {5, 128}, {6, 96}, {8, 64}},
                                    envelope({{1, 128}, {9, 0}}, 4), 1.0f, 0.45}});
}
Woice harp() {
    return layeredWoice("harp", {{{{1, 128}, {2, 40}, {3, 16}}, envelope({{1, 128}, {60, 56}, {160, 0}}, 20)},
                                 {{{1, 128}, {2, 128}, {3, 128}, {4, 128}, {5, 96}, {6, 64}},
                                  envelope({{1, 128}, {14, 0}}, 4), 1.0f, 0.35}});
}
Woice piano() {
    // The bright layer lasts 1 + 20 here, longer than the 1 + 14 of the harp and the 1 + 9 of the
    // guitar, so the hammer stroke sounds fuller than a pluck.
    return layeredWoice("piano", {{{{1, 128}, {2, 56}, {3, 24}, {4, 8}}, envelope({{1, 128}, {70, 64}, {180, 0}}, 24)},
                                  {{{1, 128}, {2, 110}, {3, 90}, {4, 70}, {5, 40}, {6, 20}},
                                   envelope({{1, 128}, {20, 0}}, 6), 1.0f, 0.6}});
}
// Bells: a second oscillator at a ratio that is no whole number.
Woice bell() {
    // The second layer's harmonics 1 and 2 land at 2.76 and 5.52 times the note, off the harmonic
    // series, which makes the clang. It dies in about a third of the time of the first layer (1 +
    // 60 against 1 + 190), leaving a plain pitch to ring.
    return layeredWoice("bell", {{{{1, 128}, {2, 24}}, envelope({{1, 128}, {190, 0}}, 30)},
                                 {{{1, 128}, {2, 40}}, envelope({{1, 128}, {60, 0}}, 10), 2.76f, 0.55}});
}
Woice glass() {
    return layeredWoice("glass", {{{{1, 128}, {3, 10}}, envelope({{2, 128}, {250, 0}}, 40)},
                                  {{{1, 128}}, envelope({{2, 128}, {45, 0}}, 10), 4.2f, 0.25}});
}
Woice gong() {
    // In MIDI numbering 110 Hz is key 45, the number passed at the end, so the two have to change
    // together. The shrine plays key 39, six semitones lower, which puts the lowest partial near
    // 78 Hz, an E flat. The partials are ratios to the base: 1.47 gives about 162 Hz.
    return sampleWoice("gong",
                       partialSamples(110.0, 4.0,
                                      {{1, 1, 0.9}, {1.47, 0.6, 1.1}, {2.09, 0.5, 1.4}, {2.56, 0.35, 1.8},
                                       {3.12, 0.25, 2.2}, {4.2, 0.15, 3}},
                                      0.02),
                       45);
}

// Puts the arguments into NoiseWave's field order, where the reverse flag comes before the
// frequency. The flag is last here because only a rising bend sets it.
NoiseWave wave(int type, double hz, double volume = 100, bool reverse = false) {
    return NoiseWave{type, reverse, hz, volume, 0};
}
// Envelope points work as in the voices: time since the point before, then level. A recipe that
// wants a wobble but no bend passes {} for the bend, which leaves that optional empty, as the hats
// do.
NoiseUnit unit(std::vector<std::pair<int, int>> envelope, NoiseWave main, std::optional<NoiseWave> bend = {},
               std::optional<NoiseWave> wobble = {}) {
    return NoiseUnit{std::move(envelope), {}, main, bend, wobble};
}
// A pitch bend falling over `ms` (rising when reversed), `depth` percent of 50 semitones.
NoiseWave fall(int ms, double depth, bool rising = false) {
    // One cycle of the wave lasts `ms`: 60 ms gives 1000 / 60, about 16.7 Hz. The recipes pass the
    // same time as their envelope, so the sound is over when the cycle ends; with a shorter time
    // the bend would start over while the drum still sounds. A depth of 8 is 8 percent of 50
    // semitones, so 4. `ms` must not be 0.
    return wave(2, 1000.0 / ms, depth, rising);
}

Woice snare() {
    // A burst of noise lasting 150 ms gives the rattle, and a 190 Hz tone that is gone after 60 ms
    // gives the body. The number after the name grows with the longest envelope across these
    // recipes (1400 for 28 ms in the tick, 9000 for 150 ms here, 200000 for 4500 ms in the wind),
    // so lengthen both together.
    return noiseWoice("snare", 9000,
                      {unit({{0, 80}, {150, 0}}, wave(8, 9000, 80)),
                       unit({{0, 70}, {60, 0}}, wave(1, 190, 100), fall(60, 8))});
}
Woice hat() {
    return noiseWoice("hat", 2600, {unit({{0, 55}, {50, 0}}, wave(8, 30000, 70), {}, wave(3, 3000, 100))});
}
Woice openHat() {
    return noiseWoice("openhat", 12000, {unit({{0, 45}, {260, 0}}, wave(8, 28000, 60), {}, wave(3, 2800, 100))});
}
Woice shaker() {
    // The level starts at 0 and takes 25 ms to reach its peak, so the shaker has a soft front
    // where the other small drums start at full level.
    return noiseWoice("shaker", 4400, {unit({{0, 0}, {25, 45}, {70, 0}}, wave(4, 14000, 60))});
}
Woice clap() {
    // Three bursts make one clap. The second and third open with a silent point at 11 and 22 ms,
    // then a point at time 0 that jumps straight to full level. The first two last 9 ms and so end
    // before the next begins; the third fades for 140 ms, ending at 162 ms.
    return noiseWoice("clap", 8000,
                      {unit({{0, 80}, {9, 0}}, wave(4, 3200, 80)), unit({{11, 0}, {0, 80}, {9, 0}}, wave(4, 3400, 80)),
                       unit({{22, 0}, {0, 90}, {140, 0}}, wave(4, 3000, 80))});
}
Woice woodblock() {
    return noiseWoice("block", 3000, {unit({{0, 90}, {60, 0}}, wave(1, 1180, 90), fall(60, 3)),
                                       unit({{0, 40}, {20, 0}}, wave(1, 2650, 60))});
}
Woice tom() {
    // The bend covers 10 percent of 50 semitones, so the pitch drops 5 semitones over the same 340
    // ms in which the tone fades.
    return noiseWoice("tom", 16000, {unit({{0, 100}, {340, 0}}, wave(1, 110, 100), fall(340, 10)),
                                      unit({{0, 30}, {40, 0}}, wave(4, 2000, 50))});
}
Woice timpani() {
    return noiseWoice("timp", 26000, {unit({{0, 100}, {580, 0}}, wave(1, 98, 100), wave(2, 3, 8)),
                                       unit({{0, 40}, {60, 0}}, wave(8, 2500, 60))});
}
Woice swell() {
    // A cymbal rising into a downbeat.
    return noiseWoice("swell", 110000,
                      {unit({{0, 0}, {2400, 50}, {90, 0}}, wave(8, 24000, 60), {}, wave(3, 2600, 100)),
                       unit({{0, 0}, {2400, 30}, {90, 0}}, wave(4, 9000, 60))});
}
Woice clank() {
    // Metal struck: three square tones that do not agree, over a click.
    return noiseWoice("clank", 9000,
                      {unit({{0, 50}, {170, 0}}, wave(3, 541, 40)), unit({{0, 45}, {120, 0}}, wave(3, 811, 40)),
                       unit({{0, 40}, {90, 0}}, wave(3, 1187, 35)), unit({{0, 70}, {12, 0}}, wave(8, 12000, 60))});
}
Woice tick() {
    return noiseWoice("tick", 1400, {unit({{0, 70}, {28, 0}}, wave(8, 16000, 60)),
                                      unit({{0, 50}, {20, 0}}, wave(1, 3300, 60))});
}
Woice drip() {
    // The reversed bend rises by 7 semitones (14 percent of 50) over the drop's 150 ms; without
    // the flag it would fall like the drums.
    return noiseWoice("drip", 7000, {unit({{0, 80}, {150, 0}}, wave(1, 1300, 80), fall(150, 14, true))});
}
Woice wind() {
    // The level swells for 2 seconds and fades for 2.5. The 0.6 Hz wobble takes about 1.7 seconds
    // a cycle, so between two and three slow gusts pass in that time.
    return noiseWoice("wind", 200000, {unit({{0, 0}, {2000, 60}, {2500, 0}}, wave(4, 700, 70), {}, wave(1, 0.6, 50))});
}

// ---- the title theme, shared with the ending ----

// Eight bars each, in eighths (D major).
constexpr const char* themeA =
    "F#5 - - E5 D5 - A4 - | B4 - C#5 D5 E5 - - - | D5 - - C#5 B4 - F#4 - | G4 - A4 B4 A4 - - - |"
    "F#5 - - E5 D5 - A5 - | B5 - A5 G5 F#5 - E5 - | E5 - F#5 G5 A5 - C#5 - |";
// themeA holds seven bars, and one of these two endings supplies the eighth. This one keeps the D
// for six eighths and rests for two, so the next section can enter after a breath.
constexpr const char* themeAEnd = "D5 - - - - - . . |";
constexpr const char* themeAOn = "D5 - - - A4 B4 C#5 E5 |"; // leads into the theme again
// One entry is one bar, and a comma splits a bar between two chords, so "Em7,A7" is bar seven and
// the list fills eight bars like the melody. Changing a bar count here means changing the melody
// too.
constexpr const char* themeAChords = "D A/C# Bm G D G Em7,A7 D";
// Goes with themeAOn: the A7 in the second half of the last bar sits under the rising A4 B4 C#5 E5
// and pulls back to D.
constexpr const char* themeAChordsOn = "D A/C# Bm G D G Em7,A7 D,A7";
constexpr const char* themeB =
    "B4 - D5 - G5 - F#5 E5 | E5 - - - C#5 - A4 - | A4 - C#5 - F#5 - E5 D5 | D5 - - - B4 - - - |"
    "G5 - F#5 - E5 - D5 - | C#5 - D5 - E5 - A4 - | F#5 - E5 - D5 - B4 - | A4 - - - C#5 - E5 - |";
// Eight bars as well; the last one moves from Asus4 to A, which leads back to the D that opens the
// A section.
constexpr const char* themeBChords = "G A F#m Bm Em A D/F#,G Asus4,A";

GameTune title() {
    GameTune g{};
    // A reference into the result, so what the Score and the lines below write to `t` is what the
    // caller gets.
    Tune& t = g.tune;
    t.name = "title";
    t.comment = "Sola Island: the theme.";
    t.tempo = 96;
    Score s(t);
    // The numbers returned here are how units refer to instruments. One woice can serve several
    // units, as the strings do for the three pad units.
    const int wFlute = s.woice(flute()), wStrings = s.woice(strings()), wBass = s.woice(roundBass()),
              wHarp = s.woice(harp()), wBell = s.woice(bell()), wKick = s.woice(kick()), wSnare = s.woice(snare()),
              wHat = s.woice(hat()), wTimp = s.woice(timpani()), wSwell = s.woice(swell()), wBrass = s.woice(brass());
    const int lead = s.unit("lead", 1, wFlute, 34);
    const int horn = s.unit("horn", 1, wBrass, 25, 52);
    // A chord is spread over three units at different pans, the outer two (44 and 84) on opposite
    // sides of the middle one. The units keep their own pan, so the voices stay apart throughout.
    const int p1 = s.unit("pad1", 2, wStrings, 17, 44), p2 = s.unit("pad2", 2, wStrings, 15),
              p3 = s.unit("pad3", 2, wStrings, 18, 84);
    const int bass = s.unit("bass", 0, wBass, 25);
    const int harpU = s.unit("harp", 2, wHarp, 15, 80, 70);
    const int bellU = s.unit("bell", 3, wBell, 13, 50, 58);
    const int kickU = s.unit("kick", 0, wKick, 45), snareU = s.unit("snare", 0, wSnare, 58),
              hatU = s.unit("hat", 0, wHat, 49, 76, 72), timp = s.unit("timp", 0, wTimp, 43),
              swellU = s.unit("swell", 2, wSwell, 36);
    // The second value of an entry is the group it works on. No entry names group 0 here, so the
    // drums and bass stay dry.
    t.delays = {{0, 1, 28, 2}, {0, 2, 22, 0.666f}, {0, 3, 35, 1.333f}};
    const std::vector<int> pads = {p1, p2, p3};

    // Intro: the strings open on D, the harp climbs, the timpani and a cymbal lead in.
    s.pad(pads, 0, "D Asus4,A", 62);
    // Eight eighths fill a bar, so the pattern runs once over D and once over A. The digits pick
    // chord tones, and the rising row makes the climb.
    s.arpeggio(harpU, 0, eighth, "D A", "01234567", 50);
    // The note stops 60 clocks short of the two bars (3780 of 3840), so the bass is released
    // before it strikes again at bar 2.
    s.note(bass, 0, 38, 2 * s.bar() - 60);
    // Eight sixteenths fill the second half of bar 1 exactly, so the roll ends right where the
    // theme enters at bar 2.
    s.drums(timp, s.at(1, 2), sixteenth, "oooooooX", 1, 200);
    // The last argument is a length: at(1, 2) is the clock of bar 1, beat 2, which is also one bar
    // and two beats, 2880 clocks. Started at clock 960, the note reaches 3840, the downbeat of bar
    // 2.
    s.note(swellU, s.at(0, 2), 45, s.at(1, 2));

    // A (bars 2-9): the flute alone over strings and a walking bass.
    int at = s.at(2);
    // The std::string is needed because two character pointers can't be added with +.
    s.line(lead, at, eighth, std::string(themeA) + themeAEnd);
    s.pad(pads, at, themeAChords, 62);
    s.bass(bass, at, eighth, themeAChords, "R-5-8-5-", 38);
    s.drums(kickU, at, eighth, "x...x...", 8);
    s.drums(hatU, at, eighth, "xoxoxoxo", 8, 120);
    // Starts four bars into the section and lasts four, so the snare joins only for bars 6 to 9.
    s.drums(snareU, at + s.bar() * 4, eighth, "....x...", 4);

    // B (bars 10-17): the horn answers, the harp breaks the chords.
    at = s.at(10);
    // The horn plays the same line as the flute, 12 semitones lower.
    s.line(horn, at, eighth, themeB, 30, -12);
    s.line(lead, at, eighth, themeB, 40);
    s.pad(pads, at, themeBChords, 60);
    s.arpeggio(harpU, at, eighth, themeBChords, "02132413", 55);
    s.bass(bass, at, eighth, themeBChords, "R--5R-3-", 38);
    s.drums(kickU, at, eighth, "x...x.x.", 8);
    s.drums(hatU, at, eighth, "xoxoxoxo", 8, 120);
    s.drums(snareU, at, eighth, "..x...x.", 8);
    // Half a bar of roll at the end of bar 17 leads into the theme's return at 18.
    s.drums(timp, s.at(17, 2), sixteenth, "ooooooox", 1, 200);

    // A again (bars 18-25), the bells doubling the flute, then a turn back to bar 2.
    at = s.at(18);
    // Uses the ending that climbs back into the theme, since bar 25 is followed by bar 2 when the
    // tune loops.
    s.line(lead, at, eighth, std::string(themeA) + themeAOn);
    s.line(bellU, at, eighth, std::string(themeA) + themeAOn, 30, 12);
    s.pad(pads, at, themeAChordsOn, 62);
    s.arpeggio(harpU, at, sixteenth, themeAChordsOn, "0123432101234321", 62);
    s.bass(bass, at, eighth, themeAChordsOn, "R-5-8-5<", 38);
    s.drums(kickU, at, eighth, "x...x..x", 8);
    s.drums(hatU, at, eighth, "xoxoxoxo", 8, 120);
    s.drums(snareU, at, eighth, "..x...x.", 8);
    // Bar 24, beat 2, plus six beats ends exactly at bar 26. The cymbal therefore rises into the
    // loop point as it rose into bar 2 in the intro, and the seam sounds like a fresh entry.
    s.note(swellU, s.at(24, 2), 45, s.at(1, 2));
    // The repeat skips the two intro bars. The last measure is the first one not played: music
    // fills bars 2 to 25, and 26 is the end. At 96 beats a minute the loop is 24 bars, or 60
    // seconds.
    t.repeatMeasure = 2;
    t.lastMeasure = 26;
    // Taken after the last Score call, so that faults from the whole tune are included.
    g.faults = s.faults;
    return g;
}

// Reuses the theme strings of the title at 80 beats a minute, so editing those strings changes
// both tunes. The sections pass the melody from piano to flute and then to both. Its 28 bars last
// 84 seconds, and the loop goes back to the very start, so the soft intro is heard again.
GameTune ending() {
    GameTune g{};
    Tune& t = g.tune;
    t.name = "ending";
    t.comment = "The lights return: the theme again, slower and warm.";
    t.tempo = 80;
    Score s(t);
    const int wPiano = s.woice(piano()), wStrings = s.woice(strings()), wFlute = s.woice(flute()),
              wHarp = s.woice(harp()), wBell = s.woice(bell()), wBass = s.woice(roundBass()),
              wWarm = s.woice(warmPad()), wTimp = s.woice(timpani()), wSwell = s.woice(swell()),
              wKick = s.woice(kick()), wHat = s.woice(shaker());
    const int pianoU = s.unit("piano", 1, wPiano, 34, 56);
    const int pianoL = s.unit("pianoL", 1, wPiano, 16, 72);
    const int fluteU = s.unit("flute", 1, wFlute, 21, 70);
    const int p1 = s.unit("pad1", 2, wStrings, 15, 40), p2 = s.unit("pad2", 2, wStrings, 12),
              p3 = s.unit("pad3", 2, wStrings, 15, 88);
    // Two units, so the warm chords are thinner than the three-unit strings. They carry the intro,
    // the first section and the coda, and are silent in bars 10 to 25 while the strings play.
    const int w1 = s.unit("warm1", 2, wWarm, 12, 50), w2 = s.unit("warm2", 2, wWarm, 12, 78);
    const int harpU = s.unit("harp", 2, wHarp, 13, 84, 70);
    const int bellU = s.unit("bell", 3, wBell, 17, 44, 58);
    const int bass = s.unit("bass", 0, wBass, 21);
    const int timp = s.unit("timp", 0, wTimp, 36), swellU = s.unit("swell", 2, wSwell, 32);
    // wHat holds the shaker woice in this tune, where the title and map tunes keep a hat under
    // that name.
    const int kickU = s.unit("kick", 0, wKick, 37), shakerU = s.unit("shaker", 0, wHat, 91, 80, 70);
    t.delays = {{0, 1, 26, 1.333f}, {0, 2, 24, 0.666f}, {0, 3, 40, 1}};
    const std::vector<int> pads = {p1, p2, p3};

    // Intro (bars 0-1): warm chords, bells.
    s.pad({w1, w2}, 0, "D Gmaj7/D", 57);
    s.line(bellU, 0, quarter, "A5 - F#5 - | D5 - E5 - |");
    s.note(bass, 0, 38, 2 * s.bar() - 60);

    // A (bars 2-9): the piano sings the theme over warm chords.
    int at = s.at(2);
    s.line(pianoU, at, eighth, std::string(themeA) + themeAEnd, 0);
    s.pad({w1, w2}, at, themeAChords, 55);
    s.arpeggio(pianoL, at, eighth, themeAChords, "0-2-1-2-", 50);
    s.bass(bass, at, eighth, themeAChords, "R-------", 38);

    // B (bars 10-17): the flute takes it, the harp and strings come in.
    at = s.at(10);
    s.line(fluteU, at, eighth, themeB);
    s.pad(pads, at, themeBChords, 62);
    s.arpeggio(harpU, at, eighth, themeBChords, "01234321", 50);
    s.bass(bass, at, eighth, themeBChords, "R---5---", 38);
    s.drums(shakerU, at, eighth, "xoooxooo", 8, 120);
    s.drums(timp, s.at(17, 2), sixteenth, "oooooooX", 1, 200);
    // Six beats from bar 16, beat 2, which brings the peak to the downbeat of bar 18 together with
    // the timpani roll.
    s.note(swellU, s.at(16, 2), 45, s.at(1, 2));

    // A in full (bars 18-25): piano, flute an octave up, bells, strings and a gentle beat.
    at = s.at(18);
    s.line(pianoU, at, eighth, std::string(themeA) + themeAEnd, 0);
    s.line(fluteU, at, eighth, std::string(themeA) + themeAEnd, 30, 12);
    // The bells have a sparser line of their own in quarters, four steps a bar and eight bars in
    // all, so they mark the theme without doubling its moving notes.
    s.line(bellU, at, quarter, "F#5 - D5 - | E5 - - - | F#5 - D5 - | B4 - - - | A5 - F#5 - | G5 - B5 - | "
                               "G5 - A5 - | F#5 - - - |");
    s.pad(pads, at, themeAChords, 62);
    s.arpeggio(harpU, at, sixteenth, themeAChords, "0123432101234321", 55);
    s.bass(bass, at, eighth, themeAChords, "R-5-8-5-", 38);
    s.drums(kickU, at, eighth, "x...x...", 8);
    s.drums(shakerU, at, eighth, "xoxoxoxo", 8, 120);

    // Coda (bars 26-27): the last chord held, a bell, and back to the start.
    at = s.at(26);
    // The strings and the warm pads take separate chord text here, but both change to D at bar 27,
    // when the piano, bell and timpani also arrive.
    s.pad(pads, at, "Gmaj7/D D", 62);
    s.pad({w1, w2}, at, "G D", 55);
    s.line(pianoU, at, quarter, "B4 - A4 - | D5 - - . |", 0);
    s.line(bellU, at + s.bar(), quarter, "A5 - D6 - |");
    s.note(bass, at, 38, 2 * s.bar() - 120);
    s.drums(timp, at + s.bar(), quarter, "x...", 1, 400);
    t.repeatMeasure = 0;
    t.lastMeasure = 28;
    g.faults = s.faults;
    return g;
}

// ---- the world map: a travelling tune (G major) ----

GameTune map() {
    // Three sections of eight bars, A B A, built by one loop over the section number. At 126 beats
    // a minute the 24 bars last about 46 seconds.
    GameTune g{};
    Tune& t = g.tune;
    t.name = "map";
    t.comment = "Across Sola Island.";
    t.tempo = 126;
    Score s(t);
    const int wOcarina = s.woice(ocarina()), wFlute = s.woice(flute()), wGuitar = s.woice(guitar()),
              wBass = s.woice(pluckBass()), wStrings = s.woice(strings()), wKick = s.woice(kick()),
              wSnare = s.woice(snare()), wHat = s.woice(hat()), wTom = s.woice(tom()), wBrass = s.woice(brass());
    const int lead = s.unit("lead", 1, wOcarina, 22);
    const int second = s.unit("second", 1, wFlute, 24, 80);
    const int horn = s.unit("horn", 1, wBrass, 28, 48);
    const int gtr = s.unit("guitar", 2, wGuitar, 28, 40, 58);
    const int bass = s.unit("bass", 0, wBass, 28);
    const int p1 = s.unit("pad1", 2, wStrings, 18, 44), p2 = s.unit("pad2", 2, wStrings, 16),
              p3 = s.unit("pad3", 2, wStrings, 18, 84);
    const int kickU = s.unit("kick", 0, wKick, 42), snareU = s.unit("snare", 0, wSnare, 64),
              hatU = s.unit("hat", 0, wHat, 56, 84, 74), tomU = s.unit("tom", 0, wTom, 36, 50);
    t.delays = {{0, 1, 24, 1.333f}, {0, 2, 18, 2}};
    const std::vector<int> pads = {p1, p2, p3};

    const char* aChords = "G D/F# Em C G C Am,D G";
    const char* aMelody =
        "D5 - G5 - A5 - B5 - | A5 - - F#5 D5 - - - | E5 - G5 - B5 - A5 G5 | A5 - - - G5 - E5 - |"
        "D5 - G5 - A5 - B5 - | C6 - B5 - A5 - G5 - | A5 - C6 - B5 - A5 - | G5 - - - - - . . |";
    const char* bChords = "Em Bm C G Am Em F D";
    const char* bMelody =
        "B4 - E5 - - - G5 - | F#5 - - - D5 - B4 - | C5 - E5 - G5 - C6 - | B5 - - - G5 - D5 - |"
        "E5 - A5 - - - C6 - | B5 - - - G5 - E5 - | F5 - A5 - C6 - A5 - | F#5 - - - A5 - C6 - |";
    // Dots leave silence between the strokes, where the dashes in other patterns let a note ring.
    // The same holds for the bass pattern below, which makes it bounce.
    const char* strum = "0.12.12.";
    const char* drive = "R.5.8.5.";

    for (int part = 0; part < 3; ++part) {
        // The sections start at bars 0, 8 and 16. The melody, chord and drum texts below each fill
        // exactly eight bars; a longer one would run into the next section.
        const int at = s.at(part * 8);
        const bool b = part == 1;
        const char* chords = b ? bChords : aChords;
        s.line(lead, at, eighth, b ? bMelody : aMelody);
        // When the A section returns, the flute doubles the ocarina an octave lower, so the repeat
        // isn't a plain copy.
        if (part == 2) s.line(second, at, eighth, aMelody, 30, -12);
        if (b) s.line(horn, at, quarter, "E4 - - - | D4 - - - | E4 - - - | D4 - - - | E4 - - - | E4 - - - | "
                                         "F4 - - - | F#4 - - - |");
        s.arpeggio(gtr, at, eighth, chords, strum, 55);
        s.bass(bass, at, eighth, chords, drive, 40);
        s.pad(pads, at, chords, 60);
        s.drums(kickU, at, eighth, "x...x...", 8);
        // Sixteen steps make a bar: strong hits on steps 4 and 12 (the second and fourth beats)
        // and two soft ones on 14 and 15 that lead into the next bar.
        s.drums(snareU, at, sixteenth, "....x.......x.oo", 8);
        s.drums(hatU, at, eighth, "xoxoxoxo", 8, 120);
        // Begins seven and a half bars into the section and lasts eight sixteenths, half a bar, so
        // the fill ends on the section's boundary. In the third section that boundary is the loop
        // point.
        s.drums(tomU, at + s.bar() * 7 + s.bar() / 2, sixteenth, "x.x.xxxx", 1, 240);
    }
    t.repeatMeasure = 0;
    t.lastMeasure = 24;
    g.faults = s.faults;
    return g;
}

// ---- Sola Harbour: light and breezy, in six-eight (F major) ----

GameTune harbour() {
    GameTune g{};
    Tune& t = g.tune;
    t.name = "harbour";
    t.comment = "Sola Harbour: gulls, rope and sunlight.";
    t.tempo = 200; // eighths a minute
    // Six beats a bar at 480 clocks each, so a bar is 2880 clocks. The tempo counts those beats,
    // which puts 24 bars at 144 beats, or about 43 seconds.
    Score s(t, 6, 480);
    // The file's own `eighth` is 240 and would run the parts at double speed in this tune, so its
    // patterns must use `e` and `sx`.
    const int e = 480, sx = 240; // an eighth is a beat here
    const int wAcc = s.woice(accordion()), wFlute = s.woice(flute()), wGuitar = s.woice(guitar()),
              wBass = s.woice(pluckBass()), wShaker = s.woice(shaker()), wBlock = s.woice(woodblock()),
              wKick = s.woice(kick()), wWarm = s.woice(warmPad());
    const int lead = s.unit("lead", 1, wAcc, 38);
    const int fl = s.unit("flute", 1, wFlute, 25, 84);
    const int gtr = s.unit("guitar", 2, wGuitar, 23, 44, 58);
    const int bass = s.unit("bass", 0, wBass, 39);
    const int w1 = s.unit("warm1", 2, wWarm, 15, 50), w2 = s.unit("warm2", 2, wWarm, 16, 80);
    const int shakerU = s.unit("shaker", 0, wShaker, 119, 86, 74), blockU = s.unit("block", 0, wBlock, 33, 40),
              kickU = s.unit("kick", 0, wKick, 32);
    t.delays = {{0, 1, 22, 0.5f}, {0, 2, 16, 1}};

    const char* aChords = "F C/E Dm Bb F Gm C7 F";
    const char* aMelody = "C5 - A4 F4 - A4 | G4 - - C5 - - | D5 - C5 A4 - D5 | D5 - - Bb4 - - |"
                          "C5 - A4 F4 - A4 | Bb4 - G4 D5 - Bb4 | C5 - D5 E5 - G5 | F5 - - - - . |";
    const char* bChords = "Bb C Am Dm Gm C F C7";
    const char* bMelody = "F5 - D5 Bb4 - D5 | E5 - C5 G4 - C5 | E5 - - C5 D5 E5 | F5 - - D5 - - |"
                          "G5 - F5 D5 - Bb4 | C5 - D5 E5 - C5 | A4 - C5 F5 - A5 | G5 - - E5 - - |";
    for (int part = 0; part < 3; ++part) {
        const int at = s.at(part * 8);
        const bool b = part == 1;
        const char* chords = b ? bChords : aChords;
        s.line(lead, at, e, b ? bMelody : aMelody, 40);
        if (b)
            s.line(fl, at, e, "A5 - - - - - | G5 - - - - - | E5 - - - - - | A5 - - - - - |"
                              "Bb5 - - - - - | G5 - - - - - | C6 - - - - - | Bb5 - - - - - |");
        // The flute has the long notes in the middle section and doubles the tune an octave up in
        // the last. The two never fall in the same section, so one unit is enough.
        if (part == 2) s.line(fl, at, e, aMelody, 40, 12);
        s.arpeggio(gtr, at, e, chords, "021202", 55);
        s.bass(bass, at, e, chords, "R--5--", 41);
        s.pad({w1, w2}, at, chords, 60);
        // Twelve steps of 240 clocks make the 2880 of a six-eight bar; the other patterns reach it
        // with six steps of 480.
        s.drums(shakerU, at, sx, "x.o.o.x.o.o.", 8, 120);
        s.drums(blockU, at, e, "...x.o", 8, 120);
        s.drums(kickU, at, e, "x.....", 8);
    }
    t.repeatMeasure = 0;
    t.lastMeasure = 24;
    g.faults = s.faults;
    return g;
}

// ---- Whisper Grove: bright and bouncy (C major) ----

GameTune grove() {
    // The middle section changes chords, melody and the whistle's part, while the rhythm patterns
    // stay the same through all three. At 144 beats a minute the loop lasts 40 seconds.
    GameTune g{};
    Tune& t = g.tune;
    t.name = "grove";
    t.comment = "Whisper Grove: leaves, springs and beetles.";
    t.tempo = 144;
    Score s(t);
    const int wMarimba = s.woice(marimba()), wOcarina = s.woice(ocarina()), wBass = s.woice(pluckBass()),
              wGuitar = s.woice(guitar()), wKick = s.woice(kick()), wClap = s.woice(clap()),
              wShaker = s.woice(shaker()), wBlock = s.woice(woodblock()), wWarm = s.woice(warmPad());
    const int lead = s.unit("marimba", 1, wMarimba, 42);
    const int whistle = s.unit("whistle", 1, wOcarina, 14, 76);
    const int low = s.unit("marimbaL", 2, wMarimba, 25, 44);
    const int pizz = s.unit("pizz", 2, wGuitar, 26, 84, 70);
    const int bass = s.unit("bass", 0, wBass, 22);
    const int w1 = s.unit("warm1", 2, wWarm, 14, 48), w2 = s.unit("warm2", 2, wWarm, 14, 80);
    const int kickU = s.unit("kick", 0, wKick, 33), clapU = s.unit("clap", 0, wClap, 72, 70),
              shakerU = s.unit("shaker", 0, wShaker, 99, 84, 74), blockU = s.unit("block", 0, wBlock, 33, 40);
    t.delays = {{0, 1, 26, 1.333f}, {0, 2, 16, 2}};

    const char* aChords = "C Am F G C Am Dm,G C";
    const char* aMelody =
        "E5 . G5 . C6 . G5 E5 | A5 - . A5 G5 . E5 . | F5 . A5 . C6 . A5 F5 | G5 - - . D5 . . . |"
        "E5 . G5 . C6 . D6 E6 | C6 - . A5 B5 . C6 . | D6 . C6 A5 B5 . G5 . | C6 - - . . . G5 . |";
    const char* bChords = "F G Em Am F G Am,Em F,G";
    const char* bMelody =
        "A5 . F5 . A5 . C6 . | B5 . G5 . B5 . D6 . | E6 - . D6 B5 . G5 . | A5 - - . E5 . . . |"
        "F5 . A5 C6 F6 . E6 D6 | D6 . B5 G5 D6 . C6 B5 | C6 . A5 . B5 . G5 . | A5 . F5 . G5 . B5 . |";
    for (int part = 0; part < 3; ++part) {
        const int at = s.at(part * 8);
        const bool b = part == 1;
        const char* chords = b ? bChords : aChords;
        s.line(lead, at, eighth, b ? bMelody : aMelody, 60);
        // The whistle joins the marimba at the same pitch here; in the middle section it has slow
        // notes of its own instead.
        if (part == 2) s.line(whistle, at, eighth, aMelody, 60);
        if (b)
            s.line(whistle, at, quarter, "C5 - - - | D5 - - - | E5 - - - | C5 - - - | A4 - C5 - | B4 - D5 - | "
                                         "E5 - - - | C5 - D5 - |");
        s.arpeggio(low, at, eighth, chords, "0.2.1.2.", 55, 60);
        // Plays on the odd eighths, just where the marimba pattern above is silent, so the two
        // interlock into a steady run. Shifting either pattern by one step would make them
        // collide.
        s.arpeggio(pizz, at, eighth, chords, ".0.1.2.1", 64, 120);
        s.bass(bass, at, eighth, chords, "R.8.5.8.", 36, 60);
        s.pad({w1, w2}, at, chords, 62);
        s.drums(kickU, at, eighth, "x..x.x..", 8);
        s.drums(clapU, at, eighth, "..x...x.", 8);
        s.drums(shakerU, at, sixteenth, "xoooxooo", 8, 120);
        s.drums(blockU, at, sixteenth, "..........x..x..", 8, 120);
    }
    t.repeatMeasure = 0;
    t.lastMeasure = 24;
    g.faults = s.faults;
    return g;
}

// ---- Tide Caves: echoing and mysterious (D minor) ----

GameTune caves() {
    // One pass of 16 bars with no repeated section. The glass leads throughout, a choir joins for
    // the second half, and the loose drips are placed from a table. At 72 beats a minute it lasts
    // about 53 seconds.
    GameTune g{};
    Tune& t = g.tune;
    t.name = "caves";
    t.comment = "Tide Caves: water in the dark.";
    t.tempo = 72;
    Score s(t);
    const int wGlass = s.woice(glass()), wWarm = s.woice(warmPad()), wHarp = s.woice(harp()),
              wBass = s.woice(roundBass()), wDrip = s.woice(drip()), wWind = s.woice(wind()), wTom = s.woice(tom()),
              wChoir = s.woice(choir());
    const int lead = s.unit("glass", 3, wGlass, 32, 56);
    const int harpU = s.unit("harp", 2, wHarp, 21, 80, 72);
    const int p1 = s.unit("pad1", 2, wWarm, 17, 40), p2 = s.unit("pad2", 2, wWarm, 19, 88),
              p3 = s.unit("pad3", 2, wWarm, 16);
    const int voice = s.unit("voice", 2, wChoir, 20, 64);
    const int bass = s.unit("bass", 0, wBass, 29);
    const int dripU = s.unit("drip", 3, wDrip, 72, 90), drip2 = s.unit("drip2", 3, wDrip, 77, 36);
    const int windU = s.unit("wind", 2, wWind, 49);
    const int tomU = s.unit("tom", 0, wTom, 68);
    // Long echoes: the bells' a dotted quarter with strong feedback, the chords' a bar.
    t.delays = {{0, 3, 46, 0.666f}, {0, 2, 32, 0.5f}, {0, 0, 20, 1}};
    const std::vector<int> pads = {p1, p2, p3};

    const char* chords = "Dm Dm Bbmaj7 Bbmaj7 Gm6 Gm6 A7sus4 A Dm C Bb A Gm Dm Eb A";
    s.line(lead, 0, eighth,
           "D5 - - - A5 - - - | G5 - F5 - E5 - - - | F5 - - - D5 - - - | A4 - - - - - . . |"
           "G4 - Bb4 - D5 - E5 - | F5 - - - E5 - D5 - | E5 - - - D5 - - - | C#5 - - - - - . . |"
           "A5 - - - G5 - F5 - | E5 - - - G5 - - - | F5 - - - D5 - Bb4 - | C#5 - - - E5 - - - |"
           "D5 - - - Bb4 - G4 - | A4 - - - F4 - - - | G4 - Bb4 - Eb5 - D5 - | C#5 - - - - - . . |",
           20);
    s.pad(pads, 0, chords, 55, 120);
    s.arpeggio(harpU, 0, eighth, chords, "0.2.4.3.", 50, 40);
    s.bass(bass, 0, eighth, chords, "R-------", 26, 120);
    // Enters at bar 8 with eight bars of text, one long note to a bar, and so ends with the tune
    // at bar 16.
    s.line(voice, s.at(8), quarter,
           "A4 - - - | G4 - - - | F4 - - - | E4 - - - | D4 - - - | F4 - - - | G4 - - - | E4 - - - |");
    // Drips at odd places, at two pitches.
    const int drips[][2] = {{1, 5}, {2, 3}, {3, 11}, {5, 1}, {6, 9}, {7, 14}, {9, 6}, {10, 13}, {11, 2},
                            {13, 7}, {14, 12}, {15, 4}};
    for (auto [barAt, sixteenthAt] : drips) {
        // For {3, 11} this is 3 * 1920 + 11 * 120 = 7080.
        const int clock = s.at(barAt) + sixteenthAt * sixteenth;
        // Odd bars go to one unit and even bars to the other, which are panned to opposite sides.
        // Bars divisible by three take the higher key: bar 3 plays 49 on dripU, bar 10 plays 45 on
        // drip2.
        s.note(barAt % 2 ? dripU : drip2, clock, barAt % 3 ? 45 : 49, 600);
    }
    // Starts one beat into bars 0, 4, 8 and 12 and lasts three bars, which leaves a bar without
    // wind before the next gust.
    for (int b = 0; b < 16; b += 4) s.note(windU, s.at(b, 1), 45, 3 * s.bar());
    // The fourth bar of each group of four adds two soft strokes on its last two beats, which lead
    // into the next group.
    for (int b = 0; b < 16; ++b) s.drums(tomU, s.at(b), quarter, b % 4 == 3 ? "x.oo" : "x...", 1, 400);
    t.repeatMeasure = 0;
    t.lastMeasure = 16;
    g.faults = s.faults;
    return g;
}

// ---- Clockwork Ruins: mechanical and driving (E minor) ----

GameTune ruins() {
    // Two bars of intro, an A B A form, then a four-bar break before the loop. At 150 beats a
    // minute the repeated 28 bars last about 45 seconds.
    GameTune g{};
    Tune& t = g.tune;
    t.name = "ruins";
    t.comment = "Clockwork Ruins: gears that never stopped.";
    t.tempo = 150;
    Score s(t);
    const int wSaw = s.woice(sawLead()), wPulse = s.woice(pulse()), wBass = s.woice(pluckBass()),
              wStrings = s.woice(strings()), wKick = s.woice(kick()), wSnare = s.woice(snare()),
              wTick = s.woice(tick()), wClank = s.woice(clank()), wOpen = s.woice(openHat()), wTom = s.woice(tom()),
              wBrass = s.woice(brass());
    const int lead = s.unit("lead", 1, wSaw, 48);
    const int leadL = s.unit("leadL", 1, wBrass, 24, 52);
    const int arp = s.unit("gears", 2, wPulse, 16, 80, 70);
    // The bass has group 4 to itself because the overdrive below works on a whole group; in group
    // 0 it would distort the drums too.
    const int bass = s.unit("bass", 4, wBass, 10);
    const int p1 = s.unit("pad1", 2, wStrings, 16, 44), p2 = s.unit("pad2", 2, wStrings, 16),
              p3 = s.unit("pad3", 2, wStrings, 17, 84);
    const int kickU = s.unit("kick", 0, wKick, 33), snareU = s.unit("snare", 0, wSnare, 48),
              tickU = s.unit("tick", 0, wTick, 60, 88, 76), clankU = s.unit("clank", 0, wClank, 47, 40),
              openU = s.unit("open", 0, wOpen, 37, 80), tomU = s.unit("tom", 0, wTom, 30, 56);
    t.delays = {{0, 1, 22, 1.333f}, {0, 2, 20, 2}};
    t.overDrives = {{4, 80, 2.4f}}; // the bass growls
    const std::vector<int> pads = {p1, p2, p3};

    const char* aChords = "Em Em C D Em Em C,D B7";
    const char* aMelody =
        "E5 - - B4 E5 - G5 - | F#5 - E5 - D5 - B4 - | C5 - - G4 C5 - E5 - | D5 - - - F#5 - A5 - |"
        "B5 - - A5 G5 - E5 - | F#5 - G5 - A5 - B5 - | C6 - B5 - A5 - F#5 - | D#5 - - - B4 - - - |";
    const char* bChords = "Am Em C B7 Am Em C B7";
    const char* bMelody =
        "A4 - C5 - E5 - A5 - | G5 - - - E5 - - - | E5 - G5 - C6 - B5 - | A5 - - - F#5 - D#5 - |"
        "C6 - B5 - A5 - E5 - | G5 - F#5 - E5 - B4 - | C5 - E5 - G5 - B5 - | B5 - A5 - F#5 - D#5 - |";
    const char* breakChords = "Em Em C B7";

    // Intro (bars 0-1): the gears start.
    s.arpeggio(arp, 0, sixteenth, "Em Em", "0120312031203120", 52);
    s.drums(tickU, 0, sixteenth, "xoxoxoxoxoxoxoxo", 2, 120);
    // Two eighths from the last beat of bar 1, with the hit on the second: clock 1920 + 1440 + 240
    // = 3600, just ahead of the groove at 3840.
    s.drums(clankU, s.at(1, 3), eighth, ".x", 1, 240);
    // The machine pattern shared by the three sections and the break. The drums run for `bars`,
    // but the gears and bass get no count and depend on the chord text, so `chords` has to hold as
    // many bars as `bars` says, with "C,D" counting as one.
    auto groove = [&](int at, int bars, const char* chords) {
        s.arpeggio(arp, at, sixteenth, chords, "0120312031203120", 52);
        s.bass(bass, at, eighth, chords, "RR8RR58R", 28, 40);
        s.drums(kickU, at, sixteenth, "x...x...x...x.x.", bars);
        s.drums(snareU, at, sixteenth, "....x.......x...", bars);
        s.drums(tickU, at, sixteenth, "xoxoxoxoxoxoxoxo", bars, 120);
        s.drums(clankU, at, eighth, "...x...x", bars, 240);
        s.drums(openU, at, eighth, ".x.x.x.x", bars, 240);
    };
    // A, B, A again (bars 2-25).
    for (int part = 0; part < 3; ++part) {
        const int at = s.at(2 + part * 8);
        const bool b = part == 1;
        const char* chords = b ? bChords : aChords;
        s.line(lead, at, eighth, b ? bMelody : aMelody, 40);
        // The brass doubles the lead an octave below in the last section, and holds long low notes
        // in the middle one.
        if (part == 2) s.line(leadL, at, eighth, aMelody, 40, -12);
        if (b) s.line(leadL, at, quarter, "C4 - - - | B3 - - - | C4 - - - | D#4 - - - | E4 - - - | B3 - - - | "
                                          "E4 - - - | D#4 - - - |");
        groove(at, 8, chords);
        s.pad(pads, at, chords, 59);
    }
    // The break (bars 26-29): no tune, only the machine, toms into the top.
    const int at = s.at(26);
    groove(at, 4, breakChords);
    s.pad(pads, at, breakChords, 59);
    // Fills the last half of bar 29 and ends at bar 30, where the player jumps back to bar 2.
    s.drums(tomU, s.at(29, 2), sixteenth, "xxx.x.xx", 1, 240);
    t.repeatMeasure = 2;
    t.lastMeasure = 30;
    g.faults = s.faults;
    return g;
}

// ---- the Shrine of Dawn: calm and solemn (E flat major) ----

GameTune shrine() {
    // One pass of 16 bars with no drums; the choir and a second gong stroke mark the halfway
    // point. At 66 beats a minute it lasts about 58 seconds.
    GameTune g{};
    Tune& t = g.tune;
    t.name = "shrine";
    t.comment = "The Shrine of Dawn.";
    t.tempo = 66;
    Score s(t);
    const int wOrgan = s.woice(organ()), wChoir = s.woice(choir()), wFlute = s.woice(flute()),
              wHarp = s.woice(harp()), wGong = s.woice(gong()), wBass = s.woice(roundBass()),
              wBell = s.woice(bell());
    const int lead = s.unit("flute", 1, wFlute, 33);
    const int o1 = s.unit("organ1", 2, wOrgan, 15, 44), o2 = s.unit("organ2", 2, wOrgan, 13),
              o3 = s.unit("organ3", 2, wOrgan, 16, 84);
    const int c1 = s.unit("choir1", 2, wChoir, 16, 48), c2 = s.unit("choir2", 2, wChoir, 16, 80);
    const int harpU = s.unit("harp", 2, wHarp, 18, 82, 70);
    const int bass = s.unit("bass", 0, wBass, 29);
    const int gongU = s.unit("gong", 3, wGong, 36), bellU = s.unit("bell", 3, wBell, 35, 40);
    t.delays = {{0, 1, 30, 1}, {0, 2, 30, 0.5f}, {0, 3, 36, 0.666f}};

    const char* chords = "Eb Bb/D Cm Ab Eb/G Ab Bb Eb Cm Gm Ab Eb Fm Bb Ab,Bb Eb";
    s.line(lead, 0, eighth,
           "G5 - - - - - Bb5 - | F5 - - - D5 - - - | Eb5 - - - G5 - F5 - | C5 - - - - - . . |"
           "Bb4 - - - Eb5 - G5 - | Ab5 - - - G5 - F5 - | F5 - - - Ab5 - G5 F5 | Eb5 - - - - - . . |"
           "G5 - - - C6 - - - | Bb5 - - - G5 - D5 - | Eb5 - - - C5 - Eb5 - | G5 - - - - - . . |"
           "Ab5 - - - F5 - C5 - | D5 - - - F5 - Bb5 - | C6 - Bb5 - Ab5 - F5 - | Eb5 - - - - - . . |",
           20);
    s.pad({o1, o2, o3}, 0, chords, 58, 60);
    // This text repeats the second half of `chords`, bars 8 to 15, for the choir that enters
    // there. A chord changed in one has to be changed in the other, or the choir clashes with the
    // organ.
    s.pad({c1, c2}, s.at(8), "Cm Gm Ab Eb Fm Bb Ab,Bb Eb", 66, 90);
    s.arpeggio(harpU, 0, eighth, chords, "01234321", 51, 30);
    s.bass(bass, 0, quarter, chords, "R-5-", 31, 60);
    s.note(gongU, 0, 39, s.bar() * 2);
    s.note(gongU, s.at(8), 39, s.bar() * 2);
    // Four bars of text, of which the first and last carry a note, so the bell sounds in bars 4
    // and 7. The next call does the same for bars 12 and 15.
    s.line(bellU, s.at(4), quarter, "Eb6 - - - | . . . . | . . . . | Bb5 - - - |");
    s.line(bellU, s.at(12), quarter, "G5 - - - | . . . . | . . . . | Eb5 - - - |");
    t.repeatMeasure = 0;
    t.lastMeasure = 16;
    g.faults = s.faults;
    return g;
}

} // namespace

// Builds the tunes anew on each call, instruments included, so a caller that needs them often
// should keep the result. The order of the list differs from the order of the functions above: the
// ending comes last here.
std::vector<GameTune> gameTunes() {
    return {title(), map(), harbour(), grove(), caves(), ruins(), shrine(), ending()};
}

} // namespace zmw
