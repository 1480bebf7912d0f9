#pragma once
// The part of the game-state reset (before a new game and before every profile load) that the
// flags, goods and integers own, in the order of the whole reset: the user flags cleared (the
// line "flgU:clear"), the equip and artifact bags emptied with their explanations closed (the
// item bag keeps its goods), every named integer back to its initial value, unclamped.
// Missing parts are skipped.

class vqFlags;
class vqGoodsList;
class vqIntegers;

void clearStateForNewGame(vqFlags* userFlags, vqGoodsList* equip, vqGoodsList* artifact,
                          vqIntegers* integers);
