/*
 * Makes the game's world with its log attached and finds or selects rooms in it, answering null or
 * an error when there is no world.
 */
#include "field/world/game_world.h"

#include "engine/data/error.h"
#include "game/state/game_state.h"

vqWorld* gWorld = nullptr;
vqWorldLink gWorldLink;

bool createGameWorld(znOwned<vqWorld>& world) {
    if (!world.make()) {
        errorSet("** znMEM **");
        return false;
    }
    world.get()->setLog(&gameStateLog());
    return true;
}

vqRoom* currentWorldRoom() {
    return gWorld ? gWorld->currentRoom() : nullptr;
}

bool selectWorldRoom(const char* name, vqRoom*& out) {
    return selectWorldRoom(gWorld, name, out);
}

bool selectWorldRoom(vqWorld* world, const char* name, vqRoom*& out) {
    // Cleared first, so a caller without a world gets null, not an old room.
    out = nullptr;
    if (!world) {
        errorSet("rm:%s", name ? name : "");
        return false;
    }
    return world->selectRoomByName(name, &out);
}
