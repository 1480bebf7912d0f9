#pragma once
// Stand-in for the world until the world-and-profiles issue lands. Any name that has a room file
// ("field"/<name>.znpack in the catalog) gets a room record the first time it is asked for: one
// cell at (0, 0), no phases, no neighbours, its bits and visited cell kept in memory. The world
// link is kept as the field scene and events set it. The functions are the world's own, so the
// real world replaces this header and its file without changes in the callers.

#include <cstdint>

class znCatalog;

struct vqRoom {
    char name[32] = {};
    int32_t x = 0, y = 0, w = 1, h = 1;
    uint16_t flags = 0; // 1 visited/open, 2 expanded, 8 artifact taken
    uint32_t bits = 0;  // room bits 2..31
    uint8_t phaseIndex = 0;
    uint8_t visited[1] = {};
};

struct vqWorldLink {
    uint8_t inField = 0;
    uint8_t goalParam = 0;
    uint8_t side = 0;
    int32_t artifact = 0;
    char room[16] = {};
};

// The catalog the room files are looked up in (the game's, set at game init); null finds none.
void worldStandInSetCatalog(const znCatalog* catalog);
// Forgets every room record and the current room.
void resetWorld();

// The room of that name; null when the name is empty or has no room file.
vqRoom* findWorldRoom(const char* name);
// Makes the room current; "rm:%s" when there is none.
bool selectRoomByName(const char* name, vqRoom*& out);
vqRoom* currentWorldRoom();
// "-" for phase 0 (the stand-in has no phase names).
const char* roomPhaseName(const vqRoom& room);
// Bits 0 and 1 read off and on; 2..31 the room's bits; others off.
bool roomBitSet(const vqRoom& room, int32_t bit);
bool setRoomBit(vqRoom& room, int32_t bit, bool on);

extern vqWorldLink gWorldLink;
