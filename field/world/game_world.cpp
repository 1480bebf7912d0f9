#include "field/world/game_world.h"

#include "engine/data/error.h"
#include "game/state/game_state.h"

#include <new>

vqWorld* gWorld = nullptr;
vqWorldLink gWorldLink;

bool createGameWorld() {
    destroyGameWorld();
    gWorld = new (std::nothrow) vqWorld;
    if (!gWorld) {
        errorSet("** znMEM **");
        return false;
    }
    gWorld->setLog(&gameStateLog());
    return true;
}

void destroyGameWorld() {
    delete gWorld;
    gWorld = nullptr;
}

vqRoom* currentWorldRoom() {
    return gWorld ? gWorld->currentRoom() : nullptr;
}

bool selectWorldRoom(const char* name, vqRoom*& out) {
    out = nullptr;
    if (!gWorld) {
        errorSet("rm:%s", name ? name : "");
        return false;
    }
    return gWorld->selectRoomByName(name, &out);
}
