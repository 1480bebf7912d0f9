/*
 * Passes the room rows on to a vqWorld and writes the vqWorldLink beside it. Lookups, phases and
 * neighbours are the world's answers; the link's fields are set here.
 */
#include "field/script/script_world.h"

#include "field/world/world.h"
#include "field/world/world_link.h"

#include <cstring>

bool vqScriptWorldBinding::findRoom(const char* name, bool open) {
    // A null name skips the "-" test and goes to the world's lookup.
    vqRoom* room = name && std::strcmp(name, "-") == 0 ? world_.currentRoom() : world_.findRoom(name);
    if (!room) return false;
    return !open || world_.openWorldRoom(room);
}

bool vqScriptWorldBinding::setRoomPhase(const char* room, const char* phase) {
    return world_.setRoomPhase(room, phase);
}

const char* vqScriptWorldBinding::neighbourRoomName(char side) {
    return world_.neighbourRoomName(side);
}

bool vqScriptWorldBinding::selectRoomByName(const char* name, const char*& outName) {
    vqRoom* room = nullptr;
    if (!world_.selectRoomByName(name, &room) || !room) return false;
    outName = room->name.c_str();
    return true;
}

bool vqScriptWorldBinding::setLinkRoom(const char* name, uint8_t side) {
    // A refused name leaves the link's old side in place.
    if (!setWorldLinkRoom(link_, name)) return false;
    link_.side = side;
    return true;
}

void vqScriptWorldBinding::setLinkGoalParam(uint8_t value) {
    link_.goalParam = value;
}
