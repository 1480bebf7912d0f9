#pragma once
// The host window for OpenGL: an SDL2 window with a double-buffered RGBA 8888 context, and the
// GL entry points looked up by name into a table, so tests can run the renderer on a fake table.

#include <SDL2/SDL_opengl.h>
#include <cstdint>

struct SDL_Window;

// Every GL function the renderer calls, 1.1 ones included.
struct znGlFunctions {
    const GLubyte*(APIENTRY* GetString)(GLenum name);
    GLenum(APIENTRY* GetError)();
    void(APIENTRY* Enable)(GLenum cap);
    void(APIENTRY* Disable)(GLenum cap);
    void(APIENTRY* BlendFuncSeparate)(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void(APIENTRY* ClearColor)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void(APIENTRY* Clear)(GLbitfield mask);
    void(APIENTRY* Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void(APIENTRY* MatrixMode)(GLenum mode);
    void(APIENTRY* LoadIdentity)();
    void(APIENTRY* Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                          GLdouble zFar);
    void(APIENTRY* GenTextures)(GLsizei n, GLuint* textures);
    void(APIENTRY* DeleteTextures)(GLsizei n, const GLuint* textures);
    void(APIENTRY* BindTexture)(GLenum target, GLuint texture);
    void(APIENTRY* TexParameteri)(GLenum target, GLenum name, GLint value);
    void(APIENTRY* TexEnvi)(GLenum target, GLenum name, GLint value);
    void(APIENTRY* TexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                               GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);
    void(APIENTRY* PixelStorei)(GLenum name, GLint value);
    void(APIENTRY* VertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void(APIENTRY* ColorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void(APIENTRY* TexCoordPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void(APIENTRY* EnableClientState)(GLenum array);
    void(APIENTRY* DisableClientState)(GLenum array);
    void(APIENTRY* DrawArrays)(GLenum mode, GLint first, GLsizei count);
    void(APIENTRY* ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                               void* pixels);
    void(APIENTRY* GetTexImage)(GLenum target, GLint level, GLenum format, GLenum type, void* pixels);
    void(APIENTRY* GenBuffers)(GLsizei n, GLuint* buffers);
    void(APIENTRY* DeleteBuffers)(GLsizei n, const GLuint* buffers);
    void(APIENTRY* BindBuffer)(GLenum target, GLuint buffer);
    void(APIENTRY* BufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
};

// Fills the table through `lookup` (by name); false when any entry is missing.
bool glLoadFunctions(znGlFunctions& out, void* (*lookup)(const char* name));

// Framebuffer objects, which not every GL has: core from 3.0 and with GL_ARB_framebuffer_object,
// else with GL_EXT_framebuffer_object under the names ending in EXT.
struct znGlFramebufferFunctions {
    void(APIENTRY* GenFramebuffers)(GLsizei n, GLuint* framebuffers);
    void(APIENTRY* DeleteFramebuffers)(GLsizei n, const GLuint* framebuffers);
    void(APIENTRY* BindFramebuffer)(GLenum target, GLuint framebuffer);
    void(APIENTRY* FramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                         GLint level);
    GLenum(APIENTRY* CheckFramebufferStatus)(GLenum target);
};

// Fills the table for a context of `version` (its GL_VERSION text) that has the extensions
// `hasExtension` answers for. False when the context has no framebuffer objects or an entry is
// missing. Lookups alone do not tell: GLX hands out entry points for any name.
bool glLoadFramebufferFunctions(znGlFramebufferFunctions& out, void* (*lookup)(const char* name),
                                const char* version, bool (*hasExtension)(const char* name));

// A window made for OpenGL. The pixel format is fixed when the window is made, so the context
// attributes are set here: RGBA 8888, double buffered, no depth buffer (falling back to depth 24,
// then 16, where a driver gives no format without one).
// When GL does not load the window is made plain ("win-plain:%s" logged with SDL's reason), for
// SDL's software renderer.
class znGlWindow {
public:
    znGlWindow() = default;
    ~znGlWindow() { destroy(); }
    znGlWindow(const znGlWindow&) = delete;
    znGlWindow& operator=(const znGlWindow&) = delete;

    // `sdlFlags` are added to SDL_WINDOW_OPENGL (for example SDL_WINDOW_HIDDEN or RESIZABLE).
    bool create(const char* title, int32_t width, int32_t height, uint32_t sdlFlags = 0);
    void destroy();
    bool getSize(int32_t& width, int32_t& height) const; // drawable size in pixels
    void swap();
    SDL_Window* handle() const { return window_; }
    int32_t depthBits() const { return depthBits_; }
    bool openGl() const { return openGl_; }

private:
    SDL_Window* window_ = nullptr;
    int32_t depthBits_ = 0;
    bool openGl_ = false;
    bool videoStarted_ = false;
};

// The context seam of the OpenGL renderer: made on a window, current on the calling thread.
class zniGlContext {
public:
    virtual ~zniGlContext() = default;
    virtual bool create(SDL_Window* window) = 0;
    virtual void destroy() = 0;
    virtual const znGlFunctions& functions() const = 0;
    // Null when the context has no framebuffer objects.
    virtual const znGlFramebufferFunctions* framebuffers() const { return nullptr; }
    // False when the driver offers no swap-interval control.
    virtual bool setSwapInterval(int32_t interval) = 0;
    virtual void swap() = 0;
};

// The real context, made through SDL (a 2.1 context asked for), entry points through
// SDL_GL_GetProcAddress.
class znSdlGlContext : public zniGlContext {
public:
    ~znSdlGlContext() override { destroy(); }
    bool create(SDL_Window* window) override;
    void destroy() override;
    const znGlFunctions& functions() const override { return gl_; }
    const znGlFramebufferFunctions* framebuffers() const override { return hasFramebuffers_ ? &fb_ : nullptr; }
    bool setSwapInterval(int32_t interval) override;
    void swap() override;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    znGlFunctions gl_{};
    znGlFramebufferFunctions fb_{};
    bool hasFramebuffers_ = false;
};

// SDL probes GL when it makes a window, a context or a renderer for it. Where the X server offers
// GLX but this machine has no driver for it, the probe's request fails with an X error, which
// Xlib's own handler answers by ending the program. While one of these stands, X errors are taken
// as the probe's failure instead: the call then fails, and the other back end is tried.
class znGlProbeErrorGuard {
public:
    znGlProbeErrorGuard();
    ~znGlProbeErrorGuard();
    znGlProbeErrorGuard(const znGlProbeErrorGuard&) = delete;
    znGlProbeErrorGuard& operator=(const znGlProbeErrorGuard&) = delete;

private:
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    static int ignore(void*, void*) { return 0; }
    SetHandler setHandler_ = nullptr;
    Handler previous_ = nullptr;
};
