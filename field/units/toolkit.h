#pragma once
// The small operations behaviours are built from: moving and falling, sprite animation (on the
// first part), visibility and map-bound tests, reading and writing layer-0 cells around a unit,
// flags tied to a unit, sound and particle requests, and the parsers some units apply to their
// names. cw and ch are the context's cell size; the view is the camera's view rectangle.

#include <cstdint>

#include "field/units/unit.h"

// Sound-effect slot marks and particle requests (kind 6; "requ-ov" when the queue is full).
void unitMarkSound(vqFieldContext* context, int32_t slot);
bool unitQueueParticle(vqFieldContext* context, int32_t type, float x, float y, uint8_t param = 0,
                       vqFieldUnit* parent = nullptr, int32_t direction = 0);

// Movement and gravity.
void unitApplyVelocity(vqFieldUnit* unit);
bool unitBounceAndFall(vqFieldUnit* unit, vqFieldContext* context, float gravity, float limit,
                       uint8_t dustParam);
bool unitMoveToward(vqFieldUnit* unit, const vqFieldUnit* target, float dx, float dy);
bool unitApproachPlayer(vqFieldUnit* unit, float offset);
void unitStickToParent(vqFieldUnit* unit);
bool unitFollowParent(vqFieldUnit* unit);
bool unitSnapToFloor(vqFieldUnit* unit, vqFieldContext* context);
bool unitSnapToFloorWide(vqFieldUnit* unit, vqFieldContext* context);
bool unitSnapToCeiling(vqFieldUnit* unit, vqFieldContext* context);
// Crawls around the edges of wall cells; the side it clings to is kept in childCount.
int32_t unitWallCrawl(vqFieldUnit* unit, vqFieldContext* context, float speed);
// Runs along marker cells and wraps to the matching marker; true when it wrapped.
bool unitWalkTiles(vqFieldUnit* unit, vqFieldContext* context, float aheadX, float aheadY);
bool unitRemoveIfBelowMap(vqFieldUnit* unit, vqFieldContext* context);

// Animation of the first part.
void unitResetAnimation(vqFieldUnit* unit);
bool unitWaitFrames(vqFieldUnit* unit, int32_t n, int32_t row);
// Modes: 0 frame 0; 1 forward once (8 along the column); 2 backward to 0 (9 along the column);
// 3 forward loop; 4 backward loop; 5 forward once, true at the end; 6 frames 0 1 0 2; 7 frames 0 1 2 1.
bool unitAnimate(vqFieldUnit* unit, int32_t mode, int32_t column, int32_t row, int32_t count, int32_t wait);
void unitAnimatePingPong4(vqFieldUnit* unit, int32_t wait);
bool unitAnimateThenRemove(vqFieldUnit* unit, vqFieldContext* context, int32_t column, int32_t row,
                           int32_t count, int32_t wait);
bool unitAnimateThenRemoveRow0(vqFieldUnit* unit, vqFieldContext* context, int32_t count, int32_t wait);
void unitShiftSprite(vqFieldUnit* unit, int32_t columns, int32_t rows);

// Tests.
bool isUnitOffScreen(const vqFieldUnit* unit, vqFieldContext* context, float fx, float fy);
bool isUnitMovingOffScreen(const vqFieldUnit* unit, vqFieldContext* context);
bool unitActivateOnScreen(vqFieldUnit* unit, vqFieldContext* context);
bool isUnitOffMap(const vqFieldUnit* unit, vqFieldContext* context);
bool isUnitOffMapSides(const vqFieldUnit* unit, vqFieldContext* context);
bool unitDetectPlayer(const vqFieldUnit* unit, vqFieldContext* context, float ahead, float up, float behind,
                      float down);
uint16_t readUnitMapCell(const vqFieldUnit* unit, vqFieldContext* context, int32_t dx, int32_t dy);
bool isCrawlWallCell(vqFieldContext* context, int32_t column, int32_t row, uint8_t mask);

// Writes a columns x rows block of tile words around the unit, keeping its first cell in cellUnder.
bool markUnitOnMap(vqFieldUnit* unit, vqFieldContext* context, uint16_t tile, int32_t columns, int32_t rows);

// Flags tied to a unit: 0 none, 1 always set, 2..31 a bit of the current room, 32 and above "flgU".
bool unitTestFlag(const vqFieldUnit* unit, vqFieldContext* context);
bool unitSetFlag(const vqFieldUnit* unit, vqFieldContext* context);
bool unitIsFlagClear(const vqFieldUnit* unit, vqFieldContext* context);

// Sound and particle requests.
void unitPlaySoundIfNear(const vqFieldUnit* unit, vqFieldContext* context, int32_t slot);
void requestCornerParticlesTop(const vqFieldUnit* unit, vqFieldContext* context);
void requestCornerParticlesBottom(const vqFieldUnit* unit, vqFieldContext* context);
void unitShootThreeWay(const vqFieldUnit* unit, vqFieldContext* context, float yOffset, int32_t typeId);
void unitSparkle(vqFieldUnit* unit, vqFieldContext* context);
void unitHideUnlessDebug(vqFieldUnit* unit, vqFieldContext* context, int32_t column);

// Parsers of unit names and parameters.
bool parseSmallInt(const char* text, int32_t& value, int32_t& length);
// a, then ",b" for each further output given (null ends the list).
bool parseIntList(const char* text, int32_t* a, int32_t* b, int32_t* c, int32_t* d);
// Empty: four zeros. Else exactly "fltr" + any + "[" + four ".v" + "]": a digit d gives d x 0.1, "A" 1.0.
bool parseFilterSpec(const char* text, float (&tenths)[4]);
