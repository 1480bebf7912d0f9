/*
 * Tests how a world finds, selects, opens and stores its rooms, and how the link to the world map
 * is stored. Tests of geometry and of record layout build their world from boxes through
 * makeWorld, which encodes a source world and reads it back; those that need a log, a menu or room
 * files use the loaded world of vqProfileFixture. Saved states are byte strings under a name in
 * vqMemoryRecords, so a test can compare them, cut them short or plant its own. Tests that look at
 * the recorded error make a znTestHost first.
 */
#include "field/world/world.h"

#include "field/profiles/fixture/profile_fixture.h"
#include "field/world/world_link.h"
#include "field/world/write/world_write.h"
#include "game/save/memory_records.h"
#include "game/state/test_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A room cut down to its place and size in map cells and whether it is open.
struct Box {
    int32_t x, y, w, h;
    bool open;
};

// A world of one-cell-per-size rooms named "0", "1", ... in the order given.
void makeWorld(vqWorld& world, const std::vector<Box>& boxes) {
    wwWorld source;
    for (size_t i = 0; i < boxes.size(); ++i) {
        wwRoom room;
        room.name = std::to_string(i);
        room.x = boxes[i].x;
        room.y = boxes[i].y;
        room.w = boxes[i].w;
        room.h = boxes[i].h;
        // The file holds no cell count, only w and h, so a wrong number here would shift all that
        // follows in the bytes.
        room.cells.assign(size_t(room.w * room.h), 0);
        source.rooms.push_back(room);
    }
    const std::string bytes = wwEncodeUnchecked(source);
    ASSERT_TRUE(world.readWorldFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // The source rooms are given no open flag, so rooms are opened in the world itself once it has
    // been read.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].open) world.rooms()[i].open();
}

std::string bytesOf(vqMemoryRecords& io, const char* name) {
    return io.records.count(name) ? io.records[name] : "<none>";
}

// The nearest room on the side wins; among equally near ones the offset across the search
// direction decides. For a search to the right that is the difference in y: from y 2, a room at y
// 0 has offset 2 and one at y 1 has offset 1.
TEST(WorldDirections, NearestOnTheSideThenTheSmallerOffset) {
    struct Case {
        const char* name;
        std::vector<Box> rooms; // room 0 is the from room
        char side;
        bool includeClosed;
        int32_t found; // -1 none
        // Left is 0, right 1, up 3, down 4. It is expected even where no room is found; for side
        // 'X' it is not compared.
        int32_t direction;
    };
    // Ties depend on the offset: with 1 and 1 the earlier room stays, with 0 and 0 the later one
    // replaces it. A room whose rows, or columns for up and down, do not overlap the from room is
    // no candidate however near: in the "up" case the room at y 2 covers columns 0 and 1, the from
    // room 2 and 3, so the farther room at y 1 is found.
    const Case cases[] = {
        {"right: x 4 before x 5",
         {{2, 2, 1, 1, true}, {5, 2, 1, 1, true}, {4, 2, 1, 1, true}},
         'R',
         false,
         2,
         1},
        {"right: offset 1 before 2",
         {{2, 2, 1, 1, true}, {4, 0, 1, 3, true}, {4, 1, 1, 2, true}},
         'R',
         false,
         2,
         1},
        {"right: offset 1 before 2, other order",
         {{2, 2, 1, 1, true}, {4, 1, 1, 2, true}, {4, 0, 1, 3, true}},
         'R',
         false,
         1,
         1},
        {"right: offsets 1 and 1 keep the earlier",
         {{2, 2, 1, 2, true}, {4, 1, 1, 2, true}, {4, 3, 1, 1, true}},
         'R',
         false,
         1,
         1},
        {"right: offsets 0 and 0 take the later",
         {{2, 2, 1, 1, true}, {4, 2, 1, 1, true}, {4, 2, 2, 1, true}},
         'R',
         false,
         2,
         1},
        {"right: rows must overlap", {{2, 2, 1, 1, true}, {4, 3, 1, 1, true}}, 'R', false, -1, 1},
        {"left",
         {{4, 2, 1, 1, true}, {1, 2, 1, 1, true}, {2, 2, 2, 1, true}, {6, 2, 1, 1, true}},
         'L',
         false,
         2,
         0},
        {"up: columns overlap",
         {{2, 4, 2, 1, true}, {3, 1, 1, 1, true}, {0, 2, 2, 1, true}},
         'U',
         false,
         1,
         3},
        {"down", {{2, 1, 1, 1, true}, {2, 5, 1, 1, true}, {1, 3, 3, 1, true}}, 'D', false, 2, 4},
        {"closed rooms are passed over",
         {{2, 2, 1, 1, true}, {3, 2, 1, 1, false}, {6, 2, 1, 1, true}},
         'R',
         false,
         2,
         1},
        {"closed rooms when included",
         {{2, 2, 1, 1, true}, {3, 2, 1, 1, false}, {6, 2, 1, 1, true}},
         'R',
         true,
         1,
         1},
        {"no side", {{2, 2, 1, 1, true}, {3, 2, 1, 1, true}}, 'X', true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vqWorld world;
        makeWorld(world, c.rooms);
        // No direction has this number, so a search that fails to set it shows up.
        int32_t direction = -7;
        const vqRoom* found =
            world.findRoomInDirection(&world.rooms()[0], c.side, direction, c.includeClosed);
        // The rooms lie in one vector, so the pointer difference is the room's index.
        EXPECT_EQ(found ? found - world.rooms().data() : -1, c.found);
        if (c.side != 'X') {
            EXPECT_EQ(direction, c.direction);
        }
    }
    vqWorld world;
    makeWorld(world, {{0, 0, 1, 1, true}});
    const vqRoom stranger;
    int32_t direction = 0;
    EXPECT_EQ(world.findRoomInDirection(&stranger, 'R', direction, true), nullptr);
}

// "r" and "l" stand for the neighbour on that side of the current room, so they mean nothing until
// a room is selected. Room "1" lies to the right of "0", and nothing lies to its left.
TEST(WorldRooms, NamesAndSidesResolveThroughTheCurrentRoom) {
    znTestHost host;
    vqWorld world;
    makeWorld(world, {{2, 2, 1, 1, true}, {3, 2, 1, 1, false}});
    EXPECT_EQ(world.findRoom(""), nullptr);
    EXPECT_EQ(world.resolveRoomName("r"), nullptr); // no current room
    vqRoom* selected = nullptr;
    ASSERT_TRUE(world.selectRoomByName("0", &selected));
    EXPECT_EQ(selected, &world.rooms()[0]);
    // Selecting a room moves the cursor to it as well.
    EXPECT_EQ(world.getCursorRoom(), selected);
    EXPECT_STREQ(world.resolveRoomName("r"), "1"); // closed rooms count
    EXPECT_STREQ(world.neighbourRoomName('R'), "1");
    // A side without a neighbour is refused and the selection stays on "0".
    EXPECT_FALSE(world.selectRoomByName("l"));
    EXPECT_EQ(recordedError(), "rm:l");
    EXPECT_STREQ(world.getCurrentRoomName(), "0");
    ASSERT_TRUE(world.selectRoomByName("r"));
    EXPECT_STREQ(world.getCurrentRoomName(), "1");
    // Selecting null keeps the current room.
    world.selectRoom(nullptr);
    EXPECT_STREQ(world.getCurrentRoomName(), "1");
    // The cursor can move without changing the current room; selectRoomUnderCursor then makes its
    // room the current one, and fails when there is none.
    world.setCursorRoom(&world.rooms()[0]);
    ASSERT_TRUE(world.selectRoomUnderCursor());
    EXPECT_STREQ(world.getCurrentRoomName(), "0");
    world.setCursorRoom(nullptr);
    EXPECT_FALSE(world.selectRoomUnderCursor());
}

TEST(WorldRooms, CentresAndMenuFollowTheCellSize) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    const vqRoom* r01 = game.world.findRoom("r01"); // x 3, y 0, 2 x 2; cells of 16 x 12
    ASSERT_NE(r01, nullptr);
    float x = 0, y = 0;
    ASSERT_TRUE(game.world.getRoomMapCentre(r01, x, y));
    // Half the room's size plus its place: 16 + 48 = 64 across and 12 + 0 = 12 down.
    EXPECT_FLOAT_EQ(x, 2 * 16 / 2 + 3 * 16);
    EXPECT_FLOAT_EQ(y, 2 * 12 / 2);
    ASSERT_EQ(game.world.menuItems().size(), 5u);
    const vqWorldMenuItem& item = game.world.menuItems()[2];
    EXPECT_EQ(item.room, r01);
    // Left edge 3 * 16 = 48, right edge 48 + 2 * 16 = 80, bottom edge 2 * 12 = 24.
    EXPECT_FLOAT_EQ(item.box.left, 48);
    EXPECT_FLOAT_EQ(item.box.right, 80);
    EXPECT_FLOAT_EQ(item.box.bottom, 24);
    EXPECT_TRUE(r01->hasRoomFile);
    EXPECT_FALSE(game.world.findRoom("closed")->hasRoomFile);
    EXPECT_EQ(game.world.headerA(), 7u);
    EXPECT_EQ(game.world.headerB(), 9u);
}

// Starts from a world that is already loaded, so the empty lists show that a failed load drops the
// rooms and menu it had.
TEST(WorldRooms, AMissingOrBadWorldFileLeavesNoRooms) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    znCatalog empty;
    ASSERT_TRUE(stateCatalog(empty, {{"world", "x = 1\n"}}));
    EXPECT_FALSE(game.world.loadWorldFile(empty));
    EXPECT_EQ(recordedError(), "no world.znwld");
    EXPECT_TRUE(game.world.rooms().empty());
    EXPECT_TRUE(game.world.menuItems().empty());
    EXPECT_EQ(game.world.currentRoom(), nullptr);
    // Empties the error record, so the key checked next can only come from the second read.
    errorInit();
    // Magic, two header values of 0, a room count of 1 and a single byte, where even the smallest
    // room needs 10.
    const std::string bad = "vq210518" + std::string(8, '\0') + std::string("\1\0\0\0\x01", 5);
    EXPECT_FALSE(game.world.readWorldFile(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()));
    EXPECT_EQ(recordedError(), "wld[-1]:rooms 1") << "a count the bytes cannot hold";
}

TEST(WorldIni, StretchesAllButTheViewAndTheInfoBox) {
    znTestHost host;
    const std::string text = "view_rect = {0,0,320,240}\nroom_rect = {8,0,24,12}\nhole_rect = {0,48,4,52}\n"
                             "smbl_rect = {0,64,8,72}\nback_rect = {0,0,32,24}\ninfo_rect = {1,2,96,24}\n"
                             "info_delay = 0.25\ninfo_tail = yes\ninfo_morph = no\n";
    znCatalog catalog;
    ASSERT_TRUE(stateCatalog(catalog, {{"world", text}}));
    vqWorld world;
    // With a factor of 2 the room rectangle {8,0,24,12} gets left 16 and width 32, while the view
    // keeps its right edge of 320 and the info box its left edge of 1.
    ASSERT_TRUE(world.loadWorldIni(catalog, 2));
    const vqWorldLayout& l = world.layout();
    EXPECT_FLOAT_EQ(l.view.right, 320);
    EXPECT_FLOAT_EQ(l.room.left, 16);
    EXPECT_FLOAT_EQ(l.room.width(), 32);
    EXPECT_FLOAT_EQ(l.hole.bottom, 104);
    EXPECT_FLOAT_EQ(l.symbol.top, 128);
    EXPECT_FLOAT_EQ(l.back.right, 64);
    EXPECT_FLOAT_EQ(l.info.left, 1);
    // The delay is turned into frames at 60 to one: 0.25 * 60 = 15.
    EXPECT_EQ(l.infoOpenFrames, 15);
    EXPECT_TRUE(l.infoTail);
    EXPECT_FALSE(l.infoMorph);
    znCatalog missing;
    // The same text without its last line: one missing key is enough to fail the load.
    ASSERT_TRUE(stateCatalog(missing, {{"world", withLine(text, "info_morph = no\n", "")}}));
    vqWorld other;
    EXPECT_FALSE(other.loadWorldIni(missing, 1));
    EXPECT_TRUE(errorRecorded());
}

// Phase 0 is what null, "" and "-" give, so the room's own names count from 1: "open" is 1 and
// "fight" 2. Digits are taken as the index itself up to 255, even past the last name. Names must
// match in case.
TEST(WorldPhases, NamesDigitsAndTheLimit) {
    vqRoom room;
    room.phases = {"open", "fight"};
    struct Case {
        const char* text;
        bool found;
        int32_t index;
    } const cases[] = {{nullptr, true, 0}, {"", true, 0},      {"-", true, 0},
                       {"0", true, 0},     {"3", true, 3},     {"255", true, 255},
                       {"256", false, 0},  {"300", false, 0},  {"99999999999", false, 0},
                       {"open", true, 1},  {"fight", true, 2}, {"Open", false, 0}};
    for (const Case& c : cases) {
        // The index is compared only for texts that are found; a refused text is judged by the
        // result alone.
        int32_t index = -1;
        EXPECT_EQ(room.findPhase(c.text, index), c.found) << (c.text ? c.text : "null");
        if (c.found) {
            EXPECT_EQ(index, c.index) << (c.text ? c.text : "null");
        }
    }
}

TEST(WorldPhases, SetLogsAndRefuses) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    vqWorld& world = game.world;
    ASSERT_TRUE(world.selectRoomByName("r01"));
    EXPECT_TRUE(world.isCurrentRoomPhase("-"));
    // "3" with two phase names: index 3, named "-" like phase 0.
    ASSERT_TRUE(world.setRoomPhase("r01", "3"));
    EXPECT_EQ(world.currentRoom()->phase, 3);
    // An index without a name reads as "-", so the name alone cannot tell phase 3 from phase 0.
    EXPECT_TRUE(world.isCurrentRoomPhase("-"));
    EXPECT_EQ(game.log.lines.back(), "ph:r01[ 3 ]");
    ASSERT_TRUE(world.setRoomPhase("r01", "fight"));
    EXPECT_TRUE(world.isCurrentRoomPhase("fight"));
    EXPECT_STREQ(world.debugPhaseRoom(), "r01");
    EXPECT_STREQ(world.debugPhaseName(), "fight");
    EXPECT_FALSE(world.setRoomPhase("r01", "300"));
    EXPECT_EQ(recordedError(), "phs[r01 300]");
    // The refused "300" leaves the phase at 2, the index of "fight".
    EXPECT_EQ(world.currentRoom()->phase, 2);
    EXPECT_FALSE(world.setRoomPhase("nowhere", "1"));
}

// Bit 0 always tests as clear and bit 1 as set, whatever is written to them. Setting either one
// succeeds but leaves `bits` alone, so callers need no special case for them. Bits 2 to 31 are
// really stored.
TEST(WorldBits, ZeroAndOneAreFixedOthersLogged) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    vqWorld& world = game.world;
    EXPECT_FALSE(world.setCurrentRoomBit(5, true)); // no current room
    // Without a current room even bit 1 tests as false.
    EXPECT_FALSE(world.testCurrentRoomBit(1));
    ASSERT_TRUE(world.selectRoomByName("r01"));
    vqRoom& room = *world.currentRoom();
    EXPECT_TRUE(room.setBit(1, false, nullptr));
    EXPECT_TRUE(room.setBit(0, true, nullptr));
    EXPECT_EQ(room.bits, 0u);
    // Only 0 to 31 are bit numbers; both neighbours of that range are refused.
    EXPECT_FALSE(room.setBit(32, true, nullptr));
    EXPECT_FALSE(room.setBit(-1, true, nullptr));
    ASSERT_TRUE(world.setCurrentRoomBit(5, true));
    EXPECT_EQ(game.log.lines.back(), "rmbt:r01[5]+");
    EXPECT_EQ(room.bits, 1u << 5);
    EXPECT_FALSE(world.testCurrentRoomBit(0));
    EXPECT_TRUE(world.testCurrentRoomBit(1));
    EXPECT_TRUE(world.testCurrentRoomBit(5));
    ASSERT_TRUE(world.toggleCurrentRoomBit(5));
    // The sign at the end of the log line is the new state: bit 5 was set, so toggling it logs
    // "-".
    EXPECT_EQ(game.log.lines.back(), "rmbt:r01[5]-");
    ASSERT_TRUE(world.toggleCurrentRoomBit(31));
    // Bit 31 alone: the toggle before it has cleared bit 5 again.
    EXPECT_EQ(room.bits, 1u << 31);
    EXPECT_FALSE(world.testCurrentRoomBit(32));
    EXPECT_EQ(recordedError(), "rmbt:32");
    EXPECT_FALSE(world.setRoomBit("nowhere", 3, true));
}

TEST(WorldOpening, UnitStatesOpenWithTheirRoomAndResetToTheirStart) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    vqRoom* r01 = game.world.findRoom("r01");
    // This unit state starts closed in the fixture, so both its opening with the room and its
    // return to closed can be seen.
    ASSERT_FALSE(r01->unitStates[0].open);
    ASSERT_TRUE(game.world.openWorldRoom(r01));
    EXPECT_TRUE(r01->isOpen());
    EXPECT_TRUE(r01->unitStates[0].open);
    game.world.selectRoom(r01);
    game.world.markCurrentRoomArtifactTaken();
    EXPECT_EQ(r01->flags, vqRoom::flagOpen | vqRoom::flagArtifactTaken);
    // r01 is 2 x 2, so index 3 is its last cell.
    r01->visited[3] = 1;
    // A reset puts the facing back to 1, so it has to be 0 before for the reset to show.
    game.world.setFacing(0);
    game.world.resetWorld();
    EXPECT_EQ(r01->flags, 0);
    EXPECT_FALSE(r01->unitStates[0].open);
    EXPECT_EQ(r01->visited, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(game.world.currentRoom(), nullptr);
    EXPECT_EQ(game.world.facing(), 1);
}

// Two rooms: "a" 2 x 1 and "b" 1 x 1.
void twoRoomWorld(vqWorld& world) {
    // makeWorld calls the rooms "0" and "1"; they are renamed afterwards because saved entries
    // carry the name.
    makeWorld(world, {{0, 0, 2, 1, false}, {4, 0, 1, 1, false}});
    world.rooms()[0].name = "a";
    world.rooms()[1].name = "b";
}

TEST(WorldSave, GoldenBytes) {
    vqWorld world;
    twoRoomWorld(world);
    vqRoom& a = world.rooms()[0];
    a.open();
    a.visited = {1, 0};
    a.bits = 0x80000004 | 3; // bits 0 and 1 are never stored
    a.phase = 2;
    world.setFacing(0);
    vqMemoryRecords io;
    ASSERT_TRUE(io.openWrite("w"));
    ASSERT_TRUE(world.saveWorld(io));
    ASSERT_TRUE(io.close());
    // Numbers are stored low byte first. The head is the facing and the room count in four bytes
    // each. The flags take two bytes and the bits four, so 0x80000004 becomes 04 00 00 80.
    const std::string expected = std::string("\0\0\0\0\2\0\0\0", 8) +
                                 // "a": name, w 2, h 1, visited 1 0, flags 1, bits 0x80000004, phase 2
                                 std::string("\1a\2\1\1\0\1\0\4\0\0\x80\2", 13) +
                                 // "b": 1 x 1, nothing set
                                 std::string("\1b\1\1\0\0\0\0\0\0\0\0", 12);
    EXPECT_EQ(bytesOf(io, "w"), expected);
}

// The stored order differs from the world's, so matching by position would fail. "gone" has no
// room here, yet its 15 bytes must be read past to reach "a". A size that differs costs "b" only
// its visited cells; its bits and phase are still taken.
TEST(WorldSave, StoredRoomsAreMatchedByName) {
    znTestHost host;
    vqWorld world;
    twoRoomWorld(world);
    world.rooms()[1].reset();
    // facing 0; "b" stored 2 x 1 (another size), "gone" unknown, "a" with its visited cells; the
    // flags open "a", bits 0 and 1 are dropped.
    const std::string stored =
        std::string("\0\0\0\0\3\0\0\0", 8) + std::string("\1b\2\1\1\1\0\0\7\0\0\0\1", 13) +
        std::string("\4gone\1\1\1\0\0\0\0\0\0\0", 15) + std::string("\1a\2\1\0\1\1\0\4\0\0\0\3", 13);
    vqMemoryRecords io;
    io.records["w"] = stored;
    ASSERT_TRUE(io.openRead("w"));
    ASSERT_TRUE(world.loadWorld(io));
    const vqRoom& a = world.rooms()[0];
    const vqRoom& b = world.rooms()[1];
    EXPECT_EQ(world.facing(), 0);
    EXPECT_EQ(a.visited, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(a.flags, vqRoom::flagOpen);
    EXPECT_EQ(a.bits, 4u);
    EXPECT_EQ(a.phase, 3);
    EXPECT_EQ(b.visited, std::vector<uint8_t>(1, 0)); // another size: no cells
    // Stored as 7: with bits 0 and 1 dropped, 4 is left.
    EXPECT_EQ(b.bits, 4u);
    EXPECT_EQ(b.phase, 1);
}

TEST(WorldSave, ARoomStoredTwiceEndsAsItsLastEntry) {
    znTestHost host;
    vqProfileFixture game;
    ASSERT_TRUE(game.ready) << game.failure;
    // "r01" open, then closed again: its unit state stays closed.
    const std::string twice = std::string("\1\0\0\0\2\0\0\0", 8) +
                              std::string("\3r01\2\2\0\0\0\0\1\0\0\0\0\0\0", 17) +
                              std::string("\3r01\2\2\0\0\0\0\0\0\0\0\0\0\0", 17);
    vqMemoryRecords io;
    io.records["w"] = twice;
    ASSERT_TRUE(io.openRead("w"));
    // Once the second entry has closed the room, the open flag of the first must leave no trace in
    // the unit states.
    ASSERT_TRUE(game.world.loadWorld(io));
    const vqRoom* r01 = game.world.findRoom("r01");
    EXPECT_FALSE(r01->isOpen());
    EXPECT_FALSE(r01->unitStates[0].open);
}

TEST(WorldSave, ARefusedStateChangesNothing) {
    vqWorld world;
    twoRoomWorld(world);
    world.rooms()[0].visited = {1, 1};
    world.rooms()[0].bits = 8;
    vqMemoryRecords out;
    out.openWrite("w");
    world.saveWorld(out);
    out.close();
    const std::string saved = out.records["w"];
    // The saved state holds 8, so a load that had applied any part of "a" would show as 8 instead
    // of 16.
    world.rooms()[0].bits = 16;
    // From cut 21 on the entry of "a" is complete, 8 bytes of head and 13 of its own, and still
    // must not be applied, because the entry of "b" is cut.
    for (size_t cut = 0; cut < saved.size(); ++cut) {
        vqMemoryRecords io;
        io.records["w"] = saved.substr(0, cut);
        ASSERT_TRUE(io.openRead("w"));
        EXPECT_FALSE(world.loadWorld(io)) << "cut at " << cut;
        EXPECT_EQ(world.rooms()[0].bits, 16u) << "cut at " << cut;
    }
    vqMemoryRecords negative;
    // A room count of -1 must be refused, not taken as a very large number.
    negative.records["w"] = std::string("\1\0\0\0\xFF\xFF\xFF\xFF", 8);
    ASSERT_TRUE(negative.openRead("w"));
    EXPECT_FALSE(world.loadWorld(negative));
}

TEST(WorldLink, GoldenBytesAndTheRoomLimit) {
    znTestHost host;
    vqWorldLink link;
    link.inField = 1;
    link.goalParam = 9;
    link.side = 'R';
    // A negative id shows that all four bytes are written: -2 is FE FF FF FF.
    link.artifact = -2;
    ASSERT_TRUE(setWorldLinkRoom(link, "r01"));
    vqMemoryRecords io;
    io.openWrite("l");
    ASSERT_TRUE(writeWorldLink(link, io));
    io.close();
    // Three single bytes, four for the artifact and the name's first three make 10; 13 NULs fill
    // the record up to 23. The hex escape \x09 ends at R only because R is no hex digit; a side of
    // 'D' would need the string split there.
    EXPECT_EQ(bytesOf(io, "l"), std::string("\1\x09R\xFE\xFF\xFF\xFFr01", 10) + std::string(13, '\0'));
    const char* room = nullptr;
    ASSERT_TRUE(getWorldLinkRoom(link, room));
    EXPECT_STREQ(room, "r01");

    ASSERT_TRUE(setWorldLinkRoom(link, std::string(15, 'x').c_str()));
    // The name of 15 set just before is gone as well: a refused name leaves the room empty, not as
    // it was.
    EXPECT_FALSE(setWorldLinkRoom(link, std::string(16, 'x').c_str()));
    EXPECT_EQ(recordedError(), "ovman");
    EXPECT_FALSE(getWorldLinkRoom(link, room));
    EXPECT_TRUE(setWorldLinkRoom(link, nullptr));
}

TEST(WorldLink, ReadBackCutsTheNameAndFailsCleared) {
    znTestHost host;
    vqMemoryRecords io;
    // All 16 name bytes are used, with no NUL among them.
    io.records["l"] = std::string("\1\0L\5\0\0\0", 7) + std::string(16, 'n');
    vqWorldLink link;
    ASSERT_TRUE(io.openRead("l"));
    ASSERT_TRUE(readWorldLink(link, io));
    io.close();
    EXPECT_EQ(link.side, 'L');
    EXPECT_EQ(link.artifact, 5);
    EXPECT_EQ(std::string(link.room), std::string(15, 'n'));
    // Only two of the 16 name bytes are there. The link still holds 'L' and 5 from the first read,
    // so the zero side below shows that the failed read cleared it.
    io.records["l"] = std::string("\1\0L\5\0\0\0nn", 9);
    ASSERT_TRUE(io.openRead("l"));
    EXPECT_FALSE(readWorldLink(link, io));
    EXPECT_EQ(recordedError(), "srk-r");
    EXPECT_EQ(link.side, 0);
    EXPECT_EQ(link.room[0], '\0');
}

} // namespace
