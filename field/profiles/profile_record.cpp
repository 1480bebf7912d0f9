/*
 * Writes, checks and takes in one profile record as chains of section calls joined by &&, so the
 * first section that fails stops the rest. The stream carries no section offsets: each section
 * starts where the one before it ended, which is why the write, check and read chains must name
 * them in the same order. The check runs from the tag to the area key; the read starts behind the
 * header and leaves the stream at the area key for its caller.
 */
#include "field/profiles/profile_record.h"

#include "engine/data/error.h"
#include "field/world/world.h"
#include "field/world/world_link.h"
#include "game/save/record_io.h"
#include "game/sound/bgm.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"
#include "game/state/play_time.h"

#include <cstring>

bool vqProfileRecord::write(vqRecordIo& io, const vqProfileParts& parts, const vqSlotHeader& header) {
    if (!parts.complete()) return false;
    return io.write(tag, 1, tagBytes) && header.write(io) && recordWriteI32(io, parts.playTime->frames) &&
           parts.userFlags->writeSlot(io) && parts.items->writeSlot(io) && parts.equip->writeSlot(io) &&
           parts.artifacts->writeSlot(io) && writeWorldLink(*parts.link, io) && parts.world->saveWorld(io) &&
           parts.bgm->writeSlot(io) && parts.integers->writeSlot(io) && parts.field->writeFieldState(io) &&
           parts.field->writeAreaKey(io);
}

bool vqProfileRecord::readTag(vqRecordIo& io, bool& shortMusicName) {
    char read[tagBytes] = {};
    if (!io.read(read, 1, tagBytes)) return false;
    // All eight bytes are compared, so "210530a" followed by anything but its NUL is refused as
    // well.
    if (std::memcmp(read, tag, tagBytes) == 0) {
        shortMusicName = false;
        return true;
    }
    if (std::memcmp(read, oldTag, tagBytes) == 0) {
        shortMusicName = true;
        return true;
    }
    return false;
}

bool vqProfileRecord::check(vqRecordIo& io, const vqProfileParts& parts, vqSlotHeader& header,
                            vqSavedPlace& place) {
    if (!parts.complete()) return false;
    bool shortName = false;
    // Only these three sections need a scratch target here; the others are checked through the
    // game's own parts, which keep their values.
    vqPlayTime playTime;
    vqWorldLink link;
    vqStoredWorld world;
    if (!readTag(io, shortName) || !header.read(io) || !readPlayTime(io, playTime) ||
        !parts.userFlags->checkSlot(io) || !parts.items->checkSlot(io) || !parts.equip->checkSlot(io) ||
        !parts.artifacts->checkSlot(io) || !checkWorldLink(io, link) || !parts.world->checkWorld(io, world) ||
        !vqBgm::checkSlot(io, shortName) || !parts.integers->checkSlot(io) ||
        !parts.field->checkFieldState(io, place) || !parts.field->checkAreaKey(io))
        return false;
    // checkFieldState filled the place, so the room can be looked up only after the whole chain
    // has passed.
    const vqRoom* room = parts.world->findRoom(place.room.c_str());
    if (!room || !room->hasRoomFile) {
        errorSet("rm:%s", place.room.c_str());
        return false;
    }
    return true;
}

bool vqProfileRecord::readSections(vqRecordIo& io, const vqProfileParts& parts, bool shortMusicName,
                                   vqSavedPlace& place) {
    if (!parts.complete()) return false;
    // These sections go straight into the game: a failure half way leaves the earlier ones taken,
    // so the same bytes must have passed check first.
    return readPlayTime(io, *parts.playTime) && parts.userFlags->readSlot(io) && parts.items->readSlot(io) &&
           parts.equip->readSlot(io) && parts.artifacts->readSlot(io) && readWorldLink(*parts.link, io) &&
           parts.world->loadWorld(io) && parts.bgm->readSlot(io, shortMusicName) &&
           parts.integers->readSlot(io) && parts.field->readFieldState(io, place);
}
