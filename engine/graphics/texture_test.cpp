#include "engine/data/error.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/test_recording_draw.h"
#include "engine/graphics/texture.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Found by argument lookup, so beside the global type.
static bool operator==(const znRectF& a, const znRectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const znRectF& r, std::ostream* out) {
    *out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

std::vector<std::string> named(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        ASSERT_TRUE(draw.open(nullptr, 32, 32, 8));
        znTextureSettings settings;
        settings.width = 32;
        settings.height = 32;
        settings.slotCount = 4;
        settings.background[0] = 51;
        settings.background[1] = 102;
        settings.background[2] = 255;
        ASSERT_TRUE(table.init(settings, &draw));
        ASSERT_TRUE(sheet.create(4, 2, "sheet"));
        ASSERT_TRUE(table.loadTexture(0, 64, &sheet));
        ASSERT_TRUE(table.loadTexture(1, 16, nullptr));
    }
    std::vector<std::string> uploads() const { return named(draw.calls, "upload"); }
    znwTexture& sprites() { return *table.texture(0); }
    znwTexture& rects() { return *table.texture(1); }
    std::vector<znRectF> sources(const znwTexture& t) const {
        std::vector<znRectF> out;
        for (int i = 0; i < t.count; ++i) out.push_back(t.queue[i].source);
        return out;
    }

    znTestHost host;
    znRecordingDraw draw;
    znTextureTable table;
    znSurface sheet;
};

// ---- the table

TEST_F(TextureTest, InitAndLoadChecks) {
    EXPECT_FALSE(table.init(znTextureSettings{}, &draw)) << "refused when initialised";
    znTextureTable empty;
    EXPECT_FALSE(empty.init(znTextureSettings{}, &draw));
    EXPECT_EQ(recordedError(), "** znMEM-z **");
    EXPECT_FALSE(table.loadTexture(4, 4, nullptr));
    EXPECT_FALSE(table.loadTexture(-1, 4, nullptr));
    EXPECT_FALSE(table.loadTexture(2, 0, nullptr)) << "a queue of no capacity";
    EXPECT_EQ(table.texture(2), nullptr);
    znTextureTable fresh;
    EXPECT_EQ(fresh.magnification, 1.0f);
    EXPECT_EQ(fresh.background[3], 255);
}

TEST_F(TextureTest, UploadTriggers) {
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_EQ(uploads(), (std::vector<std::string>{"upload 0 4x2"})) << "no slot yet";
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_EQ(uploads().size(), 1u) << "nothing changed";

    sheet.clearPixels(); // new stamp
    table.uploadSurfaces(false);
    EXPECT_EQ(uploads().size(), 2u);

    table.uploadSurfaces(true);
    EXPECT_EQ(uploads().size(), 3u) << "forced";

    table.magnification = 2;
    table.uploadSurfaces(false);
    EXPECT_EQ(uploads().back(), "upload 0 8x4") << "scaled by the new magnification";
    EXPECT_EQ(sprites().uploadMagnification, 2.0f);
    EXPECT_EQ(sprites().uploadStamp, sheet.stamp);

    table.magnification = 0;
    EXPECT_FALSE(table.uploadSurfaces(true));
    EXPECT_EQ(recordedError(), "inv-snmg");
    EXPECT_EQ(uploads().size(), 4u);

    // A texture whose surface has no pixels is left alone.
    table.magnification = 1;
    znSurface blank;
    ASSERT_TRUE(table.loadTexture(2, 4, &blank));
    table.uploadSurfaces(true);
    EXPECT_EQ(uploads().size(), 5u);
}

TEST_F(TextureTest, AFailedUploadLeavesNoSlotAndRetries) {
    znRecordingDraw full;
    ASSERT_TRUE(full.open(nullptr, 8, 8, 1));
    const uint8_t px[4] = {};
    ASSERT_EQ(full.uploadTexture(-1, px, 1, 1), 0);
    znTextureTable t;
    znTextureSettings s;
    s.slotCount = 1;
    ASSERT_TRUE(t.init(s, &full));
    ASSERT_TRUE(t.loadTexture(0, 2, &sheet));
    EXPECT_FALSE(t.uploadSurfaces(false));
    EXPECT_EQ(t.texture(0)->slot, -1);
    EXPECT_FALSE(t.texture(0)->drawQueue()) << "nothing uploaded";
    full.releaseTexture(0);
    EXPECT_TRUE(t.uploadSurfaces(false));
    EXPECT_EQ(t.texture(0)->slot, 0);
}

TEST_F(TextureTest, ReloadingATextureEmptiesItsRendererSlot) {
    table.uploadSurfaces(false);
    ASSERT_EQ(sprites().slot, 0);
    ASSERT_TRUE(table.loadTexture(0, 4, &sheet));
    EXPECT_EQ(draw.calls.back(), "release 0");
    EXPECT_EQ(sprites().slot, -1);
    table.release();
    EXPECT_EQ(table.texture(0), nullptr);
    EXPECT_FALSE(table.initialised);
}

TEST_F(TextureTest, ResizeReportsChangesAndUploadsAgain) {
    table.uploadSurfaces(false);
    bool changed = true;
    ASSERT_TRUE(table.resize(32, 32, 0, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(uploads().size(), 1u);
    ASSERT_TRUE(table.resize(32, 32, 1, changed));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(table.resize(32, 32, 2, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(table.magnification, 2);
    EXPECT_EQ(uploads().back(), "upload 0 8x4");
    ASSERT_TRUE(table.resize(48, 32, 0, changed));
    EXPECT_TRUE(changed) << "the renderer changed size";
    EXPECT_EQ(table.magnification, 2) << "0 keeps the magnification";
    EXPECT_EQ(uploads().size(), 3u);
    znRecordingDraw closed;
    znTextureTable t;
    znTextureSettings s;
    s.slotCount = 1;
    ASSERT_TRUE(t.init(s, &closed));
    EXPECT_FALSE(t.resize(1, 1, 1, changed));
}

// With a renderer that draws frames at the base size, a whole magnification uploads the surfaces
// as they are and hands sprites over in their texels; a change of magnification uploads nothing,
// and a magnification that is not whole goes back to copies magnified for a direct frame.
TEST(TextureOffscreen, WholeMagnificationsKeepSurfacesAsTheyAre) {
    errorInit();
    znTestHost host;
    znRecordingDraw draw;
    draw.offersOffscreen = true;
    ASSERT_TRUE(draw.open(nullptr, 64, 48, 4));
    znTextureTable table;
    znTextureSettings settings;
    settings.width = 32;
    settings.height = 24;
    settings.magnification = 2;
    settings.slotCount = 2;
    ASSERT_TRUE(table.init(settings, &draw));
    EXPECT_EQ(draw.offscreenScale, 2);
    znSurface sheet;
    ASSERT_TRUE(sheet.create(4, 2, "sheet"));
    ASSERT_TRUE(table.loadTexture(0, 8, &sheet));
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_EQ(named(draw.calls, "upload"), (std::vector<std::string>{"upload 0 4x2"})) << "no scaled copy";
    znwTexture& t = *table.texture(0);
    const auto drawn = [&] {
        t.resetQueue(true);
        t.putSprite(3, 5, {1, 0, 3, 2}, 1, nullptr);
        draw.calls.clear();
        t.drawQueue();
        return draw.calls;
    };
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw 0 1 0 3 2 -> 6 10 10 14 1.000"}))
        << "texels of the surface, the destination in view units";

    bool changed = false;
    draw.calls.clear();
    ASSERT_TRUE(table.resize(96, 72, 3, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(draw.offscreenScale, 3);
    EXPECT_TRUE(named(draw.calls, "upload").empty()) << "a magnification change uploads nothing";
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_TRUE(named(draw.calls, "upload").empty());
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw 0 1 0 3 2 -> 9 15 15 21 1.000"}));

    ASSERT_TRUE(table.resize(16, 12, 0.5f, changed));
    EXPECT_EQ(draw.offscreenScale, 0);
    EXPECT_EQ(named(draw.calls, "upload"), (std::vector<std::string>{"upload 0 2x1"})) << "halved";
    EXPECT_EQ(drawn(), (std::vector<std::string>{"draw 0 0.5 0 1.5 1 -> 1.5 2.5 2.5 3.5 1.000"}));

    // Refused, the table draws straight as before.
    znTextureTable direct;
    settings.offscreen = false;
    ASSERT_TRUE(direct.init(settings, &draw));
    EXPECT_EQ(draw.offscreenScale, 0);
}

TEST_F(TextureTest, TheFrameRunsInItsOrder) {
    // reset, queue, upload, begin and clear, layers in the configured order, end.
    table.resetQueues();
    ASSERT_TRUE(rects().putColorRect({1, 1, 3, 3}, 1, 0, 0, 1));
    ASSERT_TRUE(sprites().putSprite(0, 0, {0, 0, 2, 2}, 1, nullptr));
    draw.calls.clear();
    table.uploadSurfaces(false);
    ASSERT_TRUE(table.beginFrame());
    const int layers[] = {1, 0};
    for (int layer : layers) ASSERT_TRUE(table.texture(layer)->drawQueue());
    draw.endFrame(false);
    EXPECT_EQ(draw.calls,
              (std::vector<std::string>{"upload 0 4x2", "begin", "clear 0.200 0.400 1.000 1.000",
                                        "fill 1 1 3 3", "draw 0 0 0 2 2 -> 0 0 2 2 1.000", "end 0"}));
    // The queues are drawn, not emptied: the next frame's reset empties them.
    EXPECT_EQ(rects().count, 1);
    table.resetQueues();
    EXPECT_EQ(rects().count, 0);
    EXPECT_EQ(sprites().count, 0);
}

// ---- surfaces the renderer holds alone

// Uploaded as it is to a renderer that reads textures back, a surface frees its own pixels; they
// come back read from the renderer, byte for byte, whenever an upload needs them (a scaled copy, a
// forced upload) or whoever writes asks, and go again after the next upload as they are.
TEST(TextureDroppedPixels, TheRendererGivesBackWhatItHolds) {
    errorInit();
    znTestHost host;
    znRecordingDraw draw;
    draw.offersOffscreen = true;
    draw.readsBack = true;
    ASSERT_TRUE(draw.open(nullptr, 64, 48, 4));
    znTextureTable table;
    znTextureSettings settings;
    settings.width = 32;
    settings.height = 24;
    settings.magnification = 2;
    settings.slotCount = 2;
    settings.dropUploadedPixels = true;
    ASSERT_TRUE(table.init(settings, &draw));
    znSurface sheet;
    ASSERT_TRUE(sheet.create(4, 2, "sheet"));
    for (int i = 0; i < 32; ++i) sheet.pixels[i] = static_cast<uint8_t>(7 * i + 1);
    const std::vector<uint8_t> texels(sheet.pixels, sheet.pixels + 32);
    ASSERT_TRUE(table.loadTexture(0, 8, &sheet));
    znwTexture& t = *table.texture(0);

    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_EQ(sheet.pixels, nullptr) << "held by the renderer alone";
    EXPECT_TRUE(t.pixelsInRenderer());
    EXPECT_EQ(sheet.width, 4) << "its size stays";
    draw.calls.clear();
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_TRUE(draw.calls.empty()) << "nothing changed, nothing read or uploaded";

    // Asked for, the pixels come back and stay until the next upload.
    ASSERT_TRUE(t.restorePixels());
    ASSERT_NE(sheet.pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(sheet.pixels, sheet.pixels + 32), texels);
    EXPECT_FALSE(t.pixelsInRenderer());
    sheet.pixels[0] = 200;
    sheet.touch();
    draw.calls.clear();
    ASSERT_TRUE(table.uploadSurfaces(false));
    EXPECT_EQ(named(draw.calls, "upload"), (std::vector<std::string>{"upload 0 4x2"}));
    EXPECT_EQ(sheet.pixels, nullptr);
    EXPECT_EQ(draw.textures[0].pixels[0], 200);

    // A forced upload reads them back first; the texels are the same.
    draw.calls.clear();
    ASSERT_TRUE(table.uploadSurfaces(true));
    EXPECT_EQ(draw.calls, (std::vector<std::string>{"read 0", "upload 0 4x2"}));
    EXPECT_EQ(draw.textures[0].pixels[0], 200);

    // Drawn straight at a magnification that is not whole, the texture takes a scaled copy: the
    // surface keeps its pixels for the next one.
    bool changed = false;
    draw.calls.clear();
    ASSERT_TRUE(table.resize(16, 12, 0.5f, changed));
    EXPECT_EQ(draw.calls.front(), "size 16x12");
    EXPECT_EQ(named(draw.calls, "read"), (std::vector<std::string>{"read 0"}));
    EXPECT_EQ(named(draw.calls, "upload"), (std::vector<std::string>{"upload 0 2x1"}));
    ASSERT_NE(sheet.pixels, nullptr);
    EXPECT_EQ(sheet.pixels[0], 200);
    ASSERT_TRUE(table.resize(64, 48, 2, changed));
    EXPECT_EQ(sheet.pixels, nullptr) << "as it is again, held by the renderer";

    // A texture loaded anew at the index gives the surface its pixels back first.
    ASSERT_TRUE(table.loadTexture(0, 8, &sheet));
    ASSERT_NE(sheet.pixels, nullptr);
    EXPECT_EQ(sheet.pixels[0], 200);
    EXPECT_EQ(std::vector<uint8_t>(sheet.pixels + 1, sheet.pixels + 32),
              std::vector<uint8_t>(texels.begin() + 1, texels.end()));
}

// A renderer that cannot read back, or a table not asked to, keeps the surfaces' own copies.
TEST(TextureDroppedPixels, KeptWhereTheyCouldNotComeBack) {
    errorInit();
    znTestHost host;
    for (const bool readsBack : {false, true}) {
        SCOPED_TRACE(readsBack ? "a table not asked to" : "a renderer without read-back");
        znRecordingDraw draw;
        draw.readsBack = readsBack;
        ASSERT_TRUE(draw.open(nullptr, 32, 32, 2));
        znTextureTable table;
        znTextureSettings settings;
        settings.width = settings.height = 32;
        settings.slotCount = 1;
        settings.dropUploadedPixels = !readsBack;
        ASSERT_TRUE(table.init(settings, &draw));
        znSurface sheet;
        ASSERT_TRUE(sheet.create(4, 2, "sheet"));
        ASSERT_TRUE(table.loadTexture(0, 8, &sheet));
        ASSERT_TRUE(table.uploadSurfaces(false));
        EXPECT_NE(sheet.pixels, nullptr);
        EXPECT_FALSE(table.texture(0)->pixelsInRenderer());
    }
}

// ---- frames shown again

// A frame that would draw what the last one drew is shown again from the renderer's target, not
// drawn; any change of what would reach the renderer, or of what the same calls would show, draws
// it. Each case draws the frame of the last case's end, changes one thing and presents: the
// change must be drawn, and the same frame once more then shown again.
class FramesShownAgain : public ::testing::Test {
public: // the cases change it from outside

    void SetUp() override {
        errorInit();
        draw.offersOffscreen = true;
        ASSERT_TRUE(draw.open(nullptr, 64, 48, 4));
        znTextureSettings settings;
        settings.width = 32;
        settings.height = 24;
        settings.magnification = 2;
        settings.slotCount = 3;
        ASSERT_TRUE(table.init(settings, &draw));
        bool changed = false;
        ASSERT_TRUE(table.resize(64, 48, 2, changed)) << "the window's size, as the draw context gives it";
        ASSERT_TRUE(sheet.create(4, 2, "sheet"));
        sheet.pixel(1, 0)[0] = sheet.pixel(1, 0)[3] = 255;
        ASSERT_TRUE(table.loadTexture(0, 16, &sheet));
        ASSERT_TRUE(table.loadTexture(1, 16, nullptr));
        ASSERT_TRUE(table.loadTexture(2, 16, &sheet));
    }
    // The frame's queues as the game makes them anew every frame.
    void queue() {
        table.resetQueues();
        table.texture(1)->putColorRect({0, 0, 32, 24}, fill[0], fill[1], fill[2], fill[3]);
        for (int i = 0; i < sprites; ++i) table.texture(0)->putSprite(x + 4.0f * i, 5, {0, 0, 2, 2}, opacity, nullptr);
        if (hidden) table.texture(2)->putSprite(1, 1, {0, 0, 4, 2}, 1, nullptr);
    }
    // "again" when shown again, "drawn" when drawn.
    std::string present() {
        queue();
        draw.calls.clear();
        EXPECT_TRUE(table.presentFrame(layers.data(), static_cast<int32_t>(layers.size()), false));
        const bool again = named(draw.calls, "again").size() == 1 && named(draw.calls, "begin").empty();
        const bool drawn = named(draw.calls, "begin").size() == 1 && named(draw.calls, "end").size() == 1 &&
                           named(draw.calls, "again").empty();
        return again ? "again" : drawn ? "drawn" : "neither";
    }

    znTestHost host;
    znRecordingDraw draw;
    znTextureTable table;
    znSurface sheet;
    std::vector<int32_t> layers{1, 0};
    float fill[4] = {0.2f, 0.4f, 0.6f, 1};
    float x = 3, opacity = 1;
    int sprites = 2;
    bool hidden = false;
};

TEST_F(FramesShownAgain, OnlyAFrameThatDrawsTheSameIsShownAgain) {
    using Change = std::function<void(FramesShownAgain&)>;
    const struct {
        const char* what;
        Change change;
        const char* then;
    } cases[] = {
        {"nothing", [](FramesShownAgain&) {}, "again"},
        {"a sprite a pixel further", [](FramesShownAgain& f) { f.x += 1; }, "drawn"},
        {"a fade's step", [](FramesShownAgain& f) { f.opacity = 0.75f; }, "drawn"},
        {"one more sprite: a cursor shown", [](FramesShownAgain& f) { f.sprites = 3; }, "drawn"},
        {"one sprite fewer: the cursor hidden", [](FramesShownAgain& f) { f.sprites = 2; }, "drawn"},
        {"no sprite at all", [](FramesShownAgain& f) { f.sprites = 0; }, "drawn"},
        {"the fill's colour", [](FramesShownAgain& f) { f.fill[1] = 0.41f; }, "drawn"},
        {"the fill's alpha", [](FramesShownAgain& f) { f.fill[3] = 0.5f; }, "drawn"},
        {"the layers in another order", [](FramesShownAgain& f) { f.layers = {0, 1}; }, "drawn"},
        {"a texture no layer draws", [](FramesShownAgain& f) { f.hidden = true; }, "again"},
        {"that texture drawn after all", [](FramesShownAgain& f) { f.layers.push_back(2); }, "drawn"},
        {"the surface's pixels changed", [](FramesShownAgain& f) { f.sheet.touch(); }, "drawn"},
        {"the texture loaded anew", [](FramesShownAgain& f) { f.table.loadTexture(0, 16, &f.sheet); }, "drawn"},
        {"the background", [](FramesShownAgain& f) { f.table.background[2] = 9; }, "drawn"},
        {"the same size", [](FramesShownAgain& f) { bool c; f.table.resize(64, 48, 2, c); }, "again"},
        {"another magnification", [](FramesShownAgain& f) { bool c; f.table.resize(96, 72, 3, c); }, "drawn"},
        {"the renderer's filter", [](FramesShownAgain& f) { f.draw.setNearestFilter(true); }, "drawn"},
        {"a frame drawn past the table's present",
         [](FramesShownAgain& f) {
             f.table.beginFrame();
             f.draw.endFrame(false);
         },
         "drawn"},
    };
    EXPECT_EQ(present(), "drawn") << "the first frame";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(present(), "again") << "before the change";
        c.change(*this);
        EXPECT_EQ(present(), c.then);
        const std::vector<uint8_t> shown = draw.frame;
        EXPECT_EQ(present(), "again") << "the changed frame once more";
        EXPECT_EQ(draw.frame, shown) << "its pixels kept";
    }
    // Twice in each case, and once more where its change draws the same.
    EXPECT_EQ(table.framesShownAgain, 2 * std::size(cases) + 3);
}

// Where the renderer holds no last frame (at magnification 1 frames go straight into the window),
// every frame is drawn, the same or not.
TEST_F(FramesShownAgain, WithoutATargetEveryFrameIsDrawn) {
    bool changed = false;
    ASSERT_TRUE(table.resize(32, 24, 1, changed));
    ASSERT_EQ(draw.offscreenScale, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(present(), "drawn");
    EXPECT_EQ(table.framesShownAgain, 0u);
}

// ---- queues

TEST_F(TextureTest, QueueOverflowRecordsItsTexts) {
    ASSERT_TRUE(table.loadTexture(2, 3, &sheet));
    znwTexture& t = *table.texture(2);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.queueSprite({0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    EXPECT_FALSE(t.queueSprite({0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    EXPECT_EQ(recordedError(), "vtx-fl:2");
    errorInit();
    EXPECT_FALSE(t.queueSprite({0, 0, 0, 0}, {0, 0, 1, 1}, 1)) << "an empty source on a full queue";
    EXPECT_EQ(recordedError(), "vtx-fl:2");
    errorInit();
    EXPECT_FALSE(t.queueSpriteAt({0, 0, 1, 1}, 0, 0, 1));
    EXPECT_EQ(recordedError(), "vtx-fl:2(3)");
    errorInit();
    EXPECT_FALSE(t.queueFill({0, 0, 1, 1}, 1, 1, 1, 1));
    EXPECT_FALSE(errorRecorded()) << "rectangle queues fail silently";
    t.resetQueue(true);
    EXPECT_TRUE(t.queueSprite({0, 0, 0, 5}, {0, 0, 1, 1}, 1));
    EXPECT_EQ(t.count, 0) << "an empty source is skipped";

    znwTexture closed;
    EXPECT_FALSE(closed.queueSprite({0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    EXPECT_FALSE(closed.queueFill({0, 0, 1, 1}, 1, 1, 1, 1));
    EXPECT_FALSE(closed.putSprite(0, 0, {0, 0, 1, 1}, 1, nullptr));
    EXPECT_FALSE(closed.drawQueue());
}

TEST_F(TextureTest, ResetWithoutKeepingColoursMarksItems) {
    rects().queueFill({0, 0, 1, 1}, 0, 1, 0, 1);
    rects().resetQueue(false);
    EXPECT_EQ(rects().count, 0);
    EXPECT_EQ(rects().queue[0].r, 1);
    EXPECT_EQ(rects().queue[0].g, 0);
    EXPECT_EQ(rects().queue[0].a, 0.5f);
}

TEST_F(TextureTest, PutSpriteMagnifiesAndClips) {
    table.magnification = 2;
    ASSERT_TRUE(sprites().putSprite(10, 20, {0, 0, 16, 16}, 1.0f, nullptr));
    ASSERT_EQ(sprites().count, 1);
    EXPECT_EQ(sprites().queue[0].source, (znRectF{0, 0, 32, 32}));
    EXPECT_EQ(sprites().queue[0].destination, (znRectF{20, 40, 52, 72}));
    // The clip is magnified too: a left of 2 cuts 4 magnified source pixels.
    const znRectF baseClip{2, 0, 100, 100};
    ASSERT_TRUE(sprites().putSprite(0, 0, {0, 0, 16, 16}, 1.0f, &baseClip));
    EXPECT_EQ(sprites().queue[1].source, (znRectF{4, 0, 32, 32}));
    EXPECT_EQ(sprites().queue[1].destination, (znRectF{4, 0, 32, 32}));

    table.magnification = 1;
    sprites().resetQueue(true);
    // A clip whose left is 4: the sprite loses its 4 leftmost source pixels and moves to x 4.
    const znRectF clip{4, 0, 100, 100};
    ASSERT_TRUE(sprites().putSprite(0, 0, {0, 0, 16, 16}, 0.5f, &clip));
    EXPECT_EQ(sprites().queue[0].source, (znRectF{4, 0, 16, 16}));
    EXPECT_EQ(sprites().queue[0].destination, (znRectF{4, 0, 16, 16}));
    EXPECT_EQ(sprites().queue[0].a, 0.5f);
    // Top, right and bottom edges.
    const znRectF box{0, 5, 10, 12};
    ASSERT_TRUE(sprites().putSprite(2, 0, {0, 0, 16, 16}, 1, &box));
    EXPECT_EQ(sprites().queue[1].source, (znRectF{0, 5, 8, 12}));
    EXPECT_EQ(sprites().queue[1].destination, (znRectF{2, 5, 10, 12}));
    // Entirely outside: skipped.
    const znRectF away{50, 50, 60, 60};
    EXPECT_TRUE(sprites().putSprite(0, 0, {0, 0, 16, 16}, 1, &away));
    EXPECT_EQ(sprites().count, 2);
}

TEST_F(TextureTest, PutColorRect) {
    table.magnification = 2;
    EXPECT_FALSE(rects().putColorRect({1, 1, 5, 1}, 1, 1, 1, 1)) << "zero height";
    EXPECT_FALSE(rects().putColorRect({5, 1, 1, 2}, 1, 1, 1, 1));
    EXPECT_EQ(rects().count, 0);
    ASSERT_TRUE(rects().putColorRect({1, 2, 3, 4}, 0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(rects().queue[0].destination, (znRectF{2, 4, 6, 8}));
    table.uploadSurfaces(false);
    draw.calls.clear();
    ASSERT_TRUE(rects().drawQueue());
    EXPECT_EQ(draw.calls, (std::vector<std::string>{"fill 2 4 6 8"}));
}

TEST_F(TextureTest, BarPieces) {
    struct Case {
        const char* what;
        float leftCap, rightCap;
        znRectF source, destination;
        std::vector<znRectF> pieces;
    } cases[] = {
        // Caps 4, a middle 10 wide, 40 wide: left cap, 3 middles, a 2-pixel middle, right cap.
        {"40 wide",
         4,
         4,
         {0, 0, 18, 3},
         {100, 50, 140, 53},
         {{0, 0, 4, 3}, {4, 0, 14, 3}, {4, 0, 14, 3}, {4, 0, 14, 3}, {4, 0, 6, 3}, {14, 0, 18, 3}}},
        {"no rest",
         2,
         2,
         {0, 0, 7, 3},
         {0, 0, 10, 3},
         {{0, 0, 2, 3}, {2, 0, 5, 3}, {2, 0, 5, 3}, {5, 0, 7, 3}}},
        // A middle of no width repeats nothing and never divides.
        {"empty middle", 4, 4, {0, 0, 8, 3}, {0, 0, 40, 3}, {{0, 0, 4, 3}, {4, 0, 8, 3}}},
        {"no width", 4, 4, {0, 0, 18, 3}, {10, 0, 10, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprites().resetQueue(true);
        sprites().putBar(c.leftCap, c.rightCap, c.source, c.destination, 1, nullptr);
        EXPECT_EQ(sources(sprites()), c.pieces);
    }
    // Positions run left to right at the destination top.
    sprites().resetQueue(true);
    sprites().putBar(4, 4, {0, 0, 18, 3}, {100, 50, 140, 53}, 1, nullptr);
    std::vector<float> xs;
    for (int i = 0; i < sprites().count; ++i) {
        xs.push_back(sprites().queue[i].destination.left);
        EXPECT_EQ(sprites().queue[i].destination.top, 50);
    }
    EXPECT_EQ(xs, (std::vector<float>{100, 104, 114, 124, 134, 136}));
}

TEST_F(TextureTest, FramePieces) {
    // A 6 x 6 frame with 2-pixel edges around a 2 x 2 centre, drawn 9 x 8.
    const znRectF inner{2, 2, 4, 4};
    sprites().putFrame({0, 0, 6, 6}, &inner, {10, 20, 19, 28}, 1);
    std::vector<std::pair<znRectF, znRectF>> pieces;
    for (int i = 0; i < sprites().count; ++i)
        pieces.push_back({sprites().queue[i].source, sprites().queue[i].destination});
    // Columns: left 2, centre x2, a 1-pixel rest, right 2 (9 wide); rows: top 2, centre x2, bottom 2.
    const std::vector<znRectF> topRow = {
        {0, 0, 2, 2}, {2, 0, 4, 2}, {2, 0, 4, 2}, {2, 0, 3, 2}, {4, 0, 6, 2}};
    ASSERT_EQ(pieces.size(), 5u * 4u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pieces[i].first, topRow[i]);
    EXPECT_EQ(pieces[5].first, (znRectF{0, 2, 2, 4}));
    EXPECT_EQ(pieces[5].second, (znRectF{10, 22, 12, 24}));
    EXPECT_EQ(pieces[8].second, (znRectF{16, 22, 17, 24}));
    EXPECT_EQ(pieces[19].first, (znRectF{4, 4, 6, 6}));
    EXPECT_EQ(pieces[19].second, (znRectF{17, 26, 19, 28}));

    // Without an inner rectangle the whole source tiles; an inner of no width repeats nothing.
    sprites().resetQueue(true);
    sprites().putFrame({0, 0, 4, 4}, nullptr, {0, 0, 10, 4}, 1);
    EXPECT_EQ(sources(sprites()), (std::vector<znRectF>{{0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 2, 4}}));
    sprites().resetQueue(true);
    const znRectF thin{2, 0, 2, 4};
    sprites().putFrame({0, 0, 4, 4}, &thin, {0, 0, 10, 4}, 1);
    EXPECT_EQ(sources(sprites()), (std::vector<znRectF>{{0, 0, 2, 4}, {2, 0, 4, 4}}));
}

} // namespace
