/*
 * Stores a map as two row-major arrays of the same size, one of attributes and one of tile words,
 * and answers the units' map queries from them. Without a table attributeAt reads the attribute
 * array; once useTable has been called it looks up the tile word in the table instead. parse or
 * resize gives the grid its size and discards the old cells, while the table and the counters
 * survive both. useTable has to come before setTableEntry, which otherwise does nothing.
 */
#include "field/units/sandbox/grid_map.h"

#include "engine/data/error.h"

#include <algorithm>
#include <sstream>

// Rows are collected first and the grid is written only when all of them are good, so a failure
// never leaves half a map. Blank lines are skipped but still counted: "1 1", a blank line and "1"
// report row 3. Text without any cell succeeds and gives an empty grid. On success badRow is left
// untouched.
bool vqTextGridMap::parse(const std::string& text, int32_t* badRow) {
    std::vector<std::vector<uint16_t>> rows;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    auto fail = [&](int32_t row) {
        resize(0, 0);
        if (badRow) *badRow = row;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream cells(line);
        std::vector<uint16_t> row;
        std::string cell;
        while (cells >> cell) {
            // Checking length and digits first keeps std::stoul from throwing and keeps signs out.
            // Five digits can still exceed 16 bits, as 70000 does, so the value is tested again
            // below. Leading zeros count towards the length, so 000007 is refused.
            if (cell.size() > 5 || cell.find_first_not_of("0123456789") != std::string::npos)
                return fail(number);
            const unsigned long v = std::stoul(cell);
            if (v > 65535) return fail(number);
            row.push_back(static_cast<uint16_t>(v));
        }
        if (row.empty()) continue;
        if (!rows.empty() && row.size() != rows[0].size()) return fail(number);
        rows.push_back(std::move(row));
    }
    resize(rows.empty() ? 0 : int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c) set(c, r, rows[r][c]);
    return true;
}

void vqTextGridMap::resize(int32_t columns, int32_t rows) {
    // If either size is not positive both become 0, which keeps columns_ * rows_ equal to the
    // length of the arrays.
    if (columns <= 0 || rows <= 0) columns = rows = 0;
    columns_ = columns;
    rows_ = rows;
    attributes_.assign(size_t(columns) * size_t(rows), 0);
    tiles_.assign(size_t(columns) * size_t(rows), 0);
}

void vqTextGridMap::set(int32_t column, int32_t row, uint16_t attribute) {
    if (!inside(column, row)) return;
    attributes_[size_t(row) * columns_ + column] = attribute;
    tiles_[size_t(row) * columns_ + column] = attribute;
}

// Reads the stored attribute without mask, clamping or table, so after setTile in table mode it
// still gives the older value.
uint16_t vqTextGridMap::rawAttribute(int32_t column, int32_t row) const {
    return inside(column, row) ? attributes_[size_t(row) * columns_ + column] : 0;
}

uint16_t vqTextGridMap::rawTile(int32_t column, int32_t row) const {
    return inside(column, row) ? tiles_[size_t(row) * columns_ + column] : 0;
}

// Maps a cell outside the grid to the nearest edge cell: in a 3 x 3 grid (5, -2) becomes (2, 0),
// index 2. The grid must not be empty, as the result would then be -1; callers test for that
// first.
int32_t vqTextGridMap::clampedIndex(int32_t column, int32_t row) const {
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    if (column >= columns_) column = columns_ - 1;
    if (row >= rows_) row = rows_ - 1;
    return row * columns_ + column;
}

// A non-empty table is what hasTable looks for, so this call switches the mode. Calling it again
// sets all entries back to 0.
void vqTextGridMap::useTable() {
    table_.assign(size_t(gridTableColumns * gridTableRows), 0);
}

// Tile 0x0203 is column 3, row 2, and so entry 2 * 32 + 3 = 67.
void vqTextGridMap::setTableEntry(uint16_t tile, uint16_t attribute) {
    const int32_t c = tile & 0xff, r = tile >> 8;
    if (hasTable() && c < gridTableColumns && r < gridTableRows)
        table_[size_t(r * gridTableColumns + c)] = attribute;
}

// Doesn't check that a table exists, so callers must ask hasTable first. A word such as 0x0020
// names column 32, just past the last one, and gives false with out at 0.
bool vqTextGridMap::tableAttribute(uint16_t tile, uint16_t& out) const {
    out = 0;
    const int32_t c = tile & 0xff, r = tile >> 8;
    if (c >= gridTableColumns || r >= gridTableRows) return false;
    out = table_[size_t(r * gridTableColumns + c)];
    return true;
}

uint16_t vqTextGridMap::attributeAt(int32_t column, int32_t row, uint8_t mask) const {
    if (empty()) return 0;
    const size_t i = size_t(clampedIndex(column, row));
    if (!hasTable()) return maskAttribute(attributes_[i], mask);
    uint16_t a = 0;
    if (!tableAttribute(tiles_[i], a)) {
        errorSet("atti");
        return 0;
    }
    return maskAttribute(a, mask);
}

bool vqTextGridMap::tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const {
    value = 0;
    if (empty()) return false;
    if (!clamp && !inside(column, row)) return false;
    value = tiles_[size_t(clampedIndex(column, row))];
    return true;
}

// With a table only the tile word changes, since the attribute follows from it. Without one both
// arrays must change together.
void vqTextGridMap::setTile(int32_t column, int32_t row, uint16_t value) {
    if (!hasTable()) return set(column, row, value);
    if (inside(column, row)) tiles_[size_t(row) * columns_ + column] = value;
}

void vqTextGridMap::decrementTile(int32_t column, int32_t row) {
    if (!inside(column, row)) return;
    const size_t i = size_t(row) * columns_ + column;
    // Without a table a cell of 4 is left with tile word 3 but attribute 0, so it no longer
    // collides as its old attribute did.
    tiles_[i] = static_cast<uint16_t>(tiles_[i] - 1);
    attributes_[i] = 0;
    ++decrements;
}

bool vqTextGridMap::findAttribute(uint16_t value, uint16_t& tile) const {
    if (!hasTable()) {
        tile = value;
        return true;
    }
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i] == value) {
            // Turns the entry index back into a tile word, the reverse of setTableEntry: 67 gives
            // 2 * 256 + 3 = 0x0203. The lowest matching entry wins.
            tile = uint16_t((i / gridTableColumns) * 256 + i % gridTableColumns);
            return true;
        }
    }
    errorSet("invatt:0x%X", value);
    return false;
}

int32_t vqTextGridMap::countDots() const {
    uint16_t dot = attributeDot;
    if (hasTable()) {
        // Searches the table directly because findAttribute would record an error, while a table
        // without dots is simply a count of 0.
        const size_t i = size_t(std::find(table_.begin(), table_.end(), attributeDot) - table_.begin());
        if (i == table_.size()) return 0;
        dot = uint16_t((i / gridTableColumns) * 256 + i % gridTableColumns);
    }
    return int32_t(std::count(tiles_.begin(), tiles_.end(), dot));
}

// The start cell must lie inside the grid; the rectangle is then cut off at the right and bottom
// edges. Going down a row adds 1 to the high byte: with first 0x0102 the cell one right and one
// down gets 0x0203.
void vqTextGridMap::fillTiles(int32_t column, int32_t row, uint16_t first, int32_t w, int32_t h) {
    if (empty() || !inside(column, row)) return;
    for (int32_t j = 0; j < h && row + j < rows_; ++j)
        for (int32_t i = 0; i < w && column + i < columns_; ++i)
            setTile(column + i, row + j, uint16_t(first + i + 256 * j));
}

void vqTextGridMap::dissolveCover(float, float, int32_t, uint16_t) {
    ++coverDissolves;
}
