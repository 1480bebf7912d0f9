// The units that steer the camera or act on the whole view: the camera anchor, the boundary line
// that rebinds the camera when the player crosses it, the quake, the colour filter, the parallax
// strip and the picture that slides in from an edge of the view while its parent lives.
#include "engine/data/error.h"
#include "field/units/behaviours.h"
#include "field/units/camera/camera_steps.h"
#include "field/units/field_context.h"
#include "field/units/toolkit.h"
#include "field/units/triggers/trigger_steps.h"
#include "field/units/unit_handlers.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"
#include "ui/draw/letterbox.h"
#include "ui/draw/texture_slots.h"

#include <cmath>

namespace {

void showFrameZero(vqFieldUnit* unit) {
    unitResetAnimation(unit);
    if (vqFieldUnitPart* part = unitFirstPart(unit)) part->column = part->row = 0;
}

vqViewRect viewOf(vqFieldContext* context) {
    return context && context->view ? context->view->viewRect() : vqViewRect{0, 0, 0, 0};
}

// Init of the members that take no npc map collision.
bool offMapMarkerInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->cellMask &= ~unitCellNpc;
    unitMarkerVisibility(unit, context);
    return true;
}

// Camera anchor (npc 4): moves param pixels per update in the direction it was told.

bool anchorStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    const float speed = unit->param;
    switch (unit->act) {
    case 10:
        unit->vx = -speed, unit->vy = 0, unit->act = 11;
        break;
    case 20:
        unit->vy = -speed, unit->vx = 0, unit->act = 21;
        break;
    case 30:
        unit->vx = speed, unit->vy = 0, unit->act = 31;
        break;
    case 40:
        unit->vy = speed, unit->vx = 0, unit->act = 41;
        break;
    default:
        break;
    }
    if (unit->act == 11 || unit->act == 31) unit->x += unit->vx;
    if (unit->act == 21 || unit->act == 41) unit->y += unit->vy;
    unitMarkerVisibility(unit, context);
    return true;
}

bool anchorAct(vqFieldUnit* unit, vqFieldContext*, const char* name) {
    return unitSetActIfNamed(unit, name, "L", 10) || unitSetActIfNamed(unit, name, "U", 20) ||
           unitSetActIfNamed(unit, name, "R", 30) || unitSetActIfNamed(unit, name, "D", 40);
}

// Camera boundary (npc 65): act 1 a vertical line crossed sideways, act 0 a horizontal one
// crossed up or down; scratchWord is the side the player was last seen on (0 left or above).

bool boundaryInit(vqFieldUnit* unit, vqFieldContext* context) {
    const bool vertical = unit->direction != 0;
    unitSpanToWalls(unit, context, vertical);
    unit->act = vertical ? 1 : 0;
    unit->drawFlags |= unitDrawNoFacing;
    unit->interaction &= ~unitInteractTouchEvent;
    unitMarkerVisibility(unit, context);
    return true;
}

// Whether the player went over to the other side; the side is updated.
bool crossedLine(int16_t& side, float player, float line, float half) {
    if (side == 0 && player > line + half) return side = 1, true;
    if (side == 1 && player < line - half) return side = 0, true;
    return false;
}

bool boundaryStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    const vqFieldUnit* p = context ? context->player : nullptr;
    const bool overlap = p && std::fabs(unit->x - p->x) < float(unit->boxHalfW + p->boxHalfW) &&
                         std::fabs(unit->y - p->y) < float(unit->boxHalfH + p->boxHalfH);
    if (overlap && (unit->act == 0 || unit->act == 1)) {
        const bool vertical = unit->act == 1;
        const float at = vertical ? p->x : p->y, line = vertical ? unit->x : unit->y;
        const float half = vertical ? unit->boxHalfW : unit->boxHalfH;
        if (crossedLine(unit->scratchWord, at, line, half)) {
            // 0 always the anchor; 1 the player beyond the line, 2 before it; others nothing.
            const int32_t mode = unit->param;
            if (mode <= 2) {
                const bool toPlayer = mode != 0 && ((at > line) == (mode == 1));
                if (toPlayer)
                    resetCameraFocusOnPlayer(context, false);
                else if (vertical)
                    focusCameraXOnNearestAnchor(context, false);
                else
                    focusCameraYOnNearestAnchor(context, nullptr, false);
            }
        }
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Quake (npc 95): the view shakes while its flag holds.

bool quakeInit(vqFieldUnit* unit, vqFieldContext* context) {
    unit->unitFlags &= ~unitFlagActive;
    return offMapMarkerInit(unit, context);
}

bool quakeStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if ((unit->flagId == 0 || unitTestFlag(unit, context)) && context && context->view)
        context->view->startShake(2, unit->param);
    unitMarkerVisibility(unit, context);
    return true;
}

// Colour filter (npc 60): its name sets the field's overlay once.

bool colorFilterStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    if (unit->act == 0) {
        float v[4];
        if (parseFilterSpec(unit->name, v)) {
            if (context && context->overlay) {
                context->overlay->red = v[0];
                context->overlay->green = v[1];
                context->overlay->blue = v[2];
                context->overlay->alpha = v[3];
            }
            unit->act = 1;
            unit->actStep = 0;
            unit->actTimer = 0;
        } else {
            errorSet("fltr:%s", unit->name);
        }
    }
    unitMarkerVisibility(unit, context);
    return true;
}

// Parallax strip (npc 21): scrolls left at a speed by its param and re-enters from the room's
// right end; it moves at half the camera's vertical speed.

bool parallaxInit(vqFieldUnit* unit, vqFieldContext*) {
    unit->cellMask &= ~unitCellNpc;
    unit->drawFlags |= unitDrawNoFacing;
    vqFieldUnitPart* part = unitFirstPart(unit);
    switch (unit->param) {
    case 0:
        unit->vx = -3.0f;
        break;
    case 1:
        unit->vx = -1.5f;
        if (part) {
            part->sheetY = int16_t(part->sheetY + part->frameH);
            part->frameW = int16_t(part->frameW * 3 / 4);
        }
        break;
    case 2:
        unit->vx = -1.0f;
        if (part) {
            part->sheetY = int16_t(part->sheetY + 2 * part->frameH);
            part->frameW = int16_t(part->frameW / 2);
            part->frameH = int16_t(part->frameH / 2);
        }
        break;
    case 3:
        unit->vx = -0.5f;
        if (part) {
            part->sheetY = int16_t(part->sheetY + 2 * part->frameH + part->frameH / 2);
            part->frameW = int16_t(part->frameW / 3);
            part->frameH = int16_t(part->frameH / 2);
        }
        break;
    default:
        unit->vx = 0;
        break;
    }
    return true;
}

bool parallaxStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    const vqFieldUnitPart* part = unitFirstPart(unit);
    const float halfW = part ? float(part->frameW / 2) : 0;
    unit->x += unit->vx;
    if (unit->x < -halfW) unit->x = unitMapWidth(context) + halfW;
    unit->y = viewOf(context).top * 0.5f + unit->homeY;
    showFrameZero(unit);
    return true;
}

// Screen-edge slider (ext 265): scratchWord is how far it has slid in.

bool sliderInit(vqFieldUnit* unit, vqFieldContext*) {
    unit->cellMask &= ~unitCellNpc;
    unitFollowParent(unit);
    unit->unitFlags &= ~unitFlagActive;
    return true;
}

bool sliderParentLives(const vqFieldUnit* unit) {
    const vqFieldUnit* parent = unit->parent;
    return unitAlive(parent) &&
           (!(unit->kindFlags & unitKindFlagParentSerial) || parent->serial == unit->serial);
}

bool sliderStep(vqFieldUnit* unit, vqFieldContext* context, const vqInput*) {
    ++unit->actTimer;
    const int32_t jitter = unit->actTimer % 2 == 0 ? -8 : 0;
    const vqFieldUnitPart* part = unitFirstPart(unit);
    const int32_t w = part ? part->frameW : 0, h = part ? part->frameH : 0;
    if (unit->act == 0) {
        if (!sliderParentLives(unit))
            unit->act = 1;
        else if (unit->scratchWord < w)
            ++unit->scratchWord;
    }
    if (unit->act == 1 && --unit->scratchWord <= 0) {
        unit->scratchWord = 0;
        unit->act = 2;
        unitRemove(unit, context);
        return true;
    }
    if (unit->act > 1) return true;
    const vqViewRect view = viewOf(context);
    if (unit->direction == 0)
        unit->x = view.left - float(w / 2) + float(unit->scratchWord);
    else
        unit->x = view.left + view.width + float(w / 2) - float(unit->scratchWord);
    unit->y = view.top + float(h / 2) + float(h * unit->param + jitter);
    showFrameZero(unit);
    return true;
}

} // namespace

ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCameraAnchor, .init = offMapMarkerInit, .step = anchorStep,
                           .act = anchorAct, .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourCameraBoundary, .init = boundaryInit, .step = boundaryStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourQuake, .init = quakeInit, .step = quakeStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourColorFilter, .init = unitMarkerInit, .step = colorFilterStep,
                           .touch = unitTouchNoEffect, .pushOut = unitPushOutNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourParallaxStrip, .init = parallaxInit, .step = parallaxStep,
                           .touch = unitTouchNoEffect)
ZN_UNIT_BEHAVIOUR_HANDLERS(unitBehaviourScreenEdgeSlider, .init = sliderInit, .step = sliderStep)

// The kinds of unit this file makes: generator table, type id, behaviour and row.
ZN_UNIT_KINDS(
    cameraUnitsKinds,
    ZN_UNIT_KIND("npc-gen", 4, unitBehaviourCameraAnchor, .sheet = areaFuDebug, .frameX = 40, .frameW = 8,
                 .frameH = 8, .boxHalfW = 1, .boxHalfH = 1, .mapHalfW = 1, .mapHalfH = 1),
    ZN_UNIT_KIND("npc-gen", 21, unitBehaviourParallaxStrip, .sheet = areaMap2, .frameW = 112, .frameH = 16),
    ZN_UNIT_KIND("npc-gen", 60, unitBehaviourColorFilter, .sheet = areaFuDebug, .frameX = 120, .frameW = 8,
                 .frameH = 8, .boxHalfW = 2, .boxHalfH = 2, .mapHalfW = 2, .mapHalfH = 2),
    ZN_UNIT_KIND("npc-gen", 65, unitBehaviourCameraBoundary, .sheet = areaFuDebug, .frameX = 48, .frameY = 8,
                 .frameW = 8, .frameH = 8, .boxHalfW = 4, .boxHalfH = 4),
    ZN_UNIT_KIND("npc-gen", 95, unitBehaviourQuake, .sheet = areaFuDebug, .frameX = 80, .frameY = 8,
                 .frameW = 8, .frameH = 8),
    ZN_UNIT_KIND("ext-gen", 265, unitBehaviourScreenEdgeSlider, .sheet = areaMap0, .frameY = 224, .frameW = 8,
                 .frameH = 32))
