#pragma once
// The player's behaviour (the row of "mpc-kix") and its parts, for its tests; the companions'
// idle behaviour is in behaviours.h beside every other row's. The input is the game-button state:
// held mask and pressed edges (L 1, U 2, R 4, D 8, Jump 0x10).

#include "ui/input/input.h"

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

// The game buttons the player's behaviour reads; it has no shot and no arm.
constexpr uint32_t playerButtons = buttonLeft | buttonUp | buttonRight | buttonDown | buttonJump;

// Acts of the player: 1 ground, 2 air, 3 jump, 4 step-up, 5 ladder, 6 blink, 190 shown, 191 hidden.
// While on a ladder the second player-state byte holds this bit.
constexpr uint8_t playerStateLadderBit = 0x01;

void playerClampAndMove(vqFieldUnit* unit);
void playerStartJump(vqFieldUnit* unit, vqFieldContext* context);
bool playerHasLedgeAhead(const vqFieldUnit* unit, vqFieldContext* context, uint32_t keys, int32_t& direction);
bool playerStartStepUp(vqFieldUnit* unit, vqFieldContext* context, uint32_t keys);
bool playerGrabLadder(vqFieldUnit* unit, vqFieldContext* context, uint32_t keys);
// The ladder climb of one update; false when the ladder ends. The keys come back treated (a
// sideways key at the ladder's ends climbs).
bool playerStaysOnLadder(vqFieldUnit* unit, vqFieldContext* context, uint32_t& keys);
