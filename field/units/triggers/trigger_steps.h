#pragma once
// What the units that tie a room to its events share: marker visibility (shown with frame 0 only
// while the debug switch "show info" is on), arming a touch event (disarmed while its flag is clear,
// re-armed once the player has left the unit), spanning a line between solid cells and putting a
// prefix before a unit's name (the event a line starts is named after it).

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

void unitMarkerVisibility(vqFieldUnit* unit, vqFieldContext* context);
void unitArmTouchEvent(vqFieldUnit* unit, vqFieldContext* context);
// A vertical line reaches from the first solid cell above the unit to the first below it (at most
// 10 rows past the map), a horizontal one from the unit leftward to the first solid cell (at most to
// column -10); cells outside the map are read at its edge. The line touches (interaction 0x11),
// takes no npc map collision and keeps its picture whatever its facing. Returns the half size.
float unitSpanToWalls(vqFieldUnit* unit, vqFieldContext* context, bool vertical);
// The prefix followed by the old name, cut at 31 bytes.
void prefixUnitName(vqFieldUnit* unit, const char* prefix);
// The unit whose event the field step starts next (priority 2), by the name it has now.
void unitSetPendingEvent(vqFieldUnit* unit, vqFieldContext* context);
// The flag of a unit that waits for it: none counts as set.
bool unitFlagAllows(const vqFieldUnit* unit, vqFieldContext* context);
// An init or step handler that only applies marker visibility.
bool unitMarkerInit(vqFieldUnit* unit, vqFieldContext* context);
