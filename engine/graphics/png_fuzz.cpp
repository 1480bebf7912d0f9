// Treats the input as a PNG image and as an alpha companion. Decoding must never read or write
// outside its buffers, and every pixel it stores must be premultiplied (no colour above alpha).
// The checksums (chunk CRCs, the image data's Adler-32) are mended first: as mutated, libpng's checks would
// stop nearly every input before our decoder sees it.
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_png_writer.h"
#include "engine/platform/host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

class Silent : public zniHostDebugOut {
public:
    void write(const char*) override {}
};

void checkPremultiplied(const znSurface& s) {
    for (int64_t i = 0; i < static_cast<int64_t>(s.width) * s.height; ++i) {
        const uint8_t* p = s.pixels + i * 4;
        check(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Silent silent;
    static const bool ready = (hostSetDebugOut(&silent), errorInit());
    (void)ready;
    if (size == 0 || size > 1 << 24) return 0;
    const std::string mended = pngWithMendedChecksums(std::string(reinterpret_cast<const char*>(data), size));
    const int32_t length = static_cast<int32_t>(size);

    znSurface fresh;
    check(fresh.create(0, 0, "fuzz"));
    znStream stream;
    check(stream.openMemory(mended.data(), length));
    const bool loaded = fresh.loadPngAt(stream, 1, "1");
    if (loaded) {
        check(fresh.width > 0 && fresh.width <= kSurfaceMaxSide);
        check(fresh.height > 0 && fresh.height <= kSurfaceMaxSide);
        checkPremultiplied(fresh);
    }

    // Into a sheet that already has pixels, then as a companion over an opaque white image.
    znSurface sheet;
    check(sheet.create(48, 40, "sheet"));
    znArea* area = nullptr;
    check(sheet.areaList->place(area, 1, "1", 48, 40));
    check(stream.openMemory(mended.data(), length));
    sheet.loadPngAt(stream, 1, "1");
    std::fill(sheet.pixels, sheet.pixels + sheet.pitch * sheet.height, uint8_t{255});
    check(stream.openMemory(mended.data(), length));
    sheet.applyAlphaPng(stream);
    checkPremultiplied(sheet);

    // A picture as the game uses one: scaled by the screen's stretch (a small one), and copied
    // into a sheet in each mode, from a rectangle that may lie partly outside either.
    if (loaded && int64_t(fresh.width) * fresh.height <= 64 * 64) {
        const int32_t w = fresh.width, h = fresh.height;
        const std::string before(reinterpret_cast<const char*>(fresh.pixels), size_t(w) * h * 4);
        check(fresh.scale(2.0f) && fresh.width == 2 * w && fresh.height == 2 * h);
        checkPremultiplied(fresh);
        // Every second pixel of every second row is the picture again.
        check(fresh.scale(0.5f) && fresh.width == w && fresh.height == h);
        check(std::memcmp(fresh.pixels, before.data(), before.size()) == 0);
    }
    if (loaded) {
        const int32_t shift = static_cast<int8_t>(data[size - 1]) / 4;
        for (int32_t mode = 0; mode < 4; ++mode)
            sheet.blit(fresh, shift, -shift, fresh.width + shift, fresh.height, 40 - fresh.width / 2, shift,
                       mode);
    }
    errorClear();
    return 0;
}
