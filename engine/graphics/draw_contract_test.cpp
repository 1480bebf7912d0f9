// One contract for every renderer, checked by pixels: the recording renderer in memory, and the
// OpenGL renderer and SDL's renderer on both its driver paths in a real window (read back before
// the swap).
#include "engine/data/error.h"
#include "engine/graphics/test_gl_target.h"
#include "engine/graphics/test_recording_draw.h"
#include "engine/graphics/test_sdl_target.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool start(int32_t width, int32_t height, int32_t slots) = 0;
    virtual zniDraw& draw() = 0;
    virtual void pixel(int32_t x, int32_t y, uint8_t out[4]) = 0;
};

class RecordingBackend : public Backend {
public:
    bool start(int32_t w, int32_t h, int32_t slots) override { return d.open(nullptr, w, h, slots); }
    zniDraw& draw() override { return d; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override {
        for (int i = 0; i < 4; ++i) out[i] = d.pixel(x, y)[i];
    }
    znRecordingDraw d;
};

class OpenGLBackend : public Backend {
public:
    bool start(int32_t w, int32_t h, int32_t slots) override { return t.open(w, h, slots); }
    zniDraw& draw() override { return t.draw; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override { ASSERT_TRUE(t.pixel(x, y, out)); }
    znTestGlTarget t;
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const char* driver) : driver_(driver) {}
    bool start(int32_t w, int32_t h, int32_t slots) override { return t.open(w, h, slots, driver_); }
    zniDraw& draw() override { return t.draw; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override { ASSERT_TRUE(t.pixel(x, y, out)); }
    znTestSdlTarget t;

private:
    const char* driver_;
};

struct BackendKind {
    const char* name;
    std::unique_ptr<Backend> (*make)();
    bool real;
};
void PrintTo(const BackendKind& kind, std::ostream* out) {
    *out << kind.name;
}

class DrawContract : public ::testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override {
        errorInit();
        backend = GetParam().make();
        const bool opened = backend->start(frameSide, frameSide, 3);
        if (GetParam().real) ZN_REQUIRE_WINDOW(opened);
        ASSERT_TRUE(opened);
    }
    zniDraw& d() { return backend->draw(); }
    // The colour at (x, y) within `tolerance` of (r, g, b).
    void expectPixel(int32_t x, int32_t y, int r, int g, int b, int tolerance = 1) {
        uint8_t p[4] = {};
        backend->pixel(x, y, p);
        EXPECT_NEAR(p[0], r, tolerance) << "red at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tolerance) << "green at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tolerance) << "blue at " << x << "," << y;
    }
    static constexpr int32_t frameSide = 32;
    znTestHost host;
    std::unique_ptr<Backend> backend;
    // 2 x 2 premultiplied texels: opaque red, 50% green, opaque blue, clear.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 127, 0, 127, 0, 0, 255, 255, 0, 0, 0, 0};
    const uint8_t blue[4] = {0, 0, 255, 255};
};

TEST_P(DrawContract, SlotsFillTheFirstEmptyOneAndAreReused) {
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), 0);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), 1);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), 2);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), -1) << "no empty slot";
    d().releaseTexture(0);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), 0);
    d().releaseTexture(1);
    d().releaseTexture(1);
    d().releaseTexture(7);
    EXPECT_EQ(d().uploadTexture(2, blue, 1, 1), 2) << "a given slot is refilled";
    EXPECT_EQ(d().uploadTexture(3, texels, 2, 2), -1);
    EXPECT_EQ(d().uploadTexture(-2, texels, 2, 2), -1);
    EXPECT_EQ(d().uploadTexture(-1, nullptr, 2, 2), -1);
    EXPECT_EQ(d().uploadTexture(-1, texels, 0, 2), -1);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 0), -1);
    EXPECT_EQ(d().uploadTexture(-1, texels, 2, 2), 1);
}

TEST_P(DrawContract, TheSameSizeChangesNothingAndKeepsTextures) {
    ASSERT_EQ(d().uploadTexture(-1, blue, 1, 1), 0);
    bool changed = true;
    ASSERT_TRUE(d().setWindowSize(frameSide, frameSide, changed));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(d().beginFrame());
    ASSERT_TRUE(d().drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f));
    expectPixel(4, 4, 0, 0, 255, 0);
    d().endFrame(true);
}

TEST_P(DrawContract, DrawingFromAnEmptySlotDrawsNothing) {
    ASSERT_TRUE(d().beginFrame());
    ASSERT_TRUE(d().clear(0, 0, 0, 1));
    EXPECT_FALSE(d().drawTexture(1, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f));
    EXPECT_FALSE(d().drawTexture(-1, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f));
    EXPECT_FALSE(d().drawTexture(3, {0, 0, 1, 1}, {0, 0, 8, 8}, 1.0f));
    expectPixel(4, 4, 0, 0, 0, 0);
    d().endFrame(true);
}

TEST_P(DrawContract, BeginFrameClearsToGrey) {
    ASSERT_TRUE(d().beginFrame());
    expectPixel(0, 0, 51, 51, 51);
    expectPixel(frameSide - 1, frameSide - 1, 51, 51, 51);
    d().endFrame(true);
}

TEST_P(DrawContract, AHalfAlphaFillOverBlackShowsHalfItsColour) {
    ASSERT_TRUE(d().beginFrame());
    ASSERT_TRUE(d().clear(0, 0, 0, 1));
    ASSERT_TRUE(d().fillRect({0, 0, 16, 16}, 1.0f, 0.8f, 0.4f, 0.5f));
    expectPixel(8, 8, 128, 102, 51);
    expectPixel(20, 8, 0, 0, 0, 0);
    d().endFrame(true);
}

TEST_P(DrawContract, LaterDrawsCoverEarlierOnes) {
    ASSERT_EQ(d().uploadTexture(-1, blue, 1, 1), 0);
    ASSERT_TRUE(d().beginFrame());
    ASSERT_TRUE(d().clear(0, 0, 0, 1));
    d().fillRect({0, 0, 24, 24}, 1, 0, 0, 1);
    d().drawTexture(0, {0, 0, 1, 1}, {8, 8, 24, 24}, 1.0f);
    d().fillRect({16, 16, 32, 32}, 0, 1, 0, 1);
    d().drawTexture(0, {0, 0, 1, 1}, {28, 28, 32, 32}, 1.0f);
    expectPixel(4, 4, 255, 0, 0, 0);
    expectPixel(12, 12, 0, 0, 255, 0);
    expectPixel(20, 20, 0, 255, 0, 0);
    expectPixel(30, 30, 0, 0, 255, 0);
    d().endFrame(true);
}

TEST_P(DrawContract, PremultipliedTexelsAndOpacityBlendOnce) {
    ASSERT_EQ(d().uploadTexture(-1, texels, 2, 2), 0);
    ASSERT_TRUE(d().beginFrame()); // grey 51
    // Each texel drawn 8 x 8, no filtering across texel edges at the centres checked.
    d().setNearestFilter(true);
    d().drawTexture(0, {0, 0, 2, 2}, {0, 0, 16, 16}, 1.0f);
    d().drawTexture(0, {0, 0, 1, 1}, {16, 0, 24, 8}, 0.5f);
    expectPixel(4, 4, 255, 0, 0);
    // 50% green over grey: 127 + 51 x (1 - 127/255), not a second darkening by alpha.
    expectPixel(12, 4, 26, 153, 26);
    expectPixel(4, 12, 0, 0, 255);
    expectPixel(12, 12, 51, 51, 51); // a clear texel leaves the target
    // Opaque red at opacity 0.5 over grey.
    expectPixel(20, 4, 153, 26, 26);
    d().endFrame(true);
}

// Colours and opacities outside 0..1 count as clamped, NaN as 0, on every back end.
TEST_P(DrawContract, ColoursAndOpacitiesAreClampedToTheUnitRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    enum Kind { fill, sprite, clear };
    const struct {
        const char* what;
        Kind kind;
        float r, g, b, a; // a is the opacity of sprites
        int er, eg, eb;   // over black
    } cases[] = {
        {"fill: channels above 1, below 0 and NaN", fill, 2, -1, nan, 0.5f, 127, 0, 0},
        {"fill: infinite channel", fill, inf, -inf, 0, 1, 255, 0, 0},
        {"fill: alpha above 1 is opaque", fill, 0.5f, 0.5f, 0.5f, 7, 127, 127, 127},
        {"fill: negative alpha draws nothing", fill, 1, 1, 1, -3, 0, 0, 0},
        {"fill: NaN alpha draws nothing", fill, 1, 1, 1, nan, 0, 0, 0},
        {"sprite: opacity above 1 is opaque", sprite, 0, 0, 0, 4, 0, 0, 255},
        {"sprite: negative opacity draws nothing", sprite, 0, 0, 0, -1, 0, 0, 0},
        {"sprite: NaN opacity draws nothing", sprite, 0, 0, 0, nan, 0, 0, 0},
        {"clear: channels clamped", clear, -1, 2, nan, 1, 0, 255, 0},
    };
    ASSERT_EQ(d().uploadTexture(-1, blue, 1, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(d().beginFrame());
        ASSERT_TRUE(d().clear(0, 0, 0, 1));
        if (c.kind == fill) d().fillRect({0, 0, 16, 16}, c.r, c.g, c.b, c.a);
        if (c.kind == sprite) d().drawTexture(0, {0, 0, 1, 1}, {0, 0, 16, 16}, c.a);
        if (c.kind == clear) d().clear(c.r, c.g, c.b, c.a);
        expectPixel(8, 8, c.er, c.eg, c.eb);
        d().endFrame(true);
    }
}

std::unique_ptr<Backend> makeRecording() {
    return std::make_unique<RecordingBackend>();
}
std::unique_ptr<Backend> makeOpenGL() {
    return std::make_unique<OpenGLBackend>();
}

// SDL's renderer on its opengl driver (the accelerated path, "pm") and its software one ("str").
std::unique_ptr<Backend> makeSdlAccelerated() {
    return std::make_unique<SdlBackend>("opengl");
}
std::unique_ptr<Backend> makeSdlSoftware() {
    return std::make_unique<SdlBackend>("software");
}

INSTANTIATE_TEST_SUITE_P(Renderers, DrawContract,
                         ::testing::Values(BackendKind{"recording", makeRecording, false},
                                           BackendKind{"opengl", makeOpenGL, true},
                                           BackendKind{"sdl_accelerated", makeSdlAccelerated, true},
                                           BackendKind{"sdl_software", makeSdlSoftware, true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
