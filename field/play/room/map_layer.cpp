/*
 * Decodes packed tile grids from streams and serves them as a scrolling room layer, for map
 * queries, edits and drawing. Grids are allocated once by create; a read then only changes their
 * used size and contents, and the accessors index with that used width as the row stride. The tile
 * grid is the centre: the cover follows its size cell for cell, and a tile word, split into two
 * bytes, is the position of its entry in the attribute table. The three draw calls share one walk
 * over the visible window, which depends on setView having supplied the tile size and the visible
 * counts.
 */
#include "field/play/room/map_layer.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/utility.h"
#include "field/play/room/stream_read.h"
#include "ui/draw/draw_context.h"

#include <cstring>
#include <initializer_list>
#include <new>

// Clears the whole allocation, not just the used part, and keeps the allocated size so the grid
// can be read again.
void vqMapGrid::reset() {
    usedW = usedH = usedCount = 0;
    if (cells) std::memset(cells, 0, sizeof(uint16_t) * size_t(allocW) * size_t(allocH));
}

namespace {

// The caller must have set a used size that is not zero in either direction: the total, the
// divisions and the row stride all come from it.
bool readRuns(znStream& stream, vqMapGrid& grid, bool byColumns) {
    uint32_t n = 0;
    if (!streamReadU32(stream, n)) return false;
    const int32_t w = grid.usedW, h = grid.usedH;
    const int64_t total = int64_t(w) * h;
    int64_t filled = 0;
    uint64_t bytes = 0;
    while (filled < total) {
        uint16_t value = 0, length = 0;
        // The pair is charged before it is read, so the loop stops at the declared end of the
        // block. With 2 x 2 cells, n = 4 and two runs of 2, the second pair would make 8 bytes and
        // fails.
        bytes += 4;
        if (bytes > n || !streamReadU16(stream, value) || !streamReadU16(stream, length)) return false;
        // Tested before any cell is written, so a run cannot write past the used cells. In a 2 x 2
        // grid a first run of 5 is refused because 0 + 5 > 4.
        if (filled + length > total) return false;
        for (uint16_t i = 0; i < length; ++i, ++filled) {
            // In a grid 5 wide and 3 high, cell number 4 is column 1, row 1 when filling down
            // columns, but column 4, row 0 when filling along rows.
            const int32_t c = byColumns ? int32_t(filled / h) : int32_t(filled % w);
            const int32_t r = byColumns ? int32_t(filled % h) : int32_t(filled / w);
            grid.at(c, r) = value;
        }
    }
    // The loop ends as soon as the grid is full, so surplus declared bytes show up here: 2 x 2
    // cells filled by one run of 4 use 4 bytes, and n = 12 fails.
    return bytes == n;
}

bool readGridBody(znStream& stream, vqMapGrid& grid) {
    char magic[8];
    uint16_t w = 0, h = 0;
    if (!stream.read(magic, 1, 8) || std::memcmp(magic, mapGridMagic, 8) != 0) return false;
    if (!streamReadU16(stream, w) || !streamReadU16(stream, h)) return false;
    // Checking each side against its allocation also bounds the product, so the packed cells fit.
    if (w > grid.allocW || h > grid.allocH) return false;
    // The used size has to be in place before the first cell is stored, because at() multiplies
    // the row by usedW.
    grid.usedW = w;
    grid.usedH = h;
    // One zero side is enough for an empty grid, and it counts as success: 0 x 4 ends with both
    // used sizes 0 and no coding byte is read.
    if (int32_t(w) * h == 0) {
        grid.reset();
        return true;
    }
    uint8_t coding = 0;
    if (!streamReadU8(stream, coding)) return false;
    switch (coding) {
    case gridRaw:
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                if (!streamReadU16(stream, grid.at(c, r))) return false;
        break;
    case gridRunsByRows:
    case gridRunsByColumns:
        if (!readRuns(stream, grid, coding == gridRunsByColumns)) return false;
        break;
    default:
        return false;
    }
    grid.usedCount = int32_t(w) * h;
    return true;
}

// Needs a used size of at least 1, since a size of 0 would turn index 0 into -1. Both callers
// return early on an empty grid for this reason.
int32_t clampIndex(int32_t v, int32_t used) {
    if (v < 0) return 0;
    return v >= used ? used - 1 : v;
}

// The cell a wrapped walk reaches: the first cell plus the step, modulo the used size.
int32_t wrapped(int32_t first, int32_t step, int32_t used) {
    return (first + step) % used;
}

} // namespace

bool readMapGrid(znStream& stream, vqMapGrid& grid) {
    if (!grid.cells) return false;
    if (readGridBody(stream, grid)) return true;
    // The body decodes straight into the grid, so a failure midway leaves new values over old ones
    // and a used size already set. The reset wipes both.
    grid.reset();
    return false;
}

// Types 6 to 8 slow only x, type 5 holds both axes still, and type 9 halves x and fixes y: a
// scroll of (42, 50) becomes (21, 0).
void scrollParallax(int32_t type, float& fx, float& fy) {
    static const float x[10] = {1, 0.75f, 0.5f, 0.25f, 0.125f, 0, 0.75f, 0.5f, 0.25f, 0.5f};
    static const float y[10] = {1, 0.75f, 0.5f, 0.25f, 0.125f, 0, 1, 1, 1, 0};
    const int32_t t = type >= 0 && type <= 9 ? type : 0;
    fx = x[t];
    fy = y[t];
}

// The old cells are freed before the size is checked, so a failed call leaves the grid without
// cells. The image area is not touched.
bool vqMapLayer::allocGrid(vqMapGrid& grid, int32_t w, int32_t h) {
    delete[] grid.cells;
    grid.cells = nullptr;
    grid.allocW = grid.allocH = 0;
    grid.usedW = grid.usedH = grid.usedCount = 0;
    if (w <= 0 || h <= 0) {
        errorSet("** znMEM-z **");
        errorSet("map init map()");
        return false;
    }
    grid.cells = new (std::nothrow) uint16_t[size_t(w) * size_t(h)]();
    if (!grid.cells) {
        errorSet("** znMEM **");
        errorSet("map init map()");
        return false;
    }
    grid.allocW = w;
    grid.allocH = h;
    return true;
}

// hasCover is set last because release, which runs first and again on failure, clears it.
bool vqMapLayer::create(int32_t w, int32_t h, bool withCover) {
    release();
    bool ok = allocGrid(tiles, w, h);
    if (ok && withCover)
        ok = allocGrid(cover, w, h) && allocGrid(attributes, attributeTableWidth, attributeTableHeight);
    if (!ok) {
        release();
        return false;
    }
    hasCover = withCover;
    return true;
}

void vqMapLayer::setView(float viewWidth, float viewHeight, float tw, float th, int32_t tileArea,
                         int32_t debugArea) {
    tileW = tw;
    tileH = th;
    const int32_t iw = int32_t(tw), ih = int32_t(th);
    // The division rounds up, and the extra cell covers the part uncovered when the scroll is not
    // a multiple of the tile. A view of 320 with tiles of 16 gives 335 / 16 = 20, plus 1 = 21. A
    // tile size below 1 gives 0, so nothing is walked.
    visibleColumns = iw > 0 ? uint16_t((int32_t(viewWidth) - 1 + iw) / iw + 1) : 0;
    visibleRows = ih > 0 ? uint16_t((int32_t(viewHeight) - 1 + ih) / ih + 1) : 0;
    tiles.area = tileArea;
    cover.area = tileArea;
    attributes.area = debugArea;
}

void vqMapLayer::release() {
    for (vqMapGrid* g : {&tiles, &attributes, &cover}) {
        delete[] g->cells;
        // The area belongs to the view, not to the cells, so it survives and a setView made before
        // create still holds.
        const int32_t area = g->area;
        *g = vqMapGrid{};
        g->area = area;
    }
    hasCover = false;
}

void vqMapLayer::resetCover() {
    animFrame = 0;
    cover.reset();
}

void vqMapLayer::clearCover() {
    // The used cells are packed from the start of the array, so usedCount covers them all.
    if (cover.cells && cover.usedCount > 0)
        std::memset(cover.cells, 0, sizeof(uint16_t) * size_t(cover.usedCount));
}

bool vqMapLayer::read(znStream& stream, int32_t type) {
    resetCover();
    if (!readMapGrid(stream, tiles)) {
        animFrame = 0;
        return false;
    }
    // create gives both grids the same allocation, so the tile size fits the cover too. Matching
    // sizes are what drawTiles and drawCover test before they use it.
    if (cover.cells) {
        cover.usedW = tiles.usedW;
        cover.usedH = tiles.usedH;
        cover.usedCount = tiles.usedCount;
    }
    scrollType = type;
    return true;
}

bool vqMapLayer::loadAttributes(const znCatalog& catalog, const char* name) {
    znStream* stream = nullptr;
    // The chain stops at the first failure, so the stream is dereferenced only after a successful
    // open. A layer created without cover has no attribute cells and fails here.
    bool ok = attributes.cells && name && name[0] && catalog.open(stream, "img", name, "znattr");
    ok = ok && readMapGrid(*stream, attributes);
    deleteStream(stream);
    if (!ok) {
        attributes.reset();
        cover.reset();
    }
    return ok;
}

void vqMapLayer::getPixelSize(int32_t& w, int32_t& h) const {
    if (tiles.usedW <= 0 || tiles.usedH <= 0) {
        w = h = 0;
        return;
    }
    w = tiles.usedW * int32_t(tileW);
    h = tiles.usedH * int32_t(tileH);
}

void vqMapLayer::applyParallax(float& x, float& y) const {
    float fx = 1, fy = 1;
    scrollParallax(scrollType, fx, fy);
    x *= fx;
    y *= fy;
}

bool vqMapLayer::tileAttribute(uint16_t tile, uint16_t& out) const {
    out = 0;
    // Tile 0x0204 is column 4, row 2 of the table. The table read may be smaller than its
    // allocation, so the used size decides what is inside.
    const int32_t c = tile & 0xff, r = tile >> 8;
    if (!attributes.inside(c, r)) return false;
    out = attributes.at(c, r);
    return true;
}

uint16_t vqMapLayer::attributeAt(int32_t column, int32_t row, uint8_t mask) const {
    if (tiles.empty()) return 0;
    const uint16_t tile = tiles.at(clampIndex(column, tiles.usedW), clampIndex(row, tiles.usedH));
    uint16_t a = 0;
    if (!tileAttribute(tile, a)) {
        errorSet("atti");
        return 0;
    }
    return maskAttribute(a, mask);
}

bool vqMapLayer::tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const {
    value = 0;
    if (tiles.empty()) return false;
    if (clamp) {
        column = clampIndex(column, tiles.usedW);
        row = clampIndex(row, tiles.usedH);
    } else if (!tiles.inside(column, row)) {
        return false;
    }
    value = tiles.at(column, row);
    return true;
}

void vqMapLayer::setTile(int32_t column, int32_t row, uint16_t value) {
    if (!tiles.empty() && tiles.inside(column, row)) tiles.at(column, row) = value;
}

void vqMapLayer::decrementTile(int32_t column, int32_t row) {
    if (!tiles.empty() && tiles.inside(column, row)) --tiles.at(column, row);
}

bool vqMapLayer::findAttribute(uint16_t value, uint16_t& tile) const {
    const int32_t n = attributes.usedCount;
    for (int32_t i = 0; i < n; ++i) {
        if (attributes.cells[i] == value) {
            // Turns the packed index back into a tile word: in a table 32 wide, entry 68 is row 2,
            // column 4, giving 0x0204. On a miss the output is left as it was.
            tile = uint16_t((i / attributes.usedW) * 256 + i % attributes.usedW);
            return true;
        }
    }
    errorSet("invatt:0x%X", value);
    return false;
}

// Unlike findAttribute this records no error on a miss, so a table without dots simply counts as
// 0.
bool vqMapLayer::dotTile(uint16_t& tile) const {
    for (int32_t i = 0; i < attributes.usedCount; ++i) {
        if (attributes.cells[i] == attributeDot) {
            tile = uint16_t((i / attributes.usedW) * 256 + i % attributes.usedW);
            return true;
        }
    }
    return false;
}

int32_t vqMapLayer::countDots() const {
    uint16_t dot = 0;
    if (!dotTile(dot)) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < tiles.usedCount; ++i) n += tiles.cells[i] == dot;
    return n;
}

int32_t vqMapLayer::clearDots() {
    uint16_t dot = 0;
    if (!dotTile(dot)) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < tiles.usedCount; ++i) {
        if (tiles.cells[i] == dot) {
            // Tile 9 becomes 8, which no longer matches, so a later count does not include it.
            --tiles.cells[i];
            ++n;
        }
    }
    return n;
}

// The start cell must lie inside; only the right and bottom edges are clipped. From 0x0310, the
// cell one right and one down gets 0x0411, one column and one row on in the sheet.
void vqMapLayer::fillTiles(int32_t column, int32_t row, uint16_t first, int32_t w, int32_t h) {
    if (tiles.empty() || !tiles.inside(column, row)) return;
    for (int32_t j = 0; j < h && row + j < tiles.usedH; ++j)
        for (int32_t i = 0; i < w && column + i < tiles.usedW; ++i)
            tiles.at(column + i, row + j) = uint16_t(first + i + 256 * j);
}

// Paints a band whose level rises by 1 per column in the direction of spread. With 3 visible
// columns, a point in column 5 and direction 0, columns 2, 3 and 4 get levels 1, 2 and 3.
void vqMapLayer::dissolveCover(float x, float y, int32_t direction, uint16_t seed) {
    const int32_t iw = int32_t(tileW), ih = int32_t(tileH);
    if (!cover.cells || cover.usedW <= 0 || cover.usedH <= 0 || iw <= 0 || ih <= 0) return;
    const int32_t column = int32_t(x) / iw, row = int32_t(y) / ih;
    const int32_t firstRow = row - visibleRows / 2;
    znRand16 gen;
    gen.a = seed & 0xff;
    gen.b = seed >> 8;
    const int32_t start = direction == 1 ? column + 3 : column - 3;
    const int32_t stride = direction == 1 ? -1 : 1;
    for (int32_t k = 0; k < visibleColumns; ++k) {
        const int32_t c = start + stride * k, level = k + 1;
        // The level follows k, so clipped columns still count towards it, but cells off the map
        // take no number from the generator.
        if (c < 0 || c >= cover.usedW) continue;
        for (int32_t j = 0; j < visibleRows; ++j) {
            const int32_t r = firstRow + j;
            if (r < 0 || r >= cover.usedH) continue;
            int32_t value = level;
            // A cell turns full at once when its draw is below the level, so later columns fill
            // more densely. From level 6 on the cell is full anyway and no number is drawn.
            if (level < 6 && gen.next(6) < level) value = 6;
            // Cover only rises here, so overlapping bands keep the higher value: a 5 stays where
            // the new value is 3.
            if (cover.at(c, r) < value) cover.at(c, r) = uint16_t(value);
        }
    }
}

// resetCover zeroes the frame but not the counter, so the first toggle after a read can come in
// fewer than 30 calls.
void vqMapLayer::animate() {
    if (++animCounter >= 30) {
        animCounter = 0;
        animFrame ^= 1;
    }
}

// Calls cell with the wrapped grid position and the pixel position of each visible cell, row by
// row. A scroll between -1 and 0 truncates to 0, while anything lower is refused before parallax
// is applied.
template <class Cell>
void vqMapLayer::walk(const vqMapGrid& grid, float scrollX, float scrollY, Cell&& cell) const {
    if (scrollX < -1 || scrollY < -1) {
        errorSet("tomm");
        return;
    }
    const int32_t iw = int32_t(tileW), ih = int32_t(tileH);
    if (grid.empty() || iw <= 0 || ih <= 0) return;
    float x = scrollX, y = scrollY;
    applyParallax(x, y);
    const int32_t ix = int32_t(x), iy = int32_t(y);
    // With tiles of 16, a scroll of 21 starts at column 1 with left = -5. In a grid 10 wide, a
    // scroll of 160 wraps back to column 0.
    const int32_t firstColumn = ix / iw % grid.usedW, firstRow = iy / ih % grid.usedH;
    const float left = float(-(ix % iw)), top = float(-(iy % ih));
    for (int32_t j = 0; j < visibleRows; ++j) {
        const int32_t r = wrapped(firstRow, j, grid.usedH);
        for (int32_t i = 0; i < visibleColumns; ++i)
            cell(wrapped(firstColumn, i, grid.usedW), r, left + float(i * iw), top + float(j * ih));
    }
}

void vqMapLayer::drawTiles(vqDraw& context, float scrollX, float scrollY) const {
    // The cover is looked up with tile coordinates, so it counts only when both sizes agree;
    // otherwise the tiles are drawn as uncovered.
    const bool covered = cover.cells && cover.usedW == tiles.usedW && cover.usedH == tiles.usedH;
    walk(tiles, scrollX, scrollY, [&](int32_t c, int32_t r, float px, float py) {
        const uint16_t v = tiles.at(c, r);
        if (v <= 1 || (covered && cover.at(c, r) >= 6)) return;
        int32_t row = v >> 8;
        if (row == animatedTileRow) row += animFrame;
        context.putCell(px, py, tiles.area, v & 0xff, row);
    });
}

// The images sit in column 31 of the area: levels 1 to 5 use rows 17 to 21, so level 3 shows row
// 19, and full cover uses row 22.
void vqMapLayer::drawCover(vqDraw& context, float scrollX, float scrollY) const {
    if (!cover.cells || cover.usedW != tiles.usedW || cover.usedH != tiles.usedH) return;
    walk(cover, scrollX, scrollY, [&](int32_t c, int32_t r, float px, float py) {
        const uint16_t v = cover.at(c, r);
        if (v >= 6)
            context.putCell(px, py, cover.area, 31, 22);
        else if (v >= 1)
            context.putCell(px, py, cover.area, 31, 16 + v);
    });
}

// Walks the tiles, not the table, and uses the attribute itself as an image cell: 770 is 0x0302,
// so column 2, row 3. Tiles with attribute 0 or outside the table are skipped without recording an
// error.
void vqMapLayer::drawAttributes(vqDraw& context, float scrollX, float scrollY) const {
    walk(tiles, scrollX, scrollY, [&](int32_t c, int32_t r, float px, float py) {
        uint16_t a = 0;
        if (tileAttribute(tiles.at(c, r), a) && a) context.putCell(px, py, attributes.area, a & 0xff, a >> 8);
    });
}
