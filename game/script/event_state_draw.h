#pragma once
// What the event windows draw of the game state: while an event shows its number view (shwI, until
// hidI or the end of the event), the display of the first named integer at alpha 1. Drawn with
// the talk window by drawEventWindows (game_script.h); the goods icon of invS is the talk window's
// caption.

class vqEventReader;
class vqIntegers;
struct vqStatePainter;

// Nothing without the talk flag of the number view or without integers.
void drawEventNumberView(const vqStatePainter& painter, const vqEventReader& reader,
                         const vqIntegers* integers);
