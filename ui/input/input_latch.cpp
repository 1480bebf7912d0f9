#include "ui/input/input_latch.h"

#include <cstring>

uint8_t gKeyDown[256];
uint8_t gKeyPrevious[256];
uint8_t gKeyPressed[256];

namespace {

// What the events say of each key now, and which went down since the last update: a key pressed
// and let go between two updates still counts as held for the one after it.
uint8_t keyLive[256];
uint8_t keyWentDown[256];

} // namespace

void clearKeyTables() {
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    std::memset(gKeyPrevious, 0, sizeof gKeyPrevious);
    std::memset(gKeyPressed, 0, sizeof gKeyPressed);
    std::memset(keyLive, 0, sizeof keyLive);
    std::memset(keyWentDown, 0, sizeof keyWentDown);
}

void recordInputMessage(bool down, int32_t key) {
    if (key < 0 || key >= 256) return;
    keyLive[key] = down ? 1 : 0;
    if (down) {
        keyWentDown[key] = 1;
        gKeyDown[key] = 1;
    } else if (!keyWentDown[key]) {
        gKeyDown[key] = 0;
    }
}

void latchInputEdges() {
    for (int i = 0; i < 256; ++i) {
        gKeyDown[i] = keyLive[i] || keyWentDown[i];
        keyWentDown[i] = 0;
        gKeyPressed[i] = gKeyDown[i] && !gKeyPrevious[i];
        gKeyPrevious[i] = gKeyDown[i];
    }
}

void recordMouseButton(vqMouseState& mouse, int32_t button, bool down) {
    if (button < 0 || button > 7) return;
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    if (down) {
        mouse.buttons |= bit;
        mouse.wentDown |= bit;
    } else {
        mouse.buttons &= static_cast<uint8_t>(~bit);
    }
}

void latchMouseButtons(vqMouseState& mouse) {
    mouse.held = mouse.buttons | mouse.wentDown;
    mouse.wentDown = 0;
    mouse.pressed = mouse.held & ~mouse.previousButtons;
    mouse.released = mouse.previousButtons & ~mouse.held;
    mouse.previousButtons = mouse.held;
}
