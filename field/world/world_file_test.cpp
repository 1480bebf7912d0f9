/*
 * Holds the world file reader to its layout, its limits and its refusals. The refusal tests start
 * from twoRooms, encoded by wwEncodeUnchecked so that even a world the reader must refuse can be
 * turned into bytes. One test checks that encoder against bytes written out by hand; the others
 * then rely on it and alter the source world, patch counts in the bytes or cut them short.
 */
#include "field/world/world_file.h"

#include "field/world/write/world_write.h"
#include "tests/support/test_allocation_watch.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Two rooms: "a" (2 x 1, a phase, a unit state) and one without a name.
wwWorld twoRooms() {
    // Fields not set here keep the wwRoom defaults, which the hand-written bytes below show as
    // place 0, 0 and size 1 x 1. That is why "a" needs two cells and the unnamed room one.
    wwWorld w;
    w.headerA = 1;
    w.headerB = 2;
    wwRoom a;
    a.name = "a";
    a.x = 3;
    a.w = 2;
    a.cells = {0x51, 0xFF};
    a.phases = {"p"};
    // Name, flags, symbol, kept byte, x, y, value; in the file the name comes last.
    a.units = {{"u", 3, 0x21, 0, 1, 0, -2}};
    wwRoom unnamed;
    unnamed.cells = {0};
    w.rooms = {a, unnamed};
    return w;
}

// The length is passed on its own because the bytes hold NULs.
bool readBytes(const std::string& bytes, vqWorldFileContent& out) {
    return readWorldFileContent(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

TEST(WorldFile, ReadsTheFieldsAsLaidOut) {
    znTestHost host;
    // Worked out from the layout: magic, A 1, B 2, two rooms.
    const std::string bytes = std::string("vq210518") + std::string("\1\0\0\0\2\0\0\0\2\0\0\0", 12) +
                              // "a": name, kept 0, x 3, y 0, w 2, h 1, cells 51 FF, one phase "p",
                              // one unit state: flags 3, symbol 21, kept 0, x 1, y 0, value -2, "u"
                              std::string("\1a\0\3\0\2\1\x51\xFF\1\1p\1\0\3\x21\0\1\0\xFE\xFF\1u", 23) +
                              // unnamed: 1 x 1 at 0, 0, cell 0, no phases, no unit states
                              std::string("\0\0\0\0\1\1\0\0\0\0", 10);
    vqWorldFileContent content;
    ASSERT_TRUE(readBytes(bytes, content)) << recordedError();
    EXPECT_EQ(bytes, wwEncodeUnchecked(twoRooms())); // the writer agrees with the layout
    EXPECT_EQ(content.headerA, 1u);
    EXPECT_EQ(content.headerB, 2u);
    ASSERT_EQ(content.rooms.size(), 2u);
    const vqRoom& a = content.rooms[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.w, 2);
    EXPECT_EQ(a.cells, (std::vector<uint8_t>{0x51, 0xFF}));
    // Visited cells are not in the file: the reader makes one zero for each of the 2 x 1 cells.
    EXPECT_EQ(a.visited, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(a.phases, (std::vector<std::string>{"p"}));
    ASSERT_EQ(a.unitStates.size(), 1u);
    EXPECT_EQ(a.unitStates[0].symbol, 0x21);
    EXPECT_EQ(a.unitStates[0].x, 1);
    EXPECT_EQ(a.unitStates[0].value, -2);
    EXPECT_EQ(a.unitStates[0].name, "u");
    EXPECT_TRUE(a.unitStates[0].open); // starts open
    EXPECT_TRUE(content.rooms[1].name.empty());
}

TEST(WorldFile, RefusesWhatCannotBeKept) {
    struct Case {
        const char* name;
        std::function<void(wwWorld&)> change;
        const char* key; // "" accepted
    };
    // Several limits are tried with the last value that fits and the first that does not, such as
    // width 32 and 33. A case that changes a size also resizes the cells, so the bytes after them
    // still line up. A room name may not occur twice, but several rooms may go without one.
    const Case cases[] = {
        {"width 32", [](wwWorld& w) { w.rooms[1].w = 32, w.rooms[1].cells.assign(32, 0); }, ""},
        {"width 33", [](wwWorld& w) { w.rooms[1].w = 33, w.rooms[1].cells.assign(33, 0); }, "wld[1]:w 33"},
        {"height 0", [](wwWorld& w) { w.rooms[1].h = 0, w.rooms[1].cells.clear(); }, "wld[1]:h 0"},
        {"name of 15 bytes", [](wwWorld& w) { w.rooms[0].name = std::string(15, 'n'); }, ""},
        {"name of 16 bytes", [](wwWorld& w) { w.rooms[0].name = std::string(16, 'n'); }, "wld[0]:name 16"},
        {"name of 31 bytes", [](wwWorld& w) { w.rooms[0].name = std::string(31, 'n'); }, "wld[0]:name 31"},
        {"name with a NUL", [](wwWorld& w) { w.rooms[0].name = std::string("a\0b", 3); }, "wld[0]:name nul"},
        {"two rooms of one name", [](wwWorld& w) { w.rooms[1].name = "a"; }, "wld[1]:twice a"},
        {"two rooms without names", [](wwWorld& w) { w.rooms.push_back(w.rooms[1]); }, ""},
        {"phase name of 31 bytes", [](wwWorld& w) { w.rooms[0].phases[0] = std::string(31, 'p'); }, ""},
        {"phase name of 32 bytes", [](wwWorld& w) { w.rooms[0].phases[0] = std::string(32, 'p'); },
         "wld[0]:phase name 32"},
        {"16 unit states", [](wwWorld& w) { w.rooms[0].units.assign(16, w.rooms[0].units[0]); }, ""},
        {"17 unit states", [](wwWorld& w) { w.rooms[0].units.assign(17, w.rooms[0].units[0]); }, "fu-ov:17"},
        {"unit name of 16 bytes", [](wwWorld& w) { w.rooms[0].units[0].name = std::string(16, 'u'); },
         "wld[0]:unit name 16"},
        {"unit cell right of its room", [](wwWorld& w) { w.rooms[0].units[0].x = 2; }, "wld[0]:unit cell 0"},
        {"unit cell below its room", [](wwWorld& w) { w.rooms[0].units[0].y = 1; }, "wld[0]:unit cell 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case: an accepted one must find no error left by a refused one
        // before it.
        znTestHost host;
        wwWorld w = twoRooms();
        c.change(w);
        vqWorldFileContent content;
        const bool read = readBytes(wwEncodeUnchecked(w), content);
        EXPECT_EQ(read, !*c.key);
        EXPECT_EQ(recordedError(), c.key);
        if (!read) {
            // Holds also when room 0 was fine and room 1 failed, as with width 33.
            EXPECT_TRUE(content.rooms.empty());
        }
    }
}

TEST(WorldFile, CountsAreCheckedAgainstTheBytesLeft) {
    const std::string good = wwEncodeUnchecked(twoRooms());
    // Offsets of the counts: rooms at 16; room "a" starts at 20, its phase count is at 20 + 9 and
    // its unit-state count at 20 + 12. 34 bytes follow the room count, 23 the phase count.
    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        const char* key;
    };
    // Counts are read as signed, so FF bytes give -1. A room takes at least 10 bytes, as the
    // unnamed one does: four need 40, more than are left, and the count itself is refused, while
    // three need 30, so reading goes on and is cut in room 2. Index -1 in a key means that no room
    // had been begun.
    const Case cases[] = {
        {"room count -1", 16, std::string("\xFF\xFF\xFF\xFF", 4), "wld[-1]:rooms -1"},
        {"room count beyond the bytes", 16, std::string("\x00\x00\x00\x40", 4), "wld[-1]:rooms 1073741824"},
        {"room count 4 with two rooms", 16, std::string("\4\0\0\0", 4), "wld[-1]:rooms 4"},
        {"room count 3 with two rooms", 16, std::string("\3\0\0\0", 4), "wld[2]:cut"},
        {"phase count -1", 29, std::string("\xFF", 1), "wld[0]:phases -1"},
        {"phase count 127", 29, std::string("\x7F", 1), "wld[0]:phases 127"},
        {"unit-state count -1", 32, std::string("\xFF\xFF", 2), "wld[0]:units -1"},
        {"unit-state count 3 with one", 32, std::string("\3\0", 2), "wld[0]:units 3"},
        {"magic", 0, "vq210519", "wld[-1]:magic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        znTestHost host;
        std::string bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        // Cleared after the copy and the patch, so that their own allocations do not count.
        largestAllocation = 0;
        vqWorldFileContent content;
        EXPECT_FALSE(readBytes(bytes, content));
        EXPECT_EQ(recordedError(), c.key);
        // A count must be refused before memory is reserved for it; 1073741824 rooms would go far
        // past this limit.
        EXPECT_LT(largestAllocation.load(), 4096u);
    }
}

TEST(WorldFile, ACutAtEveryOffsetIsRefused) {
    const std::string good = wwEncodeUnchecked(twoRooms());
    // The last cut leaves 52 of 53 bytes, with half of the unnamed room's two-byte unit-state
    // count.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        znTestHost host;
        vqWorldFileContent content;
        EXPECT_FALSE(readBytes(good.substr(0, cut), content)) << "cut at " << cut;
        EXPECT_TRUE(errorRecorded()) << "cut at " << cut;
        EXPECT_TRUE(content.rooms.empty());
    }
}

} // namespace
