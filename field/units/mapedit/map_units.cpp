// The units that change the room's tile grids: the tile line that grows and shrinks with its
// flag, the cell eater, chained breakable blocks, the layer switch and the rising block.
#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/mapedit/map_edits.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/view_seam.h"
#include "ui/draw/texture_slots.h"
#include "ui/screen/sound_slots.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t attributeRisingBlock = 772;

bool playerNotDying(const vqFieldContext* context) {
    return !context || !context->player || context->player->act < unitActDying;
}

// No line is longer than the map is wide or high; the bound keeps a grid without a blocking cell
// from running on.
int32_t lineBound(const vqFieldContext* context) {
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    return map ? map->usedColumns() + map->usedRows() + 2 : 0;
}

// Tile line (npc 5).

bool tileLineInit(vqFieldUnit* unit, vqFieldContext* context) {
    uint16_t tile = 0;
    const vqUnitMap* map = context ? context->collisionLayer : nullptr;
    const bool read = map && context->cellW > 0 && context->cellH > 0 &&
                      map->tileAt(int32_t(std::trunc(unit->x / context->cellW)),
                                  int32_t(std::trunc(unit->y / context->cellH)), false, tile);
    if (!read) {
        errorSet("mpt-g");
        return true;
    }
    unit->cellUnder = int16_t(tile);
    // No npc map collision: pushed off the solid tile it stands on after a blocked extension, it
    // would retract out of step with its cells and never reach home.
    unit->cellMask &= ~unitCellNpc;
    if (unitTestFlag(unit, context)) unit->act = 1;
    unitMarkerVisibility(unit, context);
    return true;
}

bool tileLineStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    bool restored = false;
    switch (unit->act) {
    case 0:
        unitSetAct(unit, 10);
        break;
    case 1:
        // Grown at once, without sound: the flag was set before the room loaded.
        for (int32_t n = lineBound(context); n > 0 && unitExtendTileLine(unit, context); --n) {
        }
        unitSetAct(unit, 20);
        break;
    case 10:
    case 11:
        if (unit->act == 10) {
            if (!(playerNotDying(context) && unitTestFlag(unit, context))) break;
            unitSetAct(unit, 11);
        }
        if (++unit->actTimer < 8) break;
        unit->actTimer = 0;
        if (unitExtendTileLine(unit, context))
            unitMarkSound(context, seShutter);
        else
            unitSetAct(unit, 20);
        break;
    case 20:
    case 21:
        if (unit->act == 20) {
            if (!(playerNotDying(context) && !unitTestFlag(unit, context))) break;
            unitSetAct(unit, 21);
        }
        if (++unit->actTimer < 8) break;
        unit->actTimer = 0;
        if (unitRetractTileLine(unit, context, restored)) {
            if (restored) unitMarkSound(context, seShutter);
        } else {
            unitSetAct(unit, 10);
        }
        break;
    case 40:
        for (int32_t n = lineBound(context); n > 0 && unitRetractTileLine(unit, context, restored); --n) {
        }
        unitSetAct(unit, 41);
        break;
    default:
        break;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Cell eater (npc 46): eats once, at load when its flag is set, or at the step after "eat".

bool cellEaterInit(vqFieldUnit* unit, vqFieldContext* context) {
    // It stands in the block it eats: map collision would push it out of it first.
    unit->cellMask &= ~unitCellNpc;
    if (unitTestFlag(unit, context)) {
        unitEatCells(unit, context);
        unit->act = 10;
    }
    unitMarkerVisibility(unit, context);
    return true;
}

bool cellEaterAct(vqFieldUnit* unit, vqFieldContext* context, const char* name) {
    if (!name || std::strcmp(name, "eat") != 0) return false;
    unitSetFlag(unit, context);
    if (unit->act == 0) unitSetAct(unit, 1);
    return true;
}

bool cellEaterStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 1 || (unit->act == 0 && unitTestFlag(unit, context))) {
        unitEatCells(unit, context);
        unitSetAct(unit, 10);
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Chain block (npc 34): a destroyed block breaks its chained neighbours one link every 10 updates.

bool chainBlockInit(vqFieldUnit* unit, vqFieldContext* context) {
    if (unitTestFlag(unit, context) || unit->param == 2) {
        // Broken on an earlier visit, or the continuation of such a chain: cleared silently.
        unitSpreadChainBlock(unit, context, false);
        return true;
    }
    unit->unitFlags |= unitFlagSolidBlock;
    if (unit->param == 1) {
        unit->act = unitActDying;
        unit->unitFlags &= ~unitFlagActive;
    }
    return true;
}

bool chainBlockStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0) {
        unitAnimate(unit, 3, 0, 0, 2, 20);
        return true;
    }
    if (unit->act != unitActDying) return false;
    unit->drawFlags |= unitDrawHidden;
    unit->unitFlags &= ~unitFlagActive;
    if (unit->param == 1) {
        if (++unit->actTimer < 10) return true;
    } else {
        unitSetFlag(unit, context);
    }
    unitSpreadChainBlock(unit, context, true);
    return true;
}

// Layer switch (npc 54).

bool layerSwitchInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->unitFlags &= ~unitFlagActive;
    unit->cellMask = 0;
    unitMarkerVisibility(unit, context);
    return true;
}

bool layerSwitchStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0 && unitTestFlag(unit, context))
        unitSetAct(unit, unitWriteLayerCells(unit, context, false) ? 10 : 60);
    else if (unit->act == 10 && !unitTestFlag(unit, context))
        unitSetAct(unit, unitWriteLayerCells(unit, context, true) ? 0 : 60);
    unitMarkerVisibility(unit, context);
    return true;
}

// Rising block (npc 49): a 2 x 4 patch of the map that rises to the ceiling when the player
// comes near and becomes solid ground there.

bool risingTile(vqFieldContext* context, uint16_t& tile) {
    return context && context->collisionLayer &&
           context->collisionLayer->findAttribute(attributeRisingBlock, tile);
}

bool risingBlockInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->unitFlags |= unitFlagSolid | unitFlagSolidBlock | unitFlagArmoured;
    unit->homeX = unit->x;
    unit->homeY = unit->y;
    uint16_t tile = 0;
    if (risingTile(context, tile)) {
        markUnitOnMap(unit, context, tile, 2, 4);
        unit->cellMask &= ~unitCellNpc;
    }
    return true;
}

bool risingBlockStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 30) unitSetAct(unit, 1);
    if (unit->act == 0) {
        if (unit->flagId && !unitTestFlag(unit, context)) {
            unitShowRow(unit, 0);
            return true;
        }
        if (!unitDetectPlayer(unit, context, 2, 8, 2, 8)) {
            unitAnimate(unit, 3, 0, 0, 2, 6);
            return true;
        }
        unitMarkSound(context, seAppear);
        unitSetAct(unit, 1);
    }
    if (unit->act == 1) {
        markUnitOnMap(unit, context, 0, 2, 4);
        unit->cellMask |= unitCellNpc;
        unitSetAct(unit, 2);
    }
    if (unit->act == 2) {
        if (unit->contact & contactTop) {
            if (!isUnitOffScreen(unit, context, 0, 0)) {
                unitMarkSound(context, seQuake);
                if (context->view) context->view->startShake(10, 3);
            }
            unit->cellMask &= ~unitCellNpc;
            uint16_t tile = 0;
            if (risingTile(context, tile)) {
                markUnitOnMap(unit, context, tile, 2, 4);
                unit->vy = 0;
                unitSetAct(unit, 3);
            }
        } else {
            unit->vy = -2;
            unit->y -= 2;
        }
    }
    if (unit->act == 1 || unit->act == 2 || unit->act == 3 || unit->act == 20) unitShowRow(unit, 1);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourTileLine, .init = tileLineInit, .step = tileLineStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCellEater, .init = cellEaterInit, .step = cellEaterStep,
                           .act = cellEaterAct)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourChainBlock, .init = chainBlockInit, .step = chainBlockStep,
                           .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourMapLayerSwitch, .init = layerSwitchInit, .step = layerSwitchStep)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourRisingBlock, .init = risingBlockInit, .step = risingBlockStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(mapUnitsKinds,
              ZN_UNIT_KIND("npc-gen", 5, unitBehaviourTileLine, .sheet = areaFuDebug, .frameX = 48,
                           .frameW = 8, .frameH = 8, .lock = 1, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 1,
                           .mapHalfH = 1),
              ZN_UNIT_KIND("npc-gen", 34, unitBehaviourChainBlock, .sheet = areaMap0Generic, .frameX = 232,
                           .frameY = 104, .frameW = 12, .frameH = 12, .damageClass = 5, .lock = 1,
                           .boxHalfW = 6, .boxHalfH = 4, .life = 3),
              ZN_UNIT_KIND("npc-gen", 46, unitBehaviourCellEater, .sheet = areaFuMap),
              ZN_UNIT_KIND("npc-gen", 49, unitBehaviourRisingBlock, .sheet = areaFuMap, .frameX = 240,
                           .frameY = 184, .frameW = 16, .frameH = 32, .lock = 1, .boxHalfW = 8,
                           .boxHalfH = 16, .mapHalfW = 8, .mapHalfH = 16),
              ZN_UNIT_KIND("npc-gen", 54, unitBehaviourMapLayerSwitch, .sheet = areaFuDebug, .frameX = 112,
                           .frameW = 8, .frameH = 8, .lock = 1))
