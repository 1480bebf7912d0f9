#include "field/units/unit.h"

#include "engine/data/error.h"
#include "field/units/field_context.h"

#include <cstring>

void copyUnitName(char (&out)[unitNameSize], const char* name) {
    size_t n = 0;
    if (name) {
        while (n < unitNameSize - 1 && name[n]) ++n;
        std::memcpy(out, name, n);
    }
    out[n] = '\0';
}

bool sendUnitMessage(vqFieldUnit* unit, int message, void* argument, vqFieldContext* context) {
    if (!unit || !unit->behaviour || !unitAlive(unit)) return false;
    if (unit->behaviour(unit, message, argument, context)) return true;
    return unitDefaultMessage(unit, message, argument, context);
}

// Handlers read these arguments and never write them; the message's argument is untyped.
bool sendUnitAct(vqFieldUnit* unit, const char* actName, vqFieldContext* context) {
    return sendUnitMessage(unit, unitMsgAct, const_cast<char*>(actName), context);
}

bool sendUnitStep(vqFieldUnit* unit, int message, const vqInput* input, vqFieldContext* context) {
    return sendUnitMessage(unit, message, const_cast<vqInput*>(input), context);
}

void unitSetAct(vqFieldUnit* unit, uint8_t act) {
    unit->act = act;
    unit->actStep = 0;
    unit->actTimer = 0;
}

bool parseActNumber(const char* name, uint8_t& act) {
    if (!name || !name[0]) {
        errorSet("npcsw");
        return false;
    }
    if (name[0] < '0' || name[0] > '9') return false;
    // Kept in a byte: only n modulo 256 matters, so long digit runs cannot overflow.
    uint32_t n = 0;
    for (const char* p = name; *p >= '0' && *p <= '9'; ++p) n = (n * 10 + uint32_t(*p - '0')) & 0xff;
    act = static_cast<uint8_t>(n * 10);
    return true;
}

bool unitSetActIfNamed(vqFieldUnit* unit, const char* name, const char* candidate, uint8_t act) {
    if (!unit || !name || !candidate || std::strcmp(name, candidate) != 0) return false;
    unitSetAct(unit, act);
    return true;
}

void applyUnitPlacement(vqFieldUnit* unit, const vqUnitPlacement& placement, vqFieldContext* context) {
    unit->x = placement.x;
    unit->y = placement.y;
    const int32_t cw = context ? static_cast<int32_t>(context->cellW) : 0;
    if (cw > 0) {
        const int32_t column = static_cast<int32_t>(placement.x) / cw;
        unit->homeX = static_cast<float>(column * cw + cw / 2);
    }
    unit->contact |= placement.contact;
    if (placement.direction != 4) {
        unit->pose = 0;
        unit->direction = placement.direction;
    }
    unit->interaction &= ~unitInteractStarted;
    unit->stateFlags |= unitStatePlaced;
}
