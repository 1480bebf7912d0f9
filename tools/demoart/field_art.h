#pragma once
// The pictures of room play: the tile sheet "mpt01" (its attributes are data/src/mpt01.attr), the
// cover cells "mpt00gen", the backdrop tiles "mpb01" and their dusk "mpb02", the player's frames
// "fuMPC" and the marker sheet "fuDebug".

#include "tools/demoart/unit_art.h"

#include <filesystem>
#include <vector>

// With the unit pictures, whose frames also go into the tile and cover sheets and into `shared`.
bool fieldArt(const std::filesystem::path& out, const std::vector<demoart::SheetPicture>& shared);
