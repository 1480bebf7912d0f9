#pragma once
// The map seam's double: an attribute grid written as text, rows of decimal values separated by
// blanks. Each cell's tile word is its attribute; a decremented cell reads 0 (the broken or
// collected form of its tile). An empty grid reads 0 everywhere.
//
// With an attribute table set (32 x 16 entries, as an image's) the grid holds tile words instead,
// and a tile word names the table entry (low byte the column, high byte the row) that gives its
// attribute, as a room's layer does: a decremented cell reads the entry to its left.

#include "field/units/map_seam.h"

#include <string>
#include <vector>

constexpr int32_t gridTableColumns = 32;
constexpr int32_t gridTableRows = 16;

class vqTextGridMap : public vqUnitMap {
public:
    // False, with the grid emptied, for a value that is not a number below 65536 or rows of
    // different lengths; `badRow` then holds the 1-based row.
    bool parse(const std::string& text, int32_t* badRow = nullptr);
    void resize(int32_t columns, int32_t rows);
    void set(int32_t column, int32_t row, uint16_t attribute);
    uint16_t rawAttribute(int32_t column, int32_t row) const;
    uint16_t rawTile(int32_t column, int32_t row) const;
    // Table mode: every entry 0 until set. An entry outside the table is ignored.
    void useTable();
    void setTableEntry(uint16_t tile, uint16_t attribute);
    bool hasTable() const { return !table_.empty(); }

    int32_t usedColumns() const override { return columns_; }
    int32_t usedRows() const override { return rows_; }
    float tileWidth() const override { return tileW; }
    float tileHeight() const override { return tileH; }
    // In table mode a tile outside the table records "atti" and reads 0.
    uint16_t attributeAt(int32_t column, int32_t row, uint8_t mask) const override;
    bool tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const override;
    void setTile(int32_t column, int32_t row, uint16_t value) override;
    void decrementTile(int32_t column, int32_t row) override;
    // Without a table every attribute is its own tile word.
    bool findAttribute(uint16_t value, uint16_t& tile) const override;
    int32_t countDots() const override;
    void fillTiles(int32_t column, int32_t row, uint16_t first, int32_t w, int32_t h) override;
    // The grid has no cover: the call is counted.
    void dissolveCover(float x, float y, int32_t direction, uint16_t seed) override;

    float tileW = 16, tileH = 16;
    int32_t decrements = 0;     // every decrementTile inside the map
    int32_t coverDissolves = 0; // every dissolveCover

private:
    bool inside(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }
    int32_t clampedIndex(int32_t column, int32_t row) const;
    // The table entry of a tile word; false outside the table.
    bool tableAttribute(uint16_t tile, uint16_t& out) const;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<uint16_t> attributes_, tiles_;
    std::vector<uint16_t> table_; // gridTableColumns x gridTableRows, or empty
};
