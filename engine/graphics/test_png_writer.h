#pragma once
// Test fixtures: PNG bytes made with libpng from raw rows, in any colour type and depth the tests
// need (palette, transparency, interlace), and damaged PNG bytes mended so that libpng's checksums
// let them through to the decoder. Used by tests and the fuzz target only.

#include <csetjmp>
#include <cstdint>
#include <png.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

struct znTestPng {
    int width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> palette; // R, G, B triples
    std::vector<uint8_t> alphas;  // palette transparency
    std::vector<uint8_t> rows;    // packed rows as the colour type and depth lay them out
};

namespace zn_test_png_detail {
inline void append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
inline void flushNothing(png_structp) {}
inline void silentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Kept free of C++ objects: libpng leaves by longjmp on error.
inline bool write(png_structp png, png_infop info, const znTestPng* image, png_bytepp rowPointers,
                  void* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, append, flushNothing);
    png_set_check_for_invalid_index(png, 0); // tests write indices past the palette on purpose
    png_set_IHDR(png, info, image->width, image->height, image->bitDepth, image->colorType,
                 image->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image->palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image->palette.data()),
                     static_cast<int>(image->palette.size() / 3));
    if (!image->alphas.empty())
        png_set_tRNS(png, info, image->alphas.data(), static_cast<int>(image->alphas.size()), nullptr);
    png_write_info(png, info);
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    return true;
}
} // namespace zn_test_png_detail

// The bytes of the PNG, or "" when libpng refused the description.
inline std::string makeTestPng(const znTestPng& image) {
    std::string out;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, zn_test_png_detail::silentError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    const size_t rowBytes = image.height > 0 ? image.rows.size() / image.height : 0;
    std::vector<png_bytep> pointers(image.height);
    for (int r = 0; r < image.height; ++r)
        pointers[r] = const_cast<png_bytep>(image.rows.data()) + rowBytes * r;
    if (!zn_test_png_detail::write(png, info, &image, pointers.data(), &out)) out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace zn_test_png_detail {
inline uint32_t bigEndian(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}
inline void putBigEndian(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// The whole chunks as (start, data length); the walk stops at a chunk that runs past the end.
inline std::vector<std::pair<size_t, uint32_t>> chunks(const std::string& png) {
    std::vector<std::pair<size_t, uint32_t>> out;
    for (size_t at = 8; png.size() >= at + 12;) {
        const uint32_t length = bigEndian(png, at);
        if (length > png.size() - at - 12) break;
        out.emplace_back(at, length);
        at += 12 + size_t(length);
    }
    return out;
}

// Where the image data inflates to its end, makes its Adler-32 (the 4 bytes after the deflate
// stream) the checksum of what it inflates to.
inline void mendAdler(std::string& png, const std::vector<std::pair<size_t, uint32_t>>& list) {
    std::vector<size_t> where; // file offset of each byte of the zlib stream
    std::string data;
    for (const auto& [at, length] : list)
        if (png.compare(at + 4, 4, "IDAT") == 0)
            for (uint32_t i = 0; i < length; ++i) {
                where.push_back(at + 8 + i);
                data += png[at + 8 + i];
            }
    if (data.size() < 6) return;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return; // raw deflate after the 2-byte zlib header
    z.next_in = reinterpret_cast<Bytef*>(data.data() + 2);
    z.avail_in = static_cast<uInt>(data.size() - 2);
    uLong adler = adler32(0, nullptr, 0);
    Bytef piece[4096];
    int result = Z_OK;
    uLong produced = 0;
    while (result == Z_OK && produced < (uLong(1) << 26)) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        result = inflate(&z, Z_NO_FLUSH);
        const uInt got = static_cast<uInt>(sizeof piece - z.avail_out);
        adler = adler32(adler, piece, got);
        produced += got;
        if (result == Z_BUF_ERROR) break;
    }
    const size_t end = 2 + z.total_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END || end + 4 > data.size()) return;
    for (int i = 0; i < 4; ++i) png[where[end + size_t(i)]] = static_cast<char>(adler >> (24 - 8 * i));
}
} // namespace zn_test_png_detail

// The bytes with the image data's Adler-32 and every whole chunk's CRC made anew, so that damage
// inside a chunk reaches the decoder instead of stopping at libpng's checks. A chunk: a 4-byte
// big-endian length, the 4-byte type, the data, then the CRC-32 of type and data.
inline std::string pngWithMendedChecksums(std::string png) {
    using namespace zn_test_png_detail;
    const auto list = chunks(png);
    mendAdler(png, list);
    for (const auto& [at, length] : list) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
        putBigEndian(png, at + 8 + length, crc);
    }
    return png;
}
