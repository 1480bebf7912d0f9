#pragma once
// Number helpers shared by the unit code: conversions that stay defined for positions far off the
// map or not finite, and the degree bounds that the unit rules compare radians with.

#include <cmath>
#include <cstdint>

// Truncates toward zero into +-2^30; NaN gives 0.
inline int32_t unitTruncate(double v) {
    if (!(v == v)) return 0;
    constexpr double limit = 1073741824.0;
    if (v >= limit) return static_cast<int32_t>(limit);
    if (v <= -limit) return -static_cast<int32_t>(limit);
    return static_cast<int32_t>(v);
}

// The cell index of a coordinate (one less for negative coordinates), within +-2^20 so that
// products with a cell size stay exact; NaN gives 0.
inline int32_t unitCellIndex(double v, double cellSize) {
    if (!(cellSize > 0)) return 0;
    const double c = std::floor(v / cellSize);
    if (!(c == c)) return 0;
    constexpr double limit = 1048576.0;
    if (c >= limit) return static_cast<int32_t>(limit);
    if (c <= -limit) return -static_cast<int32_t>(limit);
    return static_cast<int32_t>(c);
}

inline double unitDegrees(double degrees) {
    return degrees * 3.14159265358979323846 / 180.0;
}

inline float unitSign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}
