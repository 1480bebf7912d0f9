// The OpenGL renderer in a real window: exact pixels read back from the back buffer.
#include "engine/data/error.h"
#include "engine/graphics/test_gl_target.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens a 32 by 32 window with four texture slots for each test.
class OpenGLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        ZN_REQUIRE_WINDOW(target.open(32, 32, 4));
    }
    // Pixel x, y counted from the top left, as RGBA. A failed read fails the test but goes on with
    // zeros.
    std::vector<int> at(int32_t x, int32_t y) {
        uint8_t p[4] = {};
        EXPECT_TRUE(target.pixel(x, y, p));
        return {p[0], p[1], p[2], p[3]};
    }
    znTestHost host;
    znTestGlTarget target;
};

TEST_F(OpenGLWindowTest, PremultipliedBlendGivesExactPixels) {
    zniDraw& d = target.draw;
    const uint8_t texels[8] = {0, 127, 0, 127, 255, 0, 0, 255};
    // With linear filtering the two texels would bleed into each other across the stretched
    // sprites.
    d.setNearestFilter(true);
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_TRUE(d.beginFrame());
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f);
    d.drawTexture(0, {1, 0, 2, 1}, {8, 0, 16, 8}, 0.5f);
    d.fillRect({16, 0, 24, 8}, 1.0f, 0.8f, 0.4f, 0.5f);
    // 127 + 51 x (1 - 127/255): a straight-alpha blend would give 89.
    EXPECT_EQ(at(4, 4), (std::vector<int>{26, 153, 26, 127}));
    EXPECT_EQ(at(12, 4), (std::vector<int>{153, 26, 26, 127}));
    // Green: 0.8 x 0.5 x 255 = 102, plus 25.6 of the grey behind, gives 128.
    EXPECT_EQ(at(20, 4), (std::vector<int>{153, 128, 77, 127}));
    d.endFrame(true);
}

TEST_F(OpenGLWindowTest, ReadBackRowsComeTopFirst) {
    zniDraw& d = target.draw;
    ASSERT_TRUE(d.beginFrame());
    d.clear(0, 0, 0, 1);
    d.fillRect({0, 0, 32, 1}, 1, 0, 0, 1);
    d.fillRect({0, 31, 32, 32}, 0, 0, 1, 1);
    std::vector<uint8_t> frame(32 * 32 * 4);
    // GL hands out rows from the bottom, so readPixels has to turn them over.
    ASSERT_TRUE(target.draw.readPixels(0, 0, 32, 32, frame.data()));
    EXPECT_EQ(frame[0], 255);
    EXPECT_EQ(frame[2], 0);
    // Blue of the last row's first pixel.
    EXPECT_EQ(frame[(31 * 32) * 4 + 2], 255);
    EXPECT_EQ(frame[(16 * 32) * 4], 0);
    d.endFrame(true);
}

} // namespace
