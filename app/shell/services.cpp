/*
 * Gives the rest of the program free functions over the game's services. Most look up a global
 * service pointer at each call and do nothing, or give a neutral answer, while that service is
 * absent. The section texts, the script seam with its state record and the speaker lookup are
 * static objects here, so pointers handed out to them outlast any one game. The seam is filled in
 * parts: serviceScriptSeam sets sound, state and area name, serviceScriptSeamReachesGame the world
 * and profiles, and serviceBootGame the field.
 */
#include "app/shell/services.h"

#include "app/scenes/field_scene.h"
#include "app/shell/game_services.h"
#include "app/shell/main_window.h"
#include "field/play/events/field_script_seam.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "game/save/save_storage.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/program_seam.h"
#include "game/sound/bgm.h"
#include "game/sound/game_sound.h"
#include "game/sound/se_bank.h"
#include "game/state/cloud.h"
#include "game/state/edition.h"
#include "game/state/game_state.h"
#include "game/state/state_draw.h"
#include "ui/input/input.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

bool serviceKeepAudioLibrary() {
    // Nothing to locate or keep loaded: the audio device layer is part of the program.
    return true;
}

bool serviceMakeCloud(vqMainWindow& window, const char*& name) {
    window.cloud.reset(cloudCreate());
    // The name is set before init runs, so a caller can still tell which service it was when init
    // fails; with no cloud it is an empty string, not null.
    name = window.cloud ? window.cloud->serviceName() : "";
    return window.cloud && window.cloud->init();
}

void serviceSetMusicPaused(bool paused) {
    if (vqBgm* music = gameBgm()) music->setPaused(paused);
}

void serviceStopAllSoundEffects() {
    if (vqSe* effects = gameSe()) effects->stopAll();
}

void serviceMarkSoundEffect(int32_t slot) {
    if (vqSe* effects = gameSe()) effects->playIndex(slot);
}

// The marks of an update start once, after the scene's update.
void serviceStartMarkedSoundEffects() {
    soundUpdateEffects();
}

namespace {

class ReaderTexts : public vqSectionTexts {
public:
    bool copySectionText(const char* name, char* destination, int32_t size, bool report) override {
        if (gEventReader) return gEventReader->copySectionText(name, destination, size, report);
        // Without a reader the caller still gets a terminated, empty text, provided the buffer has
        // room for the terminator.
        if (destination && size > 0) destination[0] = '\0';
        return false;
    }
};
ReaderTexts readerTexts;
vqFieldScriptSeam gameScriptSeam;
vqScriptGameState gameScriptState;

} // namespace

vqSectionTexts* serviceSectionTexts() {
    return &readerTexts;
}

vqScriptSeam* serviceScriptSeam(const vqGameServices& services) {
    // The music and effects pointers are those in force at this call; banks made anew later need
    // another call.
    gameScriptSeam.bgm = gameBgm();
    gameScriptSeam.se = gameSe();
    gameScriptState = {services.userFlags, services.globalFlags, services.integers,
                       services.items,     services.equip,       services.achievements};
    gameScriptSeam.gameState = &gameScriptState;
    gameScriptSeam.areaName = services.areaName;
    return &gameScriptSeam;
}

// Leaves the world, profiles and field alone: serviceScriptSeamReachesGame(nullptr) and
// serviceForgetField take those back.
void serviceScriptSeamForgetsGame() {
    gameScriptState = {};
    gameScriptSeam.gameState = nullptr;
    gameScriptSeam.areaName = nullptr;
}

void serviceForgetField() {
    gameScriptSeam.setField(nullptr);
}

void serviceScriptSeamReachesGame(vqGameServices* services) {
    // The seam gets the addresses of the members, not their contents, so a world set later is seen
    // without another call. The services must therefore stay alive until this is called with null.
    gameScriptSeam.world = services ? &services->world : nullptr;
    gameScriptSeam.profiles = services ? &services->profiles : nullptr;
}

int32_t serviceSavePlayStatus() {
    return gSaveStorage ? gSaveStorage->status() : vqSaveStatus::idle;
}

void serviceUpdateSaveStatus() {
    // Without input the update still runs, with no button pressed, so a save under way keeps being
    // followed.
    if (gSaveStorage) gSaveStorage->updateStatus(gInput ? gInput->pressed : 0);
}

void serviceDrawSaveStatus(vqDraw& draw) {
    if (!gSaveStorage || !gFont0) return;
    vqScreenSaveTarget target(draw, *gFont0);
    gSaveStorage->drawStatus(target);
}

bool serviceBootGame() {
    clearGameStateParts();
    // The seam has the field before bootGame starts. With no field the state is cleared all the
    // same and the result is false.
    gameScriptSeam.setField(gField);
    return gField && bootGame(*gField);
}

void serviceDrawPhaseOverlay(vqDraw&) {
    drawPhaseOverlay(gWorld, gFont1, metricsStretch(), gDebugFlags.showInfo);
}

namespace {

class RegistrySpeakers : public zniSpeakers {
public:
    const char* typeRowName(int32_t kind, int32_t typeId) override {
        // Looked up quietly: a face that names no unit type is refused, not an error of the game.
        const vqUnitTypeRow* row = rowOf(kind, typeId);
        return row ? row->name : nullptr;
    }
    bool findType(int32_t kind, const char* name, int32_t& typeId, int32_t& damageClass) override {
        if (!name || !registry()->findTypeIdByName(typeId, kind, name)) return false;
        const vqUnitTypeRow* row = rowOf(kind, typeId);
        // The damage class falls back to 0 when the id found has no row.
        damageClass = row ? row->damageClass : 0;
        return true;
    }
    // Speakers stand in the game's field once room play has it.
    bool place(const vqFieldUnit* speaker, vqSpeakerPlace& out) override {
        return gField && speakerPlaceInField(*gField, speaker, out);
    }

private:
    // Never null: the game's registry while it exists, else the private one, so the lookups work
    // without a game.
    const vqUnitTypeRegistry* registry() { return gUnitTypeRegistry ? gUnitTypeRegistry : own(); }
    const vqUnitTypeRow* rowOf(int32_t kind, int32_t typeId) {
        const vqUnitTypeRegistry* r = registry();
        for (int32_t i = 0; i < r->count; ++i) {
            const vqUnitTypeTable& table = r->entries[i];
            // Each table covers the ids from firstId up to, but not including, firstId + count.
            // With firstId 100 and count 20, id 105 gives rows[5], while 120 belongs to no row of
            // that table.
            if (table.kind == kind && typeId >= table.firstId && typeId < table.firstId + table.count)
                return &table.rows[typeId - table.firstId];
        }
        return nullptr;
    }
    // The generator tables, as game initialisation registers them, while the game has no registry.
    const vqUnitTypeRegistry* own() {
        // Built at the first need and only once, so the edition in force at that moment decides
        // whether the extra tables are added.
        if (!made_) {
            made_ = true;
            registerUnitTypeTables(registry_);
            if (gameEdition == 5) registerEditionUnitTypeTables(registry_);
        }
        return &registry_;
    }
    vqUnitTypeRegistry registry_;
    bool made_ = false;
};
RegistrySpeakers registrySpeakers;

} // namespace

zniSpeakers* serviceSpeakers() {
    return &registrySpeakers;
}
