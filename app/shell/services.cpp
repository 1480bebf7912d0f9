#include "app/shell/services.h"

bool serviceKeepAudioLibrary() {
    // Nothing to locate or keep loaded: the audio device layer is part of the program.
    return true;
}

bool serviceMakeCloud(vqMainWindow&, const char*& name) {
    name = "";
    return true;
}

void serviceSetMusicPaused(bool) {}

void serviceStopAllSoundEffects() {}

void serviceMarkSoundEffect(int32_t) {}
