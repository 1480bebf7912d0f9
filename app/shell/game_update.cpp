// The update of each game state, with the loading steps.
#include "app/shell/game.h"

#include "app/shell/services.h"
#include "engine/data/log.h"
#include "engine/data/region.h"
#include "engine/platform/host.h"
#include "game/save/save_storage.h"
#include "game/state/achievements.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/input/input.h"
#include "ui/input/select_list.h"
#include "ui/scene/scene.h"
#include "ui/screen/toolbar.h"
#include "ui/screen/ui_services.h"

#include <cerrno>

void updateToolbar(vqSysRequest& request) {
    if (gToolbar && gInput) gToolbar->update(*gInput, request);
}

bool vqGame::updateLanguageList(bool& done, znPadInput* pads, vqMouseState& mouse, vqSysRequest& request) {
    done = false;
    // 1: the input bindings, the toolbar and the list.
    if (gInput) gInput->update(gDraw ? gDraw->magnification : 1.0f, pads, mouse);
    updateToolbar(request);
    if (languageList && gInput) languageList->update(*gInput);
    // 2: item 1 chooses language 0, item 2 language 1: kept in "region", then the game restarts.
    // 3: the heading, or a cancel, re-arms the list where it stands.
    int32_t type = 0;
    bool cancelled = false;
    if (languageList && languageList->result(type, cancelled)) {
        if (!cancelled && (type == 1 || type == 2)) {
            // A failed write keeps the file there was; the choice holds for this run.
            if (!regionSet(type - 1)) logPrintf("region not saved (errno %d)", errno);
            done = true;
            restart();
        } else {
            languageList->resetCursor();
        }
    }
    // The marks of this update start now, as the scenes' do in the running game.
    uiHooks().startMarkedSounds();
    return true;
}

bool vqGame::updateSavePrepare(bool& done) {
    done = false;
    if (!gSaveStorage) return false;
    // The machine runs the "read again" hooks itself as it completes, before it reports finished.
    gSaveStorage->updatePrepare();
    if (gSaveStorage->preparationFinished()) {
        if (!splashSaveTaken) {
            splashSaveTaken = true;
            logPrintf("splash save: %0.2f", static_cast<double>(loadWatch.lapSeconds()));
        }
        done = true;
    }
    return true;
}

double vqGame::secondsSinceCreation() const {
    return static_cast<double>((hostClock().time100ns() - createdAt) / 10000) / 1000.0;
}

vqGame::StepResult vqGame::loadWait() {
    if (++loadingWait < 10) return stepWait;
    logPrintf("ldng[base]: %0.2f", static_cast<double>(loadWatch.lapSeconds()));
    return stepNext;
}

vqGame::StepResult vqGame::loadBags() {
    createGameRand(services.randomBags);
    logPrintf("ldng[base]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return soundLoadList(*catalog) ? stepNext : stepFailed;
}

vqGame::StepResult vqGame::loadSounds() {
    bool done = false;
    if (!soundLoadSlice(done)) return stepFailed;
    if (!done) return stepWait;
    logPrintf("ldng[voices]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return stepNext;
}

vqGame::StepResult vqGame::loadImages() {
    if (!loadTextureImages(*gDraw, *catalog) || !restartWorldFile() || !serviceBootGame()) return stepFailed;
    soundSetMuteFromProfile(gProfileFolder);
    logPrintf("ldng[textures]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    return stepNextUpdate;
}

vqGame::StepResult vqGame::loadFinish(bool& done) {
    if (secondsSinceCreation() < static_cast<double>(splashSeconds)) return stepWait;
    logPrintf("ldng[finish]: %0.2f end", static_cast<double>(loadWatch.lapSeconds()));
    if (gFaderA) gFaderA->reset();
    if (gFaderB) gFaderB->show();
    if (gScenes) gScenes->selectNamed(sceneField, true, "INTRO", nullptr, 0);
    done = true;
    return stepWait;
}

bool vqGame::updateLoading(bool& done) {
    done = false;
    // Loading steps: 0 ten updates, 1 the random bags and the sound-effect list, 2 the sound effects
    // (a slice of 0.1 s an update), 3 the images, the boot and the mute flag (the world file comes
    // with its service), 4 the least splash time. A step that completes falls through to the next.
    for (;;) {
        StepResult r = stepNext;
        switch (loadingStep) {
        case 0:
            r = loadWait();
            break;
        case 1:
            r = loadBags();
            break;
        case 2:
            r = loadSounds();
            break;
        case 3:
            r = loadImages();
            break;
        default:
            r = loadFinish(done);
            break;
        }
        if (r == stepFailed) return false;
        if (r == stepWait) return true;
        ++loadingStep;
        if (r == stepNextUpdate) return true;
    }
}

bool vqGame::updateRunning(znPadInput* pads, vqMouseState& mouse, vqSysRequest& request) {
    if (gGameRand) gGameRand->next(1);                                                   // 1
    if (gInput) gInput->update(gDraw ? gDraw->magnification : 1.0f, pads, mouse);        // 2
    if (gScenes && gDraw && gInput) gScenes->update(*gDraw, *gInput, gToolbar, request); // 3
    if (gScenes && gScenes->playFailed) return false;
    if (gPlayTime) gPlayTime->frames += gPlayTime->step; // 4
    if (gAchievements) gAchievements->update();          // 5
    soundUpdateMusic();                                  // 6: "bgm" when it fails
    updateToolbar(request);                              // 7
    if (speedOverlayStart != 0 && hostClock().tickMs() - speedOverlayStart >= 1000u)
        speedOverlayStart = 0; // 8
    return true;
}
