#pragma once
// The map seam's double: an attribute grid written as text, rows of decimal values separated by
// blanks. Each cell's tile word is its attribute; a decremented cell reads 0 (the broken or
// collected form of its tile). An empty grid reads 0 everywhere.

#include "field/units/map_seam.h"

#include <string>
#include <vector>

class vqTextGridMap : public vqUnitMap {
public:
    // False, with the grid emptied, for a value that is not a number below 65536 or rows of
    // different lengths; `badRow` then holds the 1-based row.
    bool parse(const std::string& text, int32_t* badRow = nullptr);
    void resize(int32_t columns, int32_t rows);
    void set(int32_t column, int32_t row, uint16_t attribute);
    uint16_t rawAttribute(int32_t column, int32_t row) const;
    uint16_t rawTile(int32_t column, int32_t row) const;

    int32_t usedColumns() const override { return columns_; }
    int32_t usedRows() const override { return rows_; }
    float tileWidth() const override { return tileW; }
    float tileHeight() const override { return tileH; }
    uint16_t attributeAt(int32_t column, int32_t row, uint8_t mask) const override;
    bool tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const override;
    void setTile(int32_t column, int32_t row, uint16_t value) override;
    void decrementTile(int32_t column, int32_t row) override;

    float tileW = 16, tileH = 16;
    int32_t decrements = 0; // every decrementTile inside the map

private:
    bool inside(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }
    int32_t clampedIndex(int32_t column, int32_t row) const;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<uint16_t> attributes_, tiles_;
};
