#pragma once
// How the game lays out its textures and image areas in the draw context, and loads its images
// into them. Section "texture": stretch, font_w, order ("straight", or "arrange" with odr00 to
// odr18 naming layers), the nine queue sizes sprm_*, and the twenty image keys (an image of
// group "img", or "-" for none). Section "field": grid_w, grid_h. Every refused value records
// "<section>.ini(<key>)".

#include <cstdint>

class vqDraw;
class vqFont;
class znCatalog;

struct vqLayerOrder {
    int32_t slots[19] = {};
    int32_t count = 19;
};

// The texture section's layout keys, read and checked.
struct vqTextureLayout {
    int32_t stretch = 1;
    int32_t fontWidth = 0;
    int32_t font0Queue = 0, font1Queue = 0, mainQueue = 0, notifyQueue = 0, wallQueue = 0, cityQueue = 0,
            particleQueue = 0, mapQueue = 0, item2Queue = 0;
};

// Textures 14, 19, 7, 13, 11, 6, 8, 4, 5, 15 and their areas; the layer order; the stretch of the
// screen metrics.
bool createDrawTextures(vqDraw& draw, const znCatalog& catalog, vqLayerOrder& order);
// Textures 9, 3, 2 (the map layers: M x M for M the larger base side, grown to hold their areas:
// 32 x 32 cells for 9, 32 x 16 for 3 and 2) and 10, areas 1, 2, 19..21.
bool createFieldTextures(vqDraw& draw, int32_t baseWidth, int32_t baseHeight, const znCatalog& catalog);
// Texture 11 "notify", area 31 "dialo2", the image keys and texture 10 "attribute"; "ldtx".
bool loadTextureImages(vqDraw& draw, znCatalog& catalog);
// Texture 16 on area 35 ("localize"), and textures 1, 12, 17 and 18 that only take colour fills
// (the splash background, fader A, fader B, the error panel).
bool createFillTextures(vqDraw& draw);
// An image key of `section` into `area`: a missing key or "-" leaves it as it is; "txa:%s=%s".
bool loadImageByKey(vqDraw& draw, znCatalog& catalog, const char* key, const char* value, int32_t area,
                    float scale);
// Each font's image (masked when its alpha setting is on) and character table, font1 first; then
// "cursor" into area 32 and "debug" into area 33.
bool loadFontImages(vqDraw& draw, znCatalog& catalog, vqFont& font0, const char* name0, vqFont& font1,
                    const char* name1);
// "dialog" into area 30; "localize" into texture 16.
bool loadDialogImages(vqDraw& draw, znCatalog& catalog);
// The word table (text "words"), then the area names of the banner (gAreaName) when it exists.
bool loadGameTexts(const znCatalog& catalog);

// Sides and queues beyond these are refused: no surface can be larger, and no frame draws more.
constexpr int32_t largestTextureSide = 16384;
constexpr int32_t largestQueue = 65536;
