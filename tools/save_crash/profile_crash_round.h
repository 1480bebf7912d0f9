#pragma once
// The profile rounds of the crash test, shared by the helper that saves them and the test that
// checks them. Round r (from 1) of the profile fixture's game:
//   the state play(r); current slot a = r % 3; saveCurrent (slot a and "profileR")
//   copySlot(a, b = (r + 1) % 3); current slot c = (r + 2) % 3; clearSlot (c); writeIndex (c)
// So after round k (nothing at all for k = 0) slots a and b and "profileR" hold round k, slot c is
// cleared and "profidx" names c. Each step replaces one record, so while round k + 1 runs every
// record is as after round k or as after round k + 1.

#include "field/profiles/fixture/profile_fixture.h"

#include <cstdint>
#include <string>

inline constexpr int64_t crashRecordBad = -1, crashRecordCleared = -2, crashRecordMissing = -3;

// The steps of one round between which the helper lets the storage's play machine run.
inline bool crashProfileStep(vqProfileFixture& game, uint32_t round, int32_t step) {
    const int32_t a = int32_t(round % 3), b = int32_t((round + 1) % 3), c = int32_t((round + 2) % 3);
    switch (step) {
    case 0:
        game.play(round);
        game.profiles.setCurrentSlot(a);
        return game.profiles.saveCurrent();
    case 1:
        return game.profiles.copySlot(a, b);
    case 2:
        game.profiles.setCurrentSlot(c);
        return game.profiles.clearSlot();
    default:
        return game.profiles.writeIndex();
    }
}
inline constexpr int32_t crashProfileSteps = 4;

// What slot `slot` (-1: "profileR") holds after round `round`.
inline int64_t crashProfileExpected(int32_t slot, int64_t round) {
    if (round == 0) return crashRecordMissing;
    return slot == int32_t((round + 2) % 3) ? crashRecordCleared : round;
}

// The round a record holds: it loads into a game of its own, and that game is exactly play(r).
inline int64_t crashProfileRound(const std::string* bytes, int32_t slot) {
    if (!bytes) return crashRecordMissing;
    if (*bytes == "\xFF") return crashRecordCleared;
    vqProfileFixture checker;
    checker.memory.records[vqProfiles::recordName(slot)] = *bytes;
    if (!checker.ready || !checker.profiles.load(slot)) return crashRecordBad;
    const int32_t frames = checker.playTime.frames;
    if (frames < 68 || (frames - 7) % 61 != 0) return crashRecordBad;
    const uint32_t round = uint32_t((frames - 7) / 61);
    vqProfileFixture reference;
    reference.play(round);
    return reference.snapshot() == checker.snapshot() ? int64_t(round) : crashRecordBad;
}
