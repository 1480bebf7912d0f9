/*
 * Decides which tile attributes count as solid and gives the used map area in pixels.
 * maskAttribute turns partly solid attributes into plain solid 1, a value attributeHitClass
 * accepts.
 */
#include "field/units/map_seam.h"

// The mask selects who the tile is solid for: 772 with mask 2 becomes 1, with mask 4 it stays 772.
// The water bit survives either way.
uint16_t maskAttribute(uint16_t attribute, uint8_t mask) {
    if (!mask) return attribute;
    const uint16_t base = attribute & ~attributeWater;
    bool solid = false;
    switch (base) {
    case 1:
        solid = (mask & 7) != 0;
        break;
    case 2:
        solid = (mask & 2) != 0;
        break;
    case 3:
        solid = (mask & 1) != 0;
        break;
    case 771:
        solid = (mask & 5) != 0;
        break;
    case 772:
        solid = (mask & 3) != 0;
        break;
    default:
        break;
    }
    return solid ? static_cast<uint16_t>(1 | (attribute & attributeWater)) : attribute;
}

// Attribute 7 is solid only when the caller asks for oneWay.
bool attributeHitClass(uint16_t attribute, bool oneWay) {
    const uint16_t a = attribute & ~attributeWater;
    if (a == 7) return oneWay;
    return a == 1 || a == 4 || a == 6 || a == 12 || a == 15 || (a >= 256 && a <= 262) ||
           (a >= 268 && a <= 271) || a == 525 || a == 770 || a == 777 || (a >= 780 && a <= 783);
}

// An empty map returns 0 before any tile size is read.
float vqUnitMap::pixelWidth() const {
    if (empty()) return 0;
    return float(usedColumns() * static_cast<int32_t>(tileWidth()));
}

float vqUnitMap::pixelHeight() const {
    if (empty()) return 0;
    return float(usedRows() * static_cast<int32_t>(tileHeight()));
}
