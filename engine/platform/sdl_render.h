/*
 * Declares function pointers with SDL's own signatures, so its functions fit without adapters and
 * its conventions reach the caller unchanged: the int calls give 0 on success and a negative value
 * on failure, and the create calls give null.
 */
#pragma once
// SDL's own 2D renderer as a table of the calls the second renderer makes, so tests can run it on
// a fake table with no window at all. The real table is SDL's functions as they are.

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

struct znSdlRenderFunctions {
    SDL_bool (*SetHint)(const char* name, const char* value);
    // The text belongs to SDL and a later error can overwrite it, so read or copy it right after
    // the failed call.
    const char* (*GetError)();
    // An index of -1 takes the first driver that supports the flags.
    SDL_Renderer* (*CreateRenderer)(SDL_Window* window, int index, Uint32 flags);
    void (*DestroyRenderer)(SDL_Renderer* renderer);
    int (*GetRendererInfo)(SDL_Renderer* renderer, SDL_RendererInfo* info);
    int (*SetRenderDrawBlendMode)(SDL_Renderer* renderer, SDL_BlendMode mode);
    int (*SetRenderDrawColor)(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    int (*RenderClear)(SDL_Renderer* renderer);
    int (*RenderFillRectF)(SDL_Renderer* renderer, const SDL_FRect* rect);
    int (*RenderSetViewport)(SDL_Renderer* renderer, const SDL_Rect* rect);
    int (*RenderSetVSync)(SDL_Renderer* renderer, int vsync);
    int (*RenderFlush)(SDL_Renderer* renderer);
    void (*RenderPresent)(SDL_Renderer* renderer);
    int (*RenderReadPixels)(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
                            int pitch);
    SDL_Texture* (*CreateTexture)(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    // Destroying a renderer frees its textures too, so a texture must be destroyed before its
    // renderer or not at all.
    void (*DestroyTexture)(SDL_Texture* texture);
    int (*UpdateTexture)(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    int (*SetTextureBlendMode)(SDL_Texture* texture, SDL_BlendMode mode);
    int (*SetTextureScaleMode)(SDL_Texture* texture, SDL_ScaleMode mode);
    int (*SetTextureAlphaMod)(SDL_Texture* texture, Uint8 alpha);
    // A null source means the whole texture, a null destination the whole target.
    int (*RenderCopyF)(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                       const SDL_FRect* destination);
    // With null indices the vertices are taken in order, three to a triangle.
    int (*RenderGeometry)(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                          int vertexCount, const int* indices, int indexCount);
    // A null texture turns drawing back to the window.
    int (*SetRenderTarget)(SDL_Renderer* renderer, SDL_Texture* texture);
    Uint32 (*GetWindowPixelFormat)(SDL_Window* window);
};

// The real calls.
const znSdlRenderFunctions& sdlRenderFunctions();
