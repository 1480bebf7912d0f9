#include "ui/input/input_latch.h"

#include <cstring>

uint8_t gKeyDown[256];
uint8_t gKeyPrevious[256];
uint8_t gKeyPressed[256];

void clearKeyTables() {
    std::memset(gKeyDown, 0, sizeof gKeyDown);
    std::memset(gKeyPrevious, 0, sizeof gKeyPrevious);
    std::memset(gKeyPressed, 0, sizeof gKeyPressed);
}

void recordInputMessage(bool down, int32_t key) {
    if (key >= 0 && key < 256) gKeyDown[key] = down ? 1 : 0;
}

void latchInputEdges() {
    for (int i = 0; i < 256; ++i) {
        gKeyPressed[i] = gKeyDown[i] && !gKeyPrevious[i];
        gKeyPrevious[i] = gKeyDown[i];
    }
}
