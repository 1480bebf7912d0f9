/*
 * Encodes small PNGs in memory, wraps them in a package, imports that into a catalog and loads
 * images by name, then checks the pixels and the recorded error. An image and its alpha companion,
 * named with a trailing "-", travel in the same package. The first error recorded is kept until
 * errorInit(), so a test that provokes several must reset between them or it would see the old
 * one.
 */
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_png_writer.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A plain one-group package "img" of every-language PNG entries.
std::string imagePackage(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    auto int32 = [&](int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto text = [&](const std::string& s) {
        // The length goes in front because PNG data contains zero bytes, so no terminator could
        // mark its end.
        int32(static_cast<int32_t>(s.size()));
        out += s;
    };
    // Written in order: the group count, an eight-character tag, the group name, the entry count,
    // then for each entry one language byte and three length-prefixed strings. "img" and "png" are
    // the group and extension that loadImage() asks for.
    int32(1);
    out += "plaingrp";
    text("img");
    int32(static_cast<int32_t>(entries.size()));
    for (const auto& [name, bytes] : entries) {
        out += static_cast<char>(-1);
        text(name);
        text("png");
        text(bytes);
    }
    return out;
}

std::string opaque(int w, int h) {
    znTestPng p;
    p.width = w;
    p.height = h;
    p.rows.assign(static_cast<size_t>(w) * h * 4, 200);
    // Alpha is every fourth byte from index 3. At 255 it leaves the colours at 200 even when they
    // are multiplied by it.
    for (size_t i = 3; i < p.rows.size(); i += 4) p.rows[i] = 255;
    return makeTestPng(p);
}

// At depth 4 one packed byte holds two pixels, the high half first: 0x50 is index 5, then index 0.
// Row sizes round up to whole bytes, and the palette is all black because the index itself is the
// alpha factor.
std::string fourBitAlpha(int w, int h, uint8_t packed, int depth = 4) {
    znTestPng p;
    p.width = w;
    p.height = h;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.bitDepth = depth;
    p.palette.assign(16 * 3, 0);
    p.rows.assign(static_cast<size_t>((w * depth + 7) / 8) * h, packed);
    return makeTestPng(p);
}

class CatalogImageTest : public ::testing::Test {
protected:
    void SetUp() override { errorInit(); }
    bool importPackage(const std::string& bytes) {
        package = bytes;
        // The stream is local, while the bytes it reads stay in the fixture's own copy until the
        // test ends.
        znStream stream;
        return stream.openMemory(package.data(), static_cast<int32_t>(package.size())) &&
               catalog.importStream(stream);
    }
    // Declared first, so the host exists before the catalog and the surface and is destroyed after
    // them.
    znTestHost host;
    std::string package;
    znCatalog catalog;
    znSurface surface;
};

TEST_F(CatalogImageTest, LoadsIntoAreaOneAndAppliesTheCompanion) {
    ASSERT_TRUE(importPackage(imagePackage({{"hero", opaque(4, 2)}, {"hero-", fourBitAlpha(4, 2, 0x50)}})));
    ASSERT_TRUE(surface.create(0, 0, "hero"));
    ASSERT_TRUE(catalog.loadImage(surface, "hero"));
    // The surface was created 0 x 0, so its size comes from the image.
    EXPECT_EQ(surface.width, 4);
    EXPECT_EQ(surface.height, 2);
    znArea* area = nullptr;
    EXPECT_TRUE(surface.areaList->find(area, 1, "1"));
    // Companion 5 then 0, pixel by pixel: a third, then unchanged.
    EXPECT_EQ(surface.pixels[0], 66);
    // Index 5 of 15 gives 255 x 5 / 15 = 85 here; for the red above, 200 x 5 / 15 = 66.67 is cut
    // to 66.
    EXPECT_EQ(surface.pixels[3], 85);
    // Index 0 leaves a pixel unchanged; it does not make it clear.
    EXPECT_EQ(surface.pixels[4], 200);
    EXPECT_EQ(surface.pixels[7], 255);
    EXPECT_FALSE(errorRecorded());
}

TEST_F(CatalogImageTest, AMissingCompanionIsSilentAndABadOneIsRecorded) {
    ASSERT_TRUE(importPackage(imagePackage({{"plain", opaque(2, 2)},
                                            {"odd", opaque(2, 2)},
                                            {"odd-", opaque(2, 2)},
                                            {"wide", opaque(2, 1)},
                                            {"wide-", fourBitAlpha(4, 1, 0x11)}})));
    ASSERT_TRUE(surface.create(0, 0, "plain"));
    EXPECT_TRUE(catalog.loadImage(surface, "plain"));
    EXPECT_FALSE(errorRecorded());

    znSurface odd;
    ASSERT_TRUE(odd.create(0, 0, "odd"));
    EXPECT_TRUE(catalog.loadImage(odd, "odd")) << "a companion that is not 4-bit still loads";
    // This is the message of loadImage() itself, so applyAlphaPng() refused the companion without
    // recording one first.
    EXPECT_EQ(recordedError(), "pngld-:odd-");
    EXPECT_EQ(odd.pixels[3], 255);

    errorInit();
    znSurface wide;
    ASSERT_TRUE(wide.create(0, 0, "wide"));
    EXPECT_TRUE(catalog.loadImage(wide, "wide"));
    // Here applyAlphaPng() records the width mismatch, 4 against 2, before loadImage() adds its
    // "pngld-:" message, which is therefore dropped.
    EXPECT_EQ(recordedError(), "sf:wide, png-w: 4/2") << "the first error is kept";
}

TEST_F(CatalogImageTest, MissingOrDamagedImagesFail) {
    std::string damaged = opaque(2, 2);
    // A PNG ends in a 12-byte IEND chunk, so cutting 20 bytes also takes 8 from the chunk before
    // it.
    damaged.resize(damaged.size() - 20);
    znTestPng deep;
    deep.bitDepth = 16;
    // Eight bytes make one RGBA pixel at 16 bits a channel. This image and the gray one are intact
    // PNGs, refused for their format and not for damage.
    deep.rows.assign(8, 1);
    znTestPng gray;
    gray.colorType = PNG_COLOR_TYPE_GRAY;
    gray.rows.assign(1, 9);
    ASSERT_TRUE(importPackage(imagePackage({{"cut", damaged},
                                            {"Case", opaque(1, 1)},
                                            {"deep", makeTestPng(deep)},
                                            {"gray", makeTestPng(gray)}})));
    ASSERT_TRUE(surface.create(0, 0, "s"));
    EXPECT_FALSE(catalog.loadImage(surface, "nothing"));
    EXPECT_EQ(recordedError(), "pngld:nothing");
    errorInit();
    EXPECT_FALSE(catalog.loadImage(surface, "cut"));
    EXPECT_EQ(recordedError(), "pngld:cut");
    errorInit();
    EXPECT_FALSE(catalog.loadImage(surface, "deep"));
    EXPECT_EQ(recordedError(), "pngld:deep") << "16 bits a channel";
    errorInit();
    EXPECT_FALSE(catalog.loadImage(surface, "gray"));
    EXPECT_EQ(recordedError(), "pngld:gray");
    errorInit();
    EXPECT_FALSE(catalog.loadImage(surface, "case")) << "names are case-sensitive";
    // A null name is caught before open() is called or a companion name is built from it.
    EXPECT_FALSE(catalog.loadImage(surface, nullptr));
}

} // namespace
