#pragma once
// One update of room play and one frame of it. The step's order is binding: units spawned in a step
// step in the same step, the player moves after the npcs and bullets, collisions use this update's
// positions, and the sprite list is filled last:
//   1 dead stun  2 sprites emptied, stopwatch  3 kill-all  4 interaction target cleared
//   5 credits fast flag  6 spawn queue  7 pending phase unit  8 pending event unit
//   9 layer scrolls and the cover (below lock 3)  10 npc and bullet steps  11 their collisions
//   12 particles and notifications  13 the player (held at lock 2, 3, 5)
//   14 tile animation, camera and wrap shift (below lock 4)  15 letterbox target, part rects, fllr
//   16 letterbox  17 meters and credits  18 visited cells  19 high-water marks  20 sprites
// The draw queues the layers, the sprites, the cover, the silhouette, the fill colour and the
// overlays into the textures of their layers.
//
// The step allocates nothing.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqField;
struct vqInput;

// The flgU flags the step and draw read.
constexpr int32_t userFlagCreditsSkip = 43;
constexpr int32_t userFlagStopwatch = 50;

bool stepField(vqField& field, const vqInput* input);
void drawField(vqField& field, vqDraw& context, const znRectF& view, int32_t layerPasses);
bool stepKillAll(vqField& field);
void startFllr(vqField& field);
void stepFllr(vqField& field);
// A layer's scroll offset kept in [0, size / factor) when it falls below 0: size or factor 0
// gives 0.
float wrapLayerScroll(float value, float size, float factor);
