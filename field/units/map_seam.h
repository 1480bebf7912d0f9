#pragma once
// A map layer as units use it: the collision attribute of a cell under a unit's cell mask, the
// tile words behaviours read and write, the used size, the tile of an attribute, the dots and the
// cover. The field's map layer implements it; the text grid of the sandbox stands in for it in
// tests and tools.

#include <cstdint>

// Attribute bit carried along by collision: the cell holds water.
constexpr uint16_t attributeWater = 0x400;
constexpr uint16_t attributeDot = 775;
constexpr uint16_t attributeLadder = 769;
constexpr uint16_t attributeLadderTop = 770;

// The special walls 2, 3, 771 and 772 read as plain solid (1, or 1025 with the water bit) for the
// unit classes they stop: 1 when mask & 7, 2 when mask & 2, 3 when mask & 1, 771 when mask & 5,
// 772 when mask & 3. Mask 0 and every other attribute give the attribute unchanged.
uint16_t maskAttribute(uint16_t attribute, uint8_t mask);

// Solid for walking checks (the water bit ignored): 1, 4, 6, 12, 15, 256..262, 268..271, 525,
// 770, 777, 780..783; attribute 7 gives `oneWay`.
bool attributeHitClass(uint16_t attribute, bool oneWay);

class vqUnitMap {
public:
    virtual ~vqUnitMap() = default;

    virtual int32_t usedColumns() const = 0; // 0 when the layer is empty
    virtual int32_t usedRows() const = 0;
    virtual float tileWidth() const = 0;
    virtual float tileHeight() const = 0;

    // The cell's attribute under the mask (maskAttribute); coordinates are clamped into the used
    // size, negative ones to 0; an empty layer reads 0.
    virtual uint16_t attributeAt(int32_t column, int32_t row, uint8_t mask) const = 0;
    // With clamp the coordinates are clamped into the used size; without, outside gives false.
    // An empty layer gives false and 0.
    virtual bool tileAt(int32_t column, int32_t row, bool clamp, uint16_t& value) const = 0;
    // One cell's tile word; outside the used size nothing.
    virtual void setTile(int32_t column, int32_t row, uint16_t value) = 0;
    // One cell's tile word minus 1 (the tile one column to its left); outside nothing.
    virtual void decrementTile(int32_t column, int32_t row) = 0;
    // The first tile whose attribute is `value`, as a tile word; none: "invatt:0x%X" and false.
    virtual bool findAttribute(uint16_t value, uint16_t& tile) const = 0;
    // Cells holding exactly the tile of the first dot (attributeDot); 0 without one.
    virtual int32_t countDots() const = 0;
    // A w x h block of the tile sheet (first + i + 256 j) from (column, row), clipped to the used
    // size; a start outside writes nothing.
    virtual void fillTiles(int32_t column, int32_t row, uint16_t first, int32_t w, int32_t h) = 0;
    // Raises cover levels in a dithered band beside the point; direction 1 spreads to the left.
    // A layer without cover does nothing.
    virtual void dissolveCover(float x, float y, int32_t direction, uint16_t seed) = 0;

    bool hitClass(int32_t column, int32_t row, uint8_t mask, bool oneWay) const {
        return attributeHitClass(attributeAt(column, row, mask), oneWay);
    }
    bool empty() const { return usedColumns() <= 0 || usedRows() <= 0; }
    // Used columns x integer tile width (0 when empty), likewise for rows.
    float pixelWidth() const;
    float pixelHeight() const;
};
