/*
 * Keeps the rooms of the world map and the player's progress through them. The ini section gives
 * the cell size and the world file gives the rooms; either may be loaded first, because both
 * rebuild the menu. The current room, the cursor room and the menu items are raw pointers into the
 * room vector, so anything that replaces or reallocates that vector makes them stale. Progress is
 * changed through the current room or a room found by name, and comes back from a record through a
 * staged copy that is read whole before it is taken.
 */
#include "field/world/world.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "field/world/world_file.h"
#include "game/save/record_io.h"
#include "game/state/state_log.h"
#include "ui/screen/config_values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Bits 0 and 1 read as off and on and are never stored.
constexpr uint32_t storedBits = ~uint32_t(3);

// The buffer is zeroed first because strncpy adds no terminator when it cuts: a 16-byte buffer
// keeps 15 characters and a final zero. Null text leaves an empty string, and size must be at
// least 1.
void copyCut(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    if (text) std::strncpy(out, text, size - 1);
}

// The output is written only when the cell exists and parses. With a stretch of 2, 0,64,24,82
// becomes 0,128,48,164.
bool readRect(const znTextTable& table, const char* key, float stretch, znRectF& out) {
    const char* text = nullptr;
    float r[4] = {};
    if (!table.getCell(text, 1, key) || !parseRectValue(r, text)) return false;
    out = {r[0] * stretch, r[1] * stretch, r[2] * stretch, r[3] * stretch};
    return true;
}

} // namespace

// Digits are tried before names, so a phase whose name is all digits is reached only by its
// number. A number is not compared with the count of names: "7" is accepted in a room with two
// phases, and phaseName() then gives "-". The index is left alone on failure.
bool vqRoom::findPhase(const char* text, int32_t& index) const {
    if (!text || !*text || std::strcmp(text, "-") == 0) {
        index = 0;
        return true;
    }
    bool digits = true;
    // Reaches 2559 at most (255 x 10 + 9), so a long run of digits cannot overflow it.
    int32_t number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            digits = false;
            break;
        }
        // Past 255 the number can only be refused; stop growing it.
        if (number <= 255) number = number * 10 + (*p - '0');
    }
    if (digits) {
        if (number > 255) return false;
        index = number;
        return true;
    }
    for (size_t i = 0; i < phases.size(); ++i)
        if (phases[i] == text) {
            // Shifted by one because 0 means no phase; phaseName() takes the one off again.
            index = int32_t(i) + 1;
            return true;
        }
    return false;
}

const char* vqRoom::phaseName() const {
    return phase == 0 || phase > phases.size() ? "-" : phases[phase - 1u].c_str();
}

// The range is tested before the shift, since shifting a 32-bit value by a negative count or by 32
// or more is undefined. A line is logged even when the bit already had the wanted value, but not
// for 0 and 1.
bool vqRoom::setBit(int32_t n, bool on, vqStateLog* log) {
    if (n == 0 || n == 1) return true;
    if (n < 2 || n > 31) return false;
    const uint32_t mask = uint32_t(1) << n;
    bits = on ? bits | mask : bits & ~mask;
    stateLogf(log, "rmbt:%s[%d]%c", name.c_str(), n, on ? '+' : '-');
    return true;
}

bool vqRoom::bit(int32_t n) const {
    if (n == 1) return true;
    if (n < 2 || n > 31) return false;
    return bits >> n & 1;
}

// Only progress is cleared; name, size, cells and phases stay as the world file gave them.
void vqRoom::reset() {
    visited.assign(size_t(w) * size_t(h), 0);
    flags = 0;
    bits = 0;
    phase = 0;
    for (vqRoomUnitState& state : unitStates) state.open = state.flags & vqRoomUnitState::startsOpen;
}

// Marks are only ever added here, so opening a room twice changes nothing more, and takeWorld()
// can call this again on rooms whose flag is already set.
void vqRoom::open() {
    flags |= flagOpen;
    for (vqRoomUnitState& state : unitStates)
        if (state.flags & vqRoomUnitState::opensWithRoom) state.open = true;
}

// The field order must match the reads in checkWorld(). A 3 x 2 room named "r01" takes 4 + 2 + 6 +
// 2 + 4 + 1 = 19 bytes. The open marks of unit states are not written; takeWorld() derives them
// from the open flag.
bool vqRoom::writeSlot(vqRecordIo& io) const {
    return io.writeShortString(name.c_str()) && recordWriteU8(io, uint8_t(w)) &&
           recordWriteU8(io, uint8_t(h)) && io.write(visited.data(), 1, int32_t(visited.size())) &&
           recordWriteI16(io, int16_t(flags)) && recordWriteI32(io, int32_t(bits & storedBits)) &&
           recordWriteU8(io, phase);
}

bool vqWorld::loadWorldIni(const znCatalog& catalog, float stretch) {
    znTextTable section;
    // Filled aside, so a section that lacks a key leaves the layout in use untouched.
    vqWorldLayout read;
    const char* delay = nullptr;
    bool ok = catalog.loadIni(section, "world", true) && readRect(section, "view_rect", 1, read.view) &&
              readRect(section, "room_rect", stretch, read.room) &&
              readRect(section, "hole_rect", stretch, read.hole) &&
              readRect(section, "smbl_rect", stretch, read.symbol) &&
              readRect(section, "back_rect", stretch, read.back) &&
              readRect(section, "info_rect", 1, read.info) && section.getCell(delay, 1, "info_delay") &&
              iniGetYes("info_tail", section, read.infoTail) &&
              iniGetYes("info_morph", section, read.infoMorph);
    if (ok) {
        // A delay of 0.25 gives 15 frames, and text without a number gives 0. The upper bound
        // keeps the product below 600 million, which fits int32_t; converting a double that does
        // not fit would be undefined.
        const double seconds = std::strtod(delay, nullptr);
        // A delay that does not fit the frame counter opens at once.
        read.infoOpenFrames =
            std::isfinite(seconds) && seconds > 0 && seconds < 1e7 ? int32_t(seconds * 60) : 0;
    }
    section.release();
    if (!ok) {
        errorSet("%s.ini", "world");
        return false;
    }
    layout_ = read;
    // The menu boxes are measured in cells of the new size, so they are computed again.
    buildMenu();
    return true;
}

bool vqWorld::loadWorldFile(const znCatalog& catalog) {
    znStream* stream = nullptr;
    if (!catalog.open(stream, "field", "world", "znwld")) {
        // Null data empties the world, so the rooms of an earlier file do not outlive a failed
        // load.
        readWorldFile(nullptr, 0);
        errorSet("no %s", "world.znwld");
        return false;
    }
    int32_t size = 0;
    std::vector<uint8_t> bytes;
    bool ok = stream->getSize(&size) && size >= 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = stream->read(bytes.data(), 1, bytes.size());
    }
    // Deleted before the result is looked at, so both outcomes release the stream.
    deleteStream(stream);
    if (!ok) {
        errorSet("wld:read");
        readWorldFile(nullptr, 0);
        return false;
    }
    if (!readWorldFile(bytes.data(), bytes.size())) return false;
    markRoomsWithFields(catalog);
    return true;
}

bool vqWorld::readWorldFile(const uint8_t* data, size_t size) {
    // These point into the room vector and are dropped before it is emptied.
    current_ = cursor_ = nullptr;
    menu_.clear();
    rooms_.clear();
    vqWorldFileContent content;
    if (!data || !readWorldFileContent(data, size, content)) return false;
    headerA_ = content.headerA;
    headerB_ = content.headerB;
    rooms_ = std::move(content.rooms);
    // Must follow the move, because each item stores the address of a room in its final place.
    buildMenu();
    return true;
}

// With 24 x 18 cells, a 3 x 2 room at cell (2, 1) has its centre at (84, 36) and the box 48,18 to
// 120,54. The items are in room order.
void vqWorld::buildMenu() {
    menu_.clear();
    const float cw = layout_.room.width(), ch = layout_.room.height();
    for (vqRoom& room : rooms_) {
        float x = 0, y = 0;
        getRoomCentre(room, x, y);
        const float w = float(room.w) * cw, h = float(room.h) * ch;
        menu_.push_back({&room, {x - w / 2, y - h / 2, x + w / 2, y + h / 2}});
    }
}

void vqWorld::markRoomsWithFields(const znCatalog& catalog) {
    for (vqRoom& room : rooms_)
        room.hasRoomFile = !room.name.empty() && catalog.exists("field", room.name.c_str(), "znpack");
}

void vqWorld::resetWorld() {
    for (vqRoom& room : rooms_) room.reset();
    current_ = cursor_ = nullptr;
    facing_ = 1;
    std::memset(debugRoom_, 0, sizeof debugRoom_);
    std::memset(debugPhase_, 0, sizeof debugPhase_);
}

// The file reader refuses two rooms of one name, so the first match is the only one. Nameless
// rooms may repeat, which is why an empty name finds nothing.
vqRoom* vqWorld::findRoom(const char* name) {
    if (!name || !*name) return nullptr;
    for (vqRoom& room : rooms_)
        if (room.name == name) return &room;
    return nullptr;
}

// Tests only whether the address lies inside the vector and does not follow the pointer.
bool vqWorld::containsRoom(const vqRoom* room) const {
    return room && !rooms_.empty() && room >= rooms_.data() && room < rooms_.data() + rooms_.size();
}

vqRoom* vqWorld::neighbour(char side) {
    int32_t direction = 0;
    return current_ ? findRoomInDirection(current_, side, direction, true) : nullptr;
}

const char* vqWorld::neighbourRoomName(char side) {
    const vqRoom* room = neighbour(side);
    return room ? room->name.c_str() : nullptr;
}

// The side letters come first, so a room named "l" cannot be reached through here. A neighbour
// without a name gives "", not null; findRoom() then refuses it.
const char* vqWorld::resolveRoomName(const char* name) {
    if (!name) return nullptr;
    static constexpr struct {
        const char* text;
        char side;
    } sides[] = {{"l", sideLeft}, {"r", sideRight}, {"u", sideUp}, {"d", sideDown}};
    for (const auto& s : sides)
        if (std::strcmp(name, s.text) == 0) return neighbourRoomName(s.side);
    const vqRoom* room = findRoom(name);
    return room ? room->name.c_str() : nullptr;
}

bool vqWorld::selectRoomByName(const char* name, vqRoom** out) {
    vqRoom* room = findRoom(resolveRoomName(name));
    // Written on failure too, as null; the current room then stays as it was.
    if (out) *out = room;
    if (!room) {
        errorSet("rm:%s", name ? name : "");
        return false;
    }
    selectRoom(room);
    return true;
}

void vqWorld::selectRoom(vqRoom* room) {
    if (!containsRoom(room)) return;
    current_ = cursor_ = room;
}

bool vqWorld::selectRoomUnderCursor() {
    if (!cursor_) return false;
    // The cursor setter stores only rooms of this world, so the selection is accepted.
    selectRoom(cursor_);
    return true;
}

vqRoom* vqWorld::findRoomInDirection(const vqRoom* from, char side, int32_t& direction, bool includeClosed) {
    if (!containsRoom(from)) return nullptr;
    const bool across = side == sideLeft || side == sideRight;
    if (!across && side != sideUp && side != sideDown) return nullptr;
    // Set before the search, so the caller gets a direction even when no room is found.
    direction = side == sideLeft    ? directionLeft
                : side == sideRight ? directionRight
                : side == sideUp    ? directionUp
                                    : directionDown;
    vqRoom* best = nullptr;
    int32_t bestDistance = 0, bestOffset = 0;
    for (vqRoom& room : rooms_) {
        if (!includeClosed && !room.isOpen()) continue;
        // Spans are half open: a room with y 2 and h 3 covers rows 2 to 4 and does not overlap one
        // that starts at row 5.
        const bool overlaps = across ? room.y < from->y + from->h && from->y < room.y + room.h
                                     : room.x < from->x + from->w && from->x < room.x + room.w;
        // The strict comparison also keeps the starting room from finding itself.
        const bool onSide = side == sideLeft    ? room.x < from->x
                            : side == sideRight ? room.x > from->x
                            : side == sideUp    ? room.y < from->y
                                                : room.y > from->y;
        if (!overlaps || !onSide) continue;
        // Measured between left or top edges, not across the gap: from x 4, a room at x 0 is 4
        // away whatever its width.
        const int32_t distance = across ? std::abs(room.x - from->x) : std::abs(room.y - from->y);
        const int32_t offset = across ? std::abs(room.y - from->y) : std::abs(room.x - from->x);
        // Offsets of 1 above and 1 below tie, and the earlier room stays. Two offsets of 0 at one
        // distance mean both rooms start at the same cell, and there the later room wins.
        const bool better =
            !best || distance < bestDistance ||
            (distance == bestDistance && (offset < bestOffset || (offset == 0 && bestOffset == 0)));
        if (better) {
            best = &room;
            bestDistance = distance;
            bestOffset = offset;
        }
    }
    return best;
}

void vqWorld::getRoomCentre(const vqRoom& room, float& x, float& y) const {
    const float cw = layout_.room.width(), ch = layout_.room.height();
    // Only the size of the room rectangle counts here; its position does not shift the map.
    x = float(room.w) * cw / 2 + float(room.x) * cw;
    y = float(room.h) * ch / 2 + float(room.y) * ch;
}

bool vqWorld::getRoomMapCentre(const vqRoom* room, float& x, float& y) const {
    if (!containsRoom(room)) return false;
    getRoomCentre(*room, x, y);
    return true;
}

bool vqWorld::openWorldRoom(vqRoom* room) {
    if (!containsRoom(room)) return false;
    room->open();
    return true;
}

void vqWorld::markCurrentRoomArtifactTaken() {
    if (current_) current_->flags |= vqRoom::flagArtifactTaken;
}

bool vqWorld::setRoomPhase(const char* roomName, const char* phaseName) {
    vqRoom* room = findRoom(roomName);
    int32_t index = 0;
    if (!room || !room->findPhase(phaseName, index)) {
        errorSet("phs[%s %s]", roomName ? roomName : "", phaseName ? phaseName : "");
        return false;
    }
    // The cast loses nothing, as findPhase() refuses numbers above 255 and the file's signed 8-bit
    // count allows at most 127 names.
    room->phase = uint8_t(index);
    stateLogf(log_, "ph:%s[ %s ]", room->name.c_str(), phaseName ? phaseName : "");
    copyCut(debugRoom_, sizeof debugRoom_, room->name.c_str());
    copyCut(debugPhase_, sizeof debugPhase_, phaseName);
    return true;
}

bool vqWorld::isCurrentRoomPhase(const char* name) const {
    // Compares names, not numbers: "-" matches phase 0 and also a phase beyond the names.
    return current_ && name && std::strcmp(current_->phaseName(), name) == 0;
}

bool vqWorld::setRoomBit(const char* roomName, int32_t n, bool on) {
    vqRoom* room = findRoom(roomName);
    if (!room) {
        errorSet("rmn:%s", roomName ? roomName : "");
        return false;
    }
    return room->setBit(n, on, log_);
}

bool vqWorld::setCurrentRoomBit(int32_t n, bool on) {
    return current_ && current_->setBit(n, on, log_);
}

bool vqWorld::testCurrentRoomBit(int32_t n) const {
    if (!current_) return false;
    // Checked here to record the key; the room's own test would just read such a bit as off.
    if (n < 0 || n > 31) {
        errorSet("rmbt:%d", n);
        return false;
    }
    return current_->bit(n);
}

bool vqWorld::toggleCurrentRoomBit(int32_t n) {
    if (!current_) return false;
    if (n < 0 || n > 31) {
        errorSet("rmbt:%d", n);
        return false;
    }
    // Bits 0 and 1 give true here but stay as they are.
    return current_->setBit(n, !current_->bit(n), log_);
}

bool vqWorld::saveWorld(vqRecordIo& io) const {
    if (!recordWriteI32(io, facing_) || !recordWriteI32(io, int32_t(rooms_.size()))) return false;
    // Nameless rooms are written too, but checkWorld() drops them, since no name finds them.
    for (const vqRoom& room : rooms_)
        if (!room.writeSlot(io)) return false;
    return true;
}

// The result holds pointers into the room vector, so it must be taken before another world file is
// read.
bool vqWorld::checkWorld(vqRecordIo& io, vqStoredWorld& out) {
    out = vqStoredWorld();
    int32_t facing = 0, count = 0;
    if (!recordReadI32(io, facing) || !recordReadI32(io, count) || count < 0) return false;
    out.facing = facing ? 1 : 0;
    // Every stored room takes at least ten bytes, so a large count ends at the record's end.
    for (int32_t i = 0; i < count; ++i) {
        char name[vqRoom::nameBytes] = {};
        uint8_t w = 0, h = 0;
        if (!io.readShortString(name) || !recordReadU8(io, w) || !recordReadU8(io, h)) return false;
        vqStoredWorld::Room stored;
        stored.room = findRoom(name);
        stored.sameSize = stored.room && stored.room->w == w && stored.room->h == h;
        // The visited bytes are read or skipped by the stored size, so that the flags behind them
        // are found either way. Space is reserved only when that size equals the room's.
        if (stored.sameSize) {
            stored.visited.resize(size_t(w) * h);
            if (!io.read(stored.visited.data(), 1, int32_t(stored.visited.size()))) return false;
        } else if (!io.seek(int32_t(w) * h, 1)) {
            return false;
        }
        int16_t flags = 0;
        int32_t bits = 0;
        if (!recordReadI16(io, flags) || !recordReadI32(io, bits) || !recordReadU8(io, stored.phase))
            return false;
        stored.flags = uint16_t(flags);
        stored.bits = uint32_t(bits) & storedBits;
        // Unknown rooms are read to their end just to reach the next one.
        if (stored.room) out.rooms.push_back(std::move(stored));
    }
    return true;
}

void vqWorld::takeWorld(const vqStoredWorld& stored) {
    // Rooms that the record does not mention thus return to their starting state.
    for (vqRoom& room : rooms_) room.reset();
    facing_ = stored.facing;
    for (const vqStoredWorld::Room& s : stored.rooms) {
        if (!containsRoom(s.room)) continue;
        vqRoom& room = *s.room;
        // A room whose size differs keeps the zeroed cells from the reset but still takes its
        // flags, bits and phase.
        if (s.sameSize) room.visited = s.visited;
        room.flags = s.flags;
        room.bits = s.bits;
        room.phase = s.phase;
    }
    // After every stored room: a room stored twice opens its unit states only as it ends up.
    for (vqRoom& room : rooms_)
        if (room.isOpen()) room.open();
}

bool vqWorld::loadWorld(vqRecordIo& io) {
    vqStoredWorld stored;
    if (!checkWorld(io, stored)) return false;
    takeWorld(stored);
    return true;
}
