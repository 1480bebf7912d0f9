#pragma once
// The rows of the scene family that act on room play: the credits roll (crdL loads a text, crdG
// shows one group still or ends that, crdt starts the roll from the top or stops it), the
// letterbox (lett "off" keeps the bars closed, "on" lets them open again) and the field's images
// (ldIm by key: "V" the back image, "M0" to "M2" a map layer's, reloaded before the next draw).
// The scene requests, the banner and the save rows of the family are carried out elsewhere
// (game/script/program_seam.h, field/profiles/profile_commands.h); this runner carries none of
// them, and fails one given to it with "nocmd:%s".

#include "game/script/script_families.h"

class vqField;

class vqSceneCommands : public vqScriptFamilyRunner {
public:
    // The field is read at every command (the game's is the address of gField); without a loaded
    // field every command fails ("nofld").
    explicit vqSceneCommands(vqField* const* field) : field_(field) {}
    bool runCommand(vqScriptCommand& command, vqEventReader& reader) override;
    bool carries(const vqScriptCommandRow& row) const override;

private:
    vqField* const* field_;
};
