/*
 * Runs the list of save slots in its modes (start, save, clear, copy, paste) and the small menu
 * that opens it for copying or clearing. refreshSlots reads the headers and decides which slots
 * can be chosen. updateChoosing then acts at once, or goes through ask to a yes/no question;
 * `confirm` selects the handler of the next update and what draw shows. Clearing and pasting end
 * in a result text that waits for a key. The questions pass their slot on as the profiles' current
 * slot, so ask must run before updateStart or updateClear.
 */
#include "app/scenes/slot_scenes.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_events.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/error.h"
#include "engine/data/strings.h"
#include "field/play/events/event_seam.h"
#include "field/profiles/game_profiles.h"
#include "field/world/world_link.h"
#include "game/script/event_reader.h"
#include "game/sound/bgm.h"
#include "game/state/play_time.h"
#include "game/state/state_draw.h"
#include "ui/draw/back_image.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/font.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// OK or cancel newly pressed.
constexpr uint32_t okOrCancel = 0x3000;
// The runner's state while a result text waits for its key.
constexpr int32_t runnerWaitsForKey = 7;

} // namespace

vqStatePainter vqScene_slots::painter(vqDraw& context) const {
    // Dereferences font0, so draw tests the font before it calls this.
    return {context, *services.font0, services.frames};
}

// Indexed by mode, so the rows must keep the order of the mode constants. A row holds the
// caption's word, the event section and the back image's rectangle; copy and paste differ in the
// section alone.
const vqScene_slots::ModeRow vqScene_slots::modeTable[modeCount] = {
    {2, "StartSlot", 0}, {3, "SaveSlot", 0}, {5, "ClearSlot", 2}, {4, "CopySlot", 4}, {4, "PasteSlot", 4},
};

bool vqScene_slots::onArguments() {
    // An argument outside the table falls back to starting a slot, so modeTable[mode] stays within
    // its rows.
    mode = argValue >= 0 && argValue < modeCount ? argValue : modeStart;
    return true;
}

bool vqScene_slots::init(znCatalog& catalog) {
    if (!strDup(name, "slots")) return false;
    const float s = sceneStretch(services), w = sceneWidth(services);
    // The layouts are loaded first because the menu items below take their sizes from the headers'
    // boxes.
    for (vqSlotHeader& header : headers)
        if (!header.loadLayout(catalog, s)) return false;
    if (!slotMenu.create(services.font0, alignCentre, 5, 0, services.listCursor)) return false;
    // Slot j is the item of type j, which lets updateChoosing use a chosen type below headerCount
    // directly as the slot number.
    for (int32_t j = 0; j < headerCount; ++j)
        slotMenu.setItemSize(headers[j].boxWidth, headers[j].boxHeight, j);
    slotMenu.setItemWord(itemCopy, 6);
    slotMenu.setItemWord(itemBack, 30);
    for (int32_t i = 0; i < slotMenu.count; ++i) {
        const vqSelectItem& item = slotMenu.items[i];
        slotMenu.centreItemAt(w / 2, item.centreY(), item.type);
    }
    slotMenu.markItem(itemBack);
    // Answer No is the marked item, so cancelling the question means No.
    return makeWordMenu(services, yesNo, alignCentre, {29, 30}, answerNo);
}

bool vqScene_slots::enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& sceneCaption) {
    const float s = sceneStretch(services), w = sceneWidth(services);
    // Kept because startPaste changes the caption later, without another enter; the caption must
    // stay valid until then.
    shownCaption = &sceneCaption;
    const ModeRow& row = modeTable[mode];
    loadSceneBackImage(catalog, context, backImage, row.backRect, s);
    sceneCaption.setWord(row.captionWord);
    menuFadeIn(services);
    sceneSetTalkOrigin(services, 16 * s, 28 * s);
    // Entering again starts from the list, whatever question or result was open before.
    confirm = choosing;
    pasteMark = -1;
    slotMenu.setItemEnabled(itemBack, true);
    refreshSlots();
    // Slots stand 36 units apart before the stretch: at stretch 2, slot 1 is centred at 116 + 72 =
    // 188.
    for (int32_t j = 0; j < headerCount; ++j) slotMenu.centreItemAt(w / 2, 58 * s + 36 * s * float(j), j);
    vqProfiles* profiles = gameProfiles();
    const int32_t current = profiles ? profiles->currentSlot() : -1;
    // With no profiles or no current slot the cursor starts on slot 0.
    slotMenu.setCursor(current >= 0 ? current : 0);
    slotMenu.resetCursor();
    return true;
}

void vqScene_slots::refreshSlots() {
    vqProfiles* profiles = gameProfiles();
    int32_t usable = 0;
    for (int32_t j = 0; j < headerCount; ++j) {
        // Cleared before reading, so without profiles no old header stays on the screen.
        headers[j].clear();
        if (profiles) profiles->readHeader(j, headers[j]);
        // Clearing and copying need a slot in use. The other modes open them all, since an empty
        // slot can start a new game or take a save or a copy.
        const bool open =
            (mode != modeClear && mode != modeCopy) || (headers[j].flags & vqSlotHeader::flagInUse);
        slotMenu.enableItem(j, open);
        usable += open ? 1 : 0;
    }
    const bool nothingToChoose = (mode == modeClear || mode == modeCopy) && usable == 0;
    // Restarted on each refresh, so the text follows a change of mode, as when startPaste goes
    // from "CopySlot" to "PasteSlot".
    sceneRestartSection(services, nothingToChoose ? "SlotsEmpty" : modeTable[mode].section, 2);
    slotMenu.setItemEnabled(itemCopy, mode == modeStart);
    yesNo.layout();
}

bool vqScene_slots::update(vqInput& input, vqSysRequest& request) {
    const float s = sceneStretch(services), w = sceneWidth(services);
    const vqSelectItem* copy = slotMenu.itemOfType(itemCopy);
    if (copy && copy->shown()) {
        // Back a line of font0 below copy, 13 pixels at least: a font taller than that would draw
        // the two words into each other.
        const vqFont* font0 = services.font0;
        const float line = font0 ? float(font0->cellHeight + font0->spacingY) : 0;
        slotMenu.centreItemAt(w / 2, 150 * s, itemCopy);
        // At stretch 1 with a line of 12 + 4 = 16 pixels, back is centred at 166; with a line of
        // 10 the minimum of 13 puts it at 163.
        slotMenu.centreItemAt(w / 2, 150 * s + std::max(13 * s, line), itemBack);
    } else {
        // Alone, back takes the middle of the two places: at stretch 1 the offset 6.5 is cut to 6,
        // giving 156.
        slotMenu.centreItemAt(w / 2, std::trunc(6.5f * s) + 150 * s, itemBack);
    }
    vqEventExit exit;
    // The section runs on in each state of the scene; an exit request it leaves is not acted on.
    sceneUpdateEvents(services, input, request, exit);
    ++frameCounter;
    switch (confirm) {
    case choosing:
        updateChoosing(input, request);
        break;
    case confirmStart:
        updateStart(input);
        break;
    case confirmClear:
        updateClear(input);
        break;
    case showingResult:
        updateResult(input);
        break;
    default:
        break;
    }
    return true;
}

void vqScene_slots::updateChoosing(vqInput& input, vqSysRequest& request) {
    slotMenu.update(input);
    int32_t type = 0;
    bool cancelled = false;
    // Returns until an item has been chosen, so the code below runs once for a choice and not on
    // each update.
    if (!slotMenu.result(type, cancelled) || cancelled) return;
    if (type >= 0 && type < headerCount) {
        slotMenu.resetCursor();
        switch (mode) {
        case modeStart:
            askStartSlot(type);
            break;
        case modeSave:
            saveToSlot(type);
            break;
        case modeClear:
            askClearSlot(type);
            break;
        case modeCopy:
            startPaste(type);
            break;
        // onArguments and startPaste keep the mode inside the table, so paste is what remains
        // here.
        default:
            pasteToSlot(type);
            break;
        }
    } else if (type == itemCopy) {
        switchSceneWithArg(sceneSlotOperations, false, input.lastDevice);
    } else if (type == itemBack) {
        goBack(request);
    }
}

void vqScene_slots::goBack(vqSysRequest& request) {
    // The scene's section is stopped before leaving, so it does not run on in the next scene.
    if (vqFieldEvents* events = services.events) events->stopEvent();
    // A name of one character counts as none. The order matters: a named field target goes before
    // the scene stack, and the restart is left for when there is neither.
    if (std::strlen(argName2) > 1)
        switchToField(argName2);
    else if (manager && manager->depth > 0)
        popScenes(1);
    else {
        // Saved before the restart is posted, so the last-played time is not lost with it.
        if (services.lastTime) services.lastTime->save();
        request.post(vqSysRequest::restart, 0);
    }
}

void vqScene_slots::updateStart(const vqInput& input) {
    // No needs nothing here, because updateYesNo has already gone back to the list.
    if (updateYesNo(input) != answerYes) return;
    if (vqBgm* music = services.music) music->requestStop(0.1f);
    vqProfiles* profiles = gameProfiles();
    const bool inUse = startSlot >= 0 && startSlot < headerCount && headers[startSlot].inUse();
    const char* event = inUse ? "IN" : "newgame";
    // reloadCurrent takes no slot and relies on ask having made startSlot the current one. An
    // empty slot goes to startTitle instead.
    const bool started = inUse ? profiles && profiles->reloadCurrent() : startTitle();
    if (!started) {
        // Once: the choice is asked again instead of retrying the load every update.
        if (inUse) errorSet("upro load(%d)", startSlot);
        uiMarkSound(seDlgError);
        confirm = choosing;
        refreshSlots();
        return;
    }
    // The event name matters just on this path: a used slot enters the field with "IN", an empty
    // one with "newgame". Otherwise the world scene follows.
    if (services.worldLink && services.worldLink->inField)
        switchToField(event);
    else
        switchSceneWithArg(sceneWorld, true, 4);
}

void vqScene_slots::updateClear(const vqInput& input) {
    if (updateYesNo(input) != answerYes) return;
    vqProfiles* profiles = gameProfiles();
    // clearSlot is given no slot: it works on the current one, which askClearSlot set before the
    // question.
    if (profiles && profiles->clearSlot()) {
        sceneRestartSection(services, "Cleared", 2);
        uiMarkSound(seMpcDead);
    } else {
        sceneRestartSection(services, "CantClear", 2);
        uiMarkSound(seDlgError);
    }
    // Success and failure both wait for a key, so the player can read the text before the scene
    // closes.
    confirm = showingResult;
    pasteMark = -1;
}

void vqScene_slots::updateResult(const vqInput& input) {
    // Without an event (a missing section, or one that ended) the key alone leaves.
    const int32_t state = sceneRunnerState(services);
    // In other states the text is still on its way and a key press is ignored: state 3, for
    // example, returns here.
    if (state != runnerWaitsForKey && state != 0) return;
    if (!(input.pressed & okOrCancel)) return;
    pasteMark = -1;
    // Clearing and copying are opened from the slot operations, so two levels go: this scene and
    // that menu.
    popScenes(2);
}

int32_t vqScene_slots::updateYesNo(const vqInput& input) {
    yesNo.update(input);
    int32_t type = 0;
    bool cancelled = false;
    // No answer yet; callers treat this like No and do nothing.
    if (!yesNo.result(type, cancelled) || cancelled) return answerNone;
    if (type == answerNo) {
        // No is handled completely here, for both questions: the mode's text comes back and the
        // list is open again. Callers need to act on Yes alone.
        sceneRestartSection(services, modeTable[mode].section, 2);
        confirm = choosing;
        refreshSlots();
        return answerNo;
    }
    return answerYes;
}

void vqScene_slots::askStartSlot(int32_t slot) {
    startSlot = slot;
    ask(slot, "SureStart", confirmStart);
}

void vqScene_slots::askClearSlot(int32_t slot) {
    targetSlot = slot;
    ask(slot, "SureClear", confirmClear);
}

void vqScene_slots::ask(int32_t slot, const char* section, int32_t state) {
    vqProfiles* profiles = gameProfiles();
    // The slot becomes current and the index is written before the question is shown, because draw
    // shows the current slot's header and the handlers of Yes work on it. A slot out of range
    // leaves the current one as it was.
    if (profiles && slot >= -1 && slot < headerCount) {
        profiles->setCurrentSlot(slot);
        profiles->writeIndex();
    }
    sceneRestartSection(services, section, 2);
    confirm = state;
    // The cursor starts on No, so pressing OK again by habit does not start or clear a slot.
    yesNo.setCursor(answerNo);
    yesNo.resetCursor();
}

void vqScene_slots::saveToSlot(int32_t slot) {
    vqProfiles* profiles = gameProfiles();
    bool saved = false;
    if (profiles) {
        profiles->setCurrentSlot(slot);
        profiles->writeIndex();
        // Three writes in order: the slot, its backup when backups are on, then the resume slot.
        // If the first fails, the others are not tried. The backup's result is not looked at, so
        // `saved` depends on the slot and the resume slot.
        if (profiles->save(slot, false)) {
            if (profiles->backupOn()) profiles->save(slot, true);
            saved = profiles->save(vqProfiles::resumeSlot, false);
        }
    }
    // On failure the scene stays open for another choice. This return also covers missing
    // profiles, so the pointer can be used below.
    if (!saved) {
        uiMarkSound(seDlgError);
        return;
    }
    // The save's way to the disk goes on after the scene: a first failure is heard on its way.
    profiles->tellWhenWritten([](bool written) {
        // Captures nothing of the scene, which may be gone by the time this is called.
        if (!written) uiMarkSound(seDlgError);
    });
    if (vqFieldEvents* events = services.events) events->stopEvent();
    // Same order as goBack but with argName, and the last resort is the field without a name, not
    // a restart.
    if (std::strlen(argName) > 1)
        switchToField(argName);
    else if (manager && manager->depth > 0)
        popScenes(1);
    else
        switchToField(nullptr);
}

void vqScene_slots::startPaste(int32_t slot) {
    // The source is kept apart from the mark: the mark is reset to -1 once the copy is done, while
    // pasteSource is what copySlot reads.
    pasteSource = pasteMark = slot;
    frameCounter = 0;
    // The scene goes on in place without a new enter, so caption and rectangle are changed by
    // hand. The mode must be set before refreshSlots, which reads it to open the empty slots as
    // targets.
    mode = modePaste;
    if (shownCaption) shownCaption->setWord(modeTable[modePaste].captionWord);
    selectBackRect(backImage, modeTable[modePaste].backRect);
    refreshSlots();
}

void vqScene_slots::pasteToSlot(int32_t slot) {
    targetSlot = slot;
    vqProfiles* profiles = gameProfiles();
    if (profiles && profiles->copySlot(pasteSource, slot)) {
        sceneRestartSection(services, "Copied", 2);
    } else {
        sceneRestartSection(services, "CantCopy", 2);
        uiMarkSound(seDlgError);
    }
    // From here updateResult takes over; it leaves on a key whether the copy worked or not.
    confirm = showingResult;
    pasteMark = -1;
    frameCounter = 0;
}

bool vqScene_slots::draw(vqDraw& context, const znRectF& view) {
    const float s = sceneStretch(services), w = sceneWidth(services);
    if (backImage) backImage->draw(context, view, 0, 0);
    // A result state matches neither branch, so the back image and the event windows alone are
    // drawn then.
    if (services.font0 && confirm == choosing) {
        // Headers are placed 16 units above the centres set in enter: at stretch 1, slot 2 is
        // drawn at 114 and its item is centred at 130.
        for (int32_t j = 0; j < headerCount; ++j)
            headers[j].draw(painter(context), w / 2, 42 * s + 36 * s * float(j), j, slotMenu.cursor == j);
        slotMenu.draw(context, 0, 0);
    } else if (services.font0 && (confirm == confirmStart || confirm == confirmClear)) {
        vqProfiles* profiles = gameProfiles();
        // Slot 0 stands in when there is no current slot, which keeps the index from being
        // negative.
        const int32_t slot = profiles && profiles->currentSlot() >= 0 ? profiles->currentSlot() : 0;
        headers[slot].draw(painter(context), w / 2, 64 * s, slot, false);
        yesNo.draw(context, w / 2, 112 * s);
    }
    // The mark blinks by updates: shown at counts 0 and 1, hidden at 2 and 3, shown again at 4.
    if (pasteMark >= 0 && frameCounter % 4 < 2)
        context.putCentred((w / 2 - 100) * s, (36 * float(pasteMark) + 58) * s, areaMap0, {496, 0, 512, 48});
    // Drawn last, so the event text lies over the list and the question.
    sceneDrawEventWindows(services, context, view);
    return true;
}

// ---- The slot operations.

bool vqScene_oprSlot::init() {
    if (!strDup(name, "oprSlot")) return false;
    // The order must match itemCopy, itemClear and itemBack, which update compares with. Words 4
    // and 5 are also the captions modeTable gives to copying and clearing.
    return makeWordMenu(services, menu, alignLeft, {4, 5, 31}, itemBack);
}

bool vqScene_oprSlot::enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& sceneCaption) {
    const float s = sceneStretch(services);
    loadSceneBackImage(catalog, context, backImage, 0, s);
    sceneSetTalkOrigin(services, 8 * s, 28 * s);
    // The slot scene's text still runs at priority 2, which a start at 1 may not replace.
    sceneRestartSection(services, "EditSlots", 1);
    menu.setCursor(itemCopy);
    menu.resetCursor();
    menu.layout();
    sceneCaption.setWord(6);
    return true;
}

bool vqScene_oprSlot::update(vqInput& input, vqSysRequest& request) {
    menu.update(input);
    vqEventExit exit;
    // As in the slot list, the exit is not acted on; the update keeps the "EditSlots" text going.
    sceneUpdateEvents(services, input, request, exit);
    int32_t type = 0;
    bool cancelled = false;
    if (!menu.result(type, cancelled) || cancelled) return true;
    // Both choices open the same slot scene, and the argument becomes its mode in onArguments.
    if (type == itemCopy)
        switchSceneWithArg(sceneSlots, false, vqScene_slots::modeCopy);
    else if (type == itemClear)
        switchSceneWithArg(sceneSlots, false, vqScene_slots::modeClear);
    else if (type == itemBack)
        popScenes(1);
    return true;
}

bool vqScene_oprSlot::draw(vqDraw& context, const znRectF& view) {
    const float s = sceneStretch(services);
    if (backImage) backImage->draw(context, view, 0, 0);
    menu.draw(context, 16 * s, 60 * s);
    sceneDrawEventWindows(services, context, view);
    return true;
}

vqScene* makeSlotScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    return makeSceneWith<vqScene_slots>(index, sceneSlots, setup, services, [&](vqScene_slots& scene) {
        // A setup without a catalog fails here, and makeSceneWith then deletes the scene and
        // returns null.
        return setup.catalog && scene.init(*setup.catalog);
    });
}

vqScene* makeSlotOperationsScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    // No catalog is needed: this init makes just the name and the word menu.
    return makeSceneWith<vqScene_oprSlot>(index, sceneSlotOperations, setup, services,
                                          [](vqScene_oprSlot& scene) { return scene.init(); });
}
