/*
 * Forwards the field scene's requests to the scene manager, the profiles and the music service,
 * checking each for null first, so that an absent one gives false or, for the music, does nothing.
 */
#include "app/scenes/field_requests.h"

#include "engine/data/error.h"
#include "field/profiles/game_profiles.h"
#include "game/sound/bgm.h"
#include "ui/scene/scene.h"

bool vqGameFieldRequests::showScene(int32_t index, bool clearStack, const char* label, const char* second,
                                    int32_t value) {
    return scenes_ && scenes_->selectNamed(index, clearStack, label, second, value);
}

bool vqGameFieldRequests::currentSlotValid() {
    vqProfiles* profiles = gameProfiles();
    return profiles && profiles->checkTag(profiles->currentSlot());
}

bool vqGameFieldRequests::reloadCurrentProfile() {
    vqProfiles* profiles = gameProfiles();
    // "profld" is recorded here only when there are no profiles; otherwise their own result is
    // passed on.
    if (profiles) return profiles->reloadCurrent();
    errorSet("profld");
    return false;
}

bool vqGameFieldRequests::loadResumeProfile() {
    vqProfiles* profiles = gameProfiles();
    return profiles && profiles->load(vqProfiles::resumeSlot);
}

void vqGameFieldRequests::stopMusic(float seconds) {
    if (music_) music_->requestStop(seconds);
}
