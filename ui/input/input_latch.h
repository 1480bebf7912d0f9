#pragma once
// The per-update latches of the keyboard and the mouse. The main window writes them from its
// events; every update latches the edges before the game state runs. They live here so that the
// input bindings, the key-configuration screens and the debug drawing read them without reaching
// into the shell.

#include <cstdint>

// Key latch by virtual-key code: held (from window events), as of the last update, and went down
// in this update.
extern uint8_t gKeyDown[256];
extern uint8_t gKeyPrevious[256];
extern uint8_t gKeyPressed[256];
void clearKeyTables();
void recordInputMessage(bool down, int32_t key);
void latchInputEdges();

// The main window's mouse: the window events change the buttons, the position and the wheel
// counter; each update computes the rest.
struct vqMouseState {
    int32_t wheel = 0, previousWheel = 0, wheelDirection = 0;
    int32_t x = 0, y = 0;
    uint8_t buttons = 0, previousButtons = 0, pressed = 0, released = 0; // bit 0 left, 1 right, 2 middle
};
