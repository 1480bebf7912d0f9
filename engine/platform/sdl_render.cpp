/*
 * Hands out SDL's functions as one table; only renderer creation takes a detour, through a wrapper
 * that keeps a znGlProbeErrorGuard alive for the length of the call.
 */
#include "engine/platform/sdl_render.h"

#include "engine/platform/gl_window.h"

#include <SDL2/SDL_error.h>

namespace {

SDL_Renderer* createRenderer(SDL_Window* window, int index, Uint32 flags) {
    const znGlProbeErrorGuard guard;
    return SDL_CreateRenderer(window, index, flags);
}

} // namespace

const znSdlRenderFunctions& sdlRenderFunctions() {
    // Filled by position, so the order must follow the struct's fields. Entries of the same
    // signature, such as SDL_RenderClear and SDL_RenderFlush, could change places without a
    // compile error.
    static const znSdlRenderFunctions table = {
        SDL_SetHint,
        SDL_GetError,
        createRenderer,
        SDL_DestroyRenderer,
        SDL_GetRendererInfo,
        SDL_SetRenderDrawBlendMode,
        SDL_SetRenderDrawColor,
        SDL_RenderClear,
        SDL_RenderFillRectF,
        SDL_RenderSetViewport,
        SDL_RenderSetVSync,
        SDL_RenderFlush,
        SDL_RenderPresent,
        SDL_RenderReadPixels,
        SDL_CreateTexture,
        SDL_DestroyTexture,
        SDL_UpdateTexture,
        SDL_SetTextureBlendMode,
        SDL_SetTextureScaleMode,
        SDL_SetTextureAlphaMod,
        SDL_RenderCopyF,
        SDL_RenderGeometry,
        SDL_SetRenderTarget,
        SDL_GetWindowPixelFormat,
    };
    return table;
}
