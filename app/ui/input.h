#pragma once
// The game's view of the controls for one logic update: the key and pad bindings of the twelve
// game actions and the game-button mask with its pressed and released edges. Only the record is
// here yet; the bindings file, the update and the key-name table come with the input bindings.

#include <cstdint>

class znPadInput;

// The bits of the game-button masks.
enum vqGameButton : uint32_t {
    buttonLeft = 0x1,
    buttonUp = 0x2,
    buttonRight = 0x4,
    buttonDown = 0x8,
    buttonJump = 0x10,
    buttonShot = 0x20,
    buttonStop = 0x40,
    buttonMenu = 0x100,
    buttonArmLeft = 0x400,
    buttonArmRight = 0x800,
    buttonOk = 0x1000,
    buttonCancel = 0x2000,
    buttonEnter = 0x10000,
};

struct vqInput {
    // ok, cancel, left, up, right, down, jump, shot, menu, stop, arm left, arm right; 255 unused.
    uint8_t keys[12] = {};
    // ok, cancel, jump, shot, menu, stop, arm left, arm right; 255 unused.
    uint8_t padButtons[8] = {};
    uint32_t held = 0, pressed = 0, released = 0, previous = 0;
    uint8_t lastDevice = 0; // 0 keyboard, 1 pad
    znPadInput* pads = nullptr;
    uint8_t mouseHeld = 0, mousePressed = 0, mouseReleased = 0;
    float mouseX = 0, mouseY = 0;
};
