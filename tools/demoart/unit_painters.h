#pragma once
// The pictures of the unit kinds: each behaviour has a painter that draws one of its frames, by the
// frame's place among the unit's frames, into a picture of the frame's size.

#include "field/units/unit.h"
#include "tools/demoart/picture.h"

namespace demoart {

struct FrameSpot {
    int32_t w, h;
    int32_t column, row; // from the part's base: the direction's column and the animation's row
    int32_t typeId;
    int32_t order; // the frame's place in the order the unit showed them
};

// Paints the frame into `p` (w x h, clear); false when the behaviour has no painter of its own.
// `outline` tells whether the caller rims the drawing in dark ink.
bool paintUnitFrame(Picture& p, vqUnitBehaviour behaviour, const FrameSpot& f, bool& outline);

} // namespace demoart
