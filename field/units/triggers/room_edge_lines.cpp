// The units a room is entered and left by: the placement marker (the player is put at named
// units, "pos1" by default) and the four room-edge lines, each a touch line across the room's edge
// whose event is its name behind "toL2", "toR2", "toU2" or "toD2".
#include "field/units/behaviours.h"
#include "field/units/field_context.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit.h"
#include "field/units/unit_handlers.h"
#include "ui/draw/texture_slots.h"

namespace {

struct EdgeLine {
    const char* prefix;
    bool vertical;
    float cellsX, cellsY; // the move after the span, in cells
};

bool edgeLineInit(const EdgeLine& line, vqFieldUnit* unit, vqFieldContext* context) {
    unitSpanToWalls(unit, context, line.vertical);
    prefixUnitName(unit, line.prefix);
    if (context) {
        unit->x += line.cellsX * context->cellW;
        unit->y += line.cellsY * context->cellH;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

bool edgeLineStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    unitArmTouchEvent(unit, context);
    return true;
}

bool toL2Init(vqFieldUnit* unit, vqFieldContext* context) {
    return edgeLineInit({"toL2", true, -1, 0}, unit, context);
}

bool toR2Init(vqFieldUnit* unit, vqFieldContext* context) {
    return edgeLineInit({"toR2", true, 1, 0}, unit, context);
}

bool toU2Init(vqFieldUnit* unit, vqFieldContext* context) {
    return edgeLineInit({"toU2", false, 0, -2}, unit, context);
}

bool toD2Init(vqFieldUnit* unit, vqFieldContext* context) {
    return edgeLineInit({"toD2", false, 0, 2}, unit, context);
}

bool markerInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (!unit->name[0]) copyUnitName(unit->name, "pos1");
    unit->unitFlags &= ~unitFlagActive;
    unitMarkerVisibility(unit, context);
    return true;
}

bool markerStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    unitMarkerVisibility(unit, context);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourPosMarker, .init = markerInit, .step = markerStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourToL2, .init = toL2Init, .step = edgeLineStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourToR2, .init = toR2Init, .step = edgeLineStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourToU2, .init = toU2Init, .step = edgeLineStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourToD2, .init = toD2Init, .step = edgeLineStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    roomEdgeLinesKinds,
    ZN_UNIT_KIND("npc-gen", 27, unitBehaviourToL2, .sheet = areaFuPtcl, .frameX = 216, .frameY = 232,
                 .frameW = 24, .frameH = 8, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 3, .mapHalfH = 3),
    ZN_UNIT_KIND("npc-gen", 28, unitBehaviourToU2, .sheet = areaFuPtcl, .frameX = 240, .frameY = 232,
                 .frameW = 8, .frameH = 24, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 3, .mapHalfH = 3),
    ZN_UNIT_KIND("npc-gen", 29, unitBehaviourToR2, .sheet = areaFuPtcl, .frameX = 216, .frameY = 240,
                 .frameW = 24, .frameH = 8, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 3, .mapHalfH = 3),
    ZN_UNIT_KIND("npc-gen", 30, unitBehaviourToD2, .sheet = areaFuPtcl, .frameX = 248, .frameY = 232,
                 .frameW = 8, .frameH = 24, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 3, .mapHalfH = 3),
    ZN_UNIT_KIND("npc-gen", 59, unitBehaviourPosMarker, .sheet = areaFuDebug, .frameX = 40, .frameY = 8,
                 .frameW = 8, .frameH = 8, .boxHalfW = 4, .boxHalfH = 4))
