/*
 * Runs the world map as a machine of modes. onArguments turns the scene value into a first mode,
 * setMode does the entry work of a mode, and update waits for its units, buttons or events before
 * moving on. A trip goes from browsing through flying to modeGoField, which starts an event
 * section; the exit that comes back goes to serveExit, which loads a room, places the player and
 * switches to the field. The world, its link record and the units are shared by these steps, and
 * the link carries the target room and the side of entry between them.
 */
#include "app/scenes/world_scene.h"

#include "app/scenes/menu_services.h"
#include "app/scenes/scene_events.h"
#include "app/scenes/scene_parts.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/strings.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/room/room.h"
#include "field/profiles/game_profiles.h"
#include "field/world/game_world.h"
#include "game/script/event_reader.h"
#include "game/state/goods.h"
#include "game/state/section_texts.h"
#include "ui/draw/draw_context.h"
#include "ui/draw/faders.h"
#include "ui/draw/font.h"
#include "ui/draw/frames.h"
#include "ui/draw/texture_slots.h"
#include "ui/input/input.h"
#include "ui/screen/sound_slots.h"
#include "ui/screen/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t unitArea = areaFuMap, mapArea = areaMap2;
// The two direction tables run in parallel: updateWorldCursor uses one index for the button and
// for the side it moves to, so their orders must agree.
constexpr uint32_t directionButtons[4] = {buttonLeft, buttonUp, buttonRight, buttonDown};
constexpr char directionSides[4] = {vqWorld::sideLeft, vqWorld::sideUp, vqWorld::sideRight,
                                    vqWorld::sideDown};

// Used to pick a cell of a sprite sheet: a rect 0, 0, 16, 16 moved by 32 and 16 becomes 32, 16,
// 48, 32.
znRectF moved(const znRectF& r, float dx, float dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// ---- The pop-over.

bool vqWorldPopover::show(float atX, float atY, const char* shown) {
    // An empty text is a way to close the box and counts as success.
    if (!shown || !shown[0]) {
        state = closed;
        return true;
    }
    // A text that doesn't fit together with its terminating zero is refused rather than cut, and
    // the box closes so that the previous text doesn't stay up.
    if (std::strlen(shown) >= sizeof text) {
        errorSet("popov:%s", shown);
        state = closed;
        return false;
    }
    std::snprintf(text, sizeof text, "%s", shown);
    startX = currentX = atX;
    startY = currentY = atY;
    x = atX;
    // x and y are the centre the box travels to, with its lower edge 12 above the given point. For
    // a point at 100 and a box 40 high, y is 100 - 20 - 12 = 68 and the edge lies at 88.
    y = atY - box.height() / 2 - 12;
    state = opening;
    // Without morph the timer starts at its end, so the next update opens the box at its final
    // place.
    timer = morph ? 0 : openFrames;
    return true;
}

void vqWorldPopover::update() {
    if (state == opening) {
        if (timer < openFrames) ++timer;
        if (timer >= openFrames) state = open;
    }
    if (state == closed) return;
    // The position is worked out in the open state too, since updateWorld keeps moving x with the
    // scroll. With openFrames 8 and the timer at 4 the box is half way; an openFrames of 0 counts
    // as fully open and avoids the division.
    const float t = openFrames > 0 ? float(timer) / float(openFrames) : 1.0f;
    currentX = startX + (x - startX) * t;
    currentY = startY + (y - startY) * t;
}

void vqWorldPopover::draw(vqDraw& context, vqFont* font, vqFrames* frames) const {
    if (state == closed || !font) return;
    const float w = box.width(), h = box.height();
    const znRectF where{currentX - w / 2, currentY - h / 2, currentX + w / 2, currentY + h / 2};
    if (frames) frames->draw(context, 0, where, 1);
    // While a morphing box is still travelling it is drawn without its text.
    if (state == open || !morph)
        font->drawfAligned(alignCentre, currentX, currentY - float(font->cellHeight) / 2, "%s", text);
}

// ---- The scene.

void vqScene_world::returnToField(const char* label) {
    // The fader is shown first on the ways back that go through here; the linked-room exit in
    // serveExit calls switchToField directly and leaves it alone.
    if (services.faderB) services.faderB->show();
    switchToField(label);
}

// A room the world does not hold changes nothing: the map stays, under the error. A load that
// failed after it emptied the room it left leaves nothing to play: play stops with its error.
bool vqScene_world::enterWorldRoom(const char* roomName, bool reset) {
    vqRoom* room = nullptr;
    if (!selectWorldRoom(roomName, room)) return false;
    if (loadField(*services.field, room, reset)) return true;
    // The field already holding the new room is the sign that the old one is gone.
    if (manager && services.field->room == room) manager->playFailed = true;
    return false;
}

void vqScene_world::placeOrLog(const char* place, int32_t placement, int32_t direction) {
    // A failed placement is logged and not passed up, so the callers still go on to the field.
    if (!placePlayer(*services.field, place, placement, direction))
        logPrintf("fld place:%s(%d)", place ? place : "", placement);
}

bool vqScene_world::init() {
    if (!strDup(name, "world")) return false;
    // The order of the words fixes the item types that modeMenu tests in update: 0 goes back to
    // the field, 1 loads the resume slot, 2 browses and the last opens the system menu.
    if (!makeWordMenu(services, sceneMenu, alignLeft, {24, 25, 26, 9}, -1)) return false;
    sceneMenu.layout();
    return true;
}

bool vqScene_world::onArguments() {
    vqWorld* world = services.world;
    if (!world) return false;
    // The units are made once and kept for later entries. They have to exist before the switch
    // below, because setMode skips its entry work without them.
    if (!units) units = std::make_unique<vqWorldUnits>(*world, services.artifacts);
    const vqWorldLayout& layout = world->layout();
    popover.box = layout.info;
    popover.openFrames = layout.infoOpenFrames;
    popover.tail = layout.infoTail;
    popover.morph = layout.infoMorph;
    world->setCursorRoom(world->currentRoom());
    // Starting with lastCursor equal to the cursor keeps the pop-over closed until the cursor
    // moves to another room.
    lastCursor = world->getCursorRoom();
    popover.state = vqWorldPopover::closed;
    float x = 0, y = 0;
    if (world->getRoomMapCentre(lastCursor, x, y)) {
        // Centres the view on the room: a centre at 300 in a view 200 wide gives a scroll of 200,
        // which the clamp may pull back at the map's edge.
        scrollX = x - layout.view.width() / 2;
        scrollY = y - layout.view.height() / 2;
        clampWorldCamera(scrollX, scrollY);
    }
    backToField = false;
    allRooms = false;
    browseResult = 0;
    switch (argValue) {
    case 0:
        cancelAllowed = true;
        setMode(modeBrowse);
        allRooms = true;
        // This has to follow setMode, which sets travelAllowed from showInfo when it enters
        // modeBrowse and would overwrite the true.
        travelAllowed = true;
        break;
    case 1:
        // Here setMode's own choice stands: OK starts a trip if showInfo is on, and otherwise the
        // map is just for looking.
        cancelAllowed = true;
        setMode(modeBrowse);
        break;
    case 2:
        cancelAllowed = true;
        backToField = true;
        setMode(modeMenu);
        break;
    case 3:
        cancelAllowed = false;
        setMode(modeEnterBySide);
        break;
    case 4:
        cancelAllowed = false;
        setMode(modeToRoom);
        break;
    // Any value outside 0 to 4 lands here, to store the artifact named in the link.
    default:
        cancelAllowed = true;
        setMode(modeStoreArtifact);
        break;
    }
    if (!argName[0]) std::snprintf(argName, sizeof argName, "%s", "mania-select");
    return true;
}

bool vqScene_world::enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& sceneCaption) {
    const float s = sceneStretch(services);
    sceneCaption.hide();
    context.loadToArea(catalog, mapArea, "mptWorld", s);
    context.loadTexture(catalog, textureFuMap, "fuWorld", s);
    selectBackRect(backImage, 0);
    if (services.world) {
        worldBack.setSingle(services.world->layout().back);
        worldBack.area = mapArea;
    }
    // The file is switched here because update later starts "islaGoField" and "islaSkip" by
    // section name alone.
    if (vqFieldEvents* events = services.events) events->switchFile("island");
    menuFadeIn(services);
    // Records that the player is on the map; the title's continue item reads this to choose
    // between the field and this scene.
    if (services.worldLink) services.worldLink->inField = 0;
    sceneMenu.measureFrame();
    return true;
}

// Clears what the last mode left, then does the entry work of the new one. The mode afterwards may
// differ from newMode: modeEnterBySide turns into modeToRoom without a neighbour and into modeSkip
// with an open one. Without a world, units or link the mode still changes, but its entry work is
// left out.
void vqScene_world::setMode(int32_t newMode) {
    vqWorld* world = services.world;
    vqWorldLink* link = services.worldLink;
    mode = newMode;
    eventStarted = false;
    counter = 0;
    if (units) units->clear();
    if (!world || !units || !link) return;
    vqRoom* current = world->currentRoom();
    // Marks the player's grid cell; with no room in the field, or no cell for the player, there is
    // simply no marker.
    const auto marker = [&] {
        vqField* field = services.field;
        int32_t column = 0, row = 0;
        if (field && field->room && getPlayerGridCell(*field, column, row))
            units->spawnCellMarker(column, row);
    };
    switch (mode) {
    case modeStoreArtifact: {
        const int32_t id = link->artifact;
        // Id 0 means that the link holds no artifact, and one already owned isn't stored twice;
        // both cases set an error and spawn nothing.
        if (id == 0 || (services.artifacts && services.artifacts->has(id))) {
            errorSet("getart");
            break;
        }
        units->spawnArtifactUnits(id);
        // Taken out of the link so that the same artifact isn't handed over again.
        link->artifact = 0;
        world->markCurrentRoomArtifactTaken();
        break;
    }
    case modeEnterBySide: {
        const char side = char(link->side);
        int32_t direction = 0;
        vqRoom* neighbour =
            current && side ? world->findRoomInDirection(current, side, direction, true) : nullptr;
        // Nowhere to go on that side: the scene goes on as if the player had arrived.
        if (!neighbour) {
            setMode(modeToRoom);
            break;
        }
        // An open neighbour needs no invasion. The mode is written directly, and as eventStarted
        // was cleared above, the next update starts "islaSkip". A closed neighbour is invaded
        // instead, and update goes on to modeToRoom once the units are done.
        if (neighbour->isOpen()) {
            if (direction == 0 || direction == 1) world->setFacing(direction);
            world->selectRoom(current);
            mode = modeSkip;
        } else {
            units->invadeNeighbourRoom(side);
        }
        break;
    }
    case modeFly: {
        vqRoom* cursor = world->getCursorRoom();
        // The last argument is 1 for a trip to another room and 0 when the cursor still rests on
        // the current one.
        units->spawnPlayerShip(current, cursor, cursor != current ? 1 : 0);
        break;
    }
    case modeBrowse:
        marker();
        world->setCursorRoom(current);
        clampWorldCamera(scrollX, scrollY);
        travelAllowed = services.showInfo();
        break;
    case modeMenu:
        // The list is re-armed as well, since it may still hold the choice it was left with.
        sceneMenu.setCursor(0);
        sceneMenu.resetCursor();
        marker();
        break;
    case modeToRoom:
        // The room's name goes into the link, where serveExit looks it up once the events ask for
        // the linked room.
        if (!current || !setWorldLinkRoom(*link, current->name.c_str())) errorSet("no-rm");
        marker();
        world->setCursorRoom(current);
        break;
    case modeArtifactStored:
        marker();
        break;
    default:
        break;
    }
}

// Takes the far right and bottom edges of the menu items as the size of the map. With a right edge
// of 500 and a view 200 wide, x stays within 0 to 300. A map smaller than the view gives 0: the
// inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
void vqScene_world::clampWorldCamera(float& x, float& y) const {
    const vqWorld* world = services.world;
    if (!world) return;
    const vqWorldLayout& layout = world->layout();
    float right = 0, bottom = 0;
    for (const vqWorldMenuItem& item : world->menuItems()) {
        right = std::max(right, item.box.right);
        bottom = std::max(bottom, item.box.bottom);
    }
    x = std::clamp(x, 0.0f, std::max(0.0f, right - layout.view.width()));
    y = std::clamp(y, 0.0f, std::max(0.0f, bottom - layout.view.height()));
}

void vqScene_world::updateWorldCursor(const vqInput& input) {
    vqWorld* world = services.world;
    if (!world) return;
    // The first pressed direction in table order wins and ends the loop, even if no room lies that
    // way, so the cursor moves at most one room a step.
    for (int32_t i = 0; i < 4; ++i) {
        if (!(input.pressed & directionButtons[i])) continue;
        int32_t direction = 0;
        if (vqRoom* next = world->findRoomInDirection(world->getCursorRoom(), directionSides[i], direction,
                                                      services.showInfo() || allRooms)) {
            world->setCursorRoom(next);
            uiMarkSound(seDlgSelect);
        }
        break;
    }
    // browseResult hands the decision to update, which clears it: 1 for OK, 2 for cancel. OK wins
    // when both are pressed.
    if (input.pressed & buttonOk) {
        uiMarkSound(seDlgOk);
        browseResult = 1;
    } else if (cancelAllowed && (input.pressed & buttonCancel)) {
        uiMarkSound(seDlgCancel);
        browseResult = 2;
    }
    // The view glides toward the cursor room, centred, at most 6 a step.
    float x = 0, y = 0;
    if (!world->getRoomMapCentre(world->getCursorRoom(), x, y)) return;
    const vqWorldLayout& layout = world->layout();
    float goalX = x - layout.view.width() / 2, goalY = y - layout.view.height() / 2;
    // The goal is clamped before the glide, so the view comes to rest at the map's edge instead of
    // running past it.
    clampWorldCamera(goalX, goalY);
    const float step = 6 * sceneStretch(services);
    // With a stretch of 1, a scroll of 80 and a goal of 100, the steps give 86, 92, 98 and then
    // 100: the last one is shortened to the distance left.
    scrollX += std::clamp(goalX - scrollX, -step, step);
    scrollY += std::clamp(goalY - scrollY, -step, step);
}

void vqScene_world::updateWorld() {
    vqWorld* world = services.world;
    if (!world || !units) return;
    units->step();
    vqRoom* cursor = world->getCursorRoom();
    const vqWorldLayout& layout = world->layout();
    float x = 0, y = 0;
    const bool placed = world->getRoomMapCentre(cursor, x, y);
    // The text is looked up when the cursor has changed rooms, not on each step, so the opening of
    // the box isn't restarted.
    if (cursor != lastCursor) {
        lastCursor = cursor;
        char text[33] = {};
        vqSectionTexts* texts = services.sectionTexts;
        char section[40];
        std::snprintf(section, sizeof section, "rm-%s", cursor ? cursor->name.c_str() : "");
        // A room with no text closes the box instead of leaving the last room's text up. Map
        // positions become screen positions by taking off the scroll and adding the view's corner:
        // x 300 with a scroll of 200 and a view starting at 16 gives 116.
        if (placed && !cursor->name.empty() && texts &&
            texts->copySectionText(section, text, sizeof text, false) && text[0])
            popover.show(x - scrollX + layout.view.left, y - scrollY + layout.view.top, text);
        else
            popover.state = vqWorldPopover::closed;
    }
    // The view may still be gliding after the box was shown, so its target follows the room across
    // the screen.
    if (placed) popover.x = x - scrollX + layout.view.left;
    popover.update();
}

// Two results: served tells whether the exit was one of the two kinds handled here, and the return
// value whether serving it worked. Another exit gives true with served false, and update carries
// on.
bool vqScene_world::serveExit(const vqEventExit& exit, bool& served) {
    served = false;
    if (exit.code != vqEventExit::enterRoom && exit.code != vqEventExit::worldLinkRoom) return true;
    served = true;
    vqField* field = services.field;
    vqWorldLink* link = services.worldLink;
    if (!field || !link) return false;
    if (exit.code == vqEventExit::enterRoom) {
        // The room, gate and label all come from the event here, and the room is loaded without a
        // reset; the linked room below is loaded with one.
        if (!enterWorldRoom(exit.room(), false)) return false;
        placeOrLog(exit.gate(), placeAtUnit, 4);
        returnToField(exit.label());
        return true;
    }
    const char* linked = nullptr;
    if (!getWorldLinkRoom(*link, linked) || !enterWorldRoom(linked, true)) return false;
    // The player comes in on the side opposite to the way taken: going right, 'R', leads in by the
    // left gate, and going down, 'D', by the top gate.
    static const struct {
        char side;
        int32_t mode, direction;
    } places[] = {{'R', placeAtLeftGate, 1},
                  {'D', placeAtTopGate, 0},
                  {'L', placeAtRightGate, 0},
                  {'U', placeAtBottomGate, 1}};
    int32_t placeMode = 0, direction = 4;
    const char* marker = nullptr;
    // Side 0 is a room reached without crossing a gate, as after a flight, and the player is put
    // at the unit "pos1".
    if (link->side == 0) {
        placeMode = placeAtUnit;
        marker = "pos1";
    }
    for (const auto& p : places)
        if (link->side == uint8_t(p.side)) placeMode = p.mode, direction = p.direction;
    placeOrLog(marker, placeMode, direction);
    // The link is cleared after the placement, because the lookup above still needs its side; left
    // set, the values would carry over into the next visit to the map.
    link->artifact = 0;
    link->goalParam = 0;
    link->side = 0;
    switchToField("INTRO");
    return true;
}

bool vqScene_world::update(vqInput& input, vqSysRequest& request) {
    vqWorld* world = services.world;
    vqWorldLink* link = services.worldLink;
    if (!world || !units || !link) return false;
    ++counter;
    switch (mode) {
    case modeStoreArtifact:
        if (units->done) setMode(modeArtifactStored);
        break;
    case modeEnterBySide:
        if (units->done) setMode(modeToRoom);
        break;
    case modeFly:
        if (units->done) {
            // The order matters: the cursor's room becomes the current one first, so that the name
            // written to the link is the destination and not the room left behind.
            world->selectRoomUnderCursor();
            vqRoom* current = world->currentRoom();
            if (!current || !setWorldLinkRoom(*link, current->name.c_str())) errorSet("no-rm");
            // No side tells serveExit to place the player at "pos1" rather than at a gate.
            link->side = 0;
            setMode(modeGoField);
        }
        break;
    case modeBrowse:
        updateWorldCursor(input);
        if (browseResult == 2) {
            // Cleared before acting, so that one press is served once.
            browseResult = 0;
            if (backToField) setMode(modeMenu);
            returnToField(nullptr);
        } else if (browseResult == 1) {
            browseResult = 0;
            if (travelAllowed) setMode(modeFly);
        }
        break;
    case modeMenu: {
        sceneMenu.update(input);
        int32_t type = 0;
        bool cancelled = false;
        if (!sceneMenu.result(type, cancelled)) break;
        if (cancelled || type == 0) {
            returnToField(nullptr);
        } else if (type == 1) {
            vqProfiles* profiles = gameProfiles();
            // A failed load keeps the player in the menu, with the list re-armed for another
            // choice.
            if (profiles && profiles->load(vqProfiles::resumeSlot)) {
                returnToField("IN");
            } else {
                errorSet("profld");
                sceneMenu.resetCursor();
            }
        } else if (type == 2) {
            setMode(modeBrowse);
        } else {
            switchScene(sceneSystemMenu, false);
        }
        break;
    }
    case modeToRoom:
        if (input.pressed & buttonOk) setMode(modeGoField);
        break;
    case modeArtifactStored:
        if (input.pressed & buttonOk) {
            if (vqField* field = services.field) {
                field->removeParticlesOfType(17);
                field->removeParticlesOfType(2);
            }
            returnToField("gStoreArtBack");
        }
        break;
    case modeGoField:
    case modeSkip:
        // The section is started once per mode, as setMode clears the flag; after that the mode
        // waits for the section's exit.
        if (!eventStarted) {
            eventStarted = true;
            if (vqFieldEvents* events = services.events)
                events->startSection(mode == modeGoField ? "islaGoField" : "islaSkip", 2, nullptr);
        }
        break;
    default:
        break;
    }
    vqEventExit exit;
    if (sceneUpdateEvents(services, input, request, exit)) {
        bool served = false;
        const bool ok = serveExit(exit, served);
        // A served exit ends the step at once, failed or not, and the map's units and pop-over are
        // not moved any more.
        if (served) return ok;
    }
    updateWorld();
    return true;
}

bool vqScene_world::draw(vqDraw& context, const znRectF& view) {
    vqWorld* world = services.world;
    if (!world) return false;
    const bool showInfo = services.showInfo();
    if (backImage) backImage->draw(context, view, 0, 0);
    const vqWorldLayout& layout = world->layout();
    // Added to a map position, these give the screen position.
    const float ox = layout.view.left - scrollX, oy = layout.view.top - scrollY;
    worldBack.draw(context, layout.view, scrollX, scrollY);
    // Shadows under the directional units.
    if (units)
        for (const vqWorldUnit& u : units->units)
            if ((u.flags & vqWorldUnit::visible) && u.directional)
                context.putCentredClippedAlpha(u.x + ox, u.y + oy, unitArea, {448, 128, 480, 160}, nullptr,
                                               0.5f);
    const float tw = layout.room.width(), th = layout.room.height();
    for (const vqRoom& room : world->rooms()) {
        const bool highlighted = &room == world->getCursorRoom();
        float alpha = 1;
        // Closed rooms are left out, or drawn faintly when showInfo is on.
        if (!room.isOpen()) {
            if (!showInfo) continue;
            alpha = 0.3f;
        }
        for (int32_t r = 0; r < room.h; ++r)
            for (int32_t c = 0; c < room.w; ++c) {
                // Cells are stored row by row: in a room 4 wide, row 2 and column 1 is index 9. An
                // index beyond the stored data counts as no cell, or as not visited.
                const size_t at = size_t(r) * size_t(room.w) + size_t(c);
                const uint8_t cell = at < room.cells.size() ? room.cells[at] : vqRoom::firstNoCell;
                if (cell >= vqRoom::firstNoCell) continue;
                const float visited = at < room.visited.size() ? float(room.visited[at] & 1) : 0;
                // The row of the tile sheet: 0 plain, 1 visited, 2 under the cursor, 3 both. The
                // column comes from the tile bits of the cell.
                const float down = (visited + (highlighted ? 2 : 0));
                const float x = float(room.x + c) * tw + ox, y = float(room.y + r) * th + oy;
                context.putClippedAlpha(x, y, mapArea,
                                        moved(layout.room, float(cell & vqRoom::tileMask) * tw, down * th),
                                        layout.view, alpha);
                // Offsets in tiles to the middle of an edge, where the opening is centred: for
                // openRight and a tile of 16 by 16 that is 16 across and 8 down.
                static const struct {
                    uint8_t bit;
                    float dx, dy;
                } edges[] = {{vqRoom::openLeft, 0, 0.5f},
                             {vqRoom::openTop, 0.5f, 0},
                             {vqRoom::openRight, 1, 0.5f},
                             {vqRoom::openBottom, 0.5f, 1}};
                // The openings have the same four rows as the tiles, so they match the state of
                // the cell they cut into.
                const znRectF hole = moved(layout.hole, 0, down * layout.hole.height());
                for (const auto& e : edges)
                    if (cell & e.bit)
                        context.putCentredClippedAlpha(x + e.dx * tw, y + e.dy * th, mapArea, hole,
                                                       &layout.view, alpha);
            }
        // Drawn after all the cells of the room so that the symbols lie on top of the tiles.
        for (const vqRoomUnitState& state : room.unitStates) {
            if (!state.open && !showInfo) continue;
            // The symbol packs its sheet position into one number, the column in the low four bits
            // and the row above them: 0x23 is column 3, row 2.
            const znRectF symbol = moved(layout.symbol, float(state.symbol & 15) * layout.symbol.width(),
                                         float(state.symbol >> 4) * layout.symbol.height());
            context.putCentredClippedAlpha((float(room.x + state.x) + 0.5f) * tw + ox,
                                           (float(room.y + state.y) + 0.5f) * th + oy, mapArea, symbol,
                                           &layout.view, state.open ? 1 : 0.3f);
        }
    }
    if (units)
        for (const vqWorldUnit& u : units->units) {
            if (!(u.flags & vqWorldUnit::visible)) continue;
            // Turns the direction into a sheet column: 1, 3 and 4 have columns 1, 2 and 3, and the
            // rest, like units without a direction, use column 0. The animation frame chooses the
            // row.
            const int32_t column = !u.directional     ? 0
                                   : u.direction == 1 ? 1
                                   : u.direction == 3 ? 2
                                   : u.direction == 4 ? 3
                                                      : 0;
            const znRectF sprite =
                moved(u.sprite, float(column) * u.sprite.width(), float(u.frame) * u.sprite.height());
            // The sprite is raised by the unit's height while its shadow was drawn at the ground
            // point, so the gap between them shows how high it is.
            context.putCentredClippedAlpha(u.x + ox, u.y - u.height + oy, unitArea, sprite, nullptr, 1);
        }
    // In the other modes the pop-over is still updated but not shown.
    if (mode == modeBrowse || mode == modeToRoom) popover.draw(context, services.font0, services.frames);
    if (mode == modeMenu) sceneMenu.draw(context, 424, 64);
    if (showInfo && services.font1) {
        const vqRoom* cursor = world->getCursorRoom();
        // The number shown is the cursor room's distance from the first element, which needs the
        // rooms to lie in one array.
        if (cursor)
            services.font1->drawf(32, 80, "room[ %d ] %s", int32_t(cursor - world->rooms().data()),
                                  cursor->name.c_str());
    }
    // Drawn last so that the event windows cover the map and the menu.
    sceneDrawEventWindows(services, context, view);
    return true;
}

vqScene* makeWorldScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services) {
    // Unlike the title and system menu, this init needs no catalog; the images are loaded in
    // enter.
    return makeSceneWith<vqScene_world>(index, sceneWorld, setup, services,
                                        [](vqScene_world& scene) { return scene.init(); });
}
