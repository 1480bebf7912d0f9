#include "app/shell/services.h"

#include "app/shell/main_window.h"
#include "game/state/cloud.h"
#include "app/ui/ui_services.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"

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

void serviceSetMusicPaused(bool paused) {
    if (vqBgm* music = gameBgm()) music->setPaused(paused);
}

void serviceStopAllSoundEffects() {
    if (vqSe* effects = gameSe()) effects->stopAll();
}

void serviceMarkSoundEffect(int32_t slot) {
    if (vqSe* effects = gameSe()) effects->playIndex(slot);
}

// The marks of an update start once, after the scene's update.
void serviceStartMarkedSoundEffects() {
    soundUpdateEffects();
}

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
