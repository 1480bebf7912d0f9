// The images of section "texture": loadTextureImages and its rule per key (loadImageByKey), over
// the interface fixture's draw context and the demo pictures.
#include "ui/draw/game_textures.h"

#include "engine/data/error.h"
#include "engine/graphics/surface.h"
#include "tests/support/test_error.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A colour no demo picture has, in every pixel of an area.
constexpr uint8_t marker[4] = {1, 2, 3, 4};

void markArea(vqDraw& draw, int32_t index) {
    const vqImageArea* a = draw.area(index);
    znSurface* s = draw.surface(a->slot);
    for (int32_t y = int32_t(a->y); y < int32_t(a->y + a->height); ++y)
        for (int32_t x = int32_t(a->x); x < int32_t(a->x + a->width); ++x)
            std::memcpy(s->pixel(x, y), marker, 4);
}

// Whether every pixel of the area still holds the marker.
bool untouched(const vqDraw& draw, int32_t index) {
    const vqImageArea* a = draw.area(index);
    const znSurface* s = draw.surface(a->slot);
    for (int32_t y = int32_t(a->y); y < int32_t(a->y + a->height); ++y)
        for (int32_t x = int32_t(a->x); x < int32_t(a->x + a->width); ++x)
            if (std::memcmp(s->pixel(x, y), marker, 4) != 0) return false;
    return true;
}

// The demo section with one key's line changed ("" removes the line).
std::string textureSection(const std::string& key, const std::string& line) {
    std::ifstream in(testSourceDir() + "/data/system/texture.ini");
    std::ostringstream out;
    for (std::string row; std::getline(in, row);) {
        if (row.rfind(key + " = ", 0) == 0) {
            if (!line.empty()) out << line << "\n";
            continue;
        }
        out << row << "\n";
    }
    return out.str();
}

// A missing key leaves its area as it was and counts as success, with the lookup's error
// recorded; "-" leaves it and records nothing; a picture that does not load records its error
// first, fails the whole, and the areas of the keys after it stay as they were.
TEST(GameTextures, TheImagesOfSectionTexture) {
    const struct {
        const char* what;
        std::string key, line;
        bool loads;
        const char* error;
        // Areas left as they were (the demo has "-" for fuCity's 10 and fuAlien's 11) and areas
        // loaded; each on a surface where no later key's area overlaps it.
        std::vector<int32_t> kept;
        std::vector<int32_t> loaded;
    } cases[] = {
        {"the demo section", "", "", true, "", {10, 11}, {13, 14, 3, 4, 34}},
        {"item2 missing", "item2", "", true, "texture.ini(item2)", {34, 10, 11}, {13, 14, 3, 4}},
        {"item2 -", "item2", "item2 = -", true, "", {34, 10, 11}, {13, 14, 3, 4}},
        {"fuWall not in the package",
         "fuWall",
         "fuWall = nosuch",
         false,
         "pngld:nosuch",
         {3, 4, 34},
         {13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        znUiFixture ui({.entries = {{"system", "texture", "ini", textureSection(c.key, c.line)}}});
        ASSERT_TRUE(ui.ready) << ui.failure;
        for (int32_t area : {13, 14, 3, 4, 10, 11, 34}) markArea(ui.draw, area);
        errorClear();
        EXPECT_EQ(loadTextureImages(ui.draw, ui.catalog), c.loads);
        EXPECT_EQ(errorRecorded() ? recordedError() : "", c.error);
        for (int32_t area : c.kept) EXPECT_TRUE(untouched(ui.draw, area)) << "area " << area << " kept";
        for (int32_t area : c.loaded) EXPECT_FALSE(untouched(ui.draw, area)) << "area " << area << " loaded";
    }
}

// What fails with nothing recorded on the way is told by "txa:<key>=<value>" for a key and by
// "ldtx" for the whole: here an area whose surface has no pixels.
TEST(GameTextures, AFailedLoadIsToldByItsKeyAndTheWhole) {
    znUiFixture ui;
    ASSERT_TRUE(ui.ready) << ui.failure;
    errorClear();
    EXPECT_TRUE(loadImageByKey(ui.draw, ui.catalog, "fuCity", "-", 10, 1));
    EXPECT_FALSE(errorRecorded()) << recordedError();
    EXPECT_FALSE(loadImageByKey(ui.draw, ui.catalog, "fuCity", "fuMain", 0, 1)) << "area 0 is not used";
    EXPECT_EQ(recordedError(), "txa:fuCity=fuMain");
    // Area 31 ("dialo2", loaded before the keys) is on surface 14.
    errorClear();
    ui.draw.surface(ui.draw.area(31)->slot)->releasePixels();
    EXPECT_FALSE(loadTextureImages(ui.draw, ui.catalog));
    EXPECT_EQ(recordedError(), "ldtx");
}

} // namespace
