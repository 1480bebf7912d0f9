#pragma once
// The pictures of room play: the tile sheet "mpt01" (its attributes are data/src/mpt01.attr), the
// cover cells "mpt00gen", the backdrop tiles "mpb01" and their dusk "mpb02", the player's frames
// "fuMPC" and the marker sheet "fuDebug".

#include "tools/demoart/picture.h"
#include "tools/demoart/unit_art.h"

#include <filesystem>
#include <vector>

// With the unit pictures, whose frames also go into the tile and cover sheets and into `shared`;
// `painted` as unitArt fills it.
bool fieldArt(const std::filesystem::path& out, const std::vector<demoart::SheetPicture>& shared,
              std::vector<demoart::FramePaint>* painted = nullptr);

namespace demoart {
// One frame of the player, 32 x 24 times `scale`, its feet on the bottom row; `facing` 0 looks
// left; `pose` a KixPose (tools/demoart/characters.h).
void playerFrame(Picture& p, int32_t x, int32_t y, int32_t facing, int32_t pose, int32_t scale = 1);
// The program's icon on a square picture whose side is a multiple of 32: the player on the room's
// floor under its sky, beside a coin.
void roomIcon(Picture& p);
} // namespace demoart
