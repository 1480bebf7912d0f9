// The demo tune: a looping piece in A minor for lead, three-voice pad, Ogg bass, PCM kick and noise
// snare and hats, with a delay on the lead and an overdrive on the bass.

#include "music/write/demo.h"

#include "music/write/compose.h"

#include <cmath>
#include <utility>

namespace zmw {

namespace {
// Clock counts: a beat is 480 clocks, so a bar of four beats is 1920 and an eighth is half a beat.
constexpr int bar = 1920, eighth = 240;

// MIDI note to key; the instruments sound A2 (110.25 Hz) at key 0x6000.
int key(int midi) {
    // A semitone is 256 key steps. MIDI 57, an octave above A2, gives 0x6000 + 12 * 256 = 0x6C00.
    return 0x6000 + (midi - 45) * 256;
}

// Appends the units' events to a tune.
struct DemoScore {
    // Held by reference: events go straight into the caller's tune, which must outlive this
    // object.
    Tune& t;
    void ev(int clock, int unit, int kind, int value) { t.events.push_back({clock, unit, kind, value}); }
    void play(int unit, int clock, int midi, int length) {
        ev(clock, unit, evKey, key(midi));
        ev(clock, unit, evNote, length);
    }
    // Each unit's woice and volume, and velocity 120, at the start.
    void start(const int* woiceOf, const int* volumes, int units) {
        // Both arrays are indexed by unit number and need at least `units` entries. Everything is
        // set at clock 0, before the repeat point, so it holds again after a loop.
        for (int u = 0; u < units; ++u) {
            ev(0, u, evWoice, woiceOf[u]);
            ev(0, u, evVolume, volumes[u]);
            ev(0, u, evVelocity, 120);
        }
    }
};

// A voice woice of one unit: harmonics (number, amplitude) under an envelope.
Woice voiceWoice(const char* name, int volume, std::vector<std::pair<int, int>> harmonics,
                 VoiceEnvelope envelope) {
    // The int volume as second argument keeps this overload apart from the one in compose.h, which
    // takes the harmonics there.
    Woice w;
    w.kind = WoiceKind::voice;
    w.name = name;
    VoiceUnit u;
    u.volume = volume;
    u.voiceFlags = 3;
    u.wave = VoiceWave{1, 0, std::move(harmonics)};
    u.envelope = std::move(envelope);
    w.voice.units = {u};
    return w;
}

Woice leadWoice() {
    return voiceWoice("lead", 96, {{1, 128}, {2, 60}, {3, 40}, {4, 20}, {5, 12}, {6, 6}},
                      VoiceEnvelope{100, {{1, 128}, {25, 70}}, {12, 0}});
}

Woice padWoice() {
    Woice w;
    w.kind = WoiceKind::voice;
    w.name = "pad";
    // Two oscillators, tuned 0.4 percent below and above the note and panned 24 either side of 64.
    // Their slow beating against each other widens the sound.
    for (int i = 0; i < 2; ++i) {
        VoiceUnit u;
        u.volume = 40;
        u.pan = i ? 88 : 40;
        u.tuning = i ? 1.004f : 0.996f;
        u.voiceFlags = 3;
        u.wave = VoiceWave{1, 0, {{1, 128}, {2, 50}, {3, 30}, {5, 10}}};
        u.envelope = VoiceEnvelope{100, {{40, 110}, {60, 90}}, {80, 0}};
        w.voice.units.push_back(u);
    }
    return w;
}

Woice bassWoice() {
    // One second of a decaying saw at 110.25 Hz, encoded as Ogg Vorbis.
    const int rate = 44100, frames = rate;
    std::vector<int16_t> s(frames);
    for (int i = 0; i < frames; ++i) {
        // A period is a whole 400 samples, and 44100 / 400 = 110.25 Hz, the pitch expected at key
        // 0x6000. The sine below has the same period, so another length must be changed in both
        // lines and would put the bass out of tune.
        const double phase = (i % 400) / 400.0;
        const double saw = 2 * phase - 1;
        const double sub = std::sin(6.283185307 * i / 400);
        // The mix stays within 1.1, so the peak is under 16500 and fits 16 bits without clamping.
        // After the full second the decay leaves about 8 percent.
        s[i] = static_cast<int16_t>((0.6 * saw + 0.5 * sub) * 15000 * std::exp(-2.5 * i / rate));
    }
    Woice w;
    w.kind = WoiceKind::ogg;
    w.name = "bass";
    w.voiceFlags = 2;
    w.data = encodeOgg(s, 1, rate, 0.5f);
    w.oggChannels = 1;
    w.oggRate = rate;
    w.oggSamples = frames;
    return w;
}

Woice kickWoice() {
    const int rate = 44100, frames = rate / 4;
    std::vector<int16_t> s(frames);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The pitch falls from 155 Hz towards 45 Hz; after 0.04 seconds it is about 85 Hz.
        const double hz = 45 + 110 * std::exp(-t * 25);
        // The phase is summed sample by sample because the frequency keeps changing; computing it
        // as frequency times time would bend the sweep.
        phase += 6.283185307 * hz / rate;
        s[i] = static_cast<int16_t>(std::sin(phase) * 26000 * std::exp(-t * 9));
    }
    Woice w = Woice{};
    w.kind = WoiceKind::pcm;
    w.name = "kick";
    w.voiceFlags = 2;
    w.data = pcm16(s);
    return w;
}

Woice snareWoice() {
    return noiseWoice(
        "snare", 9000,
        {NoiseUnit{{{0, 90}, {140, 0}}, {}, NoiseWave{8, false, 9000, 90, 0}, {}, {}},
         NoiseUnit{
             {{0, 80}, {50, 0}}, {}, NoiseWave{1, false, 190, 100, 0}, NoiseWave{1, false, 20, 30, 0}, {}}});
}

Woice hatWoice() {
    return noiseWoice("hat", 3500,
                      {NoiseUnit{{{0, 60}, {60, 0}},
                                 -30,
                                 NoiseWave{8, false, 30000, 70, 0},
                                 {},
                                 NoiseWave{3, false, 3000, 100, 0}}});
}
} // namespace

// Bar 0 is an intro played once and bars 1 to 8 are the loop. At 120 beats a minute a bar lasts 2
// seconds, so the loop takes 16.
Tune demoTune() {
    Tune t;
    t.tempo = 120;
    t.name = "demo";
    t.comment = "A little loop for the music library.";
    t.repeatMeasure = 1;
    t.lastMeasure = 9;
    // These names are indices into `t.units`, and also into `woiceOf` and `volumes` below, so all
    // four must keep the same order.
    enum { lead, pad1, pad2, pad3, bass, kick, snare, hat };
    t.units = {{"lead", 1}, {"pad1", 3}, {"pad2", 3},  {"pad3", 3},
               {"bass", 2}, {"kick", 0}, {"snare", 0}, {"hat", 0}};
    t.woices = {leadWoice(), padWoice(), bassWoice(), kickWoice(), snareWoice(), hatWoice()};
    // The second number is the group: 1 holds the lead alone. The overdrive's group 2 likewise
    // holds only the bass.
    t.delays = {{0, 1, 35, 2}}; // an eighth-note echo on the lead
    t.overDrives = {{2, 75, 1.2f}};
    // Indices into `t.woices` by unit; the three pad units share woice 1, each playing one note of
    // the chord.
    const int woiceOf[] = {0, 1, 1, 1, 2, 3, 4, 5};
    const int volumes[] = {64, 40, 40, 40, 64, 64, 60, 36};
    DemoScore score{t};
    score.start(woiceOf, volumes, 8);
    score.ev(0, pad1, evPanVolume, 44);
    score.ev(0, pad3, evPanVolume, 84);
    score.ev(0, hat, evPanTime, 72);
    score.ev(0, lead, evPortamento, 40);

    // Am F C G, two bars each; the chords as MIDI notes.
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    // A1, F1, C2 and G1. The bass supplies the root where the pad's lowest note is another one, as
    // in the C chord over G.
    const int roots[4] = {33, 29, 36, 31};
    // Intro bar: the pad and the hats.
    for (int v = 0; v < 3; ++v) score.play(pad1 + v, 0, chords[0][v], bar - 60);
    for (int e = 0; e < 8; ++e) score.ev(e * eighth, hat, evNote, 120);

    // The lead line in eighths: MIDI note or 0 for a rest, then its length in eighths.
    const int melody[][2] = {{76, 2}, {74, 1}, {72, 1}, {69, 2}, {72, 1}, {74, 1}, {76, 3}, {79, 1},
                             {76, 2}, {74, 2}, {72, 2}, {69, 1}, {72, 1}, {77, 2}, {76, 1}, {74, 1},
                             {72, 4}, {0, 2},  {72, 1}, {74, 1}, {76, 2}, {79, 1}, {81, 1}, {79, 2},
                             {76, 1}, {74, 1}, {72, 3}, {74, 1}, {76, 4}, {74, 2}, {71, 1}, {74, 1},
                             {79, 2}, {77, 1}, {76, 1}, {74, 4}, {71, 2}, {74, 2}};
    // The lengths add up to 64 eighths, exactly the eight bars of the loop. An edit must keep that
    // sum, or the lead ends early or runs past the last bar.
    int at = bar;
    for (auto& n : melody) {
        if (n[0]) score.play(lead, at, n[0], n[1] * eighth - 30);
        // Outside the test, so that a rest takes up its time too.
        at += n[1] * eighth;
    }

    for (int m = 1; m <= 8; ++m) {
        // Bars 1 and 2 give chord 0, bars 3 and 4 chord 1, up to bars 7 and 8 with chord 3.
        const int c = (m - 1) / 2;
        const int base = m * bar;
        // Together with the case for bar 1 below, the pad is struck in bars 1, 3, 5 and 7 and held
        // for two bars. Bar 1 strikes A minor anew, since the intro's chord lies before the repeat
        // point.
        if (m > 1 && (m - 1) % 2 == 0)
            for (int v = 0; v < 3; ++v) score.play(pad1 + v, base, chords[c][v], 2 * bar - 60);
        if (m == 1)
            for (int v = 0; v < 3; ++v) score.play(pad1 + v, base, chords[c][v], 2 * bar - 60);
        // Bass: root, root, octave, root on the eighths, with a push before the next bar.
        const int pattern[8] = {0, -1, 0, 12, 0, -1, 12, 7};
        // Entries are semitones above the root and -1 is a rest; 0 is the root itself, hence the
        // test for >= 0. Over A minor the bar reads 33, rest, 33, 45, 33, rest, 45, 40.
        for (int e = 0; e < 8; ++e)
            if (pattern[e] >= 0) score.play(bass, base + e * eighth, roots[c] + pattern[e], eighth - 20);
        // Drums.
        score.ev(base, kick, evNote, 400);
        score.ev(base + 4 * eighth, kick, evNote, 400);
        // An extra, shorter kick on the last eighth of every second bar leads into the next chord,
        // or back to the loop's start.
        if (m % 2 == 0) score.ev(base + 7 * eighth, kick, evNote, 200);
        score.ev(base + 2 * eighth, snare, evNote, 300);
        score.ev(base + 6 * eighth, snare, evNote, 300);
        for (int e = 0; e < 8; ++e) {
            // Even eighths fall on the beat and are longer and louder than the odd ones between.
            score.ev(base + e * eighth, hat, evNote, e % 2 ? 60 : 120);
            score.ev(base + e * eighth, hat, evVelocity, e % 2 ? 80 : 120);
        }
    }
    return t;
}

namespace {
Woice brassWoice() {
    return voiceWoice("brass", 88, {{1, 128}, {2, 96}, {3, 80}, {4, 64}, {5, 48}, {6, 36}, {7, 24}, {8, 16}},
                      VoiceEnvelope{100, {{3, 128}, {10, 100}}, {8, 0}});
}

Woice timpaniWoice() {
    return noiseWoice(
        "timp", 16000,
        {NoiseUnit{
             {{0, 100}, {360, 0}}, {}, NoiseWave{1, false, 98, 100, 0}, NoiseWave{2, false, 3, 8, 0}, {}},
         NoiseUnit{{{0, 40}, {60, 0}}, {}, NoiseWave{8, false, 2500, 60, 0}, {}, {}}});
}
} // namespace

Tune fanfareTune() {
    Tune t;
    t.tempo = 150;
    t.name = "fanfare";
    t.comment = "A short fanfare that ends.";
    t.repeatMeasure = 0;
    t.lastMeasure = 4;
    enum { lead, second, low, drum };
    t.units = {{"lead", 1}, {"second", 1}, {"low", 2}, {"drum", 0}};
    t.woices = {brassWoice(), timpaniWoice()};
    // Group 1 holds both `lead` and `second`, so they share this delay.
    t.delays = {{0, 1, 20, 4}};
    const int woiceOf[] = {0, 0, 0, 1};
    const int volumes[] = {60, 44, 52, 70};
    DemoScore score{t};
    score.start(woiceOf, volumes, 4);
    score.ev(0, second, evPanVolume, 40);
    score.ev(0, low, evPanVolume, 88);
    // Two phrases of a bar and a half of triplets (the second a step higher), then the close on C.
    const int triplet = 160;
    // Start and length in triplets around a MIDI note. The last note ends at 12 + 6 = 18 triplets,
    // or 2880 clocks, just where the next phrase begins.
    const int call[][3] = {{0, 72, 1}, {1, 72, 1}, {2, 72, 1}, {3, 79, 6}, {9, 76, 3}, {12, 79, 6}};
    for (int phrase = 0; phrase < 2; ++phrase) {
        // Multiplies before dividing: 1 * 1920 * 3 / 2 = 2880, whereas 3 / 2 taken first would be
        // 1 in whole numbers.
        const int base = phrase * bar * 3 / 2;
        const int lift = phrase ? 2 : 0;
        for (const auto& n : call) {
            score.play(lead, base + n[0] * triplet, n[1] + lift, n[2] * triplet - 20);
            score.play(second, base + n[0] * triplet, n[1] + lift - 5, n[2] * triplet - 20);
        }
        score.play(low, base, 48 + lift, 3 * triplet - 20);
        score.play(low, base + 3 * triplet, 43 + lift, 9 * triplet - 20);
        score.play(low, base + 12 * triplet, 48 + lift, 6 * triplet - 20);
        for (int k = 0; k < 3; ++k) score.ev(base + k * triplet, drum, evNote, 120);
        score.ev(base + 3 * triplet, drum, evNote, 400);
    }
    // Two phrases of 2880 clocks end at 5760, the start of the fourth and last bar.
    const int close = 3 * bar;
    score.play(lead, close, 84, bar - 60);
    score.play(second, close, 76, bar - 60);
    score.play(low, close, 36, bar - 60);
    // Six strokes 80 clocks apart fill one beat as a roll, and the long stroke lands on the second
    // beat.
    for (int k = 0; k < 6; ++k) score.ev(close + k * 80, drum, evNote, 70);
    score.ev(close + 480, drum, evNote, 900);
    return t;
}

// A load test for the player: 50 units, four delays and two overdrives, the most the tests allow a
// game tune, with every unit playing a two-oscillator voice on each of 32 beats.
Tune stressTune() {
    Tune t;
    t.tempo = 140;
    Woice w;
    w.kind = WoiceKind::voice;
    for (int i = 0; i < 2; ++i) {
        VoiceUnit u;
        u.volume = 30;
        u.pan = i ? 90 : 38;
        u.tuning = i ? 1.003f : 1.0f;
        u.voiceFlags = 3;
        u.wave = VoiceWave{1, 0, {{1, 128}, {2, 64}, {3, 32}}};
        u.envelope = VoiceEnvelope{100, {{2, 128}, {20, 80}}, {10, 0}};
        w.voice.units.push_back(u);
    }
    t.woices = {w};
    t.delays = {{0, 0, 30, 2}, {1, 1, 25, 4}, {2, 2, 20, 5}, {0, 3, 30, 3}};
    t.overDrives = {{0, 80, 1.5f}, {1, 70, 1.2f}};
    for (int u = 0; u < 50; ++u) {
        // Groups run from 0 to 6. The delays cover groups 0 to 3 and the overdrives 0 and 1, so
        // some units pass through both effects and others through neither.
        t.units.push_back({"", u % 7});
        t.events.push_back({0, u, evWoice, 0});
        t.events.push_back({0, u, evPanTime, 40 + u});
        t.events.push_back({0, u, evPortamento, 60});
        for (int beat = 0; beat < 32; ++beat) {
            t.events.push_back({beat * 480, u, evNote, 400});
            // The key changes 10 clocks into the note, so the pitch moves while it sounds. Keys
            // stay within 24 semitones from A2: unit 1 at beat 2 gets 7 + 10 = 17, MIDI note 62.
            t.events.push_back({beat * 480 + 10, u, evKey, 0x6000 + ((u * 7 + beat * 5) % 24) * 256});
        }
    }
    return t;
}

} // namespace zmw
