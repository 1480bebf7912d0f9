/*
 * Reads PNG images from a stream into a caller's RGBA buffer and writes RGBA buffers back as PNG,
 * on top of libpng. openRead parses the header and fixes the row size; readRgba or readAlphaScale
 * then decode all rows into an own buffer and convert them pixel by pixel. Writing goes through
 * openWrite and then writePalette. One codec holds a single libpng struct for either direction,
 * with writing_ telling which, so each open releases both sides first. A failed open keeps its
 * struct until the next open or the destructor.
 */
#include "engine/graphics/png_codec.h"

#include "engine/data/error.h"
#include "engine/data/memory.h"
#include "engine/data/stream.h"

#include <csetjmp>
#include <png.h>

// Each function below that calls libpng sets its own jump point and holds nothing that needs a
// destructor, so a libpng error unwinds only plain C frames.
namespace {

// libpng requires that an error handler does not return. The jump lands in the setjmp of the
// function that called libpng, which then returns false; the message is dropped.
void pngOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngOnWarning(png_structp, png_const_charp) {}
void pngFlushNothing(png_structp) {}

// On failure nothing stays allocated. On success the caller owns both structs, and io has to
// outlive them, as streamRead gets it back from libpng.
bool pngCreateRead(png_structp* png, png_infop* info, void* io) {
    *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngOnError, pngOnWarning);
    if (!*png) return false;
    *info = png_create_info_struct(*png);
    if (!*info) {
        png_destroy_read_struct(png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(*png, io, &znPngCodec::streamRead);
    // Every chunk but the header, palette, transparency, data and end is skipped unread: nothing
    // here uses them, and libpng would allocate a text's or a profile's stated length before
    // reading it, so that a few bytes claiming gigabytes would get them.
    png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    return true;
}

bool pngReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, int* depth,
                   int* colorType, int* interlace, int* compression, int* filter) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return png_get_IHDR(png, info, width, height, depth, colorType, interlace, compression, filter) != 0;
}

// The arrays handed out belong to libpng and live as long as its structs. A missing chunk gives a
// count of 0, which is no error here.
bool pngGetPalette(png_structp png, png_infop info, png_colorp* colors, int* count, png_bytep* alphas,
                   int* alphaCount) {
    if (setjmp(png_jmpbuf(png))) return false;
    *count = 0;
    *alphaCount = 0;
    if (!png_get_PLTE(png, info, colors, count)) *count = 0;
    if (!png_get_tRNS(png, info, alphas, alphaCount, nullptr)) *alphaCount = 0;
    return true;
}

bool pngStartImage(png_structp png, png_infop info, bool interlaced, size_t* rowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Has to come before the update below: it makes libpng merge the passes into whole rows.
    if (interlaced) png_set_interlace_handling(png);
    // Row bytes are final only after this call.
    png_read_update_info(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool pngReadImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool pngCreateWrite(png_structp* png, png_infop* info, void* io) {
    *png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngOnError, pngOnWarning);
    if (!*png) return false;
    *info = png_create_info_struct(*png);
    if (!*info) {
        png_destroy_write_struct(png, nullptr);
        return false;
    }
    png_set_write_fn(*png, io, &znPngCodec::streamWrite, pngFlushNothing);
    return true;
}

bool pngSetRgbaHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    return true;
}

bool pngWriteAll(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Deflate never packs more than about 1032 bytes into one, so an image whose rows could not come
// out of the bytes left in the stream is refused before its buffers are allocated.
bool rowsCanFit(znStream& stream, int64_t rawBytes) {
    int32_t size = 0;
    if (!stream.getSize(&size)) return true;
    const int64_t left = static_cast<int64_t>(size) - stream.position();
    return rawBytes <= (left > 0 ? left : 0) * 1032 + 65536;
}

} // namespace

znPngCodec::~znPngCodec() {
    release();
    releaseWriter();
}

// Called by libpng in the middle of a decode. png_error does not return, so a short read ends the
// whole operation.
void znPngCodec::streamRead(png_struct_def* png, uint8_t* data, size_t length) {
    auto* stream = static_cast<znStream*>(png_get_io_ptr(png));
    if (!stream || !stream->read(data, 1, length)) png_error(png, "short read");
}

void znPngCodec::streamWrite(png_struct_def* png, uint8_t* data, size_t length) {
    auto* stream = static_cast<znStream*>(png_get_io_ptr(png));
    if (!stream || !stream->write(data, 1, length)) png_error(png, "short write");
}

void znPngCodec::release() {
    // A write struct needs the other destroy function and is left to releaseWriter.
    if (png && !writing_) {
        png_structp p = png;
        png_infop i = info;
        png_destroy_read_struct(&p, i ? &i : nullptr, nullptr);
        png = nullptr;
        info = nullptr;
    }
    freeAndNull(rows);
    freeAndNull(rowData_);
    headerRead = false;
    // The stream is the caller's and is only forgotten, not closed.
    stream_ = nullptr;
    width = height = rowBytes = 0;
    kind = kindOther;
    palette.release();
}

void znPngCodec::releaseWriter() {
    if (png && writing_) {
        png_structp p = png;
        png_infop i = info;
        png_destroy_write_struct(&p, i ? &i : nullptr);
        png = nullptr;
        info = nullptr;
    }
    // Frees only the row pointers; while writing they point into the caller's pixels.
    freeAndNull(rows);
    writing_ = false;
}

bool znPngCodec::openRead(znStream& stream) {
    release();
    releaseWriter();
    png_structp p = nullptr;
    png_infop i = nullptr;
    if (!pngCreateRead(&p, &i, &stream)) return false;
    // Stored before the header is read, so that a failure below still leaves the structs where
    // release finds them.
    png = p;
    info = i;
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, inter = 0, comp = 0, filt = 0;
    if (!pngReadHeader(p, i, &w, &h, &depth, &colorType, &inter, &comp, &filt)) return false;
    if (depth != 8 && depth != 4) return false;
    // At 4 bytes a pixel the row size must fit an int32_t, so the widest image is 536870911
    // pixels.
    if (w == 0 || h == 0 || w > 0x7fffffff / 4 || h > 0x7fffffff) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    bitDepth = depth;
    interlace = inter;
    compression = comp;
    filter = filt;
    int64_t bytes = 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        kind = kindRgb;
        bytes = 3 * static_cast<int64_t>(width);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        kind = kindPalette;
        // Rounded up to a multiple of 4 bytes: 9 pixels of 4 bits are 36 bits, which gives 8
        // bytes.
        bytes = ((depth * static_cast<int64_t>(width) + 31) / 32) * 4;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        kind = kindRgba;
        bytes = 4 * static_cast<int64_t>(width);
        break;
    default:
        // Other colour types open, so their size can be asked, but both read methods refuse them.
        kind = kindOther;
        bytes = 4 * static_cast<int64_t>(width);
        break;
    }
    rowBytes = static_cast<int32_t>(bytes);
    // Set last: the read methods test it, so a header refused above cannot be decoded.
    headerRead = true;
    stream_ = &stream;
    return true;
}

bool znPngCodec::dataCanHold() const {
    return headerRead && stream_ && rowsCanFit(*stream_, static_cast<int64_t>(rowBytes) * height);
}

bool znPngCodec::readRows() {
    size_t libRowBytes = 0;
    if (!pngStartImage(png, info, interlace != PNG_INTERLACE_NONE, &libRowBytes)) return false;
    // The buffer is laid out with rowBytes, so a longer row from libpng would run past its end.
    if (libRowBytes == 0 || libRowBytes > static_cast<size_t>(rowBytes)) return false;
    if (!dataCanHold()) return false;
    freeAndNull(rows);
    freeAndNull(rowData_);
    if (!zeroAlloc(rowData_, static_cast<size_t>(rowBytes) * static_cast<size_t>(height))) return false;
    if (!zeroAlloc(rows, sizeof(uint8_t*) * static_cast<size_t>(height))) return false;
    // libpng fills the image through this table of row starts.
    for (int32_t r = 0; r < height; ++r) rows[r] = rowData_ + static_cast<size_t>(rowBytes) * r;
    return pngReadImage(png, rows);
}

// With a width of 10, x 3 and y 2 this is (20 + 3) x 4 = 92 bytes in. Nothing is clipped, so the
// destination must have room for the whole image at x, y.
static uint8_t* destinationRow(uint8_t* destination, int32_t destinationWidth, int32_t x, int32_t y) {
    return destination + (static_cast<int64_t>(y) * destinationWidth + x) * 4;
}

// Premultiplies unless straight alpha is asked for. False can come after some rows are already
// written, as a bad palette index is found only on the way.
bool znPngCodec::readRgba(uint8_t* destination, int32_t destinationWidth, int32_t x, int32_t y, znPngAlpha alpha) {
    if (!headerRead || !png || !destination) return false;
    if (kind == kindPalette) {
        png_colorp colors = nullptr;
        png_bytep alphas = nullptr;
        int count = 0, alphaCount = 0;
        if (!pngGetPalette(png, info, &colors, &count, &alphas, &alphaCount)) return false;
        if (count <= 0 || !palette.allocate(count)) return false;
        for (int c = 0; c < count; ++c) palette.setRgb(c, colors[c].red, colors[c].green, colors[c].blue);
        // The transparency list may be shorter than the palette; later entries keep what setRgb
        // gave them.
        for (int c = 0; c < alphaCount && alphas; ++c) palette.setAlpha(c, alphas[c]);
    } else if (kind != kindRgb && kind != kindRgba) {
        return false;
    }
    if (!readRows()) return false;

    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows[r];
        uint8_t* out = destinationRow(destination, destinationWidth, x, y + r);
        for (int32_t c = 0; c < width; ++c, out += 4) {
            if (kind == kindPalette) {
                // Two 4-bit pixels share a byte, the left one in the high half: 0xA3 is index 10,
                // then 3.
                const int index = bitDepth == 8 ? src[c]
                                  : (c & 1)     ? (src[c >> 1] & 0x0f)
                                                : (src[c >> 1] >> 4);
                if (index >= palette.used) return false;
                const uint8_t* color = reinterpret_cast<const uint8_t*>(&palette.colors[index]);
                // 255 makes the division below a no-op for straight alpha. Otherwise 200 at alpha
                // 127 becomes 25400 / 255 = 99, cut down.
                const int a = alpha == pngAlphaStraight ? 255 : color[3];
                out[0] = static_cast<uint8_t>(color[0] * a / 255);
                out[1] = static_cast<uint8_t>(color[1] * a / 255);
                out[2] = static_cast<uint8_t>(color[2] * a / 255);
                out[3] = color[3];
            } else if (kind == kindRgb) {
                out[0] = src[c * 3];
                out[1] = src[c * 3 + 1];
                out[2] = src[c * 3 + 2];
                out[3] = 255;
            } else {
                const uint8_t* p = src + c * 4;
                const float f = alpha == pngAlphaStraight ? 1.0f : p[3] / 255.0f;
                out[0] = static_cast<uint8_t>(static_cast<int>(p[0] * f));
                out[1] = static_cast<uint8_t>(static_cast<int>(p[1] * f));
                out[2] = static_cast<uint8_t>(static_cast<int>(p[2] * f));
                out[3] = p[3];
            }
        }
    }
    return true;
}

// Uses a 4-bit image as a mask over pixels already in the destination: the palette index itself,
// not its colour, is the strength.
bool znPngCodec::readAlphaScale(uint8_t* destination, int32_t destinationWidth, int32_t x, int32_t y) {
    if (!headerRead || !png || !destination) return false;
    if (kind != kindPalette) return false;
    if (bitDepth != 4) {
        errorSet("not4bit");
        return false;
    }
    if (!readRows()) return false;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = rows[r];
        uint8_t* out = destinationRow(destination, destinationWidth, x, y + r);
        for (int32_t c = 0; c < width; ++c, out += 4) {
            const int v = (c & 1) ? (src[c >> 1] & 0x0f) : (src[c >> 1] >> 4);
            // Indices 0 and 15 leave the pixel as it is.
            if (v == 0 || v == 15) continue;
            const float scale = static_cast<float>(v) / 15.0f;
            // Alpha is scaled with the colours, so premultiplied pixels stay consistent. Index 8
            // turns 200 into 106.
            for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(static_cast<int>(scale * out[b]));
        }
    }
    return true;
}

bool znPngCodec::openWrite(znStream& stream, int32_t w, int32_t h, int32_t bits) {
    release();
    releaseWriter();
    if (bits != 8 || w <= 0 || h <= 0) return false;
    png_structp p = nullptr;
    png_infop i = nullptr;
    if (!pngCreateWrite(&p, &i, &stream)) return false;
    png = p;
    info = i;
    // From here on the struct is releaseWriter's to destroy, even if setting the header fails.
    writing_ = true;
    width = w;
    height = h;
    bitDepth = 8;
    kind = kindRgba;
    return pngSetRgbaHeader(p, i, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h));
}

// Takes width x 4 bytes a row with no padding, top row first, and writes the whole file, header
// included. The row pointers refer to the caller's pixels, which libpng only reads.
bool znPngCodec::writePalette(const uint8_t* pixels) {
    if (!png || !writing_ || !pixels) return false;
    freeAndNull(rows);
    if (!zeroAlloc(rows, sizeof(uint8_t*) * static_cast<size_t>(height))) return false;
    for (int32_t r = 0; r < height; ++r)
        rows[r] = const_cast<uint8_t*>(pixels) + static_cast<size_t>(width) * 4 * r;
    return pngWriteAll(png, info, rows);
}

bool pngReadStraight(znStream& stream, int32_t maxSide, std::vector<uint8_t>& rgba, int32_t& width,
                     int32_t& height) {
    rgba.clear();
    znPngCodec codec;
    // All size checks come before the resize, so a small file that claims a huge image costs no
    // memory.
    if (!codec.openRead(stream) || codec.width > maxSide || codec.height > maxSide || !codec.dataCanHold())
        return false;
    rgba.resize(static_cast<size_t>(codec.width) * static_cast<size_t>(codec.height) * 4);
    if (!codec.readRgba(rgba.data(), codec.width, 0, 0, pngAlphaStraight)) {
        rgba.clear();
        return false;
    }
    // Set only on success; after a failure rgba is empty and both sizes keep their old values.
    width = codec.width;
    height = codec.height;
    return true;
}
