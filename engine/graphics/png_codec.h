#pragma once
// PNG reading and writing over a znStream through libpng. libpng reports errors by longjmp, so
// every libpng call sits in a small function of its own that holds no C++ object.

#include "engine/graphics/surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How the colour of a pixel that is not opaque comes out: premultiplied by its alpha, as the
// surfaces hold pixels, or straight, as the PNG has it (for what takes pixels outside the
// renderer, such as the window's icon).
enum znPngAlpha { pngAlphaPremultiplied, pngAlphaStraight };

struct png_struct_def;
struct png_info_def;
class znStream;

class znPngCodec {
public:
    znPngCodec() = default;
    ~znPngCodec();
    znPngCodec(const znPngCodec&) = delete;
    znPngCodec& operator=(const znPngCodec&) = delete;

    // Reads the header. Only bit depths 8 and 4 are accepted.
    bool openRead(znStream& stream);
    // Reads the image into a buffer `destinationWidth` pixels wide at (x, y), premultiplied unless
    // asked otherwise. The caller has made sure the image fits there.
    bool readRgba(uint8_t* destination, int32_t destinationWidth, int32_t x, int32_t y,
                  znPngAlpha alpha = pngAlphaPremultiplied);
    // Scales the destination pixels by the 4-bit indices of a palette image (v / 15; 0 and 15
    // leave a pixel alone).
    bool readAlphaScale(uint8_t* destination, int32_t destinationWidth, int32_t x, int32_t y);

    // False when the bytes left in the stream could never inflate to the image's rows: the
    // header of a tiny file must not make a giant allocation.
    bool dataCanHold() const;

    bool openWrite(znStream& stream, int32_t width, int32_t height, int32_t bits);
    // Writes the header chunks, `height` rows of width x 4 bytes from `pixels`, and the end.
    bool writePalette(const uint8_t* pixels);

    void release();
    void releaseWriter();

    static void streamRead(png_struct_def* png, uint8_t* data, size_t length);
    static void streamWrite(png_struct_def* png, uint8_t* data, size_t length);

    enum Kind { kindOther = 0, kindPalette = 1, kindRgb = 2, kindRgba = 3 };

    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    uint8_t** rows = nullptr;
    bool headerRead = false;
    int32_t width = 0, height = 0, rowBytes = 0;
    int32_t kind = kindOther;
    int32_t bitDepth = 0, interlace = 0, compression = 0, filter = 0;
    znPalette palette;

private:
    bool readRows();
    bool writing_ = false;
    znStream* stream_ = nullptr;
    uint8_t* rowData_ = nullptr;
};

// A whole PNG image as straight RGBA, rows packed (width x 4 bytes each), no side above `maxSide`.
// False, with `rgba` empty, for anything the reader refuses; nothing is recorded.
bool pngReadStraight(znStream& stream, int32_t maxSide, std::vector<uint8_t>& rgba, int32_t& width,
                     int32_t& height);
