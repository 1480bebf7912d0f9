#pragma once
// The field's command families, handed to the event scripts at start-up: the unit, player, field
// and room commands (unit_commands.h), the camera commands (camera_commands.h) and the scene
// family's rows of room play (scene_commands.h), all over the game's field (gField, read at every
// command), and the room commands over the game's world (gWorld, likewise). Registered by the
// game's init, unregistered by its teardown.

class vqScriptWorld;

// The game's world as the room commands reach it.
vqScriptWorld& gameScriptWorld();

void registerFieldCommands();
void unregisterFieldCommands();
