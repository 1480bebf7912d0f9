/*
 * Runs room play as a scene: entering switches to the room's event file and starts a section, then
 * each update goes to the one handler that `subMode` selects. In play the events come first and
 * may leave the room through an exit request; otherwise the field steps, and a death or the Menu
 * button can change the sub-mode. The command menu, the goods lists and the game-over menu do not
 * step the field. Images are loaded in preDraw from marks kept in the field, which is borrowed
 * from the services and must exist before init.
 */
#include "app/scenes/field_scene.h"

#include "app/scenes/debug_scenes.h"
#include "app/scenes/field_requests.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/strings.h"
#include "engine/data/text_table.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/outside_game.h"
#include "field/play/room/room.h"
#include "field/world/game_world.h"
#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/state/achievements.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"
#include "game/state/state_draw.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/area_name.h"
#include "ui/screen/config_values.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/sys_request.h"
#include "ui/screen/ui_services.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Folds a missing field and a missing runner into one null, so callers need a single check.
vqFieldEvents* events(vqField* field) {
    return field ? field->events : nullptr;
}

constexpr int32_t artifactIconArea = areaItem2;

// The words of the command items, by type; the interact item's changes with the unit at hand.
constexpr int32_t commandWords[6] = {15, 19, 20, 21, 22, 23};

// The interact item's word for the interaction kind of the unit the player may talk to.
int32_t interactWord(const vqFieldUnit* target) {
    // No target counts as kind 0 and gets word 15, the word commandWords gives the interact item
    // when the menu is built.
    switch (target ? target->interactKind : 0) {
    case 1:
        return 18;
    case 2:
        return 16;
    case 3:
        return 17;
    default:
        return 15;
    }
}

} // namespace

vqScene_field::vqScene_field(const vqSceneServices& given) : vqGameScene(given), requests(given.requests) {}

bool vqScene_field::init(znCatalog& catalog) {
    if (!strDup(name, "field")) return false;
    if (!loadCommandMenu(catalog)) return false;
    if (!makeWordMenu(services, gameOverMenu, 2, {25, 32}, -1)) return false;
    // The goods lists are optional: without these services init still succeeds, goodsListsMade
    // keeps its value and shownList decides by it whether a list may be used.
    if (services.items && services.equip && services.font0) {
        if (!itemList.create(*services.items, *services.font0, services.listCursor) ||
            !equipList.create(*services.equip, *services.font0, services.listCursor))
            return false;
        goodsListsMade = true;
    }
    // The game's field, made by game initialisation before the scenes.
    field = services.field;
    if (!field) {
        errorSet("fld:none");
        return false;
    }
    return true;
}

bool vqScene_field::loadCommandMenu(const znCatalog& catalog) {
    znTextTable table;
    const char* mode = nullptr;
    if (!catalog.loadIni(table, "command", true) || !table.getCell(mode, 1, "menu_btn")) return false;
    // The position in this array is stored as the menu mode, so the order has to match menuNone,
    // menuSystem and menuCommand.
    static const char* const modes[] = {"none", "system", "command"};
    menuButton = -1;
    for (int32_t i = 0; i < 3; ++i)
        if (std::strcmp(mode, modes[i]) == 0) menuButton = i;
    if (menuButton < 0) {
        // Puts back a defined mode, so that the -1 of the search does not stay in the member after
        // the failure.
        menuButton = menuNone;
        errorSet("command.ini(menu_btn)");
        return false;
    }
    // The remaining cells describe the command menu and are not required in the other two modes.
    if (menuButton != menuCommand) return true;
    const char* count = nullptr;
    if (!table.getCell(count, 1, "com_num")) return false;
    const int32_t n = parseIntValue(count);
    // Six is the number of known items and of entries in commandWords; a larger count would also
    // run through more keys than there are items to name.
    if (n < 1 || n > 6) {
        errorSet("comnum:%s", count);
        return false;
    }
    int32_t columns = 0, x = 0, y = 0;
    if (!iniGetInt(table, "com_clmn", columns) || !iniGetInt(table, "com_posx", x) ||
        !iniGetInt(table, "com_posy", y))
        return false;
    // No column would leave the layout nothing to divide the items by.
    if (columns < 1) {
        errorSet("command.ini(com_clmn)");
        return false;
    }
    // The index found here becomes the item's type and also picks its word: "save" is type 2 and
    // gets commandWords[2], which is 20. The order must therefore agree with commandWords and the
    // command constants.
    static const char* const items[] = {"interact", "item", "save", "map", "equip", "system"};
    for (int32_t i = 0; i < n; ++i) {
        char key[8];
        // The keys count from zero: with com_num 3 the table must hold com00, com01 and com02.
        std::snprintf(key, sizeof key, "com%02d", i);
        const char* item = nullptr;
        if (!table.getCell(item, 1, key)) return false;
        commandTypes[i] = -1;
        for (int32_t t = 0; t < 6; ++t)
            if (std::strcmp(item, items[t]) == 0) commandTypes[i] = t;
        if (commandTypes[i] < 0) {
            errorSet("comna:%s", item);
            return false;
        }
    }
    commandCount = n;
    commandColumns = columns;
    // The table gives base pixels; the stretch is applied once here, so draw uses the position as
    // it is.
    commandX = float(x) * services.stretch();
    commandY = float(y) * services.stretch();
    if (!commandMenu.create(services.font0, alignLeft, n, columns, nullptr)) return false;
    if (services.frames) commandMenu.frame = services.frames->frame(frameNormal);
    for (int32_t i = 0; i < n; ++i) {
        commandMenu.items[i].type = commandTypes[i];
        commandMenu.setItemWord(commandTypes[i], commandWords[commandTypes[i]]);
    }
    // Cancel leaves the menu: cancel mode without a cancel item.
    commandMenu.cancelItem = -1;
    commandMenu.cancelMode = true;
    commandMenu.layout();
    return true;
}

// The order matters: the room's name is read from the field, the runner switches to that room's
// event file, and only then can the section named by argName be looked up in it. Any failure on
// the way makes the entry fail.
bool vqScene_field::enter(znCatalog&, vqDraw&, vqSceneCaption& shownCaption) {
    logPrintf("fld-ent:%s", argName);
    shownCaption.hide();
    if (!field) return false;
    field->resetMeters();
    // A fader that still covers the screen is opened here; one that is off or already fading in is
    // left alone so that its fade does not start again.
    if (vqFadeImage* faderB = services.faderB;
        faderB && faderB->state != vqFadeImage::off && faderB->state != vqFadeImage::fadingIn)
        faderB->fadeIn();
    const char* room = nullptr;
    vqFieldEvents* e = events(field);
    if (!field->getRoomName(room) || !e || !e->switchFile(room)) {
        errorSet("fld ent:%s", room ? room : "-");
        return false;
    }
    // preDraw loads only marked images, so all are marked here; what the texture areas held before
    // the scene was entered is not relied on.
    for (bool& mark : field->reloadLayer) mark = true;
    field->reloadBack = true;
    // Without a section name the entry succeeds with the running event stopped; a name that cannot
    // be started makes it fail.
    if (!argName[0])
        e->stopEvent();
    else if (!e->startSection(argName, 2, nullptr))
        return false;
    if (services.worldLink) services.worldLink->inField = 1;
    commandMenu.measureFrame();
    gameOverMenu.measureFrame();
    itemList.resetCursor();
    equipList.resetCursor();
    return true;
}

// Only the play handler steps the field, so the world stands still while a menu or list is open.
// The area name runs on in every sub-mode.
bool vqScene_field::update(vqInput& input, vqSysRequest& request) {
    if (services.areaName) services.areaName->update();
    switch (subMode) {
    case subPlay:
        return updatePlay(input, request);
    case subCommandMenu:
        return updateCommandMenu(input);
    case subItems:
        return updateItemList(input, request);
    case subEquipment:
        return updateEquipList(input, request);
    case subGameOver:
        return updateGameOverMenu(input, request);
    default:
        return true;
    }
}

bool vqScene_field::updatePlay(vqInput& input, vqSysRequest& request) {
    if (!field || !field->loaded) return false;
    vqFieldEvents* e = events(field);
    // 1: the menu is allowed unless the runner is in its choice.
    bool menuAllowed = !e || e->runnerState() != eventChoice;
    // 2: a running event updates; a carried-out exit request takes this update.
    if (updateEvents(input, request)) return true;
    // 3: at lock level 1 the field steps with the input the event presses.
    const int32_t lock = field->context.lockLevel;
    const vqInput* stepInput = &input;
    // Only level 1 swaps in the event's input; from level 1 upwards the menu is barred as well.
    // The menu check below still reads the player's own input.
    if (lock == 1 && e && e->scriptedInput()) stepInput = e->scriptedInput();
    if (lock >= 1) menuAllowed = false;
    vqFieldOutside* outside = services.fieldOutside;
    if (outside) outside->pullIntegers();
    stepField(*field, stepInput);
    if (outside) outside->syncIntegers();
    // 4: the player died in this update: the field freezes for the dead stun, sounds stop.
    vqFieldUnit& player = field->player;
    // The flag is cleared in this branch, so the stun, the silence and the log line come once for
    // each death.
    if (player.lifeState & unitLifeDied) {
        logPrintf("fld-dead:%.0f,%.0f", double(player.x), double(player.y));
        player.lifeState &= ~unitLifeDied;
        menuAllowed = false;
        field->deadStunCountdown = field->deadStun;
        uiHooks().stopAllSounds();
        if (requests) requests->stopMusic(0.1f);
    }
    // 5: its death carried out: the game-over menu.
    if (player.lifeState & unitLifeDeathDone) {
        logPrintf("fld-over");
        menuAllowed = false;
        gameOverMenu.setCursor(0);
        gameOverMenu.resetCursor();
        gameOverMenu.layout();
        subMode = subGameOver;
    }
    // 6: the Menu button opens the system or the command menu.
    openMenu(input, menuAllowed);
    // A development build opens the debug menu with F1 under the same conditions.
    if (debugMenuKeyPressed(services) && menuMayOpen(menuAllowed)) switchScene(sceneDebugMenu, false);
    return true;
}

bool vqScene_field::openMenu(const vqInput& input, bool menuAllowed) {
    // The button is tested first because menuMayOpen sends a query to the player unit, which
    // should not happen in updates without a press.
    if (!(input.pressed & buttonMenu) || !menuMayOpen(menuAllowed)) return false;
    switch (menuButton) {
    case menuSystem:
        return switchScene(sceneSystemMenu, false);
    case menuCommand:
        openCommandMenu();
        return true;
    default:
        return false;
    }
}

// Expects a field, which menuMayOpen has checked before. A running event is stopped first, so
// nothing of it goes on behind the menu.
void vqScene_field::openCommandMenu() {
    if (vqFieldEvents* e = events(field)) e->stopEvent();
    uiMarkSound(seDlgOk);
    // The word and the queued event both come from the situation at opening. The interact item
    // later takes that queued event with takePendingEventLabel, so the two steps belong together.
    commandMenu.setItemWord(commandInteract, interactWord(field->context.interactionTarget));
    queueInteractionEvent(*field);
    // Drops the horizontal speed, so the player does not slide on with it when play resumes.
    field->player.vx = 0;
    commandMenu.setCursor(0);
    commandMenu.resetCursor();
    commandMenu.enableItem(commandSave, (field->flags & fieldSaveAllowed) != 0);
    commandMenu.layout();
    subMode = subCommandMenu;
    logPrintf("fld-com");
}

// The menu needs a living player with contact on, a player unit that agrees to the query, both
// faders off and no event above priority 1. An event at priority 1 or below does not block it;
// openCommandMenu then stops that event.
bool vqScene_field::menuMayOpen(bool menuAllowed) {
    if (!menuAllowed || !field) return false;
    vqFieldUnit& player = field->player;
    if ((player.lifeState & unitLifeContactOff) || !(player.lifeState & unitLifeAlive)) return false;
    if (!sendUnitMenuQuery(&player, &field->context)) return false;
    for (const vqFadeImage* fader : {services.faderA, services.faderB})
        if (fader && fader->state != vqFadeImage::off) return false;
    vqFieldEvents* e = events(field);
    return !e || e->runningPriority() <= 1;
}

// False covers three cases: no event is running, the event has not asked for anything, or its
// request failed. In play each of them lets the field step.
bool vqScene_field::updateEvents(vqInput& input, vqSysRequest& request) {
    vqFieldEvents* e = events(field);
    if (!e || e->runnerState() == eventIdle) return false;
    vqEventExit exit;
    if (!e->update(input, request, exit)) return false;
    return executeFieldRequest(exit);
}

namespace {

// Where the player comes back from the world link, by the link's side: placement mode and facing.
void placementOfLinkSide(uint8_t side, const char*& name, int32_t& mode, int32_t& direction) {
    name = "";
    switch (side) {
    case 0:
        name = "pos1", mode = placeAtUnit, direction = 4;
        return;
    // The letters lead to the opposite gate: 'D' arrives at the top, 'L' at the right, 'R' at the
    // left and 'U' at the bottom.
    case 'D':
        mode = placeAtTopGate, direction = 0;
        return;
    case 'L':
        mode = placeAtRightGate, direction = 0;
        return;
    case 'R':
        mode = placeAtLeftGate, direction = 1;
        return;
    case 'U':
        mode = placeAtBottomGate, direction = 1;
        return;
    default:
        mode = 0, direction = 4;
        return;
    }
}

} // namespace

// Loads the room, places the player, then starts the event. False before the load means the old
// room is untouched; false after it means the new room is in place but its event did not start.
bool vqScene_field::enterRoom(const char* roomName, bool reset, const char* place, int32_t mode,
                              int32_t direction, const char* label) {
    vqRoom* room = nullptr;
    // A room the world does not hold changes nothing: play goes on where it was, under the error.
    if (!selectWorldRoom(roomName, room)) return false;
    if (!loadField(*field, room, reset)) {
        // A load that failed after it emptied the room it left leaves nothing to play.
        if (manager && field->room == room) manager->playFailed = true;
        return false;
    }
    // After a good load the event still starts where the player could not be placed.
    if (!placePlayer(*field, place, mode, direction)) logPrintf("fld place:%s(%d)", place ? place : "", mode);
    // The range test covers the placements beside a unit and relies on their values lying in one
    // run from placeLeftOfUnit to placeBelowUnit.
    if (mode >= placeLeftOfUnit && mode <= placeBelowUnit) stepFllr(*field);
    vqFieldEvents* e = events(field);
    // The file is switched after the load, because the label belongs to the new room's events.
    if (!e || !e->switchFile(roomName)) return false;
    return e->startSection(label, 2, nullptr);
}

bool vqScene_field::executeFieldRequest(const vqEventExit& exit) {
    if (!field) return false;
    vqWorldLink* link = services.worldLink;
    // Without the record's requests only a room is entered.
    if (!requests && exit.code != vqEventExit::enterRoom && exit.code != vqEventExit::worldLinkRoom)
        return false;
    switch (exit.code) {
    case vqEventExit::enterRoom:
        return enterRoom(exit.room(), false, exit.gate(), exit.placement, exit.direction, exit.label());
    case vqEventExit::worldMap:
        return requests->showScene(sceneWorld, false, exit.label(), nullptr, exit.argument);
    case vqEventExit::drama:
        return requests->showScene(sceneDrama, false, exit.label(), exit.secondLabel(), 0);
    case vqEventExit::worldLinkRoom: {
        if (!link) return false;
        const char* place = nullptr;
        int32_t mode = 0, direction = 4;
        placementOfLinkSide(link->side, place, mode, direction);
        // One byte longer than the link's name and zero filled, so the copy is terminated even
        // when the name takes up the whole array.
        char room[sizeof link->room + 1] = {};
        std::memcpy(room, link->room, sizeof link->room);
        // The link is used up before the room is entered, so the same return cannot be applied
        // twice, even if entering fails. The side must be read into the placement before it is
        // cleared, and draw stops showing the carried artifact once its number is 0.
        link->artifact = 0;
        link->goalParam = 0;
        link->side = 0;
        return enterRoom(room, true, place, mode, direction, "INTRO");
    }
    case vqEventExit::slotStart:
        return requests->showScene(sceneSlots, true, nullptr, nullptr, 0);
    case vqEventExit::slotAuto:
        // A slot without a valid tag has nothing to go on from, so the slot scene opens in place
        // of the automatic start.
        if (requests->currentSlotValid()) return requests->showScene(sceneAuto, true, nullptr, nullptr, 0);
        return requests->showScene(sceneSlots, true, nullptr, nullptr, 0);
    case vqEventExit::slotSave:
        return requests->showScene(sceneSlots, false, exit.label(), exit.secondLabel(), 1);
    case vqEventExit::manual:
        return requests->showScene(sceneManual, false, exit.label(), nullptr, exit.argument);
    case vqEventExit::reload:
        // The field is shown only after a successful reload; a failed one returns false and leaves
        // the present scene in place.
        return requests->reloadCurrentProfile() && requests->showScene(sceneField, false, "IN", nullptr, 0);
    default:
        // 5 and 9 ask for nothing: the field steps in this update.
        return false;
    }
}

bool vqScene_field::updateCommandMenu(vqInput& input) {
    commandMenu.update(input);
    int32_t type = 0;
    bool cancelled = false;
    if (!commandMenu.result(type, cancelled)) return true;
    if (cancelled) {
        subMode = subPlay;
        return true;
    }
    switch (type) {
    case commandInteract: {
        char label[32] = {};
        vqFieldUnit* unit = nullptr;
        // Takes the label and unit that openCommandMenu queued; the section starts with that unit,
        // so the event knows whom it concerns.
        if (!field || !takePendingEventLabel(*field, label, unit)) {
            // Nothing to start: the menu stays, choosing again.
            commandMenu.resetCursor();
            return true;
        }
        if (vqFieldEvents* e = events(field)) e->startSection(label, 2, unit);
        subMode = subPlay;
        return true;
    }
    case commandItem:
    case commandEquip: {
        // Both goods commands share this path; the sub-mode set below is what shownList later uses
        // to find the same list again.
        vqGoodsListBox& list = type == commandItem ? itemList : equipList;
        list.resetCursor();
        list.layout();
        subMode = type == commandItem ? subItems : subEquipment;
        return true;
    }
    case commandSave:
        // Nothing is saved here: the item starts a section, and play must resume because
        // updatePlay is what carries the event on.
        if (vqFieldEvents* e = events(field)) e->startSection("sureSave", 2, nullptr);
        subMode = subPlay;
        return true;
    case commandMap:
        // Set before the scene switch, so play rather than the menu is active when this scene
        // comes back. The system item does the same.
        subMode = subPlay;
        return requests && requests->showScene(sceneWorld, false, nullptr, nullptr, 1);
    case commandSystem:
        subMode = subPlay;
        return requests && requests->showScene(sceneSystemMenu, false, nullptr, nullptr, 0);
    default:
        subMode = subPlay;
        return true;
    }
}

vqGoodsListBox* vqScene_field::shownList() {
    // Boxes that init did not create must not be touched, so without them no list is ever shown or
    // updated.
    if (!goodsListsMade) return nullptr;
    if (subMode == subItems) return &itemList;
    if (subMode == subEquipment) return &equipList;
    return nullptr;
}

bool vqScene_field::updateItemList(vqInput& input, vqSysRequest& request) {
    // Events run on under the list, which lets an explanation started from it proceed. While one
    // above priority 1 runs, the list gets no input and Cancel does not close it.
    updateEvents(input, request);
    vqFieldEvents* e = events(field);
    if (e && e->runningPriority() > 1) return true;
    vqGoodsListBox* list = shownList();
    // With no list to show, this test fails without any button, and the update falls through to
    // the command menu instead of staying in an empty sub-mode.
    if (list && !(input.pressed & buttonCancel)) {
        if (services.eventReader) list->update(input, *services.eventReader);
        return true;
    }
    if (list) {
        uiMarkSound(seDlgCancel);
        // The explanation goes with its event.
        if (e) e->stopEvent();
        if (vqGoodsList* goods = list->goods()) goods->explanationShown = false;
    }
    commandMenu.resetCursor();
    subMode = subCommandMenu;
    return true;
}

bool vqScene_field::updateEquipList(vqInput& input, vqSysRequest& request) {
    // The shared code picks its list by sub-mode, so it serves the equipment unchanged.
    return updateItemList(input, request);
}

bool vqScene_field::updateGameOverMenu(vqInput& input, vqSysRequest& request) {
    gameOverMenu.update(input);
    int32_t type = 0;
    bool cancelled = false;
    // Cancel does not close this menu; the player has to choose one of its two items.
    if (!gameOverMenu.result(type, cancelled) || cancelled) return true;
    subMode = subPlay;
    // The choice is read from the cursor, not from the type, so the order of the two words given
    // in init decides what each does.
    if (gameOverMenu.cursor == 0) {
        // Continue: the resume record, then the room's "IN".
        if (!requests || !requests->loadResumeProfile()) {
            errorSet("profld");
            return true;
        }
        // The player goes on with the life the record holds; the meter shows it at once.
        field->playerMeter.resync();
        if (vqFieldEvents* e = events(field)) e->startSection("IN", 2, nullptr);
        return true;
    }
    // The time is saved before the restart is posted.
    if (services.lastTime) services.lastTime->save();
    request.post(vqSysRequest::restart, 0);
    return true;
}

// Loads what enter and room changes have marked, and returns false if any load failed.
bool vqScene_field::preDraw(znCatalog& catalog, vqDraw& context) {
    if (!field) return false;
    static const int32_t tileAreas[3] = {19, 2, 1};
    bool ok = true;
    for (int32_t i = 0; i < 3; ++i) {
        if (!field->reloadLayer[i]) continue;
        // Cleared before the load, so a failing image is tried once and not again in every frame.
        field->reloadLayer[i] = false;
        const vqMapLayer& layer = field->layers[i];
        if (!layer.imageName[0]) continue;
        // The call stands left of `&& ok`, so the remaining images are still loaded after one has
        // failed.
        ok = context.loadToArea(catalog, tileAreas[i], layer.imageName, float(layer.imageParam)) && ok;
        if (i == 0) ok = context.loadToArea(catalog, areaMap0Generic, "mpt00gen", services.stretch()) && ok;
    }
    if (field->reloadBack) {
        field->reloadBack = false;
        // Surfaces are in base pixels times the stretch; the texture table applies the
        // magnification itself.
        if (field->backImage[0])
            ok = context.loadTexture(catalog, textureFuMap, field->backImage, services.stretch()) && ok;
    }
    return ok;
}

// The order of the calls is the stacking order: the field lies lowest, then the menus, the talk
// window, the carried artifact, the area name and the debug text on top.
bool vqScene_field::draw(vqDraw& context, const znRectF& view) {
    if (!field) return false;
    const float s = services.stretch();
    vqFont* font0 = services.font0;
    vqFont* font1 = services.font1;
    drawField(*field, context, view, layerPasses);
    // The menus of the sub-mode: the command menu with the integers of layer 1 (camp) or with a
    // goods list; the game-over menu.
    if (subMode == subCommandMenu || subMode == subItems || subMode == subEquipment) {
        commandMenu.draw(context, commandX, commandY);
        if (subMode == subCommandMenu && services.integers && font0)
            drawIntegers(vqStatePainter{context, *font0, services.frames}, *services.integers,
                         vqIntegers::layerCamp, 1, 1);
        if (vqGoodsListBox* list = shownList(); list && font0)
            list->draw(vqStatePainter{context, *font0, services.frames}, frameNormal);
    } else if (subMode == subGameOver) {
        const float w = services.metrics ? services.screenWidth() : 320;
        gameOverMenu.draw(context, w / 2, 40 * s);
    }
    // The talk window, through the field's runner.
    if (vqFieldEvents* e = events(field)) e->drawWindows(context, view);
    // The artifact the player carries back from the world map, held in the artifact list.
    const vqGoodsDef* carried = nullptr;
    const vqGoodsList* artifacts = services.artifacts;
    const int32_t artifact = services.worldLink ? services.worldLink->artifact : 0;
    // Number 0 means nothing is carried. With a table of 10 entries 1 to 9 pass, and the size test
    // must come before the number is used as an index.
    if (artifacts && artifact > 0 && artifact < int32_t(artifacts->table.size()) && artifacts->has(artifact))
        carried = &artifacts->table[size_t(artifact)];
    if (carried && carried->defined()) context.putCentred(16 * s, 16 * s, artifactIconArea, carried->icon);
    if (services.areaName) services.areaName->draw(context);
    if (services.showInfo() && font1) {
        int32_t column = 0, row = 0;
        if (getPlayerGridCell(*field, column, row)) font1->drawf(100, 100, "wldpos[ %d,%d ]", column, row);
        vqFieldEvents* e = events(field);
        // The small mark from the debug picture shows that no event is running; it is left out
        // when that picture's area does not exist.
        if ((!e || e->runnerState() == eventIdle) && context.areaCount > areaDebug)
            context.put(8, 8, areaDebug, {248 * s, 16 * s, 256 * s, 24 * s});
        font1->drawf(4 * s, 90 * s, "mapx%d", layerPasses);
        drawResourceLoadOverlay(services, *field, context);
        if (services.eventReader)
            drawScriptSectionOverlay(*services.eventReader, *font1, 4 * s,
                                     (services.metrics ? services.screenHeight() : 240) - 4 * s);
        drawLockLevelOverlay(services, *field, 4 * s, 70 * s);
        if (services.eventReader) drawEventIcons(*services.eventReader, 4 * s, 60 * s, context);
    }
    return true;
}

bool vqScene_field::leave() {
    if (field) field->resetMeters();
    // The skip state belongs to the events of this visit and is cleared, so it does not last
    // beyond the scene.
    if (vqFieldEvents* e = events(field)) e->clearSkip();
    return true;
}

// The caller owns the scene it gets. A wrong index, a missing catalog or a failed init deletes it
// and gives null, so a half-made scene never gets out.
vqScene* makeFieldScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    auto* scene = new (std::nothrow) vqScene_field(services);
    if (!scene) {
        errorSet("** znMEM **");
        return nullptr;
    }
    // Set before init, so that init already finds the setup's pointers in place.
    scene->pointers = setup.pointers;
    if (index != sceneField || !setup.catalog || !scene->init(*setup.catalog)) {
        delete scene;
        return nullptr;
    }
    return scene;
}
