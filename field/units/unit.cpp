/*
 * Carries typed messages to units and holds the small helpers that change a unit's act, name and
 * placement. Each sender packs its argument into one untyped pointer and, except for the init,
 * goes through dispatch, which asks the unit's behaviour first and the default handling second.
 * The act helpers turn a name or number into an act and restart its step and timer, while
 * applyUnitPlacement writes a new position and facing into the unit.
 */
#include "field/units/unit.h"

#include "engine/data/error.h"
#include "field/units/field_context.h"

#include <cstring>

// A 40-character name keeps its first 31 bytes, with the NUL at index 31. Bytes after the NUL keep
// their old contents, so compare names as strings, not as whole arrays. The source must not
// overlap out, as memcpy does not allow it.
void copyUnitName(char (&out)[unitNameSize], const char* name) {
    size_t n = 0;
    if (name) {
        while (n < unitNameSize - 1 && name[n]) ++n;
        std::memcpy(out, name, n);
    }
    out[n] = '\0';
}

namespace {

// The one place a message's argument goes untyped: the behaviour, then the default handling.
bool dispatch(vqFieldUnit* unit, vqUnitMessage message, void* argument, vqFieldContext* context) {
    // A unit without a behaviour stops here and does not reach the default handling either.
    if (!unit || !unit->behaviour || !unitAlive(unit)) return false;
    // True ends the message. After false the default runs without a second look at the life state,
    // even if the behaviour has just changed it.
    if (unit->behaviour(unit, message, argument, context)) return true;
    return unitDefaultMessage(unit, message, argument, context);
}

// Handlers read these arguments and never write them; the behaviour's argument is not const.
template <class T> void* readOnly(const T* argument) {
    // Record arguments are addresses of the caller's objects, so a handler may use them only
    // during the call and must copy what it wants to keep.
    return const_cast<T*>(argument);
}

} // namespace

bool sendUnitInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit) return false;
    // Cannot go through dispatch, which would turn away a slot whose alive bit is not set yet.
    if (unit->behaviour && unit->behaviour(unit, unitMsgInit, nullptr, context)) return true;
    return unitDefaultMessage(unit, unitMsgInit, nullptr, context);
}

bool sendUnitPushOut(vqFieldUnit* unit, const vqPushOut& record, vqFieldContext* context) {
    return dispatch(unit, unitMsgPushOut, readOnly(&record), context);
}

bool sendUnitTouch(vqFieldUnit* unit, vqFieldUnit* toucher, vqFieldContext* context) {
    return dispatch(unit, unitMsgTouch, toucher, context);
}

bool sendUnitStep(vqFieldUnit* unit, const vqInput* input, vqFieldContext* context) {
    return dispatch(unit, unitMsgStep, readOnly(input), context);
}

bool sendUnitHeldStep(vqFieldUnit* unit, const vqInput* input, vqFieldContext* context) {
    return dispatch(unit, unitMsgHeldStep, readOnly(input), context);
}

bool sendUnitPlace(vqFieldUnit* unit, const vqUnitPlacement& placement, vqFieldContext* context) {
    return dispatch(unit, unitMsgPlace, readOnly(&placement), context);
}

bool sendUnitCompanionHeld(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgCompanionHeld, nullptr, context);
}

bool sendUnitPushApart(vqFieldUnit* unit, vqFieldUnit* other, vqFieldContext* context) {
    return dispatch(unit, unitMsgPushApart, other, context);
}

bool sendUnitAct(vqFieldUnit* unit, const char* actName, vqFieldContext* context) {
    return dispatch(unit, unitMsgAct, readOnly(actName), context);
}

bool sendUnitHurt(vqFieldUnit* unit, int32_t amount, vqFieldContext* context) {
    // The amount itself is the pointer value and must be read back with unitArgInt, never
    // dereferenced. An amount of 0 therefore arrives as a null pointer.
    return dispatch(unit, unitMsgHurt, unitArg(amount), context);
}

bool sendUnitHit(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgHit, nullptr, context);
}

bool sendUnitRemoved(vqFieldUnit* unit, vqFieldContext* context) {
    // Must be sent while the alive bit is still set, or dispatch drops it.
    return dispatch(unit, unitMsgRemoved, unit, context);
}

bool sendUnitRevive(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgRevive, nullptr, context);
}

bool sendUnitPlaced(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgPlaced, nullptr, context);
}

bool sendUnitDownAct(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgDownAct, nullptr, context);
}

bool sendUnitHeal(vqFieldUnit* unit, int32_t amount, vqFieldContext* context) {
    return dispatch(unit, unitMsgHeal, unitArg(amount), context);
}

bool sendUnitPickup(vqFieldUnit* unit, int32_t value, vqFieldContext* context) {
    return dispatch(unit, unitMsgPickup, unitArg(value), context);
}

bool sendUnitEndInteraction(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgEndInteraction, nullptr, context);
}

bool sendUnitMenuQuery(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgMenuQuery, nullptr, context);
}

bool sendUnitDropQuery(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgDropQuery, nullptr, context);
}

bool sendUnitEquip(vqFieldUnit* unit, bool on, vqFieldContext* context) {
    return dispatch(unit, unitMsgEquip, unitArg(on ? 1 : 0), context);
}

bool sendUnitArmReset(vqFieldUnit* unit, vqFieldContext* context) {
    return dispatch(unit, unitMsgArmReset, nullptr, context);
}

// The unit must not be null. Setting the act it already has still restarts that act from step 0.
void unitSetAct(vqFieldUnit* unit, uint8_t act) {
    unit->act = act;
    unit->actStep = 0;
    unit->actTimer = 0;
}

// False has two meanings: a null or empty name records an error, while a name that starts with
// another character records nothing, leaving the caller free to try it as a word. In both cases
// act is untouched.
bool parseActNumber(const char* name, uint8_t& act) {
    if (!name || !name[0]) {
        errorSet("npcsw");
        return false;
    }
    if (name[0] < '0' || name[0] > '9') return false;
    // Kept in a byte: only n modulo 256 matters, so long digit runs cannot overflow.
    uint32_t n = 0;
    // Stops at the first character that is not a digit, so "12ab" reads as 12 and gives act 120.
    for (const char* p = name; *p >= '0' && *p <= '9'; ++p) n = (n * 10 + uint32_t(*p - '0')) & 0xff;
    // The product wraps in the byte too: "25" gives 250, but "26" gives 260 - 256 = 4. Reserved
    // acts can be reached this way, as "19" gives 190, unitActStop.
    act = static_cast<uint8_t>(n * 10);
    return true;
}

// Needs an exact match including case. The answer tells whether the act was set, so a caller can
// try several candidates in turn.
bool unitSetActIfNamed(vqFieldUnit* unit, const char* name, const char* candidate, uint8_t act) {
    if (!unit || !name || !candidate || std::strcmp(name, candidate) != 0) return false;
    unitSetAct(unit, act);
    return true;
}

void applyUnitPlacement(vqFieldUnit* unit, const vqUnitPlacement& placement, vqFieldContext* context) {
    unit->x = placement.x;
    unit->y = placement.y;
    // Without a context or a positive cell width the home position stays as it was.
    const int32_t cw = context ? static_cast<int32_t>(context->cellW) : 0;
    if (cw > 0) {
        // Home snaps to the middle of the cell column while x keeps its exact value: with 16-pixel
        // cells, x = 45 is column 2, so homeX = 2 * 16 + 8 = 40. homeY is not changed.
        const int32_t column = static_cast<int32_t>(placement.x) / cw;
        unit->homeX = static_cast<float>(column * cw + cw / 2);
    }
    // Adds the placement's contact bits to those already set, rather than replacing them.
    unit->contact |= placement.contact;
    // The pose is reset only together with a new facing; a placement that keeps the facing keeps
    // the pose as well.
    if (placement.direction != 4) {
        unit->pose = 0;
        unit->direction = placement.direction;
    }
    unit->interaction &= ~unitInteractStarted;
    unit->stateFlags |= unitStatePlaced;
}
