#pragma once
// The pictures of the room units: every frame they show painted where it lands in its texture, one
// colour per role, into the unit sheets (fuMain ... fuDevice, fuBack) and into the pictures of
// other sheets they share, which stay the caller's to save.

#include "tools/demoart/picture.h"
#include "tools/demoart/unit_frames.h"

#include <utility>
#include <vector>

namespace demoart {

// The dark ink that rims the drawings of the unit kinds.
inline constexpr Rgba unitInk{15, 15, 25, 255};

// A picture drawn by others that frames of a sheet land on, its origin at (x, y) of the sheet's
// area. Frames go only into its clear pixels; on a sheet of 16-pixel cells (keptRows >= 0), only
// into cells still clear, and never into its first keptRows rows.
struct SheetPicture {
    int32_t sheet;
    Picture* picture;
    int32_t x, y;
    int32_t keptRows;
};

// What one frame painted: the pixels it set, in its sheet's coordinates (from the area's origin),
// on the first picture its sheet lands on.
struct FramePaint {
    UnitFrame frame;
    std::vector<std::pair<int32_t, int32_t>> pixels;
};

// Where a sheet's frame covers pixels of its own picture (the picture the game loads last there),
// only frames of that picture paint them: a frame that reaches past its picture into a neighbour's
// never paints inside the neighbour's frames. `painted`, when given, receives every frame that
// lands on a sheet drawn here, with the pixels it painted (none when others' art took its place).
bool unitArt(const fs::path& out, const std::vector<SheetPicture>& shared,
             std::vector<FramePaint>* painted = nullptr);

} // namespace demoart
