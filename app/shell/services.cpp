#include "app/shell/services.h"

#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"

bool serviceKeepAudioLibrary() {
    // Nothing to locate or keep loaded: the audio device layer is part of the program.
    return true;
}

bool serviceMakeCloud(vqMainWindow&, const char*& name) {
    name = "";
    return true;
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
