/*
 * Creates an SDL window, with OpenGL where possible and plain otherwise, and a context whose GL
 * functions are looked up at run time. The window comes first, since the context is made on its
 * SDL_Window; the context should go first, since it keeps that pointer without owning it. Calling
 * create again destroys what the object held, and a failed create leaves it empty. While windows
 * and contexts are being tried on X11, a guard replaces the Xlib error handler.
 */
#include "engine/platform/gl_window.h"

#include "engine/data/log.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

template <class F> bool lookupOne(F& slot, void* (*lookup)(const char*), const char* name) {
    slot = reinterpret_cast<F>(lookup(name));
    return slot != nullptr;
}

void* sdlLookup(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// SDL keeps these attributes globally and uses them when a window is created, so they must be set
// before each attempt; the reset drops whatever was set earlier.
void setWindowAttributes(int depth) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// A busy X server now and then refuses a new connection for a moment (connect gives EAGAIN), and
// SDL then reports the video driver as not available; a short wait and another try gets through.
bool startVideo() {
    // Five tries with waits of 20, 40, 80 and 160 ms between them, 300 ms in all before giving up.
    for (int attempt = 0;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (attempt == 4) return false;
        SDL_Delay(20u << attempt);
    }
}

} // namespace

bool glLoadFunctions(znGlFunctions& gl, void* (*lookup)(const char*)) {
    if (!lookup) return false;
    bool ok = true;
// The lookup stands left of && so that it runs even after an earlier miss: each slot is written,
// with null where the name was not found.
#define ZN_GL(member) ok = lookupOne(gl.member, lookup, "gl" #member) && ok
    ZN_GL(GetString);
    ZN_GL(GetError);
    ZN_GL(Enable);
    ZN_GL(Disable);
    ZN_GL(BlendFuncSeparate);
    ZN_GL(ClearColor);
    ZN_GL(Clear);
    ZN_GL(Viewport);
    ZN_GL(MatrixMode);
    ZN_GL(LoadIdentity);
    ZN_GL(Ortho);
    ZN_GL(GenTextures);
    ZN_GL(DeleteTextures);
    ZN_GL(BindTexture);
    ZN_GL(TexParameteri);
    ZN_GL(TexEnvi);
    ZN_GL(TexImage2D);
    ZN_GL(PixelStorei);
    ZN_GL(VertexPointer);
    ZN_GL(ColorPointer);
    ZN_GL(TexCoordPointer);
    ZN_GL(EnableClientState);
    ZN_GL(DisableClientState);
    ZN_GL(DrawArrays);
    ZN_GL(ReadPixels);
    ZN_GL(GetTexImage);
    ZN_GL(GenBuffers);
    ZN_GL(DeleteBuffers);
    ZN_GL(BindBuffer);
    ZN_GL(BufferData);
#undef ZN_GL
    return ok;
}

bool glLoadFramebufferFunctions(znGlFramebufferFunctions& fb, void* (*lookup)(const char*), const char* version,
                                bool (*hasExtension)(const char*)) {
    // Cleared first, so that the early returns leave no pointers from a previous context.
    fb = znGlFramebufferFunctions{};
    if (!lookup || !hasExtension) return false;
    // The core and ARB functions have plain names, the EXT ones a suffix. Version "3.1 ..." reads
    // as 3 and gives glGenFramebuffers; "2.1 ..." with only the EXT extension gives
    // glGenFramebuffersEXT.
    const bool core = (version && std::atoi(version) >= 3) || hasExtension("GL_ARB_framebuffer_object");
    if (!core && !hasExtension("GL_EXT_framebuffer_object")) return false;
    const char* suffix = core ? "" : "EXT";
    bool ok = true;
    char name[64];
#define ZN_GL_FB(member)                                                                                    \
    std::snprintf(name, sizeof name, "gl%s%s", #member, suffix);                                            \
    ok = lookupOne(fb.member, lookup, name) && ok
    ZN_GL_FB(GenFramebuffers);
    ZN_GL_FB(DeleteFramebuffers);
    ZN_GL_FB(BindFramebuffer);
    ZN_GL_FB(FramebufferTexture2D);
    ZN_GL_FB(CheckFramebufferStatus);
#undef ZN_GL_FB
    // All five or none: a partial set is wiped, so a caller never finds some pointers set after a
    // false.
    if (!ok) fb = znGlFramebufferFunctions{};
    return ok;
}

// ---- znGlWindow

bool znGlWindow::create(const char* title, int32_t width, int32_t height, uint32_t sdlFlags) {
    destroy();
    if (!startVideo()) return false;
    // From here on destroy() owes SDL one quit, also when no window can be made.
    videoStarted_ = true;
    // Depth testing stays off: no depth buffer, which a software GL would clear every frame, where a
    // visual without one is offered, else what there is.
    static const int depths[] = {0, 24, 16};
    const znGlProbeErrorGuard guard;
    for (int depth : depths) {
        setWindowAttributes(depth);
        window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   width, height, SDL_WINDOW_OPENGL | sdlFlags);
        if (window_) {
            depthBits_ = depth;
            openGl_ = true;
            return true;
        }
    }
    // Without GL (no GLX on the display, no driver) a plain window still serves SDL's software
    // renderer.
    logPrintf("win-plain:%s", SDL_GetError());
    window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, sdlFlags);
    if (window_) return true;
    destroy();
    return false;
}

void znGlWindow::destroy() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    depthBits_ = 0;
    openGl_ = false;
    // SDL counts subsystem starts, so there must be exactly one quit for each successful
    // startVideo(); a second would take the video from its other users.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

bool znGlWindow::getSize(int32_t& width, int32_t& height) const {
    if (!window_) return false;
    int w = 0, h = 0;
    // This is the size in pixels, which can differ from the window's size on a high-density
    // display.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width = w;
    height = h;
    return true;
}

void znGlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// ---- znSdlGlContext

bool znSdlGlContext::create(SDL_Window* window) {
    destroy();
    if (!window) return false;
    SDL_GLContext context = nullptr;
    {
        // The inner scope ends the guard right after the context is made, so errors from later
        // calls reach the previous handler.
        const znGlProbeErrorGuard guard;
        context = SDL_GL_CreateContext(window);
    }
    if (!context) return false;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        // Deleted by hand, because context_ is not set yet and destroy() would not see it.
        SDL_GL_DeleteContext(context);
        return false;
    }
    window_ = window;
    context_ = context;
    // Needs the context to be current, as do the version and extension queries below. The members
    // are already set, so destroy() can undo everything on failure.
    if (!glLoadFunctions(gl_, sdlLookup)) {
        destroy();
        return false;
    }
    // Missing framebuffer functions do not fail the create; they are only recorded in the flag.
    hasFramebuffers_ = glLoadFramebufferFunctions(
        fb_, sdlLookup, reinterpret_cast<const char*>(gl_.GetString(GL_VERSION)),
        [](const char* name) { return SDL_GL_ExtensionSupported(name) == SDL_TRUE; });
    return true;
}

void znSdlGlContext::destroy() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    window_ = nullptr;
    gl_ = znGlFunctions{};
    fb_ = znGlFramebufferFunctions{};
    hasFramebuffers_ = false;
}

bool znSdlGlContext::setSwapInterval(int32_t interval) {
    return context_ && SDL_GL_SetSwapInterval(interval) == 0;
}

void znSdlGlContext::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// ---- znGlProbeErrorGuard

znGlProbeErrorGuard::znGlProbeErrorGuard() {
    // The guard must be built after the video has started: before that the driver name is null and
    // no handler is installed.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return;
    // RTLD_NOLOAD finds only a copy already loaded, so the handler is set in the same Xlib that
    // SDL uses.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    setHandler_ = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    dlclose(x11); // still held by SDL
    if (setHandler_) previous_ = setHandler_(&ignore);
}

znGlProbeErrorGuard::~znGlProbeErrorGuard() {
    // The handler is process-wide, so nested guards must end in reverse order for the right one to
    // come back.
    if (setHandler_) setHandler_(previous_);
}
