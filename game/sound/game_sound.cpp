/*
 * Makes, drives and frees the one music service and the one effect bank, held in two file-wide
 * pointers. The slots of vqGameSound are bound to these pointers, so make() and reset() change
 * what gameBgm() and gameSe() return. The steps check the pointer first, so they may run before
 * soundInit or after the release.
 */
#include "game/sound/game_sound.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/log.h"
#include "game/sound/bgm.h"
#include "game/sound/se_bank.h"

namespace {
vqBgm* bgm = nullptr;
vqSe* se = nullptr;
} // namespace

vqGameSound::vqGameSound() : music(bgm), effects(se) {}
vqGameSound::~vqGameSound() = default;

vqBgm* gameBgm() {
    return bgm;
}

vqSe* gameSe() {
    return se;
}

bool soundInit(vqGameSound& sound, const znCatalog& catalog, std::unique_ptr<vqSeUnits> units,
               vqWaveQueue* queue) {
    logPrintf("gini[ sound ]");
    // Frees an earlier pair first, so init can run again on the same slots, even after a failure.
    soundReleaseEffects(sound);
    soundReleaseMusic(sound);
    if (!sound.music.make() || !sound.effects.make(std::move(units))) {
        errorSet("** znMEM **");
        return false;
    }
    if (!se->init()) {
        errorSet("voice init");
        return false;
    }
    bgm->setQueue(queue);
    return bgm->init(catalog);
}

bool soundLoadList(const znCatalog& catalog) {
    return se && se->readList(catalog);
}

bool soundLoadSlice(bool& done) {
    done = false;
    if (!se) return false;
    int32_t total = 0, loaded = 0;
    if (!se->loadStep(total, loaded)) return false;
    // An empty list gives 0 of 0 and is done at once.
    done = loaded >= total;
    return true;
}

void soundSetMuteFromProfile(const znFolder* profile) {
    if (!se) return;
    bool found = false;
    // A null profile or a failed lookup turns mute off.
    se->mute = profile && profile->exists(found, nullptr, "mute-se", nullptr) && found;
}

void soundUpdateEffects() {
    if (se) se->update();
}

void soundUpdateMusic() {
    if (bgm && !bgm->update()) errorSet("bgm");
}

void soundRestartEffects() {
    if (!se) return;
    se->stopAll();
    se->mute = false;
    se->resetVolumes();
}

void soundRestartMusic() {
    if (bgm) bgm->stopForRestart();
}

void soundDropExtras() {
    if (se) se->dropExtras();
}

void soundShutdownMusic() {
    if (bgm) bgm->shutdown();
}

void soundReleaseEffects(vqGameSound& sound) {
    if (vqSe* effects = sound.effects.get()) effects->release();
    sound.effects.reset();
}

void soundReleaseMusic(vqGameSound& sound) {
    if (vqBgm* music = sound.music.get()) music->release();
    sound.music.reset();
}
