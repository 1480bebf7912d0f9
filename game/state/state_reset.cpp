/*
 * Resets flags, then equip and artifact, then integers; each pointer is tested on its own, so a
 * null one doesn't stop the others' reset.
 */
#include "game/state/state_reset.h"

#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"

void clearStateForNewGame(vqFlags* userFlags, vqGoodsList* equip, vqGoodsList* artifact,
                          vqIntegers* integers) {
    if (userFlags) userFlags->clearAll();
    for (vqGoodsList* list : {equip, artifact}) {
        if (!list) continue;
        list->clearBag();
        list->explanationShown = false;
    }
    if (integers) integers->resetToInitial();
}
