#include "app/shell/services.h"

#include "app/shell/main_window.h"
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
