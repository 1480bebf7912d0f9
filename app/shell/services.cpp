#include "app/shell/services.h"

#include "app/shell/main_window.h"
#include "app/ui/screen_metrics.h"
#include "app/ui/speakers.h"
#include "app/ui/ui_services.h"
#include "field/units/type_registry.h"
#include "game/state/cloud.h"

bool serviceKeepAudioLibrary() {
    // Nothing to locate or keep loaded: the audio device layer is part of the program.
    return true;
}

bool serviceMakeCloud(vqMainWindow& window, const char*& name) {
    window.cloud = cloudCreate();
    window.deleteCloud = [](vqCloud* cloud) { delete cloud; };
    name = window.cloud ? window.cloud->serviceName() : "";
    return window.cloud && window.cloud->init();
}

void serviceSetMusicPaused(bool) {}

void serviceStopAllSoundEffects() {}

void serviceMarkSoundEffect(int32_t) {}

void serviceStartMarkedSoundEffects() {}

namespace {

int32_t savePrepareUpdates = 0;

} // namespace

bool serviceSavePrepareStep(bool& complete) {
    if (savePrepareUpdates < 60) ++savePrepareUpdates;
    complete = savePrepareUpdates >= 60;
    return true;
}

void serviceDrawSavePrepare(vqDraw&) {}

int32_t serviceSavePlayStatus() {
    return 256;
}

void serviceUpdateSaveStatus() {}

void serviceDrawSaveStatus(vqDraw&) {}

void serviceDrawPhaseOverlay(vqDraw&) {}

namespace {

class RegistrySpeakers : public zniSpeakers {
public:
    const char* typeRowName(int32_t kind, int32_t typeId) override {
        const vqUnitTypeRegistry* registry = gUnitTypeRegistry ? gUnitTypeRegistry : own();
        // Looked up quietly: a face that names no unit type is refused, not an error of the game.
        for (int32_t i = 0; registry && i < registry->count; ++i) {
            const vqUnitTypeTable& table = registry->entries[i];
            if (table.kind == kind && typeId >= table.firstId && typeId < table.firstId + table.count)
                return table.rows[typeId - table.firstId].name;
        }
        return nullptr;
    }
    bool place(const vqFieldUnit*, vqSpeakerPlace&) override { return false; }

private:
    // The generator tables, as game initialisation registers them, while the game has no registry.
    const vqUnitTypeRegistry* own() {
        if (!made_) {
            made_ = true;
            registerUnitTypeTables(registry_);
            if (gameEdition == 5) registerEditionUnitTypeTables(registry_);
        }
        return &registry_;
    }
    vqUnitTypeRegistry registry_;
    bool made_ = false;
};
RegistrySpeakers registrySpeakers;

} // namespace

void serviceRegisterSpeakers() {
    speakersSet(&registrySpeakers);
}

void serviceRegisterUiHooks() {
    savePrepareUpdates = 0;
    gUiHooks.markSound = serviceMarkSoundEffect;
    gUiHooks.stopAllSounds = serviceStopAllSoundEffects;
    gUiHooks.startMarkedSounds = serviceStartMarkedSoundEffects;
    gUiHooks.savePlayStatus = serviceSavePlayStatus;
    gUiHooks.updateSaveStatus = serviceUpdateSaveStatus;
    gUiHooks.drawSaveStatus = serviceDrawSaveStatus;
    gUiHooks.drawPhaseOverlay = serviceDrawPhaseOverlay;
}
