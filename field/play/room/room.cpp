/*
 * Turns a room's byte stream into live units and map layers, then places the player among them. A
 * load resets the field, reads header, layers and placements in stream order, and spawns the
 * placements whose phase matches; only after that can the player be placed, since named places and
 * gates are looked up among the spawned npcs. The stored placement list stays in the field, so a
 * later phase spawns from it without the stream. Saved state travels separately: reading it
 * restores life and the restart point and hands back room and label names, without loading that
 * room.
 */
#include "field/play/room/room.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/little_endian.h"
#include "engine/data/stream.h"
#include "field/play/room/stream_read.h"
#include "field/units/collision.h"
#include "field/units/damage.h"
#include "field/units/outside.h"
#include "field/units/passes.h"
#include "field/units/type_registry.h"
#include "field/units/unit_messages.h"
#include "field/world/game_world.h"
#include "game/save/record_io.h"
#include "game/state/game_state.h"
#include "game/state/play_time.h"
#include "ui/draw/faders.h"
#include "ui/screen/ui_services.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

vqFieldContext* ctx(vqField& field) {
    return &field.context;
}

// The line is cut at 127 characters, and without an outside it is dropped.
void screenLog(vqField& field, const char* format, const char* a, const char* b) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b);
    if (field.outside) field.outside->screenLog(line);
}

// A request served into a list during the spawn of a room's placement.
enum class Served { made, skipped, full };

// Tells a full list apart from a request that merely made nothing: the callers stop at the first
// and go on after the second. `made` is non-null only for `Served::made`.
Served serveInto(vqField& field, vqFieldUnitList& list, const vqSpawnRequest& request, vqFieldUnit*& made) {
    made = nullptr;
    const int32_t slot = list.freeSlot(0);
    if (slot < 0) {
        errorSet("fuGov:%d", list.capacity);
        return Served::full;
    }
    const vqUnitTypeRegistry* types = field.context.unitTypes;
    if (!types) return Served::skipped;
    vqFieldUnit* unit = &list.units[slot];
    const vqSpawnResult result = types->spawnFromRequest(ctx(field), unit, request);
    if (result == vqSpawnResult::failed) {
        // One bad placement must not cost the room the placements after it.
        errorSet("fus:%d-%d", request.kind, request.typeId);
        return Served::skipped;
    }
    // Neither made nor failed: the request produced no unit, which is skipped without recording an
    // error.
    if (result != vqSpawnResult::made) return Served::skipped;
    made = unit;
    return Served::made;
}

vqFieldUnitList* listOfKind(vqField& field, int32_t kind) {
    switch (kind) {
    case unitKindNpc:
        return &field.npc;
    case unitKindBlt:
        return &field.blt;
    case unitKindPtc:
        return &field.ptc;
    case unitKindNtf:
        return &field.ntf;
    default:
        return nullptr;
    }
}

// The requests the new unit's init made, last first, also those made while serving; npcs are
// counted. False when a list was full.
bool drainPlacementRequests(vqField& field, int32_t& count) {
    vqSpawnRequest request;
    while (field.spawnQueue.popLast(request)) {
        vqFieldUnitList* list = listOfKind(field, request.kind);
        // A kind that has no list here is dropped, and the rest of the queue is still served.
        if (!list) continue;
        vqFieldUnit* made = nullptr;
        const Served served = serveInto(field, *list, request, made);
        if (served == Served::full) return false;
        if (!made) continue;
        // Serials from the npc counter go to the room's own placements. A unit made by request
        // gets 0, unless its kind flag says that the serial it already carries must stay.
        if (!(made->kindFlags & unitKindFlagParentSerial)) made->serial = 0;
        if (request.kind == unitKindNpc) ++count;
    }
    return true;
}

// Each message is tried first, and the default runs when it returns false: the placement is then
// applied directly, or child count and hurt timer are cleared here. The arm is reset last, once
// the player stands at the new position.
void sendPlace(vqField& field, const vqUnitPlacement& placement) {
    vqUnitPlacement p = placement;
    if (!sendUnitPlace(&field.player, p, ctx(field))) applyUnitPlacement(&field.player, p, ctx(field));
    if (!sendUnitPlaced(&field.player, ctx(field))) {
        field.player.childCount = 0;
        field.player.hurtTimer = 0;
    }
    sendUnitArmReset(&field.arm, ctx(field));
}

// The player placed, then the view follows it at once.
void placeAndFocus(vqField& field, const vqUnitPlacement& placement) {
    // The order matters: the camera follows the player's new position, and the part rectangles are
    // recomputed after the move so that they do not describe the old place.
    sendPlace(field, placement);
    if (field.context.viewMode == 2) field.context.viewMode = 0;
    field.camera.followPlayer(field.camera.verticalOffset, true);
    field.playerHandle.updatePartRects();
    field.armHandle.updatePartRects();
    field.aerHandle.updatePartRects();
}

// At most 15 bytes and a NUL: room names of the world stay below 16.
void copyName16(char (&out)[16], const char* name) {
    size_t n = 0;
    while (name && n < sizeof out - 1 && name[n]) ++n;
    // A null or empty name leaves n at 0, so memcpy never gets a null pointer and the result is an
    // empty string. A name of 20 characters keeps its first 15, with the NUL at index 15.
    if (n) std::memcpy(out, name, n);
    out[n] = '\0';
}

} // namespace

// ---- reading

bool readFieldHeader(znStream& stream, vqFieldHeader& header) {
    // Reads strictly in file order and stops at the first failure, so `header` may be partly
    // filled when this returns false. The stream is then left at the first layer's grid only on
    // success.
    char magic[8];
    if (!stream.read(magic, 1, 8) || std::memcmp(magic, roomFileMagic, 8) != 0) return false;
    if (!streamReadShortString(stream, header.room, sizeof header.room) ||
        !streamReadShortString(stream, header.backImage, sizeof header.backImage) ||
        !streamReadU8(stream, header.red) || !streamReadU8(stream, header.green) ||
        !streamReadU8(stream, header.blue))
        return false;
    for (vqFieldLayerHeader& layer : header.layers) {
        if (!streamReadShortString(stream, layer.image, sizeof layer.image) ||
            !streamReadU8(stream, layer.param) || !streamReadU8(stream, layer.scrollType))
            return false;
    }
    return true;
}

// The id alone picks the source: 5 asks the current room's bit, 32 asks the outside. A missing
// room or outside counts as off. Because `field.room` is consulted, it must already be the room
// being loaded when placements are read.
bool testFlagOrRoomBit(vqField& field, int32_t flagId) {
    if (flagId <= 0) return false;
    if (flagId == 1) return true;
    if (flagId < 32) return field.room && field.room->bit(flagId);
    return field.outside && field.outside->userFlag(flagId);
}

// Returns false only when the stream runs short or a name does not fit; a placement that should
// not appear is still read whole and reported through `skip`, which keeps the stream aligned on
// the next one.
bool readUnitPlacement(vqField& field, znStream& stream, vqSpawnRequest& request, bool& skip) {
    request = vqSpawnRequest{};
    uint8_t flags = 0, type = 0, param = 0, phase = 0;
    int16_t x = 0, y = 0;
    uint16_t flagId = 0;
    if (!streamReadU8(stream, flags) || !streamReadU8(stream, type) || !streamReadU8(stream, param) ||
        !streamReadU8(stream, phase) || !streamReadI16(stream, x) || !streamReadI16(stream, y) ||
        !streamReadU16(stream, flagId) || !streamReadShortString(stream, request.name, sizeof request.name))
        return false;
    request.kind = unitKindNpc;
    request.placeFlags = flags;
    // Flags 0x90, for example, give direction 1 from bits 4-5, and bit 7 asks for the flag to be
    // on.
    request.direction = (flags & unitPlaceDirection) >> 4;
    request.typeId = type;
    request.param = param;
    request.phase = phase;
    request.x = x;
    request.y = y;
    // Stored signed, so an id of 40000 becomes -25536 here. Whoever tests the stored id must turn
    // it back to uint16_t first, or it would count as off.
    request.flagId = static_cast<int16_t>(flagId);
    const bool on = testFlagOrRoomBit(field, flagId);
    // With neither bit set the placement stays whatever the flag says; with both set it is skipped
    // in either state.
    skip = ((flags & unitPlaceWhileFlagSet) && !on) || ((flags & unitPlaceWhileFlagClear) && on);
    return true;
}

// Flags are tested here, once per load: a placement skipped now is not in the stored list, so a
// flag changed later brings it back only when the room is loaded again.
bool readFieldUnitTable(vqField& field, znStream& stream) {
    field.gaugeMeter.bindShort(nullptr, nullptr);
    for (vqFieldUnitList* list : {&field.blt, &field.npc, &field.ptc, &field.ntf}) list->serialCounter = 0;
    field.roomUnits.clear();
    int16_t count = 0;
    if (!streamReadI16(stream, count)) return false;
    // The bound is checked before any placement is read. A zero or negative count passes and
    // leaves the list empty.
    if (count >= field.roomUnits.capacity) {
        errorSet("umov:%d", count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        vqSpawnRequest request;
        bool skip = false;
        if (!readUnitPlacement(field, stream, request, skip) ||
            (!skip && !field.roomUnits.pushCopy(request))) {
            // One unreadable placement voids the whole table, so no later spawn can work from half
            // a list.
            field.roomUnits.clear();
            return false;
        }
    }
    return true;
}

// Serves both the load and later phase changes. The result is the npcs made, including those
// requested by other units' inits, less the enemies removed at the end.
int32_t spawnFieldUnits(vqField& field, int32_t phase, bool initial) {
    int32_t count = 0;
    bool removeEnemies = false, clearDots = false;
    for (int32_t i = 0; i < field.roomUnits.count; ++i) {
        const vqSpawnRequest& p = field.roomUnits.requests[i];
        // Placements of phase 0 join only the initial spawn, so they are not made twice: a load at
        // phase 2 takes phases 0 and 2, a later call for phase 3 takes only 3.
        const bool take = initial ? (p.phase == phase || p.phase == 0) : p.phase == phase;
        if (!take) continue;
        // The cast restores ids above 32767 that the signed field holds as negative numbers. With
        // the flag on, types 13 and 86 act as orders to the room and make no unit; with it off
        // they go on to be spawned like the others.
        if (testFlagOrRoomBit(field, uint16_t(p.flagId))) {
            if (p.typeId == 13) {
                removeEnemies = true;
                continue;
            }
            if (p.typeId == 86) {
                clearDots = true;
                continue;
            }
        }
        vqFieldUnit* made = nullptr;
        const Served served = serveInto(field, field.npc, p, made);
        // Leaving the loop still runs the steps below it, so removal, serial floor and phase are
        // settled even when the list filled up.
        if (served == Served::full) break;
        if (!made) continue;
        made->serial = field.npc.serialCounter;
        field.npc.serialCounter = nextUnitSerial(field.npc.serialCounter);
        ++count;
        // Requests are served right after the unit that made them, before the next placement takes
        // a slot.
        if (!drainPlacementRequests(field, count)) break;
    }
    // Carried out after the loop, so that enemies listed after the type 13 placement are removed
    // too.
    if (removeEnemies) count -= field.npc.removeEnemies(ctx(field));
    if (clearDots) field.layers[0].clearDots();
    // Later units are numbered from the capacity up, never again from a serial a live unit holds.
    if (field.npc.serialCounter < field.npc.capacity) field.npc.serialCounter = int16_t(field.npc.capacity);
    field.phaseCounter = phase;
    return count;
}

namespace {

// The room's reset of step 3 of the load.
void resetForRoom(vqField& field, vqRoom* room) {
    field.room = room;
    for (vqLoadBarPeak& bar : field.loadBars) bar = vqLoadBarPeak{};
    vqFieldContext& c = field.context;
    c.viewMode = 0;
    field.camera.shakeCounter = 0;
    field.camera.x.shake = field.camera.y.shake = 0;
    c.liveBullets = 0;
    field.enemies = vqEnemyCounter{};
    field.dots = vqDotCounter{};
    field.player.stateFlags &= ~unitStatePlaced;
    field.flags &= ~fieldSaveAllowed;
    c.pendingPhaseUnit = nullptr;
    c.passThroughLock = 0;
    c.pendingEventUnit = nullptr;
    c.pendingEventName[0] = '\0';
    c.interactionTarget = nullptr;
    field.player.target = nullptr;
    field.killAllState = field.killAllCounter = 0;
    for (vqLayerScroll& s : field.scrolls) s = vqLayerScroll{};
    field.overlay.alpha = 0;
    // Requests still waiting from the old room would otherwise be served as if the first new unit
    // had made them.
    field.spawnQueue.clear();
    for (vqFieldUnitList* list : {&field.npc, &field.blt, &field.ptc, &field.ntf}) list->freeAll();
    field.sprites.clear();
}

} // namespace

// The early returns leave the previous room untouched. After the reset there is no way back: a
// failing load returns false with the old units gone and `field.room` already set to the new room.
// The stream stays the caller's to delete.
bool loadFieldFrom(vqField& field, vqRoom* room, znStream* stream, bool resetPlayer) {
    field.hudShown = true;
    if (!room || room->name.empty() || !field.loaded) return false;
    // A player that could not be made (its error recorded) plays no room.
    if (field.playerInitFailed) {
        errorSet("fld ld(%s)", room->name.c_str());
        return false;
    }
    screenLog(field, "fld:%s[ph:%s]", room->name.c_str(), room->phaseName());
    resetForRoom(field, room);
    const char* name = room->name.c_str();
    // From here `ok` guards each step, so the first failure records its part, the later steps are
    // passed over, and the closing error names the room. A null stream takes the same path as a
    // bad header.
    bool ok = stream != nullptr;
    if (!ok || !readFieldHeader(*stream, field.header)) {
        errorSet("LDf-prm:%s", name);
        ok = false;
    }
    for (int32_t i = 0; ok && i < 3; ++i) {
        // The scroll type comes from the header, which is why the header must be read before the
        // grids.
        if (!field.layers[i].read(*stream, field.header.layers[i].scrollType)) {
            errorSet("LDf-tbl:%s[%d]", name, i);
            ok = false;
        }
    }
    if (ok &&
        (!field.catalog || !field.layers[0].loadAttributes(*field.catalog, field.header.layers[0].image))) {
        errorSet("LDf-atr:%s[%s]", name, field.header.layers[0].image);
        ok = false;
    }
    if (ok && !readFieldUnitTable(field, *stream)) {
        errorSet("LDf-uni:%s", name);
        ok = false;
    }
    // A room has to yield at least one npc for its phase; a count of 0 fails the load.
    if (ok && spawnFieldUnits(field, room->phase, true) == 0) {
        errorSet("LDf-uni:%s(%d)", name, room->phase);
        ok = false;
    }
    if (ok) {
        for (int32_t i = 0; i < 3; ++i)
            field.setMapImage(i, field.header.layers[i].image, field.header.layers[i].param);
        field.setBackImage(field.header.backImage);
        field.setCameraBounds();
        if (field.services.faderA) field.services.faderA->show();
        // The npcs are stepped once and collided with the blt list before the player's act and
        // init messages are sent.
        field.npc.step(ctx(field), nullptr);
        unitPassCollideList(ctx(field), field.npc, &field.blt, true);
        // A room entered ends what skLT froze: the next save writes the last-played time again.
        if (field.services.lastTime) field.services.lastTime->setFrozen(false);
        // Without this the player, arm and aer keep the act and state they brought from the
        // previous room.
        if (resetPlayer) {
            setPlayerAct(field, "nrml");
            sendUnitPlaced(&field.player, ctx(field));
            sendUnitInit(&field.arm, ctx(field));
            sendUnitInit(&field.aer, ctx(field));
        }
    }
    if (!ok) errorSet("fld ld(%s)", name);
    return ok;
}

// Owns the stream: it is deleted whether or not the load succeeded. If the catalog is missing or
// the file cannot be opened, the stream stays null and loadFieldFrom does the refusing.
bool loadField(vqField& field, vqRoom* room, bool resetPlayer) {
    znStream* stream = nullptr;
    if (room && !room->name.empty() && field.catalog)
        field.catalog->open(stream, "field", room->name.c_str(), "znpack");
    const bool ok = loadFieldFrom(field, room, stream, resetPlayer);
    deleteStream(stream);
    return ok;
}

// ---- the player

void setPlayerAct(vqField& field, const char* act) {
    if (!sendUnitAct(&field.player, act, ctx(field))) unitSetActByName(&field.player, ctx(field), act);
}

void resetPlayerUnits(vqField& field) {
    field.context.lowLifeSteps = 0;
    sendUnitRevive(&field.player, ctx(field));
    sendUnitArmReset(&field.arm, ctx(field));
}

// Moves the player only: unlike placePlayer, it neither snaps the camera nor recomputes the part
// rectangles.
void placePlayerAt(vqField& field, float x, float y, int32_t direction) {
    sendPlace(field, {x, y, direction, 0});
}

// Starts from the player's current position, so a mode outside 2..10 changes only what `direction`
// asks for and still refocuses the view. When the unit or gate is not found it returns false
// before anything has moved.
bool placePlayer(vqField& field, const char* name, int32_t mode, int32_t direction) {
    vqUnitPlacement placement{field.player.x, field.player.y, direction, 0};
    const float cw = field.context.cellW, ch = field.context.cellH;
    if (mode >= placeAtUnit && mode <= placeBelowUnit) {
        // No name names no unit: the player stays where he was (the data check refuses a room
        // change without a place).
        vqFieldUnit* unit = nullptr;
        if (!name || !name[0] || !field.npc.findByName(unit, name)) {
            errorSet("mpcpos:%s", name ? name : "");
            return false;
        }
        // The unit's home position is used, so a unit that has wandered off still marks the same
        // place.
        const float sx = unit->homeX, sy = unit->homeY;
        switch (mode) {
        case placeAtUnit:
            placement.x = sx;
            placement.y = sy;
            // A unit of type 69 marks a position only, and the caller's direction stands.
            if (unit->typeId != 69) placement.direction = unit->direction;
            break;
        case placeLeftOfUnit:
            // One cell to the side, with the transfer offset along the other axis. With a home of
            // (100, 60), cells 16 wide and transferY 5, the player lands at (84, 65).
            placement.x = sx - cw;
            placement.y = sy + field.transferY;
            break;
        case placeAboveUnit:
            placement.x = sx + field.transferX;
            placement.y = sy - ch;
            break;
        case placeRightOfUnit:
            placement.x = sx + cw;
            placement.y = sy + field.transferY;
            break;
        default:
            placement.x = sx + field.transferX;
            placement.y = sy + ch;
            break;
        }
    } else if (mode >= placeAtLeftGate && mode <= placeAtBottomGate) {
        static const int32_t keys[4] = {0, 1, 2, 3};
        // Indexed like the gate modes, left, top, right, bottom. -1 keeps the caller's direction,
        // so only the left gate (1) and the right gate (0) turn the player.
        static const int32_t directions[4] = {1, -1, 0, -1};
        const int32_t k = mode - placeAtLeftGate;
        vqFieldUnit* gate = nullptr;
        if (!field.npc.findGate(gate, keys[k])) {
            errorSet("nfgate");
            return false;
        }
        if (directions[k] >= 0) placement.direction = directions[k];
        placement.x = gate->x;
        placement.y = gate->y;
        // A gate standing on a floor puts the player on that floor.
        if (gate->interaction & unitInteractTalk) {
            // Lines up the lower edges, since y grows downward and the two heights differ. A gate
            // at y 100 with half height 24 and a player with half height 14 give 112: the player's
            // lower edge is at 126, 2 below the gate's.
            placement.y = gate->y + float(gate->mapHalfH - field.player.mapHalfH + 2);
            placement.contact = contactGround;
        }
    }
    placeAndFocus(field, placement);
    return true;
}

void placePlayerAtRestartPoint(vqField& field) {
    placeAndFocus(field, {field.restart.x, field.restart.y, 4, 0});
}

// Gives the map cell in world coordinates, a room covering w by h of them from its own x and y. On
// false, `column` and `row` are left as they were.
bool getPlayerGridCell(vqField& field, int32_t& column, int32_t& row) {
    const vqRoom* room = field.room;
    const int32_t cw = int32_t(field.context.cellW), ch = int32_t(field.context.cellH);
    if (!room || cw <= 0 || ch <= 0 || field.guideX <= 0 || field.guideY <= 0) return false;
    // The division goes from pixels to tiles to map cells. With 16-pixel tiles, guideX 20 and the
    // player at x 328, (328 - 8) / 16 is 20, and 20 / 20 gives the second column of the room.
    int32_t c = int32_t(field.player.x - field.context.cellW * 0.5f) / cw / field.guideX;
    int32_t r = int32_t(field.player.y - field.context.cellH * 0.5f) / ch / field.guideY;
    // A player beyond the room's edge counts as in its outermost cell; the lower bound is applied
    // below, after this one.
    if (c > room->w - 1) c = room->w - 1;
    if (r > room->h - 1) r = room->h - 1;
    column = c < 0 ? room->x : room->x + c;
    row = r < 0 ? room->y : room->y + r;
    return true;
}

void endPlayerInteraction(vqField& field) {
    if (!sendUnitEndInteraction(&field.player, ctx(field))) {
        field.player.interaction &= ~(unitInteractStarted | unitInteractTouchEvent);
        field.player.target = nullptr;
    }
}

// There is a single pending label, so queuing again replaces one not yet taken. A missing or
// nameless target queues "intrct-none" and leaves the player's target alone.
bool queueInteractionEvent(vqField& field) {
    vqFieldUnit* target = field.context.interactionTarget;
    if (target && target->name[0]) {
        std::snprintf(field.pendingLabel, sizeof field.pendingLabel, "%s", target->name);
        field.player.target = target;
    } else {
        std::snprintf(field.pendingLabel, sizeof field.pendingLabel, "%s", "intrct-none");
    }
    return true;
}

// Taking consumes the label, so a second call returns false until another is queued. `unit` is the
// interaction target at the moment of taking and may be null.
bool takePendingEventLabel(vqField& field, char (&label)[32], vqFieldUnit*& unit) {
    if (!field.pendingLabel[0]) return false;
    // One leading '-' is not part of the label: "-door" is handed out as "door".
    const char* text = field.pendingLabel[0] == '-' ? field.pendingLabel + 1 : field.pendingLabel;
    std::snprintf(label, sizeof label, "%s", text);
    field.pendingLabel[0] = '\0';
    unit = field.context.interactionTarget;
    if (unit) unit->interaction |= unitInteractStarted;
    return true;
}

void setPlayerLife(vqField& field, int32_t value) {
    unitSetLife(&field.player, value);
    // The meter is brought in line after the change, so it works from the new value.
    field.playerMeter.resync();
}

void setPlayerMaxLife(vqField& field, int32_t value) {
    unitSetMaxLife(&field.player, value);
    field.playerMeter.resync();
}

// Life can live in two places: the integer is filled when the field keeps life in integers, and
// the plain field in either case. A negative maximum gives 0. Nothing happens while the player
// unit is not of kind mpc.
void fillPlayerLife(vqField& field) {
    vqFieldUnit& p = field.player;
    if (p.kind != unitKindMpc) return;
    if ((field.context.flags & fieldLifeInIntegers) && p.lifeInteger)
        unitIntegerSet(*p.lifeInteger, unitIntegerMaximum(*p.lifeInteger));
    p.life = p.maxLife;
    if (p.life < 0) p.life = 0;
}

void getPlayerLife(vqField& field, int32_t& life, int32_t& maximum) {
    const vqFieldUnit& p = field.player;
    life = maximum = 0;
    if (p.kind != unitKindMpc) return;
    life = unitLifeValue(&p);
    maximum = unitMaxLifeValue(&p);
}

// ---- field state and restart point

void encodeRestartPoint(const vqRestartPoint& point, uint8_t (&out)[restartPointBytes]) {
    std::memset(out, 0, sizeof out);
    out[0] = point.valid;
    std::memcpy(out + 1, point.room, 16);
    std::memcpy(out + 17, point.label, 16);
    // The last byte of each name is forced to NUL, which ends the string even if the source filled
    // all 16.
    out[16] = out[32] = 0;
    lePutF32(out + 36, point.x);
    lePutF32(out + 40, point.y);
    lePutI32(out + 48, point.direction);
}

void decodeRestartPoint(const uint8_t (&in)[restartPointBytes], vqRestartPoint& point) {
    point.valid = in[0] ? 1 : 0;
    std::memcpy(point.room, in + 1, 16);
    std::memcpy(point.label, in + 17, 16);
    // A record written elsewhere may fill the names to the last byte.
    point.room[15] = point.label[15] = '\0';
    point.x = leGetF32(in + 36);
    point.y = leGetF32(in + 40);
    point.direction = leGetI32(in + 48);
}

bool writeFieldState(const vqField& field, vqRecordIo& io) {
    uint8_t point[restartPointBytes];
    encodeRestartPoint(field.restart, point);
    static const uint8_t zeros[13] = {};
    // 2 + 2 + 52 + 13 bytes and the stopwatch's 8 make fieldStateBytes. readFieldState reads in
    // the same order, and a write that fails midway leaves the record incomplete.
    return recordWriteI16(io, field.player.life) && recordWriteI16(io, field.player.maxLife) &&
           io.write(point, 1, restartPointBytes) && io.write(zeros, 1, 13) && field.stopwatch.writeSlot(io);
}

// The play state is reset and the three units are initialised before the saved values go in, since
// doing it afterwards could overwrite them. Only a player of kind mpc makes a failed init fatal.
bool readFieldState(vqField& field, vqRecordIo& io, char (&room)[16], char (&label)[16]) {
    if (!field.resetPlayState()) return false;
    for (vqFieldUnit* u : {&field.player, &field.arm, &field.aer}) {
        if (!sendUnitInit(u, ctx(field)) && u->kind == unitKindMpc) return false;
    }
    int16_t life = 0, maximum = 0;
    uint8_t point[restartPointBytes];
    uint8_t skipped[13];
    // Life and restart point are read into locals and applied once the whole record has been read.
    // The 13 filler bytes are passed over unchecked.
    if (!recordReadI16(io, life) || !recordReadI16(io, maximum) || !io.read(point, 1, restartPointBytes) ||
        !io.read(skipped, 1, 13) || !field.stopwatch.readSlot(io))
        return false;
    decodeRestartPoint(point, field.restart);
    field.player.x = field.restart.x;
    field.player.y = field.restart.y;
    field.player.direction = field.restart.direction;
    field.player.life = life;
    field.player.maxLife = maximum;
    copyName16(room, field.restart.room);
    copyName16(label, field.restart.label);
    return true;
}

// Label is emptied because the point is now given by coordinates. Without a current room the room
// name is empty too.
void setRestartPoint(vqField& field, float x, float y, int32_t direction) {
    vqRestartPoint& r = field.restart;
    r.valid = 1;
    copyName16(r.room, field.room ? field.room->name.c_str() : "");
    r.label[0] = '\0';
    r.x = x;
    r.y = y;
    r.direction = direction == 4 ? field.player.direction : direction;
}

void setRestartPointAtPlayer(vqField& field) {
    setRestartPoint(field, field.player.x, field.player.y, field.player.direction);
}

bool setRestartPointAtNpc(vqField& field, const vqFieldUnit* unit) {
    // Ownership is tested first, so unitAlive is asked only about a unit of the npc list.
    if (!field.npc.owns(unit) || !unitAlive(unit)) return false;
    setRestartPoint(field, unit->x, unit->y, unit->direction);
    return true;
}

bool enterBootRoom(vqField& field) {
    return enterFirstRoom(field, "00boot");
}

// Each step needs the one before: the room must be found to be loaded, and "pos1" exists only once
// its npcs have spawned. If just the last step fails, the room stays loaded.
bool enterFirstRoom(vqField& field, const char* name) {
    vqRoom* room = nullptr;
    return selectWorldRoom(field.services.world, name, room) && loadField(field, room, true) &&
           placePlayer(field, "pos1", placeAtUnit, 4);
}
