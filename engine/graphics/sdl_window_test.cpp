// The SDL renderer in a real window on both driver paths: exact pixels where the blend is
// premultiplied, filters switched in the middle of a frame, a size change, and the window left
// usable for the OpenGL back end after it closes.
#include "engine/data/error.h"
#include "engine/graphics/test_sdl_target.h"
#include "tests/support/test_host.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SdlWindowTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        errorInit();
        ZN_REQUIRE_WINDOW(target.open(32, 32, 4, GetParam()));
    }
    std::vector<int> rgb(int32_t x, int32_t y) {
        uint8_t p[4] = {};
        EXPECT_TRUE(target.pixel(x, y, p));
        return {p[0], p[1], p[2]};
    }
    znTestHost host;
    znTestSdlTarget target;
};

TEST_P(SdlWindowTest, PremultipliedTexelsBlendOnceOnEitherPath) {
    zniDraw& d = target.draw;
    EXPECT_EQ(target.draw.premultiplied(), std::string(GetParam()) != "software");
    const uint8_t texels[8] = {0, 127, 0, 127, 255, 0, 0, 255};
    d.setNearestFilter(true);
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_TRUE(d.beginFrame());
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f);
    d.drawTexture(0, {1, 0, 2, 1}, {8, 0, 16, 8}, 0.5f);
    d.fillRect({16, 0, 24, 8}, 1.0f, 0.8f, 0.4f, 0.5f);
    if (target.draw.premultiplied()) {
        // The OpenGL back end's pixels exactly: 127 + 51 x (1 - 127/255).
        EXPECT_EQ(rgb(4, 4), (std::vector<int>{26, 153, 26}));
        EXPECT_EQ(rgb(12, 4), (std::vector<int>{153, 26, 26}));
        EXPECT_EQ(rgb(20, 4), (std::vector<int>{153, 128, 77}));
    } else {
        // Straight copies under the standard blend, whose every product SDL truncates: within two
        // steps of the same.
        const std::vector<int> want[] = {{26, 153, 26}, {153, 26, 26}, {153, 128, 77}};
        for (int i = 0; i < 3; ++i) {
            const std::vector<int> got = rgb(4 + 8 * i, 4);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[i][c], 2) << "sprite " << i << " channel " << c;
        }
    }
    d.endFrame(true);
}

TEST_P(SdlWindowTest, AFilterChangeInTheFrameKeepsTheOldFilterForWhatCameBefore) {
    zniDraw& d = target.draw;
    // Black and white, opaque, stretched 8 times: linear filtering greys the middle.
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_TRUE(d.beginFrame());
    d.drawTexture(0, {0, 0, 2, 1}, {0, 0, 16, 8}, 1.0f);
    d.setNearestFilter(true);
    d.drawTexture(0, {0, 0, 2, 1}, {0, 16, 16, 24}, 1.0f);
    const int linear = rgb(6, 4)[0], nearest = rgb(6, 20)[0];
    EXPECT_GT(linear, 20) << "linear: a mix left of the middle";
    EXPECT_LT(linear, 235);
    EXPECT_EQ(nearest, 0);
    d.endFrame(true);
}

TEST_P(SdlWindowTest, ASizeChangeKeepsTexturesAndDrawsOnTheNewArea) {
    zniDraw& d = target.draw;
    const uint8_t blue[4] = {0, 0, 255, 255};
    ASSERT_EQ(d.uploadTexture(-1, blue, 1, 1), 0);
    SDL_SetWindowSize(target.window.handle(), 48, 40);
    // SDL's renderer learns the new size from the window's event.
    bool resized = false;
    for (int i = 0; i < 200 && !resized; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            resized = resized ||
                      (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
        if (!resized) SDL_Delay(5);
    }
    ASSERT_TRUE(resized);
    bool changed = false;
    ASSERT_TRUE(d.setWindowSize(48, 40, changed));
    EXPECT_TRUE(changed);
    d.viewWidth = 48;
    d.viewHeight = 40;
    // GL drivers take the window's new size at the next swap.
    ASSERT_TRUE(d.beginFrame());
    d.endFrame(true);
    ASSERT_TRUE(d.beginFrame());
    ASSERT_TRUE(d.drawTexture(0, {0, 0, 1, 1}, {40, 32, 48, 40}, 1.0f)) << "the texture is still there";
    EXPECT_EQ(rgb(44, 36), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(20, 20), (std::vector<int>{51, 51, 51}));
    d.endFrame(true);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlWindowTest, ::testing::Values("opengl", "software"),
                         [](const auto& test) { return std::string(test.param); });

// The window stays usable for the other back end: OpenGL after SDL's renderer closed on it, and
// SDL's renderer after OpenGL.
TEST(SdlWindowHandover, EachBackEndOpensWhereTheOtherClosed) {
    znTestHost host;
    errorInit();
    for (const char* driver : {"opengl", "software"}) {
        SCOPED_TRACE(driver);
        znGlWindow window;
        ZN_REQUIRE_WINDOW(window.create("test", 16, 16));
        {
            znScopedEnv forced("SDL_RENDER_DRIVER", driver);
            znSdlDraw first;
            ASSERT_TRUE(first.open(window.handle(), 16, 16, 2));
            ASSERT_TRUE(first.beginFrame());
            first.endFrame(true);
        }
        uint8_t p[4] = {};
        {
            rynOpenGLDraw gl;
            ASSERT_TRUE(gl.open(window.handle(), 16, 16, 2));
            ASSERT_TRUE(gl.beginFrame());
            gl.fillRect({0, 0, 16, 16}, 0, 1, 0, 1);
            ASSERT_TRUE(gl.readPixels(8, 8, 1, 1, p));
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0}));
            gl.endFrame(true);
        }
        znScopedEnv forced("SDL_RENDER_DRIVER", driver);
        znSdlDraw second;
        ASSERT_TRUE(second.open(window.handle(), 16, 16, 2));
        ASSERT_TRUE(second.beginFrame());
        second.fillRect({0, 0, 16, 16}, 1, 0, 0, 1);
        ASSERT_TRUE(second.readPixels(8, 8, 1, 1, p));
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 0, 0}));
        second.endFrame(true);
    }
}

} // namespace
