#include "field/units/camera/camera_steps.h"

#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"

namespace {

vqFieldUnit* nearestAnchor(vqFieldContext* context, const vqFieldUnit* to) {
    if (!context || !context->view || !context->npcList || !to) return nullptr;
    vqFieldUnit* anchor = nullptr;
    if (!context->npcList->findNearestAnchor(anchor, to, unitViewWidth(context))) return nullptr;
    return anchor;
}

} // namespace

bool focusCameraXOnNearestAnchor(vqFieldContext* context, bool snap) {
    vqFieldUnit* anchor = nearestAnchor(context, context ? context->player : nullptr);
    if (!anchor) return false;
    context->view->followX(&anchor->x, snap);
    return true;
}

bool focusCameraYOnNearestAnchor(vqFieldContext* context, const vqFieldUnit* unit, bool snap) {
    vqFieldUnit* anchor = nearestAnchor(context, unit ? unit : context ? context->player : nullptr);
    if (!anchor) return false;
    context->view->followY(&anchor->y, snap);
    return true;
}

void resetCameraFocusOnPlayer(vqFieldContext* context, bool snap) {
    if (!context) return;
    if (context->viewMode == 2) context->viewMode = 0;
    if (context->view) context->view->followPlayerAgain(snap);
}

float unitViewWidth(vqFieldContext* context) {
    return context && context->view ? context->view->viewRect().width : 0;
}

float unitMapWidth(vqFieldContext* context) {
    return context && context->collisionLayer ? context->collisionLayer->pixelWidth() : 0;
}
