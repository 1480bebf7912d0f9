#include "app/scenes/field_requests.h"

#include "engine/data/error.h"
#include "field/profiles/game_profiles.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "ui/scene/scene.h"
#include "ui/screen/ui_services.h"

namespace {

class GameFieldRequests : public vqFieldRequestSeam {
public:
    bool showScene(int32_t index, bool clearStack, const char* label, const char* second,
                   int32_t value) override {
        return gScenes && gScenes->selectNamed(index, clearStack, label, second, value);
    }
    bool currentSlotValid() override {
        vqProfiles* profiles = gameProfiles();
        return profiles && profiles->checkTag(profiles->currentSlot());
    }
    bool reloadCurrentProfile() override {
        vqProfiles* profiles = gameProfiles();
        if (profiles) return profiles->reloadCurrent();
        errorSet("profld");
        return false;
    }
    bool loadResumeProfile() override {
        vqProfiles* profiles = gameProfiles();
        return profiles && profiles->load(vqProfiles::resumeSlot);
    }
    void stopMusic(float seconds) override {
        if (vqBgm* bgm = gameBgm()) bgm->requestStop(seconds);
    }
};
GameFieldRequests gameRequests;

} // namespace

vqFieldRequestSeam& gameFieldRequests() {
    return gameRequests;
}
