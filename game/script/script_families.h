#pragma once
// The command families that modules above the scripts carry out (the field's units and camera,
// the scene family's rows of room play): each registers its runner once at start-up, and the real
// program's seam (program_seam.h) hands it every command of its family that it carries. A command
// without a runner fails ("nocmd:%s"). Tests register their own and unregister them with null.

#include "game/script/command_table.h"

class vqEventReader;
struct vqScriptCommand;

class vqScriptFamilyRunner {
public:
    virtual ~vqScriptFamilyRunner() = default;
    // The command with every parameter read; false takes the command error path.
    virtual bool runCommand(vqScriptCommand& command, vqEventReader& reader) = 0;
    // Whether it carries out that row of its family: every row unless it says otherwise.
    virtual bool carries(const vqScriptCommandRow&) const { return true; }
};

// Null unregisters; families outside the table are ignored.
void registerScriptFamily(vqScriptFamily family, vqScriptFamilyRunner* runner);
// Null when none is registered.
vqScriptFamilyRunner* scriptFamilyRunner(vqScriptFamily family);
