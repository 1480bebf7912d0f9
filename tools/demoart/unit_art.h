#pragma once
// The pictures of the room units: every frame they show painted where it lands in its texture, one
// colour per role, into the unit sheets (fuMain ... fuDevice, fuBack) and into the pictures of
// other sheets they share, which stay the caller's to save.

#include "tools/demoart/picture.h"

#include <vector>

namespace demoart {

// A picture drawn by others that frames of a sheet land on, its origin at (x, y) of the sheet's
// area. Frames go only into its clear pixels; on a sheet of 16-pixel cells (keptRows >= 0), only
// into cells still clear, and never into its first keptRows rows.
struct SheetPicture {
    int32_t sheet;
    Picture* picture;
    int32_t x, y;
    int32_t keptRows;
};

bool unitArt(const fs::path& out, const std::vector<SheetPicture>& shared);

} // namespace demoart
