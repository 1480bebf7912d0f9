// The restart: the game reset to its boot state without making its services again.
#include "app/shell/game.h"

#include "app/shell/services.h"
#include "engine/graphics/surface.h"
#include "field/play/events/drama_stage.h"
#include "field/play/field.h"
#include "field/world/game_world.h"
#include "game/script/talk_parts.h"
#include "game/state/game_state.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/texture_slots.h"
#include "ui/scene/scene.h"
#include "ui/screen/area_name.h"
#include "ui/screen/pop_msg.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/ui_services.h"

// The restart, in order; a row that shares its number with the one before is a further part of
// that step. The user flags, the letterbox, the world file and the boot can fail, and the first
// that does ends the restart (false); every other row goes on whatever it finds.
const vqGameStep gameRestartSteps[] = {
    {1, "pop-up message cleared", &vqGame::restartPopUp},
    {1, "sound effects stopped, unmuted, every volume 1.0", &vqGame::restartSoundEffects},
    {2, "music stopped with a fade of 0.1 s, waited for", &vqGame::restartMusic},
    {3, "user flags", &vqGame::restartUserFlagSet},
    {4, "surface 14 cleared; texts, dialog, font and texture images", &vqGame::restartImages},
    {5, "letterbox of the field", &vqGame::restartLetterbox},
    {5, "world file", &vqGame::restartWorldFile},
    {6, "every scene's resources reloaded", &vqGame::restartScenes},
    {7, "surface 6 and its texture dropped", &vqGame::restartSurfaceSix},
    {8, "extra sound effects dropped", &vqGame::restartExtraSounds},
    {9, "named integers to their initial values", &vqGame::restartIntegers},
    {9, "area-name banner reset", &vqGame::restartAreaName},
    {9, "screen log cleared", &vqGame::restartScreenLog},
    {9, "drama stage reset", &vqGame::restartDramaStage},
    {9, "screen fade cleared", &vqGame::restartScreenFade},
    {9, "bags of the goods lists item, equip and artifact emptied", &vqGame::restartGoodsBags},
    {10, "faders A and B reset", &vqGame::restartFaders},
    {11, "boot of the game", &vqGame::restartBoot},
    {12, "fader B shown, scene 8 with INTRO", &vqGame::restartFirstScene},
};
const size_t gameRestartStepCount = sizeof gameRestartSteps / sizeof gameRestartSteps[0];

bool vqGame::restartDramaStage() {
    if (gDramaStage) gDramaStage->reset();
    return true;
}

bool vqGame::restartWorldFile() {
    return gWorld && catalog && gWorld->loadWorldFile(*catalog);
}

bool reloadFieldLetterbox(const znCatalog& data) {
    return gField && gField->letterbox.load(data);
}

void resetAreaName() {
    if (gAreaName) gAreaName->reset();
}

bool vqGame::restart() {
    for (const vqGameStep& step : gameRestartSteps) {
        if (step.run && !(this->*step.run)()) return false;
        if (stepObserver) stepObserver(step.name);
    }
    return true;
}

bool vqGame::restartPopUp() {
    if (gPopMsg) gPopMsg->clear();
    return true;
}

bool vqGame::restartImages() {
    // Reloaded in the language now chosen; a failure leaves what was there.
    if (!gDraw || !catalog) return true;
    if (znSurface* fonts = gDraw->surface(textureDialog)) {
        gDraw->surfacePixels(textureDialog);
        fonts->clearPixels();
        fonts->touch();
        // The face atlas (area 36) is on it too: its faces are gone with the pixels, and an event
        // that asks for one loads it again.
        if (gEventTalk) gEventTalk->faceClear();
    }
    loadGameTexts(*catalog);
    loadDialogImages(*gDraw, *catalog);
    if (gFont0 && gFont1) loadFontImages(*gDraw, *catalog, *gFont0, font0Name, *gFont1, font1Name);
    loadTextureImages(*gDraw, *catalog);
    return true;
}

bool vqGame::restartSoundEffects() {
    soundRestartEffects();
    return true;
}

bool vqGame::restartMusic() {
    soundRestartMusic();
    return true;
}

bool vqGame::restartUserFlagSet() {
    const bool made = catalog && restartUserFlags(services.userFlags, *catalog);
    // The scenes keep the record: it lets go of the old set, made or not.
    sceneServices.services.userFlags = services.userFlags.get();
    return made;
}

bool vqGame::restartLetterbox() {
    return catalog && reloadFieldLetterbox(*catalog);
}

bool vqGame::restartExtraSounds() {
    soundDropExtras();
    return true;
}

bool vqGame::restartIntegers() {
    ::restartIntegers();
    return true;
}

bool vqGame::restartGoodsBags() {
    ::restartGoodsBags();
    return true;
}

bool vqGame::restartAreaName() {
    resetAreaName();
    return true;
}

bool vqGame::restartBoot() {
    return serviceBootGame();
}

bool vqGame::restartScenes() {
    if (gScenes) gScenes->callResourcesReloaded();
    return true;
}

bool vqGame::restartSurfaceSix() {
    if (gDraw) gDraw->releaseTexture(textureFuMap);
    return true;
}

bool vqGame::restartScreenLog() {
    if (gScreenLog) gScreenLog->clear();
    return true;
}

bool vqGame::restartScreenFade() {
    if (gScreenFade) gScreenFade->clear();
    return true;
}

bool vqGame::restartFaders() {
    if (gFaderA) gFaderA->reset();
    if (gFaderB) gFaderB->reset();
    return true;
}

bool vqGame::restartFirstScene() {
    if (gFaderB) gFaderB->show();
    if (gScenes) gScenes->selectNamed(sceneField, true, "INTRO", nullptr, 0);
    return true;
}
