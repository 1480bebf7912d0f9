#pragma once
// Above collision and damage: the default handling of unit messages (declared with the dispatch
// in unit.h), the player's act change by name and the player's init.

#include "field/units/unit.h"

// The player's act change through the act table of the context's registry; true always.
bool unitSetActByName(vqFieldUnit* unit, vqFieldContext* context, const char* name);
// The player's default init; false, with "mpc-ini:%s" and the life integer it lacks (or "row"
// without the player's unit type), when the player cannot be made.
bool playerUnitInit(vqFieldUnit* unit, vqFieldContext* context);
