/*
 * Answers the event runner by reading and writing the game's field directly, keeping only a
 * reference to it, so the field must outlive this object. Names are resolved by findUnit, which
 * speaker uses too, so the player's script name works in both.
 */
#include "field/play/events/field_script_api.h"

#include "field/play/field.h"
#include "field/play/room/room.h"
#include "field/units/collision.h"

#include <cstring>

int32_t vqFieldScriptBinding::lockLevel() {
    return field_.context.lockLevel;
}

void vqFieldScriptBinding::setLockLevel(int32_t level) {
    // A level outside 0 to 5 leaves the current one standing, and the caller is not told.
    if (level >= 0 && level <= 5) field_.context.lockLevel = level;
}

void vqFieldScriptBinding::setHudShown(bool shown) {
    field_.hudShown = shown;
}

vqFieldUnit* vqFieldScriptBinding::player() {
    return &field_.player;
}

vqFieldUnit* vqFieldScriptBinding::findUnit(const char* name) {
    if (!name) return nullptr;
    // Matched before the npc list is searched, so an npc of the same name could not be reached by
    // it.
    if (std::strcmp(name, "mpc") == 0) return &field_.player;
    vqFieldUnit* unit = nullptr;
    return field_.npc.findByName(unit, name) ? unit : nullptr;
}

bool vqFieldScriptBinding::isLiveNpc(const vqFieldUnit* unit) {
    return field_.npc.owns(unit) && unitAlive(unit);
}

bool vqFieldScriptBinding::touchesPlayer(vqFieldUnit* unit) {
    return unit && unitTouchesPlayer(unit, &field_.context);
}

void vqFieldScriptBinding::endPlayerInteraction() {
    ::endPlayerInteraction(field_);
}

void vqFieldScriptBinding::cameraOrigin(float& left, float& top) {
    left = float(field_.camera.viewLeft());
    top = float(field_.camera.viewTop());
}

bool vqFieldScriptBinding::cameraSettled() {
    return field_.camera.isSettled();
}

int32_t vqFieldScriptBinding::silhouetteState() {
    return field_.fllr ? field_.fllr->state : -1;
}

int32_t vqFieldScriptBinding::killAllState() {
    return field_.killAllState;
}

void vqFieldScriptBinding::startKillAll() {
    field_.killAllState = 1;
}

int32_t vqFieldScriptBinding::creditsState() {
    return field_.credits.state;
}

int32_t vqFieldScriptBinding::letterboxProgress() {
    return field_.letterbox.progress;
}

bool vqFieldScriptBinding::speaker(const char* name, float& x, float& y, float& spriteHeight) {
    const vqFieldUnit* unit = findUnit(name);
    if (!unit) return false;
    // A unit at x 500 with the view's left at 420 gets 80; one left of the view gets a negative
    // value.
    x = unit->x - float(field_.camera.viewLeft());
    y = unit->y - float(field_.camera.viewTop());
    // A unit without parts still counts as found, with height 0.
    spriteHeight = unit->parts && unit->partCapacity ? float(unit->parts[0].frameH) : 0;
    return true;
}

void vqFieldScriptBinding::setTransferOffset(const vqFieldUnit* from) {
    if (!from) return;
    // Measured from the unit's home, not from where it stands now: a player at 105 and a home at
    // 100 leave 5.
    field_.transferX = field_.player.x - from->homeX;
    field_.transferY = field_.player.y - from->homeY;
}
