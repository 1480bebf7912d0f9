#pragma once
// What enemies share: waking when they come on screen, the blocks that turn the map cells they
// rest on solid (and clear them again) and fall when the ground goes, and the cells down to the
// first solid one.

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

// Without a flag or while its flag is clear, on ground found below it: solid toward units, resting
// (state flag 0x1000), no npc map collision, and the 772 tile written over the cells it covers;
// true. Otherwise the unit is removed.
bool unitBecomeSolidBlock(vqFieldUnit* unit, vqFieldContext* context);
// While resting: the kept tile written back over the same cells.
void unitClearSolidBlock(vqFieldUnit* unit, vqFieldContext* context);
// A resting block falls when the row under it holds no ground, and rests again (rewriting its
// cells) where it lands; true in the step it lands.
bool unitFallAsBlock(vqFieldUnit* unit, vqFieldContext* context, float gravity, float limit);
// Cells from the unit's cell down to the first solid one, at most `most` (0 when none within).
int32_t unitCellsToFloor(const vqFieldUnit* unit, vqFieldContext* context, int32_t most, bool zeroWhenNone);
