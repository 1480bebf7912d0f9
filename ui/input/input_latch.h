#pragma once
// The per-update latches of the keyboard and the mouse. The main window writes them from its
// events; every update latches the edges before the game state runs. They live here so that the
// input bindings, the key-configuration screens and the debug drawing read them without reaching
// into the shell.

#include <cstdint>

// Key latch by virtual-key code: held (from window events), as of the last update, and went down
// in this update. A key that went down since the last update is held for the next one, even when
// it was let go again before it: a tap shorter than an update is not lost.
extern uint8_t gKeyDown[256];
extern uint8_t gKeyPrevious[256];
extern uint8_t gKeyPressed[256];
void clearKeyTables();
void recordInputMessage(bool down, int32_t key);
void latchInputEdges();

// The main window's mouse: the window events change the buttons, the position and the wheel
// counter; each update computes the rest. Bits: 0 left, 1 right, 2 middle.
struct vqMouseState {
    int32_t wheel = 0, previousWheel = 0, wheelDirection = 0;
    int32_t x = 0, y = 0;
    uint8_t buttons = 0;  // down now, as the events say
    uint8_t wentDown = 0; // pressed since the last update
    uint8_t held = 0;     // this update's: down now or pressed since the last update
    uint8_t previousButtons = 0, pressed = 0, released = 0;
};
// A button's event; and the update's latch, where a click shorter than an update still counts.
void recordMouseButton(vqMouseState& mouse, int32_t button, bool down);
void latchMouseButtons(vqMouseState& mouse);
