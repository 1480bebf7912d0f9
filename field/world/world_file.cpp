/*
 * Turns the bytes of a world file into a list of rooms, or refuses the file at the first thing out
 * of place. A small cursor hands out values in file order and checks each one against the bytes
 * left. The file reader calls the room reader, which ends with the unit states because their cells
 * are checked against the room's size. Each level records a key and returns false, and its caller
 * passes that on. Counts are compared with the bytes left before a vector is sized by them.
 */
#include "field/world/world_file.h"

#include "engine/data/error.h"
#include "engine/data/little_endian.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// The fewest bytes a room record takes: name length, kept, x, y, w, h, one cell, phase count and
// unit-state count.
constexpr size_t smallestRoom = 1 + 1 + 4 + 1 + 1 + 2;
// A unit state with an empty name.
constexpr size_t smallestUnitState = 7 + 1;

// A read position over bytes it does not own, which must outlive it. The position never passes the
// size, so left() cannot wrap below zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t left() const { return size_ - at_; }
    bool take(void* out, size_t n) {
        // Compared with what is left rather than by adding to the position, so a huge n cannot
        // overflow the sum. A refused take moves nothing.
        if (n > left()) return false;
        // Skipped for zero bytes, when either pointer might be null.
        if (n) std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    bool u8(uint8_t& out) { return take(&out, 1); }
    bool i8(int8_t& out) { return take(&out, 1); }
    bool i16(int16_t& out) {
        uint8_t b[2];
        if (!take(b, 2)) return false;
        out = leGetI16(b);
        return true;
    }
    bool i32(int32_t& out) {
        uint8_t b[4];
        if (!take(b, 4)) return false;
        out = leGetI32(b);
        return true;
    }
    // A short string of fewer than `limit` bytes; `length` tells what was found.
    bool text(std::string& out, int32_t limit, int32_t& length) {
        uint8_t n = 0;
        if (!u8(n)) return false;
        // Set before the checks so that callers can tell the two failures apart: with a limit of
        // 16, a length of 20 is a name too long, while 5 with 3 bytes left is a cut file.
        length = n;
        if (n >= limit || n > left()) return false;
        out.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Returns false so that callers can record and leave in one statement. Index -1 stands for the
// head of the file, before any room.
bool fail(int32_t room, const char* what) {
    errorSet("wld[%d]:%s", room, what);
    return false;
}

bool failNumber(int32_t room, const char* what, int32_t value) {
    errorSet("wld[%d]:%s %d", room, what, value);
    return false;
}

bool readUnitStates(Bytes& in, int32_t index, vqRoom& room) {
    int16_t count = 0;
    if (!in.i16(count)) return fail(index, "cut");
    if (count > vqRoom::maxUnitStates) {
        errorSet("fu-ov:%d", count);
        return false;
    }
    // The sign is tested first, since a negative count would turn huge as size_t. Three unit
    // states need at least 24 bytes.
    if (count < 0 || size_t(count) * smallestUnitState > in.left()) return failNumber(index, "units", count);
    room.unitStates.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        vqRoomUnitState& state = room.unitStates[size_t(i)];
        int32_t length = 0;
        if (!in.u8(state.flags) || !in.u8(state.symbol) || !in.u8(state.kept) || !in.u8(state.x) ||
            !in.u8(state.y) || !in.i16(state.value))
            return fail(index, "cut");
        if (!in.text(state.name, vqRoom::nameBytes, length))
            return length >= vqRoom::nameBytes ? failNumber(index, "unit name", length) : fail(index, "cut");
        // Cells are relative to their room.
        if (state.x >= room.w || state.y >= room.h) return failNumber(index, "unit cell", i);
        // The same rule as in vqRoom::reset(), so a world just read starts as a reset one does.
        state.open = state.flags & vqRoomUnitState::startsOpen;
    }
    return true;
}

bool readRoom(Bytes& in, int32_t index, vqRoom& room) {
    int32_t length = 0;
    if (!in.text(room.name, vqRoom::nameBytes, length))
        return length >= vqRoom::nameBytes ? failNumber(index, "name", length) : fail(index, "cut");
    // A name with a NUL could never be found or saved under itself.
    if (room.name.find('\0') != std::string::npos) return fail(index, "name nul");
    uint8_t x = 0, y = 0, w = 0, h = 0;
    if (!in.u8(room.kept) || !in.u8(x) || !in.u8(y) || !in.u8(w) || !in.u8(h)) return fail(index, "cut");
    // Both sides are checked before the cells are sized, so a room asks for at most 32 x 32 = 1024
    // bytes.
    if (w < 1 || w > vqRoom::maxSide) return failNumber(index, "w", w);
    if (h < 1 || h > vqRoom::maxSide) return failNumber(index, "h", h);
    room.x = x;
    room.y = y;
    room.w = w;
    room.h = h;
    room.cells.resize(size_t(w) * h);
    if (!in.take(room.cells.data(), room.cells.size())) return fail(index, "cut");
    // Kept as long as the cells; saving writes this whole vector, and loading expects w x h bytes.
    room.visited.assign(room.cells.size(), 0);
    int8_t phases = 0;
    if (!in.i8(phases)) return fail(index, "cut");
    // Each phase name takes at least its length byte, so the count cannot exceed the bytes left.
    if (phases < 0 || size_t(phases) > in.left()) return failNumber(index, "phases", phases);
    room.phases.resize(size_t(phases));
    // When even the length byte is missing, length still holds the previous string's value, which
    // is below the limit, so the failure is reported as a cut.
    for (std::string& phase : room.phases)
        if (!in.text(phase, worldPhaseNameBytes, length))
            return length >= worldPhaseNameBytes ? failNumber(index, "phase name", length)
                                                 : fail(index, "cut");
    return readUnitStates(in, index, room);
}

} // namespace

bool readWorldFileContent(const uint8_t* data, size_t size, vqWorldFileContent& out) {
    // Emptied first and filled only at the end, so a refused file leaves no rooms behind.
    out = vqWorldFileContent();
    Bytes in(data, size);
    char magic[8];
    int32_t a = 0, b = 0, count = 0;
    if (!in.take(magic, 8) || std::memcmp(magic, worldFileMagic, 8) != 0) return fail(-1, "magic");
    if (!in.i32(a) || !in.i32(b) || !in.i32(count)) return fail(-1, "cut");
    // Dividing avoids a product that could overflow: with 25 bytes left, at most 2 rooms of 10
    // bytes are accepted.
    if (count < 0 || size_t(count) > in.left() / smallestRoom) return failNumber(-1, "rooms", count);
    vqWorldFileContent read;
    read.headerA = uint32_t(a);
    read.headerB = uint32_t(b);
    read.rooms.resize(size_t(count));
    std::set<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        vqRoom& room = read.rooms[size_t(i)];
        if (!readRoom(in, i, room)) return false;
        // The insert reports false in second when the name was already there. Empty names are left
        // out, so several rooms may have none.
        if (!room.name.empty() && !names.insert(room.name).second) {
            errorSet("wld[%d]:twice %s", i, room.name.c_str());
            return false;
        }
    }
    out = std::move(read);
    return true;
}
