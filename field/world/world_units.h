#pragma once
// The small animations of the world map: ten unit slots over the world, each a row of the unit
// table (a behaviour, its sprite rectangle in "fuWorld", whether the sprite follows the direction).
// Units are in map pixels; one that ends clears its flags and sets the done byte (an "expand" unit
// only clears its flags). The world scene owns them and steps them once per update.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqGoodsList;
class vqWorld;
struct vqRoom;

struct vqWorldUnit {
    static constexpr uint8_t alive = 1, visible = 2;

    int32_t row = 0;
    uint8_t flags = 0;
    uint8_t kind = 0;
    int32_t state = 0, counter = 0;
    int32_t frame = 0, frameTimer = 0;
    float x = 0, y = 0, height = 0, speedY = 0;
    float startX = 0, startY = 0, endX = 0, endY = 0;
    int32_t direction = 0; // 0 left, 1 right, 3 up, 4 down; the travel rows' argument otherwise
    int32_t param = 0;
    znRectF sprite;
    bool directional = false;
    vqRoom* from = nullptr;
    vqRoom* to = nullptr;
};

class vqWorldUnits {
public:
    static constexpr int32_t slotCount = 10;
    enum Row : int32_t {
        rowNone = 0,
        rowCurrent,
        rowExpand,
        rowGoal,
        rowInvader,
        rowMyShip,
        rowStoreArti,
        rowCount
    };
    struct RowDef {
        const char* name;
        znRectF sprite; // left, top, width, height as a rectangle from (left, top)
        bool directional;
    };
    static const RowDef rows[rowCount];

    // The goods list a stored artifact goes to (none: dropped); the world is the map's.
    vqWorldUnits(vqWorld& world, vqGoodsList* artifacts) : world_(world), artifacts_(artifacts) {}

    // Every slot free, the done byte 0.
    void clear();
    // Rows 1..6 in the first free slot: zeroed, the row's sprite, alive and visible, at (x, y),
    // then its start. False without a free slot or for another row.
    bool spawn(float x, float y, int32_t row, int32_t param, uint8_t kind, int32_t direction);
    // From the map centre of `from` to that of `to` (the first free slot).
    bool spawnTravel(int32_t row, vqRoom* from, vqRoom* to, uint8_t kind, int32_t direction);
    bool spawnPlayerShip(vqRoom* from, vqRoom* to, uint8_t kind);
    // A "current" unit at the centre of the map cell (column, row).
    bool spawnCellMarker(int32_t column, int32_t row);
    // The current room's neighbour on that side (closed rooms too): the current room expands
    // toward it and an invader travels there. False without one.
    bool invadeNeighbourRoom(char side);
    // A "current" unit and a "storeArti" unit carrying the goods id, on the current room.
    void spawnArtifactUnits(int32_t goodsId);
    // Flag 2 on the current room, and an "expand" unit for each side bit (1 left, 2 up, 4 right,
    // 8 down).
    bool expandCurrentRoom(int32_t sideBits);
    // One update of every alive unit.
    void step();

    bool done = false;
    vqWorldUnit units[slotCount];

private:
    // The first free slot made a fresh unit of the row (alive, visible); none without one.
    vqWorldUnit* take(int32_t row);
    void start(vqWorldUnit& unit);
    void update(vqWorldUnit& unit);
    void end(vqWorldUnit& unit, bool setDone = true);

    vqWorld& world_;
    vqGoodsList* artifacts_;
};
