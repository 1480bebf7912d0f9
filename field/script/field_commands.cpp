#include "field/script/field_commands.h"

#include "field/play/game_field.h"
#include "field/script/camera_commands.h"
#include "field/script/script_world_stand_in.h"
#include "field/script/unit_commands.h"

namespace {

vqScriptWorldStandIn world;
vqUnitCommands units(&gField, &world);
vqCameraCommands camera(&gField);

} // namespace

void registerFieldCommands() {
    registerScriptFamily(familyUnit, &units);
    registerScriptFamily(familyCamera, &camera);
}

void unregisterFieldCommands() {
    registerScriptFamily(familyUnit, nullptr);
    registerScriptFamily(familyCamera, nullptr);
}
