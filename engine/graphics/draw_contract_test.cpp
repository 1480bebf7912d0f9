// One contract for every renderer, checked by pixels: the recording renderer in memory, and the
// OpenGL renderer and SDL's renderer on both its driver paths in a real window (read back before
// the swap).
#include "engine/data/error.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_gl_target.h"
#include "engine/graphics/test_recording_draw.h"
#include "engine/graphics/test_sdl_target.h"
#include "engine/graphics/texture.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool start(int32_t width, int32_t height, int32_t slots) = 0;
    virtual zniDraw& draw() = 0;
    virtual void pixel(int32_t x, int32_t y, uint8_t out[4]) = 0;
    // What the window shows, `width` x `height` RGBA pixels from its top-left corner.
    virtual bool read(int32_t width, int32_t height, uint8_t* out) = 0;
};

class RecordingBackend : public Backend {
public:
    RecordingBackend() {
        d.offersOffscreen = true;
        d.readsBack = true;
    }
    bool start(int32_t w, int32_t h, int32_t slots) override { return d.open(nullptr, w, h, slots); }
    zniDraw& draw() override { return d; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override {
        for (int i = 0; i < 4; ++i) out[i] = d.pixel(x, y)[i];
    }
    bool read(int32_t w, int32_t h, uint8_t* out) override {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) pixel(x, y, out + (static_cast<size_t>(y) * w + x) * 4);
        return true;
    }
    znRecordingDraw d;
};

class OpenGLBackend : public Backend {
public:
    bool start(int32_t w, int32_t h, int32_t slots) override { return t.open(w, h, slots); }
    zniDraw& draw() override { return t.draw; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override { ASSERT_TRUE(t.pixel(x, y, out)); }
    bool read(int32_t w, int32_t h, uint8_t* out) override { return t.draw.readPixels(0, 0, w, h, out); }
    znTestGlTarget t;
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const char* driver) : driver_(driver) {}
    bool start(int32_t w, int32_t h, int32_t slots) override { return t.open(w, h, slots, driver_); }
    zniDraw& draw() override { return t.draw; }
    void pixel(int32_t x, int32_t y, uint8_t out[4]) override { ASSERT_TRUE(t.pixel(x, y, out)); }
    bool read(int32_t w, int32_t h, uint8_t* out) override { return t.draw.readPixels(0, 0, w, h, out); }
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

// Where a back end reads textures back, they come back byte for byte as uploaded (partly clear,
// premultiplied texels among them); where it cannot, it says so.
TEST_P(DrawContract, TexturesReadBackAsUploaded) {
    ASSERT_EQ(d().uploadTexture(-1, texels, 2, 2), 0);
    ASSERT_EQ(d().uploadTexture(-1, blue, 1, 1), 1);
    uint8_t back[16] = {};
    if (!d().readsTextures()) {
        EXPECT_FALSE(d().readTexture(0, back, 2, 2));
        return;
    }
    ASSERT_TRUE(d().readTexture(0, back, 2, 2));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(texels, texels + 16));
    ASSERT_TRUE(d().readTexture(1, back, 1, 1));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(blue, blue + 4));
    EXPECT_FALSE(d().readTexture(2, back, 1, 1)) << "an empty slot";
    EXPECT_FALSE(d().readTexture(0, back, 1, 1)) << "another size";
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

// An opaque fill over the whole frame, which back ends may turn into a clear, shows the bytes of
// its colour as a blended fill does: each channel x 255, truncated (0.61 gives 155, not 156).
TEST_P(DrawContract, AnOpaqueFillOverEverythingShowsItsColourBytes) {
    ASSERT_TRUE(d().beginFrame());
    ASSERT_TRUE(d().fillRect({0, 0, 16, 16}, 1, 1, 1, 1));
    ASSERT_TRUE(d().fillRect({-4, -4, frameSide + 4.0f, frameSide + 4.0f}, 0.61f, 0.9f, 0.35f, 1));
    expectPixel(2, 2, 155, 229, 89, 0);
    expectPixel(frameSide - 1, frameSide - 1, 155, 229, 89, 0);
    ASSERT_TRUE(d().fillRect({0, 0, 8, 8}, 1, 0, 0, 1)) << "what follows draws over it";
    expectPixel(2, 2, 255, 0, 0, 0);
    d().endFrame(true);
}

// A frame drawn at the base size and scaled up once shows what the same frame drawn straight into
// the window at the magnification shows, pixel for pixel: fills, sprites from a sheet with
// partly clear texels at full and partial opacity, a clipped sprite and a bar, and the fades over
// them, at magnifications 1 to 4 with either filter, through the texture table as the game draws.
TEST_P(DrawContract, OffscreenFramesShowTheDirectFramesPixels) {
    constexpr int32_t baseWidth = 20, baseHeight = 14;
    znSurface sheet;
    ASSERT_TRUE(sheet.create(8, 6, "sheet"));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint8_t* p = sheet.pixel(x, y);
            const uint8_t a = static_cast<uint8_t>((x + y) % 4 == 0 ? 0 : (x + y) % 4 == 1 ? 255 : 40 + 50 * x);
            p[0] = static_cast<uint8_t>(a * (x + 1) / 8), p[1] = static_cast<uint8_t>(a * (y + 1) / 6);
            p[2] = static_cast<uint8_t>(a * (7 - x) / 8), p[3] = a;
        }
    // Frame 0 fades over what it drew; frame 1 ends in an opaque fade with a sprite over it.
    const auto queue = [](znTextureTable& table, int frame) {
        znwTexture& back = *table.texture(0);
        znwTexture& sprites = *table.texture(1);
        znwTexture& fades = *table.texture(2);
        table.resetQueues();
        back.putColorRect({0, 0, baseWidth, baseHeight}, 0.61f, 0.9f, 0.35f, 1);
        back.putColorRect({1, 1, 9, 6}, 1, 0.8f, 0.4f, 0.5f);
        sprites.putSprite(2, 3, {0, 0, 8, 6}, 1, nullptr);
        sprites.putSprite(7, 5, {0, 0, 8, 6}, 0.6f, nullptr);
        const znRectF clip{13, 2, 17, 7};
        sprites.putSprite(11, 1, {0, 0, 8, 6}, 1, &clip);
        sprites.putBar(2, 2, {0, 1, 8, 3}, {1, 11, 19, 13}, 0.8f, nullptr);
        fades.putColorRect({0, 0, baseWidth, baseHeight}, 0, 0, 0.1f, frame == 0 ? 0.35f : 1);
        if (frame == 1) fades.putColorRect({3, 3, 6, 5}, 1, 1, 1, 0.5f);
    };
    for (int32_t m = 1; m <= 4; ++m)
        for (const bool nearest : {false, true}) {
            SCOPED_TRACE("magnification " + std::to_string(m) + (nearest ? ", nearest" : ", linear"));
            const int32_t w = baseWidth * m, h = baseHeight * m;
            std::unique_ptr<Backend> window = GetParam().make();
            ASSERT_TRUE(window->start(w, h, 3));
            window->draw().setNearestFilter(nearest);
            std::vector<uint8_t> shown[2][2]; // [offscreen][frame]
            for (const bool offscreen : {false, true}) {
                znTextureTable table;
                znTextureSettings settings;
                settings.width = baseWidth;
                settings.height = baseHeight;
                settings.magnification = static_cast<float>(m);
                settings.slotCount = 3;
                settings.offscreen = offscreen;
                ASSERT_TRUE(table.init(settings, &window->draw()));
                EXPECT_EQ(window->draw().offscreenScale, offscreen ? m : 0);
                ASSERT_TRUE(table.loadTexture(0, 4, nullptr));
                ASSERT_TRUE(table.loadTexture(1, 16, &sheet));
                ASSERT_TRUE(table.loadTexture(2, 4, nullptr));
                for (int frame = 0; frame < 2; ++frame) {
                    queue(table, frame);
                    ASSERT_TRUE(table.uploadSurfaces(false));
                    ASSERT_TRUE(table.beginFrame());
                    for (int32_t layer = 0; layer < 3; ++layer) table.texture(layer)->drawQueue();
                    std::vector<uint8_t>& out = shown[offscreen][frame];
                    out.assign(static_cast<size_t>(w) * h * 4, 0);
                    ASSERT_TRUE(window->read(w, h, out.data()));
                    window->draw().endFrame(true);
                }
            }
            for (int frame = 0; frame < 2; ++frame) {
                size_t differing = 0, first = 0;
                for (size_t i = 0; i < shown[0][frame].size(); ++i)
                    if (shown[0][frame][i] != shown[1][frame][i] && differing++ == 0) first = i;
                EXPECT_EQ(differing, 0u) << "frame " << frame << ", first at pixel (" << first / 4 % w << ", "
                                         << first / 4 / w << ") channel " << first % 4 << ": direct "
                                         << int(shown[0][frame][first]) << ", offscreen "
                                         << int(shown[1][frame][first]);
            }
            // Not an empty picture: the sheet's opaque texel (1, 0) at base (3, 3).
            const uint8_t* p = &shown[1][0][(static_cast<size_t>(3 * m) * w + 3 * m) * 4];
            EXPECT_GT(p[0] + p[1] + p[2], 60);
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
