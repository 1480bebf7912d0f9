#pragma once
// Fixed pools of units, the handles that own each slot's sprite parts, the spawn queue through
// which every unit is made, and the per-frame sprite list. Everything is made once when the field
// loads; nothing allocates during a step.

#include <cstdint>

#include "field/units/unit.h"

class vqSpriteSortList;

// A queued unit, and the in-memory form of a room placement.
struct vqSpawnRequest {
    int32_t kind;
    float x, y;
    int32_t direction;
    uint16_t typeId;
    uint8_t param; // particles: a byte angle
    uint8_t phase; // room placements only
    vqFieldUnit* parent;
    char name[unitNameSize];
    int16_t flagId;
    uint8_t placeFlags;
};

class vqSpawnQueue {
public:
    ~vqSpawnQueue() { release(); }
    vqSpawnQueue() = default;
    vqSpawnQueue(const vqSpawnQueue&) = delete;
    vqSpawnQueue& operator=(const vqSpawnQueue&) = delete;

    void clear() { count = 0; } // empties the queue, keeping the buffer
    bool alloc(int32_t n);
    void release();
    // Every push refuses with "requ-ov" when the queue is full.
    bool pushCopy(const vqSpawnRequest& request);
    bool pushNpc(float x, float y, int32_t typeId);
    bool pushParticle(float x, float y, int32_t typeId);
    bool pushBullet(float x, float y, int32_t typeId);
    bool pushDrm(float x, float y, int32_t typeId);
    bool pushSparkle(float x, float y, uint8_t param);
    // Takes the last request out; false when empty.
    bool popLast(vqSpawnRequest& out);

    int32_t capacity = 0;
    vqSpawnRequest* requests = nullptr;
    int32_t count = 0;
    int32_t spare = 0;

private:
    bool push(int32_t kind, float x, float y, int32_t typeId, uint8_t param);
};

class vqFieldUnitHandle {
public:
    ~vqFieldUnitHandle() { release(); }
    vqFieldUnitHandle() = default;
    vqFieldUnitHandle(const vqFieldUnitHandle&) = delete;
    vqFieldUnitHandle& operator=(const vqFieldUnitHandle&) = delete;

    // Ties the handle to the unit, marks the unit free and gives it `partCount` zeroed parts.
    bool bind(vqFieldUnit* unit, int32_t partCount);
    void release();
    // One update of the unit: timers, previous position, unitMsgStep, contact roll-over.
    void step(vqFieldContext* context, const vqInput* input);
    // Source rects and world positions of the parts for this frame, and the blink.
    void updatePartRects();
    void pushSprites(vqSpriteSortList& sprites);

    vqFieldUnit* unit = nullptr;
};

// Zeroes the record and its parts except the part array and the capacity; the unit is free.
void unitResetSlot(vqFieldUnit* unit);
// Whole record except the destination's serial and part array, then the parts; "prtn" when the
// part capacities differ.
bool unitCopyFrom(vqFieldUnit* destination, const vqFieldUnit* source);
// The unit is alive, the name non-empty, and the unit's name up to its first "[" equals it.
bool unitNameMatches(const vqFieldUnit* unit, const char* name);
// Damage, blink and chain owner: the unit, or for a part of its parent the first unit up the chain
// that is not a part. The climb stops after 8 steps or at a parent that is not alive (a reused
// slot could close a cycle).
vqFieldUnit* unitChainOwner(vqFieldUnit* unit);
// The player refuses ("rmvMPC"); an npc is forgotten by the event reader and the gauge, gets
// unitMsgRemoved, the drop roll and the enemy count; a bullet releases its live count.
bool unitRemove(vqFieldUnit* unit, vqFieldContext* context);
// The drop roll of a removed npc (its drop bag through the game generator): npc 256 for a value,
// or npc 257 for a hit while the player answers unitMsgDropQuery and no dots are counted; type 53
// drops npc 256 two pixels up for a hit only.
bool unitDropPickup(vqFieldUnit* unit, vqFieldContext* context);

// The debug hit box of a unit, less the camera offset, and its colour.
struct vqHitBox {
    float left, top, right, bottom;
    float red, green, blue, alpha;
};
vqHitBox unitHitBox(const vqFieldUnit* unit, float cameraX, float cameraY, bool useMapBox);

class vqFieldUnitList {
public:
    ~vqFieldUnitList() { release(); }
    vqFieldUnitList() = default;
    vqFieldUnitList(const vqFieldUnitList&) = delete;
    vqFieldUnitList& operator=(const vqFieldUnitList&) = delete;

    bool init(int32_t count, int32_t partsPerUnit);
    void release();

    void step(vqFieldContext* context, const vqInput* input);
    void updatePartRects();
    void pushSprites(vqSpriteSortList& sprites);

    bool findByName(vqFieldUnit*& out, const char* name);
    // The first live gate (kind flag 0x10) whose param is the key.
    bool findGate(vqFieldUnit*& out, int32_t key);
    int32_t retypeByName(vqFieldContext* context, const char* unitName, const char* typeName);
    int32_t freezeEnemies(vqFieldContext* context);
    int32_t removeEnemies(vqFieldContext* context);
    int32_t removeByType(vqFieldContext* context, int32_t typeId);
    bool remove(vqFieldContext* context, vqFieldUnit* unit);
    int32_t shiftByName(float dx, float dy, const char* name);
    int32_t setActByName(vqFieldContext* context, const char* actName, const char* unitName);
    bool setActOfUnit(vqFieldContext* context, const char* actName, vqFieldUnit* unit);
    bool storeUnit(const vqFieldUnit* unit); // this list is the stored list
    int32_t storeNamedUnits(const vqFieldUnitList& source);
    void restoreNamedUnits(vqFieldUnitList& target, int32_t& restored, int32_t& missing) const;
    // Among the first 16 live camera anchors (type 4), the nearest to the unit within 15 view widths.
    bool findNearestAnchor(vqFieldUnit*& out, const vqFieldUnit* unit, float baseWidth);

    // The first free slot from `start`; -1 when every slot from there is in use.
    int32_t freeSlot(int32_t start) const;
    bool owns(const vqFieldUnit* unit) const;
    int32_t liveCount() const;
    // Every unit free (dead, lock threshold 0).
    void freeAll();

    vqFieldUnit* units = nullptr;
    vqFieldUnitHandle* handles = nullptr;
    int32_t capacity = 0;
    int16_t serialCounter = 0;
};

// The serial after `serial`: past 20000 it restarts at 10000.
int16_t nextUnitSerial(int16_t serial);

struct vqSpriteEntry {
    int32_t sheet;
    float x;
    float drawOffsetY;
    float left, top, right, bottom;
    float opacity;
    int32_t inUse;
    float y; // also the sort key
};

class vqSpriteSortList {
public:
    ~vqSpriteSortList() { release(); }
    vqSpriteSortList() = default;
    vqSpriteSortList(const vqSpriteSortList&) = delete;
    vqSpriteSortList& operator=(const vqSpriteSortList&) = delete;

    bool init(int32_t capacity, int32_t sortMode);
    void release();
    void clear() { count = 0; }
    // A full list records "ovspr:%d"; sort mode 1 inserts before the first larger y.
    bool push(int32_t sheet, float x, float y, float drawOffsetY, float left, float top, float right,
              float bottom, float opacity);

    vqSpriteEntry** entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t sortMode = 0;

private:
    vqSpriteEntry* storage_ = nullptr;
};
