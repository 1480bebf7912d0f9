/*
 * Draws one integer of the game state during an event, gated by the reader's talk flag and a
 * non-empty list.
 */
#include "game/script/event_state_draw.h"

#include "game/script/event_reader.h"
#include "game/state/integers.h"
#include "game/state/state_draw.h"

void drawEventNumberView(const vqStatePainter& painter, const vqEventReader& reader,
                         const vqIntegers* integers) {
    if (!(reader.talkFlags() & talkNumberView) || !integers || integers->items.empty()) return;
    drawNumberView(painter, *integers->items.front(), nullptr, integers->iconArea, 1);
}
