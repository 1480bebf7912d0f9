/*
 * Makes the program's icon in several sizes from a single drawing. Both entry points have roomIcon
 * paint a master picture, shrink it with scaleByArea and save the result as PNG; one does so for
 * each theme size, the other for the window's size alone. Nothing is kept between calls.
 */
#include "tools/demoart/icon_art.h"

#include "tools/demoart/field_art.h"
#include "tools/demoart/picture.h"

#include <string>

namespace demoart {

namespace {

// Must stay a multiple of 32, which roomIcon requires.
constexpr int32_t masterSide = 256;

// Each pixel of `to` is the mean of the area of `from` it covers, weighted by alpha so that clear
// pixels lend no colour to an edge.
void scaleByArea(const Picture& from, Picture& to) {
    // Only the widths are read, so both pictures must be square.
    const int32_t src = from.surface.width, dst = to.surface.width;
    for (int32_t ty = 0; ty < dst; ++ty)
        for (int32_t tx = 0; tx < dst; ++tx) {
            // The covered area in units of 1/dst of a source pixel.
            double sum[4] = {};
            // The first row is rounded down and the end rounded up, so partly covered rows count
            // too. From 256 to 48, ty = 1 spans 256 to 512 units and takes rows 5 to 10, which
            // give 32 + 4 x 48 + 32 = 256.
            for (int32_t sy = ty * src / dst; sy < ((ty + 1) * src + dst - 1) / dst; ++sy)
                for (int32_t sx = tx * src / dst; sx < ((tx + 1) * src + dst - 1) / dst; ++sx) {
                    const auto overlap = [&](int32_t s, int32_t t) {
                        const int32_t low = s * dst > t * src ? s * dst : t * src;
                        const int32_t high = (s + 1) * dst < (t + 1) * src ? (s + 1) * dst : (t + 1) * src;
                        return high > low ? high - low : 0;
                    };
                    const double weight = double(overlap(sx, tx)) * double(overlap(sy, ty));
                    const uint8_t* p = from.surface.pixel(sx, sy);
                    const double a = weight * p[3];
                    sum[0] += a * p[0], sum[1] += a * p[1], sum[2] += a * p[2], sum[3] += a;
                }
            const double area = double(src) * double(src);
            const auto byte = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
            // With no alpha in the area there is no colour to average, and the division below
            // would be 0 by 0.
            if (sum[3] <= 0) {
                to.set(tx, ty, clear);
                continue;
            }
            // Colour is divided by the alpha gathered, alpha by the whole area: half opaque red
            // and half clear gives full red at alpha 128.
            to.set(tx, ty, {byte(sum[0] / sum[3]), byte(sum[1] / sum[3]), byte(sum[2] / sum[3]), byte(sum[3] / area)});
        }
}

} // namespace

bool iconArt(const std::filesystem::path& folder, const char* name) {
    Picture master(masterSide, masterSide);
    roomIcon(master);
    for (const int32_t side : iconSizes) {
        Picture icon(side, side);
        scaleByArea(master, icon);
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        // Stops at the first failed save; sizes already written stay on disk.
        if (!icon.save(folder / size / "apps" / (std::string(name) + ".png"))) return false;
    }
    return true;
}

bool windowIcon(const std::filesystem::path& out) {
    Picture master(masterSide, masterSide), icon(windowIconSide, windowIconSide);
    roomIcon(master);
    scaleByArea(master, icon);
    return icon.save(out / "img" / "icon.png");
}

} // namespace demoart
