#pragma once
// Bitmap fonts: a PNG image cut into a grid of equal cells, a character table that says which cell
// holds which character, and advance widths chosen by character class. One name serves three
// resources: the section system/<name>.ini, the image img/<name>.png and the character table
// img/<name>.fntbl. A font draws by queueing cells of its image area through the draw context;
// it has no colour, only an opacity per call.
//
// Section keys (decimal integers, each multiplied by "stretch"): grid_w, grid_h (cell size),
// w_byte, w_ilI, w_mwMW, w_nmbr (advances), intvlx, intvly (character and line spacing), clmn_pad,
// frm_padx (list paddings); png-w (image width, not stretched); vqAlpha "on" loads the image as
// a white alpha mask.
//
// Character table: UTF-8 text (optional byte-order mark), one line per image row of cells; a
// blank is an empty cell. A character's code is its UTF-8 bytes packed big-endian into a u32.

#include "engine/graphics/rect.h"

#include <cstdarg>
#include <cstdint>

class vqDraw;
class znCatalog;

struct vqFontCell {
    uint32_t code;
    int32_t column, row;
};

enum vqAlign : int32_t { alignLeft = 0, alignRight = 1, alignCentre = 2 };

class vqFont {
public:
    vqFont() = default;
    ~vqFont() { release(); }
    vqFont(const vqFont&) = delete;
    vqFont& operator=(const vqFont&) = delete;

    // Refused when loaded; "font:%s.ini" for a missing key or value out of range.
    bool load(const znCatalog& catalog, const char* name, vqDraw* draw, int32_t area);
    bool loadTable(const znCatalog& catalog, const char* name);
    // The same from bytes (the table's file read whole).
    bool parseTable(const char* text, int32_t length);
    bool release();

    int32_t charWidth(uint32_t code) const;
    // Sum of (class advance + spacing) over the characters; -1 for invalid UTF-8.
    int32_t textWidth(const char* text) const;
    float drawChar(float x, float y, uint32_t code, float opacity, const znRectF* clip);
    float drawText(float x, float y, int32_t align, float opacity, const znRectF* clip, const char* text);
    // Formatted into the font's 128-byte buffer (cut at a character boundary), then drawText.
    float drawfAligned(int32_t align, float x, float y, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    float drawfAlpha(float x, float y, float opacity, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    float drawf(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    float drawNumber(float x, float y, int32_t value, int32_t align, bool showPlus);

    // The cell of a code, null when the table has none.
    const vqFontCell* find(uint32_t code) const;

    bool loaded = false;
    vqDraw* draw = nullptr;
    int32_t area = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t byteWidth = 0, narrowWidth = 0, wideWidth = 0, digitWidth = 0;
    int32_t spacingX = 0, spacingY = 0;
    int32_t columnPad = 0, framePadX = 0;
    int32_t columnsPerRow = 0;
    int32_t stretch = 1;
    bool alphaMask = false;
    char* buffer = nullptr;
    int32_t bufferSize = 0;
    vqFontCell* cells = nullptr;
    int32_t cellCount = 0;
    // Entry indices by code (equal codes in table order): the lookup finds the first entry for a
    // code, as a walk of the table would, in a binary search.
    int32_t* order = nullptr;
    static constexpr int32_t numberPlaces = 9;
    static constexpr int32_t numberLimit = 999999999;

private:
    float drawFormatted(int32_t align, float x, float y, float opacity, const char* format, va_list args);
    bool buildOrder();
    void freeTable();
};

// Cuts `text` in place to at most `limit` bytes without splitting a UTF-8 character.
void cutUtf8Bytes(char* text, int32_t limit);
