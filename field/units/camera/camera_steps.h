#pragma once
// What the units that steer the camera share: binding an axis of the camera focus to the camera
// anchor nearest to a unit (none within 15 view widths leaves the camera as it was), giving the
// camera back to the player, and marker visibility (camera units show frame 0 while the debug
// switch "show info" is on, else they are hidden).

struct vqFieldUnit;
struct vqFieldContext;

// The anchor nearest to the player; the x axis follows its x (camera mode 4). False when none.
bool focusCameraXOnNearestAnchor(vqFieldContext* context, bool snap);
// The anchor nearest to the unit, or to the player without one; the y axis follows its y (mode 3).
bool focusCameraYOnNearestAnchor(vqFieldContext* context, const vqFieldUnit* unit, bool snap);
// View mode 2 becomes 0; the camera follows the player with its default offset.
void resetCameraFocusOnPlayer(vqFieldContext* context, bool snap);

// The view's width and height, and the attribute layer's width in pixels (0 when empty).
float unitViewWidth(vqFieldContext* context);
float unitMapWidth(vqFieldContext* context);
