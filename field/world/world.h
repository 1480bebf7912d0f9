#pragma once
// The world: every room as a rectangle of cells on one map grid, the current room, the room bits
// and phases that events change, and what the player has seen. Read from the world file
// (field/world/world_file.h) and section "world"; its progress is saved in profile records.
//
// World state in a profile record, at the open record's position (little-endian):
//   i32 facing  i32 room count  count x { short string name  u8 w  u8 h  w x h visited bytes
//                                         u16 flags  u32 bits  u8 phase }
// Stored rooms are matched by name; a stored room of another size keeps no visited cells, one the
// world does not have is skipped. A read takes nothing until the whole state has arrived, so a
// refused state leaves the world as it was.

#include "engine/graphics/rect.h"

#include <cstdint>
#include <string>
#include <vector>

class vqRecordIo;
class vqStateLog;
class znCatalog;

// A symbol of a room on the world map.
struct vqRoomUnitState {
    static constexpr uint8_t startsOpen = 1, opensWithRoom = 2;

    uint8_t flags = 0;
    uint8_t symbol = 0;   // low 4 bits column, high 4 bits row in the symbol strip
    uint8_t kept = 0;     // stored; nothing uses it
    uint8_t x = 0, y = 0; // cell within the room
    int16_t value = 0;    // stored; nothing uses it
    std::string name;
    bool open = false;
};

struct vqRoom {
    static constexpr uint16_t flagOpen = 1, flagExpanded = 2, flagArtifactTaken = 8;
    static constexpr int32_t maxSide = 32;
    // Room names are kept below 16 bytes: the saved world, the world link and the restart point
    // hold 15 characters.
    static constexpr int32_t nameBytes = 16;
    static constexpr int32_t maxUnitStates = 16;
    static constexpr uint8_t firstNoCell = 240;
    // Cell bits: the tile column, and the openings on each edge.
    static constexpr uint8_t tileMask = 0x0F, openLeft = 0x10, openTop = 0x20, openRight = 0x40,
                             openBottom = 0x80;

    // Null, "" and "-" are phase 0; digits are that number (at most 255); a name is its position
    // + 1. False for a name the room lacks or a number above 255.
    bool findPhase(const char* name, int32_t& index) const;
    // The name of the current phase: "-" for phase 0 or an index beyond the names.
    const char* phaseName() const;
    // Bits 2..31 set or cleared (a line "rmbt:%s[%d]%c" in the log); 0 and 1 are accepted and change
    // nothing; other numbers are false.
    bool setBit(int32_t bit, bool on, vqStateLog* log);
    // Bit 0 reads off and bit 1 on.
    bool bit(int32_t bit) const;
    // Visited cells, flags, bits and phase 0; every unit state's open mark its start-open flag.
    void reset();
    // Flag open, and every unit state that opens with the room gets its open mark.
    void open();
    bool isOpen() const { return flags & flagOpen; }

    bool writeSlot(vqRecordIo& io) const;

    std::string name; // may be empty: such a room is never found by name
    uint8_t kept = 0; // stored; nothing uses it
    std::vector<std::string> phases;
    int32_t x = 0, y = 0, w = 1, h = 1;
    std::vector<uint8_t> cells; // w x h, row by row
    std::vector<vqRoomUnitState> unitStates;
    bool hasRoomFile = false;
    uint16_t flags = 0;
    uint32_t bits = 0;
    uint8_t phase = 0;
    std::vector<uint8_t> visited; // w x h; bit 0: the player has stood there
};

// What section "world" sets. Rectangles are in screen pixels: all but the view and the info box
// are multiplied by the stretch.
struct vqWorldLayout {
    znRectF view;
    znRectF room; // one cell's size; the first room tile
    znRectF hole;
    znRectF symbol;
    znRectF back;
    znRectF info;
    int32_t infoOpenFrames = 0; // int(info_delay x 60)
    bool infoTail = false;
    bool infoMorph = false;
};

// One world-map menu item: a room and its box, centred on the room's map centre.
struct vqWorldMenuItem {
    vqRoom* room = nullptr;
    znRectF box;
};

// The world state of a profile record as read, before it is taken.
struct vqStoredWorld {
    struct Room {
        vqRoom* room = nullptr; // none: skipped
        bool sameSize = false;
        std::vector<uint8_t> visited;
        uint16_t flags = 0;
        uint32_t bits = 0;
        uint8_t phase = 0;
    };
    int32_t facing = 1;
    std::vector<Room> rooms;
};

class vqWorld {
public:
    static constexpr char sideLeft = 'L', sideRight = 'R', sideUp = 'U', sideDown = 'D';
    // The out directions of findRoomInDirection.
    static constexpr int32_t directionLeft = 0, directionRight = 1, directionUp = 3, directionDown = 4;

    vqWorld() = default;
    vqWorld(const vqWorld&) = delete;
    vqWorld& operator=(const vqWorld&) = delete;

    // Where the phase and bit lines go (not owned; none: dropped).
    void setLog(vqStateLog* log) { log_ = log; }

    // Section "world", every key required ("world.ini" on failure).
    bool loadWorldIni(const znCatalog& catalog, float stretch);
    // The world file of group "field" ("no world.znwld" when missing), its menu, and the marks of
    // the rooms that have room files. On failure the world has no rooms.
    bool loadWorldFile(const znCatalog& catalog);
    // The same on the file's bytes, without the room-file marks.
    bool readWorldFile(const uint8_t* data, size_t size);
    // A room has a room file when the catalog (or, before it is imported, a folder) holds the
    // entry of its name with extension "znpack" in group "field".
    void markRoomsWithFields(const znCatalog& catalog);
    // A new game: every room reset, no current room, facing right, the debug strings cleared.
    void resetWorld();

    // Rooms by name: exact, and "" finds nothing.
    vqRoom* findRoom(const char* name);
    // "l", "r", "u", "d": the name of the current room's neighbour on that side (closed rooms
    // too); any other text is a room's name. Null when there is no such room.
    const char* resolveRoomName(const char* name);
    // Resolves, then makes the room current and the cursor room; "rm:%s" when there is none.
    bool selectRoomByName(const char* name, vqRoom** out = nullptr);
    void selectRoom(vqRoom* room);
    // The cursor room becomes current; false without one.
    bool selectRoomUnderCursor();
    vqRoom* currentRoom() const { return current_; }
    const char* getCurrentRoomName() const { return current_ ? current_->name.c_str() : ""; }
    vqRoom* getCursorRoom() const { return cursor_; }
    void setCursorRoom(vqRoom* room) { cursor_ = containsRoom(room) ? room : nullptr; }
    bool containsRoom(const vqRoom* room) const;
    // The name of the current room's neighbour on side 'L', 'R', 'U' or 'D' (closed rooms too),
    // or null.
    const char* neighbourRoomName(char side);
    // The nearest room on that side whose rows (left, right) or columns (up, down) overlap the
    // from room's; ties go to the smaller absolute offset along the side, and among those to the
    // later room when both offsets are 0, else to the earlier. Only open rooms unless
    // `includeClosed`. Null when there is none, or when `from` is not a room of this world.
    vqRoom* findRoomInDirection(const vqRoom* from, char side, int32_t& direction, bool includeClosed);
    // In screen pixels, from the cell size of the room rectangle.
    void getRoomCentre(const vqRoom& room, float& x, float& y) const;
    bool getRoomMapCentre(const vqRoom* room, float& x, float& y) const;
    bool openWorldRoom(vqRoom* room);
    void markCurrentRoomArtifactTaken();

    // The phase of a named room; the line "ph:%s[ %s ]" and the debug strings, or "phs[%s %s]".
    bool setRoomPhase(const char* room, const char* phase);
    bool isCurrentRoomPhase(const char* name) const;
    // "rmn:%s" for a room that does not exist.
    bool setRoomBit(const char* room, int32_t bit, bool on);
    // On the current room (false without one); a bit outside 0..31 is false, and the test and the
    // toggle record "rmbt:%d" for it.
    bool setCurrentRoomBit(int32_t bit, bool on);
    bool testCurrentRoomBit(int32_t bit) const;
    bool toggleCurrentRoomBit(int32_t bit);

    bool saveWorld(vqRecordIo& io) const;
    // Reads the stored state without changing the world.
    bool checkWorld(vqRecordIo& io, vqStoredWorld& out);
    // Every room reset, then the state taken. A refused state changes nothing.
    bool loadWorld(vqRecordIo& io);
    void takeWorld(const vqStoredWorld& stored);

    std::vector<vqRoom>& rooms() { return rooms_; }
    const std::vector<vqRoom>& rooms() const { return rooms_; }
    const std::vector<vqWorldMenuItem>& menuItems() const { return menu_; }
    const vqWorldLayout& layout() const { return layout_; }
    uint32_t headerA() const { return headerA_; }
    uint32_t headerB() const { return headerB_; }
    int32_t facing() const { return facing_; }
    void setFacing(int32_t facing) { facing_ = facing ? 1 : 0; }
    const char* debugPhaseRoom() const { return debugRoom_; }
    const char* debugPhaseName() const { return debugPhase_; }

private:
    void buildMenu();
    vqRoom* neighbour(char side);

    uint32_t headerA_ = 0, headerB_ = 0;
    vqRoom* cursor_ = nullptr;
    vqRoom* current_ = nullptr;
    int32_t facing_ = 1;
    std::vector<vqRoom> rooms_;
    std::vector<vqWorldMenuItem> menu_;
    char debugRoom_[16] = {};
    char debugPhase_[32] = {};
    vqWorldLayout layout_;
    vqStateLog* log_ = nullptr;
};
