// The OpenGL renderer's logic on a fake GL table: batching, binding, filters, blend state and
// vertex colours, with no window at all.
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/graphics/opengl_draw.h"
#include "engine/platform/gl_window.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// State shared by the fake GL entries below. Setters overwrite a field, calls whose order matters
// add a line to calls, and fDrawArrays freezes the current state into a Draw, so a test can ask
// both what was drawn and under which settings. GL entries are plain functions with no object
// argument, so they reach this through the gl pointer.
struct FakeGl {
    // One glDrawArrays with the state in force at that moment. It holds copies, because the
    // renderer goes on to change filters, bindings and the buffer after the draw. fDrawArrays
    // fills it by position, so the field order here and there must match.
    struct Draw {
        int count;
        GLuint texture;
        bool texturing, texCoords;
        GLint magFilter, minFilter;
        std::vector<rynGlVertex> vertices;
        GLuint framebuffer;
        bool blending;
        GLint texEnv;
    };
    // The logged calls in order, as the GL name without its prefix plus the arguments tests look
    // at, such as "TexImage 1 2x2". Vertex uploads, viewports, blend functions and texture
    // parameters leave no line, so comparing this list says nothing about them.
    std::vector<std::string> calls;
    std::vector<Draw> draws;
    std::set<GLenum> enabled, clientArrays;
    // By texture name, then by parameter, since in GL a filter belongs to the texture object and
    // stays with it when another is bound.
    std::map<GLuint, std::map<GLenum, GLint>> parameters;
    std::vector<GLenum> blend;
    // Texture names count up from 1 and are not reused, 0 being no texture. The newest texture is
    // therefore nextName - 1, which is how tests find a name the renderer does not tell them.
    GLuint nextName = 1, bound = 0, arrayBuffer = 0;
    std::vector<uint8_t> bufferData;
    // An error planted here is what the next fGetError reports.
    GLenum pendingError = GL_NO_ERROR;
    GLint viewport[4] = {};
    double ortho[6] = {};
    GLuint framebuffer = 0;
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    GLfloat clearColour[4] = {};
    // GL's own initial mode: the texel is multiplied by the vertex colour, which is how a sprite's
    // opacity reaches it.
    GLint texEnv = GL_MODULATE;
    std::map<GLuint, std::vector<uint8_t>> texels; // by texture name, as uploaded
};
// The fake entries use this unchecked. It has to be set before a renderer opens and stay valid
// until that renderer is destroyed, because its destructor still deletes textures and the buffer.
FakeGl* gl = nullptr;

// The set tells the state now; the log line appears even when the call changes nothing, so
// redundant calls stay visible.
void APIENTRY fEnable(GLenum cap) {
    gl->enabled.insert(cap);
    gl->calls.push_back("Enable " + std::to_string(cap));
}
void APIENTRY fDisable(GLenum cap) {
    gl->enabled.erase(cap);
    gl->calls.push_back("Disable " + std::to_string(cap));
}
void APIENTRY fBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) {
    gl->blend = {a, b, c, d};
}
const GLubyte* APIENTRY fGetString(GLenum) {
    return reinterpret_cast<const GLubyte*>("2.1 fake");
}
// Reading the error clears it, as in GL, so one planted error is seen by one check only.
GLenum APIENTRY fGetError() {
    const GLenum e = gl->pendingError;
    gl->pendingError = GL_NO_ERROR;
    return e;
}
void APIENTRY fClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gl->clearColour[0] = r, gl->clearColour[1] = g, gl->clearColour[2] = b, gl->clearColour[3] = a;
}
void APIENTRY fClear(GLbitfield) {
    gl->calls.push_back("Clear");
}
void APIENTRY fViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    gl->viewport[0] = x, gl->viewport[1] = y, gl->viewport[2] = w, gl->viewport[3] = h;
}
void APIENTRY fMatrixMode(GLenum) {}
void APIENTRY fLoadIdentity() {}
void APIENTRY fOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    const double v[6] = {l, r, b, t, n, f};
    std::copy(v, v + 6, gl->ortho);
}
void APIENTRY fGenTextures(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; ++i) out[i] = gl->nextName++;
}
void APIENTRY fDeleteTextures(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) gl->calls.push_back("DeleteTexture " + std::to_string(names[i]));
}
// One binding serves all targets. The parameter, upload and read-back entries act on this name, so
// a wrong bind shows up under the wrong texture.
void APIENTRY fBindTexture(GLenum, GLuint name) {
    gl->bound = name;
    gl->calls.push_back("BindTexture " + std::to_string(name));
}
void APIENTRY fTexParameteri(GLenum, GLenum name, GLint value) {
    gl->parameters[gl->bound][name] = value;
}
void APIENTRY fTexEnvi(GLenum, GLenum, GLint value) {
    gl->texEnv = value;
}
// Keeps a copy of the pixels, taken as 4 bytes each: a 2x1 image is 8 bytes. Null pixels, which in
// GL allocate a texture without filling it, leave an empty entry.
void APIENTRY fTexImage2D(GLenum, GLint, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum, const void* pixels) {
    gl->calls.push_back("TexImage " + std::to_string(gl->bound) + " " + std::to_string(w) + "x" +
                        std::to_string(h));
    const auto* p = static_cast<const uint8_t*>(pixels);
    gl->texels[gl->bound] = p ? std::vector<uint8_t>(p, p + static_cast<size_t>(w) * h * 4) : std::vector<uint8_t>();
}
// Copies out as many bytes as the upload had, whatever the caller expects, so the buffer passed in
// must be at least that large.
void APIENTRY fGetTexImage(GLenum, GLint, GLenum, GLenum, void* pixels) {
    gl->calls.push_back("GetTexImage " + std::to_string(gl->bound));
    const std::vector<uint8_t>& t = gl->texels[gl->bound];
    std::copy(t.begin(), t.end(), static_cast<uint8_t*>(pixels));
}
void APIENTRY fPixelStorei(GLenum, GLint) {}
// The array layout is not recorded: fDrawArrays reads the buffer as rynGlVertex directly, so
// offsets and strides given here go unchecked.
void APIENTRY fPointer(GLint, GLenum, GLsizei, const void*) {}
void APIENTRY fEnableClientState(GLenum a) {
    gl->clientArrays.insert(a);
}
void APIENTRY fDisableClientState(GLenum a) {
    gl->clientArrays.erase(a);
}
// Takes the snapshot tests inspect. The vertices come from the last fBufferData, so the renderer
// has to upload a batch before it draws it.
void APIENTRY fDrawArrays(GLenum, GLint first, GLsizei count) {
    FakeGl::Draw d{count,
                   gl->bound,
                   gl->enabled.count(GL_TEXTURE_2D) > 0,
                   gl->clientArrays.count(GL_TEXTURE_COORD_ARRAY) > 0,
                   gl->parameters[gl->bound][GL_TEXTURE_MAG_FILTER],
                   gl->parameters[gl->bound][GL_TEXTURE_MIN_FILTER],
                   {},
                   gl->framebuffer,
                   gl->enabled.count(GL_BLEND) > 0,
                   gl->texEnv};
    const auto* v = reinterpret_cast<const rynGlVertex*>(gl->bufferData.data());
    // first and count are in vertices, not bytes, and the buffer must hold at least first + count
    // of them.
    d.vertices.assign(v + first, v + first + count);
    gl->draws.push_back(d);
    gl->calls.push_back("DrawArrays " + std::to_string(count));
}
void APIENTRY fFlush() {}
void APIENTRY fReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {}
void APIENTRY fGenBuffers(GLsizei, GLuint* out) {
    *out = 77;
}
void APIENTRY fDeleteBuffers(GLsizei, const GLuint*) {
    gl->calls.push_back("DeleteBuffer");
}
// The target is ignored; a single buffer binding is kept.
void APIENTRY fBindBuffer(GLenum, GLuint name) {
    gl->arrayBuffer = name;
}
// Replaces the whole store, as glBufferData does, so only the latest batch is here. The earlier
// ones survive in their Draw.
void APIENTRY fBufferData(GLenum, GLsizeiptr size, const void* data, GLenum) {
    const auto* p = static_cast<const uint8_t*>(data);
    gl->bufferData.assign(p, p + size);
}

void APIENTRY fGenFramebuffers(GLsizei, GLuint* out) {
    *out = 55;
}
void APIENTRY fDeleteFramebuffers(GLsizei, const GLuint* names) {
    gl->calls.push_back("DeleteFramebuffer " + std::to_string(*names));
}
// Name 0 is the window, so a draw's framebuffer field tells whether it went offscreen.
void APIENTRY fBindFramebuffer(GLenum, GLuint name) {
    gl->framebuffer = name;
    gl->calls.push_back("BindFramebuffer " + std::to_string(name));
}
void APIENTRY fFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint texture, GLint) {
    gl->calls.push_back("FramebufferTexture " + std::to_string(texture));
}
// Tests set the status to make a target that was created count as unusable.
GLenum APIENTRY fCheckFramebufferStatus(GLenum) {
    return gl->framebufferStatus;
}

// A context that needs no window or driver: it hands the renderer the fake entries, counts swaps
// and destructions, and can be told to fail at creation, at swap intervals or at framebuffer
// support.
class FakeContext : public zniGlContext {
public:
    FakeContext() {
        t.GetString = fGetString;
        t.GetError = fGetError;
        t.Enable = fEnable;
        t.Disable = fDisable;
        t.BlendFuncSeparate = fBlendFuncSeparate;
        t.ClearColor = fClearColor;
        t.Clear = fClear;
        t.Viewport = fViewport;
        t.MatrixMode = fMatrixMode;
        t.LoadIdentity = fLoadIdentity;
        t.Ortho = fOrtho;
        t.GenTextures = fGenTextures;
        t.DeleteTextures = fDeleteTextures;
        t.BindTexture = fBindTexture;
        t.TexParameteri = fTexParameteri;
        t.TexEnvi = fTexEnvi;
        t.TexImage2D = fTexImage2D;
        t.PixelStorei = fPixelStorei;
        t.VertexPointer = fPointer;
        t.ColorPointer = fPointer;
        t.TexCoordPointer = fPointer;
        t.EnableClientState = fEnableClientState;
        t.DisableClientState = fDisableClientState;
        t.DrawArrays = fDrawArrays;
        t.ReadPixels = fReadPixels;
        t.GetTexImage = fGetTexImage;
        t.GenBuffers = fGenBuffers;
        t.DeleteBuffers = fDeleteBuffers;
        t.BindBuffer = fBindBuffer;
        t.BufferData = fBufferData;
    }
    bool create(SDL_Window*) override { return createWorks; }
    void destroy() override { ++destroyed; }
    const znGlFunctions& functions() const override { return t; }
    // Null is how a context says it has no framebuffer objects; it is the default here, so the
    // plain fixture draws straight to the window.
    const znGlFramebufferFunctions* framebuffers() const override { return withFramebuffers ? &fb : nullptr; }
    // Notes the request before answering, so refused ones count too.
    bool setSwapInterval(int32_t interval) override {
        intervals.push_back(interval);
        return intervalWorks;
    }
    void swap() override { ++swaps; }

    // Public so that a test can replace one entry in the middle of a run, as the failing
    // TexImage2D does.
    znGlFunctions t{};
    znGlFramebufferFunctions fb{fGenFramebuffers, fDeleteFramebuffers, fBindFramebuffer, fFramebufferTexture2D,
                                fCheckFramebufferStatus};
    bool withFramebuffers = false;
    bool createWorks = true, intervalWorks = true;
    int destroyed = 0, swaps = 0;
    std::vector<int32_t> intervals;
};

// Opens a renderer of 64 by 48 with four texture slots and fills slots 0 and 1, whose GL names are
// 1 and 2. The tests' expected names follow from that.
class OpenGLDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        errorInit();
        // Before open, which already makes GL calls.
        gl = &fake;
        ASSERT_TRUE(draw.open(nullptr, 64, 48, 4));
        // Slot -1 asks for a free slot, and the lowest one is given: 0, then 1.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(draw.uploadTexture(-1, texels, 2, 2), i);
        // Drops the calls of opening and uploading, so each test compares only its own.
        fake.calls.clear();
    }

    znTestHost host;
    FakeGl fake;
    FakeContext context;
    // Declared after the fake and the context so that it is destroyed before them: its destructor
    // calls into both.
    rynOpenGLDraw draw{&context};
    // Two by two RGBA texels, already premultiplied: the green one is 127 with alpha 127.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 127, 0, 127, 0, 0, 255, 255, 0, 0, 0, 0};
};

TEST_F(OpenGLDrawTest, OpensWithPremultipliedBlendAndOneBuffer) {
    EXPECT_TRUE(fake.enabled.count(GL_BLEND));
    EXPECT_FALSE(fake.enabled.count(GL_DEPTH_TEST));
    EXPECT_FALSE(fake.enabled.count(GL_CULL_FACE));
    // Colour is source + destination x (1 - source alpha), which fits premultiplied input. Alpha
    // is source x 1 + destination x 0, so the source's alpha replaces what was there.
    EXPECT_EQ(fake.blend, (std::vector<GLenum>{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO}));
    EXPECT_EQ(fake.arrayBuffer, 77u);
    EXPECT_FALSE(draw.open(nullptr, 64, 48, 4)) << "a second open is refused";
    EXPECT_EQ(draw.viewWidth, 64);

    rynOpenGLDraw none{&context};
    // No texture slots at all makes open fail and record an error.
    EXPECT_FALSE(none.open(nullptr, 8, 8, 0));
    EXPECT_EQ(recordedError(), "** znMEM-z **");
    FakeContext broken;
    broken.createWorks = false;
    rynOpenGLDraw failing{&broken};
    // When the context cannot be created the renderer stays closed, and its later calls have to
    // report failure without reaching GL.
    EXPECT_FALSE(failing.open(nullptr, 8, 8, 2));
    EXPECT_FALSE(failing.isOpen);
    EXPECT_FALSE(failing.beginFrame());
    EXPECT_EQ(failing.uploadTexture(-1, texels, 2, 2), -1);
}

// Opacity travels in the vertex colours, so sprites of one texture share a batch whatever their
// opacity. The fill needs no texture and so starts a second one: 12 vertices, then 6.
TEST_F(OpenGLDrawTest, TwoDrawsAndARectangleMakeTwoBatches) {
    ASSERT_TRUE(draw.beginFrame());
    // The source is in texels of a 2x2 texture: 2 wide gives u up to 1, 1 high gives v up to 0.5.
    // The destination is left, top, right, bottom.
    const znRectF source{0, 0, 2, 1}, destination{10, 20, 14, 22};
    ASSERT_TRUE(draw.drawTexture(0, source, destination, 0.5f));
    ASSERT_TRUE(draw.drawTexture(0, source, {0, 0, 1, 1}, 1.0f));
    ASSERT_TRUE(draw.fillRect({1, 2, 3, 4}, 1.0f, 0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(draw.endFrame(false));

    ASSERT_EQ(fake.draws.size(), 2u);
    const FakeGl::Draw& textured = fake.draws[0];
    EXPECT_EQ(textured.count, 12);
    EXPECT_EQ(textured.texture, 1u);
    EXPECT_TRUE(textured.texturing);
    EXPECT_TRUE(textured.texCoords);
    const FakeGl::Draw& plain = fake.draws[1];
    EXPECT_EQ(plain.count, 6);
    EXPECT_FALSE(plain.texturing);
    EXPECT_FALSE(plain.texCoords);

    // Six vertices a quad: (l,t) (r,t) (l,b) (r,t) (r,b) (l,b); texels over the texture size.
    const float expect[6][4] = {{10, 20, 0, 0}, {14, 20, 1, 0},    {10, 22, 0, 0.5f},
                                {14, 20, 1, 0}, {14, 22, 1, 0.5f}, {10, 22, 0, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        const rynGlVertex& v = textured.vertices[i];
        EXPECT_EQ(v.x, expect[i][0]);
        EXPECT_EQ(v.y, expect[i][1]);
        EXPECT_EQ(v.u, expect[i][2]);
        EXPECT_EQ(v.v, expect[i][3]);
        // Premultiplied texels: opacity 0.5 scales all four channels, alpha byte 127.
        EXPECT_EQ(v.r, 127);
        EXPECT_EQ(v.g, 127);
        EXPECT_EQ(v.b, 127);
        EXPECT_EQ(v.a, 127);
    }
    // Vertex 6 starts the second sprite, at full opacity, which shows that each quad keeps its own
    // colour inside the shared batch.
    EXPECT_EQ(textured.vertices[6].a, 255);
    EXPECT_EQ(textured.vertices[6].r, 255);
    // A fill sends its colour premultiplied by its alpha.
    const rynGlVertex& f = plain.vertices[0];
    // 0.5 x 255 is 127.5, cut to 127; green is 0.5 x 0.5 x 255 = 63.75, cut to 63. Rounding
    // instead would give 128 and 64.
    EXPECT_EQ(f.r, 127);
    EXPECT_EQ(f.g, 63);
    EXPECT_EQ(f.b, 0);
    EXPECT_EQ(f.a, 127);
    EXPECT_EQ(f.u, 0);
    EXPECT_EQ(context.swaps, 1);
}

// Batches may join only neighbouring draws: gathering all draws of texture 2 would change what
// lies on top. The last two are neighbours and make one batch of 12.
TEST_F(OpenGLDrawTest, TextureChangesSplitBatchesInOrder) {
    ASSERT_TRUE(draw.beginFrame());
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.drawTexture(1, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.fillRect({0, 0, 1, 1}, 1, 1, 1, 1);
    draw.drawTexture(1, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.drawTexture(1, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.endFrame(true);
    std::vector<std::pair<GLuint, int>> runs;
    // An untextured draw is listed as 0, because the name still bound at that time means nothing
    // for it.
    for (const auto& d : fake.draws) runs.push_back({d.texturing ? d.texture : 0, d.count});
    EXPECT_EQ(runs, (std::vector<std::pair<GLuint, int>>{{1, 6}, {2, 6}, {0, 6}, {2, 12}}));
}

// The renderer skips binding a texture it believes is bound. An upload binds another behind that,
// so the belief has to be dropped, or the next sprite would be drawn with the wrong texture.
TEST_F(OpenGLDrawTest, ADrawAfterAnUploadBindsAgain) {
    draw.beginFrame();
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.endFrame(false);
    // Refills slot 1, so the texture bound for slot 0 is no longer the current one.
    ASSERT_EQ(draw.uploadTexture(1, texels, 2, 2), 1);
    fake.calls.clear();
    draw.beginFrame();
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.endFrame(false);
    // Exactly one: bound again after the upload, but not once more when the batch is drawn.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "BindTexture 1"), 1);
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[1].texture, 1u);
    EXPECT_TRUE(fake.draws[1].texturing);
}

// GL reads the filter when it draws, not when the sprite is queued. The two sprites waiting must
// therefore go out before the texture's parameters change.
TEST_F(OpenGLDrawTest, AFilterChangeDrawsThePendingBatchWithTheOldFilter) {
    draw.beginFrame();
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.setNearestFilter(true);
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1);
    draw.endFrame(false);
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[0].count, 12);
    EXPECT_EQ(fake.draws[0].magFilter, GL_LINEAR);
    EXPECT_EQ(fake.draws[0].minFilter, GL_LINEAR);
    EXPECT_EQ(fake.draws[1].count, 6);
    EXPECT_EQ(fake.draws[1].magFilter, GL_NEAREST);
    EXPECT_EQ(fake.draws[1].minFilter, GL_NEAREST);
}

TEST_F(OpenGLDrawTest, FrameSetupAndSwapInterval) {
    draw.viewWidth = 640;
    // The view size is fractional and separate from the window size. The viewport takes whole
    // pixels, cut from 480.7 to 480, while the projection keeps the fraction.
    draw.viewHeight = 480.7f;
    ASSERT_TRUE(draw.beginFrame());
    EXPECT_EQ(fake.viewport[2], 640);
    EXPECT_EQ(fake.viewport[3], 480);
    EXPECT_EQ(fake.ortho[1], 640);
    EXPECT_FLOAT_EQ(fake.ortho[2], 480.7f); // bottom: y grows downward
    EXPECT_EQ(fake.ortho[3], 0);
    draw.endFrame(true);
    draw.endFrame(true);
    draw.endFrame(false);
    // True asks for interval 0, a swap without waiting, and false for 1. The second true repeats
    // the setting in force and asks for nothing, so three frames make two requests.
    EXPECT_EQ(context.intervals, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(context.swaps, 3);

    // A driver without swap-interval control is asked once, and frames still swap.
    context.intervals.clear();
    context.intervalWorks = false;
    draw.endFrame(true);
    draw.endFrame(false);
    draw.endFrame(true);
    // The last interval set was 1, so the first true asks for 0 and is refused. After that refusal
    // no frame asks again.
    EXPECT_EQ(context.intervals, (std::vector<int32_t>{0}));
    EXPECT_EQ(context.swaps, 6);
}

TEST_F(OpenGLDrawTest, UploadChecksAndDeviceFailure) {
    // The four slots are 0 to 3, so 4 is just past the end. Of the negative numbers only -1 has a
    // meaning.
    EXPECT_EQ(draw.uploadTexture(4, texels, 2, 2), -1);
    EXPECT_EQ(draw.uploadTexture(-2, texels, 2, 2), -1);
    EXPECT_EQ(draw.uploadTexture(2, nullptr, 2, 2), -1);
    EXPECT_EQ(draw.uploadTexture(2, texels, 0, 2), -1);
    EXPECT_EQ(draw.uploadTexture(2, texels, 2, -1), -1);
    // Uploading into a filled slot keeps its texture name.
    EXPECT_EQ(draw.uploadTexture(0, texels, 1, 1), 0);
    // An upload leaves no texture bound.
    EXPECT_EQ(fake.calls.back(), "BindTexture 0");
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "TexImage 1 1x1"), fake.calls.end());

    // A GL error from the image (too large, out of memory) gives -1 and an empty slot.
    fake.pendingError = GL_NO_ERROR;
    // A member function of a local struct may be static and captures nothing, so its address fits
    // the GL table's plain function pointer.
    struct ErrorOnImage {
        static void APIENTRY image(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                   const void*) {
            gl->pendingError = GL_OUT_OF_MEMORY;
        }
    };
    context.t.TexImage2D = ErrorOnImage::image;
    // The free slot is 2 and the new texture's name is 3. The name was generated before the image
    // failed, so it has to be deleted again, as the last line checks.
    EXPECT_EQ(draw.uploadTexture(-1, texels, 2, 2), -1);
    EXPECT_FALSE(draw.drawTexture(2, {0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    EXPECT_EQ(fake.calls.back(), "DeleteTexture 3");
}

TEST_F(OpenGLDrawTest, ReleaseEmptiesTheSlotAndDestructionFreesEverything) {
    draw.releaseTexture(1);
    EXPECT_FALSE(draw.drawTexture(1, {0, 0, 1, 1}, {0, 0, 1, 1}, 1));
    // Releasing an empty slot or one out of range does nothing; a second delete of name 2 would
    // break the count below.
    draw.releaseTexture(1);
    draw.releaseTexture(-1);
    draw.releaseTexture(99);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "DeleteTexture 2"), 1);
    // The freed slot is the lowest free one, so it is handed out again, though with a new GL name.
    EXPECT_EQ(draw.uploadTexture(-1, texels, 2, 2), 1);
    {
        // A second renderer on the same context, destroyed at the end of this block while the
        // fixture's own stays open. Its texture is the newest name.
        rynOpenGLDraw other{&context};
        ASSERT_TRUE(other.open(nullptr, 8, 8, 2));
        ASSERT_EQ(other.uploadTexture(-1, texels, 2, 2), 0);
        fake.calls.clear();
    }
    // Destruction deletes the textures first and the vertex buffer after them, each once.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"DeleteTexture " + std::to_string(fake.nextName - 1),
                                                    "DeleteBuffer"}));
    EXPECT_GE(context.destroyed, 1);
}

// A texture reads back as it was uploaded, from its own texture name; the batch pending draws
// first, and the next draw binds its texture again.
TEST_F(OpenGLDrawTest, ATextureReadsBackAsUploaded) {
    // Eight different bytes, so a swapped channel or pixel would show.
    const uint8_t other[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(draw.uploadTexture(1, other, 2, 1), 1);
    ASSERT_TRUE(draw.beginFrame());
    // Left pending on purpose: reading binds another texture, so this sprite has to be drawn
    // before that.
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 4, 4}, 1);
    fake.calls.clear();
    uint8_t back[8] = {};
    ASSERT_TRUE(draw.readTexture(1, back, 2, 1));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(other, other + 8));
    const auto at = [&](const char* call) { return std::find(fake.calls.begin(), fake.calls.end(), call); };
    EXPECT_LT(at("DrawArrays 6"), at("GetTexImage 2")) << "the pending sprite first, then slot 1's texture";
    // A call never made is found at end(), which lies after any real position, so the order check
    // above would pass without the read. This line rules that out.
    EXPECT_NE(at("GetTexImage 2"), fake.calls.end());
    fake.calls.clear();
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 4, 4}, 1);
    EXPECT_EQ(fake.calls.front(), "BindTexture 1") << "bound again";
    draw.endFrame(true);

    // 1x2 has as many bytes as 2x1 and is still refused: width and height are compared, not the
    // byte count.
    EXPECT_FALSE(draw.readTexture(1, back, 1, 2)) << "another size";
    EXPECT_FALSE(draw.readTexture(2, back, 2, 1)) << "an empty slot";
    EXPECT_FALSE(draw.readTexture(-1, back, 2, 1));
    EXPECT_FALSE(draw.readTexture(1, nullptr, 2, 1));
    EXPECT_TRUE(draw.readsTextures());
}

TEST_F(OpenGLDrawTest, WindowSizeAndFullscreen) {
    // Starts as true so that the first call has to write false and cannot just leave it alone.
    bool changed = true;
    EXPECT_TRUE(draw.setWindowSize(64, 48, changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(draw.setWindowSize(128, 48, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(draw.width, 128);
    // The slot still draws after the resize, so callers need not upload again.
    EXPECT_TRUE(draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 1, 1}, 1)) << "size changes keep textures";
    // Fullscreen is refused and reported as no change, so the value left by the call before must
    // be overwritten.
    EXPECT_FALSE(draw.setFullscreen(changed));
    EXPECT_FALSE(changed);
    rynOpenGLDraw closed{&context};
    EXPECT_FALSE(closed.setWindowSize(1, 1, changed));
    // A renderer that was never opened refuses each of these calls; it has no GL state to work on.
    EXPECT_FALSE(closed.endFrame(false));
    EXPECT_FALSE(closed.clear(0, 0, 0, 1));
    EXPECT_FALSE(closed.fillRect({0, 0, 1, 1}, 0, 0, 0, 1));
}

// Offscreen frames on a context with framebuffer objects: the frame at the window size over the
// scale in view units times the scale, then one copy of the target over the whole view, unblended,
// its rows flipped.
class OpenGLOffscreenTest : public OpenGLDrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(logOpen());
        // Set before the base opens the renderer, so that it opens on a context which offers
        // framebuffer objects.
        context.withFramebuffers = true;
        OpenGLDrawTest::SetUp();
    }
    // The renderer's own log lines, picked by their prefix and cut before the carriage return.
    // Without one, find gives npos and the line stays whole.
    std::vector<std::string> logged() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.debugLines)
            if (line.rfind("drw-", 0) == 0) lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }
};

TEST_F(OpenGLOffscreenTest, AFrameGoesThroughTheTargetAndOneScaledCopy) {
    ASSERT_TRUE(draw.setOffscreen(4));
    EXPECT_EQ(draw.offscreenScale, 4);
    EXPECT_TRUE(draw.setOffscreen(4)) << "asked again, nothing changes";
    // 64x48 over 4 is 16x12. A single line shows that the repeated request did not build the
    // target again.
    EXPECT_EQ(logged(), (std::vector<std::string>{"drw-off:16x12"}));
    // The target's texture is the last one generated, so its name is the newest.
    const GLuint target = fake.nextName - 1;
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "TexImage " + std::to_string(target) + " 16x12"), 1);
    EXPECT_EQ(fake.parameters[target][GL_TEXTURE_MAG_FILTER], GL_NEAREST);
    EXPECT_EQ(fake.framebuffer, 0u) << "the window stays bound between frames";

    ASSERT_TRUE(draw.beginFrame());
    EXPECT_EQ(fake.framebuffer, 55u);
    EXPECT_EQ((std::vector<GLint>(fake.viewport, fake.viewport + 4)), (std::vector<GLint>{0, 0, 16, 12}));
    // The projection still spans the 64x48 view while the viewport is 16x12, so GL does the
    // shrinking: x 8 lands on target column 2, and callers keep using view units.
    EXPECT_EQ(fake.ortho[1], 64);
    EXPECT_EQ(fake.ortho[2], 48);
    draw.drawTexture(0, {0, 0, 1, 1}, {8, 4, 12, 8}, 1);
    ASSERT_TRUE(draw.endFrame(true));
    ASSERT_EQ(fake.draws.size(), 2u);
    EXPECT_EQ(fake.draws[0].framebuffer, 55u);
    EXPECT_EQ(fake.draws[0].vertices[0].x, 8) << "view units, as queued";
    // Drawn second, into framebuffer 0, with the target as its texture.
    const FakeGl::Draw& copy = fake.draws[1];
    EXPECT_EQ(copy.framebuffer, 0u);
    EXPECT_EQ(copy.texture, target);
    // The target holds finished pixels. Blending them would mix in the window's old content
    // wherever their alpha is below 255.
    EXPECT_FALSE(copy.blending);
    EXPECT_EQ(copy.texEnv, GL_REPLACE) << "the texels alone";
    EXPECT_EQ(fake.draws[0].texEnv, GL_MODULATE);
    // The mode is global GL state, so the copy must put it back or later sprites would ignore
    // their vertex colours.
    EXPECT_EQ(fake.texEnv, GL_MODULATE) << "sprites take their opacity again";
    EXPECT_EQ((std::vector<GLint>(fake.viewport, fake.viewport + 4)), (std::vector<GLint>{0, 0, 64, 48}));
    // Vertices 0 and 4 are opposite corners of the quad. The top left takes v = 1 because GL
    // stores a framebuffer's rows from the bottom up; v = 0 there would show the frame upside
    // down.
    const rynGlVertex& topLeft = copy.vertices[0];
    const rynGlVertex& bottomRight = copy.vertices[4];
    EXPECT_EQ((std::vector<float>{topLeft.x, topLeft.y, topLeft.u, topLeft.v}),
              (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ((std::vector<float>{bottomRight.x, bottomRight.y, bottomRight.u, bottomRight.v}),
              (std::vector<float>{64, 48, 1, 0}));
    EXPECT_EQ(topLeft.a, 255);
    EXPECT_TRUE(fake.enabled.count(GL_BLEND)) << "blending again after the copy";
    EXPECT_EQ(context.swaps, 1);

    // Back to the window: the target goes.
    ASSERT_TRUE(draw.setOffscreen(0));
    EXPECT_EQ(draw.offscreenScale, 0);
    EXPECT_EQ(fake.calls.back(), "DeleteTexture " + std::to_string(target));
}

// The scale is kept when the window changes: 96x64 over 2 gives a 48x32 target, where 64x48 gave
// 32x24.
TEST_F(OpenGLOffscreenTest, ATargetFollowsTheWindowSize) {
    ASSERT_TRUE(draw.setOffscreen(2));
    bool changed = false;
    ASSERT_TRUE(draw.setWindowSize(96, 64, changed));
    ASSERT_TRUE(draw.beginFrame());
    EXPECT_EQ((std::vector<GLint>(fake.viewport, fake.viewport + 4)), (std::vector<GLint>{0, 0, 48, 32}));
    draw.endFrame(true);
    EXPECT_EQ(logged(), (std::vector<std::string>{"drw-off:32x24", "drw-off:48x32"}));
}

// The target keeps the last frame ended, which presentAgain copies to the window and swaps again
// without drawing; anything that may change what the target holds, or what the same draws would
// show, ends that until the next frame is drawn.
TEST_F(OpenGLOffscreenTest, TheTargetsLastFrameIsShownAgainUntilSomethingChangesIt) {
    // Each case is one action between the end of a frame and presentAgain, with whether the kept
    // frame may still be shown. Actions that repeat a current setting change nothing and keep it
    // valid.
    const struct {
        const char* what;
        std::function<void(rynOpenGLDraw&)> act;
        bool shownAgain;
    } cases[] = {
        {"nothing", [](rynOpenGLDraw&) {}, true},
        {"a texture uploaded", [this](rynOpenGLDraw& d) { d.uploadTexture(1, texels, 2, 2); }, true},
        {"the same window size", [](rynOpenGLDraw& d) { bool c; d.setWindowSize(64, 48, c); }, true},
        {"the same filter", [](rynOpenGLDraw& d) { d.setNearestFilter(d.nearestFilter); }, true},
        {"a frame begun", [](rynOpenGLDraw& d) { d.beginFrame(); }, false},
        {"another window size", [](rynOpenGLDraw& d) { bool c; d.setWindowSize(96, 64, c); }, false},
        {"the other filter", [](rynOpenGLDraw& d) { d.setNearestFilter(!d.nearestFilter); }, false},
        {"another scale", [](rynOpenGLDraw& d) { d.setOffscreen(4); }, false},
        {"no target at scale 1", [](rynOpenGLDraw& d) { d.setOffscreen(1); }, false},
        {"straight into the window", [](rynOpenGLDraw& d) { d.setOffscreen(0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool changed = false;
        // Cases leave the renderer in different sizes and scales, so each one starts by restoring
        // both and drawing a fresh frame into the target.
        ASSERT_TRUE(draw.setWindowSize(64, 48, changed));
        ASSERT_TRUE(draw.setOffscreen(2));
        ASSERT_TRUE(draw.beginFrame());
        draw.drawTexture(0, {0, 0, 1, 1}, {8, 4, 12, 8}, 1);
        ASSERT_TRUE(draw.endFrame(false));
        c.act(draw);
        // Cleared after the action, so that what remains is the work of presentAgain alone.
        fake.draws.clear();
        fake.calls.clear();
        const int swaps = context.swaps;
        ASSERT_EQ(draw.presentAgain(false), c.shownAgain);
        EXPECT_EQ(context.swaps, swaps + (c.shownAgain ? 1 : 0));
        EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "Clear"), 0) << "nothing drawn into the target";
        if (c.shownAgain) {
            ASSERT_EQ(fake.draws.size(), 1u) << "the target's copy alone";
            EXPECT_EQ(fake.draws[0].framebuffer, 0u);
            // In the cases shown again the target is still the newest texture: the upload case
            // refills slot 1, which keeps its name.
            EXPECT_EQ(fake.draws[0].texture, fake.nextName - 1);
            EXPECT_EQ(fake.draws[0].vertices[4].x, 64) << "over the whole window";
        } else {
            EXPECT_TRUE(fake.draws.empty()) << "nothing shown";
        }
        // For the cases that left scale 2: going back to it and ending one frame is enough to make
        // presentAgain work again.
        if (draw.offscreenScale != 2) {
            // What the frame drew stands again once a frame is drawn.
            ASSERT_TRUE(draw.setOffscreen(2));
            ASSERT_TRUE(draw.beginFrame());
            ASSERT_TRUE(draw.endFrame(false));
            EXPECT_TRUE(draw.presentAgain(false));
        }
    }
}

TEST_F(OpenGLOffscreenTest, WithoutFramebuffersFramesGoStraightToTheWindowLoggedOnce) {
    // The entries exist but the finished target is reported unusable, so offscreen drawing is
    // refused and the scale stays 0.
    fake.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
    EXPECT_FALSE(draw.setOffscreen(2));
    EXPECT_EQ(draw.offscreenScale, 0);
    // Drawing straight into the window needs no target, so this request succeeds even here.
    EXPECT_TRUE(draw.setOffscreen(0));

    rynOpenGLDraw plain{&context};
    // The other way to have no target: this context offers no framebuffer entries at all.
    context.withFramebuffers = false;
    ASSERT_TRUE(plain.open(nullptr, 64, 48, 2));
    EXPECT_FALSE(plain.setOffscreen(2));
    // A second refusal, at another scale, adds no log line.
    EXPECT_FALSE(plain.setOffscreen(3));
    EXPECT_EQ(plain.offscreenScale, 0);
    EXPECT_EQ(logged(), (std::vector<std::string>{"drw-dir", "drw-dir"})) << "once for each renderer";
    // At scale 1 the window is the frame's own size and takes it, target or not.
    EXPECT_TRUE(plain.setOffscreen(1));
    EXPECT_EQ(plain.offscreenScale, 1);
    EXPECT_EQ(logged().size(), 2u) << "no target, nothing logged";
    EXPECT_TRUE(plain.setOffscreen(0));
    fake.draws.clear();
    ASSERT_TRUE(plain.beginFrame());
    EXPECT_EQ((std::vector<GLint>(fake.viewport, fake.viewport + 4)), (std::vector<GLint>{0, 0, 64, 48}));
    plain.fillRect({0, 0, 8, 8}, 1, 0, 0, 0.5f);
    plain.endFrame(true);
    // Just the fill: with no target in between there is nothing to copy.
    ASSERT_EQ(fake.draws.size(), 1u) << "no copy";
    EXPECT_EQ(fake.draws[0].framebuffer, 0u);
}

// Clears wait for what is drawn over them: of the frame's grey, the background and an opaque fill
// over the whole view only the last reaches GL, and what it covers is never drawn.
TEST_F(OpenGLDrawTest, OnlyTheLastClearBeforeADrawReachesGl) {
    ASSERT_TRUE(draw.beginFrame());
    // Replaces the grey that beginFrame left waiting.
    ASSERT_TRUE(draw.clear(0, 0, 8 / 255.0f, 1));
    draw.drawTexture(0, {0, 0, 1, 1}, {0, 0, 4, 4}, 1);
    // An opaque fill over the whole view hides what came before it, so it becomes the waiting
    // clear and drops the queued sprite.
    ASSERT_TRUE(draw.fillRect({0, 0, 64, 48}, 0.61f, 0.9f, 0.35f, 1));
    // This fill is smaller and blended, so it has to be drawn as a quad over the clear.
    draw.fillRect({0, 0, 8, 8}, 1, 1, 1, 0.5f);
    ASSERT_TRUE(draw.fillRect({0, 0, 64, 48}, 0, 0, 0, 0.5f)) << "a fade is blended";
    draw.endFrame(true);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "Clear"), 1);
    // 0.61 x 255 is 155.55, cut to 155, and 0.9 x 255 is 229.5, cut to 229. The clear uses those
    // bytes over 255 so that it matches a fill drawn as a quad.
    EXPECT_EQ(fake.clearColour[0], 155 / 255.0f) << "the fill's own colour bytes";
    EXPECT_EQ(fake.clearColour[1], 229 / 255.0f);
    EXPECT_EQ(fake.clearColour[3], 1.0f);
    ASSERT_EQ(fake.draws.size(), 1u) << "the covered sprite never drawn";
    EXPECT_EQ(fake.draws[0].count, 12) << "the two blended fills";
    EXPECT_LT(std::find(fake.calls.begin(), fake.calls.end(), "Clear"),
              std::find(fake.calls.begin(), fake.calls.end(), "DrawArrays 12"));

    // A frame with nothing drawn still clears, once.
    fake.calls.clear();
    draw.beginFrame();
    draw.clear(0, 0, 0, 1);
    draw.endFrame(true);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Clear"}));
}

TEST(GlFunctionTable, LoadsEveryEntryByNameAndFailsOnAMissingOne) {
    // Static, because a lambda turned into a plain function pointer cannot capture; both stay
    // readable inside it this way.
    static std::vector<std::string> asked;
    static std::string missing;
    auto lookup = [](const char* name) -> void* {
        asked.emplace_back(name);
        // Found names get one and the same address. The test only needs it to be non-null and
        // never calls through the table.
        return missing == name ? nullptr : reinterpret_cast<void*>(&fFlush);
    };
    znGlFunctions table{};
    EXPECT_TRUE(glLoadFunctions(table, lookup));
    EXPECT_NE(std::find(asked.begin(), asked.end(), "glBlendFuncSeparate"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "glBufferData"), asked.end());
    // A single missing entry fails the whole load, and so does having no lookup.
    missing = "glGenBuffers";
    EXPECT_FALSE(glLoadFunctions(table, lookup));
    EXPECT_FALSE(glLoadFunctions(table, nullptr));
}

// Framebuffer objects by the GL version and the extensions, under core names or those of the EXT
// extension; a context with neither has none, whatever its lookup hands out.
TEST(GlFunctionTable, FramebuffersComeWithVersion3OrAnExtension) {
    static std::vector<std::string> asked;
    // What the context claims to support, refilled for each case and read by has.
    static std::set<std::string> extensions;
    auto lookup = [](const char* name) -> void* {
        asked.emplace_back(name);
        // Answers any name, so a result of false can only come from the version and extension
        // checks.
        return reinterpret_cast<void*>(&fFlush);
    };
    auto has = [](const char* name) { return extensions.count(name) > 0; };
    const struct {
        const char* version;
        std::set<std::string> extensions;
        bool found;
        // The first name asked for tells the core names from the EXT ones. It is null where no
        // lookup is expected.
        const char* firstName;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa", {}, true, "glGenFramebuffers"},
        {"2.1 Mesa", {"GL_ARB_framebuffer_object"}, true, "glGenFramebuffers"},
        {"2.1 Mesa", {"GL_EXT_framebuffer_object"}, true, "glGenFramebuffersEXT"},
        {"2.1 Mesa", {"GL_ARB_texture_float"}, false, nullptr},
        {nullptr, {}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "no version");
        asked.clear();
        extensions = c.extensions;
        znGlFramebufferFunctions fb{};
        EXPECT_EQ(glLoadFramebufferFunctions(fb, lookup, c.version, has), c.found);
        // The table starts zeroed, so a refused load has to leave its entries null.
        EXPECT_EQ(fb.BindFramebuffer != nullptr, c.found);
        if (c.firstName) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.front(), c.firstName);
        }
    }
}

} // namespace
