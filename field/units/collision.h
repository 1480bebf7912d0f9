#pragma once
// Unit collision finds contacts, records them in the contact bits and sends messages
// (unitMsgTouch, unitMsgPushOut, unitMsgPushApart) whose handling applies the result; it never
// moves a unit by itself. Three passes: a unit against the solid units of another pool, push-apart
// within the npc pool, and the map against the attribute layer.

#include <cstdint>

#include "field/units/unit.h"

class vqFieldUnitHandle;
class vqFieldUnitList;

// Both alive; the unit boxes overlap (a container needs only a's centre above b's bottom).
bool unitsOverlap(const vqFieldUnit* a, const vqFieldUnit* b);
// Re-arms the touch event of a named unit once the placed player has left it.
bool unitTouchesPlayer(vqFieldUnit* unit, vqFieldContext* context);

void unitCollideSolidUnits(vqFieldUnitHandle* handle, vqFieldContext* context, vqFieldUnitList* other);
void unitPushApart(vqFieldUnitHandle* handle, vqFieldContext* context, vqFieldUnitList* list);
void unitCollideMap(vqFieldUnitHandle* handle, vqFieldContext* context);
// One cell against the unit's map box at the working position; returns its contact bits.
uint32_t unitCollideCell(vqFieldUnitHandle* handle, int32_t column, int32_t row, float& x, float& y,
                         vqFieldContext* context);
// The wall test of the edge pass.
bool cellBlocksUnit(uint16_t attribute, uint8_t mask);

// The default touch of an npc: pushes the toucher out of a solid npc and exchanges damage.
void unitPushOutOfSolid(vqFieldUnit* npc, vqFieldUnit* toucher, vqFieldContext* context);
// The default push-out of the player: takes the position, marks the touched side, rides.
void unitApplyPushOut(vqFieldUnit* player, const vqPushOut& record, vqFieldContext* context);
bool unitCheckCrush(vqFieldUnit* unit, vqFieldContext* context);
void unitCarryPlayer(vqFieldUnit* platform, vqFieldContext* context);

// The hit spark's direction alternates over all hits of the game, starting with 1.
void resetHitSparkToggle();
