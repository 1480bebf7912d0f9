#include "game/script/program_seam.h"

#include "engine/data/error.h"
#include "game/script/event_reader.h"
#include "game/script/script_families.h"
#include "game/script/script_sound.h"
#include "game/script/script_state.h"
#include "game/sound/game_sound.h"
#include "game/state/flags.h"
#include "game/state/integers.h"
#include "ui/screen/area_name.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

#include <cstring>

bool vqProgramScriptSeam::missing(vqScriptCommand& command) {
    const char* code = command.entry ? command.entry->code : "????";
    errorSet("nocmd:%.4s", code);
    return false;
}

// ---- The field: none here (field_script_seam.h answers once room play exists).

bool vqProgramScriptSeam::fieldExists() {
    return false;
}

void vqProgramScriptSeam::setLockLevel(int32_t level) {
    lockLevel_ = level;
}

void vqProgramScriptSeam::setHudShown(bool) {}

vqFieldUnit* vqProgramScriptSeam::player() {
    return nullptr;
}

vqFieldUnit* vqProgramScriptSeam::findNpc(const char*) {
    return nullptr;
}

bool vqProgramScriptSeam::unitFacts(const vqFieldUnit*, vqScriptUnitFacts&) {
    return false;
}

bool vqProgramScriptSeam::playerTouches(const vqFieldUnit*) {
    return false;
}

void vqProgramScriptSeam::endPlayerInteraction() {}

void vqProgramScriptSeam::cameraOrigin(float& x, float& y) {
    x = y = 0;
}

bool vqProgramScriptSeam::cameraSettled() {
    return true;
}

int32_t vqProgramScriptSeam::silhouetteState() {
    return 0;
}

int32_t vqProgramScriptSeam::killAllState() {
    return 0;
}

int32_t vqProgramScriptSeam::creditsState() {
    return 0;
}

void vqProgramScriptSeam::stopCredits() {}

float vqProgramScriptSeam::letterboxHeight() {
    return 0;
}

// Npc unit types are the talk window's speaker seam's, which the game answers from its registry.

bool vqProgramScriptSeam::findNpcTypeId(const char* name, int32_t& out) {
    int32_t damageClass = 0;
    return name && speakers().findType(2, name, out, damageClass);
}

bool vqProgramScriptSeam::npcTypeDamageClass(const char* name, int32_t& out) {
    int32_t typeId = 0;
    return name && speakers().findType(2, name, typeId, out);
}

// ---- The world: none here, so no room.

bool vqProgramScriptSeam::roomBit(int32_t) {
    return false;
}

void vqProgramScriptSeam::setRoomBit(int32_t, bool) {}

bool vqProgramScriptSeam::isCurrentRoomPhase(const char*) {
    return false;
}

void vqProgramScriptSeam::setNamedRoomBit(const char*, int32_t, bool) {}

// ---- The game state: the flags, integers and goods of the game, or none while they are missing.

vqScriptGameState vqProgramScriptSeam::stateServices() const {
    return gameState ? *gameState : vqScriptGameState{};
}

bool vqProgramScriptSeam::userFlag(int32_t n) {
    return scriptUserFlag(stateServices(), n);
}

void vqProgramScriptSeam::setUserFlag(int32_t n, bool on) {
    scriptSetUserFlag(stateServices(), n, on);
}

bool vqProgramScriptSeam::userFlagId(const char* name, int32_t& out) {
    const vqScriptGameState s = stateServices();
    return s.userFlags && s.userFlags->idOf(name, out);
}

int32_t vqProgramScriptSeam::userFlagCount() {
    return scriptUserFlagCount(stateServices());
}

bool vqProgramScriptSeam::globalFlag(const char* name) {
    const vqScriptGameState s = stateServices();
    return s.globalFlags && isGlobalFlagSet(*s.globalFlags, name);
}

bool vqProgramScriptSeam::pourGlobalFlags(const char* name, int32_t count) {
    const vqScriptGameState s = stateServices();
    return s.globalFlags && s.globalFlags->pour(name, count);
}

bool vqProgramScriptSeam::integerValue(const char* name, int32_t& out) {
    const vqScriptGameState s = stateServices();
    return s.integers && s.integers->get(&out, name);
}

bool vqProgramScriptSeam::goodsText(const char* name, char* out, int32_t size) {
    return scriptGoodsText(stateServices(), name, out, size);
}

bool vqProgramScriptSeam::goodsIcon(const char* name, znRectF& out) {
    return scriptGoodsIcon(stateServices(), name, out);
}

// ---- The sound.

void vqProgramScriptSeam::markSound(int32_t slot) {
    uiMarkSound(slot);
}

vqBgm* vqProgramScriptSeam::music() const {
    return bgm ? bgm : gameBgm();
}

vqSe* vqProgramScriptSeam::effects() const {
    return se ? se : gameSe();
}

void vqProgramScriptSeam::runMusicState(int32_t& state, int32_t& counter) {
    if (vqBgm* m = music()) {
        runMusicWaitState(*m, state, counter);
        return;
    }
    // Without a music service there is nothing to wait for.
    state = eventRun;
}

// ---- The profiles: none here, so no slot chosen.

int32_t vqProgramScriptSeam::currentSlot() {
    return -1;
}

// ---- The families.

bool vqProgramScriptSeam::stateCommand(vqScriptCommand& command, vqEventReader& reader) {
    const vqScriptGameState s = stateServices();
    if (!command.entry || !scriptStateServes(s, *command.entry)) return missing(command);
    // flgG reaches another room through the world, which only the game has.
    if (std::memcmp(command.entry->code, "flgG", 4) == 0 && !reachesWorld()) return missing(command);
    return runStateCommand(s, *this, command, reader);
}

bool vqProgramScriptSeam::soundCommand(vqScriptCommand& command, vqEventReader& reader) {
    vqBgm* m = music();
    vqSe* e = effects();
    if (m && e) return runSoundCommand(*m, *e, command, reader);
    return missing(command);
}

bool vqProgramScriptSeam::unitCommand(vqScriptCommand& command, vqEventReader& reader) {
    if (vqScriptFamilyRunner* runner = scriptFamilyRunner(familyUnit))
        return runner->runCommand(command, reader);
    return missing(command);
}

bool vqProgramScriptSeam::cameraCommand(vqScriptCommand& command, vqEventReader& reader) {
    if (vqScriptFamilyRunner* runner = scriptFamilyRunner(familyCamera))
        return runner->runCommand(command, reader);
    return missing(command);
}

namespace {

bool is(const vqScriptCommand& command, const char* code) {
    return std::memcmp(command.entry->code, code, 4) == 0;
}

// drma and manu leave their exit request for the field scene (the drama scene with the section to
// play and the event to continue with; the manual with its page and label) and end the event.
bool sceneRequest(vqScriptCommand& command, vqEventReader& reader) {
    const bool drama = is(command, "drma");
    vqEventExit& exit = reader.exitBlock();
    exit.clear();
    if (drama) {
        if (!exit.setLabel(command.text(0)) || !exit.setSecondLabel(command.text(1))) return false;
        exit.code = vqEventExit::drama;
    } else {
        if (!exit.setLabel(command.text(1))) return false;
        exit.argument = command.number(0);
        exit.code = vqEventExit::manual;
    }
    reader.setState(eventIdle);
    command.stop = true;
    return true;
}

// area takes the key and its text for the banner, which stays hidden until areS; a key without a
// text records "areann:%s" and, like one too long ("areaov:%s"), does not stop the event. The key
// is what the profile record saves as the current area.
bool areaCommand(vqAreaName* banner, vqScriptCommand& command) {
    if (!banner) {
        errorSet("noarea");
        return false;
    }
    if (is(command, "area"))
        banner->setArea(command.text(0));
    else
        banner->start();
    return true;
}

} // namespace

bool vqProgramScriptSeam::sceneCommand(vqScriptCommand& command, vqEventReader& reader) {
    if (!command.entry) return missing(command);
    if (is(command, "drma") || is(command, "manu")) return sceneRequest(command, reader);
    if (is(command, "area") || is(command, "areS")) return areaCommand(areaName.get(), command);
    bool handled = false;
    const bool ok = profileRow(command, reader, handled);
    if (handled) return ok;
    // The rows of room play: the credits, the letterbox and the field's images.
    vqScriptFamilyRunner* runner = scriptFamilyRunner(familyScene);
    if (runner && runner->carries(*command.entry)) return runner->runCommand(command, reader);
    return missing(command);
}

bool vqProgramScriptSeam::dramaCommand(vqScriptCommand& command, vqEventReader& reader) {
    vqScriptFamilyRunner* runner = scriptFamilyRunner(familyDrama);
    if (command.entry && runner && runner->carries(*command.entry))
        return runner->runCommand(command, reader);
    return missing(command);
}
