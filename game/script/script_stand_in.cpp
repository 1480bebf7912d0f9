#include "game/script/script_stand_in.h"

#include "app/ui/ui_services.h"
#include "engine/data/log.h"
#include "game/script/event_reader.h"
#include "game/script/script_sound.h"

void vqScriptStandIn::once(Group group, const char* what) {
    if (loggedGroups_[group]) return;
    loggedGroups_[group] = true;
    logPrintf("script stand-in:%s", what);
}

bool vqScriptStandIn::standIn(vqScriptCommand& command) {
    if (command.row >= 0 && command.row < scriptCommandCount && !loggedRows_[command.row]) {
        loggedRows_[command.row] = true;
        const char* code = command.entry ? command.entry->code : "????";
        logPrintf("script stand-in:%c%c%c%c", code[0], code[1], code[2], code[3]);
    }
    return true;
}

// ---- The field: none yet.

bool vqScriptStandIn::fieldExists() {
    return false;
}

void vqScriptStandIn::setLockLevel(int32_t level) {
    lockLevel_ = level;
}

void vqScriptStandIn::setHudShown(bool) {
    once(groupField, "hud");
}

vqFieldUnit* vqScriptStandIn::player() {
    once(groupUnits, "units");
    return nullptr;
}

vqFieldUnit* vqScriptStandIn::findNpc(const char*) {
    once(groupUnits, "units");
    return nullptr;
}

bool vqScriptStandIn::unitFacts(const vqFieldUnit*, vqScriptUnitFacts&) {
    return false;
}

bool vqScriptStandIn::playerTouches(const vqFieldUnit*) {
    return false;
}

void vqScriptStandIn::endPlayerInteraction() {}

void vqScriptStandIn::cameraOrigin(float& x, float& y) {
    x = y = 0;
}

bool vqScriptStandIn::cameraSettled() {
    return true;
}

int32_t vqScriptStandIn::silhouetteState() {
    return 0;
}

int32_t vqScriptStandIn::killAllState() {
    return 0;
}

int32_t vqScriptStandIn::creditsState() {
    return 3;
}

void vqScriptStandIn::stopCredits() {}

float vqScriptStandIn::letterboxHeight() {
    once(groupField, "letterbox");
    return 0;
}

bool vqScriptStandIn::findNpcTypeId(const char*, int32_t&) {
    once(groupUnits, "unit types");
    return false;
}

bool vqScriptStandIn::npcTypeDamageClass(const char*, int32_t&) {
    once(groupUnits, "unit types");
    return false;
}

// ---- The world: no room.

bool vqScriptStandIn::roomBit(int32_t) {
    once(groupWorld, "room bits");
    return false;
}

void vqScriptStandIn::setRoomBit(int32_t, bool) {
    once(groupWorld, "room bits");
}

bool vqScriptStandIn::isCurrentRoomPhase(const char*) {
    once(groupWorld, "room phase");
    return false;
}

// ---- The game state: no flags, integers or goods.

bool vqScriptStandIn::userFlag(int32_t) {
    once(groupFlags, "flags");
    return false;
}

void vqScriptStandIn::setUserFlag(int32_t, bool) {
    once(groupFlags, "flags");
}

bool vqScriptStandIn::userFlagId(const char*, int32_t&) {
    once(groupFlags, "flags");
    return false;
}

int32_t vqScriptStandIn::userFlagCount() {
    return 0;
}

bool vqScriptStandIn::globalFlag(const char*) {
    once(groupFlags, "flags");
    return false;
}

bool vqScriptStandIn::pourGlobalFlags(const char*, int32_t) {
    once(groupFlags, "flags");
    return false;
}

bool vqScriptStandIn::integerValue(const char*, int32_t&) {
    once(groupIntegers, "integers");
    return false;
}

bool vqScriptStandIn::goodsText(const char*, char* out, int32_t size) {
    once(groupGoods, "goods");
    if (out && size > 0) out[0] = '\0';
    return false;
}

bool vqScriptStandIn::goodsIcon(const char*, znRectF&) {
    once(groupGoods, "goods");
    return false;
}

// ---- The sound.

void vqScriptStandIn::markSound(int32_t slot) {
    uiMarkSound(slot);
}

void vqScriptStandIn::runMusicState(int32_t& state, int32_t& counter) {
    if (bgm) {
        runMusicWaitState(*bgm, state, counter);
        return;
    }
    once(groupMusic, "music");
    state = eventRun;
}

// ---- The profiles: no slot chosen.

int32_t vqScriptStandIn::currentSlot() {
    once(groupProfiles, "profiles");
    return -1;
}

// ---- The families.

bool vqScriptStandIn::stateCommand(vqScriptCommand& command, vqEventReader&) {
    return standIn(command);
}

bool vqScriptStandIn::soundCommand(vqScriptCommand& command, vqEventReader& reader) {
    if (bgm && se) return runSoundCommand(*bgm, *se, command, reader);
    return standIn(command);
}

bool vqScriptStandIn::unitCommand(vqScriptCommand& command, vqEventReader&) {
    return standIn(command);
}

bool vqScriptStandIn::cameraCommand(vqScriptCommand& command, vqEventReader&) {
    return standIn(command);
}

bool vqScriptStandIn::sceneCommand(vqScriptCommand& command, vqEventReader&) {
    return standIn(command);
}

bool (*gDramaCommands)(vqScriptCommand& command) = nullptr;

bool vqScriptStandIn::dramaCommand(vqScriptCommand& command, vqEventReader&) {
    if (gDramaCommands) return gDramaCommands(command);
    return standIn(command);
}

void vqScriptStandIn::executeFieldRequest(const vqEventExit& exit) {
    logPrintf("script stand-in:field request %d %s %s", exit.code, exit.room(), exit.label());
}
