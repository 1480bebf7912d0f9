/*
 * Binds the camera's axes to the nearest anchor or hands them back to the player. Both focus calls
 * search first and change the camera only once an anchor is found, so a failed search leaves
 * target and mode untouched.
 */
#include "field/units/camera/camera_steps.h"

#include "field/play/camera/camera_focus.h"
#include "field/units/field_context.h"
#include "field/units/map_seam.h"
#include "field/units/unit_list.h"
#include "field/units/view_seam.h"

namespace {

// The view's width goes into the search as its measure of reach; a missing context, camera, npc
// list or unit counts as no anchor.
vqFieldUnit* nearestAnchor(vqFieldContext* context, const vqFieldUnit* to) {
    if (!context || !context->camera || !context->npcList || !to) return nullptr;
    vqFieldUnit* anchor = nullptr;
    if (!context->npcList->findNearestAnchor(anchor, to, unitViewWidth(context))) return nullptr;
    return anchor;
}

} // namespace

bool focusCameraXOnNearestAnchor(vqFieldContext* context, bool snap) {
    vqFieldUnit* anchor = nearestAnchor(context, context ? context->player : nullptr);
    if (!anchor) return false;
    // The target is the address of the anchor's x, not a copy of its value.
    context->camera->x.setTarget(&anchor->x, snap);
    context->camera->mode = 4;
    return true;
}

bool focusCameraYOnNearestAnchor(vqFieldContext* context, const vqFieldUnit* unit, bool snap) {
    vqFieldUnit* anchor = nearestAnchor(context, unit ? unit : context ? context->player : nullptr);
    if (!anchor) return false;
    context->camera->y.setTarget(&anchor->y, snap);
    context->camera->mode = 3;
    return true;
}

void resetCameraFocusOnPlayer(vqFieldContext* context, bool snap) {
    if (!context) return;
    // The view mode is reset even when there is no camera to move.
    if (context->viewMode == 2) context->viewMode = 0;
    if (context->camera) context->camera->followPlayer(context->camera->defaultOffset, snap);
}

float unitViewWidth(vqFieldContext* context) {
    return context && context->view ? context->view->viewRect().width : 0;
}

float unitMapWidth(vqFieldContext* context) {
    return context && context->collisionLayer ? context->collisionLayer->pixelWidth() : 0;
}
