/*
 * Points the field camera at a unit: each public function looks one up, by name or as the nearest
 * anchor, and a shared helper makes the camera follow it and then records the mode.
 */
#include "field/play/camera/camera_targets.h"

#include "engine/data/error.h"
#include "field/play/field.h"

namespace {

vqFieldUnit* nearestAnchor(vqField& field, const vqFieldUnit* to) {
    vqFieldUnit* anchor = nullptr;
    return field.npc.findNearestAnchor(anchor, to ? to : &field.player, field.screenWidth) ? anchor : nullptr;
}

bool follow(vqField& field, vqFieldUnit* unit, bool followX, bool followY, int32_t mode, bool snap) {
    // A failed anchor search arrives here as null, so this one test leaves camera and mode
    // untouched for the three anchor functions.
    if (!unit) return false;
    field.camera.followUnit(unit, followX, followY, snap);
    field.camera.mode = mode;
    return true;
}

} // namespace

bool focusCameraOnNpc(vqField& field, const char* name, bool snap) {
    vqFieldUnit* unit = nullptr;
    if (!field.npc.findByName(unit, name)) {
        errorSet("fcs inv-npc:%s", name ? name : "");
        return false;
    }
    return follow(field, unit, true, true, 2, snap);
}

bool focusCameraOnNearestAnchor(vqField& field, bool snap) {
    return follow(field, nearestAnchor(field, nullptr), true, true, 2, snap);
}

bool focusCameraXOnNearestAnchor(vqField& field, bool snap) {
    return follow(field, nearestAnchor(field, nullptr), true, false, 4, snap);
}

bool focusCameraYOnNearestAnchor(vqField& field, const vqFieldUnit* unit, bool snap) {
    return follow(field, nearestAnchor(field, unit), false, true, 3, snap);
}
