/*
 * Copies pointers out of the owner's slots and the shell's globals into the records that the
 * scenes and the scene manager work from. Nothing is made or freed here. The slots are read as
 * they stand at the call, so a service made or replaced later does not reach a record already
 * filled.
 */
#include "app/shell/game_scenes.h"

#include "app/shell/game_services.h"
#include "app/shell/services.h"
#include "engine/data/region.h"
#include "field/play/game_field.h"
#include "field/world/game_world.h"
#include "game/state/game_state.h"
#include "ui/input/input_latch.h"
#include "ui/screen/screen_metrics.h"
#include "ui/screen/ui_services.h"

void fillGameScenes(vqGameScenes& scenes, const vqGameServices& owner) {
    vqSceneServices& s = scenes.services;
    // Resets every entry first, so a second fill keeps nothing from an earlier one.
    s = vqSceneServices{};
    s.metrics = gScreenMetrics;
    s.font0 = owner.font0.get();
    s.font1 = owner.font1.get();
    s.frames = owner.frames.get();
    s.listCursor = owner.listCursor.get();
    s.faderA = owner.faderA.get();
    s.faderB = owner.faderB.get();
    s.areaName = owner.areaName.get();
    s.debugFlags = &gDebugFlags;
    s.listSettings = &gListSettings;
    s.keyPressed = gKeyPressed;
    s.region = gRegion;
    s.profileFolder = gProfileFolder;
    s.integers = owner.integers.get();
    s.items = owner.items.get();
    s.equip = owner.equip.get();
    s.artifacts = owner.artifacts.get();
    s.achievements = owner.achievements.get();
    s.globalFlags = owner.globalFlags.get();
    // The present set, not its slot: once the slot takes another set, this entry is stale until it
    // is assigned again.
    s.userFlags = owner.userFlags.get();
    s.lastTime = owner.lastTime.get();
    s.eventReader = owner.eventReader.reader.get();
    s.events = gameFieldEvents();
    s.sectionTexts = serviceSectionTexts();
    s.dramaStage = owner.dramaStage.get();
    s.field = gField;
    s.fieldOutside = gameFieldOutside();
    s.world = owner.world.get();
    s.worldLink = &gWorldLink;
    s.music = owner.sound.music.get();
    // Both answers are built from entries of s, so music, events, eventReader and lastTime must be
    // set above.
    scenes.requests = vqGameFieldRequests(owner.scenes.get(), s.music);
    scenes.menus = vqGameMenuServices(s.events, s.eventReader, s.lastTime);
    // These point into scenes itself; a copied vqGameScenes would still refer to the original's
    // answers.
    s.requests = &scenes.requests;
    s.menus = &scenes.menus;
}

vqSceneManagerServices gameSceneManagerServices(const vqGameServices& owner) {
    vqSceneManagerServices s;
    s.metrics = gScreenMetrics;
    s.font0 = owner.font0.get();
    s.frames = owner.frames.get();
    s.faderA = owner.faderA.get();
    s.faderB = owner.faderB.get();
    s.screenLog = owner.screenLog.get();
    s.popMsg = owner.popMsg.get();
    s.screenFade = owner.screenFade.get();
    s.debugFlags = &gDebugFlags;
    return s;
}
