#pragma once
// What the game state needs to know of the screen: the base size (the reference box of anchored
// positions) and the stretch from image pixels to screen pixels. The draw context gives both.

struct vqStateScreen {
    float width = 320, height = 240;
    float stretch = 1;
};
