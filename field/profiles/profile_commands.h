#pragma once
// The event commands of the scene family that reach the profiles, the field's save flag and the
// last-played time: slot, load, upro, save, savN, rely, sav1, sav0, slNo, ncon, skLT. The game's
// script seam hands them here (field/play/events/field_script_seam.h).

#include <cstdint>

class vqEventReader;
class vqField;
struct vqScriptCommand;

// A relay point reached (the command rely, or touching a unit of damage class 18): the restart
// point at (x, y) facing `direction` (4 keeps the player's), the resume record saved, and the
// pop-up "progress recorded" (word 38) once it is on disk, or the error sound when it did not go
// in. The save commands tell "Game saved" (word 39) the same way.
void recordRelayPoint(vqField& field, float x, float y, int32_t direction);

// The pop-up "Game saved" (word 39) for a save that went in after a fault was shown, when no save
// of the player's waited for it (the save storage's saved-again tell).
void tellSavedAgain();

// Sets `handled` for the rows above and gives their result (false: the command error); other rows
// are left alone and give true.
bool runProfileCommand(vqScriptCommand& command, vqEventReader& reader, bool& handled);
