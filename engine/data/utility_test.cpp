/*
 * Pins the helpers down with fixed inputs and results worked out by hand. Version text, dates and
 * angles depend on their arguments alone, so they run through tables of cases. The stopwatch and
 * the generator carry state from call to call, so their tests are sequences in which the order of
 * the lines matters. The stopwatch reads a test host's clock that is moved by hand, so no test
 * waits for real time.
 */
#include "engine/data/utility.h"

#include "tests/support/test_host.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(VersionString, FormatsTheBuildRightAfterTheMinor) {
    struct Case {
        int major, minor, build, revision;
        const char* text;
    };
    // The dashes need all four zeros: {0, 0, 0, 1} still prints digits. Minor 10 and build 0 run
    // together as 100.
    const Case cases[] = {
        {1, 2, 3, 4, "1.23.4"},   {0, 0, 0, 0, "-.---"},  {0, 0, 0, 1, "0.00.1"},
        {2, 10, 0, 7, "2.100.7"}, {1, 0, 0, 0, "1.00.0"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a call that writes nothing fails the comparison.
        char text[32] = "unset";
        formatVersionString(text, sizeof text, c.major, c.minor, c.build, c.revision);
        EXPECT_STREQ(text, c.text) << c.major << "." << c.minor << "." << c.build << "." << c.revision;
    }
    // snprintf keeps one byte for the terminator, so three of the six characters of "1.23.4" fit.
    char small[4] = "xxx";
    formatVersionString(small, sizeof small, 1, 2, 3, 4);
    EXPECT_STREQ(small, "1.2"); // cut, still terminated
}

TEST(VersionString, TheBuildGivesTheProgramAVersion) {
    char text[32] = {};
    fileVersionString(text, sizeof text);
    // Fails in a build that leaves all four version macros at their default of 0, since that
    // yields the dashes.
    EXPECT_STRNE(text, "-.---");
    EXPECT_NE(std::strchr(text, '.'), nullptr);
}

TEST(Stopwatch, LapsCountWholeMillisecondsOfTheHostClock) {
    znTestHost host;
    host.clock.hundredNs = 5'000'000'000ull;
    znStopwatch watch;
    watch.reset();
    EXPECT_EQ(watch.startTicks, 5'000'000'000ull);
    host.clock.hundredNs += 15'009'999; // 1500.9999 ms: the fraction of a millisecond is dropped
    EXPECT_FLOAT_EQ(watch.lapSeconds(), 1.5f);
    // The lap before moved lastTicks up to its own reading, so this one counts just these 250,000
    // units, 25 ms, and the call right after it counts nothing.
    host.clock.hundredNs += 250'000;
    EXPECT_FLOAT_EQ(watch.lapSeconds(), 0.025f);
    EXPECT_FLOAT_EQ(watch.lapSeconds(), 0.0f);
    EXPECT_EQ(watch.startTicks, 5'000'000'000ull);
}

TEST(DateDiff, CalendarSecondsBetweenDates) {
    struct Case {
        znDateTime a, b;
        double seconds;
    };
    // The last row is nine whole days and one second, 9 x 86400 + 1 = 777601, although its dates
    // are ten apart.
    const Case cases[] = {
        {{2024, 3, 1, 0, 0, 0}, {2024, 2, 28, 0, 0, 0}, 172800},    // leap day between
        {{2023, 3, 1, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}, 86400},     // no leap day
        {{2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, -172800},   // a before b
        {{2025, 1, 1, 0, 0, 0}, {2024, 12, 31, 23, 59, 59}, 1},     // over the year
        {{2026, 1, 15, 12, 30, 45}, {2026, 1, 15, 12, 30, 45}, 0},  // the same moment
        {{2024, 3, 31, 12, 0, 0}, {2024, 3, 30, 12, 0, 0}, 86400},  // a daylight saving change counts no hour
        {{2026, 1, 11, 0, 0, 0}, {2026, 1, 1, 23, 59, 59}, 777601}, // ten calendar days back, just
    };
    for (const Case& c : cases) {
        // The int casts make the uint8_t fields print as numbers instead of characters.
        EXPECT_DOUBLE_EQ(dateDiffSeconds(c.a, c.b), c.seconds)
            << c.a.year << "-" << int(c.a.month) << "-" << int(c.a.day) << " minus " << c.b.year << "-"
            << int(c.b.month) << "-" << int(c.b.day);
    }
}

TEST(Rand16, StepsTheTwoRegisters) {
    znRand16 r;
    r.a = 0x0102;
    r.b = 0x0001;
    EXPECT_EQ(r.next(0), 0);
    EXPECT_EQ(r.a, 0x0102);
    EXPECT_EQ(r.b, 0x0001);
    EXPECT_EQ(r.next(0x10000), 0); // 16 bits of n: also 0
    EXPECT_EQ(r.a, 0x0102);

    // 0x0102 + 0x0001 = 0x0103, swapped 0x0301 = 769, so the result is 69.
    EXPECT_EQ(r.next(100), 0x0301 % 100);
    EXPECT_EQ(r.b, 0x0102);
    EXPECT_EQ(r.a, 0x0301);

    znRand16 wide;
    wide.a = 0xFFFF;
    wide.b = 0x0003; // the sum wraps to 0x0002, swapped 0x0200
    // As 16 bits, -1 is 0xFFFF, so the remainder leaves 0x0200 as it is.
    EXPECT_EQ(wide.next(-1), 0x0200 % 0xFFFF);
    EXPECT_EQ(wide.a, 0x0200);
    EXPECT_EQ(wide.b, 0xFFFF);
}

TEST(Rand16, StartsFromTheFixedValue) {
    znRand16 r;
    EXPECT_EQ(r.a, 0x1145);
    EXPECT_EQ(r.b, 0x3811);
    // 0x1145 + 0x3811 = 0x4956, swapped 0x5649.
    EXPECT_EQ(r.next(1000), 0x5649 % 1000);
    EXPECT_EQ(r.b, 0x1145);
}

TEST(VectorAngle, QuadrantsAndAxes) {
    struct Case {
        double x, y, angle;
    };
    // On the axes the result is a constant with no atan involved, so equality must be exact.
    const Case exact[] = {
        {0, 0, 0}, {0, 1, 1.57079632675}, {0, -1, 4.71238898025}, {-1, 0, 3.1415926535}, {2, 0, 0},
    };
    for (const Case& c : exact) EXPECT_EQ(vectorAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
    // (1, 1) and (-1, -1) both divide to 1, so atan gives 0.785398 for each; the half turn added
    // for x < 0 makes the second about 3.92699.
    const Case near[] = {
        {1, 1, 0.785398}, {-1, 1, 2.356194}, {-1, -1, 3.926990}, {1, -1, 5.497787}, {3, 4, 0.927295},
    };
    for (const Case& c : near) EXPECT_NEAR(vectorAngle(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
    EXPECT_EQ(vectorAngleHalfTurn(-1, 1), std::atan(-1.0) + 3.1415926535);
    EXPECT_EQ(vectorAngle(1, -1), std::atan(-1.0) + 6.283185307);
}

} // namespace
