#pragma once
// One tile-map layer of a room. Layer 0 is the playfield: besides its tile grid it has a cover
// grid (an overlay units paint each update and the field step clears) and the attribute table of
// its tile image, which gives every tile its collision attribute; layers 1 and 2 are scenery.
// The layer implements the units' map seam, so collision and behaviours read it directly.
//
// Tile words: 0 and 1 are empty; otherwise the low byte is the column and the high byte the row of
// the cell in the layer's image area. Row 14 is animated: drawn as row 14 + animation frame.
// Cover: 0 none, 1..5 dithered, 6 and above full (the tile under it is not drawn).
//
// Grid format "vqMAP02", in room files and in attribute files ("img"/<image>.znattr), little-endian:
//   8 bytes   magic "vqMAP02" and a zero byte
//   u16 w     at most the allocated width (32 for attribute tables)
//   u16 h     at most the allocated height (16 for attribute tables)
//   only when w x h is not 0:
//   u8 coding 0 raw, 1 runs by rows, 2 runs by columns
//   raw:      w x h u16 values, row by row
//   runs:     u32 byte count n, then n bytes of pairs {u16 value, u16 length}; the pairs fill the
//             grid in order (along rows for coding 1, down columns for coding 2), a length of 0
//             writes nothing, a run may not pass the last cell, and the grid must be full exactly
//             when the n bytes are used up.
// A failed read leaves the grid empty and touches nothing else; sizes from a file never allocate
// (grids are allocated once, at their largest).

#include "field/units/map_seam.h"

#include <cstdint>

class vqDraw;
class znCatalog;
class znStream;

constexpr char mapGridMagic[8] = {'v', 'q', 'M', 'A', 'P', '0', '2', '\0'};
constexpr int32_t attributeTableWidth = 32;
constexpr int32_t attributeTableHeight = 16;
constexpr int32_t animatedTileRow = 14;

enum vqGridCoding : uint8_t { gridRaw = 0, gridRunsByRows = 1, gridRunsByColumns = 2 };

struct vqMapGrid {
    uint16_t* cells = nullptr; // allocW x allocH, the used part packed row by row
    int32_t allocW = 0, allocH = 0;
    int32_t usedW = 0, usedH = 0;
    int32_t usedCount = 0;
    int32_t area = 0; // the draw context's image area

    bool empty() const { return usedW <= 0 || usedH <= 0 || usedCount <= 0; }
    bool inside(int32_t c, int32_t r) const { return c >= 0 && r >= 0 && c < usedW && r < usedH; }
    uint16_t& at(int32_t c, int32_t r) { return cells[r * usedW + c]; }
    uint16_t at(int32_t c, int32_t r) const { return cells[r * usedW + c]; }
    // Used size 0 and every allocated cell 0.
    void reset();
};

// Reads one grid in the format above into `grid` (at most its allocated size).
bool readMapGrid(znStream& stream, vqMapGrid& grid);

// The parallax factors of a scroll type (0..9; other values move with the view).
void scrollParallax(int32_t scrollType, float& fx, float& fy);

class vqMapLayer : public vqUnitMap {
public:
    vqMapLayer() = default;
    ~vqMapLayer() override { release(); }
    vqMapLayer(const vqMapLayer&) = delete;
    vqMapLayer& operator=(const vqMapLayer&) = delete;

    // Tile grid w x h; with cover also the cover grid and the 32 x 16 attribute table. A failure
    // releases the layer.
    bool create(int32_t w, int32_t h, bool withCover);
    // Zeroed cells; "** znMEM-z **" for a size of 0, "** znMEM **" without memory, each followed by
    // "map init map()".
    static bool allocGrid(vqMapGrid& grid, int32_t w, int32_t h);
    void setView(float viewWidth, float viewHeight, float tileW, float tileH, int32_t tileArea,
                 int32_t debugArea);
    void release();

    // A tile grid from the stream; the scroll type is kept with it.
    bool read(znStream& stream, int32_t type);
    // The attribute table of an image ("img"/<name>.znattr). Empty on failure.
    bool loadAttributes(const znCatalog& catalog, const char* name);
    // Animation frame 0, the cover's used size 0 and its cells zeroed (before a grid is read).
    void resetCover();
    // The cover's cells zeroed, its size kept (every update below lock level 3).
    void clearCover();
    // Used columns x integer tile width, likewise for rows; 0 when either count is 0.
    void getPixelSize(int32_t& w, int32_t& h) const;
    void applyParallax(float& x, float& y) const;

    // The map seam.
    int32_t usedColumns() const override { return tiles.empty() ? 0 : tiles.usedW; }
    int32_t usedRows() const override { return tiles.empty() ? 0 : tiles.usedH; }
    float tileWidth() const override { return tileW; }
    float tileHeight() const override { return tileH; }
    // The tile's attribute under the direction mask; cells are clamped into the used size. An
    // empty grid gives 0; a tile outside the attribute table records "atti" and gives 0.
    uint16_t attributeAt(int32_t column, int32_t row, uint8_t mask) const override;
    bool tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const override;
    void setTile(int32_t column, int32_t row, uint16_t value) override;
    void decrementTile(int32_t column, int32_t row) override;
    // The first table entry holding the attribute.
    bool findAttribute(uint16_t value, uint16_t& tile) const override;
    // Cells holding exactly the tile of the first dot entry; clearDots steps each down by 1.
    int32_t countDots() const override;
    int32_t clearDots();
    void fillTiles(int32_t column, int32_t row, uint16_t first, int32_t w, int32_t h) override;
    // The band is as wide and high as the view in cells, beside the cell of the point.
    void dissolveCover(float x, float y, int32_t direction, uint16_t seed) override;
    // One tick of the tile animation: the frame toggles every 30 updates.
    void animate();

    void drawTiles(vqDraw& context, float scrollX, float scrollY) const;
    void drawCover(vqDraw& context, float scrollX, float scrollY) const;
    void drawAttributes(vqDraw& context, float scrollX, float scrollY) const;

    vqMapGrid tiles;
    vqMapGrid attributes; // layer 0 only; drawn from the debug area
    vqMapGrid cover;      // layer 0 only
    float tileW = 0, tileH = 0;
    uint16_t visibleColumns = 0, visibleRows = 0;
    char imageName[16] = {};
    int32_t imageParam = 1;
    bool hasCover = false;
    int32_t scrollType = 0;
    int32_t animCounter = 0, animFrame = 0;

private:
    // The tile of the first table entry holding the dot attribute.
    bool dotTile(uint16_t& tile) const;
    // The attribute of a tile word without masks; false (and 0) outside the table.
    bool tileAttribute(uint16_t tile, uint16_t& out) const;
    // The visible window of a grid: the first cell and the pixel offset at the scroll.
    template <class Cell> void walk(const vqMapGrid& grid, float scrollX, float scrollY, Cell&& cell) const;
};
