#pragma once
// The player silhouette that follows the player during screen fades: it holds the player's and the
// companions' records, glides from where a room transfer started to where the player was placed,
// and is drawn from the player's second sprite set.

#include <cstdint>

class vqDraw;
struct vqFieldUnit;

class vqFllr {
public:
    enum State : int32_t { off = 0, follow = 1, glide = 2, arrived = 3 };

    void clear() { state = off; }
    // Each axis toward the target by the speed, never past it; once on the target, state 3.
    void glideStep();
    // The unit's parts at the silhouette position, from areas 27, 28 (sheet 15) and 29 (sheet 16).
    void drawUnit(vqDraw& context, const vqFieldUnit& unit) const;

    const vqFieldUnit* player = nullptr;
    const vqFieldUnit* arm = nullptr;
    const vqFieldUnit* aer = nullptr;
    float speed = 0;
    int32_t state = off;
    float startX = 0, startY = 0;
    float targetX = 0, targetY = 0;
    float x = 0, y = 0; // screen pixels
};
