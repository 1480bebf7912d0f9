/*
 * Answers the script seam from the game's services where they are present and otherwise lets the
 * script run on: lookups find nothing, waits end at once, and a command without a service counts
 * as done. World, profile and further scene rows come through gScriptHooks, unit and camera
 * commands through the registered runners, and state and sound through pointers that take
 * precedence over the game's own. What is stood in for is logged once per group or command row, so
 * a script that asks every update does not fill the log.
 */
#include "game/script/script_stand_in.h"

#include "app/ui/speakers.h"
#include "app/ui/ui_services.h"
#include "engine/data/log.h"
#include "game/script/event_reader.h"
#include "game/script/script_families.h"
#include "game/script/script_sound.h"
#include "game/script/script_state.h"
#include "game/sound/game_sound.h"
#include "game/state/flags.h"
#include "game/state/integers.h"

#include <cstring>

// Each hook is tested at the call that uses it, so it may be set or cleared while scripts are
// running.
vqScriptHooks gScriptHooks;

void vqScriptStandIn::once(Group group, const char* what) {
    // The group counts, not the text: once "room bits" has been logged, "room phase" stays silent,
    // because both belong to groupWorld.
    if (loggedGroups_[group]) return;
    loggedGroups_[group] = true;
    logPrintf("script stand-in:%s", what);
}

bool vqScriptStandIn::standIn(vqScriptCommand& command) {
    // The range check guards the index into loggedRows_; a row outside the table is passed over
    // without a log line but still succeeds.
    if (command.row >= 0 && command.row < scriptCommandCount && !loggedRows_[command.row]) {
        loggedRows_[command.row] = true;
        const char* code = command.entry ? command.entry->code : "????";
        logPrintf("script stand-in:%c%c%c%c", code[0], code[1], code[2], code[3]);
    }
    // True keeps the reader off the command error path, so the event goes on with its next
    // command.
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
    // The facts are left untouched, so a caller must look at the result before reading them.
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
    // Reporting a settled camera lets a wait for it end at once.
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

// Npc unit types are the talk window's speaker seam's, which the game answers from its registry.

bool vqScriptStandIn::findNpcTypeId(const char* name, int32_t& out) {
    // One lookup yields both the type id and the damage class; the one not asked for goes into a
    // local. The 2 is the npc kind, as in vqScriptUnitFacts. A null name fails before the speakers
    // are asked.
    int32_t damageClass = 0;
    return name && speakers().findType(2, name, out, damageClass);
}

bool vqScriptStandIn::npcTypeDamageClass(const char* name, int32_t& out) {
    int32_t typeId = 0;
    return name && speakers().findType(2, name, typeId, out);
}

// ---- The world: the game's, else no room.

bool vqScriptStandIn::roomBit(int32_t bit) {
    if (gScriptHooks.roomBit) return gScriptHooks.roomBit(bit);
    once(groupWorld, "room bits");
    return false;
}

void vqScriptStandIn::setRoomBit(int32_t bit, bool on) {
    if (gScriptHooks.setRoomBit) return gScriptHooks.setRoomBit(bit, on);
    once(groupWorld, "room bits");
}

bool vqScriptStandIn::isCurrentRoomPhase(const char* phase) {
    if (gScriptHooks.isCurrentRoomPhase) return gScriptHooks.isCurrentRoomPhase(phase);
    once(groupWorld, "room phase");
    return false;
}

// ---- The game state: the flags, integers and goods of the game, or none while they are missing.

vqScriptGameState vqScriptStandIn::stateServices() const {
    // A state given in gameState replaces the game's as a whole: a service that is null in it is
    // not filled in from the game. The pointers are fetched anew at each call, so services that
    // appear later are picked up.
    return gameState ? *gameState : scriptGameStateOfGame();
}

bool vqScriptStandIn::userFlag(int32_t n) {
    const vqScriptGameState s = stateServices();
    // This test serves only the log; scriptUserFlag is handed the state either way and copes with
    // missing flags.
    if (!s.userFlags) once(groupFlags, "flags");
    return scriptUserFlag(s, n);
}

void vqScriptStandIn::setUserFlag(int32_t n, bool on) {
    const vqScriptGameState s = stateServices();
    if (!s.userFlags) once(groupFlags, "flags");
    scriptSetUserFlag(s, n, on);
}

bool vqScriptStandIn::userFlagId(const char* name, int32_t& out) {
    const vqScriptGameState s = stateServices();
    if (!s.userFlags) once(groupFlags, "flags");
    // Here the null test does guard the call, and without flags `out` keeps its old value.
    return s.userFlags && s.userFlags->idOf(name, out);
}

int32_t vqScriptStandIn::userFlagCount() {
    return scriptUserFlagCount(stateServices());
}

bool vqScriptStandIn::globalFlag(const char* name) {
    const vqScriptGameState s = stateServices();
    if (!s.globalFlags) once(groupFlags, "flags");
    return s.globalFlags && isGlobalFlagSet(*s.globalFlags, name);
}

bool vqScriptStandIn::pourGlobalFlags(const char* name, int32_t count) {
    const vqScriptGameState s = stateServices();
    if (!s.globalFlags) once(groupFlags, "flags");
    return s.globalFlags && s.globalFlags->pour(name, count);
}

bool vqScriptStandIn::integerValue(const char* name, int32_t& out) {
    const vqScriptGameState s = stateServices();
    if (!s.integers) once(groupIntegers, "integers");
    return s.integers && s.integers->get(&out, name);
}

bool vqScriptStandIn::goodsText(const char* name, char* out, int32_t size) {
    const vqScriptGameState s = stateServices();
    // One of the two lists is enough to search, so the gap is logged only when both are absent.
    if (!s.items && !s.equip) once(groupGoods, "goods");
    return scriptGoodsText(s, name, out, size);
}

bool vqScriptStandIn::goodsIcon(const char* name, znRectF& out) {
    const vqScriptGameState s = stateServices();
    if (!s.items && !s.equip) once(groupGoods, "goods");
    return scriptGoodsIcon(s, name, out);
}

// ---- The sound.

void vqScriptStandIn::markSound(int32_t slot) {
    uiMarkSound(slot);
}

vqBgm* vqScriptStandIn::music() const {
    // Can still be null when the game has no music service either, so callers test the result.
    return bgm ? bgm : gameBgm();
}

vqSe* vqScriptStandIn::effects() const {
    return se ? se : gameSe();
}

void vqScriptStandIn::runMusicState(int32_t& state, int32_t& counter) {
    if (vqBgm* m = music()) {
        runMusicWaitState(*m, state, counter);
        return;
    }
    once(groupMusic, "music");
    // With no music there is nothing to wait for: the event runs on at once, and the counter is
    // left as it is.
    state = eventRun;
}

// ---- The profiles: no slot chosen.

int32_t vqScriptStandIn::currentSlot() {
    if (gScriptHooks.currentSlot) return gScriptHooks.currentSlot();
    once(groupProfiles, "profiles");
    return -1;
}

// ---- The families.

bool vqScriptStandIn::stateCommand(vqScriptCommand& command, vqEventReader& reader) {
    // flgG changes the bits of a named room: the world's, not yet here.
    const vqScriptGameState s = stateServices();
    if (!command.entry || !scriptStateServes(s, *command.entry)) return standIn(command);
    return runStateCommand(s, *this, command, reader);
}

bool vqScriptStandIn::soundCommand(vqScriptCommand& command, vqEventReader& reader) {
    vqBgm* m = music();
    vqSe* e = effects();
    // Both services are needed, since runSoundCommand takes them by reference: without the effect
    // bank even a pure music command such as muSt is only stood in for.
    if (m && e) return runSoundCommand(*m, *e, command, reader);
    return standIn(command);
}

bool vqScriptStandIn::unitCommand(vqScriptCommand& command, vqEventReader& reader) {
    // The runner gets every command of the family without its carries() being asked, and its false
    // goes back to the reader as a command error.
    if (vqScriptFamilyRunner* runner = scriptFamilyRunner(familyUnit))
        return runner->runCommand(command, reader);
    return standIn(command);
}

bool vqScriptStandIn::cameraCommand(vqScriptCommand& command, vqEventReader& reader) {
    if (vqScriptFamilyRunner* runner = scriptFamilyRunner(familyCamera))
        return runner->runCommand(command, reader);
    return standIn(command);
}

namespace {

// drma and manu leave their exit request for the field scene (the drama scene with the section to
// play and the event to continue with; the manual with its page and label) and end the event.
bool sceneRequest(vqScriptCommand& command, vqEventReader& reader, bool& handled) {
    const bool drama = std::memcmp(command.entry->code, "drma", 4) == 0;
    const bool manual = std::memcmp(command.entry->code, "manu", 4) == 0;
    // Tells a refusal from a row that belongs to someone else: false with `handled` set is a
    // failure, false without it sends the caller on to the next handler.
    handled = drama || manual;
    if (!handled) return false;
    vqEventExit& exit = reader.exitBlock();
    // Cleared first so that nothing of an earlier request remains. The code is set last, after the
    // labels have been accepted, so a label that is refused leaves no drama or manual request
    // behind.
    exit.clear();
    if (drama) {
        if (!exit.setLabel(command.text(0)) || !exit.setSecondLabel(command.text(1))) return false;
        exit.code = vqEventExit::drama;
    } else {
        // Numbers and texts share one index by field: the page is field 0 and the label field 1,
        // hence number(0) beside text(1).
        if (!exit.setLabel(command.text(1))) return false;
        exit.argument = command.number(0);
        exit.code = vqEventExit::manual;
    }
    // Idle ends the event, and the stop flag ends the current update, so no script text after the
    // request is run.
    reader.setState(eventIdle);
    command.stop = true;
    return true;
}

} // namespace

bool vqScriptStandIn::sceneCommand(vqScriptCommand& command, vqEventReader& reader) {
    bool handled = false;
    // sceneRequest reads the code through the entry, so a command without one skips it. Since it
    // comes before the hook, drma and manu do not reach sceneRows.
    if (command.entry) {
        const bool ok = sceneRequest(command, reader, handled);
        if (handled) return ok;
    }
    if (gScriptHooks.sceneRows) {
        const bool ok = gScriptHooks.sceneRows(command, reader, handled);
        if (handled) return ok;
    }
    return standIn(command);
}

// Called without the reader, so it can answer only through its result and the command itself, such
// as the stop flag. While null, drama commands are stood in for.
bool (*gDramaCommands)(vqScriptCommand& command) = nullptr;

bool vqScriptStandIn::dramaCommand(vqScriptCommand& command, vqEventReader&) {
    if (gDramaCommands) return gDramaCommands(command);
    return standIn(command);
}
