#pragma once
// The controls of one test update for the menu screens: the key tables latched from the keys held,
// the first pad (a fake controller host) holding buttons and directions, and the bindings' update
// over both. Keys are virtual-key codes; a key or button held in two updates is pressed in the
// first only.

#include "engine/input/pad_input.h"
#include "engine/input/test_pad_host.h"
#include "ui/input/input.h"
#include "ui/input/input_latch.h"

#include <initializer_list>

class znMenuInput {
public:
    // The demo bindings: ok z, cancel x, the arrows, jump c, shot v, menu a, no stop, arm q and w;
    // pad buttons 0, 1, 2, 3, 7, none, 4, 5. `withPad` attaches one pad.
    explicit znMenuInput(bool withPad) {
        clearKeyTables();
        inputSetArrowLabels();
        padSetHost(&padHost);
        if (withPad) padHost.pads.resize(1);
        pads.open();
        const uint8_t keys[inputKeyCount] = {'Z', 'X', 37, 38, 39, 40, 'C', 'V', 'A', 255, 'Q', 'W'};
        const uint8_t buttons[inputPadCount] = {0, 1, 2, 3, 7, 255, 4, 5};
        for (int32_t i = 0; i < inputKeyCount; ++i) input.keys[i] = keys[i];
        for (int32_t i = 0; i < inputPadCount; ++i) input.padButtons[i] = buttons[i];
    }
    ~znMenuInput() {
        pads.close();
        padSetHost(nullptr);
        clearKeyTables();
    }
    znMenuInput(const znMenuInput&) = delete;
    znMenuInput& operator=(const znMenuInput&) = delete;

    // One update holding exactly these keys, pad buttons and pad direction bits (1 left, 2 up,
    // 4 right, 8 down).
    vqInput& step(std::initializer_list<int32_t> keys = {}, std::initializer_list<int32_t> buttons = {},
                  uint32_t directions = 0) {
        for (int32_t k = 0; k < 256; ++k) {
            bool held = false;
            for (const int32_t key : keys) held = held || key == k;
            recordInputMessage(held, k);
        }
        latchInputEdges();
        if (!padHost.pads.empty()) {
            znPadRawState& state = padHost.pads[0].state;
            state = znPadRawState{};
            state.x = (directions & 1) ? -1000 : (directions & 4) ? 1000 : 0;
            state.y = (directions & 2) ? -1000 : (directions & 8) ? 1000 : 0;
            for (const int32_t b : buttons) state.buttons[b] = 0x80;
        }
        pads.poll();
        input.update(1, &pads, mouse);
        return input;
    }

    znFakePadHost padHost;
    znPadInput pads;
    vqInput input;
    vqMouseState mouse;
};
