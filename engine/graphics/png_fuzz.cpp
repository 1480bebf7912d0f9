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
    if (fresh.loadPngAt(stream, 1, "1")) {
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
    errorClear();
    return 0;
}
