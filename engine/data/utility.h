#pragma once
// Small helpers: the program's version text, a stopwatch on the host clock, date differences, the
// game's 16-bit random generator and the angle of a vector.

#include <cstddef>
#include <cstdint>

// "%d.%d%d.%d" of major, minor, build, revision (the build follows the minor directly), or "-.---"
// when all four are 0.
void formatVersionString(char* out, size_t outSize, int major, int minor, int build, int revision);
// The version the program was built with.
void fileVersionString(char* out, size_t outSize);

class znStopwatch {
public:
    void reset();
    // Seconds since the last lap (or reset), counted in whole milliseconds.
    float lapSeconds();

    uint64_t startTicks = 0; // 100-ns units of the host clock
    uint64_t lastTicks = 0;
};

struct znDateTime {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Seconds of a minus seconds of b, both read as local time with daylight saving time off.
double dateDiffSeconds(const znDateTime& a, const znDateTime& b);

// Two 16-bit registers: a step adds them, swaps the sum's bytes into a and moves the old a into b.
class znRand16 {
public:
    // n is taken as 16 bits; 0 gives 0 and does not step.
    int next(int n);

    uint16_t a = 0x1145;
    uint16_t b = 0x3811;
};

// Radians from 0 up to a full turn; with y down the angle grows clockwise on screen.
double vectorAngle(double x, double y);
// atan(y / x) plus half a turn: the answer for x < 0.
double vectorAngleHalfTurn(double x, double y);
