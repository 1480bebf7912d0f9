#pragma once
// What the room's passages share: the bits of their stateWord that their panel parts read, the
// requests of units no table of this build holds (not made, one log line each), and drawing the
// player in to a spot while they open.

#include <cstdint>

struct vqFieldUnit;
struct vqFieldContext;

constexpr int16_t passageIdle = 0x01;
constexpr int16_t passagePodRun = 0x02;
constexpr int16_t passageOpening = 0x04;
constexpr int16_t passageSecondPose = 0x08;
constexpr int16_t passageOpenPose = 0x10;
constexpr int16_t passageClosing = 0x20;
constexpr int16_t passageLocked = 0x40;
constexpr int16_t passageWipeOut = 0x100;
constexpr int16_t passageWipeIn = 0x200;

// A request of kind and type at (x, y) with the unit as parent; one that names a type no table
// holds (a kind-2 type 385 helper, the shooters and droppers) is not made and logged instead.
bool passageRequest(vqFieldUnit* unit, vqFieldContext* context, int32_t kind, int32_t typeId, float x,
                    float y, uint8_t param = 0, int32_t direction = 0);
// Shows column `column` of the first part, keeping its row.
void passageShowColumn(vqFieldUnit* unit, int32_t column);
