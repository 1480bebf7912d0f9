#pragma once
// The command families that modules above the scripts carry out (the field's units and camera,
// ...): each registers its runner once at start-up, and the real program's seam
// (script_stand_in.h) hands it every command of its family. A family without a runner is stood
// in for. Tests register their own and unregister them with null.

#include "game/script/command_table.h"

class vqEventReader;
struct vqScriptCommand;

class vqScriptFamilyRunner {
public:
    virtual ~vqScriptFamilyRunner() = default;
    // The command with every parameter read; false takes the command error path.
    virtual bool runCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
};

// Null unregisters; families outside the table are ignored.
void registerScriptFamily(vqScriptFamily family, vqScriptFamilyRunner* runner);
// Null when none is registered.
vqScriptFamilyRunner* scriptFamilyRunner(vqScriptFamily family);
