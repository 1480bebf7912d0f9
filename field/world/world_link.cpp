/*
 * Keeps the link's room name and moves the link to and from its record one field at a time.
 * writeWorldLink and checkWorldLink must go through the fields in the same order, since nothing in
 * the record marks them.
 */
#include "field/world/world_link.h"

#include "engine/data/error.h"
#include "game/save/record_io.h"

#include <cstring>

bool setWorldLinkRoom(vqWorldLink& link, const char* name) {
    std::memset(link.room, 0, sizeof link.room);
    if (!name) return true;
    const size_t length = std::strlen(name);
    // One byte stays free for the NUL: 15 characters fit, 16 do not.
    if (length >= sizeof link.room) {
        errorSet("ovman");
        return false;
    }
    std::memcpy(link.room, name, length);
    return true;
}

bool getWorldLinkRoom(const vqWorldLink& link, const char*& out) {
    out = link.room;
    return link.room[0] != '\0';
}

bool writeWorldLink(const vqWorldLink& link, vqRecordIo& io) {
    return recordWriteU8(io, link.inField) && recordWriteU8(io, link.goalParam) &&
           recordWriteU8(io, link.side) && recordWriteI32(io, link.artifact) &&
           io.write(link.room, 1, vqWorldLink::roomBytes);
}

bool checkWorldLink(vqRecordIo& io, vqWorldLink& out) {
    // Filled apart from `out`, so a read that fails halfway leaves `out` as it was.
    vqWorldLink read;
    if (!recordReadU8(io, read.inField) || !recordReadU8(io, read.goalParam) ||
        !recordReadU8(io, read.side) || !recordReadI32(io, read.artifact) ||
        !io.read(read.room, 1, vqWorldLink::roomBytes))
        return false;
    read.room[vqWorldLink::roomBytes - 1] = '\0';
    out = read;
    return true;
}

bool readWorldLink(vqWorldLink& link, vqRecordIo& io) {
    link.clear();
    if (checkWorldLink(io, link)) return true;
    errorSet("srk-r");
    return false;
}
