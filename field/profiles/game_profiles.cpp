/*
 * Ties the profile records to the game's globals. One static adapter answers for the field and the
 * area banner, and gameProfileParts bundles it with the current values of the other globals. The
 * bundle is handed over when the profiles are made and renewed on each call of gameProfiles, so
 * reach the profiles through that function and not through gProfiles. Loading a room and placing
 * the player are separate calls, and the room must already be current in the world.
 */
#include "field/profiles/game_profiles.h"

#include "engine/data/error.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "field/play/room/room.h"
#include "field/world/game_world.h"
#include "game/save/record_io.h"
#include "game/sound/game_sound.h"
#include "game/state/game_state.h"
#include "ui/screen/area_name.h"
#include "ui/screen/ui_services.h"

#include <cstring>

vqProfiles* gProfiles = nullptr;

namespace {

vqGameProfileField gameField;

// The stored field state without taking it: the restart point's room and label.
bool parseFieldState(vqRecordIo& io, vqRestartPoint& point) {
    // The whole stored state is read although only the restart point, which starts at byte 4, is
    // decoded; this moves the reader past the state.
    uint8_t bytes[fieldStateBytes];
    if (!io.read(bytes, 1, sizeof bytes)) return false;
    uint8_t stored[restartPointBytes];
    std::memcpy(stored, bytes + 4, sizeof stored);
    decodeRestartPoint(stored, point);
    return true;
}

} // namespace

void vqGameProfileField::playerLife(int32_t& life, int32_t& maximum) {
    // Set before the field is asked, so the caller gets 0 of 0 when there is no field.
    life = maximum = 0;
    if (gField) getPlayerLife(*gField, life, maximum);
}

std::string vqGameProfileField::areaName() {
    // An empty key means no area and gives an empty name; a key without a text is shown as the key
    // itself.
    if (!gAreaName || !gAreaName->key[0]) return "";
    return gAreaName->text ? gAreaName->text : gAreaName->key;
}

std::string vqGameProfileField::areaNameOfKey(const std::string& key) {
    const char* text = gAreaName ? gAreaName->textOfKey(key.c_str()) : nullptr;
    return text ? text : "";
}

bool vqGameProfileField::hasRestartPoint() {
    return gField && gField->restart.valid;
}

void vqGameProfileField::setRestartPointAtPlayer() {
    if (gField) ::setRestartPointAtPlayer(*gField);
}

bool vqGameProfileField::writeFieldState(vqRecordIo& io) {
    return gField && ::writeFieldState(*gField, io);
}

// Needs no field and changes none: the place comes from the stored bytes alone, while
// readFieldState hands the bytes to the field.
bool vqGameProfileField::checkFieldState(vqRecordIo& io, vqSavedPlace& out) {
    vqRestartPoint point;
    if (!parseFieldState(io, point)) return false;
    out = {point.room, point.label};
    return true;
}

bool vqGameProfileField::readFieldState(vqRecordIo& io, vqSavedPlace& out) {
    char room[16] = {}, label[16] = {};
    if (!gField || !::readFieldState(*gField, io, room, label)) return false;
    out = {room, label};
    return true;
}

bool vqGameProfileField::writeAreaKey(vqRecordIo& io) {
    // Without a banner a key of zeros is written, so the record keeps the same size.
    char key[vqAreaName::keySize] = {};
    if (gAreaName) std::memcpy(key, gAreaName->key, sizeof key);
    return io.write(key, 1, sizeof key);
}

bool vqGameProfileField::checkAreaKey(vqRecordIo& io) {
    uint8_t key[vqAreaName::keySize];
    return io.read(key, 1, sizeof key);
}

bool vqGameProfileField::readAreaKey(vqRecordIo& io) {
    uint8_t key[vqAreaName::keySize];
    if (!io.read(key, 1, sizeof key)) return false;
    // The key's bytes are consumed even when there is no banner, and that case counts as success.
    return !gAreaName || gAreaName->readSlot(key);
}

void vqGameProfileField::resetPlayState() {
    if (gField) gField->resetPlayState();
}

void vqGameProfileField::clearAreaKey() {
    if (gAreaName) gAreaName->reset();
}

bool vqGameProfileField::loadRoom(const char* room) {
    // The argument does not select a room; it is compared with the world's current one, and a
    // mismatch sets the error and loads nothing.
    vqRoom* selected = currentWorldRoom();
    if (!gField || !selected || selected->name != (room ? room : "")) {
        errorSet("rm:%s", room ? room : "");
        return false;
    }
    return loadField(*gField, selected, false);
}

void vqGameProfileField::placePlayerAfterLoad() {
    if (!gField) return;
    resetPlayerUnits(*gField);
    placePlayerAtRestartPoint(*gField);
}

bool vqGameProfileField::switchEventFile(const char* room) {
    vqFieldEvents* events = gameFieldEvents();
    return events && events->switchFile(room);
}

// Pointers are copied as they stand now, so a bundle kept while a global is made anew would still
// hold the old object.
vqProfileParts gameProfileParts() {
    vqProfileParts parts;
    parts.playTime = gPlayTime;
    parts.userFlags = gUserFlags;
    parts.items = gItems;
    parts.equip = gEquip;
    parts.artifacts = gArtifacts;
    parts.link = &gWorldLink;
    parts.world = gWorld;
    parts.bgm = gameBgm();
    parts.integers = gIntegers;
    parts.field = &gameField;
    parts.lastTime = gLastTime;
    return parts;
}

bool createGameProfiles(znOwned<vqProfiles>& profiles, vqRecordIo* storage, bool backup) {
    if (!profiles.make()) {
        errorSet("** znMEM **");
        return false;
    }
    return profiles.get()->init(storage, backup, gameProfileParts());
}

vqProfiles* gameProfiles() {
    if (gProfiles) gProfiles->setParts(gameProfileParts());
    return gProfiles;
}

void clearGameState() {
    // Taking the profiles through gameProfiles renews their parts before complete() looks at them.
    // With a part lacking, the steps below reset what exists.
    if (vqProfiles* profiles = gameProfiles(); profiles && profiles->parts().complete()) {
        profiles->clearGameState();
        return;
    }
    if (gField) gField->resetPlayState();
    gWorldLink.clear();
    // Must follow the clear, which would otherwise act on the mark too.
    gWorldLink.inField = 1;
    if (gWorld) gWorld->resetWorld();
}

// The state is cleared even when there is no field to enter; the result is then false.
bool startTitle() {
    clearGameState();
    return gField && enterFirstRoom(*gField, "00title");
}
