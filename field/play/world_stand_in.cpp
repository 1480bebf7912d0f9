/*
 * Hands out room records from a fixed table that fills on demand: a lookup scans the records made
 * so far and, on a miss, asks the catalog for a room file before it takes the next entry.
 * Selecting a room uses the same lookup and remembers the result as current. The catalog must be
 * set before new rooms can be found, and a reset keeps it.
 */
#include "field/play/world_stand_in.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"

#include <cstring>

vqWorldLink gWorldLink;

namespace {

constexpr int32_t roomCapacity = 64;

struct {
    const znCatalog* catalog = nullptr;
    vqRoom rooms[roomCapacity];
    int32_t count = 0;
    vqRoom* current = nullptr;
    bool logged = false;
} world;

} // namespace

void worldStandInSetCatalog(const znCatalog* catalog) {
    world.catalog = catalog;
}

void resetWorld() {
    for (vqRoom& r : world.rooms) r = vqRoom{};
    world.count = 0;
    world.current = nullptr;
}

vqRoom* findWorldRoom(const char* name) {
    // Keeps the strcpy below inside the 32-byte name: 31 characters fit with their terminator, 32
    // are refused.
    if (!name || !name[0] || std::strlen(name) >= sizeof vqRoom{}.name) return nullptr;
    for (int32_t i = 0; i < world.count; ++i)
        if (std::strcmp(world.rooms[i].name, name) == 0) return &world.rooms[i];
    if (!world.catalog || !world.catalog->exists("field", name, "znpack") || world.count >= roomCapacity)
        return nullptr;
    if (!world.logged) {
        world.logged = true;
        logPrintf("world: stand-in rooms");
    }
    vqRoom& room = world.rooms[world.count++];
    room = vqRoom{};
    std::strcpy(room.name, name);
    return &room;
}

bool selectRoomByName(const char* name, vqRoom*& out) {
    out = findWorldRoom(name);
    if (!out) {
        errorSet("rm:%s", name ? name : "");
        return false;
    }
    world.current = out;
    return true;
}

vqRoom* currentWorldRoom() {
    return world.current;
}

const char* roomPhaseName(const vqRoom&) {
    return "-";
}

bool roomBitSet(const vqRoom& room, int32_t bit) {
    if (bit == 1) return true;
    if (bit < 2 || bit > 31) return false;
    return (room.bits >> bit) & 1;
}

bool setRoomBit(vqRoom& room, int32_t bit, bool on) {
    // These two bits have fixed values, so a write to them succeeds without changing anything.
    if (bit == 0 || bit == 1) return true;
    if (bit < 2 || bit > 31) return false;
    if (on)
        room.bits |= 1u << bit;
    else
        room.bits &= ~(1u << bit);
    return true;
}
