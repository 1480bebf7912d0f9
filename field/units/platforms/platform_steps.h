#pragma once
// What platforms share: bobbing about their home coordinate (reversing at walls, drawn back by
// 0.03 a step, within a limit), carrying the standing player and crushing one caught against a
// wall, and the part that hangs below a lift.

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

// One bob step on y (vertical) or x: reverses at a contact ahead, is drawn 0.03 toward home,
// clamps to +-limit and moves; with `carry`, the standing player rides along and, with `crush`,
// a player caught against a wall is crushed; the first part shows frame 0.
void platformBob(vqFieldUnit* unit, vqFieldContext* context, bool vertical, float limit, bool carry,
                 bool crush);
// Sets a platform's unit flags, keeping whether it is active: the player stands only on active
// units, and every platform is there to be stood on.
void platformSetFlags(vqFieldUnit* unit, uint16_t flags);
// Requests the hanging part of a lift (ext 261, or `typeId`) at the offset from the unit.
bool platformRequestPart(vqFieldUnit* unit, vqFieldContext* context, int32_t typeId, float dx, float dy);
