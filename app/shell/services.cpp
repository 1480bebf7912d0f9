#include "app/shell/services.h"

#include "engine/platform/audio_device.h"

bool serviceKeepAudioLibrary() {
    // Nothing to locate: the audio device layer is linked in.
    return audioRate > 0;
}

bool serviceMakeCloud(vqMainWindow&, const char*& name) {
    name = "";
    return true;
}

void serviceSetMusicPaused(bool) {}

void serviceStopAllSoundEffects() {}

void serviceMarkSoundEffect(int32_t) {}
