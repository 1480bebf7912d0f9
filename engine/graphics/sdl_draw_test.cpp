// The SDL renderer's logic on a fake table of SDL calls: the open steps and their log, the blend
// path chosen, geometry per texture run or copies per sprite, filters, vertical sync and sizes.
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/graphics/sdl_draw.h"
#include "engine/platform/sdl_render.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds all the state of the fake: switches for what succeeds, and a record of what was asked. The
// fake calls reach it through the global `sdl`. Assigning `FakeSdl{}` resets it completely,
// texture numbers included, so tests with a loop can start each round from the same point.
struct FakeSdl {
    // What the fake renderer accepts.
    bool accelerated = true, software = true, info = true, customBlend = true, standardBlend = true;
    bool vsync = true, createTexture = true, updateTexture = true, targets = true;
    const char* driver = "opengl";

    // Calls in the order made, written before success or failure is decided, so refused attempts
    // show too. Hints, draw colour, blend modes, viewport, renderer information and pixel reads
    // leave no entry here, and expected lists omit them.
    std::vector<std::string> calls;
    std::map<std::string, std::string> hints;
    // The live counts go down on each destroy, so a double destroy shows as a count too low.
    // Texture numbers start at 1 because the number doubles as the pointer, and 0 would be null.
    int renderersLive = 0, texturesLive = 0, nextTexture = 1;
    // Starts unblended, so a test that finds another blend mode knows the renderer set it.
    struct Texture {
        Uint32 format = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        std::vector<uint8_t> pixels;
    };
    // Entries go when their texture is destroyed, so `at(id)` throws for a dead one.
    std::map<int, Texture> textures;
    struct Geometry {
        int texture;
        // A copy of the vertices, so they can still be checked after the caller reuses or frees
        // its buffer.
        std::vector<SDL_Vertex> vertices;
    };
    std::vector<Geometry> geometry;
    struct Copy {
        int texture;
        SDL_Rect source;
        SDL_FRect destination;
        // The modulation in force at the moment of the copy, which later changes do not touch.
        Uint8 alpha;
    };
    std::vector<Copy> copies;
    // No entry means the modulation was never set, which fRenderCopyF reads as 255.
    std::map<int, Uint8> alphaMod;
    SDL_Rect viewport{};
    // Only the last colour set is kept, for clears and fills alike. It starts at zero, so a test
    // can tell that no colour has reached SDL yet.
    Uint8 color[4] = {};
};
// The fakes are plain functions with SDL's signatures and get no context argument, so they find
// the current test's state here. It is set only between SetUp and TearDown.
FakeSdl* sdl = nullptr;

// Just a non-null value to stand for success; no fake reads through it.
SDL_Renderer* const fakeRenderer = reinterpret_cast<SDL_Renderer*>(0x100);

// Undoes the cast in fCreateTexture. Null gives 0, so "Target 0" in an expected list means the
// window.
int textureId(SDL_Texture* t) {
    return static_cast<int>(reinterpret_cast<intptr_t>(t));
}
std::string number(int n) {
    return std::to_string(n);
}

SDL_bool fSetHint(const char* name, const char* value) {
    sdl->hints[name] = value;
    return SDL_TRUE;
}
const char* fGetError() {
    return "no such thing";
}
SDL_Renderer* fCreateRenderer(SDL_Window*, int, Uint32 flags) {
    const bool soft = (flags & SDL_RENDERER_SOFTWARE) != 0;
    // Recorded before the result is known, so an accelerated attempt that fails is still seen
    // ahead of the software one. Flags without the software bit count as accelerated.
    sdl->calls.push_back(soft ? "CreateRenderer software" : "CreateRenderer accelerated");
    if (soft ? !sdl->software : !sdl->accelerated) return nullptr;
    ++sdl->renderersLive;
    return fakeRenderer;
}
void fDestroyRenderer(SDL_Renderer*) {
    sdl->calls.push_back("DestroyRenderer");
    --sdl->renderersLive;
}
int fGetRendererInfo(SDL_Renderer*, SDL_RendererInfo* info) {
    if (!sdl->info) return -1;
    *info = SDL_RendererInfo{};
    info->name = sdl->driver;
    // The flags follow the driver's name, not the way the renderer was created, so a test of the
    // software path has to set `driver` as well as refuse acceleration.
    info->flags = std::string(sdl->driver) == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    // The only sign of render-target support the fake gives; SetRenderTarget itself always
    // succeeds.
    if (sdl->targets) info->flags |= SDL_RENDERER_TARGETTEXTURE;
    return 0;
}
int fSetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode mode) {
    // Two switches, since the renderer needs the standard mode for fills even where textures use a
    // custom one. Every mode other than SDL_BLENDMODE_BLEND answers to `customBlend`.
    if (mode == SDL_BLENDMODE_BLEND) return sdl->standardBlend ? 0 : -1;
    return sdl->customBlend ? 0 : -1;
}
int fSetRenderDrawColor(SDL_Renderer*, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    sdl->color[0] = r, sdl->color[1] = g, sdl->color[2] = b, sdl->color[3] = a;
    return 0;
}
int fRenderClear(SDL_Renderer*) {
    sdl->calls.push_back("Clear");
    return 0;
}
int fRenderFillRectF(SDL_Renderer*, const SDL_FRect*) {
    sdl->calls.push_back("Fill");
    return 0;
}
int fRenderSetViewport(SDL_Renderer*, const SDL_Rect* rect) {
    // The rectangle is read directly, so it must not be null, though SDL itself takes null for the
    // whole target.
    sdl->viewport = *rect;
    return 0;
}
int fRenderSetVSync(SDL_Renderer*, int vsync) {
    // Recorded even when refused, which lets a test count how often the renderer asks.
    sdl->calls.push_back("VSync " + number(vsync));
    return sdl->vsync ? 0 : -1;
}
int fRenderFlush(SDL_Renderer*) {
    sdl->calls.push_back("Flush");
    return 0;
}
void fRenderPresent(SDL_Renderer*) {
    sdl->calls.push_back("Present");
}
int fRenderReadPixels(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int) {
    return 0;
}
SDL_Texture* fCreateTexture(SDL_Renderer*, Uint32 format, int access, int w, int h) {
    // The " target" suffix tells an offscreen target from a sprite texture of the same size.
    sdl->calls.push_back("CreateTexture " + number(w) + "x" + number(h) +
                         (access == SDL_TEXTUREACCESS_TARGET ? " target" : ""));
    // A refused creation uses up no number and does not count as live.
    if (!sdl->createTexture) return nullptr;
    const int id = sdl->nextTexture++;
    sdl->textures[id].format = format;
    ++sdl->texturesLive;
    return reinterpret_cast<SDL_Texture*>(static_cast<intptr_t>(id));
}
void fDestroyTexture(SDL_Texture* t) {
    sdl->calls.push_back("DestroyTexture " + number(textureId(t)));
    sdl->textures.erase(textureId(t));
    --sdl->texturesLive;
}
int fUpdateTexture(SDL_Texture* t, const SDL_Rect*, const void* pixels, int pitch) {
    sdl->calls.push_back("UpdateTexture " + number(textureId(t)));
    if (!sdl->updateTexture) return -1;
    const auto* p = static_cast<const uint8_t*>(pixels);
    // The pitch is the byte length of one row: a 5 x 1 RGBA upload keeps its 20 bytes whole, while
    // a 1 x 2 one keeps only the first 4.
    sdl->textures[textureId(t)].pixels.assign(p, p + pitch); // the first row
    return 0;
}
int fSetTextureBlendMode(SDL_Texture* t, SDL_BlendMode mode) {
    sdl->textures[textureId(t)].blend = mode;
    return 0;
}
int fSetTextureScaleMode(SDL_Texture* t, SDL_ScaleMode mode) {
    sdl->calls.push_back("Scale " + number(textureId(t)) +
                         (mode == SDL_ScaleModeNearest ? " nearest" : " linear"));
    sdl->textures[textureId(t)].scale = mode;
    return 0;
}
int fSetTextureAlphaMod(SDL_Texture* t, Uint8 alpha) {
    sdl->calls.push_back("AlphaMod " + number(textureId(t)) + " " + number(alpha));
    sdl->alphaMod[textureId(t)] = alpha;
    return 0;
}
int fRenderCopyF(SDL_Renderer*, SDL_Texture* t, const SDL_Rect* source, const SDL_FRect* destination) {
    sdl->calls.push_back("Copy " + number(textureId(t)));
    // Both rectangles are read, so even a copy of a whole texture has to name its source and
    // destination explicitly.
    sdl->copies.push_back({textureId(t), *source, *destination,
                           sdl->alphaMod.count(textureId(t)) ? sdl->alphaMod[textureId(t)] : Uint8(255)});
    return 0;
}
int fRenderGeometry(SDL_Renderer*, SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int) {
    // The count is in vertices, six to a sprite, so "Geometry 1 12" is two sprites of texture 1 in
    // one call. Indices are only noted, so the expected lists also hold the renderer to passing
    // none.
    sdl->calls.push_back("Geometry " + number(textureId(t)) + " " + number(count) +
                         (indices ? " indexed" : ""));
    sdl->geometry.push_back({textureId(t), std::vector<SDL_Vertex>(v, v + count)});
    return 0;
}

int fSetRenderTarget(SDL_Renderer*, SDL_Texture* t) {
    sdl->calls.push_back("Target " + number(textureId(t)));
    return 0;
}
Uint32 fGetWindowPixelFormat(SDL_Window*) {
    return SDL_PIXELFORMAT_RGB888;
}

// Filled by position, so the order must match the fields of znSdlRenderFunctions. The compiler
// does not catch every swap: fRenderClear and fRenderFlush, for instance, have the same signature.
const znSdlRenderFunctions fakeCalls = {
    fSetHint,
    fGetError,
    fCreateRenderer,
    fDestroyRenderer,
    fGetRendererInfo,
    fSetRenderDrawBlendMode,
    fSetRenderDrawColor,
    fRenderClear,
    fRenderFillRectF,
    fRenderSetViewport,
    fRenderSetVSync,
    fRenderFlush,
    fRenderPresent,
    fRenderReadPixels,
    fCreateTexture,
    fDestroyTexture,
    fUpdateTexture,
    fSetTextureBlendMode,
    fSetTextureScaleMode,
    fSetTextureAlphaMod,
    fRenderCopyF,
    fRenderGeometry,
    fSetRenderTarget,
    fGetWindowPixelFormat,
};

// Each test gets a new host and a new fake. A znSdlDraw made in a test body is destroyed before
// TearDown, so the calls of its destructor still find the fake.
class SdlDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        // A failure here is fatal, and GoogleTest then skips the test body, so no test runs with
        // `sdl` unset.
        ASSERT_TRUE(logOpen());
        sdl = &fake;
    }
    void TearDown() override { sdl = nullptr; }
    // The renderer opened on a software driver: no accelerated renderer, no custom blend.
    void useSoftware() {
        // All three go together: the refusal leads to the software attempt, the missing custom
        // blend to straight alpha, and the name makes fGetRendererInfo report a software renderer.
        fake.accelerated = false;
        fake.customBlend = false;
        fake.driver = "software";
    }
    // Keeps the lines that begin with the prefix, so that the host's other output does not matter,
    // and cuts each at its carriage return; a line without one is kept whole.
    std::vector<std::string> logged(const char* prefix = "sdr-") const {
        std::vector<std::string> lines;
        for (const std::string& line : host.debugLines)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
    // `first` is a size of `calls` taken earlier in the same test, and `calls` must not have been
    // cleared since, or the range would start past the end.
    std::vector<std::string> callsFrom(size_t first) const {
        return std::vector<std::string>(fake.calls.begin() + static_cast<std::ptrdiff_t>(first),
                                        fake.calls.end());
    }
    znTestHost host;
    FakeSdl fake;
    // 2 x 1 premultiplied texels: 50% green, opaque red.
    const uint8_t texels[8] = {0, 127, 0, 127, 255, 0, 0, 255};
};

TEST_F(SdlDrawTest, OpenLogsEachStepAndAFailureLeavesNothingBehind) {
    const struct {
        const char* what;
        bool accelerated, software, info, customBlend, standardBlend;
        const char* driver;
        bool opens;
        // Compared whole and in order: a failed open has to stop at its failing step and log the
        // reason last.
        std::vector<std::string> log;
    } cases[] = {
        {"accelerated with the custom blend",
         true,
         true,
         true,
         true,
         true,
         "opengl",
         true,
         {"sdr-cr-acc", "sdr-drv:opengl", "sdr-blend:pm"}},
        {"accelerated without it",
         true,
         true,
         true,
         false,
         true,
         "opengles2",
         true,
         {"sdr-cr-acc", "sdr-drv:opengles2", "sdr-blend:str"}},
        {"software when no accelerated one opens",
         false,
         true,
         true,
         false,
         true,
         "software",
         true,
         {"sdr-cr-acc", "sdr-cr-soft", "sdr-drv:software", "sdr-blend:str"}},
        {"neither opens",
         false,
         false,
         true,
         true,
         true,
         "software",
         false,
         {"sdr-cr-acc", "sdr-cr-soft", "sdr-fail:no such thing"}},
        {"no renderer information",
         true,
         true,
         false,
         true,
         true,
         "opengl",
         false,
         {"sdr-cr-acc", "sdr-fail:no such thing"}},
        {"no standard blend for fills",
         true,
         true,
         true,
         true,
         false,
         "opengl",
         false,
         {"sdr-cr-acc", "sdr-drv:opengl", "sdr-blend:pm", "sdr-fail:no such thing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop shares one fixture, so the log and the fake are both emptied, or lines and
        // counts of the case before would be compared too.
        host.debugLines.clear();
        fake = FakeSdl{};
        fake.accelerated = c.accelerated, fake.software = c.software, fake.info = c.info;
        fake.customBlend = c.customBlend, fake.standardBlend = c.standardBlend, fake.driver = c.driver;
        {
            // The inner scope runs the destructor before the last check, which covers opened and
            // failed renderers alike.
            znSdlDraw d(&fakeCalls);
            EXPECT_EQ(d.open(nullptr, 64, 32, 4), c.opens);
            EXPECT_EQ(logged(), c.log);
            EXPECT_EQ(d.isOpen, c.opens);
            EXPECT_EQ(fake.renderersLive, c.opens ? 1 : 0) << "a failed open destroys what it made";
            // Checked for failing cases too, so the hint has to be set whatever becomes of the
            // open.
            EXPECT_EQ(fake.hints["SDL_RENDER_BATCHING"], "1");
            if (c.opens) {
                EXPECT_STREQ(d.driverName(), c.driver);
                // Refused while open; the first renderer stays the only one, as the count after
                // the scope confirms.
                EXPECT_FALSE(d.open(nullptr, 64, 32, 4)) << "a second open";
            }
        }
        EXPECT_EQ(fake.renderersLive, 0);
    }
}

TEST_F(SdlDrawTest, NoSlotsFailsBeforeAnyRenderer) {
    znSdlDraw d(&fakeCalls);
    // With no slots there is nowhere to keep a texture, so open has to fail before it touches SDL,
    // leaving nothing to undo.
    EXPECT_FALSE(d.open(nullptr, 64, 32, 0));
    char text[64] = {};
    errorText(text, sizeof text);
    EXPECT_STREQ(text, "** znMEM-z **");
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(SdlDrawTest, PremultipliedPathUploadsAsTheyAreAndOpacityScalesAllChannels) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    EXPECT_TRUE(d.premultiplied());
    // Slot -1 asks for a free slot and the call returns its index, or -1 on failure. Slots count
    // from 0 but the fake's textures from 1, so slot 0 holds texture 1.
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    const FakeSdl::Texture& t = fake.textures.at(1);
    EXPECT_EQ(t.format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    // Colour becomes source + destination x (1 - source alpha), since premultiplied texels already
    // carry their alpha; the alpha written is the source's own.
    EXPECT_EQ(t.blend, SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD));
    EXPECT_EQ(t.pixels, std::vector<uint8_t>(texels, texels + 8));
    ASSERT_TRUE(d.beginFrame());
    // Rectangles are left, top, right, bottom, not width and height. The source is the right texel
    // of two, so u runs from 1/2 = 0.5 to 2/2 = 1.
    ASSERT_TRUE(d.drawTexture(0, {1, 0, 2, 1}, {10, 20, 30, 40}, 0.5f));
    d.endFrame(true);
    ASSERT_EQ(fake.geometry.size(), 1u);
    const SDL_Vertex& v = fake.geometry[0].vertices[4]; // right, bottom
    EXPECT_EQ(v.position.x, 30);
    EXPECT_EQ(v.position.y, 40);
    EXPECT_EQ(v.tex_coord.x, 1.0f);
    EXPECT_EQ(v.tex_coord.y, 1.0f);
    EXPECT_EQ(fake.geometry[0].vertices[0].tex_coord.x, 0.5f);
    // 0.5 x 255 = 127.5 is cut to 127. Colour and alpha shrink together, as premultiplied pixels
    // need; scaling alpha alone would leave the sprite too bright.
    EXPECT_EQ((std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a}),
              (std::vector<int>{127, 127, 127, 127}));
}

TEST_F(SdlDrawTest, StraightPathUploadsRoundedStraightCopiesAndOpacityScalesAlpha) {
    fake.customBlend = false;
    fake.driver = "opengles2";
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    EXPECT_FALSE(d.premultiplied());
    // Premultiplied RGBA; out come straight B, G, R, A: c x 255 / a rounded, at most 255, and
    // nothing where alpha is 0.
    const uint8_t in[20] = {0, 127, 0, 127, 200, 100, 50, 200, 1, 1, 1, 3, 250, 0, 0, 100, 10, 10, 10, 0};
    // Second texel: red 200 x 255 / 200 = 255, green 100 x 255 / 200 = 127.5, up to 128, blue 50 x
    // 255 / 200 = 63.75, up to 64, stored as 64, 128, 255, 200. In the fourth, 250 x 255 / 100 =
    // 637.5 is held at 255.
    const std::vector<uint8_t> out = {0,  255, 0, 127, 64,  128, 255, 200, 85, 85,
                                      85, 3,   0, 0,   255, 100, 0,   0,   0,  0};
    ASSERT_EQ(d.uploadTexture(-1, in, 5, 1), 0);
    const FakeSdl::Texture& t = fake.textures.at(1);
    EXPECT_EQ(t.format, static_cast<Uint32>(SDL_PIXELFORMAT_BGRA32));
    EXPECT_EQ(t.blend, SDL_BLENDMODE_BLEND) << "new textures do not blend in software";
    EXPECT_EQ(t.pixels, out);
    ASSERT_TRUE(d.beginFrame());
    ASSERT_TRUE(d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 0.5f));
    d.endFrame(true);
    ASSERT_EQ(fake.geometry.size(), 1u) << "accelerated drivers still take geometry";
    const SDL_Color c = fake.geometry[0].vertices[0].color;
    // The standard blend multiplies colour by alpha itself, so opacity goes into alpha only;
    // scaling the colour as well would apply it twice.
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{255, 255, 255, 127}));
}

TEST_F(SdlDrawTest, GeometryGoesOutOncePerTextureRun) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 1);
    ASSERT_TRUE(d.beginFrame());
    // Taken after beginFrame, so the "Clear" found in the list below shows that beginFrame only
    // held it back.
    const size_t first = fake.calls.size();
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1);
    d.drawTexture(0, {1, 0, 2, 1}, {8, 0, 16, 8}, 1);
    d.drawTexture(1, {0, 0, 1, 1}, {0, 8, 8, 16}, 1);
    // The fill has to come between the sprites around it, so it ends the run: the next sprite of
    // texture 0 goes out as a call of its own.
    d.fillRect({0, 0, 4, 4}, 1, 0, 0, 0.5f);
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1);
    d.endFrame(true);
    // The frame's grey clear goes out first, once something is drawn over it.
    EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Clear", "Geometry 1 12", "Geometry 2 6", "Fill",
                                                          "Geometry 1 6", "VSync 0", "Present"}));
    // Fills are straight colours.
    EXPECT_EQ((std::vector<int>{fake.color[0], fake.color[1], fake.color[2], fake.color[3]}),
              (std::vector<int>{255, 0, 0, 127}));
}

TEST_F(SdlDrawTest, SoftwareCopiesEachSpriteAndSetsAlphaOnlyWhenItChanges) {
    useSoftware();
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_TRUE(d.beginFrame());
    const size_t first = fake.calls.size();
    // Sets no modulation, as a new texture already stands at 255.
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1);
    // The source edges are rounded to whole texels, 0.4 to 0 and 1.6 to 2, so the copy takes both
    // texels; the destination stays as given.
    d.drawTexture(0, {0.4f, 0, 1.6f, 1}, {8, 0, 16, 8}, 0.5f);
    // The same opacity as the sprite before, so no second AlphaMod call is expected.
    d.drawTexture(0, {0, 0, 1, 1}, {16, 0, 24, 8}, 0.5f);
    d.drawTexture(0, {0, 0, 0.4f, 1}, {24, 0, 32, 8}, 1); // rounds to no texel: nothing drawn
    d.drawTexture(0, {0, 0, 1, 1}, {24, 0, 32, 8}, 1);
    d.endFrame(true);
    EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Clear", "Copy 1", "AlphaMod 1 127", "Copy 1", "Copy 1",
                                                          "AlphaMod 1 255", "Copy 1", "VSync 0", "Present"}));
    ASSERT_EQ(fake.copies.size(), 4u);
    const SDL_Rect s = fake.copies[1].source;
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.w, s.h}), (std::vector<int>{0, 0, 2, 1})) << "whole texels";
    EXPECT_EQ(fake.copies[1].destination.x, 8);
    EXPECT_EQ(fake.copies[1].destination.w, 8);
    EXPECT_EQ(fake.copies[1].alpha, 127);
    EXPECT_TRUE(fake.geometry.empty());
}

TEST_F(SdlDrawTest, VerticalSyncIsAskedOnlyOnChangeAndNeverAgainOnceRefused) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    auto vsyncCalls = [&] {
        std::vector<std::string> out;
        for (const std::string& call : fake.calls)
            if (call.rfind("VSync", 0) == 0) out.push_back(call);
        return out;
    };
    // The first frame always asks, because no setting is known yet; the two after it want the same
    // and stay silent.
    for (int i = 0; i < 3; ++i) d.endFrame(false);
    d.endFrame(true);
    d.endFrame(true);
    EXPECT_EQ(vsyncCalls(), (std::vector<std::string>{"VSync 1", "VSync 0"}));
    fake.vsync = false;
    fake.calls.clear();
    // Sync was last off, so this asks for 1 and is refused. After that not even the switch back to
    // 0 is tried.
    d.endFrame(false);
    d.endFrame(true);
    d.endFrame(false);
    EXPECT_EQ(vsyncCalls(), (std::vector<std::string>{"VSync 1"}));
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "Present"), 3) << "frames still show";
}

TEST_F(SdlDrawTest, FilterChangesReachEachTextureOnceAfterWhatWasQueued) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    EXPECT_EQ(fake.textures.at(1).scale, SDL_ScaleModeLinear);
    ASSERT_TRUE(d.beginFrame());
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1);
    // Taken after the first draw, so finding its geometry in the list proves that it was still
    // waiting when the filter changed.
    const size_t first = fake.calls.size();
    d.setNearestFilter(true);
    d.drawTexture(0, {0, 0, 1, 1}, {8, 0, 16, 8}, 1);
    d.drawTexture(0, {0, 0, 1, 1}, {16, 0, 24, 8}, 1);
    d.endFrame(true);
    // The order matters: the waiting sprite goes to SDL, then SDL's own queue is flushed, and only
    // then does the scale mode change. Without both steps the sprite drawn before the change could
    // show with the new filter. The two later sprites share one change and one call.
    EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Clear", "Geometry 1 6", "Flush", "Scale 1 nearest",
                                                          "Geometry 1 12", "VSync 0", "Present"}));
    // A texture made while the flag is on starts nearest.
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 1);
    EXPECT_EQ(fake.textures.at(2).scale, SDL_ScaleModeNearest);
}

TEST_F(SdlDrawTest, SizeChangesKeepTexturesAndViewportFollowsTheView) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    // Starts true so that the call below has to write false itself.
    bool changed = true;
    ASSERT_TRUE(d.setWindowSize(64, 32, changed));
    EXPECT_FALSE(changed);
    ASSERT_TRUE(d.setWindowSize(128, 64, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(fake.texturesLive, 1);
    EXPECT_EQ(d.width, 128);
    bool full = true;
    // This renderer does not switch to fullscreen itself: it returns false and reports no change.
    EXPECT_FALSE(d.setFullscreen(full));
    EXPECT_FALSE(full);
    // A fractional view size is cut, not rounded: 128.7 gives a viewport 128 wide.
    d.viewWidth = 128.7f;
    d.viewHeight = 64;
    ASSERT_TRUE(d.beginFrame());
    EXPECT_EQ((std::vector<int>{fake.viewport.x, fake.viewport.y, fake.viewport.w, fake.viewport.h}),
              (std::vector<int>{0, 0, 128, 64}));
    // Nothing was drawn, so ending the frame is what sends the waiting grey clear to SDL; the
    // colour can be checked only after it.
    d.endFrame(true);
    EXPECT_EQ((std::vector<int>{fake.color[0], fake.color[1], fake.color[2], fake.color[3]}),
              (std::vector<int>{51, 51, 51, 255}));
}

TEST_F(SdlDrawTest, UploadsReuseATextureOfTheSameSizeAndFailuresEmptyTheSlot) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 2));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_EQ(d.uploadTexture(0, texels, 2, 1), 0);
    EXPECT_EQ(fake.texturesLive, 1);
    // As many pixels as before but another shape: reuse depends on width and height, not on the
    // area.
    ASSERT_EQ(d.uploadTexture(0, texels, 1, 2), 0);
    EXPECT_EQ(fake.texturesLive, 1);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "DestroyTexture 1"), 1)
        << "a new size, a new texture";
    fake.updateTexture = false;
    // The old texture is given up as well, so the slot does not go on showing a picture the caller
    // meant to replace.
    EXPECT_EQ(d.uploadTexture(0, texels, 1, 2), -1);
    EXPECT_EQ(fake.texturesLive, 0);
    EXPECT_FALSE(d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    fake.updateTexture = true;
    fake.createTexture = false;
    EXPECT_EQ(d.uploadTexture(-1, texels, 2, 1), -1);
    EXPECT_EQ(fake.texturesLive, 0);
    fake.createTexture = true;
    // Both uploads fit the two slots only if the failures above left both free.
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 1);
    d.releaseTexture(0);
    // Releasing an empty slot does nothing; a second destroy would bring the live count to 0.
    d.releaseTexture(0);
    EXPECT_EQ(fake.texturesLive, 1);
}

TEST_F(SdlDrawTest, DestructionReleasesEveryTextureAndTheRenderer) {
    {
        znSdlDraw d(&fakeCalls);
        ASSERT_TRUE(d.open(nullptr, 64, 32, 3));
        d.uploadTexture(-1, texels, 2, 1);
        d.uploadTexture(-1, texels, 2, 1);
    }
    EXPECT_EQ(fake.texturesLive, 0);
    EXPECT_EQ(fake.renderersLive, 0);
    // The renderer has to go last: SDL frees a renderer's textures along with it, so destroying
    // one afterwards would use a dead pointer.
    EXPECT_EQ(fake.calls.back(), "DestroyRenderer");
}

TEST_F(SdlDrawTest, ClosedRendererRefusesEverything) {
    znSdlDraw d(&fakeCalls);
    bool changed = true;
    EXPECT_FALSE(d.setWindowSize(1, 1, changed));
    EXPECT_FALSE(d.beginFrame());
    EXPECT_FALSE(d.endFrame(true));
    EXPECT_FALSE(d.clear(0, 0, 0, 1));
    EXPECT_FALSE(d.fillRect({0, 0, 1, 1}, 0, 0, 0, 1));
    EXPECT_EQ(d.uploadTexture(-1, texels, 2, 1), -1);
    EXPECT_FALSE(d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    // There are no slots before open, so this has to return without looking one up.
    d.releaseTexture(0);
    EXPECT_TRUE(fake.calls.empty());
}

// Offscreen frames: drawn into a target of the window size over the scale, in its pixels, then
// copied whole over the view of the window, unblended and nearest, before the present.
TEST_F(SdlDrawTest, OffscreenFramesGoThroughATargetAndOneScaledCopy) {
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "accelerated");
        // Numbers start again with the fake, so in both rounds the sprite is texture 1 and the
        // target texture 2. The drawer of the round before is already destroyed by now.
        fake = FakeSdl{};
        if (software) useSoftware();
        host.debugLines.clear();
        znSdlDraw d(&fakeCalls);
        ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
        ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
        // The target is the window divided by the scale: 64 / 4 by 32 / 4 is 16 x 8.
        ASSERT_TRUE(d.setOffscreen(4));
        EXPECT_EQ(d.offscreenScale, 4);
        // Asking for the scale already in use succeeds and keeps the target, which is why the log
        // below has a single line.
        EXPECT_TRUE(d.setOffscreen(4));
        EXPECT_EQ(logged("drw-"), (std::vector<std::string>{"drw-off:16x8"}));
        EXPECT_EQ(fake.calls.back(), "Scale 2 nearest");
        EXPECT_EQ(fake.textures.at(2).blend, SDL_BLENDMODE_NONE);
        EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "CreateTexture 16x8 target"), fake.calls.end());

        const size_t first = fake.calls.size();
        ASSERT_TRUE(d.beginFrame());
        EXPECT_EQ((std::vector<int>{fake.viewport.w, fake.viewport.h}), (std::vector<int>{16, 8}));
        // Callers go on using view units: 8, 4, 16, 12 divided by 4 is 2, 1, 4, 3, a 2 x 2 square
        // in the target.
        d.drawTexture(0, {0, 0, 1, 1}, {8, 4, 16, 12}, 1);
        d.fillRect({0, 0, 64, 32}, 0, 0, 0, 0.5f);
        ASSERT_TRUE(d.endFrame(true));
        const std::string draw = software ? "Copy 1" : "Geometry 1 6";
        // The drawing target must be the window again before the target texture is copied, as a
        // texture cannot be read while it is drawn into. The window gets no clear of its own,
        // since the copy covers the view.
        EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Target 2", "Clear", draw, "Fill", "Target 0",
                                                              "Copy 2", "VSync 0", "Present"}));
        // On the geometry path only the corner is read from the vertices, and the size is filled
        // in; the copy path supplies all four values.
        const SDL_FRect at = software ? fake.copies.at(0).destination
                                      : SDL_FRect{fake.geometry.at(0).vertices[0].position.x,
                                                  fake.geometry.at(0).vertices[0].position.y, 2, 2};
        EXPECT_EQ((std::vector<float>{at.x, at.y, at.w, at.h}), (std::vector<float>{2, 1, 2, 2}))
            << "target pixels";
        // The last copy is the frame going to the window on both paths; on the software path the
        // sprite's copy comes before it.
        const FakeSdl::Copy& copy = fake.copies.back();
        EXPECT_EQ((std::vector<int>{copy.source.x, copy.source.y, copy.source.w, copy.source.h}),
                  (std::vector<int>{0, 0, 16, 8}));
        EXPECT_EQ((std::vector<float>{copy.destination.x, copy.destination.y, copy.destination.w,
                                      copy.destination.h}),
                  (std::vector<float>{0, 0, 64, 32}));
        EXPECT_EQ((std::vector<int>{fake.viewport.w, fake.viewport.h}), (std::vector<int>{64, 32}));

        ASSERT_TRUE(d.setOffscreen(0));
        EXPECT_EQ(fake.calls.back(), "DestroyTexture 2");
        EXPECT_EQ(d.offscreenScale, 0);
    }
}

// The target keeps the last frame ended: presentAgain copies it into the window and presents, with
// nothing drawn into the target, until anything that may change what it holds or what the same
// draws would show.
TEST_F(SdlDrawTest, TheTargetsLastFrameIsShownAgainUntilSomethingChangesIt) {
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // drawer as an argument.
        void (*act)(znSdlDraw&);
        bool shownAgain;
    } cases[] = {
        {"nothing", [](znSdlDraw&) {}, true},
        {"the same window size", [](znSdlDraw& d) { bool c; d.setWindowSize(64, 32, c); }, true},
        {"the same filter", [](znSdlDraw& d) { d.setNearestFilter(d.nearestFilter); }, true},
        {"a frame begun", [](znSdlDraw& d) { d.beginFrame(); }, false},
        {"another window size", [](znSdlDraw& d) { bool c; d.setWindowSize(96, 64, c); }, false},
        {"the other filter", [](znSdlDraw& d) { d.setNearestFilter(!d.nearestFilter); }, false},
        {"another scale", [](znSdlDraw& d) { d.setOffscreen(4); }, false},
        {"no target at scale 1", [](znSdlDraw& d) { d.setOffscreen(1); }, false},
    };
    // One drawer serves all the cases, so each round first restores the window size and scale that
    // an earlier action may have changed, then ends a complete frame.
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool changed = false;
        ASSERT_TRUE(d.setWindowSize(64, 32, changed));
        ASSERT_TRUE(d.setOffscreen(2));
        ASSERT_TRUE(d.beginFrame());
        d.drawTexture(0, {0, 0, 1, 1}, {8, 4, 16, 12}, 1);
        ASSERT_TRUE(d.endFrame(false));
        c.act(d);
        // Taken after the action, so that only the calls of presentAgain are compared, not those
        // the action made.
        const size_t first = fake.calls.size();
        // The newest texture is the target, hence `nextTexture - 1` below. No VSync call is
        // expected because the frame ended with the same setting. When refused, nothing is
        // presented either, and the caller has to draw the frame anew.
        ASSERT_EQ(d.presentAgain(false), c.shownAgain);
        if (c.shownAgain)
            EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Target 0", "Copy " + number(fake.nextTexture - 1),
                                                                  "Present"}));
        else
            EXPECT_TRUE(callsFrom(first).empty());
    }
}

TEST_F(SdlDrawTest, ARendererWithoutTargetsDrawsStraightToTheWindowLoggedOnce) {
    // Leaves the target flag out of the renderer information, which is where the lack of targets
    // shows.
    fake.targets = false;
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    EXPECT_FALSE(d.setOffscreen(2));
    EXPECT_FALSE(d.setOffscreen(2));
    // A refused scale is not kept, so code that reads it sees a frame drawn directly.
    EXPECT_EQ(d.offscreenScale, 0);
    EXPECT_EQ(logged("drw-"), (std::vector<std::string>{"drw-dir"}));
    EXPECT_TRUE(d.setOffscreen(1)) << "at scale 1 the window takes the frame";
    EXPECT_EQ(logged("drw-").size(), 1u) << "no target, nothing logged";
    EXPECT_TRUE(d.setOffscreen(0));
    const size_t first = fake.calls.size();
    ASSERT_TRUE(d.beginFrame());
    d.fillRect({0, 0, 8, 8}, 1, 0, 0, 0.5f);
    d.endFrame(true);
    // No Target or Copy call appears: the frame goes through the same steps as one without
    // offscreen drawing.
    EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Clear", "Fill", "VSync 0", "Present"}));
}

// Of the frame's grey, the background and an opaque fill over the whole view only the last
// reaches SDL, and what it covers is never drawn.
TEST_F(SdlDrawTest, OnlyTheLastClearBeforeADrawReachesSdl) {
    znSdlDraw d(&fakeCalls);
    ASSERT_TRUE(d.open(nullptr, 64, 32, 4));
    ASSERT_EQ(d.uploadTexture(-1, texels, 2, 1), 0);
    const size_t first = fake.calls.size();
    ASSERT_TRUE(d.beginFrame());
    // Takes the place of the grey that beginFrame left waiting.
    ASSERT_TRUE(d.clear(0, 0, 8 / 255.0f, 1));
    d.drawTexture(0, {0, 0, 1, 1}, {0, 0, 8, 8}, 1);
    // Opaque and as large as the view, so it becomes the waiting clear and the sprite queued
    // before it is dropped.
    ASSERT_TRUE(d.fillRect({0, 0, 64, 32}, 0.61f, 0.9f, 0.35f, 1));
    EXPECT_EQ((std::vector<int>{fake.color[0], fake.color[1], fake.color[2], fake.color[3]}),
              (std::vector<int>{0, 0, 0, 0})) << "nothing set yet";
    // Half transparent, so what lies beneath still matters: it cannot stand in for a clear, and it
    // forces the waiting one out first.
    d.fillRect({0, 0, 64, 32}, 1, 1, 1, 0.5f);
    d.endFrame(true);
    // One clear stands for three, and the missing "Geometry" entry shows that the covered sprite
    // was never sent.
    EXPECT_EQ(callsFrom(first), (std::vector<std::string>{"Clear", "Fill", "VSync 0", "Present"}));
    EXPECT_EQ((std::vector<int>{fake.color[0], fake.color[1], fake.color[2], fake.color[3]}),
              (std::vector<int>{255, 255, 255, 127}));
}

} // namespace
