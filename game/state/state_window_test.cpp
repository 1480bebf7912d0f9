// The game state drawn by the real OpenGL renderer in a window: the coins' icon and digits, the
// gems' framed number and the item list's status row, checked pixel by pixel against the demo
// images they are cut from.
#include "game/state/state_draw.h"

#include "engine/graphics/opengl_draw.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_gl_target.h"
#include "engine/platform/gl_window.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_screen.h"
#include "game/state/test_state.h"
#include "ui/draw/game_textures.h"
#include "ui/fixture/ui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Frame {
    std::vector<uint8_t> rgba;
    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * 320 + x) * 4]; }
};

// Every pixel of a sprite drawn at (x, y) from `source` of an area: the image's colour where it is
// opaque, and where it is clear the clear colour (0, 0, 8) when nothing else lies under it. Gives
// the opaque pixels seen.
int32_t expectSprite(const Frame& frame, znUiFixture& ui, int32_t area, const znRectF& source,
                     int32_t x, int32_t y, const char* what, bool overClear = true) {
    const vqImageArea* a = ui.draw.area(area);
    const znSurface* surface = ui.draw.surfacePixels(a->slot);
    int32_t opaque = 0, wrong = 0;
    for (int32_t sy = 0; sy < static_cast<int32_t>(source.height()); ++sy)
        for (int32_t sx = 0; sx < static_cast<int32_t>(source.width()); ++sx) {
            const uint8_t* s = surface->pixel(static_cast<int32_t>(a->x + source.left) + sx,
                                              static_cast<int32_t>(a->y + source.top) + sy);
            const uint8_t* f = frame.at(x + sx, y + sy);
            const uint8_t want[3] = {s[3] == 255 ? s[0] : uint8_t(0), s[3] == 255 ? s[1] : uint8_t(0),
                                     s[3] == 255 ? s[2] : uint8_t(8)};
            opaque += s[3] == 255 ? 1 : 0;
            if (s[3] != 255 && !overClear) continue;
            for (int c = 0; c < 3; ++c) wrong += std::abs(f[c] - want[c]) > 1 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0) << what;
    return opaque;
}

TEST(StateWindow, NumbersAndGoodsInOpenGL) {
    znGlWindow window;
    ZN_REQUIRE_WINDOW(window.create("state", 320, 240));
    znUiFixture ui({.window = window.handle()});
    ASSERT_TRUE(ui.ready) << ui.failure;
    ASSERT_TRUE(loadTextureImages(ui.draw, ui.catalog));
    const vqStateScreen screen{320, 240, 1};
    vqIntegers integers;
    ASSERT_TRUE(integers.load(ui.catalog, screen));
    ASSERT_TRUE(integers.set("coins", 305));
    ASSERT_TRUE(integers.set("gems", 42));
    vqGoodsList items;
    znCatalog sections;
    ASSERT_TRUE(stateCatalog(sections, {{"item", statusItemSection}}));
    ASSERT_TRUE(items.load(sections, "item", screen));
    ASSERT_TRUE(items.define(1, "key", "Key") && items.define(9, "map", "Map"));
    ASSERT_TRUE(items.addById(1) && items.addById(9));

    ui.resetQueues();
    const vqStatePainter painter{ui.draw, ui.font0, &ui.frames};
    drawIntegers(painter, integers, vqIntegers::layerStatus, 1, 1);
    drawGoodsStatus(painter, items, nullptr);
    ASSERT_TRUE(ui.drawFrame());
    Frame frame;
    frame.rgba.resize(320 * 240 * 4);
    auto* gl = static_cast<rynOpenGLDraw*>(ui.draw.renderer);
    ASSERT_TRUE(gl->readPixels(0, 0, 320, 240, frame.rgba.data()));
    gl->endFrame(true);

    // The coins (right-top {8, 8}): the icon, then 3, 0, 5 from the strip, ending at 312.
    const int32_t left = 320 - 8 - (16 + 3 * 8);
    EXPECT_GT(expectSprite(frame, ui, 31, {0, 16, 16, 32}, left, 8, "the coin icon"), 50);
    const int32_t digits[3] = {3, 0, 5};
    for (int32_t i = 0; i < 3; ++i) {
        const float cell = 8.0f * static_cast<float>(digits[i]);
        EXPECT_GT(expectSprite(frame, ui, 31, {cell, 0, cell + 8, 12}, left + 16 + 8 * i, 8, "a digit"), 6)
            << digits[i];
    }
    // The gems (left-top {8, 8}): the icon in its frame, "42" in white ending at 8 + 40.
    EXPECT_GT(expectSprite(frame, ui, 31, {16, 16, 32, 32}, 8, 8, "the gem icon", false), 50);
    const uint8_t* edge = frame.at(5, 5);
    EXPECT_EQ(edge[1], 150) << "the integer frame's green edge a pixel in from its clear corner";
    int32_t white = 0;
    for (int32_t y = 8; y < 24; ++y)
        for (int32_t x = 32; x < 48; ++x) {
            const uint8_t* p = frame.at(x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0;
        }
    EXPECT_GT(white, 20) << "the glyphs of 42";
    // The item row (left-bottom {8, 8}, margin 2): the icons of ids 1 and 9.
    EXPECT_GT(expectSprite(frame, ui, 34, {16, 0, 32, 16}, 8, 240 - 8 - 16, "goods 1"), 100);
    EXPECT_GT(expectSprite(frame, ui, 34, {16, 16, 32, 32}, 8 + 18, 240 - 8 - 16, "goods 9"), 60);
}

} // namespace
