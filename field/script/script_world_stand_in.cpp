#include "field/script/script_world_stand_in.h"

#include "engine/data/error.h"
#include "field/play/world_stand_in.h"

#include <cstring>

namespace {

bool same(const char* a, const char* b) {
    return a && std::strcmp(a, b) == 0;
}

bool isSide(const char* name) {
    return same(name, "l") || same(name, "r") || same(name, "u") || same(name, "d");
}

} // namespace

bool vqScriptWorldStandIn::findRoom(const char* name, bool open) {
    vqRoom* room = same(name, "-") ? currentWorldRoom() : findWorldRoom(name);
    if (!room) return false;
    if (open) room->flags |= 1;
    return true;
}

bool vqScriptWorldStandIn::setRoomPhase(const char* room, const char* phase) {
    // Only the first phase exists.
    vqRoom* found = findWorldRoom(room);
    // "-", "0" and "" all mean the one phase; a null phase matches none of them and fails.
    if (!found || !(same(phase, "-") || same(phase, "0") || same(phase, ""))) {
        errorSet("phs[%s %s]", room ? room : "", phase ? phase : "");
        return false;
    }
    found->phaseIndex = 0;
    return true;
}

const char* vqScriptWorldStandIn::neighbourRoomName(char) {
    return nullptr;
}

bool vqScriptWorldStandIn::selectRoomByName(const char* name, const char*& outName) {
    vqRoom* room = nullptr;
    // Side letters are refused before the lookup, so "l" ends in "rm:l".
    if (isSide(name)) {
        errorSet("rm:%s", name);
        return false;
    }
    // The :: reaches the free function, which this member's name hides.
    if (!::selectRoomByName(name, room)) return false;
    outName = room->name;
    return true;
}

bool vqScriptWorldStandIn::setLinkRoom(const char* name, uint8_t side) {
    // Clearing first leaves the room empty after a refusal and supplies the zero that ends a
    // copied name.
    std::memset(gWorldLink.room, 0, sizeof gWorldLink.room);
    if (name && std::strlen(name) >= sizeof gWorldLink.room) {
        errorSet("ovman");
        return false;
    }
    if (name) std::memcpy(gWorldLink.room, name, std::strlen(name));
    gWorldLink.side = side;
    return true;
}

void vqScriptWorldStandIn::setLinkGoalParam(uint8_t value) {
    gWorldLink.goalParam = value;
}
