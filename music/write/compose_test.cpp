// The composing toolkit reads its score texts into the notes they say, and the game's tunes are
// whole: every score read, within the player's capacities, set up at clock 0 and looping after 30
// to 90 seconds.
#include "music/write/compose.h"
#include "music/write/game_tunes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zmw::Score;
using zmw::Tune;

struct Note {
    int clock, midi, length;
    bool operator==(const Note& o) const { return std::tie(clock, midi, length) == std::tie(o.clock, o.midi, o.length); }
};
std::ostream& operator<<(std::ostream& out, const Note& n) {
    return out << "{" << n.clock << ", " << n.midi << ", " << n.length << "}";
}

// A unit's notes: each note-on with the key set at its clock, as MIDI notes.
std::vector<Note> notesOf(const Tune& t, int unit) {
    std::map<int, int> keys;
    for (const zmw::Event& e : t.events)
        if (e.unit == unit && e.kind == zmw::evKey) keys[e.clock] = e.value;
    std::vector<Note> out;
    for (const zmw::Event& e : t.events)
        if (e.unit == unit && e.kind == zmw::evNote) out.push_back({e.clock, 45 + (keys[e.clock] - 0x6000) / 256, e.value});
    return out;
}

TEST(Compose, NoteNamesAndKeys) {
    EXPECT_EQ(zmw::noteNumber("C4"), 60);
    EXPECT_EQ(zmw::noteNumber("A2"), 45);
    EXPECT_EQ(zmw::noteNumber("F#5"), 78);
    EXPECT_EQ(zmw::noteNumber("Bb3"), 58);
    for (const char* bad : {"", "H4", "C", "C#", "C10", "c4", "Cx4"}) EXPECT_EQ(zmw::noteNumber(bad), -1) << bad;
    EXPECT_EQ(zmw::midiKey(45), 0x6000);
    EXPECT_EQ(zmw::midiKey(57), 0x6C00);
}

TEST(Compose, ALineHoldsRestsAndChecksItsBars) {
    Tune t;
    Score s(t);
    // Eighths (240 clocks), 30 cut from every note; the second bar rests to its end.
    EXPECT_EQ(s.line(0, 0, 240, "C4 - D4 . E4 - - - | F#4 - Bb4 - . . . . |", 30), 3840);
    EXPECT_EQ(s.faults, 0);
    const std::vector<Note> want = {{0, 60, 450}, {480, 62, 210}, {960, 64, 930}, {1920, 66, 450}, {2400, 70, 450}};
    EXPECT_EQ(notesOf(t, 0), want);

    // A bar of seven eighths, and a token that is no note: two faults.
    s.line(1, 0, 240, "C4 - - - - - - | H4 |");
    EXPECT_EQ(s.faults, 2);
}

TEST(Compose, BassFollowsTheChordsAndTheirSlashes) {
    Tune t;
    Score s(t);
    // Quarters: root, third, fifth, seventh of each bar's chord from E2 up; C/E stands on E, and a
    // chord without a seventh takes the flat one.
    s.bass(0, 0, 480, "G7 C/E", "R357", 36, 0);
    const std::vector<Note> want = {{0, 43, 480},    {480, 47, 480},  {960, 50, 480},  {1440, 53, 480},
                                    {1920, 40, 480}, {2400, 40, 480}, {2880, 43, 480}, {3360, 46, 480}};
    EXPECT_EQ(notesOf(t, 0), want);
    s.bass(1, 0, 480, "Q7", "R...");
    EXPECT_EQ(s.faults, 1) << "no chord";
}

TEST(Compose, PadsMoveByTheNearestStepsAndTieWhatStays) {
    Tune t;
    Score s(t);
    // C F G C near D4: C4 E4 G4, C4 F4 A4, B3 D4 G4, C4 E4 G4; the C4 of the first two bars and
    // the G4 of the last two are held through.
    s.pad({0, 1, 2}, 0, "C F G C", 62, 40);
    EXPECT_EQ(notesOf(t, 0), (std::vector<Note>{{0, 60, 3800}, {3840, 59, 1880}, {5760, 60, 1880}}));
    EXPECT_EQ(notesOf(t, 1), (std::vector<Note>{{0, 64, 1880}, {1920, 65, 1880}, {3840, 62, 1880}, {5760, 64, 1880}}));
    EXPECT_EQ(notesOf(t, 2), (std::vector<Note>{{0, 67, 1880}, {1920, 69, 1880}, {3840, 67, 3800}}));
    EXPECT_EQ(s.faults, 0);
}

TEST(Compose, ArpeggiosAndDrumsKeepTheirPatterns) {
    Tune t;
    Score s(t);
    // Am from A3 (A3 C4 E4 A4 ...), half a bar each: 0 1 2 3, then the split bar's Dm and G.
    s.arpeggio(0, 0, 240, "Am Dm,G", "0123", 57, 0);
    const std::vector<Note> want = {{0, 57, 240},    {240, 60, 240},  {480, 64, 240},  {720, 69, 240},
                                    {960, 57, 240},  {1200, 60, 240}, {1440, 64, 240}, {1680, 69, 240},
                                    {1920, 57, 240}, {2160, 62, 240}, {2400, 65, 240}, {2640, 69, 240},
                                    {2880, 59, 240}, {3120, 62, 240}, {3360, 67, 240}, {3600, 71, 240}};
    EXPECT_EQ(notesOf(t, 0), want);

    // Accents, hits and rests; a velocity event only where it changes.
    s.drums(1, 0, 480, "Xx.x", 1, 100);
    std::vector<std::pair<int, int>> events;
    for (const zmw::Event& e : t.events)
        if (e.unit == 1) events.push_back({e.clock, e.kind == zmw::evNote ? -e.value : e.value});
    const std::vector<std::pair<int, int>> hits = {{0, 127}, {0, -100}, {480, 108}, {480, -100}, {1440, -100}};
    EXPECT_EQ(events, hits);
    EXPECT_EQ(s.faults, 0);
}

TEST(GameTunes, EveryTuneIsWholeAndLoopsAfterThirtyToNinetySeconds) {
    std::set<std::string> names;
    for (const zmw::GameTune& g : zmw::gameTunes()) {
        const Tune& t = g.tune;
        SCOPED_TRACE(t.name);
        names.insert(t.name);
        EXPECT_EQ(g.faults, 0);
        EXPECT_LE(t.units.size(), 50u);
        EXPECT_LE(t.woices.size(), 100u);
        EXPECT_LE(t.delays.size(), 4u);
        EXPECT_LE(t.overDrives.size(), 2u);
        EXPECT_FALSE(zmw::writeProject(t, 5).empty());
        // A jump back replays the events before the repeat point: the set-up is all at clock 0.
        for (const zmw::Event& e : t.events) {
            ASSERT_LT(e.unit, static_cast<int>(t.units.size()));
            if (e.kind == zmw::evWoice || e.kind == zmw::evVolume || e.kind == zmw::evPanVolume ||
                e.kind == zmw::evPanTime) {
                EXPECT_EQ(e.clock, 0) << "unit " << e.unit << " kind " << e.kind;
                if (e.kind == zmw::evWoice) {
                    EXPECT_LT(e.value, static_cast<int>(t.woices.size()));
                }
            }
        }
        const double bar = t.beatNum * 60.0 / t.tempo;
        const double loop = (t.lastMeasure - t.repeatMeasure) * bar;
        EXPECT_GE(loop, 30.0);
        EXPECT_LE(loop, 90.0);
        EXPECT_LE(t.lastMeasure * bar, 90.0);
    }
    EXPECT_EQ(names, (std::set<std::string>{"title", "map", "harbour", "grove", "caves", "ruins", "shrine", "ending"}));
}

} // namespace
