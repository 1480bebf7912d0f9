#pragma once
// Where the player left the field for the world map and which room to come back to.
//
// Stored form in a profile record (23 bytes): u8 in-field flag  u8 goal param  u8 side
// ('L', 'R', 'U', 'D' or 0)  i32 carried artifact id  16 bytes room name, NUL-padded. A name read
// back that fills all 16 bytes is cut at its last byte.

#include <cstdint>

class vqRecordIo;

struct vqWorldLink {
    static constexpr int32_t roomBytes = 16;
    static constexpr int32_t storedBytes = 3 + 4 + roomBytes;

    void clear() { *this = vqWorldLink(); }

    uint8_t inField = 0; // set while play is in the field
    uint8_t goalParam = 0;
    uint8_t side = 0;
    int32_t artifact = 0; // 0: none
    char room[roomBytes] = {};
};

// The room to come back to: cleared first; null clears it and is true; more than 15 characters
// records "ovman" and leaves it empty.
bool setWorldLinkRoom(vqWorldLink& link, const char* name);
// False when no room is set.
bool getWorldLinkRoom(const vqWorldLink& link, const char*& out);
bool writeWorldLink(const vqWorldLink& link, vqRecordIo& io);
// Reads into `out` without touching anything else; false on a short read.
bool checkWorldLink(vqRecordIo& io, vqWorldLink& out);
// A failed read records "srk-r" and leaves the link cleared.
bool readWorldLink(vqWorldLink& link, vqRecordIo& io);
