#pragma once
// What the camera follows besides the player: an npc by name, or the camera anchors (npcs of
// type 4) nearest to a unit. Events and the camera-boundary units choose them; the camera's mode
// records the choice (2 both axes on a unit, 3 y on a unit, 4 x on a unit). Without snap the axes
// glide to the new value over the change delay.

class vqField;
struct vqFieldUnit;

// Both axes on the first live npc of that name; "fcs inv-npc:%s" when there is none.
bool focusCameraOnNpc(vqField& field, const char* name, bool snap);
// Both axes on the anchor nearest to the player; false, and nothing changed, when none is near.
bool focusCameraOnNearestAnchor(vqField& field, bool snap);
// The x axis on the x of the anchor nearest to the player.
bool focusCameraXOnNearestAnchor(vqField& field, bool snap);
// The y axis on the y of the anchor nearest to the unit (none: the player).
bool focusCameraYOnNearestAnchor(vqField& field, const vqFieldUnit* unit, bool snap);
