/*
 * Checks surfaces from decoding to saving, with PNGs built in memory and loaded through the
 * fixture's stream helpers. Results are compared with tables worked out by hand or, for damaged
 * files, with a second decoder written directly on libpng. Error texts are compared exactly, and
 * the first message recorded is the one held, so tests call errorInit() between failures whose
 * texts they check. Later groups cover the alpha companion, area placement, scaling, blitting,
 * change stamps, the palette and writing.
 */
#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"
#include "engine/graphics/png_codec.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_png_writer.h"
#include "tests/support/test_allocation_watch.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// An empty result means that nothing was recorded since the last errorInit().
std::string heldError() {
    char text[1024];
    errorText(text, sizeof text);
    return text;
}

class SurfaceTest : public ::testing::Test {
protected:
    // Error state is not part of the fixture, so it is reset here; otherwise a message from an
    // earlier test could be the one held.
    void SetUp() override { errorInit(); }

    // The defaults, key 1 and area "1", are the pair that applyAlphaPng looks up, so a surface
    // loaded with them can take a companion. The stream reads from `png` and ends before it, so a
    // temporary may be passed.
    bool load(znSurface& surface, const std::string& png, const char* area = "1", int32_t key = 1) {
        znStream stream;
        if (!stream.openMemory(png.data(), static_cast<int32_t>(png.size()))) return false;
        return surface.loadPngAt(stream, key, area);
    }
    bool applyAlpha(znSurface& surface, const std::string& png) {
        znStream stream;
        if (!stream.openMemory(png.data(), static_cast<int32_t>(png.size()))) return false;
        return surface.applyAlphaPng(stream);
    }
    // Rows have no padding, as pitch is width x 4, so the copy can be compared with a plain list
    // of pixel bytes.
    static Bytes pixels(const znSurface& s) { return Bytes(s.pixels, s.pixels + s.pitch * s.height); }

    znTestHost host;
};

// `rows` holds the packed bytes of the rows. Tests that switch colorType or bitDepth afterwards
// must supply bytes in that layout, such as three a pixel for RGB.
znTestPng rgba(int w, int h, Bytes rows) {
    znTestPng p;
    p.width = w;
    p.height = h;
    p.colorType = PNG_COLOR_TYPE_RGBA;
    p.rows = std::move(rows);
    return p;
}

// A palette of three colours, the first two with transparency.
znTestPng paletted(int depth, int w, int h, Bytes rows) {
    znTestPng p;
    p.width = w;
    p.height = h;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.bitDepth = depth;
    p.palette = {255, 0, 0, 0, 200, 100, 10, 20, 30};
    // Two alphas for three colours: index 0 is half transparent, index 1 clear, and index 2 has no
    // entry and so counts as opaque.
    p.alphas = {128, 0};
    p.rows = std::move(rows);
    return p;
}

// Works on its own copy, so the image passed in stays as it was.
znTestPng interlaced(znTestPng p) {
    p.interlaced = true;
    return p;
}

// Premultiplied palette colours: integer arithmetic, R x A / 255.
const Bytes kRed128 = {128, 0, 0, 128}, kClear = {0, 0, 0, 0}, kOpaque = {10, 20, 30, 255};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- what a PNG must give: libpng's own rows, mapped as the surface maps them

namespace reference {

// The read position libpng's callback advances; `at` never passes `size`, so the subtraction in
// readMemory cannot wrap.
struct Memory {
    const char* data;
    size_t size, at;
};
void readMemory(png_structp png, png_bytep out, size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    // png_error does not return: it ends in onError's jump, so the copy below runs only when all n
    // bytes are there.
    if (n > m->size - m->at) png_error(png, "short");
    std::memcpy(out, m->data + m->at, n);
    m->at += n;
}
// libpng requires that an error handler never returns. The jump lands in whichever of readHeader
// or readImage is running, and that one returns false.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which would print a line for many of the damaged files.
void onWarning(png_structp, png_const_charp) {}

// The palette and alpha pointers lead into libpng's info structure, so they are valid only until
// pixelsOf destroys it.
struct Header {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    size_t rowBytes = 0;
};

// These two hold no C++ object: libpng leaves them by longjmp.
bool readHeader(png_structp png, png_infop info, Header* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &h->width, &h->height, &h->depth, &h->colorType, &h->interlace, nullptr, nullptr);
    // Without a palette the count is 0, so any index is past its end and the image is refused.
    if (!png_get_PLTE(png, info, &h->palette, &h->paletteCount)) h->paletteCount = 0;
    // Without a tRNS chunk the count is 0 and the palette's colours are all opaque.
    if (!png_get_tRNS(png, info, &h->alphas, &h->alphaCount, nullptr)) h->alphaCount = 0;
    if (h->width > uint32_t(kSurfaceMaxSide) || h->height > uint32_t(kSurfaceMaxSide)) return false;
    // Has to come before png_read_update_info. png_read_image then runs all interlace passes
    // itself and leaves whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    h->rowBytes = png_get_rowbytes(png, info);
    return true;
}
bool readImage(png_structp png, png_bytepp rows) {
    // A new jump target is needed, because the one set in readHeader belongs to a call that has
    // already returned.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The premultiplied pixels a surface must hold for the PNG, or nothing where it must refuse it:
// when libpng refuses the bytes, when the image is not 8-bit RGB or RGBA or an 8- or 4-bit
// palette, is larger than a surface, or has an index past its palette.
std::optional<Bytes> pixelsOf(const std::string& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    Memory memory{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &memory, readMemory);
    Header h;
    std::optional<Bytes> out;
    // A depth of 4 can only mean a palette here: PNG allows RGB and RGBA at 8 and 16 bits, and
    // grey is left out by the colour type.
    if (readHeader(png, info, &h) && (h.depth == 8 || h.depth == 4) &&
        (h.colorType == PNG_COLOR_TYPE_RGB || h.colorType == PNG_COLOR_TYPE_RGBA ||
         h.colorType == PNG_COLOR_TYPE_PALETTE)) {
        std::vector<uint8_t> data(h.rowBytes * h.height);
        std::vector<png_bytep> rows(h.height);
        // libpng wants one pointer a row; these lead into the single block above.
        for (size_t r = 0; r < h.height; ++r) rows[r] = data.data() + r * h.rowBytes;
        if (readImage(png, rows.data())) {
            out.emplace();
            // Testing `out` ends this loop too once a bad index has reset it inside the inner one.
            for (size_t r = 0; r < h.height && out; ++r) {
                const uint8_t* row = rows[r];
                for (size_t c = 0; c < h.width; ++c) {
                    if (h.colorType == PNG_COLOR_TYPE_PALETTE) {
                        // At 4 bits an even column is the high half of its byte: 0x20 gives index
                        // 2 and then index 0.
                        const int index = h.depth == 8 ? row[c]
                                          : (c & 1)    ? row[c / 2] & 0x0f
                                                       : row[c / 2] >> 4;
                        if (index >= h.paletteCount) {
                            out.reset();
                            break;
                        }
                        const png_color& color = h.palette[index];
                        // The alpha list may be shorter than the palette; indices past its end are
                        // opaque.
                        const int a = index < h.alphaCount ? h.alphas[index] : 255;
                        out->insert(out->end(), {uint8_t(color.red * a / 255), uint8_t(color.green * a / 255),
                                                 uint8_t(color.blue * a / 255), uint8_t(a)});
                    } else if (h.colorType == PNG_COLOR_TYPE_RGB) {
                        out->insert(out->end(), {row[c * 3], row[c * 3 + 1], row[c * 3 + 2], 255});
                    } else {
                        const uint8_t* p = row + c * 4;
                        // RGBA goes through a float as in the surface's decoder, while palette
                        // colours use integer division. Truncation can make the two differ by one,
                        // so neither form can stand in for the other.
                        const float f = p[3] / 255.0f;
                        out->insert(out->end(), {uint8_t(int(p[0] * f)), uint8_t(int(p[1] * f)),
                                                 uint8_t(int(p[2] * f)), p[3]});
                    }
                }
            }
        }
    }
    // Reached after errors as well, since jumps end inside the two helpers. The palette pointers
    // in `h` are dead from here on.
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

} // namespace reference

// ---- decoding

TEST_F(SurfaceTest, DecodersStoreTheirPremultipliedBytes) {
    struct Case {
        const char* what;
        znTestPng png;
        Bytes expected;
    } cases[] = {
        // Single-precision multiplier: (int)(R x (A / 255.0f)).
        {"rgba",
         rgba(3, 1, {200, 100, 50, 128, 255, 255, 255, 0, 254, 7, 3, 254}),
         {100, 50, 25, 128, 0, 0, 0, 0, 253, 6, 2, 254}},
        {"rgb",
         [] {
             // Starts as an RGBA description and is switched, so the six bytes are two pixels of
             // three. The expected alpha of 255 comes from the decoder.
             znTestPng p = rgba(2, 1, {9, 8, 7, 250, 1, 2});
             p.colorType = PNG_COLOR_TYPE_RGB;
             return p;
         }(),
         {9, 8, 7, 255, 250, 1, 2, 255}},
        {"palette 8", paletted(8, 3, 1, {0, 1, 2}), concat({kRed128, kClear, kOpaque})},
        // Two indices a byte, high nibble first; an odd width leaves half a byte.
        {"palette 4", paletted(4, 3, 1, {0x20, 0x10}), concat({kOpaque, kRed128, kClear})},
        {"rgba interlaced",
         interlaced(rgba(3, 2, {200, 100, 50, 128, 255, 255, 255, 0, 254, 7,   3,  254,
                                0,   0,   0,  255, 10,  20,  30,  1, 128, 255, 64, 51})),
         {100, 50, 25, 128, 0, 0, 0, 0, 253, 6, 2, 254, 0, 0, 0, 255, 0, 0, 0, 1, 25, 51, 12, 51}},
        {"palette 4 interlaced", interlaced(paletted(4, 3, 2, {0x20, 0x10, 0x01, 0x20})),
         concat({kOpaque, kRed128, kClear, kRed128, kClear, kOpaque})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png = makeTestPng(c.png);
        ASSERT_FALSE(png.empty());
        znSurface s;
        // No size is given, so the sides checked below come from the PNG.
        ASSERT_TRUE(s.create(0, 0, "img"));
        ASSERT_TRUE(load(s, png));
        EXPECT_EQ(s.width, c.png.width);
        EXPECT_EQ(s.height, c.png.height);
        EXPECT_EQ(s.pitch, c.png.width * 4);
        EXPECT_EQ(s.bits, 8);
        EXPECT_EQ(pixels(s), c.expected);
    }
}

// What takes pixels outside the renderer (the window's icon) gets the colours as the file holds
// them; the sides are bounded and a refused image leaves nothing.
TEST_F(SurfaceTest, StraightReadsKeepTheFilesColours) {
    // Unlike the surface's decoder, colour under alpha 0 must survive here: 255, 254, 253, 0 comes
    // back unchanged where a surface would hold four zeros.
    struct Case {
        const char* what;
        znTestPng png;
        Bytes expected;
    } cases[] = {
        {"rgba", rgba(3, 1, {200, 100, 50, 128, 255, 254, 253, 0, 254, 7, 3, 254}),
         {200, 100, 50, 128, 255, 254, 253, 0, 254, 7, 3, 254}},
        {"rgb",
         [] {
             znTestPng p = rgba(2, 1, {9, 8, 7, 250, 1, 2});
             p.colorType = PNG_COLOR_TYPE_RGB;
             return p;
         }(),
         {9, 8, 7, 255, 250, 1, 2, 255}},
        {"palette 4", paletted(4, 3, 1, {0x20, 0x10}), {10, 20, 30, 255, 255, 0, 0, 128, 0, 200, 100, 0}},
        {"rgba interlaced", interlaced(rgba(2, 2, {200, 100, 50, 128, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
         {200, 100, 50, 128, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png = makeTestPng(c.png);
        ASSERT_FALSE(png.empty());
        znStream stream;
        ASSERT_TRUE(stream.openMemory(png.data(), static_cast<int32_t>(png.size())));
        Bytes out;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(pngReadStraight(stream, 64, out, w, h));
        EXPECT_EQ(w, c.png.width);
        EXPECT_EQ(h, c.png.height);
        EXPECT_EQ(out, c.expected);
    }

    // 65 is one past the bound of 64 passed below.
    const std::string wide = makeTestPng(rgba(65, 1, Bytes(65 * 4, 9)));
    const std::string png = makeTestPng(rgba(3, 1, {200, 100, 50, 128, 255, 254, 253, 0, 254, 7, 3, 254}));
    Bytes out;
    int32_t w = 0, h = 0;
    znStream stream;
    ASSERT_TRUE(stream.openMemory(wide.data(), static_cast<int32_t>(wide.size())));
    EXPECT_FALSE(pngReadStraight(stream, 64, out, w, h)) << "a side above the bound";
    EXPECT_TRUE(out.empty());
    // A PNG's end chunk takes 12 bytes, so dropping 20 also removes the last 8 bytes of the chunk
    // before it.
    ASSERT_TRUE(stream.openMemory(png.data(), static_cast<int32_t>(png.size()) - 20));
    EXPECT_FALSE(pngReadStraight(stream, 64, out, w, h)) << "cut";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(heldError(), "") << "nothing is recorded";
}

TEST_F(SurfaceTest, InterlacedImagesDecodeLikePlainOnes) {
    // Above 4 in both directions, so all seven interlace passes hold pixels. Neither side is a
    // multiple of 8, so some passes end in partial blocks.
    const int w = 9, h = 7;
    Bytes rgbaRows, indexRows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The factors keep values within a byte: at most 8 x 30 = 240 here, 224 for red and
            // 216 for green.
            const uint8_t a = static_cast<uint8_t>(x * 30);
            rgbaRows.insert(rgbaRows.end(),
                            {static_cast<uint8_t>(x * 28), static_cast<uint8_t>(y * 36), 77, a});
        }
        // Nine 4-bit indices take 5 bytes, the last low half being padding. Taking everything
        // modulo 3 keeps the indices inside the three-colour palette.
        for (int x = 0; x < (w + 1) / 2; ++x)
            indexRows.push_back(static_cast<uint8_t>(((x + y) % 3) << 4 | (y % 3)));
    }
    const znTestPng images[] = {rgba(w, h, rgbaRows), paletted(4, w, h, indexRows)};
    for (const znTestPng& image : images) {
        znTestPng laced = image;
        laced.interlaced = true;
        znSurface plain, interlaced;
        ASSERT_TRUE(plain.create(0, 0, "plain"));
        ASSERT_TRUE(interlaced.create(0, 0, "laced"));
        ASSERT_TRUE(load(plain, makeTestPng(image)));
        ASSERT_TRUE(load(interlaced, makeTestPng(laced)));
        EXPECT_EQ(pixels(plain), pixels(interlaced));
    }
}

TEST_F(SurfaceTest, UnsupportedKindsAndIndicesFail) {
    // Eight bytes make a single pixel at 16 bits a channel; the depth is set on the next line.
    znTestPng deep = rgba(1, 1, {0, 1, 0, 2, 0, 3, 0, 4});
    deep.bitDepth = 16;
    znTestPng gray = rgba(2, 1, {10, 20});
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    znTestPng grayAlpha = rgba(1, 1, {10, 20});
    grayAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    znTestPng twoBit = paletted(2, 4, 1, {0x1b});
    znTestPng pastPalette = paletted(4, 2, 1, {0x03}); // index 3 of a 3-colour palette
    for (const znTestPng* image : {&deep, &gray, &grayAlpha, &twoBit, &pastPalette}) {
        const std::string png = makeTestPng(*image);
        // Makes sure the fixture was really written, so that the refusal below is the decoder's.
        ASSERT_FALSE(png.empty());
        znSurface s;
        ASSERT_TRUE(s.create(0, 0, "img"));
        EXPECT_FALSE(load(s, png));
    }
    // The pixels before the bad index were stored.
    znSurface s;
    // A failed load does not take the buffer away. 0x03 is index 0 and then index 3, so the first
    // pixel is already the half-transparent red when the second one fails.
    ASSERT_TRUE(s.create(0, 0, "img"));
    EXPECT_FALSE(load(s, makeTestPng(pastPalette)));
    EXPECT_EQ(Bytes(s.pixels, s.pixels + 4), kRed128);
}

TEST_F(SurfaceTest, HugeHeadersAreRefusedBeforeAllocating) {
    // A header claiming a giant image with hardly any data behind it.
    znTestPng tiny = rgba(1, 1, {1, 2, 3, 4});
    std::string png = makeTestPng(tiny);
    // Width sits at byte 16 and height at byte 20, after the 8-byte signature, the chunk's length
    // and its type. Both are big-endian.
    auto setSize = [&](uint32_t w, uint32_t h) {
        std::string p = png;
        const unsigned char be[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                     uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
        std::memcpy(&p[16], be, 8);
        // Fix the header's CRC so libpng takes the size as given.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&p[12]), 17));
        const unsigned char c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        std::memcpy(&p[29], c, 4);
        return p;
    };
    znSurface s;
    ASSERT_TRUE(s.create(0, 0, "big"));
    EXPECT_FALSE(load(s, setSize(20000, 1)));
    EXPECT_EQ(heldError(), "sf:big, png-w: 20000/16384");
    // Without the reset the width message would still be the one held.
    errorInit();
    EXPECT_FALSE(load(s, setSize(1, 16385)));
    EXPECT_EQ(heldError(), "sf:big, png-h: 16385/16384");
    // Within the limit but far more rows than the data could inflate to: no surface is made.
    EXPECT_FALSE(load(s, setSize(16000, 16000)));
    // The codec's check on the data comes before resize(), which would have asked for 16000 x
    // 16000 x 4 = 1,024,000,000 bytes.
    EXPECT_EQ(s.pixels, nullptr);
}

// The PNG with a chunk put in after its header: the stated length (which may be far more than the
// data that follows), the type and the data, and the CRC of type and data unless `cut`.
std::string withChunkAfterHeader(const std::string& png, uint32_t length, const std::string& type,
                                 const std::string& data, bool cut) {
    // Four bytes of room for the length, which is filled in next. It is passed separately from the
    // data so that it can lie.
    std::string chunk(4, '\0');
    zn_test_png_detail::putBigEndian(chunk, 0, length);
    chunk += type + data;
    if (!cut) {
        chunk += std::string(4, '\0');
        // A PNG chunk's CRC leaves out the length, so it starts 4 bytes in.
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), uInt(type.size() + data.size()));
        zn_test_png_detail::putBigEndian(chunk, chunk.size() - 4, uint32_t(crc));
    }
    // Signature, then the header chunk's length, type, data and CRC: 33 bytes.
    const size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    // With `cut` the file ends right after the given data, so a larger stated length has nothing
    // behind it.
    return png.substr(0, afterHeader) + chunk + (cut ? "" : png.substr(afterHeader));
}

TEST_F(SurfaceTest, AChunkLongerThanTheFileIsRefusedBeforeAllocating) {
    const std::string png = makeTestPng(rgba(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
    // A text chunk that fits is read past, and the image loads as it is.
    znSurface plain;
    ASSERT_TRUE(plain.create(0, 0, "text"));
    ASSERT_TRUE(load(plain, withChunkAfterHeader(png, 13, "tEXt", std::string("Comment\0hello", 13), false)))
        << heldError();
    // The colours vanish because alpha is so low: 3 x 4 / 255 and 7 x 8 / 255 both truncate to 0.
    EXPECT_EQ(pixels(plain), (Bytes{0, 0, 0, 4, 0, 0, 0, 8}));
    // Chunks that claim 1.75 GiB in a file of some 60 bytes: a compressed text, a plain text and one
    // unknown to the decoder.
    for (const char* type : {"zTXt", "tEXt", "prIv"}) {
        // Reset for each type, so the peak checked below belongs to this load alone.
        largestAllocation = 0;
        znSurface s;
        ASSERT_TRUE(s.create(0, 0, "claim"));
        EXPECT_FALSE(load(s, withChunkAfterHeader(png, 0x70000000u, type, "Comment", true))) << type;
        EXPECT_EQ(s.pixels, nullptr) << type;
        // The bound of 1 MiB is checked only where allocations are being watched; the refusal is
        // checked everywhere.
        if (allocationsWatched) {
            EXPECT_LT(largestAllocation.load(), size_t(1) << 20) << type;
        }
    }
}

// Small images to cut and damage: RGBA, a 4-bit palette with transparency, interlaced RGBA.
std::vector<std::string> damageFixtures() {
    Bytes rows;
    // The bytes wrap at 256, which spreads the values over colours and alpha alike.
    for (int i = 0; i < 6 * 5 * 4; ++i) rows.push_back(static_cast<uint8_t>(i * 37));
    znTestPng laced = rgba(6, 5, rows);
    laced.interlaced = true;
    // Five 4-bit indices take 3 bytes a row, so two rows are 6 bytes. 0x12 alternates the clear
    // and the opaque colour.
    return {makeTestPng(rgba(6, 5, rows)), makeTestPng(paletted(4, 5, 2, Bytes(6, 0x12))),
            makeTestPng(laced)};
}

TEST_F(SurfaceTest, TruncatedDataFailsCleanly) {
    for (const std::string& png : damageFixtures()) {
        // Stops one byte short of the whole file. The longest pieces lack only part of the end
        // chunk and must still fail, so a load has to read on past the last pixel.
        for (size_t cut = 0; cut < png.size(); ++cut) {
            // A copy of exactly `cut` bytes, so reading past it shows under the sanitizer.
            std::vector<char> piece(png.begin(), png.begin() + cut);
            znSurface s;
            ASSERT_TRUE(s.create(0, 0, "cut"));
            znStream stream;
            // An empty piece is skipped, and so is one the stream itself will not open.
            if (cut > 0 && stream.openMemory(piece.data(), static_cast<int32_t>(cut))) {
                EXPECT_FALSE(s.loadPngAt(stream, 1, "1")) << cut;
            }
        }
    }
}

TEST_F(SurfaceTest, DamagedImagesGiveWhatTheirBytesHoldOrNothing) {
    for (const std::string& png : damageFixtures()) {
        // The chunks that every image needs, and the one it may do without (tRNS).
        std::vector<std::pair<size_t, size_t>> critical = {{0, 8}};
        // A chunk is length, type, data and CRC, so 12 bytes plus its data. The condition keeps
        // the length and type reads inside the file.
        for (size_t at = 8; at + 12 <= png.size();) {
            const size_t length = size_t(uint8_t(png[at])) << 24 | size_t(uint8_t(png[at + 1])) << 16 |
                                  size_t(uint8_t(png[at + 2])) << 8 | size_t(uint8_t(png[at + 3]));
            // tRNS is left out because libpng may drop a damaged optional chunk and still decode
            // the image, only without its transparency.
            if (png.compare(at + 4, 4, "tRNS") != 0) critical.emplace_back(at, at + 12 + length);
            at += 12 + length;
        }
        int decodedDamaged = 0;
        for (size_t at = 0; at < png.size(); ++at) {
            std::string bad = png;
            // XOR with a value that is not 0 always changes the byte.
            bad[at] = static_cast<char>(bad[at] ^ 0x5a);
            // As damaged, then with its checksums mended so that the damage reaches the decoder.
            for (bool mended : {false, true}) {
                const std::string damaged = mended ? pngWithMendedChecksums(bad) : bad;
                SCOPED_TRACE(testing::Message() << "byte " << at << (mended ? ", checksums mended" : ""));
                // The second decoder gets the same damaged bytes, so it decides for each case
                // whether a load must succeed and with which pixels.
                const std::optional<Bytes> expected = reference::pixelsOf(damaged);
                znSurface s;
                ASSERT_TRUE(s.create(0, 0, "bad"));
                const bool loaded = load(s, damaged);
                ASSERT_EQ(loaded, expected.has_value());
                if (loaded) {
                    EXPECT_EQ(pixels(s), *expected);
                    // Counts damage that loads and changes the picture. If it stayed 0, the
                    // comparison would have covered only refusals and unchanged images.
                    if (*expected != reference::pixelsOf(png)) ++decodedDamaged;
                }
            }
            // Damage to the signature or to a chunk every image needs is caught by its CRC.
            const bool inCritical = std::any_of(critical.begin(), critical.end(), [&](const auto& r) {
                return at >= r.first && at < r.second;
            });
            if (inCritical) {
                znSurface s;
                ASSERT_TRUE(s.create(0, 0, "bad"));
                EXPECT_FALSE(load(s, bad)) << "byte " << at;
            }
        }
        EXPECT_GT(decodedDamaged, 0) << "damage reaches the decoder";
    }
}

// ---- alpha companion

TEST_F(SurfaceTest, AlphaCompanionScalesByFifteenths) {
    znSurface s;
    ASSERT_TRUE(s.create(0, 0, "img"));
    Bytes rows;
    for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {255, 90, 30, 255});
    ASSERT_TRUE(load(s, makeTestPng(rgba(4, 1, rows))));
    const int32_t before = s.stamp;
    // The bytes hold indices 0, 15, 5 and 1. The companion's index is the factor itself, not its
    // palette colour: 0 and 15 leave the pixel alone, 5 gives 255 x 5 / 15 = 85 and 1 gives 17.
    // Alpha is scaled like the colours.
    znTestPng alpha = paletted(4, 4, 1, {0x0f, 0x51});
    alpha.alphas.clear();
    ASSERT_TRUE(applyAlpha(s, makeTestPng(alpha)));
    EXPECT_NE(s.stamp, before);
    const Bytes expected = {255, 90, 30, 255, 255, 90, 30, 255, 85, 30, 10, 85, 17, 6, 2, 17};
    EXPECT_EQ(pixels(s), expected);
}

TEST_F(SurfaceTest, AlphaCompanionRules) {
    znSurface s;
    ASSERT_TRUE(s.create(0, 0, "img"));
    ASSERT_TRUE(load(s, makeTestPng(rgba(2, 1, {1, 2, 3, 255, 4, 5, 6, 255}))));
    znTestPng eightBit = paletted(8, 2, 1, {0, 1});
    // A palette of another depth has its own message, while the RGBA companion below is refused
    // without one.
    EXPECT_FALSE(applyAlpha(s, makeTestPng(eightBit)));
    EXPECT_EQ(heldError(), "not4bit");

    errorInit();
    EXPECT_FALSE(applyAlpha(s, makeTestPng(rgba(2, 1, {0, 0, 0, 0, 0, 0, 0, 0}))));
    EXPECT_FALSE(errorRecorded());

    // Nothing was recorded since the last reset, so the size message is the one held. Three
    // columns do not fit a surface 2 wide.
    EXPECT_FALSE(applyAlpha(s, makeTestPng(paletted(4, 3, 1, {0x11, 0x10}))));
    EXPECT_EQ(heldError(), "sf:img, png-w: 3/2");

    // Without the area "1" there is nowhere to apply it.
    znSurface other;
    ASSERT_TRUE(other.create(0, 0, "other"));
    // The area is named "title", so the search for "1" finds nothing although the sizes match.
    ASSERT_TRUE(load(other, makeTestPng(rgba(2, 1, Bytes(8, 255))), "title"));
    errorInit();
    EXPECT_FALSE(applyAlpha(other, makeTestPng(paletted(4, 2, 1, {0x11}))));
    EXPECT_EQ(heldError(), "areaex 1, sf:other");

    // Never created, so it has no pixels and is refused before the stream is read.
    znSurface empty;
    EXPECT_FALSE(applyAlpha(empty, makeTestPng(paletted(4, 2, 1, {0x11}))));

    // Pixels but no area list: the companion applies at (0, 0).
    znSurface bare;
    // resize() alone makes pixels but no list; only create() makes that.
    ASSERT_TRUE(bare.resize(2, 1));
    std::fill(bare.pixels, bare.pixels + 8, uint8_t{255});
    // 0x50 is index 5, a third of 255. The companion is one pixel wide, so the second pixel keeps
    // its value.
    ASSERT_TRUE(applyAlpha(bare, makeTestPng(paletted(4, 1, 1, {0x50}))));
    EXPECT_EQ(pixels(bare), (Bytes{85, 85, 85, 85, 255, 255, 255, 255}));
}

// ---- areas

TEST_F(SurfaceTest, AreaPlacementErrors) {
    znSurface s;
    // The sheet has its size before the first load, so images must fit it and do not set it.
    ASSERT_TRUE(s.create(8, 8, "sheet"));
    const std::string small = makeTestPng(rgba(2, 2, Bytes(16, 255)));
    const std::string large = makeTestPng(rgba(4, 4, Bytes(64, 255)));
    ASSERT_TRUE(load(s, small, "1"));
    // The same name again at no larger size reuses the area.
    EXPECT_TRUE(load(s, small, "1"));

    // There would be space beside the first area, but the list holds only one.
    EXPECT_FALSE(load(s, small, "2"));
    EXPECT_EQ(heldError(), "sfareafl:2");
    errorInit();
    EXPECT_FALSE(load(s, large, "1"));
    EXPECT_EQ(heldError(), "extareaov:1");
    errorInit();
    EXPECT_FALSE(load(s, small, "1", 2)); // another key under the same name
    EXPECT_EQ(heldError(), "extareaov:1");
    errorInit();
    // The fit against the whole surface is checked before the area, so the message names the side
    // and not the area.
    EXPECT_FALSE(load(s, makeTestPng(rgba(9, 1, Bytes(36, 255))), "1"));
    EXPECT_EQ(heldError(), "sf:sheet, png-w: 9/8");
    errorInit();
    EXPECT_FALSE(load(s, makeTestPng(rgba(1, 9, Bytes(36, 255))), "1"));
    EXPECT_EQ(heldError(), "sf:sheet, png-h: 9/8");

    znArea* area = nullptr;
    EXPECT_TRUE(s.areaList->find(area, 1, "1"));
    // A failed find leaves `area` as it was, so the checks below still read the area found under
    // key 1.
    EXPECT_FALSE(s.areaList->find(area, 2, "1"));
    EXPECT_EQ(area->right, 2);
    EXPECT_EQ(area->bottom, 2);
    // Rectangles that only touch do not overlap.
    EXPECT_TRUE(s.areaList->isFree(2, 0, 8, 8));
    // The area covers 0 to 2 both ways, so this rectangle shares the pixel at (1, 1) with it.
    EXPECT_FALSE(s.areaList->isFree(1, 1, 3, 3));
    // Clear of the area, but its right edge of 9 is past the bound of 8.
    EXPECT_FALSE(s.areaList->isFree(2, 0, 9, 8));
}

TEST_F(SurfaceTest, PlaceKeepsAreasInsideTheBounds) {
    znAreaList list;
    ASSERT_TRUE(list.init());
    list.setBounds(4, 4);
    znArea* area = nullptr;
    // The refused request takes no slot, so the list's only one is free for the next line. An area
    // as large as the bounds is allowed.
    EXPECT_FALSE(list.place(area, 1, "x", 5, 1));
    EXPECT_TRUE(list.place(area, 1, "x", 4, 4));
}

// ---- scaling

TEST_F(SurfaceTest, ScalePixelsTable) {
    const uint32_t P = 0x11111111, Q = 0x22222222;
    const uint32_t wide[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* what;
        std::vector<uint32_t> source;
        int w, h;
        float factor;
        bool ok;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"x2", {P, Q}, 2, 1, 2.0f, true, {P, P, Q, Q, P, P, Q, Q}},
        {"x0.5", {wide, wide + 8}, 4, 2, 0.5f, true, {0, 2}},
        {"x1.5 copies once", {P, Q}, 2, 1, 1.5f, true, {P, Q}},
        {"x0.25", {P, Q}, 2, 1, 0.25f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four spare words follow the expected pixels; the last must keep its marker, which shows
        // that writing did not run that far.
        std::vector<uint32_t> out(c.expected.size() + 4, 0xdeadbeef);
        EXPECT_EQ(scalePixels(reinterpret_cast<uint8_t*>(out.data()),
                              reinterpret_cast<const uint8_t*>(c.source.data()), c.w, c.h, c.factor),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + c.expected.size()), c.expected);
        }
        EXPECT_EQ(out.back(), 0xdeadbeef);
    }
}

TEST_F(SurfaceTest, ScaledCopyAndScale) {
    znSurface s;
    ASSERT_TRUE(s.create(2, 1, "s"));
    // The first bytes of the two pixels, so the copies can be told apart.
    s.pixels[0] = 7;
    s.pixels[4] = 9;
    uint8_t* copy = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(s.scaledCopy(copy, w, h, 3.0f));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    // Each pixel is repeated three times: columns 0 to 2 hold 7, and column 3 is the first 9.
    EXPECT_EQ(copy[4 * 2], 7);
    EXPECT_EQ(copy[4 * 3], 9);
    // Row 2, column 5: the last pixel of the 6 x 3 copy.
    EXPECT_EQ(copy[(6 * 2 + 5) * 4], 9);
    freeAndNull(copy);

    // A zero factor gives zero sides, and the message is that of an allocation of 0 bytes.
    EXPECT_FALSE(s.scaledCopy(copy, w, h, 0.0f));
    EXPECT_EQ(heldError(), "** znMEM-z **");
    errorInit();
    // Sizes are computed wide: a factor that would overflow 32 bits is refused.
    EXPECT_FALSE(s.scaledCopy(copy, w, h, 1.5e9f));
    EXPECT_EQ(heldError(), "** znMEM **");
    // freeAndNull had cleared the pointer, so this shows that neither failed call wrote to it.
    EXPECT_EQ(copy, nullptr);

    const int32_t before = s.stamp;
    ASSERT_TRUE(s.scale(2.0f));
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.pitch, 16);
    EXPECT_NE(s.stamp, before);
    // The second row starts at byte 16 and its fourth pixel 12 bytes later, which is the repeated
    // 9.
    EXPECT_EQ(s.pixels[16 + 12], 9);
}

// ---- blitting

class BlitTest : public SurfaceTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so errorInit() is reached only through this call.
        SurfaceTest::SetUp();
        ASSERT_TRUE(dst.create(4, 3, "dst"));
        // One column and one row larger than the target, so a whole copy has to be clipped. The
        // target starts zeroed and source alpha is 255, so alpha 0 in the target marks a pixel
        // that was not written.
        ASSERT_TRUE(src.create(5, 4, "src"));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                uint8_t* p = src.pixel(x, y);
                p[0] = static_cast<uint8_t>(10 * y + x); // tells where a pixel came from
                p[1] = 100;
                p[2] = 0;
                p[3] = 255;
            }
    }
    uint8_t red(int x, int y) const { return dst.pixel(x, y)[0]; }
    znSurface dst, src;
};

TEST_F(BlitTest, NegativeOffsetsSkipSourceColumnsAndRows) {
    // Three columns and two rows fall off, which leaves 2 x 2 pixels from the source's lower right
    // corner.
    ASSERT_TRUE(dst.blit(src, 0, 0, 5, 4, -3, -2, 0));
    EXPECT_EQ(red(0, 0), 23); // source column 3, row 2
    EXPECT_EQ(red(1, 0), 24);
    EXPECT_EQ(red(0, 1), 33);
    EXPECT_EQ(dst.pixel(2, 0)[3], 0); // beyond the source: untouched
}

TEST_F(BlitTest, ClipsToBothSurfaces) {
    // The source rectangle reaches past the source surface on every side: only the real
    // pixels are read.
    ASSERT_TRUE(dst.blit(src, -2, -1, 9, 9, 0, 0, 0));
    // The two missing columns and the missing row shift the picture, so source pixel (0, 0) lands
    // at (2, 1).
    EXPECT_EQ(red(2, 1), 0);
    EXPECT_EQ(red(3, 1), 1);
    EXPECT_EQ(red(2, 2), 10);
    EXPECT_EQ(dst.pixel(0, 0)[3], 0);
    // Only columns 3 and 4 of rows 2 and 3 exist. The blit before began at row 1, so (2, 0) is
    // still clear for the check below.
    ASSERT_TRUE(dst.blit(src, 3, 2, 40, 40, 0, 0, 0));
    EXPECT_EQ(red(0, 0), 23);
    EXPECT_EQ(red(1, 1), 34);
    EXPECT_EQ(dst.pixel(2, 0)[3], 0) << "columns past the source edge stay untouched";

    // Refused in turn: x at the width, y at the height, an empty rectangle, a target wholly left
    // of the surface and a source rectangle starting past the right edge. Then either side lacks
    // pixels.
    EXPECT_FALSE(dst.blit(src, 0, 0, 5, 4, 4, 0, 0));
    EXPECT_FALSE(dst.blit(src, 0, 0, 5, 4, 0, 3, 0));
    EXPECT_FALSE(dst.blit(src, 2, 0, 2, 4, 0, 0, 0));
    EXPECT_FALSE(dst.blit(src, 0, 0, 5, 4, -5, 0, 0));
    EXPECT_FALSE(dst.blit(src, 6, 0, 9, 4, 0, 0, 0));
    znSurface none;
    EXPECT_FALSE(dst.blit(none, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(none.blit(src, 0, 0, 1, 1, 0, 0, 0));
}

TEST_F(BlitTest, Modes) {
    auto setDst = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = dst.pixel(0, 0);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    auto setSrc = [&](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = src.pixel(0, 0);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    struct Case {
        int mode;
        Bytes source, destination, expected;
    } cases[] = {
        {0, {1, 2, 3, 0}, {9, 9, 9, 9}, {1, 2, 3, 0}},
        {1, {1, 2, 3, 0}, {9, 9, 9, 9}, {9, 9, 9, 9}},
        {1, {1, 2, 3, 1}, {9, 9, 9, 9}, {1, 2, 3, 1}},
        // Add: d + s x a / 255, capped, destination alpha kept.
        {2, {200, 100, 51, 128}, {100, 200, 0, 7}, {200, 250, 25, 7}},
        // Blend: d + a x (s - d) / 255 truncated toward zero.
        {3, {200, 0, 100, 128}, {100, 100, 100, 7}, {150, 50, 100, 7}},
        {3, {1, 2, 3, 255}, {100, 100, 100, 7}, {1, 2, 3, 255}},
        {3, {1, 2, 3, 0}, {100, 100, 100, 7}, {100, 100, 100, 7}},
        {9, {1, 2, 3, 255}, {100, 100, 100, 7}, {100, 100, 100, 7}},
    };
    // The half-alpha rows by hand: adding gives 100 + 200 x 128 / 255 = 200, and 51 x 128 / 255
    // truncates to 25. Blending 100 toward 200 gives 150 and toward 0 gives 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setSrc(c.source[0], c.source[1], c.source[2], c.source[3]);
        setDst(c.destination[0], c.destination[1], c.destination[2], c.destination[3]);
        const int32_t before = dst.stamp;
        ASSERT_TRUE(dst.blit(src, 0, 0, 1, 1, 0, 0, c.mode));
        // Holds for the unknown mode 9 and for clear source pixels too: the stamp tells that a
        // blit ran, not that a byte changed.
        EXPECT_NE(dst.stamp, before);
        EXPECT_EQ(Bytes(dst.pixel(0, 0), dst.pixel(0, 0) + 4), c.expected);
    }
}

// ---- surface state

TEST_F(SurfaceTest, StampsAndPixelLifetime) {
    znSurface s;
    EXPECT_FALSE(s.clearPixels());
    int32_t w = 0, h = 0;
    EXPECT_FALSE(s.getSize(w, h));
    EXPECT_FALSE(s.resize(0, 4));
    ASSERT_TRUE(s.create(3, 2, "s"));
    EXPECT_TRUE(s.getSize(w, h));
    // Checks both sides at once: 3 x 10 + 2.
    EXPECT_EQ(w * 10 + h, 32);
    const int32_t a = s.stamp;
    s.pixels[0] = 1;
    ASSERT_TRUE(s.clearPixels());
    EXPECT_EQ(s.pixels[0], 0);
    EXPECT_GT(s.stamp, a);
    znSurface other;
    ASSERT_TRUE(other.create(1, 1, nullptr));
    // All surfaces draw on one counter, so two of them do not get the same value.
    EXPECT_NE(other.stamp, s.stamp);
    EXPECT_STREQ(other.displayName(), "");
    // The size is refused before the old pixels are released, so the surface still has them for
    // the next step.
    EXPECT_FALSE(s.resize(kSurfaceMaxSide + 1, 1));
    s.releasePixels();
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
}

TEST_F(SurfaceTest, PaletteTable) {
    znPalette p;
    // Zero is not caught by the check for negative counts; it goes on to the allocator, whose
    // message is expected below.
    EXPECT_FALSE(p.allocate(0));
    EXPECT_EQ(heldError(), "** znMEM-z **");
    ASSERT_TRUE(p.allocate(4));
    uint32_t* table = p.colors;
    EXPECT_TRUE(p.setRgb(2, 1, 2, 3));
    EXPECT_EQ(p.used, 3);
    // Entry 3 exists but no colour was set there, and alpha can only be changed below `used`.
    EXPECT_FALSE(p.setAlpha(3, 9));
    EXPECT_TRUE(p.setAlpha(2, 9));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&p.colors[2])[3], 9);
    EXPECT_FALSE(p.setRgb(4, 0, 0, 0));
    ASSERT_TRUE(p.allocate(3)); // reuses the table, zeroed
    EXPECT_EQ(p.colors, table);
    // This entry held a colour and an alpha before the second allocate.
    EXPECT_EQ(p.colors[2], 0u);
}

// ---- writing

TEST_F(SurfaceTest, SavePngRoundTrips) {
    znSurface s;
    ASSERT_TRUE(s.create(5, 3, "shot"));
    for (int i = 0; i < 15; ++i) {
        uint8_t* p = s.pixels + i * 4;
        // Every fourth pixel is clear with zero colours, as premultiplied pixels are, so
        // multiplying again on load does not change it.
        const bool clear = i % 4 == 3;
        p[0] = clear ? 0 : static_cast<uint8_t>(i * 17);
        p[1] = clear ? 0 : static_cast<uint8_t>(255 - i);
        p[2] = clear ? 0 : 3;
        p[3] = clear ? 0 : 255;
    }
    s.pixels[4 * 14 + 3] = 128; // a premultiplied pixel is written as stored
    const std::string path = host.path("shot.png");
    {
        // The inner scope ends the stream before the file is read back.
        znStream out;
        ASSERT_TRUE(out.openWrite(path.c_str()));
        ASSERT_TRUE(s.savePng(out));
    }
    const std::string bytes = host.readFile("shot.png");
    ASSERT_GT(bytes.size(), 8u);
    znSurface back;
    ASSERT_TRUE(back.create(0, 0, "back"));
    ASSERT_TRUE(load(back, bytes));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    // Opaque and clear pixels come back exactly; the half-transparent one is multiplied again.
    Bytes expected = pixels(s);
    const uint8_t* last = s.pixels + 4 * 14;
    const float f = 128 / 255.0f;
    // The pixel was stored as 238, 241, 3 at alpha 128 and comes back as 119, 120, 1.
    expected[4 * 14] = static_cast<uint8_t>(static_cast<int>(last[0] * f));
    expected[4 * 14 + 1] = static_cast<uint8_t>(static_cast<int>(last[1] * f));
    expected[4 * 14 + 2] = static_cast<uint8_t>(static_cast<int>(last[2] * f));
    EXPECT_EQ(pixels(back), expected);

    znSurface empty;
    znStream out;
    ASSERT_TRUE(out.openWrite(host.path("none.png").c_str()));
    EXPECT_FALSE(empty.savePng(out));
    znPngCodec codec;
    // A depth of 16 is refused; surfaces pass their own `bits`, which resize() sets to 8.
    EXPECT_FALSE(codec.openWrite(out, 2, 2, 16));
}

} // namespace
