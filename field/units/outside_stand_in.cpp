/*
 * Gives units fixed empty answers in place of real services, and reports through once() the first
 * use of each group of calls, so that a log shows what was reached without a line per step. Calls
 * that pass the same Call value share one report: markSound after soundSlotCount logs nothing
 * more. Section, integer, relay point and screen log calls add a line each time. The random
 * sources are the exception, since they give working generators.
 */
#include "field/units/outside_stand_in.h"

#include "engine/data/log.h"

void vqUnitOutsideStandIn::once(Call call, const char* what) {
    if (logged_[call]) return;
    logged_[call] = true;
    logPrintf("units: %s not wired", what);
}

void vqUnitOutsideStandIn::markSound(int32_t) {
    once(callSound, "sound slots");
}
int32_t vqUnitOutsideStandIn::soundSlotCount() {
    once(callSound, "sound slots");
    return 0;
}

bool vqUnitOutsideStandIn::startSection(const char* name, int32_t priority, vqFieldUnit*) {
    once(callEvent, "event reader");
    // A null name prints as empty text, because %s needs a valid string.
    logPrintf("units: section %s (%d) not started", name ? name : "", priority);
    return false;
}
void vqUnitOutsideStandIn::forgetUnit(const vqFieldUnit*) {
    once(callEvent, "event reader");
}

bool vqUnitOutsideStandIn::userFlag(int32_t) {
    once(callFlags, "flgU");
    return false;
}
void vqUnitOutsideStandIn::setUserFlag(int32_t) {
    once(callFlags, "flgU");
}

const char* vqUnitOutsideStandIn::roomName() {
    once(callRoom, "room");
    return nullptr;
}
bool vqUnitOutsideStandIn::roomBit(int32_t) {
    once(callRoom, "room");
    return false;
}
bool vqUnitOutsideStandIn::setRoomBit(int32_t) {
    once(callRoom, "room");
    return false;
}

vqUnitInteger* vqUnitOutsideStandIn::findInteger(const char* name) {
    once(callIntegers, "integers");
    logPrintf("units: no integer %s", name ? name : "");
    return nullptr;
}

void vqUnitOutsideStandIn::bindPlayerMeter(const int16_t*, const int16_t*) {
    once(callMeters, "meters");
}
void vqUnitOutsideStandIn::bindPlayerMeterIntegers(vqUnitInteger*, vqUnitInteger*) {
    once(callMeters, "meters");
}
bool vqUnitOutsideStandIn::unbindGaugeMeter(const int16_t*) {
    once(callMeters, "meters");
    return false;
}

void vqUnitOutsideStandIn::relayPoint(float x, float y, int32_t direction) {
    once(callRelay, "relay point");
    logPrintf("units: relay point %.0f,%.0f,%d not kept", x, y, direction);
}

bool vqUnitOutsideStandIn::debugSwitch(vqDebugSwitch) {
    return false;
}

void vqUnitOutsideStandIn::screenLog(const char* line) {
    once(callLog, "screen log");
    logPrintf("%s", line ? line : "");
}

znRand16& vqUnitOutsideStandIn::gameRand() {
    // The pointer is read on each call, so it can be set after construction; ownGenerator_ does
    // not advance meanwhile.
    return gameGenerator ? *gameGenerator : ownGenerator_;
}

void vqUnitOutsideStandIn::gameRandByte(int32_t type, uint8_t& hit, uint8_t&) {
    once(callBags, "random bags");
    // value is left as it was, so the caller must set it beforehand.
    if (type >= 1 && type <= 4) hit = 0;
}

int32_t vqUnitOutsideStandIn::runtimeRand() {
    return runtime.next();
}
