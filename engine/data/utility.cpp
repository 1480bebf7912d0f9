#include "engine/data/utility.h"

#include "engine/platform/host.h"

#include <cmath>
#include <cstdio>

// The build sets these; a build without them has no version.
#ifndef ZN_VERSION_MAJOR
#define ZN_VERSION_MAJOR 0
#endif
#ifndef ZN_VERSION_MINOR
#define ZN_VERSION_MINOR 0
#endif
#ifndef ZN_VERSION_BUILD
#define ZN_VERSION_BUILD 0
#endif
#ifndef ZN_VERSION_REVISION
#define ZN_VERSION_REVISION 0
#endif

void formatVersionString(char* out, size_t outSize, int major, int minor, int build, int revision) {
    if (!out || outSize == 0) return;
    if (major == 0 && minor == 0 && build == 0 && revision == 0) {
        std::snprintf(out, outSize, "-.---");
        return;
    }
    std::snprintf(out, outSize, "%d.%d%d.%d", major, minor, build, revision);
}

void fileVersionString(char* out, size_t outSize) {
    formatVersionString(out, outSize, ZN_VERSION_MAJOR, ZN_VERSION_MINOR, ZN_VERSION_BUILD,
                        ZN_VERSION_REVISION);
}

void znStopwatch::reset() {
    startTicks = lastTicks = hostClock().time100ns();
}

float znStopwatch::lapSeconds() {
    const uint64_t now = hostClock().time100ns();
    const uint64_t ms = (now - lastTicks) / 10000;
    lastTicks = now;
    return float(ms) / 1000.0f;
}

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Both times are local with daylight saving off, so their difference is plain calendar
// arithmetic and needs no time zone.
double localSeconds(const znDateTime& t) {
    return double(daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
}

} // namespace

double dateDiffSeconds(const znDateTime& a, const znDateTime& b) {
    return localSeconds(a) - localSeconds(b);
}

int znRand16::next(int n) {
    const uint16_t m = uint16_t(n);
    if (m == 0) return 0;
    const uint16_t sum = uint16_t(a + b);
    b = a;
    a = uint16_t(sum << 8 | sum >> 8);
    return a % m;
}

namespace {
// The constants as the game has always used them, so angles match to the last bit.
constexpr double quarterTurn = 1.57079632675;
constexpr double halfTurn = 3.1415926535;
constexpr double threeQuarterTurn = 4.71238898025;
constexpr double fullTurn = 6.283185307;
} // namespace

double vectorAngleHalfTurn(double x, double y) {
    return std::atan(y / x) + halfTurn;
}

double vectorAngle(double x, double y) {
    if (x == 0) {
        if (y == 0) return 0;
        return y > 0 ? quarterTurn : threeQuarterTurn;
    }
    if (y == 0) return x < 0 ? halfTurn : 0;
    if (x < 0) return vectorAngleHalfTurn(x, y);
    if (y > 0) return std::atan(y / x);
    return std::atan(y / x) + fullTurn;
}
