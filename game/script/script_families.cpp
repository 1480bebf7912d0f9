/*
 * Keeps one unowned runner pointer per command family; registering again replaces the earlier
 * runner, and a family out of range reads as null.
 */
#include "game/script/script_families.h"

namespace {

vqScriptFamilyRunner* runners[familyCount] = {};

} // namespace

void registerScriptFamily(vqScriptFamily family, vqScriptFamilyRunner* runner) {
    if (family >= 0 && family < familyCount) runners[family] = runner;
}

vqScriptFamilyRunner* scriptFamilyRunner(vqScriptFamily family) {
    return family >= 0 && family < familyCount ? runners[family] : nullptr;
}
