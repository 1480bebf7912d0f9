/*
 * Answers the units' calls by passing them to the field, the event seam or a service, with a
 * fallback where that pointer is null. Integers are the exception: units hold a pointer to a local
 * copy, and pullIntegers and syncIntegers carry values between it and the game. The value last
 * read tells pullIntegers which side has changed.
 */
#include "field/play/outside_game.h"

#include "engine/data/log.h"
#include "field/play/camera/camera_focus.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/room/room.h"
#include "field/profiles/profile_commands.h"
#include "field/world/world.h"
#include "game/state/flags.h"
#include "game/state/game_rand.h"
#include "game/state/game_state.h"
#include "game/state/integers.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/ui_services.h"

void vqFieldOutside::markSound(int32_t slot) {
    if (slot >= 0 && slot < soundSlots) uiMarkSound(slot);
}

bool vqFieldOutside::startSection(const char* name, int32_t priority, vqFieldUnit* unit) {
    return events && events->startSection(name, priority, unit);
}

void vqFieldOutside::forgetUnit(const vqFieldUnit* unit) {
    if (events) events->forgetUnit(unit);
}

vqFlags* vqFieldOutside::flags() const {
    return services.userFlags ? services.userFlags->get() : nullptr;
}

vqRoom* vqFieldOutside::currentRoom() const {
    return services.world ? services.world->currentRoom() : nullptr;
}

bool vqFieldOutside::userFlag(int32_t id) {
    const vqFlags* f = flags();
    return f && f->isSet(id);
}

void vqFieldOutside::setUserFlag(int32_t id) {
    if (vqFlags* f = flags()) f->set(id);
}

// An empty name and a missing room both give null. The pointer is into the room's own string, so
// it must not be kept past a change of room or name.
const char* vqFieldOutside::roomName() {
    const vqRoom* room = currentRoom();
    return room && !room->name.empty() ? room->name.c_str() : nullptr;
}

bool vqFieldOutside::roomBit(int32_t bit) {
    const vqRoom* room = currentRoom();
    return room && room->bit(bit);
}

bool vqFieldOutside::setRoomBit(int32_t bit) {
    vqRoom* room = currentRoom();
    return room && room->setBit(bit, true, &gameStateLog());
}

vqUnitInteger* vqFieldOutside::findInteger(const char* name) {
    vqIntegers* set = services.integers;
    vqInteger* source = nullptr;
    if (!set || !set->find(name, source)) return nullptr;
    Mirror* m = nullptr;
    // One mirror per source: a second lookup of the same integer returns the same pointer, so its
    // users share one value. Mirrors sit in a fixed array and are not removed, so that pointer
    // lasts as long as this object.
    for (int32_t i = 0; i < mirrorCount_ && !m; ++i)
        if (mirrors_[i].source == source) m = &mirrors_[i];
    if (!m) {
        // A ninth different integer is reported like a missing one.
        if (mirrorCount_ >= mirrorCapacity) return nullptr;
        m = &mirrors_[mirrorCount_++];
        m->source = source;
    }
    readMirror(*m);
    return &m->unit;
}

void vqFieldOutside::readMirror(Mirror& m) {
    m.unit.value = m.source->value;
    m.unit.minimum = m.source->minimum;
    // The effective maximum: the life setters then clamp to "mpc_lifm" as the game does.
    m.unit.maximum = m.source->effectiveMaximum();
    m.seen = m.unit.value;
}

void vqFieldOutside::pullIntegers() {
    for (int32_t i = 0; i < mirrorCount_; ++i) {
        Mirror& m = mirrors_[i];
        // The write must come before the read, which would otherwise discard the unit's change.
        // With seen 2 and a mirror set to 5, 5 goes to the game; with the mirror still at 2 and
        // the game now at 1, nothing is written and the mirror becomes 1.
        if (m.unit.value != m.seen) m.source->clampTo(m.unit.value);
        readMirror(m);
    }
}

void vqFieldOutside::syncIntegers() {
    for (int32_t i = 0; i < mirrorCount_; ++i) {
        Mirror& m = mirrors_[i];
        // Here the mirror wins without a comparison, even over a change made to the source during
        // the step. Reading back shows units the clamped result: 30 against a maximum of 8 returns
        // as 8.
        m.source->clampTo(m.unit.value);
        readMirror(m);
    }
}

void vqFieldOutside::relayPoint(float x, float y, int32_t direction) {
    if (field) recordRelayPoint(*field, x, y, direction);
    logPrintf("relay: %.0f,%.0f,%d", double(x), double(y), direction);
}

bool vqFieldOutside::debugSwitch(vqDebugSwitch which) {
    const vqDebugFlags* f = services.debugFlags;
    if (!f) return false;
    switch (which) {
    case debugBgm:
        return f->bgm;
    case debugInvulnerable:
        return f->invulnerable;
    case debugShowLogs:
        return f->showLogs;
    case debugShowInfo:
        return f->showInfo;
    case debugShowTch:
        return f->showTouch;
    case debugGod:
        return f->god;
    }
    return false;
}

void vqFieldOutside::screenLog(const char* line) {
    // The line is passed as an argument, not as the format, so a percent sign in it prints as
    // text.
    if (services.screenLog)
        services.screenLog->push("%s", line ? line : "");
    else
        logPrintf("%s", line ? line : "");
}

znRand16& vqFieldOutside::gameRand() {
    return services.gameRand ? *services.gameRand : spareRand_;
}

// The leading :: reaches the global function; without it the method would call itself.
void vqFieldOutside::gameRandByte(int32_t type, uint8_t& hit, uint8_t& value) {
    ::gameRandByte(type, hit, value);
}

uint32_t vqFieldOutside::roomFlags() {
    const vqRoom* room = currentRoom();
    return room ? room->flags : 0;
}

void vqFieldOutside::refillGameRand() {
    ::refillGameRand();
}

int32_t vqFieldOutside::runtimeRand() {
    // The mask keeps the low 15 bits, so the result is 0 to 32767: 0x12345 becomes 0x2345.
    return runtimeRandom() & 0x7fff;
}
