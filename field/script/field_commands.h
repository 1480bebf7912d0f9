#pragma once
// The field's command families, handed to the event scripts at start-up: the unit, player, field
// and room commands (unit_commands.h), the camera commands (camera_commands.h) and the scene
// family's rows of room play (scene_commands.h), all over the field the registration names (read
// at every command), and the room commands over its world and world link (likewise). Registered
// by the game's init, unregistered by its teardown.

class vqField;
class vqScriptWorld;
class vqWorld;
struct vqWorldLink;

// What the families reach, by the names that hold them: the field and the world are made later in
// the boot than the families are registered.
struct vqFieldCommandTargets {
    vqField* const* field = nullptr;
    vqWorld* const* world = nullptr;
    vqWorldLink* link = nullptr;
};

// The world of the registered targets as the room commands reach it; without a world they fail
// with "noworld".
vqScriptWorld& gameScriptWorld();

void registerFieldCommands(const vqFieldCommandTargets& targets);
void unregisterFieldCommands();
