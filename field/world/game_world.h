#pragma once
// The game's one world and its world link. The world is made at game init (step 29), given its
// section (step 31) and its file (loading step 3, the restart); the field, the scenes and the
// profiles reach it here. Null before it is made and after the teardown.

#include "engine/data/owned.h"
#include "field/world/world.h"
#include "field/world/world_link.h"

extern vqWorld* gWorld;
extern vqWorldLink gWorldLink;

// Step 29: the world made into its owner's slot (bound to gWorld), its phase and bit lines going
// to the game's state log. The world link is a value of its own, cleared by its own steps (init
// 32 and the teardown's row after the screen fade).
bool createGameWorld(znOwned<vqWorld>& world);

// The current room of the game's world; null without a world or a current room.
vqRoom* currentWorldRoom();
// Makes the named room current ("l", "r", "u", "d": the current room's neighbour); "rm:%s" and
// false when the world has none. The first form is the game's world's.
bool selectWorldRoom(const char* name, vqRoom*& out);
bool selectWorldRoom(vqWorld* world, const char* name, vqRoom*& out);
