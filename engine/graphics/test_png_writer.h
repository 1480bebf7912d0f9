#pragma once
// Test fixtures: PNG bytes made with libpng from raw rows, in any colour type and depth the tests
// need (palette, transparency, interlace). Used by tests and the fuzz corpus only.

#include <csetjmp>
#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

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
