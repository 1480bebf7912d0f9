#pragma once
// The event commands of the scene family that reach the profiles, the field's save flag and the
// last-played time: slot, load, upro, save, savN, rely, sav1, sav0, slNo, ncon, skLT. The game's
// script seam hands them here (gScriptHooks, game/script/program_seam.h).

class vqEventReader;
struct vqScriptCommand;

// Sets `handled` for the rows above and gives their result (false: the command error); other rows
// are left alone and give true.
bool runProfileCommand(vqScriptCommand& command, vqEventReader& reader, bool& handled);
