/*
 * Turns the exit type of a finished event into a scene switch or a profile reload; `handled` tells
 * a request that failed from a type that does not belong here.
 */
#include "app/scenes/field_save_requests.h"

#include "app/scenes/core/scene.h"
#include "app/scenes/slot_scenes.h"
#include "app/ui/ui_services.h"
#include "field/play/event_seam.h"
#include "field/profiles/game_profiles.h"

namespace {

bool toSlots() {
    return switchSceneWithArg(sceneSlots, true, vqScene_slots::modeStart);
}

} // namespace

bool executeSaveRequest(const vqEventExit& exit, bool& handled) {
    handled = true;
    switch (exit.type) {
    case 2:
        return gScenes && gScenes->selectNamed(sceneWorld, false, exit.label, nullptr, exit.value);
    case 6:
        return toSlots();
    case 7: {
        vqProfiles* profiles = gameProfiles();
        // Without profiles, or with an invalid tag in the current slot, the player gets the slot
        // scene instead.
        if (profiles && profiles->checkTag(profiles->currentSlot())) return switchScene(sceneAuto, true);
        return toSlots();
    }
    case 8:
        return gScenes &&
               gScenes->selectNamed(sceneSlots, false, exit.label, exit.second, vqScene_slots::modeSave);
    case 11: {
        vqProfiles* profiles = gameProfiles();
        // The short circuit keeps the order: the field is entered only after the reload has
        // succeeded.
        return profiles && profiles->reloadCurrent() && switchToField("IN");
    }
    default:
        handled = false;
        return false;
    }
}
