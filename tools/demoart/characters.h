#pragma once
// The people of the island: Kix, the player (fuMPC), and Tessa, Pim and Bram, who stand in the rooms
// (npc-kix 134, 135 and 136, frames on fuBlst) and speak with faces in the talk window
// (face-kix, face-tessa, face-pim, face-bram: four expressions of 32 x 32, normal, mouth open, sad
// and glad).

#include "tools/demoart/picture.h"

namespace demoart {

// Kix's suit, the colour the program tests look for.
inline const Rgba kixSuit{60, 90, 200, 255};

// The player's poses, the rows of fuMPC (24 pixels each; column 0 faces left, column 1 right):
// 0 standing, 1 and 2 the strides of the walk (1 also rising in a jump and climbing, and the
// blink), 3 falling, 4 hovering, 5 hurt, 6 down.
enum KixPose { kixStand, kixStrideA, kixStrideB, kixFall, kixHover, kixHurt, kixDown, kixPoses };

// One frame of Kix, 32 x 24 times `scale`, feet on the bottom row; `right` faces right.
void kixFrame(Picture& p, int32_t x, int32_t y, KixPose pose, bool right, int32_t scale = 1);

enum class Person { tessa, pim, bram };
// One standing frame of a person, 16 x 24, feet on the bottom row; `glad` the second row's pose
// (arms raised: its flag is on).
void personFrame(Picture& p, int32_t x, int32_t y, Person who, bool glad, bool right);

// The fuMPC sheet (64 x 256) and the people's frames on fuBlst (x 32 to 64: Tessa from y 0, Pim
// from 48, Bram from 96, each a row standing and a row glad, facing left then right).
void drawPlayerSheet(Picture& p);
void drawPeople(Picture& fuBlst, int32_t originX);

// The faces, each 128 x 32.
bool drawFaces(const fs::path& out);

} // namespace demoart
