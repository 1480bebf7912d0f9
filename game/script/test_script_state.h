#pragma once
// For the scripts' tests over real game state: the flag sets, integers, goods lists and
// achievements (on a recording platform service) made from a catalog's sections, with the state
// log, and the services the program's seam hands to the game-state commands.

#include "game/script/script_state.h"
#include "game/state/achievements.h"
#include "game/state/cloud_doubles.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/state_log.h"
#include "game/state/state_screen.h"

#include <memory>

struct vqTestGameState {
    // "flgU" with "flgU_ext", "flgG" without storage, "integer", "item", "equip" and "achieve".
    bool load(const znCatalog& catalog) {
        const vqStateScreen screen;
        if (!loadUserFlags(userFlags, catalog, &log) || !globals.load(catalog, "flgG", nullptr, &log) ||
            !integers.load(catalog, screen) || !items.load(catalog, "item", screen) ||
            !equip.load(catalog, "equip", screen) || !achievements.load(catalog, &cloud, integers))
            return false;
        services = {userFlags.get(), &globals, &integers, &items, &equip, &achievements};
        return true;
    }

    vqRecordingStateLog log;
    std::unique_ptr<vqFlags> userFlags;
    vqFlags globals;
    vqIntegers integers;
    vqGoodsList items, equip;
    vqRecordingCloud cloud;
    vqAchievements achievements;
    vqScriptGameState services;
};
