#pragma once
// The event commands that steer the camera of room play: follow the player with other offsets
// (fcsM, fcsY, fcsO), follow an npc (fcsN) or the camera anchors nearest the player (focs, fcsH,
// fcsV), scroll at a constant speed (fcsA), hold still (fcsS), shake (fldQ) and set a map layer's
// drift (fldS). The snap flag n jumps to the new target at once; without it the camera glides
// there. Following the player again ends a view mode of 2.

#include "game/script/script_families.h"

class vqField;

class vqCameraCommands : public vqScriptFamilyRunner {
public:
    // The field is read at every command (the game's is the address of gField); without a loaded
    // field every command fails ("nofld").
    explicit vqCameraCommands(vqField* const* field) : field_(field) {}
    bool runCommand(vqScriptCommand& command, vqEventReader& reader) override;

private:
    vqField* const* field_;
};
