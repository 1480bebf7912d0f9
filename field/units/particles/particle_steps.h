#pragma once
// What particles share: their request param is a byte angle (256 a turn, 0 right, 64 down),
// they ignore push-out, and most animate along their first part and remove themselves at the end.

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

// The direction of a byte angle.
void byteAngleVector(int32_t angle, float& cx, float& cy);
// The game random generator's next value below n (0 for n of 0 or without one).
int32_t particleGameRandom(vqFieldContext* context, int32_t n);
// The runtime generator (pictures only).
int32_t particleRuntimeRandom(vqFieldContext* context);
// Sits at its parent by the parent's pose and facing (ptc 23).
void particleAttachToPose(vqFieldUnit* particle, const vqFieldUnit* parent);
