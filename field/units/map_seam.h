#pragma once
// Layer 0 as units use it: the collision attribute of a cell under a unit's cell mask, the tile
// words behaviours read and write, and the used size. The field's map layer implements it; the
// text grid of the sandbox stands in for it in tests and tools.

#include <cstdint>

// Attribute bit carried along by collision: the cell holds water.
constexpr uint16_t attributeWater = 0x400;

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

    bool hitClass(int32_t column, int32_t row, uint8_t mask, bool oneWay) const {
        return attributeHitClass(attributeAt(column, row, mask), oneWay);
    }
    bool empty() const { return usedColumns() <= 0 || usedRows() <= 0; }
    // Used columns x integer tile width (0 when empty), likewise for rows.
    float pixelWidth() const;
    float pixelHeight() const;
};
