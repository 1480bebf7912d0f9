#pragma once
// The heads-up display's marks on "dialo2": the digit strip of the named integers (cells of 8 x 12
// from (0, 0): the digit d at 8 d, the minus sign at 88) and their icons below it, the coin at
// (0, 16) and the gem at (16, 16), each 16 x 16. The HUD draws them straight over the room, so each
// mark is rimmed in dark ink: its light strokes read on a dark wall, its rim on a light sky.

#include "tools/demoart/picture.h"

namespace demoart {

inline const Rgba hudInk{16, 18, 36, 255};

// The digits and icons, drawn over what `p` holds at those places (clear there).
void drawHudMarks(Picture& p);

} // namespace demoart
