/*
 * Holds the global pointers to the parts of the game state, with the restart and clearing
 * operations that work on them and small adapters to the screen's log and size. The pointers start
 * as null and are tested before they are followed here, so restarting a part that does not exist
 * yet does nothing.
 */
#include "game/state/game_state.h"

#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "game/state/state_reset.h"
#include "ui/screen/screen_log.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

vqIntegers* gIntegers = nullptr;
vqAchievements* gAchievements = nullptr;
vqFlags* gGlobalFlags = nullptr;
vqFlags* gUserFlags = nullptr;
vqGoodsList* gItems = nullptr;
vqGoodsList* gArtifacts = nullptr;
vqGoodsList* gEquip = nullptr;
vqPlayTime* gPlayTime = nullptr;
vqSaveStorage* gSaveStorage = nullptr;
vqLastTime* gLastTime = nullptr;

namespace {

class ScreenStateLog : public vqStateLog {
public:
    void line(const char* text) override {
        // The text is passed as an argument, so a percent sign in a flag name is not read as a
        // format. Without a screen log the line is dropped.
        if (gScreenLog) gScreenLog->push("%s", text ? text : "");
    }
};

} // namespace

vqStateLog& gameStateLog() {
    // Made on first use and kept until the program ends, so flag sets may hold on to its address.
    static ScreenStateLog log;
    return log;
}

vqStateScreen gameStateScreen() {
    vqStateScreen screen;
    // Without metrics the caller gets the default values of vqStateScreen.
    if (gScreenMetrics) {
        screen.width = gScreenMetrics->baseWidth;
        screen.height = gScreenMetrics->baseHeight;
        screen.stretch = gScreenMetrics->stretch;
    }
    return screen;
}

bool restartUserFlags(znOwned<vqFlags>& userFlags, const znCatalog& catalog) {
    return loadUserFlags(userFlags, catalog, &gameStateLog());
}

void restartIntegers() {
    if (gIntegers) gIntegers->resetToInitial();
}

void restartGoodsBags() {
    for (vqGoodsList* list : {gItems, gEquip, gArtifacts})
        if (list) list->clearBag();
}

void clearGameStateParts() {
    if (gPlayTime) gPlayTime->frames = 0;
    clearStateForNewGame(gUserFlags, gEquip, gArtifacts, gIntegers);
}

void userReportFlags(bool (&out)[10]) {
    // out[0] is flag 103 and out[9] is flag 112; without user flags all ten are false.
    for (int32_t i = 0; i < 10; ++i) out[i] = gUserFlags && gUserFlags->isSet(103 + i);
}
